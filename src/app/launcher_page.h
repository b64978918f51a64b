#pragma once
// The Launcher page's behaviour: the status line, the launch preview, and Play with the
// thread that watches the started game.

#include <windows.h>

#include <string>

// Status line and console checkbox from the state of the build; skipped while a game runs.
void RefreshStatusLine();
// Rebuilds the launch preview from the values in the controls.
void RefreshLaunchPreview();
// The window's first preview. The values are read back from the controls at once; the text,
// on the Launcher page, is written at once only when the window opens on that page. Otherwise
// it is written right after the first paint (a timer, which comes after painting) or when the
// page is first shown, whichever is first.
void StartLaunchPreview(int opening_page);
// The timer's work, and ShowPage's for the Launcher page: writes a text still waiting.
void FinishLaunchPreview();
inline constexpr UINT_PTR kPreviewTimerId = 1;
// The Play command.
void StartGameFromWindow();
// Before the values shown are saved: true at once, unless the user settings file could not be
// read at start-up (it still holds the player's own values), when the player is asked first.
bool MayOverwriteUserSettings();
// Thread procedure: waits for the game, then posts WM_APP_GAME_EXITED with its exit code.
// `process` is the thread's own handle of the game; it closes it.
DWORD WINAPI GameExitWatcher(LPVOID process);
// How Play starts the watcher thread (CreateThread); a test puts in one that fails. Null puts
// CreateThread back.
using ThreadStarter = HANDLE (*)(LPTHREAD_START_ROUTINE routine, void* argument);
void SetExitWatcherStarter(ThreadStarter starter);
// WM_APP_GAME_EXITED.
void OnGameExited(DWORD exit_code);
// "Game exited with code %ld (0x%08lX)".
std::wstring GameExitedText(DWORD exit_code);
