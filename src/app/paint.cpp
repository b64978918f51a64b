/*
 * Paints parts of the window so that a background picture shows through them, and uses system
 * colours or plain brushes where there is no picture. PaintBackground copies the picture itself,
 * while child controls are filled with background_brush after AlignBrushOrigin has shifted its
 * origin to match the control's place. StaticColors and NavigationListColors prepare the DC and
 * hand back a brush, whereas DrawNavigationItem and CustomDrawCheckbox do the drawing themselves.
 * The brushes handed back belong to MainWindow or to the system, so a caller must not delete them.
 */
#include "app/paint.h"

#include <windows.h>

#include <uxtheme.h>
#include <vsstyle.h>

#include <string>

#include "app/window_state.h"
#include "base/gdi_win.h"
#include "base/window_text_win.h"

namespace {

std::wstring ClassOf(HWND control) {
    // Zeroed, so a failed GetClassNameW gives an empty name, which matches none of the classes
    // compared against it.
    wchar_t name[64] = {};
    GetClassNameW(control, name, 64);
    return name;
}

bool IsDim(MainWindow& w, HWND control) {
    if (control == w.subtitle || control == w.pad_hint)
        return true;
    for (const PageRow& row : w.rows)
        if (row.note == control)
            return true;
    return false;
}

using OpenThemeForDpi = HTHEME(WINAPI*)(HWND, LPCWSTR, UINT);

// Not in every import library, so it is looked up at run time.
HTHEME OpenButtonTheme(HWND control, int dpi) {
    // The static makes the lookup happen once; when the export is absent the pointer stays null
    // and the theme is opened without a DPI of its own.
    static const auto open = reinterpret_cast<OpenThemeForDpi>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"uxtheme.dll"), "OpenThemeDataForDpi")));
    if (open)
        return open(control, L"BUTTON", static_cast<UINT>(dpi));
    return OpenThemeData(control, L"BUTTON");
}

void FillWithColour(HDC dc, const RECT& rect, COLORREF colour) {
    const OwnedBrush brush(CreateSolidBrush(colour));
    FillRect(dc, &rect, brush.Get());
}

int CheckboxThemeState(bool checked, bool enabled, bool pressed, bool hot) {
    // The order of the tests is the precedence: disabled beats pressed, and pressed beats hot. A
    // checked, enabled box that is both pressed and hot gives CBS_CHECKEDPRESSED.
    if (!enabled)
        return checked ? CBS_CHECKEDDISABLED : CBS_UNCHECKEDDISABLED;
    if (pressed)
        return checked ? CBS_CHECKEDPRESSED : CBS_UNCHECKEDPRESSED;
    if (hot)
        return checked ? CBS_CHECKEDHOT : CBS_UNCHECKEDHOT;
    return checked ? CBS_CHECKEDNORMAL : CBS_UNCHECKEDNORMAL;
}

}  // namespace

// Stretches a one-pixel bitmap of the colour over the rectangle with AlphaBlend, because FillRect
// cannot blend. An alpha of 46 lets the colour count for 46/255, about 18 percent, and 255 covers
// what was there. If the bitmap cannot be made, nothing is drawn.
void BlendRect(HDC dc, const RECT& rect, COLORREF colour, BYTE alpha) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 1;
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const OwnedBitmap pixel(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!pixel || !bits)
        return;
    auto* bytes = static_cast<BYTE*>(bits);
    // A 32-bit BI_RGB pixel lies in memory as blue, green, red, so the channels are written in
    // that order rather than in COLORREF's.
    bytes[0] = GetBValue(colour);
    bytes[1] = GetGValue(colour);
    bytes[2] = GetRValue(colour);
    bytes[3] = 255;
    const MemoryDC memory(dc);
    const SelectGuard selected(memory.Get(), pixel.Get());
    // The last field is 0, so AlphaBlend ignores the pixel's own fourth byte and the constant
    // alpha alone sets the opacity.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, 0};
    AlphaBlend(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, memory.Get(), 0, 0, 1,
               1, blend);
}

void AlignBrushOrigin(MainWindow& w, HDC dc, HWND child) {
    POINT origin{0, 0};
    // Gives the child's client corner in the main window's coordinates. For a child at (200, 120)
    // the brush origin becomes (-200, -120), so the child's pixel (0, 0) takes the pattern's pixel
    // (200, 120).
    MapWindowPoints(child, w.window, &origin, 1);
    SetBrushOrgEx(dc, -origin.x, -origin.y, nullptr);
}

void DrawNavigationItem(MainWindow& w, const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    RECT accent = item.rcItem;
    accent.right = accent.left + w.Scale(3);

    if (w.background_brush) {
        AlignBrushOrigin(w, dc, item.hwndItem);
        // Refilled on each draw, since BlendRect adds to the pixels already there and a selected
        // item would otherwise grow lighter with every repaint.
        FillRect(dc, &item.rcItem, w.background_brush.Get());
        if (selected) {
            BlendRect(dc, item.rcItem, RGB(255, 255, 255), 46);
            BlendRect(dc, accent, RGB(76, 166, 255), 255);
        }
        SetTextColor(dc, selected ? RGB(255, 255, 255) : RGB(216, 216, 216));
    } else {
        if (selected) {
            FillWithColour(dc, item.rcItem, RGB(229, 241, 251));
            FillWithColour(dc, accent, RGB(0, 103, 192));
        } else {
            FillRect(dc, &item.rcItem, w.window_brush);
        }
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    }

    // An empty list box reports itemID as -1, which is the largest UINT here and fails this test,
    // so the background is painted without a name.
    if (item.itemID < w.navigation_names.size()) {
        const std::wstring& name = w.navigation_names[item.itemID];
        RECT text = item.rcItem;
        text.left += w.Scale(12);
        SetBkMode(dc, TRANSPARENT);
        // Not clipped to the text's rectangle: a first letter like V or A reaches left of it.
        DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
    }
}

HBRUSH StaticColors(MainWindow& w, HDC dc, HWND control) {
    SetBkMode(dc, TRANSPARENT);
    const bool dim = IsDim(w, control);
    // The log and the preview keep solid system colours even over a picture; controls of classes
    // other than Static and Button also fall through to the code below.
    if (w.background_brush && control != w.setup_log && control != w.preview) {
        const std::wstring name = ClassOf(control);
        if (_wcsicmp(name.c_str(), L"Static") == 0 || _wcsicmp(name.c_str(), L"Button") == 0) {
            SetTextColor(dc, dim ? RGB(212, 212, 212) : RGB(255, 255, 255));
            AlignBrushOrigin(w, dc, control);
            return w.background_brush.Get();
        }
    }
    SetTextColor(dc, GetSysColor(dim ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    // The null checks keep a null control from matching a setup_log or preview handle that is
    // itself null.
    if (control && control == w.setup_log) {
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    } else if (control && control == w.preview) {
        // The text background and the returned brush use the same system colour, so no differently
        // coloured boxes appear behind the letters.
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return GetSysColorBrush(COLOR_BTNFACE);
    }
    return w.window_brush;
}

HBRUSH NavigationListColors(MainWindow& w, HDC dc, HWND list) {
    if (list != w.navigation || !w.background_brush)
        return nullptr;
    AlignBrushOrigin(w, dc, list);
    return w.background_brush.Get();
}

bool IsAutoCheckbox(HWND control) {
    if (_wcsicmp(ClassOf(control).c_str(), L"Button") != 0)
        return false;
    // The low four bits hold the button type as a number, not as flags, so they are compared
    // whole: BS_GROUPBOX (7) contains the bits of BS_AUTOCHECKBOX (3).
    return (GetWindowLongPtrW(control, GWL_STYLE) & 0x0F) == BS_AUTOCHECKBOX;
}

// Replaces the control's own drawing in the prepaint stage: background, mark, text, then focus
// frame. The fill and the light text colours rely on background_brush being set.
LRESULT CustomDrawCheckbox(MainWindow& w, const NMCUSTOMDRAW& draw) {
    if (draw.dwDrawStage != CDDS_PREPAINT)
        return 0;
    HWND box = draw.hdr.hwndFrom;
    HDC dc = draw.hdc;
    RECT client{};
    GetClientRect(box, &client);
    AlignBrushOrigin(w, dc, box);
    FillRect(dc, &client, w.background_brush.Get());

    const LRESULT state = SendMessageW(box, BM_GETSTATE, 0, 0);
    const bool checked = SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    const bool enabled = IsWindowEnabled(box) != FALSE;
    const bool pressed = (state & BST_PUSHED) != 0;
    const bool hot = (draw.uItemState & CDIS_HOT) != 0 || (state & BST_HOT) != 0;

    // The size used when no theme opens; otherwise GetThemePartSize supplies the size the theme
    // draws at.
    SIZE size{w.Scale(13), w.Scale(13)};
    const OwnedTheme theme(OpenButtonTheme(box, w.dpi));
    const int theme_state = CheckboxThemeState(checked, enabled, pressed, hot);
    if (theme)
        GetThemePartSize(theme.Get(), dc, BP_CHECKBOX, theme_state, nullptr, TS_DRAW, &size);
    // Centres the mark vertically: in a client area 21 high, a mark of 13 starts at (21 - 13) / 2
    // = 4 and ends at 17.
    RECT mark{client.left, client.top + (client.bottom - client.top - size.cy) / 2, 0, 0};
    mark.right = mark.left + size.cx;
    mark.bottom = mark.top + size.cy;
    if (theme) {
        DrawThemeBackground(theme.Get(), dc, BP_CHECKBOX, theme_state, &mark, nullptr);
    } else {
        UINT flags = DFCS_BUTTONCHECK | (enabled ? 0 : DFCS_INACTIVE) | (checked ? DFCS_CHECKED : 0);
        DrawFrameControl(dc, &mark, DFC_BUTTON, flags);
    }

    const std::wstring text = TextOf(box);
    RECT text_rect = client;
    text_rect.left = mark.right + w.Scale(4);
    const SelectGuard font(dc, reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, enabled ? RGB(255, 255, 255) : RGB(144, 144, 144));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &text_rect,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | DT_NOCLIP);

    // Windows can hide focus frames until the keyboard is used, so having the focus is not enough
    // to draw one.
    const bool focus_hidden = (SendMessageW(box, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) != 0;
    if ((draw.uItemState & CDIS_FOCUS) && !focus_hidden) {
        RECT measure = text_rect;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measure, DT_CALCRECT | DT_SINGLELINE);
        const int height = measure.bottom - measure.top + 2;
        RECT focus{measure.left - 1, text_rect.top + (text_rect.bottom - text_rect.top - height) / 2,
                   measure.right + 1, 0};
        focus.bottom = focus.top + height;
        // Text shortened with an ellipsis measures wider than its space, so the frame is cut at
        // the text area's right edge.
        if (focus.right > text_rect.right)
            focus.right = text_rect.right;
        DrawFocusRect(dc, &focus);
    }
    // Tells the button to skip its default drawing, which would otherwise paint over the result.
    return CDRF_SKIPDEFAULT;
}

bool PaintBackground(MainWindow& w, HDC dc) {
    if (!w.background_bitmap)
        return false;
    BITMAP info{};
    GetObjectW(w.background_bitmap.Get(), sizeof(info), &info);
    const MemoryDC memory(dc);
    const SelectGuard selected(memory.Get(), w.background_bitmap.Get());
    // Copied pixel for pixel from the top-left corner, without scaling, so the bitmap's own size
    // decides how much is covered.
    BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, memory.Get(), 0, 0, SRCCOPY);
    return true;
}
