#pragma once
// What a screen reader is given for the log view: a read-only text with a fixed name whose
// value is what the view says (the lines on screen), answered through WM_GETOBJECT.

#include <windows.h>

#include <oleacc.h>

#include <functional>
#include <string>

// Holds one reference to the object and releases it when dropped.
class OwnedAccess {
public:
    OwnedAccess() = default;
    explicit OwnedAccess(IAccessible* object) : object_(object) {}
    ~OwnedAccess() {
        if (object_)
            object_->Release();
    }
    OwnedAccess(OwnedAccess&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    OwnedAccess& operator=(OwnedAccess&& other) noexcept {
        if (this != &other) {
            if (object_)
                object_->Release();
            object_ = other.object_;
            other.object_ = nullptr;
        }
        return *this;
    }
    IAccessible* Get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    IAccessible* object_ = nullptr;
};

// The object for `window`'s client area: role text, read-only, named `name`, its value asked
// of `value` each time. It outlives the window safely as long as `value` does.
OwnedAccess MakeLogViewAccess(HWND window, const std::wstring& name, std::function<std::wstring()> value);
// The answer to WM_GETOBJECT (OBJID_CLIENT) with that object.
LRESULT LresultForAccess(const OwnedAccess& access, WPARAM wparam);
