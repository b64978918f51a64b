#include "app/pad_control.h"

#include <windows.h>

#include <commctrl.h>

#include <vector>

#include "app/commands.h"
#include "app/log_view.h"
#include "app/pages/settings_page.h"
#include "app/window_state.h"
#include "base/text.h"
#include "base/window_text_win.h"
#include "input/pad_widget.h"
#include "input/xinput_win.h"
#include "manifest/manifest.h"

namespace {

bool IsClass(HWND window, const wchar_t* name) {
    wchar_t found[32] = {};
    return window && GetClassNameW(window, found, 32) > 0 && lstrcmpiW(found, name) == 0;
}

bool IsButton(HWND window) {
    return IsClass(window, WC_BUTTONW);
}

// The window in front, when the pad may act on it: the main window while it is enabled, or an
// enabled dialog or message box of this thread that the main window owns. The key capture
// dialog is none of these (it waits for a key of the keyboard), nor is a window of any other
// thread or process.
HWND PadTarget(const MainWindow& w, HWND front) {
    if (!front || w.game_process)
        return nullptr;
    if (GetWindowThreadProcessId(front, nullptr) != GetCurrentThreadId())
        return nullptr;
    if (front == w.window)
        return IsWindowEnabled(w.window) ? front : nullptr;
    if (!IsClass(front, L"#32770") || !IsWindowEnabled(front) || !IsWindowVisible(front))
        return nullptr;
    return GetAncestor(front, GA_ROOTOWNER) == w.window ? front : nullptr;
}

// What a key does on a control of this thread, sent as the keyboard's would be delivered.
void SendKey(HWND control, WPARAM vk) {
    SendMessageW(control, WM_KEYDOWN, vk, kPadKeyLParam);
    SendMessageW(control, WM_KEYUP, vk, kPadKeyLParam | 0xC0000000);
}

// The focused control, when it is one of the main window's.
HWND FocusIn(const MainWindow& w) {
    HWND focus = GetFocus();
    return focus && IsChild(w.window, focus) ? focus : nullptr;
}

// As Tab and Shift+Tab do in the window's message loop.
void MoveFocus(MainWindow& w, bool previous) {
    HWND next = GetNextDlgTabItem(w.window, FocusIn(w), previous ? TRUE : FALSE);
    if (!next)
        return;
    SetFocus(next);
    if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageW(next, EM_SETSEL, 0, -1);
}

// The setting whose control this is, when it is of `type`.
SettingDef* SettingOf(MainWindow& w, HWND control, int base, SettingType type) {
    const int index = GetDlgCtrlID(control) - base;
    auto& settings = w.manifest.settings;
    if (index < 0 || static_cast<std::size_t>(index) >= settings.size())
        return nullptr;
    SettingDef& s = settings[static_cast<std::size_t>(index)];
    return s.type == type && w.RowOf(s).control == control ? &s : nullptr;
}

// A number's box: one up or down, inside the setting's range (an empty box starts from what it
// would be read as).
void StepNumber(HWND box, const SettingDef& s, int step) {
    const std::wstring shown = IntValueFromText(TextOf(box), s.min, s.max, false, s.default_value);
    std::int64_t value = ParseInt64(shown) + step;
    if (value > s.max)
        value = s.max;
    if (value < s.min)
        value = s.min;
    const std::wstring text = std::to_wstring(value);
    if (text != TextOf(box))
        SetWindowTextW(box, text.c_str());  // EN_CHANGE: the preview follows
    SendMessageW(box, EM_SETSEL, text.size(), static_cast<LPARAM>(text.size()));
}

void Arrow(MainWindow& w, bool right) {
    HWND focus = FocusIn(w);
    if (!focus)
        return;
    if (IsClass(focus, WC_COMBOBOXW) || IsClass(focus, WC_LISTBOXW) || IsClass(focus, WC_LISTVIEWW) ||
        IsClass(focus, kLogViewClass)) {
        SendKey(focus, right ? VK_DOWN : VK_UP);  // the next or previous item (a log line)
    } else if (IsClass(focus, WC_EDITW)) {
        if (const SettingDef* number = SettingOf(w, focus, kIdSettingBase, SettingType::Int))
            StepNumber(focus, *number, right ? 1 : -1);
        else
            SendKey(focus, right ? VK_RIGHT : VK_LEFT);
    }
}

void Select(MainWindow& w) {
    HWND focus = FocusIn(w);
    if (!focus || !IsWindowEnabled(focus))
        return;
    if (IsButton(focus)) {
        // A binding box waits for a key when clicked; the pad has none to give, so it opens the
        // binding menu, as the menu key does.
        if (SettingOf(w, focus, kIdBindingBase, SettingType::Key))
            SendMessageW(w.window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(focus), -1);
        else
            SendMessageW(focus, BM_CLICK, 0, 0);
    } else if (IsClass(focus, WC_COMBOBOXW)) {
        SendMessageW(focus, CB_SHOWDROPDOWN, TRUE, 0);
    } else if (focus == w.navigation) {
        MoveFocus(w, false);  // into the page shown
    }
}

void TurnPage(MainWindow& w, int step) {
    const int page = w.current_page + step;
    if (page < 0 || page >= w.page_count)
        return;
    ShowWindowPage(w, page);
    // The focus was on the page that went: the list shows where the player is.
    SetFocus(w.navigation);
}

void PressBarButton(MainWindow& w, HWND button, int id) {
    if (button && IsWindowEnabled(button) && IsWindowVisible(button))
        SendMessageW(w.window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// The open list of the focused choice, or null.
HWND DroppedChoice(const MainWindow& w) {
    HWND focus = FocusIn(w);
    return focus && IsClass(focus, WC_COMBOBOXW) && SendMessageW(focus, CB_GETDROPPEDSTATE, 0, 0) ? focus
                                                                                                  : nullptr;
}

void ActOnWindow(MainWindow& w, PadAction action) {
    if (w.menu_open) {
        // The menu's own loop reads the keys from the queue.
        const auto post = [&w](WPARAM vk) { PostMessageW(w.window, WM_KEYDOWN, vk, kPadKeyLParam); };
        switch (action) {
            case PadAction::Previous:
                return post(VK_UP);
            case PadAction::Next:
                return post(VK_DOWN);
            case PadAction::Left:
                return post(VK_LEFT);
            case PadAction::Right:
                return post(VK_RIGHT);
            case PadAction::Select:
                return post(VK_RETURN);
            case PadAction::Back:
                EndMenu();
                return;
            default:
                return;
        }
    }
    if (w.label_edit && GetFocus() == w.label_edit) {
        // An in-place rename: A keeps the name, B drops it, as Enter and Esc do.
        if (action == PadAction::Select || action == PadAction::Back)
            SendKey(w.label_edit, action == PadAction::Select ? VK_RETURN : VK_ESCAPE);
        return;
    }
    if (HWND choice = DroppedChoice(w)) {
        switch (action) {
            case PadAction::Previous:
            case PadAction::Left:
                return SendKey(choice, VK_UP);
            case PadAction::Next:
            case PadAction::Right:
                return SendKey(choice, VK_DOWN);
            case PadAction::Select:
                return SendKey(choice, VK_RETURN);
            case PadAction::Back:
                return SendKey(choice, VK_ESCAPE);
            default:
                return;  // the list is closed first
        }
    }
    switch (action) {
        case PadAction::Previous:
        case PadAction::Next:
            return MoveFocus(w, action == PadAction::Previous);
        case PadAction::Left:
        case PadAction::Right:
            return Arrow(w, action == PadAction::Right);
        case PadAction::Select:
            return Select(w);
        case PadAction::Back:
            // Esc in the window quits; a player's B only steps back to the page list.
            if (FocusIn(w) != w.navigation)
                SetFocus(w.navigation);
            return;
        case PadAction::PreviousPage:
        case PadAction::NextPage:
            return TurnPage(w, action == PadAction::NextPage ? 1 : -1);
        case PadAction::Play:
            return PressBarButton(w, w.play, kIdPlay);
        case PadAction::Save:
            return PressBarButton(w, w.save, kIdSave);
    }
}

// B in a box: Cancel, else No, else its only OK.
int BackAnswer(HWND dialog) {
    for (int id : {IDCANCEL, IDNO}) {
        if (GetDlgItem(dialog, id))
            return id;
    }
    return GetDlgItem(dialog, IDOK) ? IDOK : 0;
}

void ActOnDialog(HWND dialog, PadAction action) {
    switch (action) {
        case PadAction::Previous:
        case PadAction::Left:
        case PadAction::Next:
        case PadAction::Right: {
            const bool previous = action == PadAction::Previous || action == PadAction::Left;
            SendMessageW(dialog, WM_NEXTDLGCTL, previous ? 1 : 0, FALSE);
            return;
        }
        case PadAction::Select: {
            HWND focus = GetFocus();
            if (focus && IsChild(dialog, focus) && IsButton(focus) && IsWindowEnabled(focus))
                SendMessageW(focus, BM_CLICK, 0, 0);
            return;
        }
        case PadAction::Back:
            if (const int id = BackAnswer(dialog))
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
            return;
        default:
            return;  // pages, Play and Save belong to the window behind
    }
}

// The pad is in use: focus rectangles as after a key press, and the hint line.
void ShowPadUse(MainWindow& w, HWND target) {
    SendMessageW(target, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    if (target != w.window)
        SendMessageW(w.window, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    if (w.pad_hint_shown || !w.pad_hint)
        return;
    w.pad_hint_shown = true;
    GetCursorPos(&w.pad_hint_cursor);
    ShowWindow(w.pad_hint, SW_SHOWNA);
}

bool IsMouseOrKeyboard(const MainWindow& w, const MSG& msg) {
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            return msg.lParam != kPadKeyLParam;
        case WM_MOUSEMOVE:
        case WM_NCMOUSEMOVE:
            // Windows moving under a resting pointer make these too: only a moved pointer counts.
            return msg.pt.x != w.pad_hint_cursor.x || msg.pt.y != w.pad_hint_cursor.y;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            return true;
        default:
            return false;
    }
}

// Sees every message this thread's loops take (the window's, a message box's, a menu's): the
// mouse or keyboard in any window of the launcher hides the hint line.
LRESULT CALLBACK InputHook(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HC_ACTION && wparam == PM_REMOVE) {
        const MSG& msg = *reinterpret_cast<const MSG*>(lparam);
        MainWindow* w = msg.hwnd ? MainWindowOf(GetAncestor(msg.hwnd, GA_ROOTOWNER)) : nullptr;
        if (w && w->pad_hint_shown && IsMouseOrKeyboard(*w, msg)) {
            w->pad_hint_shown = false;
            ShowWindow(w->pad_hint, SW_HIDE);
        }
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

std::uint64_t Now(const MainWindow& w) {
    return w.pad_clock ? w.pad_clock() : GetTickCount64();
}

}  // namespace

HWND PadForeground(const MainWindow& w) {
    return w.pad_foreground ? w.pad_foreground() : GetForegroundWindow();
}

void StartPadNavigation(MainWindow& w) {
    if (!w.pad)
        SetTimer(w.window, kPadNavigationTimerId, kPadTimerPeriod, nullptr);
    if (!w.input_hook)
        w.input_hook = SetWindowsHookExW(WH_GETMESSAGE, InputHook, nullptr, GetCurrentThreadId());
}

void StopPadNavigation(MainWindow& w) {
    KillTimer(w.window, kPadNavigationTimerId);
    if (w.input_hook)
        UnhookWindowsHookEx(w.input_hook);
    w.input_hook = nullptr;
}

void OnMenuLoop(MainWindow& w, bool open) {
    w.menu_open = open;
}

void OnPadTimer(MainWindow& w) {
    const HWND front = PadForeground(w);
    const HWND target = PadTarget(w, front);
    const bool lights = w.pad && PadLightsListening(w.pad);
    const GamepadReading* pad = nullptr;
    unsigned slot = 0;
    // Nothing is read while neither could use it.
    const std::uint32_t mask = target || lights ? PollXInput(w.manifest.key_scheme, pad, slot) : 0;
    if (w.pad)
        LightPad(w.pad, mask);
    if (!target) {
        w.pad_navigator.Pause(pad, slot);
        return;
    }
    const std::vector<PadAction> actions = w.pad_navigator.Update(pad, slot, Now(w));
    if (actions.empty())
        return;
    ShowPadUse(w, target);
    const HWND window = w.window;
    for (PadAction action : actions) {
        // An action may run a modal loop (a message box, a menu, Play's checks) in which later
        // ticks act, or end the window: each action is for the window in front as it is now.
        if (MainWindowOf(window) != &w || PadTarget(w, PadForeground(w)) != target)
            return;
        if (target == w.window)
            ActOnWindow(w, action);
        else
            ActOnDialog(target, action);
    }
}
