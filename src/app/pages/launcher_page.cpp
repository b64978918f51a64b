#include "app/pages/launcher_page.h"

#include <windows.h>

#include <cwchar>
#include <memory>

#include "app/app_messages.h"
#include "app/page_plan.h"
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

std::wstring GameExecutable(MainWindow& w) {
    const Manifest& m = w.manifest;
    return ResolvePath(m.root, ExpandPlaceholders(m, m.exe));
}

HANDLE StartThread(LPTHREAD_START_ROUTINE routine, void* argument) {
    return CreateThread(nullptr, 0, routine, argument, 0, nullptr);
}

DWORD WINAPI GameExitWatcher(LPVOID argument);

// What the watcher thread gets: its own handle of the game and the window to tell.
struct ExitWatch {
    OwnedHandle process;
    HWND window = nullptr;
};

// Starts the thread that waits for the game. It gets a handle of its own, so the window can
// close its copy whenever it likes (the window may go while the game runs). False, with the
// system's reason, when no thread could be started; nothing is left open then.
bool StartExitWatcher(MainWindow& w, HANDLE process, std::wstring& error) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), process, GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        error = SystemErrorText(GetLastError());
        return false;
    }
    auto watch = std::make_unique<ExitWatch>();
    watch->process = OwnedHandle(copy);
    watch->window = w.window;
    const ThreadStarter start = w.start_watcher ? w.start_watcher : StartThread;
    OwnedHandle thread(start(GameExitWatcher, watch.get()));
    if (!thread) {
        error = SystemErrorText(GetLastError());
        return false;
    }
    watch.release();  // the thread frees it
    return true;
}

}  // namespace

void RefreshStatusLine(MainWindow& w) {
    if (w.game_process)
        return;
    const Manifest& m = w.manifest;
    const std::wstring exe = GameExecutable(w);
    const bool built = IsFile(exe);
    if (!m.user_values.unreadable.empty())
        w.SetStatus(m.user_values.unreadable + L" (the values shown are the defaults)");
    else if (IsSetupNeeded(m))
        w.SetStatus(L"Not set up yet: choose your game copy on the Setup page and press Run setup.");
    else if (!built)
        w.SetStatus(L"Not built: " + exe);
    else
        w.SetStatus(L"Ready");
    EnableWindow(w.show_console, !built || IsConsoleProgram(exe));
}

namespace {

void WritePreviewText(MainWindow& w) {
    w.preview_pending = false;
    SetWindowTextW(w.preview, LaunchPreviewText(w.manifest, w.passthrough).c_str());
}

}  // namespace

void RefreshLaunchPreview(MainWindow& w) {
    if (w.suppress_change || !w.preview)
        return;
    TellWindow(w, PageEvent::ShownValuesWanted);
    WritePreviewText(w);
}

void StartLaunchPreview(MainWindow& w, int opening_page) {
    if (w.suppress_change || !w.preview)
        return;
    TellWindow(w, PageEvent::ShownValuesWanted);
    if (opening_page == w.launcher_page) {
        WritePreviewText(w);
        return;
    }
    w.preview_pending = true;
    SetTimer(w.window, kPreviewTimerId, USER_TIMER_MINIMUM, nullptr);
}

void FinishLaunchPreview(MainWindow& w) {
    KillTimer(w.window, kPreviewTimerId);
    if (w.preview_pending)
        WritePreviewText(w);
}

bool MayOverwriteUserSettings(MainWindow& w) {
    Manifest& m = w.manifest;
    if (m.user_values.unreadable.empty())
        return true;
    const std::wstring question =
        L"The values shown are the defaults, not your saved ones: the settings file "
        L"could not be read when the launcher started.\n\n" +
        m.user_values.unreadable + L"\n\nWrite the values shown over it?";
    if (MessageBoxW(w.window, FitForMessageBox(question).c_str(), m.title.c_str(),
                    MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return false;
    // From now on the file holds (or is to hold) the values shown.
    m.user_values.unreadable.clear();
    return true;
}

void StartGameFromWindow(MainWindow& w) {
    Manifest& m = w.manifest;
    if (IsSetupNeeded(m)) {
        TellWindow(w, PageEvent::SetupPageWanted);
        w.SetStatus(L"Set the game up first: choose your game copy and press Run setup.");
        return;
    }
    TellWindow(w, PageEvent::ShownValuesWanted);
    // The game starts with the values shown even when they could not be stored; the status
    // line then says so, since the next start would not have them.
    std::wstring save_error;
    if (!MayOverwriteUserSettings(w))
        save_error = m.user_settings + L" was left as it is";
    else
        SaveUserSettings(m, save_error);

    std::wstring error;
    OwnedHandle process(StartGame(m, w.passthrough, error));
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
    if (!StartExitWatcher(w, process.Get(), watch_error)) {
        // Nothing would ever report the game's exit and enable Play again, so the window lets
        // go of the game now and says so.
        w.SetStatus(status + L". The launcher cannot watch for the game's exit: " + watch_error);
        return;
    }
    w.game_process = std::move(process);
    EnableWindow(w.play, FALSE);
    TellWindow(w, PageEvent::GameStarted);
    w.SetStatus(status);
}

namespace {

// Waits for the game, then tells the window its exit code.
DWORD WINAPI GameExitWatcher(LPVOID argument) {
    const std::unique_ptr<ExitWatch> watch(static_cast<ExitWatch*>(argument));
    WaitForSingleObject(watch->process.Get(), INFINITE);
    DWORD code = 0;
    if (!GetExitCodeProcess(watch->process.Get(), &code))
        code = 0;
    // The window may be gone (closed while the game ran); the post then simply fails.
    PostMessageW(watch->window, WM_APP_GAME_EXITED, code, 0);
    return 0;
}

}  // namespace

std::wstring GameExitedText(DWORD exit_code) {
    wchar_t text[96] = {};
    swprintf(text, 96, L"Game exited with code %ld (0x%08lX)",
             static_cast<long>(static_cast<LONG>(exit_code)), static_cast<unsigned long>(exit_code));
    return text;
}

void OnGameExited(MainWindow& w, DWORD exit_code) {
    // A stale message (the game of an earlier window) finds no handle to close.
    if (!w.game_process)
        return;
    w.game_process.Reset();
    EnableWindow(w.play, TRUE);
    TellWindow(w, PageEvent::GameExited);
    w.SetStatus(GameExitedText(exit_code));
}

void PlanLauncherRows(PagePlan& plan) {
    MainWindow& w = plan.w;
    const int page = w.launcher_page;

    const int args = AddRow(plan, page);
    PlanStatic(plan, args, kLabel, L"Extra arguments:");
    PlanEdit(plan, args, kIdExtraArgs, ES_AUTOHSCROLL, w.manifest.user_values.extra_args).name =
        &w.extra_args;
    PlanStatic(plan, args, kNote, L"Appended to the game's command line.");

    const int env = AddRow(plan, page, RowKind::ExtraEnv);
    PlanStatic(plan, env, kLabel, L"Extra environment:");
    PlanEdit(plan, env, kIdExtraEnv, WS_VSCROLL | ES_AUTOVSCROLL | ES_MULTILINE,
             w.manifest.user_values.extra_env)
        .name = &w.extra_env;
    PlanStatic(plan, env, kNote, L"NAME=value pairs separated by ';'. NAME= removes a variable.");

    const int console = AddRow(plan, page);
    PlanCheckbox(plan, console, L"Show the game's console window", kIdShowConsole).name = &w.show_console;
    PlanStatic(plan, console, kNote,
               L"Console-subsystem games only. Logged streams go to the log file either way.");

    const int close = AddRow(plan, page);
    PlanCheckbox(plan, close, L"Close the launcher when the game starts", kIdCloseOnLaunch).name =
        &w.close_on_launch;
    PlanStatic(plan, close, kNote, L"Otherwise it stays open and reports the exit code.");

    const int background = AddRow(plan, page);
    PlanStatic(plan, background, kControl, w.background_description, SS_CENTERIMAGE | SS_ENDELLIPSIS).name =
        &w.background_label;
    PlanButton(plan, background, kButton, L"Choose\u2026", kIdChooseBackground).name = &w.choose_background;
    PlanButton(plan, background, kButton + 1, L"Game art", kIdGameArt,
               w.manifest.background.empty() ? WS_DISABLED : 0)
        .name = &w.game_art;
    PlanButton(plan, background, kButton + 2, L"None", kIdNoBackground).name = &w.no_background;

    const int preview = AddRow(plan, page, RowKind::Preview);
    PlannedWindow& text =
        PlanEdit(plan, preview, kIdPreview, WS_VSCROLL | ES_READONLY | ES_AUTOVSCROLL | ES_MULTILINE);
    text.name = &w.preview;
    text.font = w.small_font.Get();
    PlanStatic(plan, preview, kNote, L"What Play runs (changed environment, command line, log redirection).");
}
