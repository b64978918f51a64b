// A page taller than the screen: the window stays inside the monitor's work area and the page
// rows scroll between the fixed title, navigation, status line and bottom bar.

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/layout.h"
#include "app/window_state.h"
#include "window_fixture.h"

namespace {

constexpr int kSettings = 60;

// Sixty settings of every kind on one page, each with a note, and a short second page.
std::string LongPageManifest() {
    std::string text = "[game]\ntitle=Long page\nexe=game.exe\n";
    for (int i = 0; i < kSettings; ++i) {
        const std::string n = std::to_string(i);
        text += "[setting.s" + n + "]\ngroup=Everything\nlabel=Setting " + n + "\nhelp=What setting " + n +
                " does.\nenv=S" + n + "\n";
        const char* kinds[] = {"type=bool\n", "type=choice\nchoices=a|b|c\n", "type=int\nmin=0\nmax=9\n", ""};
        text += kinds[i % 4];
    }
    text += "[setting.other]\ngroup=Short\nenv=OTHER\n";
    return text;
}

int S(int units, int dpi) {
    return MulDiv(units, dpi, 96);
}

RECT WorkArea(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

class WindowScroll : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_TRUE(window_.Open(folder_.Write(L"launcher.ini", LongPageManifest()))) << window_.error();
        dpi_ = GetParam();
        if (dpi_ != 96) {
            RECT suggested{};
            GetWindowRect(window_.hwnd(), &suggested);
            SendMessageW(window_.hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi_, dpi_),
                         reinterpret_cast<LPARAM>(&suggested));
        }
        ASSERT_EQ(static_cast<int>(GetDpiForWindow(window_.hwnd())), 96) << "the test prefix runs at 96 DPI";
    }

    HWND Setting(int i) const { return window_.Child(kIdSettingBase + i); }
    HWND Bar() const { return window_.Child(kIdPageScroll); }
    int BandTop() const { return S(78, dpi_); }
    // The bottom bar starts 8 + 28 units below the band.
    int BandBottom() const { return window_.Rect(kIdPlay).top - S(8 + 28, dpi_); }

    bool FullyShown(HWND control) const {
        const RECT r = window_.Rect(control);
        return r.top >= BandTop() && r.bottom <= BandBottom();
    }

    // Every control and note of the page is wholly inside the band or out of sight above the
    // window, never across the title, the status line or the bottom bar.
    void ExpectPageInsideBand() const {
        int shown = 0;
        for (int i = 0; i < kSettings; ++i) {
            for (HWND part : {Setting(i), GetWindow(Setting(i), GW_HWNDNEXT)}) {
                const RECT r = window_.Rect(part);
                if (FullyShown(part))
                    ++shown;
                else
                    EXPECT_LE(r.bottom, 0) << "setting " << i;
            }
        }
        EXPECT_GT(shown, 10);
    }

    // What must never move: title, navigation, status line and the bottom bar.
    std::vector<RECT> FixedParts() const {
        std::vector<RECT> rects;
        for (int id : {kIdNavigation, kIdPlay, kIdSave, kIdReset, kIdOpenLog, kIdOpenFolder})
            rects.push_back(window_.Rect(id));
        HWND title = GetWindow(window_.hwnd(), GW_CHILD);  // created first
        rects.push_back(window_.Rect(title));
        return rects;
    }

    IniTempFolder folder_;
    TestWindow window_;
    int dpi_ = 96;
};

TEST_P(WindowScroll, WindowFitsTheWorkAreaWithPlayAndSaveInside) {
    RECT frame{};
    GetWindowRect(window_.hwnd(), &frame);
    EXPECT_TRUE(Inside(frame, WorkArea(window_.hwnd())))
        << frame.left << "," << frame.top << " " << frame.right << "," << frame.bottom;
    const SIZE client = window_.ClientSize();
    const RECT client_rect{0, 0, client.cx, client.cy};
    for (int id : {kIdPlay, kIdSave}) {
        EXPECT_TRUE(Inside(window_.Rect(id), client_rect)) << id;
        EXPECT_TRUE(IsShown(window_.Child(id))) << id;
    }
    // The page really is taller than the band: its last row waits out of sight.
    EXPECT_FALSE(FullyShown(Setting(kSettings - 1)));
    EXPECT_LE(window_.Rect(Setting(kSettings - 1)).bottom, 0);
}

TEST_P(WindowScroll, TheLongPageHasAScrollBarAtItsRightEdge) {
    ASSERT_NE(Bar(), nullptr);
    EXPECT_TRUE(IsShown(Bar()));
    const RECT bar = window_.Rect(Bar());
    EXPECT_EQ(bar.right, S(720 - 16, dpi_));
    EXPECT_EQ(bar.top, BandTop());
    EXPECT_EQ(bar.bottom, BandBottom());
    // The rows make room for it.
    EXPECT_LE(window_.Rect(Setting(3)).right, bar.left);
    ExpectPageInsideBand();
}

TEST_P(WindowScroll, FocusScrollsTheRowIntoViewAndBack) {
    const std::vector<RECT> fixed = FixedParts();
    ASSERT_FALSE(FullyShown(Setting(kSettings - 1)));
    SetFocus(Setting(kSettings - 1));
    EXPECT_TRUE(FullyShown(Setting(kSettings - 1)));
    EXPECT_FALSE(FullyShown(Setting(0)));
    ExpectPageInsideBand();
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_POS | SIF_RANGE | SIF_PAGE;
    GetScrollInfo(Bar(), SB_CTL, &info);
    EXPECT_EQ(info.nPos + static_cast<int>(info.nPage), info.nMax + 1) << "scrolled to the bottom";

    SetFocus(Setting(0));
    EXPECT_TRUE(FullyShown(Setting(0)));
    EXPECT_EQ(window_.Rect(Setting(0)).top, BandTop());
    ExpectPageInsideBand();
    const std::vector<RECT> after = FixedParts();
    for (std::size_t i = 0; i < fixed.size(); ++i)
        EXPECT_TRUE(EqualRect(&fixed[i], &after[i])) << "fixed part " << i << " moved";
}

TEST_P(WindowScroll, TabReachesTheLastSettingInView) {
    SetFocus(Setting(kSettings - 12));
    for (int step = 0; step < 40 && GetFocus() != Setting(kSettings - 1); ++step) {
        PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
        window_.Pump();
        ASSERT_TRUE(FullyShown(GetFocus())) << "step " << step;
    }
    EXPECT_EQ(GetFocus(), Setting(kSettings - 1));
}

TEST_P(WindowScroll, TheWheelOverThePageScrollsIt) {
    const std::vector<RECT> fixed = FixedParts();
    const RECT first = window_.Rect(Setting(0));
    POINT over{first.left + 5, first.top + 5};
    ClientToScreen(window_.hwnd(), &over);
    SendMessageW(window_.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
                 MAKELPARAM(over.x, over.y));
    const RECT moved = window_.Rect(Setting(0));
    EXPECT_LT(moved.top, first.top);
    ExpectPageInsideBand();
    SendMessageW(window_.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(over.x, over.y));
    EXPECT_EQ(window_.Rect(Setting(0)).top, first.top);
    const std::vector<RECT> after = FixedParts();
    for (std::size_t i = 0; i < fixed.size(); ++i)
        EXPECT_TRUE(EqualRect(&fixed[i], &after[i])) << "fixed part " << i << " moved";
}

// Content that changes height re-flows the page: the scroll range follows and the rows in view
// still never cross the band's edges.
TEST_P(WindowScroll, ContentThatGrowsKeepsThePageInItsBand) {
    SetFocus(Setting(kSettings - 1));
    SCROLLINFO before{};
    before.cbSize = sizeof(before);
    before.fMask = SIF_RANGE;
    GetScrollInfo(Bar(), SB_CTL, &before);
    HWND note = GetWindow(Setting(0), GW_HWNDNEXT);
    std::wstring longer;
    for (int i = 0; i < 40; ++i)
        longer += L"A much longer note that wraps over many lines. ";
    SetWindowTextW(note, longer.c_str());
    LayoutWindow(window_.state());
    SCROLLINFO after = before;
    GetScrollInfo(Bar(), SB_CTL, &after);
    EXPECT_GT(after.nMax, before.nMax);
    ExpectPageInsideBand();
    SetFocus(Setting(1));
    EXPECT_TRUE(FullyShown(Setting(1)));
    SetFocus(Setting(kSettings - 1));
    EXPECT_TRUE(FullyShown(Setting(kSettings - 1)));
    ExpectPageInsideBand();
}

TEST_P(WindowScroll, APageThatFitsHasNoScrollBar) {
    SendMessageW(window_.Child(kIdNavigation), LB_SETCURSEL, 1, 0);
    window_.Command(kIdNavigation, LBN_SELCHANGE);
    ASSERT_NE(Bar(), nullptr);
    EXPECT_FALSE(IsShown(Bar()));
    // Back on the long page, the bar is back and the scroll position kept.
    SetFocus(Setting(0));
    SendMessageW(window_.Child(kIdNavigation), LB_SETCURSEL, 0, 0);
    window_.Command(kIdNavigation, LBN_SELCHANGE);
    EXPECT_TRUE(IsShown(Bar()));
}

INSTANTIATE_TEST_SUITE_P(Dpi, WindowScroll, ::testing::Values(96, 144),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "At" + std::to_string(info.param) + "Dpi";
                         });

// When every page fits, nothing of the scrolling exists: no bar, rows where they always were.
TEST(WindowScrollFits, ShortPagesAreLeftAsTheyWere) {
    IniTempFolder folder;
    TestWindow window;
    ASSERT_TRUE(window.Open(
        folder.Write(L"launcher.ini", "[game]\ntitle=Short\nexe=game.exe\n[setting.a]\nenv=A\nhelp=Help.\n")))
        << window.error();
    EXPECT_EQ(window.Child(kIdPageScroll), nullptr);
    EXPECT_EQ(window.Rect(kIdSettingBase).top, 78);
}

}  // namespace
