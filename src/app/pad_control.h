#pragma once
// The window's half of gamepad navigation. Each tick of the pad timer reads the controllers
// once (the drawn pad's timer, or the window's own when there is no drawn pad), lights the
// drawn pad, and does what the first connected controller's buttons ask
// (input/pad_navigation.h) to the launcher's window, one of its message boxes or dialogs, or
// its open menu. Nothing acts, and nothing is read, while the game runs, while a window that
// is not this thread's is in front, while the key capture dialog waits for a key, or while the
// window is disabled with none of its own windows in front. Everything it sends goes to this
// thread's windows only.
//
// In the window: up / down move to the previous / next control as Shift+Tab / Tab do; left /
// right do what the arrow keys do on the focused control (a choice's item, the page in the
// navigation list, a saves list's row), and step a number's value by one; A presses a button,
// toggles a check box, opens a choice's list and opens the binding menu on a binding box; B
// closes an open list and otherwise goes back to the navigation list (it never quits, as Esc
// does); LB / RB show the previous / next page; Start presses Play and Back (View) presses Save,
// when they are enabled. In an open choice's list: up / down / left / right move, A picks, B
// closes. In a message box or dialog: up / left and down / right go round its controls, A
// presses the focused button, B answers Cancel (or No, or the only OK). In a menu: the
// directions move as the arrow keys do, A picks, B closes it.
//
// On the drawn pad's page every press also lights its position, and no button means anything
// else there: one meaning per button on every page is what a player can learn from the hint
// line, and the buttons that navigate nothing (X, Y, the triggers, the right stick, the stick
// clicks) can be tried on the picture freely.

#include <windows.h>

#include <cstdint>

struct MainWindow;

inline constexpr wchar_t kPadHintText[] = L"A Select   B Back   LB/RB Pages   Start Play";

// The window's own pad timer, used only when there is no drawn pad to carry it.
inline constexpr UINT_PTR kPadNavigationTimerId = 3;

// On creation, once the windows exist: the timer (when no drawn pad carries it) and the hook
// that sees the mouse and keyboard. Undone on destruction.
void StartPadNavigation(MainWindow& w);
void StopPadNavigation(MainWindow& w);

// One tick: read, light, act.
void OnPadTimer(MainWindow& w);

// The window the pad looks at to decide: pad_foreground, else GetForegroundWindow.
HWND PadForeground(const MainWindow& w);

// The window's menus open and close (WM_ENTERMENULOOP, WM_EXITMENULOOP).
void OnMenuLoop(MainWindow& w, bool open);

// Key messages the pad posts to a menu's loop carry this lParam, so that they are not taken for
// the keyboard (which hides the hint line).
inline constexpr LPARAM kPadKeyLParam = 0x01000001;
