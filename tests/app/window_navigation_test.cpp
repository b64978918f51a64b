// The navigation list and the page the window opens on.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "window_fixture.h"

namespace {

std::vector<std::wstring> NavigationNames(const TestWindow& window) {
    HWND list = window.Child(100);
    std::vector<std::wstring> names;
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        std::wstring name(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
        name.resize(static_cast<std::size_t>(
            SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(name.data()))));
        names.push_back(name);
    }
    return names;
}

int CurrentPage(const TestWindow& window) {
    return static_cast<int>(SendMessageW(window.Child(100), LB_GETCURSEL, 0, 0));
}

struct NavigationCase {
    const char* name;
    std::string manifest;
    std::vector<std::wstring> pages;
};

class WindowNavigation : public testing::TestWithParam<NavigationCase> {};

TEST_P(WindowNavigation, ListsThePagesInOrder) {
    IniTempFolder folder;
    const std::wstring path = folder.Write(L"launcher.ini", GetParam().manifest);
    TestWindow window;
    ASSERT_TRUE(window.Open(path)) << window.error();
    EXPECT_EQ(NavigationNames(window), GetParam().pages);
}

const std::string kSettings =
    "[setting.scale]\ngroup=Graphics\ntype=int\nenv=S\n"
    "[setting.volume]\ngroup=Audio\ntype=int\nenv=V\n"
    "[setting.vsync]\ngroup=Graphics\ntype=bool\nenv=Y\n";

INSTANTIATE_TEST_SUITE_P(
    Manifests, WindowNavigation,
    testing::Values(NavigationCase{"Bare", "[game]\nexe=game.exe\n", {L"Launcher"}},
                    NavigationCase{"GroupsOnly",
                                   "[game]\nexe=game.exe\n" + kSettings,
                                   {L"Graphics", L"Audio", L"Launcher"}},
                    NavigationCase{"Everything",
                                   "[game]\nexe=game.exe\n[setup]\n[saves]\ndir=saves\n" + kSettings,
                                   {L"Setup", L"Graphics", L"Audio", L"Saves", L"Launcher"}},
                    NavigationCase{"SetupAndSaves",
                                   "[game]\nexe=game.exe\n[step.build]\ncommand=make\n[saves]\ndir=s\n",
                                   {L"Setup", L"Saves", L"Launcher"}}),
    [](const testing::TestParamInfo<NavigationCase>& info) { return info.param.name; });

TEST(WindowNavigation, SelectingAnItemShowsItsPageOnly) {
    IniTempFolder folder;
    const std::wstring path = folder.Write(L"launcher.ini", "[game]\nexe=game.exe\n" + kSettings);
    TestWindow window;
    ASSERT_TRUE(window.Open(path)) << window.error();
    HWND scale = window.Child(1000);   // Graphics
    HWND volume = window.Child(1001);  // Audio
    HWND extra_args = window.Child(105);
    ASSERT_EQ(CurrentPage(window), 0);
    EXPECT_TRUE(IsShown(scale));
    EXPECT_FALSE(IsShown(volume));

    SendMessageW(window.Child(100), LB_SETCURSEL, 1, 0);
    window.Command(100, LBN_SELCHANGE);
    EXPECT_FALSE(IsShown(scale));
    EXPECT_TRUE(IsShown(volume));
    EXPECT_FALSE(IsShown(extra_args));

    SendMessageW(window.Child(100), LB_SETCURSEL, 2, 0);
    window.Command(100, LBN_SELCHANGE);
    EXPECT_TRUE(IsShown(extra_args));
    EXPECT_FALSE(IsShown(volume));
}

struct FirstPageCase {
    const char* name;
    bool built;            // the game executable exists, so setup is done
    std::string user_ini;  // empty: no user settings file
    int page;
};

class WindowFirstPage : public testing::TestWithParam<FirstPageCase> {};

TEST_P(WindowFirstPage, OpensOnTheRightPage) {
    IniTempFolder folder;
    const std::wstring path = folder.Write(
        L"launcher.ini", "[game]\nexe=game.exe\n[setup]\ngame_dir=game\n[saves]\ndir=saves\n" + kSettings);
    if (GetParam().built)
        folder.Write(L"game.exe", "MZ");
    if (!GetParam().user_ini.empty())
        folder.Write(L"launcher.user.ini", GetParam().user_ini);
    TestWindow window;
    ASSERT_TRUE(window.Open(path)) << window.error();
    EXPECT_EQ(CurrentPage(window), GetParam().page);
}

// Pages: Setup 0, Graphics 1, Audio 2, Saves 3, Launcher 4.
INSTANTIATE_TEST_SUITE_P(
    States, WindowFirstPage,
    testing::Values(FirstPageCase{"SetupNeeded", false, "[launcher]\nextra_args=x\n", 0},
                    FirstPageCase{"FirstStart", true, "", 1},
                    FirstPageCase{"NoLauncherKeys", true, "[settings]\nscale=2\n[launcher]\n", 1},
                    FirstPageCase{"SavedBefore", true, "[launcher]\nclose_on_launch=0\n", 4}),
    [](const testing::TestParamInfo<FirstPageCase>& info) { return info.param.name; });

TEST(WindowSetupPage, ShowsTheStepsAndTheGameCopyNote) {
    IniTempFolder folder;
    const std::wstring path =
        folder.Write(L"launcher.ini",
                     "[game]\nexe=build\\game.exe\n[setup]\ngame_dir=game\ngame_check=default.xbe\n"
                     "game_label=Your Lanternfall disc\n"
                     "[step.configure]\nlabel=Configure\ncommand=cmake .\n"
                     "[step.build]\ncommand=ninja\n");
    TestWindow window;
    ASSERT_TRUE(window.Open(path)) << window.error();
    // The step list is the static after the game-copy row's note.
    HWND note = GetWindow(window.Child(112), GW_HWNDNEXT);
    HWND steps = GetWindow(note, GW_HWNDNEXT);
    EXPECT_EQ(TextOf(note),
              L"Your Lanternfall disc: an .iso disc image, or a folder with the extracted disc.");
    EXPECT_EQ(TextOf(steps),
              L"\u25CB   Check the required tools\r\n\u25CB   Bring in the game files (game)\r\n"
              L"\u25CB   Configure\r\n\u25CB   build");
    EXPECT_EQ(TextOf(window.Child(113)), L"Run setup");
    EXPECT_FALSE(IsWindowEnabled(window.Child(114)));
    EXPECT_EQ(window.Status(),
              L"Not set up yet: choose your game copy on the Setup page and press Run setup.");

    SendMessageW(window.hwnd(), 0x8004 /* step state */, 3, 3 /* skipped */);
    EXPECT_EQ(TextOf(steps),
              L"\u25CB   Check the required tools\r\n\u25CB   Bring in the game files (game)\r\n"
              L"\u25CB   Configure\r\n\u2013   build  (skipped: already done)");
    SendMessageW(window.hwnd(), 0x8004, 9, 2);  // out of range: nothing changes
    EXPECT_EQ(TextOf(steps).substr(0, 1), L"\u25CB");
}

TEST(WindowSetupPage, AFinishedSetupShowsEveryStepDone) {
    IniTempFolder folder;
    const std::wstring path = folder.Write(
        L"launcher.ini", "[game]\nexe=game.exe\n[setup]\n[step.build]\nlabel=Build\ncommand=make\n");
    folder.Write(L"game.exe", "MZ");
    TestWindow window;
    ASSERT_TRUE(window.Open(path)) << window.error();
    EXPECT_EQ(TextOf(window.Child(113)), L"Set up again\u2026");
    HWND steps = GetWindow(window.Child(115), GW_HWNDPREV);
    EXPECT_EQ(TextOf(steps),
              L"\u2714   Check the required tools\r\n\u2714   Game files (not needed)\r\n\u2714   Build");
    EXPECT_EQ(TextOf(window.Child(115)).substr(0, 51),
              L"Setup is done: the game is built and ready to play.");
    EXPECT_EQ(window.Child(110), nullptr);  // no game_dir: no game-copy row
}

}  // namespace
