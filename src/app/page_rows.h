#pragma once
// Creating every control of the window once, and its fonts.

#include <windows.h>

#include <string>

struct MainWindow;

// The three fonts for the current DPI; fonts made before are deleted.
void CreateFonts(MainWindow& w);
// Normal font to every descendant, then the title, small and preview fonts; item height.
void ApplyFonts(MainWindow& w);
// Every page, the header and the bottom bar, in tab order, each window made in its place and
// with its font (the settings' boxes showing their values).
void BuildPages(MainWindow& w);

// The page the window opens on: Setup while the game needs it, else the Launcher page for
// someone who has saved or played before, else the first group.
int OpeningPage(MainWindow& w);
