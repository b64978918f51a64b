#pragma once
// Drawing of the navigation items and checkboxes, and the colours of static texts.

#include <windows.h>

#include <commctrl.h>

struct MainWindow;

// Paints a colour over a rectangle with constant opacity alpha (0..255).
void BlendRect(HDC dc, const RECT& rect, COLORREF colour, BYTE alpha);
// Aligns the DC's brush origin so the background brush continues across child windows.
void AlignBrushOrigin(MainWindow& w, HDC dc, HWND child);
// One owner-drawn item of the navigation list.
void DrawNavigationItem(MainWindow& w, const DRAWITEMSTRUCT& item);
// WM_CTLCOLORSTATIC: sets the DC's colours and returns the brush to paint with.
HBRUSH StaticColors(MainWindow& w, HDC dc, HWND control);
// WM_CTLCOLORLISTBOX for the navigation list; null means default processing.
HBRUSH NavigationListColors(MainWindow& w, HDC dc, HWND list);
// NM_CUSTOMDRAW of an automatic checkbox drawn over the background picture.
LRESULT CustomDrawCheckbox(MainWindow& w, const NMCUSTOMDRAW& draw);
// True for a Button control whose style is an automatic checkbox.
bool IsAutoCheckbox(HWND control);
// WM_ERASEBKGND and WM_PRINTCLIENT: copies the composed background; false when there is none.
bool PaintBackground(MainWindow& w, HDC dc);
