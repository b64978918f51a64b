#include "app/pages/setup_page.h"

#include <windows.h>

#include <commctrl.h>
#include <shobjidl.h>

#include <memory>
#include <string>

#include "app/app_messages.h"
#include "app/file_dialog.h"
#include "app/layout.h"
#include "app/log_view.h"
#include "app/page_plan.h"
#include "app/paint.h"
#include "app/step_marks.h"
#include "app/window_state.h"
#include "base/errors.h"
#include "base/text.h"
#include "base/window_text_win.h"
#include "manifest/game_files.h"
#include "manifest/ini.h"
#include "manifest/manifest.h"
#include "manifest/paths.h"
#include "manifest/user_settings.h"
#include "setup/runner.h"
#include "setup/setup_work.h"

namespace {

const wchar_t* Mark(std::int32_t state) {
    switch (static_cast<StepState>(state)) {
        case StepState::Running:
            return L"\u25B6";
        case StepState::Done:
            return L"\u2714";
        case StepState::Skipped:
            return L"\u2013";
        case StepState::Failed:
            return L"\u2716";
        default:
            return L"\u25CB";
    }
}

}  // namespace

std::wstring StepListText(MainWindow& w) {
    std::wstring text;
    for (std::size_t i = 0; i < w.step_names.size(); ++i) {
        if (i > 0)
            text += L"\r\n";
        const std::int32_t state = i < w.step_states.size() ? w.step_states[i] : 0;
        text += std::wstring(Mark(state)) + L"   " + w.step_names[i];
        if (state == static_cast<std::int32_t>(StepState::Skipped))
            text += L"  (skipped: already done)";
    }
    return text;
}

void RefreshStepList(MainWindow& w) {
    if (!w.step_list)
        return;
    SetWindowTextW(w.step_list, StepListText(w).c_str());
    InvalidateRect(w.step_list, nullptr, TRUE);
}

void DrawStepList(MainWindow& w, const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    // The colours and the brush the static would have drawn itself with.
    const HBRUSH brush = StaticColors(w, dc, item.hwndItem);
    FillRect(dc, &item.rcItem, brush);
    SetBkMode(dc, TRANSPARENT);
    DrawStepListText(dc, reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)),
                     TextOf(item.hwndItem), item.rcItem, w.dpi);
}

std::wstring GameCopyNoteText(MainWindow& w) {
    const Manifest& m = w.manifest;
    const std::wstring folder = ResolvePath(m.root, ExpandPlaceholders(m, m.setup.game_dir));
    const bool present = GameFilesInPlace(folder, m.setup.game_check);
    return present ? L"The game files are already in " + m.setup.game_dir +
                         L"\\. Leave the box empty to use them."
                   : m.setup.game_label + L": an .iso disc image, or a folder with the extracted disc.";
}

void RefreshGameCopyNote(MainWindow& w) {
    if (w.game_copy_note)
        SetWindowTextW(w.game_copy_note, GameCopyNoteText(w).c_str());
}

void RefreshRunSetupButton(MainWindow& w, bool mark_done) {
    if (!w.run_setup || w.setup.running())
        return;
    const bool needed = IsSetupNeeded(w.manifest);
    SetWindowTextW(w.run_setup, needed ? L"Run setup" : L"Set up again\u2026");
    if (needed || !mark_done)
        return;
    w.step_states.assign(w.step_names.size(), static_cast<std::int32_t>(StepState::Done));
    RefreshStepList(w);
    SetWindowTextW(w.setup_log,
                   L"Setup is done: the game is built and ready to play.\r\n\r\n"
                   L"Set up again only to rebuild it from scratch, for example after updating "
                   L"the game's files or when the build is broken.");
}

void SetSetupRunning(MainWindow& w, bool running) {
    w.progress_shown = running;
    SendMessageW(w.progress, PBM_SETPOS, 0, 0);
    ShowWindow(w.progress, running && w.current_page == 0 ? SW_SHOW : SW_HIDE);
    LayoutWindow(w);
    EnableWindow(w.run_setup, !running);
    EnableWindow(w.cancel_setup, running);
    EnableWindow(w.play, !running && !w.game_process);
    for (HWND control : {w.game_copy, w.disc_image, w.folder})
        if (control)
            EnableWindow(control, !running);
}

namespace {

void ChooseGameCopy(MainWindow& w, bool folder) {
    const std::wstring path = PickPath(
        w.window, [folder](IFileOpenDialog* dialog) { return PrepareGameCopyDialog(dialog, folder); });
    if (!path.empty())  // cancelled: the box keeps its text
        SetWindowTextW(w.game_copy, path.c_str());
}

}  // namespace

bool PrepareGameCopyDialog(IFileOpenDialog* dialog, bool folder) {
    FILEOPENDIALOGOPTIONS options = 0;
    if (FAILED(dialog->GetOptions(&options)))
        return false;
    options |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | (folder ? FOS_PICKFOLDERS : FOS_FILEMUSTEXIST);
    if (FAILED(dialog->SetOptions(options)))
        return false;
    if (folder)
        return SUCCEEDED(dialog->SetTitle(L"Choose the folder that holds the extracted disc"));
    const COMDLG_FILTERSPEC types[] = {{L"Disc images (*.iso, *.xiso)", L"*.iso;*.xiso"},
                                       {L"All files", L"*.*"}};
    return SUCCEEDED(dialog->SetFileTypes(2, types)) &&
           SUCCEEDED(dialog->SetTitle(L"Choose your game's disc image"));
}

void ChooseDiscImage(MainWindow& w) {
    ChooseGameCopy(w, false);
}

void ChooseGameFolder(MainWindow& w) {
    ChooseGameCopy(w, true);
}

namespace {

constexpr ReportMessages kReportMessages{WM_APP_SETUP_LOG, WM_APP_STATUS,     WM_APP_STEP_STATE,
                                         WM_APP_ASK,       WM_APP_SETUP_DONE, WM_APP_PROGRESS};

bool AskToSetUpAgain(MainWindow& w) {
    const std::wstring& title = w.game_title();
    const std::wstring question =
        title +
        L" is already set up.\n\nSetting it up again runs every step from the start, finished or not: it "
        L"checks the tools, brings in the game files again if you chose a new copy, and recompiles and "
        L"rebuilds the game from scratch, which takes as long as the first setup. Until it finishes you "
        L"cannot play, and if a step fails the game may not start until setup succeeds.\n\nYour settings "
        L"and save games are kept.\n\nSet the game up again?";
    return MessageBoxW(w.window, question.c_str(), title.c_str(),
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

void ResetPage(MainWindow& w) {
    SetWindowTextW(w.setup_log, L"");
    w.step_states.assign(w.step_names.size(), static_cast<std::int32_t>(StepState::Pending));
    RefreshStepList(w);
}

}  // namespace

void StartSetup(MainWindow& w) {
    Manifest& m = w.manifest;
    if (w.setup.running() || w.game_process)
        return;
    const bool redo_all = !IsSetupNeeded(m);
    if (redo_all && !AskToSetUpAgain(w))
        return;
    // The game copy named in the box becomes the stored choice at once. The run goes on with the
    // copy in the box when it cannot be stored (the next start just will not show it), and its
    // log says so after its first line.
    std::wstring store_error;
    const std::wstring source =
        StoreGameCopy(m, w.game_copy ? TextOf(w.game_copy) : std::wstring(), store_error);
    w.setup_report = std::make_shared<PostedReport>(w.window, kReportMessages, w.setup_poster);
    ResetPage(w);
    w.setup.Begin(SetupWorkFor(m, source, redo_all), w.setup_report, store_error);
    std::wstring reason;
    if (!w.setup.StartWorker(reason, w.setup_worker)) {
        // Without a worker nothing would ever end the run: say so and stay idle.
        w.setup_report.reset();
        w.SetStatus(L"Could not start the setup: " + reason);
        return;
    }
    SetSetupRunning(w, true);
}

void EndSetupRunForDestroy(MainWindow& w) {
    if (!w.setup.running())
        return;
    w.setup.Cancel();
    if (w.setup_report)
        w.setup_report->Abandon();
    const HANDLE worker = w.setup.thread();
    const DWORD wait_ms = w.setup_close_wait_ms;
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD waited = GetTickCount() - start;
        if (waited >= wait_ms)
            break;
        const DWORD result = MsgWaitForMultipleObjects(1, &worker, FALSE, wait_ms - waited, QS_SENDMESSAGE);
        if (result != WAIT_OBJECT_0 + 1)
            break;
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);  // answers a sent question
    }
    if (WaitForSingleObject(worker, 0) != WAIT_OBJECT_0) {
        // A worker that does not end even with its job killed keeps what it uses (the session's
        // block and the report) and frees it when it ends.
        w.setup.LetGo();
        w.setup_report.reset();
        return;
    }
    w.setup.Finish();
    w.setup_report.reset();
}

void CancelSetupCommand(MainWindow& w) {
    if (!w.setup.running())
        return;
    w.setup.Cancel();
    w.SetStatus(L"Cancelling\u2026");
}

void OnLogTakenTimer(MainWindow& w) {
    KillTimer(w.window, kLogTakenTimerId);
    if (w.setup_report)
        w.setup_report->LogPieceTaken();
}

namespace {

// The run's end: its verdict on the status line (and in an error box for a failure that was not
// a cancel); the window is told that setup finished.
void OnSetupDone(MainWindow& w, bool success, const std::wstring& message) {
    Manifest& m = w.manifest;
    // The worker posts this as its last act, so the wait is only for its thread to end.
    w.setup.Finish();
    w.setup_report.reset();
    const bool cancelled = w.setup.cancelled();
    SetSetupRunning(w, false);
    if (w.run_setup)
        SetWindowTextW(w.run_setup, IsSetupNeeded(m) ? L"Run setup" : L"Set up again\u2026");
    RefreshGameCopyNote(w);
    LayoutWindow(w);
    TellWindow(w, PageEvent::SetupFinished);
    if (success) {
        if (ReadIniSection(m.user_settings, L"launcher").empty())
            TellWindow(w, PageEvent::FirstPageWanted);
        w.SetStatus(L"Setup finished. Press Play.");
    } else {
        w.SetStatus(message);
        if (!cancelled)
            MessageBoxW(w.window, FitForMessageBox(message).c_str(), m.title.c_str(), MB_ICONERROR);
    }
}

// Sent by the worker, which waits for the answer.
LRESULT AskFromSetup(MainWindow& w, const wchar_t* question) {
    if (w.setup_report && w.setup_report->abandoned())
        return IDNO;  // the window is closing: nobody is there to answer
    return MessageBoxW(w.window, FitForMessageBox(question).c_str(), w.game_title().c_str(),
                       MB_ICONWARNING | MB_YESNO);
}

// Takes ownership of a heap string posted by the worker.
std::unique_ptr<std::wstring> TakeText(LPARAM lparam) {
    return std::unique_ptr<std::wstring>(reinterpret_cast<std::wstring*>(lparam));
}

}  // namespace

LRESULT OnSetupRunMessage(MainWindow& w, UINT id, WPARAM wparam, LPARAM lparam) {
    switch (id) {
        case WM_APP_SETUP_LOG:
            if (const auto text = TakeText(lparam); text && w.setup_log)
                AppendToLogView(w.setup_log, *text);
            if (!w.setup_report)
                return 0;
            // A posted piece is taken before the player's input: when input waits, the worker
            // hears that the piece was taken only from a timer, after the input. (Painting and
            // timers get their turn whenever no piece waits, which is most of the time: taking a
            // piece costs far less than making one. The view refreshes itself when due.)
            if (!(HIWORD(GetQueueStatus(QS_INPUT)) & QS_INPUT) ||
                !SetTimer(w.window, kLogTakenTimerId, USER_TIMER_MINIMUM, nullptr))
                w.setup_report->LogPieceTaken();
            return 0;
        case WM_APP_STEP_STATE:  // wParam: the step's row, lParam: its StepState
            if (wparam < w.step_states.size())
                w.step_states[wparam] = static_cast<std::int32_t>(lparam);
            RefreshStepList(w);
            return 0;
        case WM_APP_ASK:
            return AskFromSetup(w, reinterpret_cast<const wchar_t*>(lparam));
        case WM_APP_SETUP_DONE: {
            const auto text = TakeText(lparam);
            OnSetupDone(w, wparam != 0, text ? *text : std::wstring());
            return 0;
        }
        case WM_APP_PROGRESS:
            SendMessageW(w.progress, PBM_SETPOS, wparam, 0);
            return 0;
        default:
            return 0;
    }
}

void PlanSetupRows(PagePlan& plan) {
    MainWindow& w = plan.w;
    const SetupSpec& setup = w.manifest.setup;
    if (!setup.present)
        return;

    w.step_names.push_back(L"Check the required tools");
    w.step_names.push_back(setup.game_dir.empty() ? std::wstring(L"Game files (not needed)")
                                                  : L"Bring in the game files (" + setup.game_dir + L")");
    for (const SetupStep& step : setup.steps)
        w.step_names.push_back(step.label);
    w.step_states.assign(w.step_names.size(), static_cast<std::int32_t>(StepState::Pending));

    const int intro = AddRow(plan, 0);
    PlanStatic(plan, intro, kControl,
               setup.intro.empty()
                   ? std::wstring(L"Before the first game, the launcher builds the game from your "
                                  L"own copy. Choose it below and press Run setup.")
                   : setup.intro)
        .name = &w.intro;
    Row(plan, intro).grow_to_text = true;

    if (!setup.game_dir.empty()) {
        const int copy = AddRow(plan, 0);
        PlannedWindow& game_copy =
            PlanEdit(plan, copy, kIdGameCopy, ES_AUTOHSCROLL, w.manifest.user_values.setup_source);
        game_copy.name = &w.game_copy;
        game_copy.then = [](HWND edit) {
            SendMessageW(edit, EM_SETCUEBANNER, 1,
                         reinterpret_cast<LPARAM>(L"Disc image (.iso) or the folder of an extracted disc"));
        };
        PlanButton(plan, copy, kButton, L"Disc image\u2026", kIdDiscImage).name = &w.disc_image;
        PlanButton(plan, copy, kButton + 1, L"Folder\u2026", kIdFolder).name = &w.folder;
        PlanStatic(plan, copy, kNote, GameCopyNoteText(w)).name = &w.game_copy_note;
    }

    const int steps = AddRow(plan, 0);
    // Drawn by the page (DrawStepList), so that its marks show in any font.
    PlanStatic(plan, steps, kControl, StepListText(w), SS_OWNERDRAW).name = &w.step_list;
    Row(plan, steps).grow_to_text = true;

    // The log is made before the progress bar (tab order), but the bar's row comes first.
    const int progress = AddRow(plan, 0, RowKind::Progress);
    Row(plan, progress).fixed_height = 16;
    const int log = AddRow(plan, 0, RowKind::SetupLog);
    Row(plan, log).fixed_height = 170;
    RegisterLogView(Instance(w));
    Plan(plan, log, kControl, kLogViewClass, L"", WS_TABSTOP | WS_VSCROLL | WS_HSCROLL, kIdSetupLog,
         WS_EX_CLIENTEDGE)
        .name = &w.setup_log;
    PlannedWindow& bar = Plan(plan, progress, kControl, PROGRESS_CLASSW, L"", 0, kIdProgress);
    bar.name = &w.progress;
    bar.then = [](HWND made) { SendMessageW(made, PBM_SETRANGE32, 0, 1000); };

    // Run setup is made first but sits at the right edge.
    const int buttons = AddRow(plan, 0);
    PlanButton(plan, buttons, kButton + 1, L"Run setup", kIdRunSetup).name = &w.run_setup;
    PlanButton(plan, buttons, kButton, L"Cancel", kIdCancelSetup, WS_DISABLED).name = &w.cancel_setup;
}
