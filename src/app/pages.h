#pragma once
// Creating every control of the window once, and its fonts.

#include <windows.h>

#include <string>

// The three fonts for the current DPI; fonts made before are deleted.
void CreateFonts();
// Normal font to every descendant, then the title, small and preview fonts; item height.
void ApplyFonts();
// Every page, the header and the bottom bar, in tab order, each window made in its place and
// with its font (the settings' boxes showing their values).
void BuildPages();

// The page the window opens on: Setup while the game needs it, else the Launcher page for
// someone who has saved or played before, else the first group.
int OpeningPage();

// Note text of a setting row: the help, and for an int setting with a bound, its range.
std::wstring SettingNoteText(const std::wstring& help, bool is_int, int min, int max);
