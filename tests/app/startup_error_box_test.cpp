#include <windows.h>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "startup_process.h"

namespace {

// What the box showed when it became active; filled by the hook, on this thread.
struct SeenBox {
    bool found = false;
    std::wstring caption;
    std::wstring text;
    HICON icon = nullptr;
};
SeenBox seen;
HHOOK hook = nullptr;

LRESULT CALLBACK OnActivate(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_ACTIVATE && !seen.found) {
        HWND box = reinterpret_cast<HWND>(wparam);
        wchar_t caption[256] = {};
        GetWindowTextW(box, caption, 256);
        seen.found = true;
        seen.caption = caption;
        seen.text = MessageBoxText(box);
        seen.icon = MessageBoxIcon(box);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    return CallNextHookEx(hook, code, wparam, lparam);
}

// The box is modal on this thread: a thread-local CBT hook sees it activate and answers it.
TEST(ErrorBox, ShowsTheErrorIconAndTheText) {
    struct Case {
        std::wstring text;
        std::wstring caption;
    };
    const Case cases[] = {
        {L"First line\n\nSecond line", L"Corvane"},
        {L"The game executable was not found", L"Lanternfall \u2013 with a dash"},
    };
    for (const Case& c : cases) {
        seen = SeenBox();
        hook = SetWindowsHookExW(WH_CBT, OnActivate, nullptr, GetCurrentThreadId());
        ASSERT_NE(hook, nullptr);
        ShowStartupError(c.text, c.caption);
        UnhookWindowsHookEx(hook);

        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.caption, c.caption);
        EXPECT_EQ(seen.text, c.text);
        EXPECT_EQ(seen.icon, LoadIconW(nullptr, IDI_ERROR));
        EXPECT_NE(seen.icon, LoadIconW(nullptr, IDI_WARNING));
    }
}

}  // namespace
