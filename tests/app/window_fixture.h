#pragma once
// A real main window in this process, for tests that drive it with messages.

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "app/window_state.h"
#include "base/window_text_win.h"  // TextOf
#include "manifest/manifest.h"
#include "support/ini_fixture.h"

// Loads the manifest as start-up does (manifest, user values, filters) and creates the main
// window for it, shown without activation. Closes it when destroyed; the manifest stays until
// the next Open.
class TestWindow {
public:
    TestWindow() = default;
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    // False (with the reason in `error`) when the manifest does not load or no window opens.
    bool Open(const std::wstring& manifest_path, const std::wstring& passthrough = L"");
    void Close();

    HWND hwnd() const { return window_; }
    // The open window's state, as its window procedure has it.
    MainWindow& state() const { return *MainWindowOf(window_); }
    Manifest& manifest() { return manifest_; }
    bool alive() const { return window_ && IsWindow(window_); }
    const std::wstring& error() const { return error_; }

    HWND Child(int id) const;
    // A control's rectangle in the main window's client coordinates.
    RECT Rect(HWND control) const;
    RECT Rect(int id) const { return Rect(Child(id)); }
    SIZE ClientSize() const;
    std::wstring Status() const;

    // WM_COMMAND from a control, as the control itself would send it.
    void Command(int id, int code = BN_CLICKED);
    // Dispatches what is queued, through the dialog-message rules of the launcher's loop.
    void Pump();
    // Pumps until `done` holds; false when `deadline_ms` passes first (a failure, not a wait).
    bool PumpUntil(const std::function<bool()>& done, DWORD deadline_ms = 20000);
    // The same, but `done` is asked after every message: for watching states that a worker
    // posts faster than the queue drains (a fast run may keep it from ever being empty).
    bool PumpEachUntil(const std::function<bool()>& done, DWORD deadline_ms = 20000);

private:
    HWND window_ = nullptr;
    Manifest manifest_;
    std::wstring error_;
};

// A second handle of the same object (DuplicateHandle), for state that closes what it owns.
HANDLE OwnHandleOf(HANDLE handle);
bool IsShown(HWND control);  // WS_VISIBLE of the control itself
bool IsChecked(HWND box);
// Reads a key of the user settings file, or "<absent>" when it is not there.
std::wstring StoredValue(const std::wstring& file, const std::wstring& section, const std::wstring& key);

// Answers the first message box with this caption by pressing `button` (IDOK, IDYES, IDNO),
// and keeps its text. The box runs in the test thread's modal loop; this thread only finds it.
class MessageBoxAnswerer {
public:
    explicit MessageBoxAnswerer(std::wstring caption, int button = IDOK);
    ~MessageBoxAnswerer();
    MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
    MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;
    // The box's text, or "<no message box>" when none has been answered.
    std::wstring text() const;
    // The id of the box's default button (IDYES, IDNO...), or 0 when none has been answered.
    int default_button() const { return default_button_; }

private:
    void Run();
    std::wstring caption_;
    int button_;
    std::wstring text_;
    std::atomic<bool> seen_{false};
    std::atomic<int> default_button_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
