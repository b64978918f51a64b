#pragma once
// The Setup page's log view ("CorvaneLogView"): a read-only list of text lines that keeps the
// lines in its own store and draws only the ones that show. Taking a piece of log only adds it
// to the store; the line count, the scroll bars and the lines on screen catch up on a timer
// (kLogViewRefreshMs), so a stream of pieces costs the window almost nothing per line, and
// nothing the view does (a font change, a resize, a read of its text) goes over every line.
//
// Its messages, as the multi-line read-only Edit it stands in for answered them:
// - WM_GETTEXT / WM_GETTEXTLENGTH: the whole kept text (its lines joined with CR LF, exactly as
//   they were appended); WM_SETTEXT replaces it (an empty text clears the view); WM_SETFONT,
//   WM_GETFONT; WM_COPY puts the selected lines on the clipboard.
// - The player's side: the wheel, the scroll bars, Up/Down, Page Up/Down, Ctrl+Home/End,
//   Left/Right/Home/End across a wide line, the mouse and Shift to select whole lines, Ctrl+A,
//   Ctrl+C, and a context menu with Copy and Select all.
// - It follows the end only while it is scrolled to the end: scrolled up, the lines on screen
//   stay put as lines arrive; Ctrl+End (or scrolling back down) follows again.
// - Its colours are the parent's answer to WM_CTLCOLORSTATIC, as for a read-only Edit; the
//   selection is drawn in the system's highlight colours, the caret line with a focus
//   rectangle while the view has the focus.
// - It keeps at most about kLogViewBound characters: a piece arriving when it holds more first
//   drops the older half, from a line start on.
// - Screen readers get it as a read-only text named "Setup log" whose value is the lines on
//   screen (WM_GETOBJECT).

#include <windows.h>

#include <cstddef>
#include <string_view>

inline constexpr wchar_t kLogViewClass[] = L"CorvaneLogView";
inline constexpr std::size_t kLogViewBound = 4000000;
inline constexpr UINT kLogViewRefreshMs = 50;
inline constexpr UINT_PTR kLogViewTimerId = 1;

// Registers the class (once) for windows made by CreateWindowExW with kLogViewClass.
void RegisterLogView(HINSTANCE instance);

// Adds text (whole lines, each ending in CR LF) at the end of the store. The screen follows
// within kLogViewRefreshMs.
void AppendToLogView(HWND view, std::wstring_view text);
// Does at once what the refresh timer does (the count, the scroll bars, following the end).
void RefreshLogView(HWND view);

// Where the view stands, for tests and benchmarks.
struct LogViewPlace {
    std::size_t lines = 0;          // in the store (an empty last line after the last CR LF counts)
    std::size_t shown_lines = 0;    // as far as the screen has caught up
    std::size_t first_visible = 0;  // the line at the top
    std::size_t page = 0;           // whole lines that fit
    bool following = true;          // scrolled to the end, keeping the last line in view
    std::size_t selection_first = 0;
    std::size_t selection_last = 0;  // inclusive; no selection when selected is false
    bool selected = false;
    std::size_t caret = 0;  // the line the keyboard moves from
    int line_height = 0;
    int horizontal_extent = 0;  // width of the widest line measured, in pixels
};
LogViewPlace LogViewPlaceOf(HWND view);
