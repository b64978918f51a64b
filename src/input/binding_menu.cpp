/*
 * Carries out the edit of one key binding, from the user's choice to the stored value and the
 * status text. ShowBindingMenu builds the menu, waits for a choice and passes it to EditBinding,
 * which captures a key, or to SetValue, which stores a given text. Both write through target.value
 * and end in ReportBindingChange. Host callbacks may be unset: they are then skipped, except that
 * capture and track fall back to the real dialog and menu.
 */
#include "input/binding_menu.h"

#include <windowsx.h>

#include "input/key_capture.h"

namespace {

const KeyInfo* Capture(const BindingTarget& target, const BindingHost& host) {
    if (host.capture)
        return host.capture(target.label);
    CaptureRequest request;
    request.owner = host.main_window;
    request.label = target.label;
    request.scheme = host.scheme;
    request.dpi = host.dpi;
    request.font = host.font;
    return CaptureKey(request);
}

unsigned Track(HMENU menu, POINT at, const BindingHost& host) {
    if (host.track)
        return host.track(menu, at);
    // TPM_RETURNCMD makes the call return the chosen id, or 0 when dismissed, instead of posting
    // WM_COMMAND to the window.
    return static_cast<unsigned>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, host.main_window, nullptr));
}

void SetHighlight(const BindingHost& host, int pad_index) {
    if (host.set_pad_highlight)
        host.set_pad_highlight(pad_index);
}

void SetValue(BindingTarget& target, const BindingHost& host, std::wstring value) {
    *target.value = std::move(value);
    ReportBindingChange(target, host, nullptr);
}

}  // namespace

void EditBinding(BindingTarget& target, const BindingHost& host, bool add) {
    // A full binding is turned away before the dialog opens, since BindingWithKey would not add
    // the captured key anyway.
    if (add && !CanAddKey(*target.value))
        return;
    SetHighlight(host, target.pad_index);  // the picture marks the position being edited
    const KeyInfo* key = Capture(target, host);
    // This comes before the null check so that the box regains focus after a cancelled capture
    // too.
    if (target.box)
        SetFocus(target.box);
    if (!key)
        return;
    *target.value = BindingWithKey(*target.value, *key, add);
    ReportBindingChange(target, host, key);
}

void ReportBindingChange(const BindingTarget& target, const BindingHost& host, const KeyInfo* captured) {
    if (host.value_changed)
        host.value_changed();
    if (host.set_status)
        host.set_status(BindingChangeText(target.label, *target.value, captured, host.others));
}

POINT BindingMenuPoint(LPARAM position, HWND box) {
    // The keyboard's menu key gives -1 for both coordinates.
    if (static_cast<DWORD>(position) == 0xFFFFFFFFu) {
        RECT r{};
        GetWindowRect(box, &r);
        return POINT{r.left, r.bottom};
    }
    // These macros keep the sign: on a monitor left of the primary one, x can be -100, which
    // LOWORD would turn into 65436.
    return POINT{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
}

OwnedMenu BuildBindingMenu(const std::wstring& value, const std::wstring& default_value) {
    const BindingMenuEntries entries = BindingMenuFor(value, default_value);
    OwnedMenu menu(CreatePopupMenu());
    if (!menu)
        return menu;
    const auto grayed = [](bool enabled) { return enabled ? MF_ENABLED : MF_GRAYED; };
    AppendMenuW(menu.get(), MF_STRING, kMenuChange, L"Change key\u2026");
    AppendMenuW(menu.get(), MF_STRING | grayed(entries.add_enabled), kMenuAdd, L"Add another key\u2026");
    AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu.get(), MF_STRING | grayed(entries.clear_enabled), kMenuClear, L"Clear");
    AppendMenuW(menu.get(), MF_STRING | grayed(entries.default_enabled), kMenuDefault,
                entries.default_text.c_str());
    return menu;
}

void ShowBindingMenu(BindingTarget& target, const BindingHost& host, LPARAM position) {
    const POINT at = BindingMenuPoint(position, target.box);
    unsigned chosen = 0;
    {
        // The inner block destroys the menu before the choice is acted on, so it is gone by the
        // time a capture runs its own message loop.
        OwnedMenu menu = BuildBindingMenu(*target.value, target.default_value);
        if (!menu)
            return;
        SetHighlight(host, target.pad_index);
        chosen = Track(menu.get(), at, host);
    }
    switch (chosen) {
        case kMenuChange:
            EditBinding(target, host, false);
            break;
        case kMenuAdd:
            EditBinding(target, host, true);
            break;
        case kMenuClear:
            SetValue(target, host, L"");
            break;
        case kMenuDefault:
            SetValue(target, host, target.default_value);
            break;
        default:
            break;  // dismissed
    }
}
