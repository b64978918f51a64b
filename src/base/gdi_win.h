#pragma once
// Owners for GDI objects, device contexts and theme handles, so each is released in exactly one
// place, and a guard that puts back what a SelectObject replaced.

#include <windows.h>

#include <uxtheme.h>

#include <utility>

// One GDI object (font, brush, bitmap, pen, region): DeleteObject when the owner goes.
template <typename T>
class OwnedGdi {
public:
    OwnedGdi() = default;
    explicit OwnedGdi(T object) : object_(object) {}
    ~OwnedGdi() { Reset(); }
    OwnedGdi(const OwnedGdi&) = delete;
    OwnedGdi& operator=(const OwnedGdi&) = delete;
    OwnedGdi(OwnedGdi&& other) noexcept : object_(other.Release()) {}
    OwnedGdi& operator=(OwnedGdi&& other) noexcept {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }

    T Get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    T Release() { return std::exchange(object_, nullptr); }
    // Deletes the object held and takes `object` (nothing by default).
    void Reset(T object = nullptr) {
        if (object_ && object_ != object)
            DeleteObject(object_);
        object_ = object;
    }

private:
    T object_ = nullptr;
};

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

// A theme handle from OpenThemeData (or OpenThemeDataForDpi), closed with CloseThemeData. Null
// when visual styles are off: callers take the classic drawing then.
class OwnedTheme {
public:
    OwnedTheme() = default;
    explicit OwnedTheme(HTHEME theme) : theme_(theme) {}
    ~OwnedTheme() {
        if (theme_)
            CloseThemeData(theme_);
    }
    OwnedTheme(const OwnedTheme&) = delete;
    OwnedTheme& operator=(const OwnedTheme&) = delete;

    HTHEME Get() const { return theme_; }
    explicit operator bool() const { return theme_ != nullptr; }

private:
    HTHEME theme_ = nullptr;
};
