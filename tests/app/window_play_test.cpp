// Play from the window, the game-exit report, Esc and Enter, and the launch preview.

#include <string>

#include <gtest/gtest.h>

#include "app/pages/launcher_page.h"
#include "app/pages/setup_page.h"
#include "app/startup.h"
#include "app/window_state.h"
#include "base/errors.h"
#include "base/handles_win.h"
#include "base/text.h"
#include "startup_process.h"
#include "support/test_paths.h"
#include "window_fixture.h"

namespace {

// A copy of the stand-in game in the fixture folder, so no other test's game counts as the
// same executable already running.
bool CopyDemoGame(const IniTempFolder& folder) {
    return CopyFileW(BuiltProgram(L"demo-game.exe").c_str(), folder.PathOf(L"game.exe").c_str(), FALSE) !=
           FALSE;
}

TEST(WindowPlay, WithSetupNeededShowsTheSetupPage) {
    IniTempFolder folder;
    TestWindow window;
    ASSERT_TRUE(window.Open(
        folder.Write(L"launcher.ini", "[game]\nexe=game.exe\n[setup]\n[setting.a]\ngroup=Video\nenv=A\n")))
        << window.error();
    SendMessageW(window.Child(100), LB_SETCURSEL, 2, 0);  // Launcher
    window.Command(100, LBN_SELCHANGE);
    window.Command(1);
    EXPECT_EQ(SendMessageW(window.Child(100), LB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(IsShown(window.Child(113)));
    EXPECT_EQ(window.Status(), L"Set the game up first: choose your game copy and press Run setup.");
    EXPECT_EQ(GetFileAttributesW(folder.PathOf(L"launcher.user.ini").c_str()), INVALID_FILE_ATTRIBUTES)
        << "nothing is saved when nothing starts";
}

// The event a stand-in game started with --wait waits for; set when the test ends on any
// path, so a failed check never leaves the game waiting.
struct GameRelease {
    std::wstring name = L"CorvaneWindowPlay" + std::to_wstring(GetCurrentProcessId());
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    ~GameRelease() {
        if (event) {
            SetEvent(event);
            CloseHandle(event);
        }
    }
};

// Play, answering the error box a failed start would show, so a failure cannot hang the test.
// Returns the box's text, or "<no message box>".
std::wstring PressPlay(TestWindow& window, const std::wstring& title) {
    MessageBoxAnswerer answerer(title);
    window.Command(1);
    return answerer.text();
}

TEST(WindowPlay, RunsTheGameAndReportsItsExitCode) {
    IniTempFolder folder;
    ASSERT_TRUE(CopyDemoGame(folder)) << "demo-game.exe is built with the project (target demo-game)";
    GameRelease release;
    ASSERT_NE(release.event, nullptr);
    std::string event_utf8(release.name.begin(), release.name.end());
    TestWindow window;
    ASSERT_TRUE(
        window.Open(folder.Write(L"launcher.ini", "[game]\ntitle=Play test\nexe=game.exe\nargs=--wait " +
                                                      event_utf8 + " --exit -1\n")))
        << window.error();
    ASSERT_EQ(window.Status(), L"Ready");

    ASSERT_EQ(PressPlay(window, L"Play test"), L"<no message box>");
    const std::wstring running = window.Status();
    ASSERT_TRUE(StartsWith(running, L"Running (pid ")) << std::string(running.begin(), running.end());
    const DWORD pid = std::stoul(running.substr(13));
    EXPECT_GT(pid, 0u);
    EXPECT_EQ(running, L"Running (pid " + std::to_wstring(pid) + L")");
    EXPECT_FALSE(IsWindowEnabled(window.Child(1)));
    EXPECT_NE(StoredValue(folder.PathOf(L"launcher.user.ini"), L"launcher", L"show_console"), L"<absent>")
        << "Play saves first";

    EXPECT_EQ(PressPlay(window, L"Play test"), L"<no message box>") << "ignored while the game runs";
    EXPECT_EQ(window.Status(), running);

    SetEvent(release.event);
    EXPECT_TRUE(window.PumpUntil([&] { return StartsWith(window.Status(), L"Game exited"); }));
    EXPECT_EQ(window.Status(), L"Game exited with code -1 (0xFFFFFFFF)");
    EXPECT_TRUE(IsWindowEnabled(window.Child(1)));
}

TEST(WindowPlay, StartsWithTheValuesShownWhenTheyCannotBeSaved) {
    IniTempFolder folder;
    ASSERT_TRUE(CopyDemoGame(folder)) << "demo-game.exe is built with the project (target demo-game)";
    GameRelease release;
    ASSERT_NE(release.event, nullptr);
    std::string event_utf8(release.name.begin(), release.name.end());
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini",
                                         "[game]\ntitle=Unsaved test\nexe=game.exe\n"
                                         "user_settings=gone\\launcher.user.ini\n"
                                         "args=--wait " +
                                             event_utf8 + "\n")))
        << window.error();

    ASSERT_EQ(PressPlay(window, L"Unsaved test"), L"<no message box>");
    const std::wstring status = window.Status();
    ASSERT_TRUE(StartsWith(status, L"Running (pid ")) << std::string(status.begin(), status.end());
    const std::wstring pid = status.substr(13, status.find(L')') - 13);
    EXPECT_EQ(status, L"Running (pid " + pid + L"). The settings were not saved. Could not write " +
                          folder.PathOf(L"gone\\launcher.user.ini") + L": " +
                          SystemErrorText(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(IsWindowEnabled(window.Child(1))) << "the game runs";

    SetEvent(release.event);
    EXPECT_TRUE(window.PumpUntil([&] { return StartsWith(window.Status(), L"Game exited"); }));
    EXPECT_EQ(window.Status(), L"Game exited with code 0 (0x00000000)");
}

// Play when no thread can be started to watch the game: nothing would ever report its exit,
// so the window lets the game go, says so, and keeps Play enabled.
TEST(WindowPlay, AWatcherThatCannotStartLeavesTheGameAndPlayFree) {
    IniTempFolder folder;
    ASSERT_TRUE(CopyDemoGame(folder)) << "demo-game.exe is built with the project (target demo-game)";
    GameRelease release;
    ASSERT_NE(release.event, nullptr);
    std::string event_utf8(release.name.begin(), release.name.end());
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(
        L"launcher.ini", "[game]\ntitle=Unwatched\nexe=game.exe\nargs=--wait " + event_utf8 + "\n")))
        << window.error();
    struct NoThreads {
        static HANDLE Start(LPTHREAD_START_ROUTINE, void*) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    };
    window.state().start_watcher = NoThreads::Start;

    ASSERT_EQ(PressPlay(window, L"Unwatched"), L"<no message box>");
    const std::wstring status = window.Status();
    ASSERT_TRUE(StartsWith(status, L"Running (pid ")) << std::string(status.begin(), status.end());
    const std::wstring pid = status.substr(13, status.find(L')') - 13);
    EXPECT_EQ(status, L"Running (pid " + pid + L"). The launcher cannot watch for the game's exit: " +
                          SystemErrorText(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_TRUE(IsWindowEnabled(window.Child(1))) << "Play is free again";
    EXPECT_EQ(window.state().game_process, nullptr) << "the window keeps no handle of the game";

    const OwnedHandle game(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::stoul(pid))));
    ASSERT_TRUE(game);
    EXPECT_EQ(WaitForSingleObject(game.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the game still runs";
    SetEvent(release.event);
    EXPECT_EQ(WaitForSingleObject(game.Get(), 20000), static_cast<DWORD>(WAIT_OBJECT_0));
    window.Pump();
    EXPECT_EQ(window.Status(), status) << "no exit report comes";
}

TEST(WindowPlay, CloseOnLaunchLeavesNoWindow) {
    IniTempFolder folder;
    ASSERT_TRUE(CopyDemoGame(folder)) << "demo-game.exe is built with the project (target demo-game)";
    folder.Write(L"launcher.user.ini", "[launcher]\nclose_on_launch=1\n");
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", "[game]\ntitle=Close test\nexe=game.exe\n")))
        << window.error();
    EXPECT_EQ(PressPlay(window, L"Close test"), L"<no message box>");
    EXPECT_FALSE(window.alive());
}

TEST(WindowPlay, AFailedStartShowsTheReasonAndStaysIdle) {
    IniTempFolder folder;
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", "[game]\ntitle=Missing game\nexe=game.exe\n")))
        << window.error();
    const std::wstring status = window.Status();
    EXPECT_EQ(PressPlay(window, L"Missing game"), L"The game executable was not found:\n" +
                                                      folder.PathOf(L"game.exe") +
                                                      L"\n\nBuild the project first.");
    EXPECT_TRUE(window.alive());
    EXPECT_TRUE(IsWindowEnabled(window.Child(1)));
    EXPECT_EQ(window.Status(), status);
}

// Keys go through the same dialog-message rules as the launcher's own loop.
void PressKey(TestWindow& window, HWND target, WPARAM key) {
    SetForegroundWindow(window.hwnd());
    SetFocus(target);
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PostMessageW(target, WM_KEYUP, key, 0xC0000001);
    window.Pump();
}

TEST(WindowPlay, NothingStartsDuringASetupRun) {
    IniTempFolder folder;
    folder.Write(L"game.exe", "MZ");  // built, so Play would try to start it
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", "[game]\ntitle=Busy\nexe=game.exe\n[setup]\n")))
        << window.error();
    SetSetupRunning(window.state(), true);
    const std::wstring status = window.Status();
    // Enter asks for id 1 even when Play is disabled; so does a stray command.
    for (bool by_key : {true, false}) {
        MessageBoxAnswerer answerer(L"Busy");
        if (by_key)
            PressKey(window, window.Child(105), VK_RETURN);
        else
            window.Command(1);
        EXPECT_EQ(answerer.text(), L"<no message box>") << (by_key ? "Enter" : "command");
    }
    EXPECT_EQ(window.Status(), status);
    EXPECT_EQ(GetFileAttributesW(folder.PathOf(L"launcher.user.ini").c_str()), INVALID_FILE_ATTRIBUTES);
    SetSetupRunning(window.state(), false);
}

TEST(WindowKeys, EnterPlaysAndEscCloses) {
    IniTempFolder folder;
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", "[game]\nexe=game.exe\n[setup]\n")))
        << window.error();
    PressKey(window, window.Child(105) /* extra arguments */, VK_RETURN);
    EXPECT_EQ(window.Status(), L"Set the game up first: choose your game copy and press Run setup.");
    PressKey(window, window.Child(105), VK_ESCAPE);
    EXPECT_FALSE(window.alive());
}

// What --print-launch writes for a manifest, as text without the final line break.
std::wstring PrintLaunch(const std::wstring& manifest) {
    LauncherProcess launcher;
    if (!launcher.Start({L"--manifest", manifest, L"--print-launch", L"--", L"two words", L"last"}, true))
        return L"<not started>";
    if (!launcher.WaitForExit())
        return L"<still running after 30 s>";
    std::wstring text = launcher.Output();
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, L"\r\n") == 0)
        text.resize(text.size() - 2);
    return text;
}

TEST(WindowPreview, ShowsWhatPrintLaunchPrints) {
    IniTempFolder folder;
    const std::wstring manifest =
        folder.Write(L"launcher.ini",
                     "[game]\nexe=bin\\game.exe\nargs=--data "
                     "\"{root}\\data\"\nstdout_log=logs\\out.log\nstderr_log=logs\\err.log\n"
                     "[env]\nCORVANE_PREVIEW_A=1\n"
                     "[setting.scale]\ntype=int\ndefault=2\narg=--scale={value}\n"
                     "[setting.fast]\ntype=bool\ndefault=1\nenv=CORVANE_PREVIEW_FAST\n");
    folder.Write(L"launcher.user.ini",
                 "[settings]\nscale=3\n[launcher]\nextra_args=--user\nextra_env=CORVANE_PREVIEW_B=x\n");
    TestWindow window;
    ASSERT_TRUE(window.Open(manifest, QuoteArgument(L"two words") + L" last")) << window.error();
    const std::wstring preview = TextOf(window.Child(109));
    EXPECT_EQ(preview, PrintLaunch(manifest));
    EXPECT_NE(preview.find(L"--scale=3"), std::wstring::npos);

    // Every change refreshes it.
    SetWindowTextW(window.Child(1000), L"5");
    EXPECT_NE(TextOf(window.Child(109)).find(L"--scale=5"), std::wstring::npos);
    SetWindowTextW(window.Child(105), L"--other");
    EXPECT_NE(TextOf(window.Child(109)).find(L"--other"), std::wstring::npos);
    SendMessageW(window.Child(1001), BM_SETCHECK, BST_UNCHECKED, 0);
    window.Command(1001);
    EXPECT_EQ(TextOf(window.Child(109)).find(L"CORVANE_PREVIEW_FAST=1"), std::wstring::npos);
    window.Command(102);  // Reset to defaults
    EXPECT_NE(TextOf(window.Child(109)).find(L"--scale=2"), std::wstring::npos);
}

// A window that opens on another page writes the preview right after its first paint, or as
// soon as the Launcher page is shown, whichever comes first.
TEST(WindowPreview, WrittenAfterTheFirstPaintWhenTheWindowOpensElsewhere) {
    const std::string manifest_text =
        "[game]\nexe=bin\\game.exe\n[env]\nCORVANE_PREVIEW_A=1\n"
        "[setting.scale]\ngroup=Video\ntype=int\ndefault=2\narg=--scale={value}\n";
    for (const bool show_the_page : {false, true}) {
        SCOPED_TRACE(show_the_page ? "the Launcher page shown" : "left to the timer");
        IniTempFolder folder;
        const std::wstring manifest = folder.Write(L"launcher.ini", manifest_text);
        TestWindow window;
        ASSERT_TRUE(window.Open(manifest, QuoteArgument(L"two words") + L" last")) << window.error();
        ASSERT_EQ(SendMessageW(window.Child(100), LB_GETCURSEL, 0, 0), 0) << "the window opens on Video";
        if (show_the_page) {
            SendMessageW(window.Child(100), LB_SETCURSEL, 1, 0);
            window.Command(100, LBN_SELCHANGE);
        } else {
            EXPECT_TRUE(window.PumpUntil([&] { return !TextOf(window.Child(109)).empty(); }, 5000));
        }
        EXPECT_EQ(TextOf(window.Child(109)), PrintLaunch(manifest));
    }
}

}  // namespace
