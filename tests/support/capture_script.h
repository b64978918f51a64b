#pragma once
// Drives the key capture dialog from inside its own message loop: each step is dispatched by
// the dialog's loop (so the dialog exists), looks at it, and posts the next key to the thread.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// A plain top-level window standing in for the main window.
class OwnerWindow {
public:
    explicit OwnerWindow(int width = 900, int height = 600);
    ~OwnerWindow();
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;
    HWND hwnd() const { return window_; }

private:
    HWND window_ = nullptr;
};

// What the dialog looked like when a step ran.
struct DialogSeen {
    bool open = false;
    std::wstring caption;
    std::wstring text;
    RECT window{};
    SIZE client{};
    bool owner_enabled = true;
    HFONT font = nullptr;
    RECT text_rect{};    // the message text, in the dialog's client coordinates
    RECT button_rect{};  // the Cancel button
};

class CaptureScript {
public:
    // `owner` is the window whose enabled state is recorded.
    explicit CaptureScript(HWND owner);
    ~CaptureScript();
    CaptureScript(const CaptureScript&) = delete;
    CaptureScript& operator=(const CaptureScript&) = delete;

    // Queues a step: look at the dialog, then post `message` (WM_KEYDOWN...) with `vk` to the
    // thread. A step with message 0 runs `act` instead of posting a key.
    void Key(UINT vk, UINT message = WM_KEYDOWN);
    void Do(std::function<void(HWND dialog)> act);
    // Starts the script: call right before the capture.
    void Start();
    // One entry per step that ran, plus the look after the last one when the dialog stayed.
    const std::vector<DialogSeen>& seen() const { return seen_; }
    // A dialog still open some seconds after the last step is closed, so a capture that does
    // not end fails its test instead of waiting for ever; this says it happened.
    bool gave_up() const { return gave_up_; }

private:
    struct Step {
        UINT message = 0;
        UINT vk = 0;
        std::function<void(HWND)> act;
    };
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    void RunStep();
    void GiveUp();
    HWND owner_;
    HWND probe_ = nullptr;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    std::vector<DialogSeen> seen_;
    bool gave_up_ = false;
};

HWND FindCaptureDialog();
// Removes whatever the script left queued (its own step messages, a key after the end).
void DrainThreadQueue();
