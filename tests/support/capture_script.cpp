/*
 * Runs scripted input against a modal dialog on the same thread. Start posts a message to a hidden
 * probe window; the dialog's own loop dispatches it to Proc, and RunStep records the dialog,
 * performs one step and posts the message again. The chain ends when the dialog is gone or the
 * steps run out, and a timer then closes a dialog that stays open. The script, the owner window
 * and the capture must therefore share one thread.
 */
#include "support/capture_script.h"

namespace {

constexpr UINT kStepMessage = WM_APP + 40;
// How long a dialog may stay open after the last step before the script closes it.
constexpr UINT_PTR kGiveUpTimer = 1;
constexpr UINT kGiveUpAfterMs = 3000;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcW(window, message, wparam, lparam);
}

// Text is cut at 511 characters, and a null window yields an empty string because the buffer
// starts zeroed.
std::wstring WindowText(HWND window) {
    wchar_t buffer[512] = {};
    GetWindowTextW(window, buffer, 512);
    return buffer;
}

}  // namespace

OwnerWindow::OwnerWindow(int width, int height) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = OwnerProc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"InputTestOwner";
    RegisterClassExW(&window_class);  // again for every test: fails harmlessly
    window_ = CreateWindowExW(0, L"InputTestOwner", L"Owner", WS_OVERLAPPEDWINDOW, 100, 80, width, height,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(window_, SW_SHOWNOACTIVATE);
}

OwnerWindow::~OwnerWindow() {
    if (window_)
        DestroyWindow(window_);
}

HWND FindCaptureDialog() {
    return FindWindowW(L"CorvaneKeyCapture", nullptr);
}

// Dropping WM_QUIT keeps it from ending a later loop, and the bound stops windows that keep
// producing messages. A leftover step message still reaches RunStep, which adds a closed entry to
// seen().
void DrainThreadQueue() {
    MSG msg{};
    for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (msg.message != WM_QUIT)
            DispatchMessageW(&msg);
    }
}

CaptureScript::CaptureScript(HWND owner) : owner_(owner) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = Proc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"InputTestCaptureScript";
    RegisterClassExW(&window_class);
    probe_ = CreateWindowExW(0, L"InputTestCaptureScript", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    // Messages sent during creation arrive before this pointer is set, which is why Proc checks
    // script for null.
    SetWindowLongPtrW(probe_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

CaptureScript::~CaptureScript() {
    // Destroying the window also ends its timer, so Proc is not called later with a dead pointer.
    DestroyWindow(probe_);
}

void CaptureScript::Key(UINT vk, UINT message) {
    steps_.push_back(Step{message, vk, nullptr});
}

void CaptureScript::Do(std::function<void(HWND)> act) {
    steps_.push_back(Step{0, 0, std::move(act)});
}

// Queued steps are kept, so another Start replays them from the first. The timer of an earlier run
// may still be pending and would cut this one short.
void CaptureScript::Start() {
    next_ = 0;
    seen_.clear();
    gave_up_ = false;
    KillTimer(probe_, kGiveUpTimer);
    PostMessageW(probe_, kStepMessage, 0, 0);
}

LRESULT CALLBACK CaptureScript::Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* script = reinterpret_cast<CaptureScript*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == kStepMessage && script) {
        script->RunStep();
        return 0;
    }
    if (message == WM_TIMER && wparam == kGiveUpTimer && script) {
        script->GiveUp();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void CaptureScript::RunStep() {
    DialogSeen look;
    HWND dialog = FindCaptureDialog();
    look.open = dialog != nullptr;
    look.owner_enabled = IsWindowEnabled(owner_) != FALSE;
    if (dialog) {
        look.caption = WindowText(dialog);
        HWND text = FindWindowExW(dialog, nullptr, L"Static", nullptr);
        look.text = WindowText(text);
        look.font = reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0));
        GetWindowRect(dialog, &look.window);
        RECT client{};
        GetClientRect(dialog, &client);
        look.client = SIZE{client.right, client.bottom};
        const auto child_rect = [dialog](HWND child) {
            RECT r{};
            GetWindowRect(child, &r);
            // Converts the rectangle as two points, from screen to dialog client coordinates.
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
            return r;
        };
        look.text_rect = child_rect(text);
        look.button_rect = child_rect(GetDlgItem(dialog, 2));
    }
    seen_.push_back(look);
    if (!dialog)
        return;
    if (next_ >= steps_.size()) {
        SetTimer(probe_, kGiveUpTimer, kGiveUpAfterMs, nullptr);
        return;
    }
    // Copied, because act may queue more steps and so move the vector's storage.
    const Step step = steps_[next_++];
    if (step.message)
        PostThreadMessageW(GetCurrentThreadId(), step.message, step.vk, 0);
    else if (step.act)
        step.act(dialog);
    // Posted after the key, so the loop handles the key before the next look.
    PostMessageW(probe_, kStepMessage, 0, 0);
}

void CaptureScript::GiveUp() {
    // Window timers repeat, so this one is stopped on its first tick.
    KillTimer(probe_, kGiveUpTimer);
    if (HWND dialog = FindCaptureDialog()) {
        gave_up_ = true;
        PostMessageW(dialog, WM_CLOSE, 0, 0);
    }
}
