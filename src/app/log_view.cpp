/*
 * Keeps a growing text in memory and draws it as whole lines in a window that does its own
 * scrolling, selecting and copying. Appended text enters the store at once, while the line count,
 * scroll bars and screen catch up later in Refresh, so a fast stream does not repaint for each
 * piece. Painting, scrolling and the mouse therefore work with the count as last refreshed, not
 * with that of the store. The state hangs on the window's user data from WM_NCCREATE to
 * WM_NCDESTROY, and the outside functions find it there. The class must be registered before a
 * view is created.
 */
#include "app/log_view.h"

#include <windows.h>

#include <windowsx.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/log_view_access.h"
#include "base/gdi_win.h"

namespace {

// Lines longer than this are drawn and measured only this far: GDI would spend a long time on
// a line of a million characters, and no one reads past this across the view.
constexpr std::size_t kDrawnChars = 4096;

// Numbered from 1 because TrackPopupMenu returns 0 when the menu is closed without a choice.
enum MenuCommand : UINT { kCopy = 1, kSelectAll = 2 };

// One per window. shown_lines is at least 1 and at most starts.size(), so any line below
// shown_lines can be looked up in starts.
struct LogView {
    HWND window = nullptr;
    std::wstring text;                     // exactly as appended
    // Never empty, ascending, and its first entry is 0. "a\nb" gives {0, 2}; a text ending in a
    // line feed has an empty last line.
    std::vector<std::uint32_t> starts{0};  // where each line begins in text
    std::size_t shown_lines = 1;           // what the scroll bar and the screen know of
    std::size_t top = 0;                   // first line on screen
    int left = 0;                          // horizontal scroll, pixels
    // While true, Refresh and WM_SIZE keep the last page in view. ScrollTo sets it again from
    // where the view ends up.
    bool following = true;
    // The anchor stays put while the caret moves and may be above or below it, so readers take the
    // min and max of the two.
    std::size_t anchor = 0;  // selection: whole lines from anchor to caret
    std::size_t caret = 0;
    bool selected = false;
    bool dragging = false;
    bool refresh_pending = false;
    DWORD refreshed_at = 0;  // GetTickCount of the last refresh
    HFONT font = nullptr;
    int line_height = 16;
    int char_width = 7;
    // Only grows until the font changes or the text is cleared.
    int extent = 0;           // widest line measured, pixels
    // The line that Refresh measures for the extent, so that not every line needs measuring. The
    // count includes the line end.
    std::size_t longest = 0;  // line with the most characters
    std::size_t longest_chars = 0;
    bool longest_measured = true;
    // Wheel movement too small for a whole notch, kept for the next message.
    int wheel_rest = 0;
    OwnedAccess access;  // what screen readers are given, made when first asked
};

// Null before WM_NCCREATE and after WM_NCDESTROY, so callers check it. The window must be of this
// class, since the user data is read as a LogView.
LogView* ViewOf(HWND window) {
    return reinterpret_cast<LogView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

std::size_t LineCount(const LogView& v) {
    return v.starts.size();
}

std::size_t LineEnd(const LogView& v, std::size_t line) {
    return line + 1 < v.starts.size() ? v.starts[line + 1] : v.text.size();
}

// The line's characters without its line end.
std::wstring_view LineText(const LogView& v, std::size_t line) {
    // The line must exist in starts. "ab\r\n" is cut from 4 characters to 2; a carriage return at
    // the end of the store is dropped too, even when its line feed has not come yet.
    std::size_t begin = v.starts[line];
    std::size_t end = LineEnd(v, line);
    if (end > begin && v.text[end - 1] == L'\n')
        --end;
    if (end > begin && v.text[end - 1] == L'\r')
        --end;
    // The result points into the store, so it must not be kept across an append, a Bound or a
    // Clear.
    return std::wstring_view(v.text).substr(begin, std::min(end - begin, kDrawnChars));
}

struct ClientExtent {
    int cx = 0;
    int cy = 0;
};

ClientExtent ClientSize(const LogView& v) {
    RECT client{};
    GetClientRect(v.window, &client);
    return ClientExtent{static_cast<int>(client.right), static_cast<int>(client.bottom)};
}

// Whole lines that fit: a height of 100 with lines of 16 gives 6, and the cut-off seventh does not
// count. At least 1, so that paging still moves in a tiny window.
std::size_t Page(const LogView& v) {
    return std::max<std::size_t>(
        1, static_cast<std::size_t>(std::max(0, ClientSize(v).cy)) / static_cast<std::size_t>(v.line_height));
}

// The top line that puts the last line at the bottom: 100 lines and a page of 6 give 94. It is 0
// when everything fits.
std::size_t LastTop(const LogView& v) {
    const std::size_t page = Page(v);
    return v.shown_lines > page ? v.shown_lines - page : 0;
}

// The view's font must already be selected into dc. The low word of the result is the width, with
// tabs expanded as Paint draws them.
int MeasureLine(const LogView& v, HDC dc, std::size_t line) {
    const std::wstring_view text = LineText(v, line);
    if (text.empty())
        return 0;
    return LOWORD(GetTabbedTextExtentW(dc, text.data(), static_cast<int>(text.size()), 0, nullptr));
}

void MeasureFont(LogView& v) {
    WindowDC dc(v.window);
    SelectGuard font(dc.Get(), v.font ? v.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.Get(), &metrics);
    // Both sizes are held to at least 1, because the line height is divided by in Page, Paint and
    // LineAt.
    v.line_height = std::max(1, static_cast<int>(metrics.tmHeight + metrics.tmExternalLeading));
    v.char_width = std::max(1, static_cast<int>(metrics.tmAveCharWidth));
    // Pixel widths of the former font no longer hold. The longest line is counted in characters
    // and stays valid, so it is only marked for measuring; a Refresh must follow to do it.
    v.extent = 0;
    v.longest_measured = false;
}

void UpdateScrollBars(LogView& v) {
    // Windows lets the thumb go no further than maximum - page + 1. With 100 lines and a page of 6
    // that is 99 - 6 + 1 = 94, the same as LastTop. SIF_DISABLENOSCROLL greys the bar instead of
    // hiding it, so the text width does not jump.
    SCROLLINFO vertical{sizeof(vertical),
                        SIF_ALL | SIF_DISABLENOSCROLL,
                        0,
                        static_cast<int>(v.shown_lines > 0 ? v.shown_lines - 1 : 0),
                        static_cast<UINT>(Page(v)),
                        static_cast<int>(v.top),
                        0};
    SetScrollInfo(v.window, SB_VERT, &vertical, TRUE);
    const int width = ClientSize(v).cx;
    // One character more than the widest line, as Paint starts the text half a character in. An
    // extent of 500, characters of 7 and a width of 400 leave 107 pixels to scroll.
    const int room = std::max(0, v.extent + v.char_width - width);
    // The window may have grown or the extent been reset since left was set.
    v.left = std::clamp(v.left, 0, room);
    // A range of 0 hides this bar when nothing is left to scroll to.
    SCROLLINFO horizontal{sizeof(horizontal),
                          SIF_ALL,
                          0,
                          room > 0 ? v.extent + v.char_width - 1 : 0,
                          static_cast<UINT>(room > 0 ? width : 0),
                          v.left,
                          0};
    SetScrollInfo(v.window, SB_HORZ, &horizontal, TRUE);
}

// The count, the widest line and the scroll bars catch up with the store.
void Refresh(LogView& v) {
    v.refreshed_at = GetTickCount();
    // A SetTimer timer goes on firing until killed, so this makes it a single shot. It also drops
    // a waiting timer when the refresh came by another way.
    if (v.refresh_pending) {
        KillTimer(v.window, kLogViewTimerId);
        v.refresh_pending = false;
    }
    v.shown_lines = LineCount(v);
    // Only the line with the most characters is measured. One with fewer but wider characters is
    // found by Paint when it comes into view.
    if (!v.longest_measured) {
        WindowDC dc(v.window);
        SelectGuard font(dc.Get(), v.font ? v.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
        v.extent = std::max(v.extent, MeasureLine(v, dc.Get(), std::min(v.longest, LineCount(v) - 1)));
        v.longest_measured = true;
    }
    // A reader who scrolled up keeps the same top line while text arrives below, unless the text
    // has become too short for it.
    v.top = v.following ? LastTop(v) : std::min(v.top, LastTop(v));
    UpdateScrollBars(v);
    InvalidateRect(v.window, nullptr, FALSE);
}

// Within kLogViewRefreshMs of the last refresh; at once when it is due, so a stream of pieces
// that keeps timers waiting still shows.
void ScheduleRefresh(LogView& v) {
    // The unsigned difference stays right when the tick counter wraps round to 0.
    if (GetTickCount() - v.refreshed_at >= kLogViewRefreshMs) {
        Refresh(v);
        return;
    }
    // The running timer is not started afresh, and its refresh will show this piece as well.
    if (v.refresh_pending)
        return;
    v.refresh_pending = SetTimer(v.window, kLogViewTimerId, kLogViewRefreshMs, nullptr) != 0;
    // Without a timer nothing would bring the text to the screen later, so it is shown now.
    if (!v.refresh_pending)
        Refresh(v);
}

// Takes any line number, negative ones included, so callers can add and subtract without checking
// the ends.
void ScrollTo(LogView& v, std::ptrdiff_t top) {
    const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(LastTop(v));
    const std::size_t next = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(top, 0, last));
    // Set before the early return: a scroll to the end must turn following on even if the view
    // already stands there.
    v.following = next >= LastTop(v);
    if (next == v.top)
        return;
    v.top = next;
    UpdateScrollBars(v);
    InvalidateRect(v.window, nullptr, FALSE);
}

// Callers may pass positions out of range, such as the whole extent to reach the right end. The
// room is the same as in UpdateScrollBars.
void ScrollLeftTo(LogView& v, int left) {
    const int room = std::max(0, v.extent + v.char_width - ClientSize(v).cx);
    left = std::clamp(left, 0, room);
    if (left == v.left)
        return;
    v.left = left;
    UpdateScrollBars(v);
    InvalidateRect(v.window, nullptr, FALSE);
}

void Select(LogView& v, std::size_t anchor, std::size_t caret) {
    v.anchor = anchor;
    v.caret = caret;
    v.selected = true;
    InvalidateRect(v.window, nullptr, FALSE);
}

// Moves the caret line (extending the selection with Shift) and brings it into view.
void MoveCaret(LogView& v, std::ptrdiff_t to, bool extend) {
    // Limited to the lines the screen knows of, not to those of the store. shown_lines is at least
    // 1, so the range is never empty.
    const std::size_t line = static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(to, 0, static_cast<std::ptrdiff_t>(v.shown_lines) - 1));
    if (extend) {
        if (!v.selected)
            v.anchor = v.caret;
        Select(v, v.anchor, line);
    } else {
        v.selected = false;
        v.anchor = v.caret = line;
        InvalidateRect(v.window, nullptr, FALSE);
    }
    const std::size_t page = Page(v);
    if (line < v.top)
        ScrollTo(v, static_cast<std::ptrdiff_t>(line));
    else if (line >= v.top + page)
        ScrollTo(v, static_cast<std::ptrdiff_t>(line + 1) - static_cast<std::ptrdiff_t>(page));
}

// The text of the selected lines, each with its line end.
std::wstring SelectedText(const LogView& v) {
    if (!v.selected)
        return {};
    // Lines are cut from the store itself, so one longer than kDrawnChars is copied in full.
    const std::size_t first = std::min(v.anchor, v.caret);
    const std::size_t last = std::min(std::max(v.anchor, v.caret), LineCount(v) - 1);
    if (first >= LineCount(v))
        return {};
    return v.text.substr(v.starts[first], LineEnd(v, last) - v.starts[first]);
}

void CopySelection(LogView& v) {
    // The text is gathered before the clipboard is opened, so copying with nothing selected leaves
    // the clipboard's content as it was.
    const std::wstring text = SelectedText(v);
    if (text.empty() || !OpenClipboard(v.window))
        return;
    EmptyClipboard();
    // The clipboard wants movable memory, and CF_UNICODETEXT a terminating null, hence the one
    // character more.
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t))) {
        if (void* at = GlobalLock(memory)) {
            std::copy(text.c_str(), text.c_str() + text.size() + 1, static_cast<wchar_t*>(at));
            GlobalUnlock(memory);
            // Once SetClipboardData succeeds the memory belongs to the system, so it is freed here
            // only on failure.
            if (!SetClipboardData(CF_UNICODETEXT, memory))
                GlobalFree(memory);
        } else {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
}

// Reaches to the last line of the store, which may not be on the screen's count yet. The view does
// not scroll.
void SelectAll(LogView& v) {
    Select(v, 0, LineCount(v) - 1);
}

// A tie keeps the earlier line, so lines of equal length cause no new measuring.
void NoteLength(LogView& v, std::size_t line) {
    const std::size_t length = LineEnd(v, line) - v.starts[line];
    if (length > v.longest_chars) {
        v.longest = line;
        v.longest_chars = length;
        v.longest_measured = false;
    }
}

// The store takes the text. The last line may go on in it (a piece without its line end).
void AddText(LogView& v, std::wstring_view text) {
    // The scan for lengths begins at the former last line, as the new text may lengthen it. With
    // "a" in the store, adding "b\nc" gives "ab\nc" and starts {0, 3}, and both lines are noted.
    // shown_lines is left for Refresh.
    const std::size_t first = LineCount(v) - 1;
    const std::size_t at = v.text.size();
    v.text.append(text);
    for (std::size_t i = v.text.find(L'\n', at); i != std::wstring::npos; i = v.text.find(L'\n', i + 1))
        v.starts.push_back(static_cast<std::uint32_t>(i + 1));
    for (std::size_t line = first; line < LineCount(v); ++line)
        NoteLength(v, line);
}

// Drops the older half of a store that holds more than the bound, from the first line start
// at or after the middle (the middle itself when no line starts there).
void Bound(LogView& v) {
    const std::size_t n = v.text.size();
    if (n <= kLogViewBound)
        return;
    // The search relies on starts being ascending. With 100 characters and starts {0, 10, 40, 70},
    // the middle is 50, the cut falls at 70 and 3 lines go.
    const auto middle = std::lower_bound(v.starts.begin(), v.starts.end(), static_cast<std::uint32_t>(n / 2));
    std::size_t cut = n / 2;
    std::size_t lines = 0;  // whole lines dropped
    if (middle != v.starts.end()) {
        cut = *middle;
        lines = static_cast<std::size_t>(middle - v.starts.begin());
    } else {
        // The last line began before the middle and loses its own head. With 100 characters and
        // starts {0, 10}, the cut is at 50, 1 line goes, and the remaining line starts at 10.
        lines = LineCount(v) - 1;
    }
    v.text.erase(0, cut);
    v.starts.erase(v.starts.begin(), v.starts.begin() + static_cast<std::ptrdiff_t>(lines));
    // That remaining start lies before the cut, and a plain subtraction would wrap below zero, so
    // it becomes 0.
    for (std::uint32_t& start : v.starts)
        start = start >= cut ? start - static_cast<std::uint32_t>(cut) : 0;
    const auto shift = [lines](std::size_t line) { return line > lines ? line - lines : 0; };
    v.top = shift(v.top);
    v.anchor = shift(v.anchor);
    v.caret = shift(v.caret);
    // Lowered by the same count, so it still never exceeds the lines in the store and Paint can
    // run before the next Refresh.
    v.shown_lines = std::max<std::size_t>(1, v.shown_lines > lines ? v.shown_lines - lines : 1);
    // The longest line may have been dropped and the rest are renumbered, so the search starts
    // over. The extent is kept.
    v.longest = 0;
    v.longest_chars = 0;
    for (std::size_t line = 0; line < LineCount(v); ++line)
        NoteLength(v, line);
    v.longest_measured = false;
}

// Leaves the font, its sizes and a pending timer alone. Nothing is redrawn until the caller
// refreshes.
void Clear(LogView& v) {
    v.text.clear();
    v.starts.assign(1, 0);
    v.shown_lines = 1;
    v.top = 0;
    v.left = 0;
    v.anchor = v.caret = 0;
    v.selected = false;
    v.following = true;
    v.longest = 0;
    v.longest_chars = 0;
    v.extent = 0;
    v.longest_measured = true;
}

void Paint(LogView& v) {
    PaintDC paint(v.window);
    HDC dc = paint.Get();
    HWND parent = GetParent(v.window);
    // The parent is asked for colours as it would be for a static control: it may set them in dc
    // and returns the background brush.
    auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
        parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(v.window)));
    if (!brush)
        brush = GetSysColorBrush(COLOR_BTNFACE);
    // Read after the parent has answered. Kept because a selected row changes the text colour, and
    // the next plain row needs the parent's again.
    const COLORREF text_colour = GetTextColor(dc);
    const COLORREF back_colour = GetBkColor(dc);
    SelectGuard font(dc, v.font ? v.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    const ClientExtent client = ClientSize(v);
    const bool focused = GetFocus() == v.window;
    const std::size_t first_selected = std::min(v.anchor, v.caret);
    const std::size_t last_selected = std::max(v.anchor, v.caret);
    const RECT& dirty = paint.Paint().rcPaint;
    // Starts at the first row that needs painting: with lines of 16, a dirty area beginning at 40
    // starts two rows below the top.
    const std::size_t from = v.top + static_cast<std::size_t>(std::max(0L, dirty.top) / v.line_height);
    int widest = v.extent;
    for (std::size_t line = from;; ++line) {
        const int y = static_cast<int>(line - v.top) * v.line_height;
        if (y >= dirty.bottom || y >= client.cy)
            break;
        RECT row{0, y, client.cx, y + v.line_height};
        // Below the last line one fill covers the rest of the client area, since WM_ERASEBKGND
        // paints nothing. Stopping here also keeps LineText within starts.
        if (line >= v.shown_lines) {
            row.bottom = client.cy;
            FillRect(dc, &row, brush);
            break;
        }
        const bool selected = v.selected && line >= first_selected && line <= last_selected;
        if (selected) {
            FillRect(dc, &row, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
            SetTextColor(dc, GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
        } else {
            FillRect(dc, &row, brush);
            SetTextColor(dc, text_colour);
        }
        SetBkMode(dc, TRANSPARENT);
        const std::wstring_view text = LineText(v, line);
        if (!text.empty()) {
            // The returned size is the drawn text's, so each painted line is measured at no extra
            // cost.
            const LONG size = TabbedTextOutW(dc, v.char_width / 2 - v.left, y, text.data(),
                                             static_cast<int>(text.size()), 0, nullptr, 0);
            widest = std::max(widest, static_cast<int>(LOWORD(size)));
        }
        if (focused && line == v.caret)
            DrawFocusRect(dc, &row);
    }
    SetBkColor(dc, back_colour);
    if (widest > v.extent) {
        // A line wider than any measured so far came into view: the horizontal bar learns of it.
        v.extent = widest;
        UpdateScrollBars(v);
    }
}

std::size_t LineAt(const LogView& v, int y) {
    // Rounds down above the view too: with lines of 16, a y of -1 or -16 is one line up and -17
    // two. Plain division would make -1 the top line itself. The clamp turns a point below the
    // text into the last line.
    const std::ptrdiff_t line =
        static_cast<std::ptrdiff_t>(v.top) + (y < 0 ? -1 - (-y - 1) / v.line_height : y / v.line_height);
    return static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(line, 0, static_cast<std::ptrdiff_t>(v.shown_lines) - 1));
}

void OnScroll(LogView& v, int bar, WPARAM wparam) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(v.window, bar, &info);
    const int page = static_cast<int>(info.nPage);
    if (bar == SB_VERT) {
        std::ptrdiff_t top = static_cast<std::ptrdiff_t>(v.top);
        switch (LOWORD(wparam)) {
            case SB_LINEUP:
                top -= 1;
                break;
            case SB_LINEDOWN:
                top += 1;
                break;
            case SB_PAGEUP:
                top -= page;
                break;
            case SB_PAGEDOWN:
                top += page;
                break;
            case SB_THUMBTRACK:
            case SB_THUMBPOSITION:
                // The thumb position in wparam has only 16 bits; nTrackPos also reaches lines past
                // 65535.
                top = info.nTrackPos;
                break;
            case SB_TOP:
                top = 0;
                break;
            case SB_BOTTOM:
                top = static_cast<std::ptrdiff_t>(LastTop(v));
                break;
            default:
                return;
        }
        ScrollTo(v, top);
        return;
    }
    int left = v.left;
    switch (LOWORD(wparam)) {
        case SB_LINELEFT:
            left -= v.char_width * 4;
            break;
        case SB_LINERIGHT:
            left += v.char_width * 4;
            break;
        case SB_PAGELEFT:
            left -= page;
            break;
        case SB_PAGERIGHT:
            left += page;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            left = info.nTrackPos;
            break;
        case SB_LEFT:
            left = 0;
            break;
        case SB_RIGHT:
            // Past the end of the range on purpose; ScrollLeftTo brings it back to the furthest
            // position.
            left = v.extent;
            break;
        default:
            return;
    }
    ScrollLeftTo(v, left);
}

void OnWheel(LogView& v, short delta) {
    // Stays at 3 if the system setting cannot be read.
    UINT lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    if (lines == WHEEL_PAGESCROLL)
        lines = static_cast<UINT>(Page(v));
    // Fine wheels send less than WHEEL_DELTA, which is 120, at a time. Three messages of 50 add up
    // to 150: one step is taken and 30 stays over. Turning the wheel away from the user is
    // positive and moves the view up.
    v.wheel_rest += delta;
    const int steps = v.wheel_rest / WHEEL_DELTA;
    v.wheel_rest -= steps * WHEEL_DELTA;
    if (steps != 0)
        ScrollTo(v, static_cast<std::ptrdiff_t>(v.top) - steps * static_cast<std::ptrdiff_t>(lines));
}

bool Down(int key) {
    // The high bit means the key is down, which makes the signed result negative.
    return GetKeyState(key) < 0;
}

// Returns whether the key was used; others go on to the default procedure.
bool OnKey(LogView& v, WPARAM key) {
    const bool shift = Down(VK_SHIFT);
    const bool control = Down(VK_CONTROL);
    const std::ptrdiff_t page = static_cast<std::ptrdiff_t>(Page(v));
    const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(v.shown_lines) - 1;
    // A caret scrolled out of view starts from the screen, not from where it was left.
    std::ptrdiff_t caret = static_cast<std::ptrdiff_t>(v.caret);
    const std::ptrdiff_t top = static_cast<std::ptrdiff_t>(v.top);
    if (!shift && (caret < top || caret >= top + page))
        caret = key == VK_UP || key == VK_PRIOR ? std::min(last, top + page - 1) : top;
    switch (key) {
        case VK_UP:
            MoveCaret(v, caret - 1, shift);
            return true;
        case VK_DOWN:
            MoveCaret(v, caret + 1, shift);
            return true;
        case VK_PRIOR:
            MoveCaret(v, caret - page, shift);
            return true;
        case VK_NEXT:
            MoveCaret(v, caret + page, shift);
            return true;
        case VK_HOME:
            if (control)
                MoveCaret(v, 0, shift);
            else
                ScrollLeftTo(v, 0);
            return true;
        case VK_END:
            if (control) {
                MoveCaret(v, last, shift);
                ScrollTo(v, static_cast<std::ptrdiff_t>(LastTop(v)));  // following again
            } else {
                ScrollLeftTo(v, v.extent);
            }
            return true;
        case VK_LEFT:
            ScrollLeftTo(v, v.left - v.char_width * 4);
            return true;
        case VK_RIGHT:
            ScrollLeftTo(v, v.left + v.char_width * 4);
            return true;
        default:
            return false;
    }
}

void OnContextMenu(LogView& v, LPARAM lparam) {
    POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    if (at.x == -1 && at.y == -1) {  // from the keyboard: at the caret line
        // The lower edge of the caret line: caret 22, top 20 and lines of 16 give 48. The clamp
        // keeps the menu at the view when the caret is scrolled out of it.
        at = POINT{v.char_width, (static_cast<int>(v.caret) - static_cast<int>(v.top) + 1) * v.line_height};
        at.y = std::clamp(static_cast<int>(at.y), 0, ClientSize(v).cy);
        ClientToScreen(v.window, &at);
    }
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    AppendMenuW(menu, MF_STRING | (v.selected ? 0 : MF_GRAYED), kCopy, L"&Copy\tCtrl+C");
    AppendMenuW(menu, MF_STRING, kSelectAll, L"Select &all\tCtrl+A");
    // TPM_RETURNCMD hands the choice back here, so no WM_COMMAND is needed.
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                         at.x, at.y, 0, v.window, nullptr));
    DestroyMenu(menu);
    if (chosen == kCopy)
        CopySelection(v);
    else if (chosen == kSelectAll)
        SelectAll(v);
}

LRESULT GetText(const LogView& v, WPARAM size, LPARAM lparam) {
    auto* out = reinterpret_cast<wchar_t*>(lparam);
    if (!out || size == 0)
        return 0;
    // The size counts the terminating null: a size of 4 and the text "abcdef" give "abc" and
    // return 3.
    const std::size_t count = std::min<std::size_t>(v.text.size(), size - 1);
    std::copy(v.text.data(), v.text.data() + count, out);
    out[count] = L'\0';
    return static_cast<LRESULT>(count);
}

// The text screen readers read as the view's value: the lines on screen.
std::wstring VisibleText(const LogView& v) {
    // One past the last whole line on screen. shown_lines keeps it to what has been refreshed.
    const std::size_t last = std::min(v.shown_lines, v.top + Page(v));
    if (v.top >= last)
        return {};
    return v.text.substr(v.starts[v.top], LineEnd(v, last - 1) - v.starts[v.top]);
}

LRESULT CALLBACK LogViewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto view = std::make_unique<LogView>();
        view->window = window;
        // From here the window owns the state, until WM_NCDESTROY deletes it.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view.release()));
        // The window's own title is never the log: the text lives in the store (WM_CREATE).
        CREATESTRUCTW untitled = *reinterpret_cast<const CREATESTRUCTW*>(lparam);
        untitled.lpszName = L"";
        return DefWindowProcW(window, message, wparam, reinterpret_cast<LPARAM>(&untitled));
    }
    LogView* state = ViewOf(window);
    if (!state)
        return DefWindowProcW(window, message, wparam, lparam);
    LogView& v = *state;
    switch (message) {
        case WM_CREATE:
            // Sizes come first, since Refresh needs the line height to work out the page. A title
            // given at creation becomes the first text of the log.
            MeasureFont(v);
            if (const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
                create && create->lpszName)
                AddText(v, create->lpszName);
            Refresh(v);
            return 0;
        case WM_NCDESTROY:
            // Cleared before the delete, so that messages sent from here on find no state and go
            // to the default procedure.
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            delete state;
            return DefWindowProcW(window, message, wparam, lparam);
        case WM_GETTEXT:
            return GetText(v, wparam, lparam);
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(v.text.size());
        case WM_SETTEXT:
            Clear(v);
            if (const auto* text = reinterpret_cast<const wchar_t*>(lparam))
                AddText(v, text);
            Refresh(v);
            return TRUE;
        case WM_SETFONT:
            // The font is only borrowed: the view never deletes it, so it must outlive its use
            // here.
            v.font = reinterpret_cast<HFONT>(wparam);
            MeasureFont(v);
            Refresh(v);
            if (LOWORD(lparam))
                InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(v.font);
        case WM_SIZE:
            // A new height changes the page, and with it the last possible top line.
            v.top = v.following ? LastTop(v) : std::min(v.top, LastTop(v));
            UpdateScrollBars(v);
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        case WM_TIMER:
            if (wparam == kLogViewTimerId) {
                Refresh(v);
                return 0;
            }
            break;
        case WM_ERASEBKGND:
            return 1;  // painting covers everything
        case WM_PAINT:
            Paint(v);
            return 0;
        case WM_VSCROLL:
            OnScroll(v, SB_VERT, wparam);
            return 0;
        case WM_HSCROLL:
            OnScroll(v, SB_HORZ, wparam);
            return 0;
        case WM_MOUSEWHEEL:
            OnWheel(v, GET_WHEEL_DELTA_WPARAM(wparam));
            return 0;
        case WM_MOUSEHWHEEL:
            // Whole notches move four characters. Smaller movements count directly in pixels: 30
            // with characters of 7 gives 7 pixels, so no remainder is collected.
            ScrollLeftTo(v, v.left + GET_WHEEL_DELTA_WPARAM(wparam) * v.char_width * 4 / WHEEL_DELTA);
            return 0;
        case WM_GETDLGCODE:
            // In a dialog the arrow keys and characters come here instead of moving the focus; Tab
            // is left to the dialog.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        case WM_LBUTTONDOWN: {
            SetFocus(window);
            const std::size_t line = LineAt(v, GET_Y_LPARAM(lparam));
            // Shift keeps the anchor of an existing selection, or starts one at the caret. A plain
            // click selects just the line under it.
            Select(v,
                   (wparam & MK_SHIFT) && v.selected ? v.anchor
                   : (wparam & MK_SHIFT)             ? v.caret
                                                     : line,
                   line);
            v.dragging = true;
            // Moves and the button's release still arrive when the mouse leaves the window.
            SetCapture(window);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (v.dragging) {
                const int y = GET_Y_LPARAM(lparam);
                // Outside the view, each mouse message scrolls one line. The line is looked up
                // after that, so the selection reaches the one just brought in.
                if (y < 0)
                    ScrollTo(v, static_cast<std::ptrdiff_t>(v.top) - 1);
                else if (y >= ClientSize(v).cy)
                    ScrollTo(v, static_cast<std::ptrdiff_t>(v.top) + 1);
                const std::size_t line = LineAt(v, y);
                if (line != v.caret)
                    Select(v, v.anchor, line);
            }
            return 0;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (v.dragging) {
                // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back here; that
                // second pass then does nothing.
                v.dragging = false;
                if (message == WM_LBUTTONUP)
                    ReleaseCapture();
            }
            return 0;
        case WM_RBUTTONDOWN:
            // The selection is left alone, so the menu that follows can copy it.
            SetFocus(window);
            return 0;
        case WM_KEYDOWN:
            if (OnKey(v, wparam))
                return 0;
            break;
        case WM_CHAR:
            if (wparam == 1) {  // Ctrl+A
                SelectAll(v);
                return 0;
            }
            if (wparam == 3) {  // Ctrl+C
                CopySelection(v);
                return 0;
            }
            return 0;
        case WM_COPY:
            CopySelection(v);
            return 0;
        case WM_CONTEXTMENU:
            OnContextMenu(v, lparam);
            return 0;
        case WM_GETOBJECT:
            // OBJID_CLIENT is a negative 32-bit value, so lparam is cut to 32 bits before
            // comparing.
            if (static_cast<LONG>(lparam) == OBJID_CLIENT) {
                if (!v.access)
                    v.access = MakeLogViewAccess(window, L"Setup log", [window] {
                        const LogView* view = ViewOf(window);
                        return view ? VisibleText(*view) : std::wstring();
                    });
                if (v.access)
                    return LresultForAccess(v.access, wparam);
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

void RegisterLogView(HINSTANCE instance) {
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.style = CS_DBLCLKS;
    window_class.lpfnWndProc = LogViewProc;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
    window_class.lpszClassName = kLogViewClass;
    // Set only on success, so a failed registration is tried again at the next call.
    registered = RegisterClassExW(&window_class) != 0;
}

void AppendToLogView(HWND view, std::wstring_view text) {
    LogView* v = ViewOf(view);
    if (!v || text.empty())
        return;
    // Bounded before the new text goes in, so that a piece is never cut as it arrives. The store
    // may exceed the bound until the next append.
    Bound(*v);
    AddText(*v, text);
    ScheduleRefresh(*v);
}

// Shows what was appended now, without waiting for the timer.
void RefreshLogView(HWND view) {
    if (LogView* v = ViewOf(view))
        Refresh(*v);
}

LogViewPlace LogViewPlaceOf(HWND view) {
    LogViewPlace place;
    const LogView* v = ViewOf(view);
    if (!v)
        return place;
    // lines runs ahead of shown_lines while a refresh is pending.
    place.lines = LineCount(*v);
    place.shown_lines = v->shown_lines;
    place.first_visible = v->top;
    place.page = Page(*v);
    place.following = v->following;
    place.selected = v->selected;
    // Without a selection both ends equal the caret, so selected must be looked at first.
    place.selection_first = std::min(v->anchor, v->caret);
    place.selection_last = std::max(v->anchor, v->caret);
    place.caret = v->caret;
    place.line_height = v->line_height;
    place.horizontal_extent = v->extent;
    return place;
}
