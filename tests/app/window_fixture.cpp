/*
 * Opens a launcher window inside the test process, drives it with messages on the test's own
 * thread, and deals with message boxes from helper threads. Open fills the manifest, creates the
 * window from it and drains the queue; the lookups and Command then work on that live window. Pump
 * and both timed waits take messages through DispatchOne, so dialog keys are treated alike in
 * them. A MessageBoxAnswerer answers a box the test expects, and a guard registered for the whole
 * run closes those left open.
 */
#include <cstring>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/startup.h"
#include "app/window_state.h"
#include "manifest/manifest.h"
#include "manifest/settings.h"
#include "manifest/user_settings.h"
#include "window_fixture.h"

TestWindow::~TestWindow() {
    Close();
}

bool TestWindow::Open(const std::wstring& manifest_path, const std::wstring& passthrough) {
    // The old window was created with a pointer to manifest_, so it goes before that member is
    // reset.
    Close();
    manifest_ = Manifest{};
    if (!LoadManifest(manifest_path, manifest_, error_))
        return false;
    LoadUserSettings(manifest_);
    ResolveAllFilters(manifest_);
    WindowStart start;
    start.manifest = &manifest_;
    start.passthrough = passthrough;
    start.instance = GetModuleHandleW(nullptr);
    RegisterMainWindowClass(start.instance, manifest_);
    window_ = CreateMainWindow(start);
    if (!window_) {
        error_ = L"no window";
        return false;
    }
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    Pump();
    return true;
}

void TestWindow::Close() {
    if (alive())
        DestroyWindow(window_);
    // Cleared before pumping, so leftover messages are dispatched without dialog handling for a
    // window that is gone.
    window_ = nullptr;
    Pump();
}

HWND TestWindow::Child(int id) const {
    return GetDlgItem(window_, id);
}

RECT TestWindow::Rect(HWND control) const {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

SIZE TestWindow::ClientSize() const {
    RECT r{};
    GetClientRect(window_, &r);
    return {r.right - r.left, r.bottom - r.top};
}

std::wstring TestWindow::Status() const {
    // The status line is the first static after the navigation list's pages: found by order
    // of creation, it is the control just before "Reset to defaults".
    return TextOf(GetWindow(Child(102), GW_HWNDPREV));
}

void TestWindow::Command(int id, int code) {
    // Sent, not posted, so the handler has finished on return. A command that shows a modal box
    // returns only once the box closes: its answerer must exist before the call.
    SendMessageW(window_, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(Child(id)));
}

namespace {

// Takes one queued message through the dialog-message rules of the launcher's loop; false when
// nothing was queued.
bool DispatchOne(HWND window, bool alive) {
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        return false;
    // WM_QUIT is swallowed and counts as a message taken, so it does not end a pump. What
    // IsDialogMessageW has handled must not be dispatched again.
    if (msg.message == WM_QUIT || (alive && IsDialogMessageW(window, &msg)))
        return true;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return true;
}

}  // namespace

void TestWindow::Pump() {
    while (DispatchOne(window_, alive())) {
    }
}

bool TestWindow::PumpUntil(const std::function<bool()>& done, DWORD deadline_ms) {
    const ULONGLONG end = GetTickCount64() + deadline_ms;
    for (;;) {
        Pump();
        if (done())
            return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= end)
            return false;
        // Sleeps for new input or the time left: 15000 ms into a 20000 ms deadline, at most 5000
        // ms. If `done` changes without a message, that is noticed at the next message or after
        // the timeout, when it is asked once more.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    }
}

bool TestWindow::PumpEachUntil(const std::function<bool()>& done, DWORD deadline_ms) {
    const ULONGLONG end = GetTickCount64() + deadline_ms;
    for (;;) {
        if (done())
            return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= end)
            return false;
        if (!DispatchOne(window_, alive()))
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    }
}

// The caller must close the result; null means the duplication failed. Given the pseudo handle of
// GetCurrentProcess(), it yields a real one.
HANDLE OwnHandleOf(HANDLE handle) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

bool IsShown(HWND control) {
    return (GetWindowLongPtrW(control, GWL_STYLE) & WS_VISIBLE) != 0;
}

bool IsChecked(HWND box) {
    return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

std::wstring StoredValue(const std::wstring& file, const std::wstring& section, const std::wstring& key) {
    // The marker as fallback keeps a key stored with an empty value apart from a missing key.
    const std::wstring value = ReadIniString(file, section, key, kAbsentMarker);
    return value == kAbsentMarker ? L"<absent>" : value;
}

// thread_ is the last member declared, so everything Run uses is initialised before the thread
// starts.
MessageBoxAnswerer::MessageBoxAnswerer(std::wstring caption, int button)
    : caption_(std::move(caption)), button_(button), thread_([this] { Run(); }) {}

MessageBoxAnswerer::~MessageBoxAnswerer() {
    stop_ = true;
    thread_.join();
}

std::wstring MessageBoxAnswerer::text() const {
    // text_ is not atomic: it may be read only after seen_ is set, when Run no longer writes it.
    return seen_ ? text_ : L"<no message box>";
}

void MessageBoxAnswerer::Run() {
    while (!stop_) {
        if (HWND box = FindWindowW(L"#32770", caption_.c_str())) {
            wchar_t buffer[2048] = {};
            GetDlgItemTextW(box, 0xFFFF, buffer, 2048);
            text_ = buffer;
            // The default button is drawn as one: Wine's box answers DM_GETDEFID with IDOK.
            for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO}) {
                HWND button = GetDlgItem(box, id);
                // The low four bits hold the button's type: a style of 0x50010001 masks to 1,
                // BS_DEFPUSHBUTTON.
                if (button && (GetWindowLongW(button, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON)
                    default_button_ = id;
            }
            // Set after the text and default button are stored, and before the press, because the
            // test thread may read them as soon as the box closes.
            seen_ = true;
            PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(button_), 0);
            return;
        }
        Sleep(20);  // looking for a window of another thread: there is nothing to wait on
    }
}

namespace {

std::string Utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The size counts the terminator: a two-byte character gives 3, cut to 2 below. A failed
    // conversion still gets one zero byte, so strlen ends and the result is empty.
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    bytes.resize(std::strlen(bytes.c_str()));
    return bytes;
}

struct OwnBoxes {
    DWORD process;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectOwnBox(HWND window, LPARAM param) {
    auto* boxes = reinterpret_cast<OwnBoxes*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (owner == boxes->process && IsWindowVisible(window) && wcscmp(name, L"#32770") == 0)
        boxes->found.push_back(window);
    return TRUE;
}

// A message box runs a modal loop in the thread that shows it, so one that no test answers
// would hold its test for ever. This closes any box of this process that stays open for
// 20 seconds and fails the running test with the box's text.
class UnansweredBoxGuard : public testing::Environment {
public:
    void SetUp() override {
        thread_ = std::thread([this] { Run(); });
    }
    void TearDown() override {
        stop_ = true;
        thread_.join();
    }

private:
    void Run() {
        std::map<HWND, ULONGLONG> first_seen;
        while (!stop_) {
            OwnBoxes boxes{GetCurrentProcessId(), {}};
            EnumWindows(CollectOwnBox, reinterpret_cast<LPARAM>(&boxes));
            // Rebuilt on each pass, so a closed box is forgotten and a reused handle is timed
            // afresh.
            std::map<HWND, ULONGLONG> still_open;
            const ULONGLONG now = GetTickCount64();
            for (HWND box : boxes.found) {
                const auto seen = first_seen.find(box);
                const ULONGLONG since = seen == first_seen.end() ? now : seen->second;
                // A box first seen at tick 1000 is kept at 20999 and closed from 21000 on.
                if (now - since < 20000) {
                    still_open[box] = since;
                    continue;
                }
                wchar_t caption[256] = {};
                wchar_t text[2048] = {};
                GetWindowTextW(box, caption, 256);
                GetDlgItemTextW(box, 0xFFFF, text, 2048);
                ADD_FAILURE() << "a message box was left unanswered for 20 s and closed: \"" << Utf8(caption)
                              << "\": " << Utf8(text);
                // Whichever of these the box has ends it.
                for (WPARAM button : {IDCANCEL, IDNO, IDOK})
                    PostMessageW(box, WM_COMMAND, button, 0);
            }
            first_seen = std::move(still_open);
            Sleep(250);  // watching other threads' windows: there is nothing to wait on
        }
    }

    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Initialised before main runs the tests, which is what registers the guard; GoogleTest owns and
// deletes it.
[[maybe_unused]] testing::Environment* const kUnansweredBoxGuard =
    testing::AddGlobalTestEnvironment(new UnansweredBoxGuard);

}  // namespace
