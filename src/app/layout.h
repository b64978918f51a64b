#pragma once
// Placing every row of every page and sizing the window to the tallest page.

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

struct MainWindow;

// What the layout reads of a row's windows: taken from the windows, or, before they exist, from
// what they are about to be made with.
struct RowParts {
    bool label = false;
    bool control = false;
    bool note = false;
    bool combo = false;  // the control is a combo box, given its dropped height
    std::size_t buttons = 0;
    std::wstring note_text;
    std::wstring text;  // the control's, for rows that grow to their text
};

// Where a part of a row goes, in its parent's client pixels.
struct PartBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct RowBoxes {
    PartBox label;
    PartBox control;
    PartBox note;
    std::vector<PartBox> buttons;
};

// Client width of the window in 96-DPI units: wider when the gamepad picture exists.
int ClientWidthUnits(MainWindow& w);
// Where the header, the navigation list and the bottom bar go, and the client height they leave.
struct FrameBoxes {
    PartBox title;
    PartBox subtitle;
    PartBox navigation;
    PartBox status;
    PartBox reset;
    PartBox open_folder;
    PartBox open_log;
    PartBox save;
    PartBox play;
    PartBox quit;
    PartBox pad_hint;
    int client_height = 0;
};

struct WindowPlaces {
    std::vector<RowBoxes> rows;
    FrameBoxes frame;
};

// Where every window of the main window goes (one RowParts for each row of the window state,
// in order), worked out as LayoutWindow works it out, so that the pages can make each window in
// its place.
WindowPlaces PlanWindows(MainWindow& w, const std::vector<RowParts>& parts);
// Places everything, sizes the window, composes the background and repaints once.
void LayoutWindow(MainWindow& w);
// Shows the rows of one page and hides all others (what a page does when shown is the window's
// ShowWindowPage).
void ShowPage(MainWindow& w, int index);
