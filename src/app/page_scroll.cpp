#include "app/page_scroll.h"

#include <windows.h>

#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "app/window_state.h"

namespace {

constexpr int kScrollBarGap = 6;  // 96-DPI units between the rows and the scroll bar
constexpr int kWheelLine = 20;    // 96-DPI units one wheel line scrolls

bool PageScrolls(const MainWindow& w, int page) {
    return page >= 0 && static_cast<std::size_t>(page) < w.page_heights.size() &&
           w.page_heights[static_cast<std::size_t>(page)] > w.page_band_height;
}

template <typename Visit>
void ForEachPart(const PageRow& row, Visit visit) {
    for (HWND part : {row.label, row.control, row.note})
        if (part)
            visit(part);
    for (HWND button : row.buttons)
        if (button)
            visit(button);
}

// The furthest the page scrolls: the first row from which every later row fits the band.
int MaxScroll(const MainWindow& w, int page) {
    int last_bottom = 0;
    for (const PageRow& row : w.rows)
        if (row.page == page)
            last_bottom = std::max(last_bottom, row.bottom);
    int last_top = 0;
    for (const PageRow& row : w.rows) {
        if (row.page != page)
            continue;
        if (last_bottom - row.top <= w.page_band_height)
            return row.top;
        last_top = row.top;
    }
    return last_top;
}

// Scroll positions are row tops, so the band always starts with a whole row.
int Snap(const MainWindow& w, int page, int position) {
    position = std::clamp(position, 0, MaxScroll(w, page));
    int snapped = 0;
    for (const PageRow& row : w.rows)
        if (row.page == page && row.top <= position)
            snapped = std::max(snapped, row.top);
    return snapped;
}

// Moves every part of the row by the same amount, so that its top is at client y `y`.
void MoveRowTo(PageRow& row, int y) {
    const int dy = y - row.placed_top;
    if (dy == 0)
        return;
    row.placed_top = y;
    ForEachPart(row, [&](HWND part) {
        RECT r{};
        GetWindowRect(part, &r);
        MapWindowPoints(nullptr, GetParent(part), reinterpret_cast<POINT*>(&r), 2);
        SetWindowPos(part, nullptr, r.left, r.top + dy, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    });
}

// Rows wholly inside the band at the page's scroll position are shown there; the others wait
// out of sight, still visible and tab stops, so that Tab reaches them and brings them in. A row
// is never shown cut, so nothing covers the title, the status line or the bottom bar.
void ArrangePage(MainWindow& w, int page) {
    const int scroll = w.page_scroll[static_cast<std::size_t>(page)];
    for (PageRow& row : w.rows)
        if (row.page == page)
            MoveRowTo(row, RowInBand(w, row, scroll) ? w.page_band_top + row.top - scroll : kRowAwayTop);
}

void UpdateScrollBar(const MainWindow& w) {
    if (!w.page_scroll_bar)
        return;
    const int page = w.current_page;
    if (!PageScrolls(w, page)) {
        ShowWindow(w.page_scroll_bar, SW_HIDE);
        return;
    }
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = MaxScroll(w, page) + w.page_band_height - 1;
    info.nPage = static_cast<UINT>(w.page_band_height);
    info.nPos = w.page_scroll[static_cast<std::size_t>(page)];
    SetScrollInfo(w.page_scroll_bar, SB_CTL, &info, TRUE);
    ShowWindow(w.page_scroll_bar, SW_SHOWNA);
}

// A hook has no data of its own: the control's main window is found from the control (a
// dialog's controls have none).
LRESULT CALLBACK FocusHook(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_SETFOCUS && wparam) {
        HWND control = reinterpret_cast<HWND>(wparam);
        if (MainWindow* w = MainWindowOf(GetAncestor(control, GA_ROOT)))
            ScrollIntoView(*w, control);
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

int PageBandLimit(MainWindow& w, int fixed_height) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!GetMonitorInfoW(MonitorFromWindow(w.window, MONITOR_DEFAULTTONEAREST), &monitor))
        return INT_MAX;
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(w.window, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(GetWindowLongPtrW(w.window, GWL_EXSTYLE)),
                             static_cast<UINT>(w.dpi));
    const int work_height = monitor.rcWork.bottom - monitor.rcWork.top;
    const int frame_height = frame.bottom - frame.top;
    // Never below one row: a page band of nothing could not show the focused control.
    return std::max(work_height - frame_height - fixed_height, w.Scale(24));
}

int PageScrollBarRoom(MainWindow& w) {
    return GetSystemMetricsForDpi(SM_CXVSCROLL, static_cast<UINT>(w.dpi)) + w.Scale(kScrollBarGap);
}

int SettlePageScroll(MainWindow& w, int page) {
    int& scroll = w.page_scroll[static_cast<std::size_t>(page)];
    scroll = Snap(w, page, scroll);
    return scroll;
}

bool RowInBand(MainWindow& w, const PageRow& row, int scroll) {
    return row.top >= scroll && row.bottom <= scroll + w.page_band_height;
}

void FinishPageScroll(MainWindow& w, int content_right) {
    w.page_scroll.resize(w.page_heights.size(), 0);
    bool any = false;
    for (int page = 0; page < static_cast<int>(w.page_heights.size()); ++page) {
        int& scroll = w.page_scroll[static_cast<std::size_t>(page)];
        if (!PageScrolls(w, page)) {
            scroll = 0;
            continue;
        }
        any = true;
        scroll = Snap(w, page, scroll);
        ArrangePage(w, page);
    }
    if (!any) {
        if (w.page_scroll_bar)
            ShowWindow(w.page_scroll_bar, SW_HIDE);
        return;
    }
    const int bar_width = GetSystemMetricsForDpi(SM_CXVSCROLL, static_cast<UINT>(w.dpi));
    if (!w.page_scroll_bar) {
        w.page_scroll_bar = CreateWindowExW(
            0, L"ScrollBar", L"", WS_CHILD | SBS_VERT, 0, 0, 10, 10, w.window,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdPageScroll)),
            reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(w.window, GWLP_HINSTANCE)), nullptr);
    }
    MoveWindow(w.page_scroll_bar, content_right - bar_width, w.page_band_top, bar_width, w.page_band_height,
               FALSE);
    UpdateScrollBar(w);
}

void KeepWindowInWorkArea(MainWindow& w) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (IsIconic(w.window) ||
        !GetMonitorInfoW(MonitorFromWindow(w.window, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    const RECT& work = monitor.rcWork;
    RECT r{};
    GetWindowRect(w.window, &r);
    // Right and bottom edges first, so a window larger than the area keeps its top-left corner.
    const int dx =
        std::max(static_cast<int>(work.left - r.left), std::min(0, static_cast<int>(work.right - r.right)));
    const int dy =
        std::max(static_cast<int>(work.top - r.top), std::min(0, static_cast<int>(work.bottom - r.bottom)));
    if (dx != 0 || dy != 0)
        SetWindowPos(w.window, nullptr, r.left + dx, r.top + dy, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowPageScroll(MainWindow& w) {
    UpdateScrollBar(w);
}

void ScrollPageTo(MainWindow& w, int position) {
    const int page = w.current_page;
    if (!PageScrolls(w, page))
        return;
    int& scroll = w.page_scroll[static_cast<std::size_t>(page)];
    int target = Snap(w, page, position);
    // Asked to go down by less than a row: go down one row all the same.
    if (position > scroll && target <= scroll) {
        for (const PageRow& row : w.rows)
            if (row.page == page && row.top > scroll) {
                target = std::min(row.top, MaxScroll(w, page));
                break;
            }
    }
    if (target == scroll)
        return;
    scroll = target;
    ArrangePage(w, page);
    UpdateScrollBar(w);
    RECT band{0, w.page_band_top, 0, w.page_band_top + w.page_band_height};
    RECT client{};
    GetClientRect(w.window, &client);
    band.right = client.right;
    RedrawWindow(w.window, &band, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void ScrollIntoView(MainWindow& w, HWND control) {
    const int page = w.current_page;
    if (!control || !PageScrolls(w, page))
        return;
    // The parts of a row are children of the main window: the one that holds the control is
    // the control itself or the ancestor of it that is such a child.
    HWND holder = control;
    for (HWND parent = GetParent(holder); parent && parent != w.window; parent = GetParent(holder))
        holder = parent;
    for (const PageRow& row : w.rows) {
        if (row.page != page)
            continue;
        bool holds = false;
        ForEachPart(row, [&](HWND part) { holds = holds || part == holder; });
        if (!holds)
            continue;
        const int scroll = w.page_scroll[static_cast<std::size_t>(page)];
        if (row.top < scroll || row.bottom - row.top > w.page_band_height) {
            ScrollPageTo(w, row.top);
        } else if (row.bottom > scroll + w.page_band_height) {
            // The first row top from which this row fits.
            for (const PageRow& first : w.rows)
                if (first.page == page && row.bottom - first.top <= w.page_band_height) {
                    ScrollPageTo(w, first.top);
                    break;
                }
        }
        return;
    }
}

bool OnPageScrollBar(MainWindow& w, WPARAM wparam, LPARAM lparam) {
    if (!w.page_scroll_bar || reinterpret_cast<HWND>(lparam) != w.page_scroll_bar)
        return false;
    const int page = w.current_page;
    if (!PageScrolls(w, page))
        return true;
    const int scroll = w.page_scroll[static_cast<std::size_t>(page)];
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_TRACKPOS;
    GetScrollInfo(w.page_scroll_bar, SB_CTL, &info);
    switch (LOWORD(wparam)) {
        case SB_LINEUP:
            ScrollPageTo(w, scroll - w.Scale(kWheelLine));
            break;
        case SB_LINEDOWN:
            ScrollPageTo(w, scroll + w.Scale(kWheelLine));
            break;
        case SB_PAGEUP:
            ScrollPageTo(w, scroll - w.page_band_height);
            break;
        case SB_PAGEDOWN:
            ScrollPageTo(w, scroll + w.page_band_height);
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            ScrollPageTo(w, info.nTrackPos);
            break;
        case SB_TOP:
            ScrollPageTo(w, 0);
            break;
        case SB_BOTTOM:
            ScrollPageTo(w, MaxScroll(w, page));
            break;
        default:
            break;
    }
    return true;
}

bool OnPageWheel(MainWindow& w, WPARAM wparam, LPARAM lparam) {
    const int page = w.current_page;
    if (!PageScrolls(w, page))
        return false;
    POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    ScreenToClient(w.window, &point);
    RECT navigation{};
    GetWindowRect(w.navigation, &navigation);
    MapWindowPoints(nullptr, w.window, reinterpret_cast<POINT*>(&navigation), 2);
    // Over the page: the band right of the navigation list.
    if (point.y < w.page_band_top || point.y >= w.page_band_top + w.page_band_height ||
        point.x < navigation.right)
        return false;
    UINT lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    const int delta = GET_WHEEL_DELTA_WPARAM(wparam);
    const int scroll = w.page_scroll[static_cast<std::size_t>(page)];
    if (lines == WHEEL_PAGESCROLL)
        ScrollPageTo(w, scroll - (delta > 0 ? 1 : -1) * w.page_band_height);
    else
        ScrollPageTo(w, scroll - MulDiv(delta, static_cast<int>(lines) * w.Scale(kWheelLine), WHEEL_DELTA));
    return true;
}

void StartFocusTracking(MainWindow& w) {
    if (!w.focus_hook)
        w.focus_hook = SetWindowsHookExW(WH_CBT, FocusHook, nullptr, GetCurrentThreadId());
}

void StopFocusTracking(MainWindow& w) {
    if (w.focus_hook)
        UnhookWindowsHookEx(w.focus_hook);
    w.focus_hook = nullptr;
}
