#pragma once
// The window's background picture: the art and logo loaded from their source lists, the
// description shown on the Launcher page, the composed bitmap and pattern brush, and the
// "Choose…" dialog.

#include <string>

struct MainWindow;

// Loads the art and logo for the user's choice (or the game's art) and sets the description.
// Does not compose: the caller's layout pass does.
void LoadBackgroundAndLogo(MainWindow& w);
// Rebuilds the background bitmap and brush for the current client size and panels; both stay
// null when there is no art or composing fails.
void ComposeBackground(MainWindow& w);
// True while art is loaded, so the layout leaves room for the logo under the navigation list.
bool HasBackgroundArt(MainWindow& w);
// The "Choose…" button: a file dialog, then UseChosenBackground with the picked path.
void ChooseBackgroundImage(MainWindow& w);
// Stores `path` as the background choice when it reads as art; otherwise says so in a message
// box and keeps the choice as it was. True when stored.
bool UseChosenBackground(MainWindow& w, const std::wstring& path);
