/*
 * Presents one window's client area to screen readers as a single accessible object without
 * children. MakeLogViewAccess creates the object and hands its first reference to an OwnedAccess,
 * and LresultForAccess packs it into the reply to WM_GETOBJECT, after which a reader calls the
 * IAccessible methods. The name is fixed at creation, while the text, focus, visibility and
 * position are asked for afresh at each call. References are counted, so a reader may still hold
 * the object after the window is gone.
 */
#include "app/log_view_access.h"

#include <atomic>
#include <utility>

namespace {

// CHILDID_SELF is 0, so only a VT_I4 variant holding 0 passes; child 1 or an empty variant is
// refused, as there are no children to address.
bool IsSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// The caller owns the returned BSTR and frees it. An empty text still yields an allocated string
// of length 0, so a null result here means only that memory ran out.
HRESULT OutString(const std::wstring& text, BSTR* out) {
    if (!out)
        return E_POINTER;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// One client area without children; everything a reader may ask of it is answered here.
class LogViewAccess final : public IAccessible {
public:
    LogViewAccess(HWND window, std::wstring name, std::function<std::wstring()> value)
        : window_(window), name_(std::move(name)), value_(std::move(value)) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        // IAccessible derives from IDispatch, which derives from IUnknown, so one pointer serves
        // all three ids and keeps the object's COM identity the same.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the member no longer exists after the delete. The
        // atomic decrement lets exactly one caller see 0.
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    // IDispatch: readers use the IAccessible calls themselves.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count)
            *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (!parent)
            return E_POINTER;
        *parent = nullptr;
        // A reader can hold its reference past the window's destruction; it then gets a null
        // parent and S_FALSE.
        if (!IsWindow(window_))
            return S_FALSE;
        // The parent of the client area is the system's accessible object for the same window's
        // frame, not the parent window.
        return AccessibleObjectFromWindow(window_, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                          reinterpret_cast<void**>(parent));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** child) override {
        if (child)
            *child = nullptr;
        return E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!IsSelf(child))
            return E_INVALIDARG;
        return OutString(name_, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        if (!IsSelf(child))
            return E_INVALIDARG;
        // Calling an empty std::function would throw, so a missing callback reads as an empty
        // text.
        return OutString(value_ ? value_() : std::wstring(), value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR* text) override { return Nothing(text); }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!IsSelf(child))
            return E_INVALIDARG;
        if (!role)
            return E_POINTER;
        role->vt = VT_I4;
        role->lVal = ROLE_SYSTEM_TEXT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (!IsSelf(child))
            return E_INVALIDARG;
        if (!state)
            return E_POINTER;
        long flags = STATE_SYSTEM_READONLY | STATE_SYSTEM_FOCUSABLE;
        // GetFocus reports only the calling thread's focus, so this flag depends on the call
        // running on the window's thread.
        if (GetFocus() == window_)
            flags |= STATE_SYSTEM_FOCUSED;
        if (!IsWindowVisible(window_))
            flags |= STATE_SYSTEM_INVISIBLE;
        state->vt = VT_I4;
        state->lVal = flags;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* text) override { return Nothing(text); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        if (topic)
            *topic = 0;
        return Nothing(file);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* text) override { return Nothing(text); }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (!focus)
            return E_POINTER;
        // Leaves the type at VT_EMPTY, which the return below tests to tell "no focus" from "focus
        // on this object".
        VariantInit(focus);
        if (GetFocus() == window_) {
            focus->vt = VT_I4;
            focus->lVal = CHILDID_SELF;
        }
        return focus->vt == VT_EMPTY ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (!selection)
            return E_POINTER;
        VariantInit(selection);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT, BSTR* text) override { return Nothing(text); }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        if (!IsSelf(child))
            return E_INVALIDARG;
        if (flags & SELFLAG_TAKEFOCUS)
            SetFocus(window_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override {
        if (!IsSelf(child))
            return E_INVALIDARG;
        if (!left || !top || !width || !height)
            return E_POINTER;
        RECT client{};
        GetClientRect(window_, &client);
        // Treats the RECT as two points and turns client into screen coordinates. A 300 by 200
        // client area at screen (100, 50) becomes 100, 50, 400, 250, so the differences below
        // still give 300 and 200.
        MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&client), 2);
        *left = client.left;
        *top = client.top;
        *width = client.right - client.left;
        *height = client.bottom - client.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long, VARIANT, VARIANT* end) override {
        if (end)
            VariantInit(end);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
        if (!child)
            return E_POINTER;
        VariantInit(child);
        RECT client{};
        GetClientRect(window_, &client);
        MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&client), 2);
        // The right and bottom edges are outside: with a right edge at 400, x = 399 hits and x =
        // 400 does not.
        if (!PtInRect(&client, POINT{x, y}))
            return S_FALSE;
        child->vt = VT_I4;
        child->lVal = CHILDID_SELF;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // The shared answer for text properties this object lacks: a null string with S_FALSE, which
    // is a success code and not an error.
    static HRESULT Nothing(BSTR* text) {
        if (text)
            *text = nullptr;
        return S_FALSE;
    }

    // Starts at one for the creator, so the first owner must take the pointer without calling
    // AddRef.
    std::atomic<ULONG> references_{1};
    HWND window_;
    std::wstring name_;
    std::function<std::wstring()> value_;
};

}  // namespace

// OwnedAccess adopts the initial reference without adding another; an extra AddRef here would keep
// the object from ever being deleted.
OwnedAccess MakeLogViewAccess(HWND window, const std::wstring& name, std::function<std::wstring()> value) {
    return OwnedAccess(new LogViewAccess(window, name, std::move(value)));
}

// wparam must be the one that came with WM_GETOBJECT, since LresultFromObject uses it to prepare
// the object for the asking process. The caller's access keeps its own reference, and an empty one
// answers 0, meaning no object.
LRESULT LresultForAccess(const OwnedAccess& access, WPARAM wparam) {
    return access ? LresultFromObject(IID_IAccessible, wparam, access.Get()) : 0;
}
