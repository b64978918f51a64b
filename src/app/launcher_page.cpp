#include "app/launcher_page.h"

#include <windows.h>

#include <cwchar>

#include "app/app_messages.h"
#include "app/layout.h"
#include "app/saves_page.h"
#include "app/setting_controls.h"
#include "app/window_state.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/handles_win.h"
#include "base/text.h"
#include "launch/preview.h"
#include "launch/start_game.h"
#include "manifest/manifest.h"
#include "manifest/paths.h"
#include "manifest/user_settings.h"

namespace {

std::wstring GameExecutable() {
    const Manifest& m = TheManifest();
    return ResolvePath(m.root, ExpandPlaceholders(m, m.exe));
}

HANDLE StartThread(LPTHREAD_START_ROUTINE routine, void* argument) {
    return CreateThread(nullptr, 0, routine, argument, 0, nullptr);
}

ThreadStarter g_start_watcher = StartThread;

// Starts the thread that waits for the game. It gets a handle of its own, so the window can
// close its copy whenever it likes (the window may go while the game runs). False, with the
// system's reason, when no thread could be started; nothing is left open then.
bool StartExitWatcher(HANDLE process, std::wstring& error) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), process, GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        error = SystemErrorText(GetLastError());
        return false;
    }
    OwnedHandle watcher_copy(copy);
    OwnedHandle thread(g_start_watcher(GameExitWatcher, copy));
    if (!thread) {
        error = SystemErrorText(GetLastError());
        return false;
    }
    watcher_copy.Release();  // the thread closes it
    return true;
}

}  // namespace

void RefreshStatusLine() {
    WindowState& w = Window();
    if (w.game_process)
        return;
    const Manifest& m = TheManifest();
    const std::wstring exe = GameExecutable();
    const bool built = IsFile(exe);
    if (!m.user_values.unreadable.empty())
        SetStatus(m.user_values.unreadable + L" (the values shown are the defaults)");
    else if (IsSetupNeeded(m))
        SetStatus(L"Not set up yet: choose your game copy on the Setup page and press Run setup.");
    else if (!built)
        SetStatus(L"Not built: " + exe);
    else
        SetStatus(L"Ready");
    EnableWindow(w.show_console, !built || IsConsoleProgram(exe));
}

namespace {

void WritePreviewText() {
    WindowState& w = Window();
    w.preview_pending = false;
    SetWindowTextW(w.preview, LaunchPreviewText(TheManifest(), Passthrough()).c_str());
}

}  // namespace

void RefreshLaunchPreview() {
    WindowState& w = Window();
    if (w.suppress_change || !w.preview)
        return;
    ReadControls();
    WritePreviewText();
}

void StartLaunchPreview(int opening_page) {
    WindowState& w = Window();
    if (w.suppress_change || !w.preview)
        return;
    ReadControls();
    if (opening_page == w.launcher_page) {
        WritePreviewText();
        return;
    }
    w.preview_pending = true;
    SetTimer(w.window, kPreviewTimerId, USER_TIMER_MINIMUM, nullptr);
}

void FinishLaunchPreview() {
    WindowState& w = Window();
    KillTimer(w.window, kPreviewTimerId);
    if (w.preview_pending)
        WritePreviewText();
}

bool MayOverwriteUserSettings() {
    Manifest& m = TheManifest();
    if (m.user_values.unreadable.empty())
        return true;
    const std::wstring question =
        L"The values shown are the defaults, not your saved ones: the settings file "
        L"could not be read when the launcher started.\n\n" +
        m.user_values.unreadable + L"\n\nWrite the values shown over it?";
    if (MessageBoxW(Window().window, FitForMessageBox(question).c_str(), m.title.c_str(),
                    MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return false;
    // From now on the file holds (or is to hold) the values shown.
    m.user_values.unreadable.clear();
    return true;
}

void StartGameFromWindow() {
    WindowState& w = Window();
    Manifest& m = TheManifest();
    if (IsSetupNeeded(m)) {
        ShowPage(0);
        SetStatus(L"Set the game up first: choose your game copy and press Run setup.");
        return;
    }
    ReadControls();
    // The game starts with the values shown even when they could not be stored; the status
    // line then says so, since the next start would not have them.
    std::wstring save_error;
    if (!MayOverwriteUserSettings())
        save_error = m.user_settings + L" was left as it is";
    else
        SaveUserSettings(m, save_error);

    std::wstring error;
    OwnedHandle process(StartGame(m, Passthrough(), error));
    if (!process) {
        MessageBoxW(w.window, FitForMessageBox(error).c_str(), m.title.c_str(), MB_ICONERROR);
        return;
    }
    if (m.user_values.close_on_launch) {
        process.Reset();
        DestroyWindow(w.window);
        return;
    }
    const DWORD pid = GetProcessId(process.Get());
    std::wstring status = L"Running (pid " + std::to_wstring(pid) + L")";
    if (!save_error.empty())
        status += L". The settings were not saved. " + save_error;
    std::wstring watch_error;
    if (!StartExitWatcher(process.Get(), watch_error)) {
        // Nothing would ever report the game's exit and enable Play again, so the window lets
        // go of the game now and says so.
        SetStatus(status + L". The launcher cannot watch for the game's exit: " + watch_error);
        return;
    }
    w.game_process = std::move(process);
    EnableWindow(w.play, FALSE);
    UpdateSaveButtons();
    SetStatus(status);
}

void SetExitWatcherStarter(ThreadStarter starter) {
    g_start_watcher = starter ? starter : StartThread;
}

DWORD WINAPI GameExitWatcher(LPVOID process) {
    const OwnedHandle handle(static_cast<HANDLE>(process));
    WaitForSingleObject(handle.Get(), INFINITE);
    DWORD code = 0;
    if (!GetExitCodeProcess(handle.Get(), &code))
        code = 0;
    // The window may be gone (closed while the game ran); the post then simply fails.
    PostMessageW(MainWindowForThreads(), WM_APP_GAME_EXITED, code, 0);
    return 0;
}

std::wstring GameExitedText(DWORD exit_code) {
    wchar_t text[96] = {};
    swprintf(text, 96, L"Game exited with code %ld (0x%08lX)",
             static_cast<long>(static_cast<LONG>(exit_code)), static_cast<unsigned long>(exit_code));
    return text;
}

void OnGameExited(DWORD exit_code) {
    WindowState& w = Window();
    // A stale message (the game of an earlier window) finds no handle to close.
    if (!w.game_process)
        return;
    w.game_process.Reset();
    EnableWindow(w.play, TRUE);
    if (w.current_page == w.saves_page)
        RefreshSavesList();
    UpdateSaveButtons();
    SetStatus(GameExitedText(exit_code));
}
