/*
 * Shows a small modal window and waits for one usable key. CaptureKey registers the window class,
 * creates the window and its children, disables the owner and runs a nested message loop, which
 * picks key-downs out of the queue before any window sees them. The window procedure reports
 * Cancel and close through capture_cancelled, which the loop checks after each message. That flag
 * is shared by the whole file, so only one capture can run at a time.
 */
#include "input/key_capture.h"

#include "input/bindings.h"
#include "input/pad_layout.h"

namespace {

constexpr wchar_t kClassName[] = L"CorvaneKeyCapture";
constexpr int kCancelId = 2;
constexpr int kClientWidth = 340;
constexpr int kClientHeight = 120;

// Set by the dialog's window procedure, read by the capture loop.
bool capture_cancelled = false;
// A class name can be registered only once per module, so later captures skip the call. A failed
// registration leaves this false, and the next capture tries again.
bool class_registered = false;

LRESULT CALLBACK CaptureWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CLOSE:
            // Only the flag is set here. The window must outlive the loop, because CaptureKey
            // enables the owner before destroying it.
            capture_cancelled = true;
            return 0;
        case WM_COMMAND:
            if (LOWORD(wparam) == kCancelId) {
                capture_cancelled = true;
                return 0;
            }
            break;
        case WM_CTLCOLORSTATIC:
            SetBkMode(reinterpret_cast<HDC>(wparam), TRANSPARENT);
            // The text control paints with this brush, the same one the window class uses, so it
            // blends into the dialog. It is a system brush and must not be deleted.
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        default:
            break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

bool RegisterCaptureClass(HINSTANCE instance) {
    if (class_registered)
        return true;
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = CaptureWindowProc;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    window_class.lpszClassName = kClassName;
    class_registered = RegisterClassExW(&window_class) != 0;
    return class_registered;
}

// The dialog window; destroyed when the capture ends, on every path.
class DialogWindow {
public:
    explicit DialogWindow(HWND window) : window_(window) {}
    ~DialogWindow() { Destroy(); }
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;
    HWND Get() const { return window_; }
    void Destroy() {
        if (window_)
            DestroyWindow(window_);
        // Clearing the handle lets CaptureKey destroy the window early without the destructor
        // doing so again.
        window_ = nullptr;
    }

private:
    HWND window_;
};

constexpr DWORD kStyle = WS_POPUPWINDOW | WS_DLGFRAME;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;

HWND CreateDialogWindow(const CaptureRequest& request, HINSTANCE instance) {
    const int dpi = request.dpi;
    RECT frame{0, 0, ScaleForDpi(kClientWidth, dpi), ScaleForDpi(kClientHeight, dpi)};
    AdjustWindowRectExForDpi(&frame, kStyle, FALSE, kExStyle, static_cast<UINT>(dpi));
    // The adjusted rectangle grows outward from the client area, so left and top can be negative
    // and the size has to be a difference.
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    RECT owner{};
    GetWindowRect(request.owner, &owner);
    // Centres the dialog on its owner: with an owner from 100 to 900 and a width of 360, left is
    // 320, leaving 220 on both sides.
    const int left = (owner.left + owner.right - width) / 2;
    const int top = (owner.top + owner.bottom - height) / 2;
    return CreateWindowExW(kExStyle, kClassName, L"Press a key", kStyle, left, top, width, height,
                           request.owner, nullptr, instance, nullptr);
}

// The message text and the Cancel button; returns the text control.
HWND CreateDialogChildren(HWND dialog, const CaptureRequest& request, HINSTANCE instance) {
    const auto s = [&request](int units) { return ScaleForDpi(units, request.dpi); };
    // SS_NOPREFIX shows an "&" in the label as it is instead of underlining the next letter.
    HWND text = CreateWindowExW(0, L"Static", CapturePrompt(request.label, L"").c_str(),
                                WS_CHILD | WS_VISIBLE | SS_NOPREFIX, s(16), s(14), s(kClientWidth - 32),
                                s(60), dialog, nullptr, instance, nullptr);
    // In unscaled units the button starts at x = 340 - 16 - 90 = 234 and y = 120 - 28 - 14 = 78,
    // just below the text, which ends at 14 + 60 = 74.
    HWND cancel = CreateWindowExW(
        0, L"Button", L"Cancel", WS_CHILD | WS_VISIBLE, s(kClientWidth - 16 - 90), s(kClientHeight - 28 - 14),
        s(90), s(28), dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCancelId)), instance, nullptr);
    for (HWND child : {text, cancel}) {
        if (child && request.font)
            SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(request.font), FALSE);
    }
    return text;
}

bool IsDroppedKeyMessage(UINT message) {
    return message == WM_KEYUP || message == WM_CHAR || message == WM_SYSKEYUP || message == WM_SYSCHAR;
}

// The nested loop: the first accepted key-down ends it.
const KeyInfo* RunCaptureLoop(HWND text, const CaptureRequest& request) {
    MSG msg{};
    for (;;) {
        // The null window takes messages for every window of this thread, so the main window keeps
        // painting during a capture.
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // the main loop must still end
            return nullptr;
        }
        if (got < 0)
            return nullptr;
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            // Escape is handled before the key is judged, so it cancels and can never be bound
            // here.
            if (msg.wParam == VK_ESCAPE)
                return nullptr;
            const CaptureVerdict verdict =
                JudgeCapturedKey(static_cast<unsigned>(msg.wParam), request.scheme);
            if (verdict.key)
                return verdict.key;
            // A refused key does not end the capture: the prompt now gives the reason and the loop
            // waits for another.
            SetWindowTextW(text, CapturePrompt(request.label, verdict.reason).c_str());
        } else if (!IsDroppedKeyMessage(msg.message)) {
            DispatchMessageW(&msg);
        }
        // Checked after the dispatch, since that is when the window procedure sets the flag.
        if (capture_cancelled)
            return nullptr;
    }
}

}  // namespace

// Null covers a cancelled capture, a quitting program and a dialog that could not be created;
// callers cannot tell these apart.
const KeyInfo* CaptureKey(const CaptureRequest& request) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!RegisterCaptureClass(instance))
        return nullptr;
    DialogWindow dialog(CreateDialogWindow(request, instance));
    if (!dialog.Get())
        return nullptr;
    HWND text = CreateDialogChildren(dialog.Get(), request, instance);

    // A disabled owner takes no mouse or keyboard input, which makes the dialog modal.
    EnableWindow(request.owner, FALSE);
    ShowWindow(dialog.Get(), SW_SHOW);
    SetFocus(dialog.Get());
    // A flag left over from an earlier cancelled capture would end this one at its first message.
    capture_cancelled = false;

    const KeyInfo* key = RunCaptureLoop(text, request);

    // The owner is enabled before the dialog goes, so activation returns to it.
    EnableWindow(request.owner, TRUE);
    dialog.Destroy();
    SetActiveWindow(request.owner);
    return key;
}
