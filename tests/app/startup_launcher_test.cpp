// The built launcher run as its own process: error boxes, the report options, one launcher
// per game title, and --play.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/startup.h"
#include "launch/preview.h"
#include "launch/start_game.h"
#include "manifest/manifest.h"
#include "manifest/settings.h"
#include "manifest/user_settings.h"
#include "startup_process.h"
#include "support/test_paths.h"

namespace {

constexpr wchar_t kNoManifestMessage[] =
    L"No launcher.ini was found next to the launcher or in any parent folder.\n\n"
    L"Pass one with --manifest <path>.";

// A title no other test or launcher on this machine uses.
std::wstring UniqueTitle(const std::wstring& what) {
    static int next = 0;
    return L"Startup " + what + L" " + std::to_wstring(GetCurrentProcessId()) + L"." +
           std::to_wstring(next++);
}

// A manifest whose game is the demo game; its stdout log appears only if the game is started.
std::wstring GameManifest(const std::wstring& title, const std::wstring& extra = L"") {
    return L"[game]\r\ntitle=" + title + L"\r\nexe=" + BuiltProgram(L"demo-game.exe") +
           L"\r\nstdout_log=game-out.log\r\nconsole=0\r\n" + extra;
}

// Wine hands the foreground and the restore over asynchronously, partly through this thread's
// own activation messages for the window it covered the first one with: wait a bounded moment
// for `done` with this thread's queue pumped. True once it holds.
bool SettlesWithin(DWORD limit_ms, bool (*done)(HWND), HWND window) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        if (done(window))
            return true;
        if (GetTickCount() - start >= limit_ms)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

bool FirstWindowInFront(HWND window) {
    return !IsIconic(window) && GetForegroundWindow() == GetLastActivePopup(window);
}

std::wstring ExpectedLoadError(const std::wstring& path) {
    Manifest manifest;
    std::wstring error;
    EXPECT_FALSE(LoadManifest(path, manifest, error));
    return error;
}

// Waits for the launcher's error box, checks it and presses OK; the launcher must then exit 1.
void ExpectErrorBox(LauncherProcess& launcher, const std::wstring& caption, const std::wstring& text) {
    HWND box = launcher.WaitForWindow(L"#32770", caption);
    ASSERT_NE(box, nullptr) << "no message box captioned " << testing::PrintToString(caption);
    EXPECT_EQ(MessageBoxText(box), text);
    EXPECT_NE(MessageBoxIcon(box), nullptr);  // which icon: ErrorBox.ShowsTheErrorIcon
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(launcher.WaitForExit());
    EXPECT_EQ(launcher.ExitCode(), 1u);
}

TEST(LauncherErrors, NoManifestNextToTheLauncherOrAbove) {
    StartupScratch scratch;
    const std::wstring copy = scratch.Path(L"Game\\bin\\corvane.exe");
    scratch.Write(L"Game\\bin\\placeholder.txt", L"");
    ASSERT_TRUE(CopyFileW(BuiltProgram(L"corvane.exe").c_str(), copy.c_str(), FALSE));

    LauncherProcess launcher;
    ASSERT_TRUE(launcher.Start({}, false, copy));
    ExpectErrorBox(launcher, L"Corvane", kNoManifestMessage);
}

TEST(LauncherErrors, FoundNextToTheLauncher) {
    StartupScratch scratch;
    const std::wstring copy = scratch.Path(L"Game\\bin\\corvane.exe");
    scratch.Write(L"Game\\bin\\placeholder.txt", L"");
    scratch.Write(L"Game\\launcher.ini", L"[game]\r\ntitle=" + UniqueTitle(L"found") + L"\r\n");
    ASSERT_TRUE(CopyFileW(BuiltProgram(L"corvane.exe").c_str(), copy.c_str(), FALSE));

    // The manifest in the parent folder is found, and its fault is what the box shows.
    LauncherProcess launcher;
    ASSERT_TRUE(launcher.Start({}, false, copy));
    ExpectErrorBox(launcher, L"Corvane", ExpectedLoadError(scratch.Path(L"Game\\launcher.ini")));
}

TEST(LauncherErrors, ManifestThatCannotBeLoaded) {
    StartupScratch scratch;
    scratch.Write(L"no-exe\\launcher.ini", L"[game]\r\ntitle=" + UniqueTitle(L"no exe") + L"\r\n");
    scratch.Write(L"bad-keys\\launcher.ini",
                  GameManifest(UniqueTitle(L"keys"), L"[keys]\r\nnames=qwerty\r\n"));
    const std::wstring cases[] = {
        scratch.Path(L"missing\\launcher.ini"),
        scratch.Path(L"no-exe\\launcher.ini"),
        scratch.Path(L"bad-keys\\launcher.ini"),
    };
    for (const std::wstring& path : cases) {
        SCOPED_TRACE(testing::PrintToString(path));
        LauncherProcess launcher;
        ASSERT_TRUE(launcher.Start({L"--manifest", path}));
        ExpectErrorBox(launcher, L"Corvane", ExpectedLoadError(path));
    }
}

TEST(LauncherErrors, PlayWhenTheGameCannotStartShowsTheGameTitle) {
    StartupScratch scratch;
    const std::wstring title = UniqueTitle(L"no game");
    scratch.Write(L"launcher.ini", L"[game]\r\ntitle=" + title + L"\r\nexe=bin\\missing-game.exe\r\n");

    Manifest manifest;
    std::wstring error;
    ASSERT_TRUE(LoadManifest(scratch.Path(L"launcher.ini"), manifest, error))
        << testing::PrintToString(error);
    LoadUserSettings(manifest);
    ResolveAllFilters(manifest);
    ASSERT_EQ(StartGame(manifest, L"", error), nullptr);

    LauncherProcess launcher;
    ASSERT_TRUE(launcher.Start({L"--manifest", scratch.Path(L"launcher.ini"), L"--play"}));
    ExpectErrorBox(launcher, title, error);
}

TEST(LauncherReports, CheckPrintsOkOrTheErrorWithoutAWindow) {
    StartupScratch scratch;
    scratch.Write(L"good\\launcher.ini", GameManifest(UniqueTitle(L"check")));
    scratch.Write(L"bad\\launcher.ini", L"[game]\r\ntitle=x\r\n");
    struct Case {
        std::wstring path;
        std::wstring output;
        DWORD exit_code;
    };
    const Case cases[] = {
        {scratch.Path(L"good\\launcher.ini"), L"OK\r\n", 0},
        {scratch.Path(L"bad\\launcher.ini"), ExpectedLoadError(scratch.Path(L"bad\\launcher.ini")) + L"\r\n",
         1},
        {scratch.Path(L"none\\launcher.ini"),
         ExpectedLoadError(scratch.Path(L"none\\launcher.ini")) + L"\r\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.path));
        LauncherProcess launcher;
        // --play is there to show that --check never starts the game.
        ASSERT_TRUE(launcher.Start({L"--check", L"--manifest", c.path, L"--play"}, true));
        ASSERT_TRUE(launcher.WaitForExit()) << "the launcher waited for something (a window?)";
        EXPECT_EQ(launcher.ExitCode(), c.exit_code);
        EXPECT_EQ(launcher.Output(), c.output);
    }
    EXPECT_FALSE(scratch.Exists(L"good\\game-out.log"));

    // A relative --manifest path is taken from the launcher's current folder.
    LauncherProcess relative;
    ASSERT_TRUE(
        relative.Start({L"--check", L"--manifest", L"good\\launcher.ini"}, true, L"", scratch.Path()));
    ASSERT_TRUE(relative.WaitForExit());
    EXPECT_EQ(relative.ExitCode(), 0u);
    EXPECT_EQ(relative.Output(), L"OK\r\n");
}

TEST(LauncherReports, PrintLaunchShowsWhatPlayWouldRun) {
    StartupScratch scratch;
    const std::wstring path = scratch.Path(L"launcher.ini");
    scratch.Write(L"launcher.ini", GameManifest(UniqueTitle(L"print"),
                                                L"args=--fixed \"{root}\"\r\n"
                                                L"[env]\r\nSTARTUP_PROBE=on\r\n"));
    scratch.Write(L"launcher.user.ini", L"[launcher]\r\nextra_args=--from-user\r\n");

    Manifest manifest;
    std::wstring error;
    ASSERT_TRUE(LoadManifest(path, manifest, error)) << testing::PrintToString(error);
    LoadUserSettings(manifest);
    ResolveAllFilters(manifest);
    const std::wstring passthrough = L"a \"b c\" \"\"";
    const std::wstring expected = LaunchPreviewText(manifest, passthrough);
    ASSERT_NE(expected.find(L"\"b c\""), std::wstring::npos);

    LauncherProcess launcher;
    ASSERT_TRUE(launcher.Start({L"--print-launch", L"--manifest", path, L"--", L"a", L"b c", L""}, true));
    ASSERT_TRUE(launcher.WaitForExit());
    EXPECT_EQ(launcher.ExitCode(), 0u);
    EXPECT_EQ(launcher.Output(), expected + L"\r\n");
    EXPECT_FALSE(scratch.Exists(L"game-out.log"));
}

// Two launchers for the same title: the second hands over to the first and ends.
TEST(LauncherInstances, SecondLauncherBringsTheFirstForward) {
    StartupScratch scratch;
    const std::wstring title = UniqueTitle(L"one\\instance");
    scratch.Write(L"first\\launcher.ini", GameManifest(title));
    // Another manifest with the same title shares the instance.
    scratch.Write(L"second\\launcher.ini", GameManifest(title));

    LauncherProcess first;
    ASSERT_TRUE(first.Start({L"--manifest", scratch.Path(L"first\\launcher.ini")}));
    HWND window = first.WaitForWindow(L"Corvane", WindowTitle(title));
    ASSERT_NE(window, nullptr) << "the first launcher showed no window";
    // Start-up gives the focus to Play (control id 1) once the window shows.
    GUITHREADINFO gui = {};
    gui.cbSize = sizeof(gui);
    ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &gui));
    EXPECT_EQ(GetParent(gui.hwndFocus), window);
    EXPECT_EQ(GetDlgCtrlID(gui.hwndFocus), 1);

    // Every later launcher only hands over and ends with 0 (with --play it starts no game
    // either): the first window is restored when minimised and comes to the front when
    // another window is in front of it.
    HWND cover = CreateWindowExW(0, L"STATIC", L"in front", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(cover, nullptr);
    struct HandOver {
        const char* name;
        bool minimised;
        bool play;
    };
    const HandOver hand_overs[] = {
        {"minimised", true, false},
        {"behind another window", false, false},
        {"minimised, with --play", true, true},
    };
    for (const HandOver& h : hand_overs) {
        SCOPED_TRACE(h.name);
        if (h.minimised) {
            ShowWindow(window, SW_MINIMIZE);
            ASSERT_TRUE(IsIconic(window));
        } else {
            ShowWindow(cover, SW_SHOW);
            SetForegroundWindow(cover);
            ASSERT_EQ(GetForegroundWindow(), cover);
        }
        std::vector<std::wstring> args = {L"--manifest", scratch.Path(L"second\\launcher.ini")};
        if (h.play) {
            args.push_back(L"--play");
        }
        LauncherProcess second;
        ASSERT_TRUE(second.Start(args));
        ASSERT_TRUE(second.WaitForExit());
        EXPECT_EQ(second.ExitCode(), 0u);
        SettlesWithin(5000, FirstWindowInFront, window);
        EXPECT_FALSE(IsIconic(window)) << "the first window was not restored";
        EXPECT_EQ(GetForegroundWindow(), GetLastActivePopup(window));
    }
    DestroyWindow(cover);
    EXPECT_FALSE(scratch.Exists(L"second\\game-out.log"));
    EXPECT_FALSE(scratch.Exists(L"first\\game-out.log"));

    EXPECT_EQ(WaitForSingleObject(first.Handle(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the first launcher ended";
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(first.WaitForExit());
    EXPECT_EQ(first.ExitCode(), 0u);
}

// The mutex is named after the title alone; a holder without a window (a launcher still
// starting) makes a new launcher give up after its search, with 0 and nothing started.
TEST(LauncherInstances, HeldMutexWithoutWindowStillEndsTheSecond) {
    StartupScratch scratch;
    const std::wstring title = UniqueTitle(L"mutex\\held");
    scratch.Write(L"launcher.ini", GameManifest(title));
    HANDLE mutex = CreateMutexW(nullptr, FALSE, MutexName(title).c_str());
    ASSERT_NE(mutex, nullptr);
    ASSERT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

    LauncherProcess launcher;
    ASSERT_TRUE(launcher.Start({L"--manifest", scratch.Path(L"launcher.ini"), L"--play"}));
    const bool ended = launcher.WaitForExit();
    CloseHandle(mutex);
    ASSERT_TRUE(ended);
    EXPECT_EQ(launcher.ExitCode(), 0u);
    EXPECT_FALSE(scratch.Exists(L"game-out.log"));
}

// The window is shown the way the program that started the launcher asked (a shortcut set to
// "Minimized", for one).
TEST(LauncherWindow, ShownWithTheShowCommandItWasStartedWith) {
    struct Case {
        WORD show_command;
        bool minimised;
    };
    const Case cases[] = {{SW_SHOWMINNOACTIVE, true}, {SW_SHOWNORMAL, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.show_command);
        StartupScratch scratch;
        const std::wstring title = UniqueTitle(L"show");
        scratch.Write(L"launcher.ini", GameManifest(title));

        LauncherProcess launcher;
        ASSERT_TRUE(
            launcher.Start({L"--manifest", scratch.Path(L"launcher.ini")}, false, L"", L"", c.show_command));
        HWND window = launcher.WaitForWindow(L"Corvane", WindowTitle(title));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(IsIconic(window) != FALSE, c.minimised);
        PostMessageW(window, WM_CLOSE, 0, 0);
        ASSERT_TRUE(launcher.WaitForExit());
        EXPECT_EQ(launcher.ExitCode(), 0u);
    }
}

TEST(LauncherPlay, StartsTheGameWithoutAWindow) {
    StartupScratch scratch;
    scratch.Write(L"launcher.ini", GameManifest(UniqueTitle(L"play")));

    LauncherProcess launcher;
    ASSERT_TRUE(
        launcher.Start({L"--manifest", scratch.Path(L"launcher.ini"), L"--play", L"--", L"--exit", L"3"}));
    ASSERT_TRUE(launcher.WaitForExit());
    EXPECT_EQ(launcher.ExitCode(), 0u);
    // The log is created when the game is started; the launcher does not wait for the game.
    EXPECT_TRUE(scratch.Exists(L"game-out.log"));
}

TEST(LauncherPlay, SetupStillNeededOpensTheWindowInstead) {
    StartupScratch scratch;
    const std::wstring title = UniqueTitle(L"setup");
    scratch.Write(L"launcher.ini", GameManifest(title,
                                                L"[setup]\r\ndone_when=never-built.txt\r\n"
                                                L"[step.build]\r\ncommand=echo build\r\n"));
    Manifest manifest;
    std::wstring error;
    ASSERT_TRUE(LoadManifest(scratch.Path(L"launcher.ini"), manifest, error))
        << testing::PrintToString(error);
    ASSERT_TRUE(IsSetupNeeded(manifest));

    LauncherProcess launcher;
    ASSERT_TRUE(launcher.Start({L"--manifest", scratch.Path(L"launcher.ini"), L"--play"}));
    HWND window = launcher.WaitForWindow(L"Corvane", WindowTitle(title));
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(scratch.Exists(L"game-out.log"));
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(launcher.WaitForExit());
    EXPECT_EQ(launcher.ExitCode(), 0u);
}

}  // namespace
