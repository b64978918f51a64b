#include <windows.h>

#include "app/startup.h"
#include "base/handles_win.h"
#include "base/process_start_win.h"
#include "cli_run.h"
#include "launch_game_fixture.h"
#include "support/test_paths.h"

LauncherRun RunLauncher(const std::vector<std::wstring>& arguments, LauncherOutput output) {
    LauncherRun run;
    const std::wstring exe = BuiltProgram(L"corvane.exe");
    std::wstring command_line = QuoteArgument(exe);
    for (const std::wstring& argument : arguments)
        command_line += L" " + QuoteArgument(argument);

    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inheritable, 0))
        return run;
    OwnedHandle reader(read_end);
    OwnedHandle writer(write_end);
    SetHandleInformation(reader.Get(), HANDLE_FLAG_INHERIT, 0);
    OwnedHandle null_device(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0,
                                        nullptr));

    // Given no handles at all, Wine would pass the test program's own on to the launcher; and
    // a launcher started from the desktop or a command prompt (as the windowed program it is)
    // has no console, where one started by this test program would share its (hidden) one.
    const bool captured = output != LauncherOutput::None;
    const DWORD flags = output == LauncherOutput::Captured ? 0 : DETACHED_PROCESS;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = captured ? null_device.Get() : nullptr;
    startup.hStdOutput = captured ? writer.Get() : nullptr;
    startup.hStdError = captured ? null_device.Get() : nullptr;
    PROCESS_INFORMATION info{};
    run.started = StartProcess([&] {
        return CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, captured, flags, nullptr,
                              nullptr, &startup, &info) != FALSE;
    });
    // Only the launcher may hold the write end now, so the reads below end when it does.
    writer.Reset();
    if (!run.started)
        return run;
    OwnedHandle process(info.hProcess);
    OwnedHandle thread(info.hThread);

    if (output == LauncherOutput::Watched) {
        // Only what --play prints (nothing) can be in the pipe, so waiting first cannot block it.
        WaitForSingleObject(process.Get(), 60000);
        DWORD available = 0;
        run.output_held_after_exit =
            PeekNamedPipe(reader.Get(), nullptr, 0, nullptr, &available, nullptr) != 0;
    }
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    // Reading on from a pipe that another process holds would wait for that process.
    while (!run.output_held_after_exit && ReadFile(reader.Get(), buffer, sizeof(buffer), &got, nullptr) &&
           got > 0)
        bytes.append(buffer, got);
    if (WaitForSingleObject(process.Get(), 60000) == WAIT_OBJECT_0) {
        DWORD code = 0;
        if (GetExitCodeProcess(process.Get(), &code))
            run.exit_code = static_cast<long>(code);
    }
    run.output = FromUtf8(bytes);
    return run;
}

std::wstring WithoutFinalLineBreak(const std::wstring& text) {
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, L"\r\n") == 0)
        return text.substr(0, text.size() - 2);
    return text;
}
