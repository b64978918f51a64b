#pragma once
// Starting a setup run from the window: the UI thread's half of the setup pipeline. The run
// itself is the window's SetupSession (setup/setup_session.h).

struct MainWindow;

// Run setup / Set up again…: asks before redoing a finished setup, stores the game copy,
// opens the setup log and starts the worker. Nothing while a run or the game is going on.
void StartSetup(MainWindow& w);

// The window is being destroyed: a run still going on is cancelled, its report stops posting,
// and the worker is waited for (dispatching what it sends meanwhile) for at most the window's
// setup_close_wait_ms. A worker still running then keeps everything it uses.
void EndSetupRunForDestroy(MainWindow& w);

// The window has taken a log piece of the running setup (WM_APP_SETUP_LOG).
void SetupLogPieceTaken(MainWindow& w);
