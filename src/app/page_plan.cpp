/*
 * Adds rows to the window state and window descriptions to a PagePlan; only MakeAt creates a real
 * window. The static, edit, button, check box and note helpers all end in Plan, which appends one
 * entry. An entry refers to its row by index, so AddRow comes before the windows of that row.
 */
#include "app/page_plan.h"

#include <commctrl.h>

HINSTANCE Instance(const MainWindow& w) {
    HINSTANCE instance = w.instance;
    return instance ? instance : GetModuleHandleW(nullptr);
}

// Every window here is made with the font it is shown in (ApplyFonts gives the same fonts after
// a DPI change).
HWND MakeAt(const MainWindow& w, const PartBox& box, const wchar_t* window_class, const std::wstring& text,
            DWORD style, int id, DWORD ex_style, HWND parent, HFONT font) {
    HWND made = CreateWindowExW(ex_style, window_class, text.c_str(), WS_CHILD | style, box.x, box.y,
                                box.width, box.height, parent ? parent : w.window,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instance(w), nullptr);
    if (made)
        SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return made;
}

int AddRow(PagePlan& plan, int page, RowKind kind) {
    MainWindow& w = plan.w;
    PageRow& row = w.rows.emplace_back();
    row.page = page;
    row.kind = kind;
    // With three rows already present, the new one gets index 3.
    return static_cast<int>(w.rows.size()) - 1;
}

PageRow& Row(PagePlan& plan, int row) {
    MainWindow& w = plan.w;
    return w.rows[static_cast<std::size_t>(row)];
}

// The returned reference points into a vector, so set any further fields before planning another
// window, which may move the entries.
PlannedWindow& Plan(PagePlan& plan, int row, int slot, const wchar_t* window_class, const std::wstring& text,
                    DWORD style, int id, DWORD ex_style) {
    MainWindow& w = plan.w;
    PlannedWindow& planned = plan.windows.emplace_back();
    planned.row = row;
    planned.slot = slot;
    planned.window_class = window_class;
    planned.text = text;
    planned.style = style;
    planned.id = id;
    planned.ex_style = ex_style;
    // The font handle is read now, so the fonts must exist before planning; OnCreate calls
    // CreateFonts before BuildPages.
    planned.font = slot == kNote ? w.small_font.Get() : w.normal_font.Get();
    return planned;
}

PlannedWindow& PlanStatic(PagePlan& plan, int row, int slot, const std::wstring& text, DWORD style) {
    // SS_NOPREFIX shows an ampersand in the text as it is, instead of underlining the next letter.
    return Plan(plan, row, slot, WC_STATICW, text, SS_NOPREFIX | style);
}

PlannedWindow& PlanEdit(PagePlan& plan, int row, int id, DWORD style, const std::wstring& text) {
    return Plan(plan, row, kControl, WC_EDITW, text, WS_TABSTOP | style, id, WS_EX_CLIENTEDGE);
}

PlannedWindow& PlanButton(PagePlan& plan, int row, int slot, const std::wstring& text, int id, DWORD style) {
    return Plan(plan, row, slot, WC_BUTTONW, text, WS_TABSTOP | style, id);
}

PlannedWindow& PlanCheckbox(PagePlan& plan, int row, const std::wstring& text, int id) {
    return PlanButton(plan, row, kControl, text, id, BS_AUTOCHECKBOX);
}

// A note window only exists when it has something to say.
void PlanNote(PagePlan& plan, int row, const std::wstring& text, HWND* name) {
    // With empty text nothing is planned, and the field `name` points to is left untouched.
    if (!text.empty())
        PlanStatic(plan, row, kNote, text).name = name;
}
