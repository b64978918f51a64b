#pragma once
// The Launcher page's behaviour: the status line, the launch preview, and Play with the
// thread that watches the started game.

#include <windows.h>

#include <string>

struct MainWindow;
struct PagePlan;

// Status line and console checkbox from the state of the build; skipped while a game runs.
void RefreshStatusLine(MainWindow& w);
// Rebuilds the launch preview from the values in the controls.
void RefreshLaunchPreview(MainWindow& w);
// The window's first preview. The values are read back from the controls at once; the text,
// on the Launcher page, is written at once only when the window opens on that page. Otherwise
// it is written right after the first paint (a timer, which comes after painting) or when the
// page is first shown, whichever is first.
void StartLaunchPreview(MainWindow& w, int opening_page);
// The timer's work, and ShowPage's for the Launcher page: writes a text still waiting.
void FinishLaunchPreview(MainWindow& w);
inline constexpr UINT_PTR kPreviewTimerId = 1;
// The Play command. The thread that waits for the game is started with the window's
// start_watcher (CreateThread when null); it posts WM_APP_GAME_EXITED with the exit code.
void StartGameFromWindow(MainWindow& w);
// Before the values shown are saved: true at once, unless the user settings file could not be
// read at start-up (it still holds the player's own values), when the player is asked first.
bool MayOverwriteUserSettings(MainWindow& w);
// WM_APP_GAME_EXITED.
void OnGameExited(MainWindow& w, DWORD exit_code);
// "Game exited with code %ld (0x%08lX)".
std::wstring GameExitedText(DWORD exit_code);

// The Launcher page's rows, into the window's plan (page_plan.h).
void PlanLauncherRows(PagePlan& plan);
