// Where the layout puts every control, at 96 and 144 DPI.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/pages/setup_page.h"
#include "startup_process.h"
#include "window_fixture.h"

namespace {

// Fourteen rows on one page, more than the Launcher page needs, so that page sets the height.
std::string LayoutManifest() {
    // Control ids follow the order of these sections: alpha is setting 0 and gets id 1000, gamma
    // is setting 2 and gets 1002, while the key setting delta, number 3, is looked up as 5003.
    // Inserting or moving a section shifts the ids and rows in kVideoPage.
    std::string text =
        "[game]\ntitle=Layout\nexe=game.exe\n"
        "[setting.alpha]\ngroup=Video\nlabel=Alpha\nenv=A\n"
        "[setting.beta]\ngroup=Video\nlabel=Beta\ntype=bool\nenv=B\n"
        "[setting.gamma]\ngroup=Video\nlabel=Gamma\ntype=choice\nchoices=x|y\nenv=C\n"
        "[setting.delta]\ngroup=Video\nlabel=Delta\ntype=key\ndefault=Space\nenv=D\n";
    // Settings 4 to 13 bring the count to fourteen. The last one has id 1013 and starts at 78 + 34
    // * 13 = 520. Changing the upper limit also moves the status line, the button row and the
    // expected client height.
    for (int i = 4; i < 14; ++i)
        text += "[setting.row" + std::to_string(i) + "]\ngroup=Video\nenv=R" + std::to_string(i) + "\n";
    return text;
}

// One control's expected place, kept in unscaled units so that the same table serves both DPIs.
// ExpectLayout scales each number when it compares.
struct Expected {
    const char* what;
    int id;
    int x, y, width, height;  // 96-DPI units; height -1: not checked (a combo box's closed height)
};

// The page of LayoutManifest: row i starts at 78 + 34 i.
const std::vector<Expected> kVideoPage = {
    {"alpha edit", 1000, 394, 78, 310, 24},
    {"beta checkbox", 1001, 186, 112, 518, 24},
    {"gamma combo", 1002, 394, 146, 310, -1},
    {"delta binding box", 5003, 394, 180, 310, 24},
    {"last row", 1013, 394, 520, 310, 24},
    {"navigation", 100, 16, 78, 150, 476},
    {"reset", 102, 16, 590, 136, 30},
    {"open folder", 104, 296, 590, 96, 30},
    {"open log", 103, 400, 590, 96, 30},
    {"save", 101, 504, 590, 96, 30},
    {"play", 1, 608, 590, 96, 30},
};

// MulDiv rounds to the nearest integer instead of cutting off. At 96 DPI units equal pixels; at
// 144 a width of 310 becomes 465.
int S(int units, int dpi) {
    return MulDiv(units, dpi, 96);
}

// Checks the controls by id first, then those without a known id through their neighbours. An
// ASSERT in here leaves only this helper, so the calling test still goes on to its next statement.
void ExpectLayout(const TestWindow& window, int dpi) {
    for (const Expected& e : kVideoPage) {
        SCOPED_TRACE(std::string(e.what) + " at " + std::to_string(dpi) + " DPI");
        HWND control = window.Child(e.id);
        // Without the window there is no rectangle to compare, so a missing control ends the whole
        // helper and not just this row.
        ASSERT_NE(control, nullptr);
        const RECT r = window.Rect(control);
        EXPECT_EQ(r.left, S(e.x, dpi));
        EXPECT_EQ(r.top, S(e.y, dpi));
        EXPECT_EQ(r.right - r.left, S(e.width, dpi));
        if (e.height >= 0) {
            EXPECT_EQ(r.bottom - r.top, S(e.height, dpi));
        }
    }
    // Labels sit 4 units below their control's top, in the left column.
    HWND alpha_label = GetWindow(window.Child(1000), GW_HWNDPREV);
    // The label is reached as the sibling directly before its edit, so a control created between
    // the two would break the lookup. It ends at 186 + 200 = 386, which leaves 8 units before the
    // edit at 394.
    const RECT label = window.Rect(alpha_label);
    EXPECT_EQ(label.left, S(186, dpi));
    EXPECT_EQ(label.top, S(82, dpi));
    EXPECT_EQ(label.right - label.left, S(200, dpi));

    // Status line, then the title and subtitle, found by creation order.
    HWND status = GetWindow(window.Child(102), GW_HWNDPREV);
    // The status line is the sibling before the reset button. Its top follows from the rows: 78 +
    // 14 * 34 = 554, plus 8 gives 562. Its width is the client width without a margin of 16 on
    // both sides, 720 - 32 = 688.
    const RECT s = window.Rect(status);
    EXPECT_EQ(s.left, S(16, dpi));
    EXPECT_EQ(s.top, S(562, dpi));
    EXPECT_EQ(s.right - s.left, S(688, dpi));
    // Two steps back from the navigation list: first the subtitle, then the title. Creating them
    // in another order would swap the two checks.
    HWND subtitle = GetWindow(window.Child(100), GW_HWNDPREV);
    HWND title = GetWindow(subtitle, GW_HWNDPREV);
    EXPECT_EQ(window.Rect(title).top, S(16, dpi));
    EXPECT_EQ(window.Rect(title).bottom - window.Rect(title).top, S(30, dpi));
    EXPECT_EQ(window.Rect(subtitle).top, S(48, dpi));

    EXPECT_EQ(window.Rect(window.Child(2)).left, -100);  // the hidden Quit button, unscaled
    // The client size closes around the play button: 608 + 96 + 16 = 720 across and 590 + 30 + 16
    // = 636 down.
    EXPECT_EQ(window.ClientSize().cx, S(720, dpi));
    EXPECT_EQ(window.ClientSize().cy, S(636, dpi));

    // Fonts: 9, 8 and 15 points at this DPI.
    auto height = [](HWND control) {
        // Asks the control for the font it really uses. The zeroed LOGFONTW makes a control
        // without a font report 0, which fails the comparisons below.
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof(font), &font);
        return font.lfHeight;
    };
    // A negative lfHeight gives the character height without internal leading. Nine points are 9 *
    // 96 / 72 = 12 pixels, so -12 here, and -18 at 144 DPI. Eight points at 96 DPI round from
    // 10.67 to 11.
    EXPECT_EQ(height(window.Child(1000)), -MulDiv(9, dpi, 72));
    EXPECT_EQ(height(subtitle), -MulDiv(8, dpi, 72));
    EXPECT_EQ(height(title), -MulDiv(15, dpi, 72));
}

// Height of a static's text wrapped into `width` pixels in the static's own font.
int WrappedTextHeight(HWND control, int width) {
    // Measures the text independently of the layout code, so the result can be compared with the
    // height that the layout chose.
    const std::wstring text = TextOf(control);
    HDC dc = GetDC(control);
    // A fresh device context holds the default font, and measuring with that would give other line
    // breaks and heights. The old object goes back in before the context is released.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    // The right edge is the wrapping width on input; the bottom is filled in by DrawTextW.
    RECT r{0, 0, width, 0};
    // DT_CALCRECT only measures and draws nothing. DT_NOPREFIX counts an ampersand as an ordinary
    // character.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return r.bottom - r.top;
}

// Rows with notes: the note sits 2 units under its control, is 2 units taller than its text,
// and pushes the next row down.
void ExpectLauncherPage(const TestWindow& window, int dpi) {
    // Control 105 is the first row of the page, at the same left and top as the first row of the
    // Video page. The rows after it are checked relative to the height of its note.
    const RECT args = window.Rect(105);
    EXPECT_EQ(args.left, S(394, dpi));
    EXPECT_EQ(args.top, S(78, dpi));
    HWND args_note = GetWindow(window.Child(105), GW_HWNDNEXT);
    const RECT note = window.Rect(args_note);
    EXPECT_EQ(note.top, args.bottom + S(2, dpi));
    EXPECT_EQ(note.right - note.left, args.right - args.left);
    // The note's height depends on font metrics and wrapping, so it is measured here and has no
    // fixed number.
    EXPECT_EQ(note.bottom - note.top, WrappedTextHeight(args_note, note.right - note.left) + S(2, dpi));
    const RECT env = window.Rect(106);
    // The next row starts 78 + 24 + 10 = 112 units down plus the note's height. As the note begins
    // 2 units under its control, 8 units stay free below it.
    EXPECT_EQ(env.top, S(78 + 24 + 10, dpi) + (note.bottom - note.top));
    EXPECT_EQ(env.bottom - env.top, S(48, dpi));
    // Background row: three buttons at the right edge, the description before them.
    for (auto [id, x] : {std::pair{122, 380}, {123, 490}, {124, 600}}) {
        // The buttons are 110 units apart, 104 wide with a gap of 6. The last one ends at 600 +
        // 104 = 704, the client width less the margin of 16.
        const RECT button = window.Rect(id);
        EXPECT_EQ(button.left, S(x, dpi));
        EXPECT_EQ(button.right - button.left, S(104, dpi));
        EXPECT_EQ(button.bottom - button.top, S(26, dpi));
    }
    // The description ends at 186 + 188 = 374, again 6 units before the first button at 380.
    const RECT description = window.Rect(GetWindow(window.Child(122), GW_HWNDPREV));
    EXPECT_EQ(description.left, S(186, dpi));
    EXPECT_EQ(description.right - description.left, S(188, dpi));
    EXPECT_EQ(window.Rect(109).bottom - window.Rect(109).top, S(96, dpi));
}

TEST(WindowLayout, PlacesEveryControlAt96Dpi) {
    // Declared before the window and therefore destroyed after it, so the folder outlives the
    // window that was opened from its file.
    IniTempFolder folder;
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", LayoutManifest()))) << window.error();
    // Checked before any position, so that a prefix with another DPI fails with this message and
    // not with a long list of wrong rectangles.
    ASSERT_EQ(GetDpiForWindow(window.hwnd()), 96u) << "the test prefix runs at 96 DPI";
    ExpectLayout(window, 96);
    ExpectLauncherPage(window, 96);
}

// Sends the message directly, so the new layout is in place when SendMessageW returns. Going back
// to 96 at the end shows that the sizes are worked out from the units again and that no rounding
// or scaling adds up.
TEST(WindowLayout, ADpiChangeScalesEverything) {
    IniTempFolder folder;
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", LayoutManifest()))) << window.error();
    RECT suggested{};
    // This is the window's present rectangle, not one enlarged for 144 DPI. The expected client
    // width of 1080 therefore has to come from the layout itself.
    GetWindowRect(window.hwnd(), &suggested);
    SendMessageW(window.hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    ExpectLayout(window, 144);
    ExpectLauncherPage(window, 144);
    SendMessageW(window.hwnd(), WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&suggested));
    ExpectLayout(window, 96);
}

// Runs in a second copy of this program that Wine starts at 144 DPI (below).
TEST(WindowLayoutChild, PlacesEveryControlAtTheStartDpi) {
    // With no buffer the call returns the size needed, including the terminator: 2 for the value
    // "1", and 0 when the variable is not set. An ordinary run of all tests therefore skips this
    // one.
    if (GetEnvironmentVariableW(L"CORVANE_LAYOUT_CHILD", nullptr, 0) == 0)
        GTEST_SKIP() << "run by WindowLayout.StartedAt144Dpi";
    IniTempFolder folder;
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", LayoutManifest()))) << window.error();
    ASSERT_EQ(GetDpiForWindow(window.hwnd()), 144u);
    ExpectLayout(window, 144);
    ExpectLauncherPage(window, 144);
}

// Wine takes the DPI from the LogPixels value when a process starts.
TEST(WindowLayout, StartedAt144Dpi) {
    // The order matters: remember the registry value, write 144, run the child to its end, put the
    // old value back, and only then assert.
    HKEY desktop = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                            &desktop),
              ERROR_SUCCESS);
    DWORD old_value = 0, size = sizeof(old_value), type = 0;
    // Whether the value existed is kept apart from its content, because a missing value has to be
    // deleted afterwards and not written back as 0.
    const bool had_value = RegQueryValueExW(desktop, L"LogPixels", nullptr, &type,
                                            reinterpret_cast<BYTE*>(&old_value), &size) == ERROR_SUCCESS;
    const DWORD dpi = 144;
    RegSetValueExW(desktop, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof(dpi));

    wchar_t self[1040] = {};
    GetModuleFileNameW(nullptr, self, 1040);
    // The child test looks for this variable, so it must be set before Start. It is removed again
    // right afterwards, so that this process does not count as a child run.
    SetEnvironmentVariableW(L"CORVANE_LAYOUT_CHILD", L"1");
    LauncherProcess child;
    // The filter names only the child suite. Without it the second process would run this test too
    // and start a third.
    const bool started = child.Start({L"--gtest_filter=WindowLayoutChild.*"}, false, self);
    SetEnvironmentVariableW(L"CORVANE_LAYOUT_CHILD", nullptr);
    // A hung child is ended by `child` going out of scope; the test then fails on `ended`.
    const bool ended = started && child.WaitForExit(60000);
    // The 1 only fills the variable when there is no exit code to read; the two ASSERTs below then
    // stop the test before it is compared.
    const DWORD code = ended ? child.ExitCode() : 1;
    if (had_value)
        RegSetValueExW(desktop, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_value),
                       sizeof(old_value));
    else
        RegDeleteValueW(desktop, L"LogPixels");
    RegCloseKey(desktop);
    // The assertions wait until the registry is restored, because a failing ASSERT returns at once
    // and would leave 144 behind for later processes.
    ASSERT_TRUE(started);
    ASSERT_TRUE(ended) << "the child run at 144 DPI did not end within a minute";
    EXPECT_EQ(code, 0u) << "the layout at 144 DPI failed in the child run (its output is above)";
}

TEST(WindowLayout, APadPositionWidensTheWindow) {
    IniTempFolder folder;
    TestWindow window;
    ASSERT_TRUE(
        window.Open(folder.Write(L"launcher.ini",
                                 "[game]\nexe=game.exe\n"
                                 "[setting.jump]\ngroup=Controls\ntype=key\ndefault=Space\npad=a\nenv=J\n"
                                 "[setting.use]\ngroup=Controls\ntype=key\ndefault=E\nenv=U\n")))
        << window.error();
    EXPECT_EQ(window.ClientSize().cx, 900);
    // The pad is found by its window class among the main window's direct children.
    HWND pad = FindWindowExW(window.hwnd(), nullptr, L"CorvanePad", nullptr);
    ASSERT_NE(pad, nullptr);
    const RECT r = window.Rect(pad);
    EXPECT_EQ(r.left, 186);
    EXPECT_EQ(r.top, 78);
    EXPECT_EQ(r.right - r.left, 900 - 16 - 186);
    EXPECT_EQ(r.bottom - r.top, 380);
    // GetDlgItem searches direct children only, so finding 5000 under the pad and not under the
    // main window shows which of them is the parent.
    EXPECT_NE(GetDlgItem(pad, 5000), nullptr) << "the binding box sits on the pad widget";
    EXPECT_EQ(window.Child(5000), nullptr);
    // The setting without a pad position gets an ordinary row below the widget and its note.
    const RECT note = window.Rect(GetWindow(pad, GW_HWNDNEXT));
    EXPECT_EQ(note.top, 78 + 380 + 2);
    // The same spacing as on the Launcher page: the note begins 2 units below the widget, and the
    // next row 8 units below the note.
    EXPECT_EQ(window.Rect(5001).top, 78 + 380 + 10 + (note.bottom - note.top));
    EXPECT_EQ(window.Rect(1).left, 900 - 16 - 96);
}

TEST(WindowLayout, GrowsToTheTallestPage) {
    // Forty times 48 characters make one paragraph of 1920 characters without a line break, so its
    // height comes from wrapping alone.
    std::string intro;
    for (int i = 0; i < 40; ++i)
        intro += "A long introduction that wraps over many lines. ";
    IniTempFolder folder;
    TestWindow window;
    ASSERT_TRUE(
        window.Open(folder.Write(L"launcher.ini", "[game]\nexe=game.exe\n[setup]\nintro=" + intro + "\n")))
        << window.error();
    HWND run_setup = window.Child(113);
    const RECT button = window.Rect(run_setup);
    const RECT status = window.Rect(GetWindow(window.Child(102), GW_HWNDPREV));
    // The same distances as under the rows of the Video page, where the last control ends at 544
    // and the status line starts at 544 + 10 + 8 = 562.
    EXPECT_EQ(status.top, button.bottom + 10 + 8) << "the Setup page is the tallest and sets the height";
    EXPECT_EQ(window.ClientSize().cy, status.top + 28 + 30 + 16);
    EXPECT_GT(window.Rect(window.Child(115)).top, 78 + 24 * 3) << "the wrapped intro pushes the rows down";
}

TEST(WindowLayout, NeverShorterThanTheNavigationItems) {
    std::string manifest = "[game]\nexe=game.exe\n";
    // Each setting has a group of its own, so the pages stay short while the list grows to 21
    // items: the twenty groups and one more.
    for (int i = 0; i < 20; ++i)
        manifest +=
            "[setting.s" + std::to_string(i) + "]\ngroup=Page " + std::to_string(i) + "\ntype=bool\nenv=S\n";
    IniTempFolder folder;
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", manifest))) << window.error();
    const RECT list = window.Rect(100);
    EXPECT_EQ(list.bottom - list.top, 28 * 21);
    // The list is 28 * 21 = 588 high, and the client height is 78 + 588 + 36 + 30 + 16 = 748. The
    // 36 is the gap of 8 above the status line plus the 28 from there to the buttons.
    EXPECT_EQ(window.ClientSize().cy, 78 + 28 * 21 + 36 + 30 + 16);
}

TEST(WindowLayout, TheProgressRowTakesItsHeightFromTheLog) {
    IniTempFolder folder;
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", "[game]\nexe=game.exe\n[setup]\ngame_dir=game\n")))
        << window.error();
    HWND progress = window.Child(116);
    HWND log = window.Child(115);
    // The idle positions are taken before the run starts, as the later checks compare with them.
    const RECT log_idle = window.Rect(log);
    const RECT button_idle = window.Rect(113);
    const SIZE client_idle = window.ClientSize();
    EXPECT_EQ(window.Rect(progress).bottom - window.Rect(progress).top, 0);
    EXPECT_FALSE(IsShown(progress));
    EXPECT_EQ(log_idle.bottom - log_idle.top, 170);

    SetSetupRunning(window.state(), true);
    const RECT bar = window.Rect(progress);
    EXPECT_TRUE(IsShown(progress));
    EXPECT_EQ(bar.top, log_idle.top);
    EXPECT_EQ(bar.bottom - bar.top, 16);
    // The log gives up 34 units at its top and keeps its bottom, so it shrinks from 170 to 136 and
    // nothing below it has to move.
    EXPECT_EQ(window.Rect(log).top, log_idle.top + 34);
    EXPECT_EQ(window.Rect(log).bottom, log_idle.bottom);
    EXPECT_EQ(window.Rect(113).top, button_idle.top) << "the page keeps its height";
    EXPECT_EQ(window.ClientSize().cy, client_idle.cy);
    EXPECT_FALSE(IsWindowEnabled(window.Child(113)));
    EXPECT_TRUE(IsWindowEnabled(window.Child(114)));
    EXPECT_FALSE(IsWindowEnabled(window.Child(1)));

    // Another page hides the bar; coming back shows it again.
    SendMessageW(window.Child(100), LB_SETCURSEL, 1, 0);
    // LB_SETCURSEL changes the selection without notifying the parent, so the test sends
    // LBN_SELCHANGE itself to make the page switch.
    window.Command(100, LBN_SELCHANGE);
    EXPECT_FALSE(IsShown(progress));
    SendMessageW(window.Child(100), LB_SETCURSEL, 0, 0);
    window.Command(100, LBN_SELCHANGE);
    EXPECT_TRUE(IsShown(progress));

    // Ending the run must undo both effects: the bar goes and the log gets its old top back.
    SetSetupRunning(window.state(), false);
    EXPECT_FALSE(IsShown(progress));
    EXPECT_EQ(window.Rect(log).top, log_idle.top);
    EXPECT_TRUE(IsWindowEnabled(window.Child(1)));
}

}  // namespace
