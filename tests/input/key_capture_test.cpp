// The key capture dialog, driven with keys posted to its thread while its loop runs.

#include <gtest/gtest.h>

#include "input/key_capture.h"
#include "support/capture_script.h"

namespace {

// Runs CaptureKey with its real dialog and checks the key returned, the prompt shown and the state
// left behind. CaptureKey blocks in its own message loop, so each test first queues its steps on a
// CaptureScript and starts it; the steps then reach the dialog from inside that loop. The script
// records the dialog before each step, and the test compares these records once CaptureKey has
// returned. All tests share the thread's message queue, which is drained after each test and
// between captures in a loop.
CaptureRequest Request(HWND owner, KeyScheme scheme, const wchar_t* label = L"Jump") {
    CaptureRequest request;
    request.owner = owner;
    request.label = label;
    request.scheme = scheme;
    request.font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    return request;
}

class KeyCapture : public ::testing::Test {
protected:
    // Messages belong to the thread and not to the fixture, so leftovers would reach the next
    // test's dialog.
    void TearDown() override { DrainThreadQueue(); }
    OwnerWindow owner;
};

const std::wstring kPrompt = L"Press the key for Jump.\n\nEsc cancels.";
// The text expected after a refusal: the reason takes its place before the Esc hint, in the same
// paragraph.
std::wstring Refused(const std::wstring& reason) {
    return L"Press the key for Jump.\n\n" + reason + L" Esc cancels.";
}

// One dialog outlives four refusals: Num Lock and Scroll Lock are refused by name, F13 and the
// Windows key by the general sentence, and W ends it.
TEST_F(KeyCapture, RefusesKeysTheXboxNamingLacksThenTakesW) {
    CaptureScript script(owner.hwnd());
    script.Key(VK_NUMLOCK);
    script.Key(0x7C);     // F13
    script.Key(VK_LWIN);  // the Windows key
    script.Key(VK_SCROLL);
    script.Key('W');
    script.Start();
    const KeyInfo* key = CaptureKey(Request(owner.hwnd(), KeyScheme::xbox));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->name, L"W");
    const auto& seen = script.seen();
    // Each record is made before its key arrives, so five keys give five records, and seen[1]
    // shows the verdict on the first key.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].text, kPrompt);
    EXPECT_EQ(seen[1].text, Refused(L"Num Lock is not a key this game can use."));
    EXPECT_EQ(seen[2].text, Refused(L"That key cannot be used."));
    EXPECT_EQ(seen[3].text, Refused(L"That key cannot be used."));
    EXPECT_EQ(seen[4].text, Refused(L"Scroll Lock is not a key this game can use."));
    // The owner was disabled for the dialog, and would take no input if it stayed so.
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
    EXPECT_EQ(FindCaptureDialog(), nullptr) << "the dialog is destroyed";
}

// The reverse of the xbox case: this scheme lacks the keypad decimal key but has Num Lock.
TEST_F(KeyCapture, RefusesTheKeypadDecimalUnderVelmarkAndTakesNumLock) {
    CaptureScript script(owner.hwnd());
    script.Key(VK_DECIMAL);
    script.Key(0x7C);  // F13
    script.Key(VK_RWIN);
    script.Key(VK_NUMLOCK);
    script.Start();
    const KeyInfo* key = CaptureKey(Request(owner.hwnd(), KeyScheme::velmark));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->name, L"NumLock");
    const auto& seen = script.seen();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].text, Refused(L"Num . is not a key this game can use."));
    EXPECT_EQ(seen[2].text, Refused(L"That key cannot be used."));
    EXPECT_EQ(seen[3].text, Refused(L"That key cannot be used."));
}

TEST_F(KeyCapture, TheDialogWhileItRuns) {
    CaptureScript script(owner.hwnd());
    script.Key('Q');
    script.Start();
    CaptureRequest request = Request(owner.hwnd(), KeyScheme::xbox);
    // The real DPI of the owner is used, so the expected sizes are worked out from it and not
    // fixed.
    request.dpi = static_cast<int>(GetDpiForWindow(owner.hwnd()));
    ASSERT_NE(CaptureKey(request), nullptr);
    ASSERT_FALSE(script.seen().empty());
    const DialogSeen& look = script.seen()[0];
    // Without an open dialog the other fields of the record would mean nothing.
    ASSERT_TRUE(look.open);
    EXPECT_EQ(look.caption, L"Press a key");
    EXPECT_FALSE(look.owner_enabled) << "the main window is disabled while the dialog is open";
    // The client area is 340 by 120 at 96 DPI, and for example 510 by 180 at 144.
    EXPECT_EQ(look.client.cx, MulDiv(340, request.dpi, 96));
    EXPECT_EQ(look.client.cy, MulDiv(120, request.dpi, 96));
    EXPECT_EQ(look.font, request.font);
    RECT owner_rect{};
    GetWindowRect(owner.hwnd(), &owner_rect);
    const int width = look.window.right - look.window.left;
    const int height = look.window.bottom - look.window.top;
    // Centred on the owner: half of what remains when the dialog's width is taken from the
    // owner's, and the same for the height.
    EXPECT_EQ(look.window.left, (owner_rect.left + owner_rect.right - width) / 2);
    EXPECT_EQ(look.window.top, (owner_rect.top + owner_rect.bottom - height) / 2);
}

TEST_F(KeyCapture, ChildrenScaleWithTheDpi) {
    struct Case {
        int dpi;
        RECT text, button;
    };
    // The second row is the first times 144/96: 16 becomes 24, 78 becomes 117 and 324 becomes 486.
    const Case cases[] = {
        {96, {16, 14, 324, 74}, {234, 78, 324, 106}},
        {144, {24, 21, 486, 111}, {351, 117, 486, 159}},
    };
    for (const Case& c : cases) {
        CaptureScript script(owner.hwnd());
        script.Key('Q');
        script.Start();
        CaptureRequest request = Request(owner.hwnd(), KeyScheme::xbox);
        // Set by hand, so both scales are tested whatever the monitor uses.
        request.dpi = c.dpi;
        ASSERT_NE(CaptureKey(request), nullptr);
        ASSERT_FALSE(script.seen().empty());
        const DialogSeen& look = script.seen()[0];
        EXPECT_TRUE(EqualRect(&look.text_rect, &c.text))
            << c.dpi << ": " << look.text_rect.left << "," << look.text_rect.top << ","
            << look.text_rect.right << "," << look.text_rect.bottom;
        EXPECT_TRUE(EqualRect(&look.button_rect, &c.button)) << c.dpi;
        DrainThreadQueue();
    }
}

// Alt and F10 arrive as WM_SYSKEYDOWN and not WM_KEYDOWN, so the loop has to accept both. Key-ups
// and characters must not count as a key press.
TEST_F(KeyCapture, SystemKeysAreCapturedAndKeyUpsAndCharactersDropped) {
    for (UINT vk : {static_cast<UINT>(VK_MENU), static_cast<UINT>(VK_F10)}) {
        CaptureScript script(owner.hwnd());
        script.Key(vk, WM_SYSKEYUP);
        script.Key('q', WM_SYSCHAR);
        script.Key('E', WM_KEYUP);
        script.Key('e', WM_CHAR);
        script.Key(vk, WM_SYSKEYDOWN);
        script.Start();
        const KeyInfo* key = CaptureKey(Request(owner.hwnd(), KeyScheme::velmark));
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->vk, vk);
        // Had a dropped message ended the capture, there would be fewer records.
        EXPECT_EQ(script.seen().size(), 5u) << "four dropped messages, then the key";
        DrainThreadQueue();
    }
}

// In an ordinary dialog these two keys press a button; here they must come back as the captured
// key.
TEST_F(KeyCapture, EnterAndSpaceAreKeysToo) {
    for (UINT vk : {static_cast<UINT>(VK_RETURN), static_cast<UINT>(VK_SPACE)}) {
        CaptureScript script(owner.hwnd());
        script.Key(vk);
        script.Start();
        const KeyInfo* key = CaptureKey(Request(owner.hwnd(), KeyScheme::xbox));
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->vk, vk);
        DrainThreadQueue();
    }
}

TEST_F(KeyCapture, EscCancelButtonAndCloseEndWithNoKey) {
    // The second way puts a refused F13 before Esc, to show that cancelling still works after a
    // refusal.
    const std::function<void(CaptureScript&)> ways[] = {
        [](CaptureScript& s) { s.Key(VK_ESCAPE); },
        [](CaptureScript& s) { s.Key(0x7C), s.Key(VK_ESCAPE); },
        [](CaptureScript& s) {
            // Command id 2 is the standard IDCANCEL, which is also the id of the Cancel button.
            s.Do([](HWND dialog) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(2, BN_CLICKED), 0); });
        },
        [](CaptureScript& s) { s.Do([](HWND dialog) { PostMessageW(dialog, WM_CLOSE, 0, 0); }); },
        // The Cancel button itself, clicked: its notification reaches the dialog.
        [](CaptureScript& s) {
            s.Do([](HWND dialog) { SendMessageW(GetDlgItem(dialog, 2), BM_CLICK, 0, 0); });
        },
    };
    for (const auto& way : ways) {
        CaptureScript script(owner.hwnd());
        way(script);
        script.Key('W');  // never reached
        script.Start();
        EXPECT_EQ(CaptureKey(Request(owner.hwnd(), KeyScheme::xbox)), nullptr);
        // Tells a real cancel from a dialog that the script had to close itself, which gives a
        // null key as well.
        EXPECT_FALSE(script.gave_up());
        EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
        EXPECT_EQ(FindCaptureDialog(), nullptr);
        // The unused W may still be waiting, and would answer the next dialog.
        DrainThreadQueue();
    }
}

TEST_F(KeyCapture, AQuitRequestEndsTheCaptureAndIsPostedAgain) {
    CaptureScript script(owner.hwnd());
    // Nothing may be posted after the request: GetMessage hands out WM_QUIT only once the
    // queue holds nothing else.
    script.Do([](HWND) { PostQuitMessage(7); });
    script.Start();
    EXPECT_EQ(CaptureKey(Request(owner.hwnd(), KeyScheme::xbox)), nullptr);
    EXPECT_FALSE(script.gave_up()) << "the quit request itself ended the capture";
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
    // The main loop still finds the quit request, with its exit code.
    MSG msg{};
    bool quit = false;
    // Empties the queue without waiting, so a lost quit request fails the check below and does not
    // block.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quit = true;
            EXPECT_EQ(msg.wParam, 7u);
            break;
        }
    }
    EXPECT_TRUE(quit);
}

// A capture that outlives its script is closed after a bounded wait, so such a test fails
// instead of hanging.
TEST_F(KeyCapture, TheScriptClosesADialogLeftOpenAfterItsLastStep) {
    CaptureScript script(owner.hwnd());
    script.Key(0x7C);  // F13: refused, the dialog stays
    script.Start();
    EXPECT_EQ(CaptureKey(Request(owner.hwnd(), KeyScheme::xbox)), nullptr);
    EXPECT_TRUE(script.gave_up());
    // One record before F13 and one more after it, which shows that the dialog was still open with
    // the refusal.
    ASSERT_EQ(script.seen().size(), 2u);
    EXPECT_EQ(script.seen()[1].text, Refused(L"That key cannot be used."));
    EXPECT_EQ(FindCaptureDialog(), nullptr);
}

}  // namespace
