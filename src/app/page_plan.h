#pragma once
// The description of the window's rows before their windows exist: each page describes its
// rows (and the header and bottom bar theirs) into one PagePlan, and BuildPages (page_rows.h)
// makes every window once the layout knows where it goes.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app/layout.h"
#include "app/window_state.h"

// The windows are described first and made once the layout knows where every row goes, each
// in its place and in the order described (the tab order).
enum Slot : int { kLabel, kControl, kNote, kButton };  // kButton + k: the row's k-th button

struct PlannedWindow {
    int row = -1;  // index into the window state's rows; -1: in no row
    int slot = kControl;
    const wchar_t* window_class = L"";
    std::wstring text;
    DWORD style = 0;
    int id = 0;
    DWORD ex_style = 0;
    HWND* name = nullptr;                      // the field that names the window
    PartBox FrameBoxes::*frame_box = nullptr;  // where a window around the pages goes
    HFONT font = nullptr;
    std::function<HWND(const PartBox&)> make;  // made (with its font) by this instead
    std::function<void(HWND)> then;            // what the window is told once made
};

// The windows of every page as described, until they are made (BuildPages).
struct PagePlan {
    MainWindow& w;
    std::vector<PlannedWindow> windows;
};

// A new row of `page`; its index.
int AddRow(PagePlan& plan, int page, RowKind kind = RowKind::Plain);
PageRow& Row(PagePlan& plan, int row);
// One window of a row (slot) or, with row -1, of no row; its font is the small one for notes.
PlannedWindow& Plan(PagePlan& plan, int row, int slot, const wchar_t* window_class, const std::wstring& text,
                    DWORD style, int id = 0, DWORD ex_style = 0);
PlannedWindow& PlanStatic(PagePlan& plan, int row, int slot, const std::wstring& text, DWORD style = 0);
PlannedWindow& PlanEdit(PagePlan& plan, int row, int id, DWORD style, const std::wstring& text = L"");
PlannedWindow& PlanButton(PagePlan& plan, int row, int slot, const std::wstring& text, int id,
                          DWORD style = 0);
PlannedWindow& PlanCheckbox(PagePlan& plan, int row, const std::wstring& text, int id);
// A note window only exists when it has something to say.
void PlanNote(PagePlan& plan, int row, const std::wstring& text, HWND* name);
// The module the windows are made for.
HINSTANCE Instance(const MainWindow& w);
// A window made where `box` says, with its font (for windows a plan's `make` makes itself).
HWND MakeAt(const MainWindow& w, const PartBox& box, const wchar_t* window_class, const std::wstring& text,
            DWORD style, int id, DWORD ex_style, HWND parent, HFONT font);
