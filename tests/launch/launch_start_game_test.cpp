/*
 * Starts real copies of the game through StartGame and checks what they receive, which launches
 * are refused and what becomes of the logs. A typical test takes a GameFolder, changes its
 * manifest, plays it and reads the report the game left. HeldGame keeps a game alive with two
 * named events, so a test can act in between: wait until it runs, look, release it, then wait for
 * its end. LaunchersOwnPipe uses that time to see whether the game inherited a handle it should
 * not have.
 */
#include <algorithm>
#include <cwctype>
#include <string>

#include <gtest/gtest.h>

#include "base/process_start_win.h"
#include "launch/compose.h"
#include "launch/start_game.h"
#include "launch_game_fixture.h"
#include "launch_test_util.h"
#include "manifest/ini.h"

namespace {

// A game that keeps running until the test lets it go: it signals `ready` once its report
// is written, then waits for `release`.
struct HeldGame {
    std::wstring ready_name;
    std::wstring release_name;
    HANDLE ready = nullptr;
    HANDLE release = nullptr;

    // The process id keeps test programs that run side by side from sharing events, and the tag
    // separates games within one program.
    explicit HeldGame(const std::wstring& tag) {
        const std::wstring base = L"corvane-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + tag;
        ready_name = base + L"-ready";
        release_name = base + L"-release";
        // Both events are manual-reset and start unsignalled. Once set they stay set, so it does
        // not matter whether the signal or the wait comes first.
        ready = CreateEventW(nullptr, TRUE, FALSE, ready_name.c_str());
        release = CreateEventW(nullptr, TRUE, FALSE, release_name.c_str());
    }
    // Sets release before closing anything, so a test that stops early does not leave a game
    // waiting for it.
    ~HeldGame() {
        SetEvent(release);
        CloseHandle(ready);
        CloseHandle(release);
    }
    // The names need no quotes because the tags used here, such as "0" or "pipe-0", contain no
    // spaces.
    std::wstring Arguments() const { return L"--ready " + ready_name + L" --wait " + release_name; }
    bool WaitUntilRunning() const { return WaitForSingleObject(ready, 60000) == WAIT_OBJECT_0; }
    void Release() const { SetEvent(release); }
};

std::wstring ToUpper(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

// An inheritable pipe that the launcher holds but the game has no use for, such as the pipe
// a launcher started as `corvane --play | more` writes to: `more` only ends once every copy
// of the write end is closed.
class LaunchersOwnPipe {
public:
    LaunchersOwnPipe() {
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE read_end = nullptr;
        HANDLE write_end = nullptr;
        // If this fails both members stay null, which Created reports.
        if (CreatePipe(&read_end, &write_end, &inheritable, 0)) {
            reader_ = read_end;
            writer_ = write_end;
            // The pipe is created with both ends inheritable, and this takes the read end out
            // again. A copy in the game can then only be of the write end, which is what
            // HeldElsewhere detects.
            SetHandleInformation(reader_, HANDLE_FLAG_INHERIT, 0);
        }
    }
    // The write end may be closed already, and CloseWriteEnd then does nothing.
    ~LaunchersOwnPipe() {
        CloseWriteEnd();
        if (reader_)
            CloseHandle(reader_);
    }
    // A copy would close the same handles a second time.
    LaunchersOwnPipe(const LaunchersOwnPipe&) = delete;
    LaunchersOwnPipe& operator=(const LaunchersOwnPipe&) = delete;

    bool Created() const { return reader_ != nullptr; }
    // Closes the launcher's write end; the pipe then stays open only through a copy that
    // another process holds.
    bool HeldElsewhere() {
        CloseWriteEnd();
        DWORD available = 0;
        // With no write end left anywhere the call fails with a broken pipe. While another process
        // holds a copy it succeeds, even with no bytes waiting, so success means the pipe is held.
        return PeekNamedPipe(reader_, nullptr, 0, nullptr, &available, nullptr) != 0;
    }

private:
    void CloseWriteEnd() {
        if (writer_)
            CloseHandle(writer_);
        // Clearing the member lets HeldElsewhere and the destructor both call this without closing
        // the handle twice.
        writer_ = nullptr;
    }
    HANDLE reader_ = nullptr;
    HANDLE writer_ = nullptr;
};

// Plays the game to its end, holding it while it runs to see whether it got a copy of a pipe
// the launcher holds. The game's exit code, or -2 with `error` set when it was refused.
long PlayToEndBesideAPipe(const Manifest& manifest, bool& game_held_the_pipe, std::wstring& error) {
    // Gives each call its own event names, so a game cannot meet an event left signalled by an
    // earlier one.
    static int serial = 0;
    const HeldGame held(L"pipe-" + std::to_wstring(serial++));
    // Must exist before StartGame, as a handle is inherited at the moment the process is created.
    LaunchersOwnPipe pipe;
    EXPECT_TRUE(pipe.Created());
    // Works on a copy, so the caller's manifest does not keep the hold arguments.
    Manifest holding = manifest;
    holding.args += L" " + held.Arguments();
    const HANDLE process = StartGame(holding, L"", error);
    if (!process)
        return -2;
    EXPECT_TRUE(held.WaitUntilRunning());
    // Has to happen while the game is held. Once the game has ended its handles are closed, and
    // the pipe would look free even if it had been inherited.
    game_held_the_pipe = pipe.HeldElsewhere();
    // Without this the game would keep waiting and WaitAndClose would run into its limit and give
    // -1.
    held.Release();
    return WaitAndClose(process);
}

// Starts the program without StartGame, as a user would outside the launcher. Gives a process
// handle that the caller must close, or null on failure.
HANDLE StartByHand(const std::wstring& exe, const std::wstring& arguments) {
    // CreateProcessW may write into the command line, so it needs a buffer of its own that can be
    // changed.
    std::wstring command_line = L"\"" + exe + L"\" " + arguments;
    // Null standard handles keep the game's report out of the test's own output.
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION process{};
    if (!StartProcess([&] {
            return CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                                  nullptr, nullptr, &startup, &process) != FALSE;
        })) {
        return nullptr;
    }
    // Closing the thread handle does not stop the thread, and the process handle is enough to wait
    // on.
    CloseHandle(process.hThread);
    return process.hProcess;
}

TEST(StartGame, PassesTheComposedCommandLineEnvironmentAndFolder) {
    // Set in the test process, so the game would inherit it if the empty assignment in extra_env
    // below did not remove it.
    ScopedVariable removed(L"CORVANE_T_REMOVED", std::wstring(L"launcher"));
    GameFolder game;
    game.folder().MakeFolder(L"run");
    game.manifest.workdir = L"run";
    // The last name is asked for in another letter case than extra_env sets it, which works
    // because Windows ignores case in variable names.
    game.manifest.args +=
        L" --exit 7 --env CORVANE_T_FROM_MANIFEST --env CORVANE_T_REMOVED --env Corvane_T_User";
    game.manifest.env.push_back({L"CORVANE_T_FROM_MANIFEST", L"{root}\\data"});
    game.manifest.user_values.extra_env = L"CORVANE_T_REMOVED=;CORVANE_T_USER=typed by the user";
    const std::wstring passthrough = L"plain \"two words\" \"quote\\\"inside\"";

    std::wstring error;
    EXPECT_EQ(PlayToEnd(game.manifest, passthrough, error), 7) << error;

    const GameReport report = ReadReport(game.ReportPath());
    ASSERT_TRUE(report.read);
    EXPECT_EQ(report.Item(L"command_line"), ComposeLaunch(game.manifest, passthrough).command_line);
    EXPECT_EQ(report.Item(L"argv[0]"), game.GamePath());
    const std::wstring argc = report.Item(L"argc");
    // The program, --out and its path, --exit 7 and three --env pairs make 1 + 2 + 2 + 6 = 11
    // arguments. The passed-through ones therefore start at argv[11], and three of them give 14.
    ASSERT_EQ(argc, L"14");
    EXPECT_EQ(report.Item(L"argv[11]"), L"plain");
    EXPECT_EQ(report.Item(L"argv[12]"), L"two words");
    EXPECT_EQ(report.Item(L"argv[13]"), L"quote\"inside");
    EXPECT_EQ(report.Item(L"cwd"), game.PathOf(L"run"));
    EXPECT_EQ(report.env.at(L"CORVANE_T_FROM_MANIFEST"), game.root() + L"\\data");
    // This line has no equals sign, so ParseReport puts it in neither map and it has to be looked
    // for among the raw lines.
    EXPECT_NE(std::find(report.lines.begin(), report.lines.end(), L"env CORVANE_T_REMOVED unset"),
              report.lines.end());
    EXPECT_EQ(report.env.at(L"Corvane_T_User"), L"typed by the user");
}

TEST(StartGame, RefusesAMissingExecutableOrAFolder) {
    GameFolder game;
    // The second path exists but is a folder, so a test for mere existence would not be enough.
    for (const wchar_t* exe : {L"bin\\missing.exe", L"bin"}) {
        Manifest manifest = game.manifest;
        manifest.exe = exe;
        std::wstring error;
        EXPECT_EQ(StartGame(manifest, L"", error), nullptr);
        EXPECT_EQ(error, L"The game executable was not found:\n" + game.PathOf(exe) +
                             L"\n\nBuild the project first.");
    }
    EXPECT_FALSE(FileExists(game.ReportPath()));
}

TEST(StartGame, RefusesWhileTheSameExecutableRuns) {
    struct Case {
        const char* how;
        bool by_hand;
        bool upper_case;
    };
    // The last two games are started without StartGame, so the check cannot rest on what the
    // launcher remembers of its own runs. The last also needs paths compared without regard to
    // letter case.
    const Case cases[] = {
        {"an earlier run of the launcher", false, false},
        {"started by hand", true, false},
        {"started by hand in other letter case", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        GameFolder game;
        // The distance from the start of the array is the case number, used here as the tag.
        HeldGame held(std::to_wstring(&c - cases));
        HANDLE running = nullptr;
        std::wstring error;
        if (c.by_hand) {
            const std::wstring exe = c.upper_case ? ToUpper(game.GamePath()) : game.GamePath();
            running = StartByHand(exe, held.Arguments());
        } else {
            Manifest first = game.manifest;
            // Replaces the arguments rather than adding to them, so the held game has no --out and
            // writes no report. A report found later could then only come from the second start.
            first.args = held.Arguments();
            running = StartGame(first, L"", error);
        }
        ASSERT_NE(running, nullptr) << error;
        // The second start must come while the first game is certainly running, not while it is
        // still being created.
        ASSERT_TRUE(held.WaitUntilRunning());

        EXPECT_EQ(StartGame(game.manifest, L"", error), nullptr);
        EXPECT_EQ(error, L"Test Game is already running (pid " + std::to_wstring(GetProcessId(running)) +
                             L").\n\nClose it before starting it again.");
        EXPECT_EQ(FindRunningInstance(ToUpper(game.GamePath())), GetProcessId(running));
        EXPECT_FALSE(FileExists(game.ReportPath()));

        held.Release();
        EXPECT_EQ(WaitAndClose(running), 0);
        // The handle is closed and the process has ended, so the same path counts as free again.
        EXPECT_EQ(FindRunningInstance(game.GamePath()), 0u);
    }
}

// The test program stands in for the launcher here. It is plainly running under its own path, yet
// that must not count as an instance.
TEST(FindRunningInstance, IgnoresTheLauncherItselfAndOtherPrograms) {
    wchar_t self[1040];
    const DWORD length = GetModuleFileNameW(nullptr, self, 1040);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(FindRunningInstance(std::wstring(self, length)), 0u);
    GameFolder game;
    EXPECT_EQ(FindRunningInstance(game.GamePath()), 0u);
}

TEST(StartGame, RefusesAMissingRequiredFileAndNamesItsHint) {
    GameFolder game;
    game.folder().Write(L"data\\present.pak", "x");
    // These present entries come before the missing ones, so the check has to go on past them.
    game.manifest.require.push_back({L"data\\present.pak", L"unused hint"});
    game.manifest.require.push_back({L"data", L""});  // a folder counts as present

    struct Case {
        const wchar_t* path;
        const wchar_t* hint;
        std::wstring expected;
    };
    // The second path is shown with its ".." resolved: {root}\other\..\data\gone.pak becomes
    // data\gone.pak under the root, although there is no folder named other. With an empty hint
    // the message ends after the path, without a blank line.
    const Case cases[] = {
        {L"data\\missing.pak", L"Copy data\\missing.pak back from the disc.",
         L"Required file not found:\n" + game.PathOf(L"data\\missing.pak") +
             L"\n\nCopy data\\missing.pak back from the disc."},
        {L"{root}\\other\\..\\data\\gone.pak", L"",
         L"Required file not found:\n" + game.PathOf(L"data\\gone.pak")},
    };
    for (const Case& c : cases) {
        Manifest manifest = game.manifest;
        manifest.require.push_back({c.path, c.hint});
        manifest.require.push_back({L"never\\checked.pak", L"only the first missing file is named"});
        std::wstring error;
        EXPECT_EQ(StartGame(manifest, L"", error), nullptr);
        EXPECT_EQ(error, c.expected);
    }
    EXPECT_FALSE(FileExists(game.ReportPath()));

    std::wstring error;
    // With just the present file and folder required, the same manifest starts and ends normally,
    // so the refusals above came from the added entries.
    EXPECT_EQ(PlayToEnd(game.manifest, L"", error), 0) << error;
}

TEST(StartGame, ReportsALogItCannotCreate) {
    GameFolder game;
    game.folder().Write(L"logs\\err.log", "previous run");
    // More than the last folder level is missing here, so the log cannot be created.
    game.manifest.stdout_log = L"no\\such\\folder\\out.log";
    game.manifest.stderr_log = L"logs\\err.log";
    std::wstring error;
    EXPECT_EQ(StartGame(game.manifest, L"", error), nullptr);
    EXPECT_EQ(error, L"Could not open the log file for writing (is the game still running?)");
    EXPECT_FALSE(FileExists(game.ReportPath()));
    // Nothing ran, so the previous run's stderr log stays where it was.
    EXPECT_EQ(ReadTextFile(game.PathOf(L"logs\\err.log")), L"previous run");
}

TEST(StartGame, ReportsAProgramThatCannotBeCreated) {
    GameFolder game;
    // The file exists, so it gets past the check for a missing executable and fails when Windows
    // is asked to run it.
    game.folder().Write(L"bin\\broken.exe", "this is no program");
    game.manifest.exe = L"bin\\broken.exe";
    game.manifest.args = L"--flag";
    std::wstring error;
    EXPECT_EQ(StartGame(game.manifest, L"pass", error), nullptr);
    const std::wstring head =
        L"Could not start\n\"" + game.PathOf(L"bin\\broken.exe") + L"\" --flag pass\n\n";
    // Stops here if the start is wrong, as the size comparison below means nothing without it. The
    // system's own reason depends on the machine, so it is only checked to be there.
    ASSERT_EQ(error.substr(0, head.size()), head);
    EXPECT_GT(error.size(), head.size()) << "the system's reason follows the blank line";

    game.manifest.exe = L"bin\\game.exe";
    // The program is good this time and the working folder is what makes the start fail. The
    // message still shows the command line, now without the passed-through word.
    game.manifest.workdir = L"no\\such\\folder";
    EXPECT_EQ(StartGame(game.manifest, L"", error), nullptr);
    EXPECT_EQ(error.rfind(L"Could not start\n\"" + game.GamePath() + L"\" --flag\n\n", 0), 0u) << error;
}

TEST(PreviousLogName, InsertsPrevBeforeTheFileNamesExtension) {
    struct Case {
        const wchar_t* path;
        const wchar_t* expected;
    };
    // The last dot of the file name decides, so game.out.txt becomes game.out.prev.txt. A dot in a
    // folder name does not count, with either kind of slash, and a name that is all extension,
    // .log, becomes .prev.log.
    const Case cases[] = {
        {L"C:\\g\\logs\\game.log", L"C:\\g\\logs\\game.prev.log"},
        {L"C:\\g\\logs\\game.out.txt", L"C:\\g\\logs\\game.out.prev.txt"},
        {L"C:\\g\\logs\\output", L"C:\\g\\logs\\output.prev"},
        {L"C:\\g\\logs.d\\output", L"C:\\g\\logs.d\\output.prev"},
        {L"C:/g/logs.d/output", L"C:/g/logs.d/output.prev"},
        {L"C:\\g\\logs\\.log", L"C:\\g\\logs\\.prev.log"},
        {L"game.log", L"game.prev.log"},
        {L"output", L"output.prev"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreviousLogName(c.path), c.expected) << c.path;
}

TEST(StartGame, KeepsThePreviousRunsLogUnderItsPrevName) {
    struct Case {
        const wchar_t* log;
        const wchar_t* previous;
    };
    const Case cases[] = {
        {L"logs\\game.log", L"logs\\game.prev.log"},
        {L"logs\\output", L"logs\\output.prev"},
        {L"logs.d\\output", L"logs.d\\output.prev"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        GameFolder game;  // the log folder does not exist yet: its last level is created
        game.manifest.stdout_log = c.log;
        // The word is passed through to the game, whose output includes its command line, so it
        // marks which run wrote a log. After three runs the log holds the third and the prev file
        // the second, which shows that an older prev file is replaced.
        for (const wchar_t* run : {L"first-run", L"second-run", L"third-run"}) {
            std::wstring error;
            ASSERT_EQ(PlayToEnd(game.manifest, run, error), 0) << error;
        }
        EXPECT_NE(ReadTextFile(game.PathOf(c.log)).find(L"third-run"), std::wstring::npos);
        EXPECT_NE(ReadTextFile(game.PathOf(c.previous)).find(L"second-run"), std::wstring::npos);
    }
}

TEST(StartGame, BothStreamsShareOneFileWhenTheLogsAreTheSame) {
    // The second case spells the two settings in different letter case: still one file here.
    for (const wchar_t* stderr_log : {L"logs\\both.log", L"LOGS\\Both.log"}) {
        SCOPED_TRACE(stderr_log);
        GameFolder game;
        // Gives the rotation something to move, so the last check can tell one rotation from two.
        game.folder().Write(L"logs\\both.log", "the previous run");
        game.manifest.stdout_log = L"logs\\both.log";
        game.manifest.stderr_log = stderr_log;
        game.manifest.args += L" --stderr written-to-stderr";
        std::wstring error;
        ASSERT_EQ(PlayToEnd(game.manifest, L"", error), 0) << error;

        const std::wstring both = ReadTextFile(game.PathOf(L"logs\\both.log"));
        // The log can be parsed like a report file because the game writes its report to standard
        // output as well.
        const GameReport report = ParseReport(both);
        EXPECT_EQ(report.Item(L"stdout"), L"file");
        EXPECT_EQ(report.Item(L"stderr"), L"file");
        EXPECT_NE(both.find(L"written-to-stderr"), std::wstring::npos);
        // Both texts are present and in the order written. Two separate write positions in one
        // file would let one stream write over the other.
        EXPECT_LT(both.find(L"command_line="), both.find(L"written-to-stderr"));
        // Rotated once: opening it a second time would have moved the fresh file over this.
        EXPECT_EQ(ReadTextFile(game.PathOf(L"logs\\both.prev.log")), L"the previous run");
    }
}

TEST(StartGame, GivesTheGameTheStandardHandlesItsKindAndOptionsCallFor) {
    struct Case {
        const char* name;
        GameBuild build;
        bool show_console;
        const wchar_t* stdout_log;
        const wchar_t* stderr_log;
        const wchar_t* stdin_kind;
        const wchar_t* stdout_kind;
        const wchar_t* stderr_kind;
    };
    // "char" is the null device.
    // The cases with a console window for the game are run through the launcher itself (a
    // windowed program, as the console must be its own): see the command-line tests.
    const Case cases[] = {
        {"console game, no console, no logs", GameBuild::Console, false, L"", L"", L"char", L"char", L"char"},
        {"console game, no console, both logs", GameBuild::Console, false, L"out.log", L"err.log", L"char",
         L"file", L"file"},
        {"windowed game, stdout log", GameBuild::Windowed, false, L"out.log", L"", L"char", L"file", L"char"},
        {"windowed game, stderr log, console option on", GameBuild::Windowed, true, L"", L"err.log", L"char",
         L"char", L"file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFolder game(c.build);
        game.manifest.user_values.show_console = c.show_console;
        game.manifest.stdout_log = c.stdout_log;
        game.manifest.stderr_log = c.stderr_log;
        std::wstring error;
        // Lives inside the loop, so the test program has its own handles back before the next
        // case.
        ScopedNoStandardHandles like_the_launcher;
        // Starts as true, so the check below cannot pass unless the pipe was really looked at.
        bool game_held_the_pipe = true;
        ASSERT_EQ(PlayToEndBesideAPipe(game.manifest, game_held_the_pipe, error), 0) << error;
        // The game gets its own standard handles and nothing else the launcher holds.
        EXPECT_FALSE(game_held_the_pipe);
        const GameReport report = ReadReport(game.ReportPath());
        ASSERT_TRUE(report.read);
        // A stream without a log is expected to be the null device even when just the other one
        // has a log, so the game gets three usable handles or, as in the next test, none.
        EXPECT_EQ(report.Item(L"stdin"), c.stdin_kind);
        EXPECT_EQ(report.Item(L"stdout"), c.stdout_kind);
        EXPECT_EQ(report.Item(L"stderr"), c.stderr_kind);
        // Tests for a non-empty path. The log must match the report file exactly, so nothing was
        // lost or added on the way.
        if (*c.stdout_log) {
            EXPECT_EQ(ReadTextFile(game.PathOf(c.stdout_log)), ReadTextFile(game.ReportPath()));
        }
    }
}

// The counterpart of the cases above: with no log to connect, a windowed game is given no null
// devices either.
TEST(StartGame, AWindowedGameWithoutLogsGetsNoStandardHandles) {
    GameFolder game(GameBuild::Windowed);
    std::wstring error;
    ScopedNoStandardHandles like_the_launcher;
    bool game_held_the_pipe = true;
    ASSERT_EQ(PlayToEndBesideAPipe(game.manifest, game_held_the_pipe, error), 0) << error;
    EXPECT_FALSE(game_held_the_pipe) << "no handle is inherited";
    const GameReport report = ReadReport(game.ReportPath());
    ASSERT_TRUE(report.read);
    // "none" or "invalid": either way the game has nothing it could write to.
    for (const wchar_t* stream : {L"stdin", L"stdout", L"stderr"}) {
        // A key missing from the report gives "(missing)", which fails the check below instead of
        // passing as no handle.
        const std::wstring kind = report.Item(stream);
        EXPECT_TRUE(kind == L"none" || kind == L"invalid") << stream << L"=" << kind;
    }
    EXPECT_EQ(report.Item(L"console_window"), L"no");
}

}  // namespace
