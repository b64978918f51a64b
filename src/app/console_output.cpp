#include "app/console_output.h"

#include "base/utf8_win.h"

ConsoleStream::ConsoleStream(DWORD which) {
    handle_ = GetStdHandle(which);
    DWORD mode = 0;
    if (handle_ && handle_ != INVALID_HANDLE_VALUE && GetConsoleMode(handle_, &mode)) {
        console_ = true;
    } else if (!handle_ || handle_ == INVALID_HANDLE_VALUE || GetFileType(handle_) == FILE_TYPE_UNKNOWN) {
        // Started from a console without redirection: a GUI program has to join it first
        // (this fails harmlessly when it already has, or when there is none).
        AttachConsole(ATTACH_PARENT_PROCESS);
        own_ =
            OwnedHandle(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
        handle_ = own_.Get();
        console_ = own_.Valid();
    }
}

void ConsoleStream::Write(const std::wstring& text) {
    if (!handle_ || handle_ == INVALID_HANDLE_VALUE || text.empty())
        return;
    DWORD written = 0;
    if (console_) {
        WriteConsoleW(handle_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    const std::string bytes = ToUtf8(text);
    WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}
