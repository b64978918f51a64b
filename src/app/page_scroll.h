#pragma once
// Pages taller than the monitor allows. The layout caps the page band (the rows' area between
// the title and the status line) so the window fits its monitor's work area; a page whose rows
// need more height scrolls inside that band, a whole row at a time: the rows wholly inside the
// band are shown there, the others wait out of sight (still tab stops), and a scroll bar at the
// page's right edge appears. Everything else stays put. Pages that fit are left exactly as the
// layout placed them.

#include <windows.h>

struct MainWindow;

struct PageRow;

// Where rows that are not in the band wait: this client y, out of sight above the window.
// Every such row waits at the same place, so no coordinate grows with the page's length.
constexpr int kRowAwayTop = -5000;

// The tallest page band that keeps the window inside its monitor's work area, in pixels, for a
// client area whose height is the band plus `fixed_height` (title, status line, bottom bar).
int PageBandLimit(MainWindow& w, int fixed_height);
// Width the rows of a scrolling page give up at their right for the scroll bar and its gap.
int PageScrollBarRoom(MainWindow& w);
// For the layout, once the rows of every page are measured and page_heights and the band are
// set: the scroll position of a page that scrolls, made the top of a row and kept in range.
int SettlePageScroll(MainWindow& w, int page);
// Whether a row lies wholly inside the band when its page is scrolled to `scroll`.
bool RowInBand(MainWindow& w, const PageRow& row, int scroll);
// After the layout: puts the rows of every scrolling page where their scroll position wants
// them, and shows or hides the scroll bar for the current page. `content_right` is the page's right edge
// without the bar.
void FinishPageScroll(MainWindow& w, int content_right);
// Moves the window back inside its monitor's work area when part of it lies outside.
void KeepWindowInWorkArea(MainWindow& w);
// The scroll bar for the page ShowPage has just made current.
void ShowPageScroll(MainWindow& w);

// Scrolls the current page so that its rows start `position` pixels below the band's top.
void ScrollPageTo(MainWindow& w, int position);
// Scrolls the current page just enough to show the whole row holding `control`.
void ScrollIntoView(MainWindow& w, HWND control);

// Window messages the page scrolling answers; true when handled.
bool OnPageScrollBar(MainWindow& w, WPARAM wparam, LPARAM lparam);  // WM_VSCROLL
bool OnPageWheel(MainWindow& w, WPARAM wparam, LPARAM lparam);      // WM_MOUSEWHEEL

// A control of the current page that gets the focus (Tab, a mnemonic, a click, SetFocus) is
// scrolled into view: installed for the window's thread on creation, removed on destruction.
void StartFocusTracking(MainWindow& w);
void StopFocusTracking(MainWindow& w);
