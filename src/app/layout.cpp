#include "app/layout.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "app/background.h"
#include "app/page_scroll.h"
#include "app/startup.h"
#include "app/window_state.h"
#include "base/gdi_win.h"
#include "base/window_text_win.h"

namespace {

// Every length below is in 96-DPI units.
constexpr int kMargin = 16;
constexpr int kNavigationWidth = 150;
constexpr int kRowHeight = 24;
constexpr int kRowGap = 10;
constexpr int kColumnGap = 20;
constexpr int kLabelWidth = 200;
constexpr int kLabelGap = 8;
constexpr int kButtonWidth = 104;
constexpr int kButtonStep = 110;
constexpr int kPageTop = 16 + 62;
constexpr int kNavigationItem = 28;
constexpr int kBarButtonWidth = 96;
constexpr int kBarButtonHeight = 30;

bool IsComboBox(HWND control) {
    wchar_t name[32] = {};
    GetClassNameW(control, name, 32);
    return _wcsicmp(name, L"ComboBox") == 0;
}

// Moves a control unless it is already there (the pages make their rows' windows in place). A
// combo box's window is its closed height, whatever height it was given: its top, left and
// width tell whether it moved.
void Move(HWND control, int x, int y, int width, int height) {
    if (!control)
        return;
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    if (r.left == x && r.top == y && r.right - r.left == width &&
        (r.bottom - r.top == height || IsComboBox(control)))
        return;
    MoveWindow(control, x, y, width, height, FALSE);
}

void Move(HWND control, const PartBox& box) {
    Move(control, box.x, box.y, box.width, box.height);
}

// Height of the text wrapped into `width` pixels in the given font.
int TextHeight(HDC dc, HFONT font, const std::wstring& text, int width) {
    const SelectGuard selected(dc, font);
    RECT r{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    return r.bottom - r.top;
}

// TextHeight, unless one of the last two measures is of this text at this width and DPI.
int MeasuredHeight(MainWindow& w, TextMeasure (&measures)[2], HDC dc, HFONT font, const std::wstring& text,
                   int width) {
    const int dpi = w.dpi;
    for (const TextMeasure& measure : measures)
        if (measure.width == width && measure.dpi == dpi && measure.text == text)
            return measure.height;
    measures[1] = std::move(measures[0]);
    measures[0] = {text, width, dpi, TextHeight(dc, font, text, width)};
    return measures[0].height;
}

// Where the columns and the first row of every page are, in client pixels.
struct LayoutFrame {
    int width_units = 0;  // client width in 96-DPI units
    int content_left = 0;
    int content_right = 0;
    int top = 0;  // first row of a page
    int row_height = 0;
};

LayoutFrame MeasureFrame(MainWindow& w) {
    LayoutFrame f;
    f.width_units = ClientWidthUnits(w);
    f.content_left = w.Scale(kMargin + kNavigationWidth + kColumnGap);
    f.content_right = w.Scale(f.width_units - kMargin);
    f.top = w.Scale(kPageTop);
    f.row_height = w.Scale(kRowHeight);
    return f;
}

// Height of a row's control: fixed, per kind of row, or grown to its text.
int RowControlHeight(MainWindow& w, HDC dc, PageRow& row, const RowParts& parts, int control_width,
                     int button_count) {
    int h = w.Scale(kRowHeight);
    if (row.fixed_height != 0)
        h = w.Scale(row.fixed_height);
    else if (row.kind == RowKind::Preview)
        h = w.Scale(96);
    else if (row.kind == RowKind::ExtraEnv)
        h = w.Scale(48);
    if (row.kind == RowKind::SetupLog && w.progress_shown)
        h -= w.Scale(kRowHeight + kRowGap);
    if (row.grow_to_text && parts.control)
        h = std::max(w.Scale(kRowHeight - 4), MeasuredHeight(w, row.text_measures, dc, w.normal_font.Get(),
                                                             parts.text, control_width));
    if (button_count > 0)
        h = std::max(h, w.Scale(kRowHeight + 2));
    return h;
}

// The saves list's columns share the control's width: the name takes what the date and size
// leave.
void FitSavesColumns(MainWindow& w, int control_width) {
    const int name_width = std::max(w.Scale(80), control_width - w.Scale(140) - w.Scale(4) - w.Scale(80) -
                                                     GetSystemMetricsForDpi(SM_CXVSCROLL, w.dpi));
    SendMessageW(w.saves_list, LVM_SETCOLUMNWIDTH, 0, name_width);
    SendMessageW(w.saves_list, LVM_SETCOLUMNWIDTH, 1, w.Scale(140));
    SendMessageW(w.saves_list, LVM_SETCOLUMNWIDTH, 2, w.Scale(80));
}

// Works out where one row's parts go, `offset` below the page's top (into `boxes`; with `boxes`
// null it only measures); returns the height the row takes, gap included. The row keeps where
// it lies within its page.
int ShapeRow(MainWindow& w, const LayoutFrame& f, HDC dc, PageRow& row, const RowParts& parts, int offset,
             RowBoxes* boxes) {
    row.top = offset;
    row.bottom = offset;
    const int y = f.top + offset;
    const int x = parts.label ? f.content_left + w.Scale(kLabelWidth + kLabelGap) : f.content_left;
    const int n = static_cast<int>(parts.buttons);
    const int control_width = f.content_right - x - w.Scale(n * kButtonStep);
    if (boxes) {
        row.placed_top = y;
        boxes->buttons.clear();
        for (int k = 0; k < n; ++k)
            boxes->buttons.push_back(
                {f.content_right - w.Scale((n - k) * kButtonStep - (kButtonStep - kButtonWidth)), y,
                 w.Scale(kButtonWidth), w.Scale(kRowHeight + 2)});
    }

    int note_height = 0;
    if (parts.note && !parts.note_text.empty())
        note_height =
            MeasuredHeight(w, row.note_measures, dc, w.small_font.Get(), parts.note_text, control_width) +
            w.Scale(2);

    // The progress bar takes no room until a run shows it.
    if (row.kind == RowKind::Progress && !w.progress_shown) {
        if (boxes)
            boxes->control = {x, y, control_width, 0};
        return 0;
    }

    const int h = RowControlHeight(w, dc, row, parts, control_width, n);
    const int r = std::max(h, f.row_height);
    if (boxes) {
        boxes->label = {f.content_left, y + (row.grow_to_text ? 0 : w.Scale(4)), w.Scale(kLabelWidth),
                        f.row_height};
        boxes->control = {x, y, control_width, parts.combo ? w.Scale(300) : h};
        boxes->note = {x, y + r + w.Scale(2), control_width, note_height};
    }
    row.bottom = offset + r + note_height;
    return r + w.Scale(kRowGap) + note_height;
}

// Measures the rows of every page, each page from the top; returns each page's height.
std::vector<int> MeasureRows(MainWindow& w, const LayoutFrame& f, HDC dc,
                             const std::vector<RowParts>& parts) {
    std::vector<int> page_heights(static_cast<std::size_t>(std::max(w.page_count, 1)), 0);
    for (std::size_t i = 0; i < w.rows.size(); ++i) {
        PageRow& row = w.rows[i];
        int& height = page_heights[static_cast<std::size_t>(row.page)];
        height += ShapeRow(w, f, dc, row, parts[i], height, nullptr);
    }
    return page_heights;
}

// Every page gets the height of the tallest, and at least the navigation list's, unless the
// window would then leave its monitor's work area: the taller pages scroll instead.
int ContentHeight(MainWindow& w, const LayoutFrame& f, const std::vector<int>& page_heights) {
    int content_height = w.Scale(kNavigationItem) * w.page_count;
    for (int height : page_heights)
        content_height = std::max(content_height, height);
    return std::min(content_height,
                    PageBandLimit(w, f.top + w.Scale(8 + 28) + w.Scale(kBarButtonHeight) + w.Scale(16)));
}

// Where the rows of every page go. A page that fits `content_height` starts at the top. A taller
// page scrolls inside it (page_scroll.h): its rows are narrowed for the scroll bar, and each
// goes to the band at the page's scroll position when it lies wholly inside it, else to where
// rows out of the band wait.
std::vector<RowBoxes> PlaceRows(MainWindow& w, const LayoutFrame& f, HDC dc, int content_height,
                                std::vector<int>& page_heights, const std::vector<RowParts>& parts) {
    LayoutFrame narrow = f;
    narrow.content_right -= PageScrollBarRoom(w);
    for (std::size_t page = 0; page < page_heights.size(); ++page) {
        if (page_heights[page] <= content_height)
            continue;
        page_heights[page] = 0;
        for (std::size_t i = 0; i < w.rows.size(); ++i)
            if (w.rows[i].page == static_cast<int>(page))
                page_heights[page] +=
                    ShapeRow(w, narrow, dc, w.rows[i], parts[i], page_heights[page], nullptr);
    }
    w.page_heights = page_heights;
    w.page_band_top = f.top;
    w.page_band_height = content_height;
    w.page_scroll.resize(page_heights.size(), 0);

    std::vector<int> offsets(page_heights.size(), 0);
    std::vector<int> scrolls(page_heights.size(), -1);  // -1: the page fits
    for (std::size_t page = 0; page < page_heights.size(); ++page)
        if (page_heights[page] > content_height)
            scrolls[page] = SettlePageScroll(w, static_cast<int>(page));
    std::vector<RowBoxes> boxes(w.rows.size());
    for (std::size_t i = 0; i < w.rows.size(); ++i) {
        PageRow& row = w.rows[i];
        const std::size_t page = static_cast<std::size_t>(row.page);
        int& offset = offsets[page];
        if (scrolls[page] < 0) {
            offset += ShapeRow(w, f, dc, row, parts[i], offset, &boxes[i]);
            continue;
        }
        // row.top and row.bottom are still those the narrow measure gave this row.
        LayoutFrame at = narrow;
        at.top = RowInBand(w, row, scrolls[page]) ? f.top - scrolls[page] : kRowAwayTop - offset;
        offset += ShapeRow(w, at, dc, row, parts[i], offset, &boxes[i]);
    }
    return boxes;
}

// What the layout reads of a row whose windows exist.
RowParts PartsOf(const PageRow& row) {
    RowParts parts;
    parts.label = row.label != nullptr;
    parts.control = row.control != nullptr;
    parts.note = row.note != nullptr;
    parts.combo = row.control && IsComboBox(row.control);
    parts.buttons = row.buttons.size();
    if (row.note)
        parts.note_text = TextOf(row.note);
    if (row.grow_to_text && row.control)
        parts.text = TextOf(row.control);
    return parts;
}

void MoveRow(MainWindow& w, const PageRow& row, const RowBoxes& boxes) {
    for (std::size_t k = 0; k < row.buttons.size(); ++k)
        Move(row.buttons[k], boxes.buttons[k]);
    if (row.kind == RowKind::Progress && !w.progress_shown) {
        Move(row.control, boxes.control);
        return;
    }
    Move(row.label, boxes.label);
    Move(row.control, boxes.control);
    if (row.kind == RowKind::SavesList && row.control)
        FitSavesColumns(w, boxes.control.width);
    Move(row.note, boxes.note);
}

// Where the windows around the pages go: the header, the navigation list and the bottom bar;
// `content_height` is the height every page gets. Sets the two panels the background painter
// shades and the logo's box under the list.
FrameBoxes PlaceFrame(MainWindow& w, const LayoutFrame& f, int content_height) {
    FrameBoxes b;
    const int c = content_height;
    b.title = {w.Scale(kMargin), w.Scale(16), w.Scale(f.width_units - 32), w.Scale(30)};
    b.subtitle = {w.Scale(kMargin), w.Scale(16 + 32), w.Scale(f.width_units - 32), w.Scale(18)};

    const int item = w.Scale(kNavigationItem);
    const int navigation_right = w.Scale(kMargin + kNavigationWidth);
    const int navigation_height = HasBackgroundArt(w) ? item * w.page_count : c;
    b.navigation = {w.Scale(kMargin), f.top, w.Scale(kNavigationWidth), navigation_height};
    w.navigation_panel = {w.Scale(kMargin - 6), f.top - w.Scale(8), navigation_right + w.Scale(4),
                          f.top + c - w.Scale(2)};
    w.content_panel = {f.content_left - w.Scale(12), f.top - w.Scale(8), w.Scale(f.width_units - 6),
                       f.top + c - w.Scale(2)};
    const int logo_bottom = f.top + c - w.Scale(12);
    const int logo_top = std::max(f.top + navigation_height + w.Scale(12), logo_bottom - w.Scale(150));
    if (logo_bottom - logo_top >= w.Scale(40))
        w.logo_box = {w.Scale(kMargin), logo_top, navigation_right, logo_bottom};
    else
        w.logo_box = {};

    b.status = {w.Scale(kMargin), f.top + c + w.Scale(8), w.Scale(f.width_units - 32), w.Scale(20)};
    const int bar = f.top + c + w.Scale(8 + 28);
    const int bar_width = w.Scale(kBarButtonWidth);
    const int bar_height = w.Scale(kBarButtonHeight);
    const int play_x = f.content_right - w.Scale(kBarButtonWidth);
    const int save_x = play_x - w.Scale(8) - bar_width;
    const int log_x = save_x - w.Scale(8) - bar_width;
    const int folder_x = log_x - w.Scale(8) - bar_width;
    b.play = {play_x, bar, bar_width, bar_height};
    b.save = {save_x, bar, bar_width, bar_height};
    b.open_log = {log_x, bar, bar_width, bar_height};
    b.open_folder = {folder_x, bar, bar_width, bar_height};
    b.reset = {w.Scale(kMargin), bar, w.Scale(kBarButtonWidth + 40), bar_height};
    b.quit = {-100, -100, 1, 1};
    // In the margin under the buttons, so that nothing else moves when it shows.
    b.pad_hint = {w.Scale(kMargin), bar + bar_height + w.Scale(1), f.content_right - w.Scale(kMargin),
                  w.Scale(15)};
    b.client_height = bar + bar_height + w.Scale(16);
    return b;
}

void MoveFrame(MainWindow& w, const FrameBoxes& b) {
    Move(w.title, b.title);
    Move(w.subtitle, b.subtitle);
    Move(w.navigation, b.navigation);
    Move(w.status, b.status);
    Move(w.play, b.play);
    Move(w.save, b.save);
    Move(w.open_log, b.open_log);
    Move(w.open_folder, b.open_folder);
    Move(w.reset, b.reset);
    Move(w.quit, b.quit);
    Move(w.pad_hint, b.pad_hint);
}

// Sizes the window so that its client area is exactly client_width x client_height. The first
// time, the same move puts the window in the middle of its monitor's work area.
void FitFrame(MainWindow& w, int client_width, int client_height) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    const bool centre =
        !w.centred && GetMonitorInfoW(MonitorFromWindow(w.window, MONITOR_DEFAULTTONEAREST), &monitor);
    w.centred = true;
    const auto set_frame = [&](int width, int height) {
        const POINT corner =
            centre ? CentredPosition(RECT{0, 0, width, height}, monitor.rcWork) : POINT{0, 0};
        SetWindowPos(w.window, nullptr, corner.x, corner.y, width, height,
                     (centre ? 0 : SWP_NOMOVE) | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    RECT client{};
    GetClientRect(w.window, &client);
    RECT outer{};
    GetWindowRect(w.window, &outer);
    if (client.right - client.left == client_width && client.bottom - client.top == client_height) {
        if (centre)
            set_frame(outer.right - outer.left, outer.bottom - outer.top);
        return;
    }
    RECT frame{0, 0, client_width, client_height};
    AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(w.window, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(GetWindowLongPtrW(w.window, GWL_EXSTYLE)),
                             static_cast<UINT>(w.dpi));
    set_frame(frame.right - frame.left, frame.bottom - frame.top);
    // The frame may not be drawn at the window's DPI (Wine keeps the start-up frame after a
    // DPI change), so make up whatever difference is left in the client area.
    GetClientRect(w.window, &client);
    const int dx = client_width - (client.right - client.left);
    const int dy = client_height - (client.bottom - client.top);
    if (dx != 0 || dy != 0) {
        GetWindowRect(w.window, &outer);
        set_frame(outer.right - outer.left + dx, outer.bottom - outer.top + dy);
    }
}

}  // namespace

int ClientWidthUnits(MainWindow& w) {
    return w.pad || w.has_pad ? 900 : 720;
}

WindowPlaces PlanWindows(MainWindow& w, const std::vector<RowParts>& parts) {
    const LayoutFrame frame = MeasureFrame(w);
    const WindowDC dc(w.window);
    std::vector<int> page_heights = MeasureRows(w, frame, dc.Get(), parts);
    const int content_height = ContentHeight(w, frame, page_heights);
    WindowPlaces places;
    places.rows = PlaceRows(w, frame, dc.Get(), content_height, page_heights, parts);
    places.frame = PlaceFrame(w, frame, content_height);
    return places;
}

void LayoutWindow(MainWindow& w) {
    // Scroll positions are pixels: carry them over a DPI change.
    if (w.scroll_dpi != w.dpi) {
        for (int& scroll : w.page_scroll)
            scroll = MulDiv(scroll, w.dpi, w.scroll_dpi);
        w.scroll_dpi = w.dpi;
    }
    const LayoutFrame frame = MeasureFrame(w);
    std::vector<RowParts> parts;
    parts.reserve(w.rows.size());
    for (const PageRow& row : w.rows)
        parts.push_back(PartsOf(row));
    int content_height = 0;
    {
        const WindowDC dc(w.window);
        std::vector<int> page_heights = MeasureRows(w, frame, dc.Get(), parts);
        content_height = ContentHeight(w, frame, page_heights);
        const std::vector<RowBoxes> boxes =
            PlaceRows(w, frame, dc.Get(), content_height, page_heights, parts);
        for (std::size_t i = 0; i < w.rows.size(); ++i)
            MoveRow(w, w.rows[i], boxes[i]);
    }
    const FrameBoxes frame_boxes = PlaceFrame(w, frame, content_height);
    MoveFrame(w, frame_boxes);
    // The first layout puts the window in the middle of the work area: nothing to keep inside.
    const bool first = !w.centred;
    FitFrame(w, w.Scale(frame.width_units), frame_boxes.client_height);
    FinishPageScroll(w, frame.content_right);
    if (!first)
        KeepWindowInWorkArea(w);

    ComposeBackground(w);
    RedrawWindow(w.window, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void ShowPage(MainWindow& w, int index) {
    w.current_page = index;
    for (const PageRow& row : w.rows) {
        const int show = row.page == index ? SW_SHOW : SW_HIDE;
        for (HWND part : {row.label, row.control, row.note})
            if (part)
                ShowWindow(part, part == w.progress && !w.progress_shown ? SW_HIDE : show);
        for (HWND button : row.buttons)
            ShowWindow(button, show);
    }
    SendMessageW(w.navigation, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ShowPageScroll(w);
}
