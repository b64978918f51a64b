// --play through the real launcher executable: no window, the game started with the console
// and standard handles its kind and the user's options call for, and the launcher gone.
#include <string>

#include <gtest/gtest.h>

#include "base/handles_win.h"
#include "cli_run.h"
#include "launch/start_game.h"
#include "launch_game_fixture.h"
#include "support/ini_fixture.h"
#include "support/test_paths.h"

namespace {

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// A game project whose game signals `ready` once it has written its report. Its title is
// unique to the test, so no other launcher of the test run holds its single-instance mutex.
struct PlayProject {
    IniTempFolder folder;
    std::wstring title;
    std::wstring ready_name;
    OwnedHandle ready;

    PlayProject(GameBuild build, const std::string& game_keys, const std::string& user_keys, int serial) {
        const std::wstring tag = std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(serial);
        title = L"Corvane play test " + tag;
        ready_name = L"corvane-play-test-" + tag;
        ready = OwnedHandle(CreateEventW(nullptr, TRUE, FALSE, ready_name.c_str()));
        folder.MakeFolder(L"bin");
        const std::wstring program =
            BuiltProgram(build == GameBuild::Console ? L"demo-game.exe" : L"demo-game-gui.exe");
        CopyFileW(program.c_str(), GamePath().c_str(), FALSE);
        folder.Write(L"launcher.ini", "[game]\ntitle=" + Narrow(title) +
                                          "\nexe=bin\\game.exe\nargs=--out \"{root}\\report.txt\" --ready " +
                                          Narrow(ready_name) + " --env CORVANE_T_PLAY\n" + game_keys +
                                          "[env]\nCORVANE_T_PLAY=set by the manifest\n");
        if (!user_keys.empty())
            folder.Write(L"launcher.user.ini", "[launcher]\n" + user_keys);
    }
    std::wstring GamePath() const { return folder.PathOf(L"bin\\game.exe"); }

    // The game runs on after the launcher has gone: wait for its report, then for its end, so
    // the folder can be removed.
    bool WaitForGame() const {
        if (WaitForSingleObject(ready.Get(), 60000) != WAIT_OBJECT_0)
            return false;
        if (const DWORD pid = FindRunningInstance(GamePath())) {
            OwnedHandle game(OpenProcess(SYNCHRONIZE, FALSE, pid));
            if (game.Valid())
                WaitForSingleObject(game.Get(), 60000);
        }
        return true;
    }
};

TEST(LauncherPlay, StartsTheGameWithoutAWindowAndGivesItTheRightHandles) {
    struct Case {
        const char* name;
        GameBuild build;
        std::string game_keys;  // extra [game] lines
        std::string user_keys;  // [launcher] lines of the user settings file
        const wchar_t* stdin_kind;
        const wchar_t* stdout_kind;
        const wchar_t* stderr_kind;
        bool console_window;
    };
    // "char" is the null device; a windowed game without logs is given no handles at all.
    const Case cases[] = {
        {"console game, console shown, no logs", GameBuild::Console, "", "show_console=1\n", L"console",
         L"console", L"console", true},
        {"console game, console shown by the manifest's default, stdout log", GameBuild::Console,
         "stdout_log=logs\\out.log\n", "", L"console", L"file", L"console", true},
        {"console game, console shown, both logs", GameBuild::Console,
         "stdout_log=logs\\out.log\nstderr_log=logs\\err.log\n", "show_console=1\n", L"console", L"file",
         L"file", true},
        {"console game, console hidden by the manifest", GameBuild::Console, "console=0\n", "", L"char",
         L"char", L"char", false},
        {"console game, console hidden by the user", GameBuild::Console, "stderr_log=logs\\err.log\n",
         "show_console=0\n", L"char", L"char", L"file", false},
        {"windowed game, no logs", GameBuild::Windowed, "", "show_console=1\n", L"none", L"none", L"none",
         false},
        {"windowed game, stdout log", GameBuild::Windowed, "stdout_log=logs\\out.log\n", "", L"char", L"file",
         L"char", false},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlayProject project(c.build, c.game_keys, c.user_keys, serial++);
        const LauncherRun run = RunLauncher(
            {L"--play", L"--manifest", project.folder.PathOf(L"launcher.ini")}, LauncherOutput::None);
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.exit_code, 0);
        ASSERT_TRUE(project.WaitForGame());

        const GameReport report = ReadReport(project.folder.PathOf(L"report.txt"));
        ASSERT_TRUE(report.read);
        EXPECT_EQ(report.env.at(L"CORVANE_T_PLAY"), L"set by the manifest");
        EXPECT_EQ(report.Item(L"stdin"), c.stdin_kind);
        EXPECT_EQ(report.Item(L"stdout"), c.stdout_kind);
        EXPECT_EQ(report.Item(L"stderr"), c.stderr_kind);
        EXPECT_EQ(report.Item(L"console_window"), c.console_window ? L"yes" : L"no");
        // The console the launcher opened for the game carries the game's title.
        if (c.console_window) {
            EXPECT_EQ(report.Item(L"console_title"), project.title);
        }
    }
}

TEST(LauncherPlay, TheGameDoesNotKeepTheLaunchersOutputOpen) {
    // So that `corvane --play | more` ends with the launcher, not with the game. A game with a
    // console window of its own is left out: the console host that Wine starts for the console
    // inherits every inheritable handle the launcher holds, so the pipe outlives the launcher
    // there whatever the game got.
    struct Case {
        const char* name;
        GameBuild build;
        std::string game_keys;
        std::string user_keys;
    };
    const Case cases[] = {
        {"console game, console hidden", GameBuild::Console, "stdout_log=logs\\out.log\n",
         "show_console=0\n"},
        {"windowed game, stdout log", GameBuild::Windowed, "stdout_log=logs\\out.log\n", ""},
    };
    int serial = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlayProject project(c.build, c.game_keys, c.user_keys, serial++);
        const std::wstring release_name = project.ready_name + L"-release";
        const OwnedHandle release(CreateEventW(nullptr, TRUE, FALSE, release_name.c_str()));
        // The game waits for `release`, so it still runs when the launcher has gone.
        const LauncherRun run = RunLauncher({L"--play", L"--manifest", project.folder.PathOf(L"launcher.ini"),
                                             L"--", L"--wait", release_name},
                                            LauncherOutput::Watched);
        SetEvent(release.Get());
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_FALSE(run.output_held_after_exit);
        ASSERT_TRUE(project.WaitForGame());
    }
}

}  // namespace
