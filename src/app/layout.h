#pragma once
// Placing every row of every page and sizing the window to the tallest page.

#include <windows.h>

// Client width of the window in 96-DPI units: wider when the gamepad picture exists.
int ClientWidthUnits();
// Places everything, sizes the window, composes the background and repaints once.
void LayoutWindow();
// Shows the rows of one page and hides all others.
void ShowPage(int index);
