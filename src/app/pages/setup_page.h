#pragma once
// The Setup page: the step list, the note under the game-copy box, the Run setup caption, the
// switch between a running and an idle setup, the game-copy choosers, and starting and ending a
// run from the window.

#include <windows.h>

#include <string>

struct MainWindow;
struct PagePlan;

void RefreshStepList(MainWindow& w);
void RefreshGameCopyNote(MainWindow& w);
// What those two show (the pages are made showing it).
std::wstring StepListText(MainWindow& w);
std::wstring GameCopyNoteText(MainWindow& w);
// WM_DRAWITEM of the owner-drawn step list: its text, with marks that show in any font.
void DrawStepList(MainWindow& w, const DRAWITEMSTRUCT& item);
void RefreshRunSetupButton(MainWindow& w, bool mark_done);
void SetSetupRunning(MainWindow& w, bool running);

// "Disc image…" and "Folder…": the shell's file open dialog fills the game-copy box.
void ChooseDiscImage(MainWindow& w);
void ChooseGameFolder(MainWindow& w);

struct IFileOpenDialog;
// The dialog's options and texts for one of the two choosers (exposed for tests).
bool PrepareGameCopyDialog(IFileOpenDialog* dialog, bool folder);

// The run itself is the window's SetupSession (setup/setup_session.h); this is the UI thread's
// half of it.
// Run setup / Set up again…: asks before redoing a finished setup, stores the game copy,
// opens the setup log and starts the worker. Nothing while a run or the game is going on.
void StartSetup(MainWindow& w);

// The window is being destroyed: a run still going on is cancelled, its report stops posting,
// and the worker is waited for (dispatching what it sends meanwhile) for at most the window's
// setup_close_wait_ms. A worker still running then keeps everything it uses.
void EndSetupRunForDestroy(MainWindow& w);

// The run's messages to the window (app_messages.h): WM_APP_SETUP_LOG, WM_APP_STEP_STATE,
// WM_APP_ASK (answered IDYES or IDNO), WM_APP_SETUP_DONE and WM_APP_PROGRESS. Takes the heap
// text a posted message carries.
LRESULT OnSetupRunMessage(MainWindow& w, UINT id, WPARAM wparam, LPARAM lparam);

// Cancel: the run stops after the command it is in, and that command's processes end now.
void CancelSetupCommand(MainWindow& w);
// A log piece is acknowledged to the worker from this timer of the main window when the
// player's input was waiting as it was taken (so pieces never crowd input out).
inline constexpr UINT_PTR kLogTakenTimerId = 2;
void OnLogTakenTimer(MainWindow& w);

// The Setup page's rows, into the window's plan (page_plan.h).
void PlanSetupRows(PagePlan& plan);
