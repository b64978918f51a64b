#pragma once
// Owners for GDI objects, device contexts and theme handles, so each is released in exactly one
// place, and a guard that puts back what a SelectObject replaced.

#include <windows.h>

#include <uxtheme.h>

#include <utility>

#include "base/owner.h"

template <typename T>
struct GdiObjectTraits {
    using Value = T;
    static bool Valid(T object) { return object != nullptr; }
    static void Free(T object) { DeleteObject(object); }
};

// One GDI object (font, brush, bitmap, pen, region): DeleteObject when the owner goes.
template <typename T>
using OwnedGdi = Owner<GdiObjectTraits<T>>;

using OwnedFont = OwnedGdi<HFONT>;
using OwnedBrush = OwnedGdi<HBRUSH>;
using OwnedBitmap = OwnedGdi<HBITMAP>;
using OwnedPen = OwnedGdi<HPEN>;

// A window's DC from GetDC, released with ReleaseDC.
class WindowDC {
public:
    explicit WindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDC() {
        if (dc_)
            ReleaseDC(window_, dc_);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;

    HDC Get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND window_;
    HDC dc_;
};

// BeginPaint/EndPaint for one WM_PAINT.
class PaintDC {
public:
    explicit PaintDC(HWND window) : window_(window) { dc_ = BeginPaint(window, &paint_); }
    ~PaintDC() { EndPaint(window_, &paint_); }
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;

    HDC Get() const { return dc_; }
    const PAINTSTRUCT& Paint() const { return paint_; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_ = nullptr;
};

// A memory DC compatible with `dc`, deleted with DeleteDC.
class MemoryDC {
public:
    explicit MemoryDC(HDC dc) : dc_(CreateCompatibleDC(dc)) {}
    ~MemoryDC() {
        if (dc_)
            DeleteDC(dc_);
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;

    HDC Get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HDC dc_;
};

// Selects an object into a DC and selects the one it replaced back when the guard goes, so the
// DC never keeps an object that is about to be deleted. Declare it after the object's owner.
class SelectGuard {
public:
    SelectGuard(HDC dc, HGDIOBJ object) : dc_(dc), old_(dc && object ? SelectObject(dc, object) : nullptr) {}
    ~SelectGuard() {
        if (old_ && old_ != HGDI_ERROR)
            SelectObject(dc_, old_);
    }
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

struct ThemeTraits {
    using Value = HTHEME;
    static bool Valid(HTHEME theme) { return theme != nullptr; }
    static void Free(HTHEME theme) { CloseThemeData(theme); }
};

// A theme handle from OpenThemeData (or OpenThemeDataForDpi), closed with CloseThemeData. Null
// when visual styles are off: callers take the classic drawing then.
using OwnedTheme = Owner<ThemeTraits>;
