// corvane.exe --setup through the real executable, the way a game project's CI runs it: the
// log on standard output, the exit codes, the message on standard error, a cancel by a
// console control event, and the one-launcher-per-title rule.

#include <windows.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/console_setup.h"
#include "app/startup.h"
#include "app/window_state.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/handles_win.h"
#include "base/process_start_win.h"
#include "base/utf8_win.h"
#include "launch/start_game.h"
#include "manifest/manifest.h"
#include "startup_process.h"
#include "support/demo_disc.h"
#include "support/ini_fixture.h"
#include "support/setup_helpers.h"
#include "support/test_paths.h"
#include "support/xdvdfs_writer.h"

namespace {

std::string FileBytes(const std::wstring& path) {
    std::vector<std::uint8_t> bytes;
    std::wstring error;
    EXPECT_TRUE(ReadWholeFile(path, 1u << 24, bytes, error)) << std::string(error.begin(), error.end());
    return std::string(bytes.begin(), bytes.end());
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// corvane.exe as a separate process with its standard output and error on pipes.
class Launcher {
public:
    bool Start(const std::vector<std::wstring>& arguments) {
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        HANDLE out_read = nullptr, out_write = nullptr, err_read = nullptr, err_write = nullptr;
        if (!CreatePipe(&out_read, &out_write, &inherit, 0) ||
            !CreatePipe(&err_read, &err_write, &inherit, 0))
            return false;
        out_read_ = OwnedHandle(out_read);
        err_read_ = OwnedHandle(err_read);
        OwnedHandle out_write_owner(out_write), err_write_owner(err_write);
        SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
        OwnedHandle null_in(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                        OPEN_EXISTING, 0, nullptr));

        std::wstring command_line = QuoteArgument(BuiltProgram(L"corvane.exe"));
        for (const std::wstring& argument : arguments)
            command_line += L" " + QuoteArgument(argument);
        // Only these three handles reach the launcher (and what it starts): none of this test
        // program's own, such as ctest's output pipe, which a leftover process would hold open.
        HANDLE inherited[3] = {null_in.Get(), out_write, err_write};
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        std::vector<std::uint8_t> attributes(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size))
            return false;
        UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof(inherited),
                                  nullptr, nullptr);
        STARTUPINFOEXW startup{};
        startup.StartupInfo.cb = sizeof(startup);
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = null_in.Get();
        startup.StartupInfo.hStdOutput = out_write;
        startup.StartupInfo.hStdError = err_write;
        startup.lpAttributeList = list;
        PROCESS_INFORMATION info{};
        const BOOL started = StartProcess([&] {
            return CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE,
                                  EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &startup.StartupInfo,
                                  &info) != FALSE;
        });
        DeleteProcThreadAttributeList(list);
        if (!started)
            return false;
        OwnedHandle thread(info.hThread);
        process_ = OwnedHandle(info.hProcess);
        return true;
    }

    // Collects both streams until the launcher ends. False when it has not ended within
    // `deadline_ms` (it is then ended, so no test leaves it behind).
    bool Finish(DWORD deadline_ms = 60000) {
        const ULONGLONG start = GetTickCount64();
        for (;;) {
            Drain(out_read_.Get(), out_);
            Drain(err_read_.Get(), err_);
            if (WaitForSingleObject(process_.Get(), 20) == WAIT_OBJECT_0)
                break;
            if (GetTickCount64() - start > deadline_ms) {
                TerminateProcess(process_.Get(), 99);
                return false;
            }
        }
        Drain(out_read_.Get(), out_);
        Drain(err_read_.Get(), err_);
        DWORD code = 0;
        GetExitCodeProcess(process_.Get(), &code);
        exit_code_ = static_cast<long>(code);
        return true;
    }

    // Ends the launcher at once, as the task manager or a killed CI job would.
    void Kill() { TerminateProcess(process_.Get(), 9); }
    // True when the launcher's standard output has no writer left within `wait_ms`, that is,
    // no process it started holds it either.
    bool OutputClosed(DWORD wait_ms) {
        const ULONGLONG start = GetTickCount64();
        for (;;) {
            Drain(out_read_.Get(), out_);
            DWORD available = 0;
            if (!PeekNamedPipe(out_read_.Get(), nullptr, 0, nullptr, &available, nullptr))
                return GetLastError() == ERROR_BROKEN_PIPE;
            if (GetTickCount64() - start > wait_ms)
                return false;
            Sleep(20);
        }
    }

    long exit_code() const { return exit_code_; }
    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }

private:
    static void Drain(HANDLE pipe, std::string& into) {
        DWORD available = 0;
        char buffer[4096];
        while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
            DWORD read = 0;
            if (!ReadFile(pipe, buffer, sizeof(buffer) < available ? sizeof(buffer) : available, &read,
                          nullptr) ||
                read == 0)
                return;
            into.append(buffer, read);
        }
    }

    OwnedHandle process_, out_read_, err_read_;
    std::string out_, err_;
    long exit_code_ = -1;
};

Launcher RunSetup(const std::vector<std::wstring>& arguments) {
    Launcher launcher;
    EXPECT_TRUE(launcher.Start(arguments));
    EXPECT_TRUE(launcher.Finish()) << "corvane --setup did not end";
    return launcher;
}

// Two named events for a stand-in game used as a setup step: it signals `ready` once it
// runs and waits for `release`. Released on every path, so no failed check leaves it waiting.
struct StepEvents {
    std::wstring ready_name, release_name;
    OwnedHandle ready, release;
    explicit StepEvents(const std::wstring& tag) {
        const std::wstring base = L"CorvaneConsoleSetup" + tag + std::to_wstring(GetCurrentProcessId());
        ready_name = base + L"Ready";
        release_name = base + L"Release";
        ready = OwnedHandle(CreateEventW(nullptr, TRUE, FALSE, ready_name.c_str()));
        release = OwnedHandle(CreateEventW(nullptr, TRUE, FALSE, release_name.c_str()));
    }
    ~StepEvents() { SetEvent(release.Get()); }
};

// A manifest whose one step runs a copy of the stand-in game (through the command
// interpreter, so the game is the launcher's grandchild) until the test releases it.
std::wstring WaitingStepManifest(const IniTempFolder& folder, const std::string& title,
                                 const StepEvents& events) {
    EXPECT_TRUE(
        CopyFileW(BuiltProgram(L"demo-game.exe").c_str(), folder.PathOf(L"step-game.exe").c_str(), FALSE));
    return folder.Write(L"launcher.ini",
                        "[game]\ntitle=" + title + "\nexe=game.exe\n[step.wait]\nlabel=Wait\n" +
                            "command=\"" + ToUtf8(folder.PathOf(L"step-game.exe")) + "\" --ready " +
                            ToUtf8(events.ready_name) + " --wait " + ToUtf8(events.release_name) + "\n");
}

// --setup on WaitingStepManifest, once its step's game runs: that game process (empty after a
// failure, which is reported).
OwnedHandle StartWaitingStep(Launcher& launcher, const IniTempFolder& folder, const std::string& title,
                             const StepEvents& events) {
    if (!launcher.Start({L"--setup", L"--manifest", WaitingStepManifest(folder, title, events)})) {
        ADD_FAILURE() << "corvane --setup did not start";
        return {};
    }
    if (WaitForSingleObject(events.ready.Get(), 30000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "the step's game never ran";
        return {};
    }
    const DWORD grandchild = FindRunningInstance(folder.PathOf(L"step-game.exe"));
    EXPECT_NE(grandchild, 0u);
    return OwnedHandle(grandchild ? OpenProcess(SYNCHRONIZE, FALSE, grandchild) : nullptr);
}

// A project whose game folder is its own folder, and a disc that holds a launcher.ini: the
// extraction is refused before anything is written, and the project's manifest is as it was.
TEST(ConsoleSetup, ADiscThatWouldBeExtractedOverTheManifestIsRefused) {
    IniTempFolder folder;
    const std::string text =
        "[game]\ntitle=Kept manifest test\nexe=default.xbe\n"
        "[setup]\ngame_dir={root}\ngame_check=default.xbe\n";
    const std::wstring manifest = folder.Write(L"launcher.ini", text);
    const std::string before = FileBytes(manifest);
    const std::wstring image = folder.PathOf(L"copy.iso");
    const auto item = [](const char* path, const char* bytes) {
        return XdvdfsItem{path, false, std::vector<std::uint8_t>(bytes, bytes + std::strlen(bytes)), 0};
    };
    ASSERT_TRUE(WriteXdvdfsImage(
        image, LayoutXdvdfs({item("default.xbe", "XBEH"), item("launcher.ini", "[game]\n")})));
    const Launcher run = RunSetup({L"--setup", L"--manifest", manifest, L"--game-copy", image, L"--yes"});
    EXPECT_EQ(run.exit_code(), 1);
    EXPECT_NE(run.err().find("The disc image holds launcher.ini, which would be extracted over"),
              std::string::npos)
        << run.err();
    EXPECT_EQ(FileBytes(manifest), before);
    EXPECT_FALSE(IsFile(folder.PathOf(L"default.xbe"))) << "nothing was written";
}

TEST(ConsoleSetup, WithoutASetupExitsWith3) {
    IniTempFolder folder;
    const std::wstring manifest = folder.Write(L"launcher.ini",
                                               "[game]\ntitle=No setup test\nexe=game.exe\n"
                                               "[check.tool]\nexists=nowhere\n");
    const Launcher run = RunSetup({L"--setup", L"--manifest", manifest});
    EXPECT_EQ(run.exit_code(), 3);
    EXPECT_EQ(run.out(), "");
    EXPECT_EQ(run.err(),
              "No setup test has no setup: its manifest has no [setup] section and no [step.*] block.\r\n");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder.PathOf(L"setup.log"))));
}

TEST(ConsoleSetup, AFailingStepExitsWith1AndSaysWhy) {
    IniTempFolder folder;
    const std::wstring manifest = folder.Write(L"launcher.ini",
                                               "[game]\ntitle=Failing step test\nexe=game.exe\n"
                                               "[step.first]\nlabel=First\ncommand=echo first step\n"
                                               "[step.fail]\nlabel=Fail\ncommand=echo about to fail& exit 7\n"
                                               "[step.never]\nlabel=Never\ncommand=echo never runs\n");
    const Launcher run = RunSetup({L"--setup", L"--manifest", manifest});
    EXPECT_EQ(run.exit_code(), 1);
    // The step's time is in the message: "Fail failed (exit code 7, M min S s)."
    const std::string& err = run.err();
    EXPECT_EQ(err.rfind("Fail failed (exit code 7, ", 0), 0u) << err;
    EXPECT_TRUE(EndsWith(err, " s).\r\n")) << err;
    EXPECT_EQ(err.find("\r\n"), err.size() - 2) << "one line: the failure message";
    // Standard output holds the log exactly as the file does.
    EXPECT_EQ(run.out(), FileBytes(folder.PathOf(L"setup.log")));
    EXPECT_EQ(run.out().rfind("Setting up Failing step test in ", 0), 0u) << run.out();
    EXPECT_NE(run.out().find("\r\nfirst step\r\n== First: done (exit code 0, "), std::string::npos)
        << run.out();
    EXPECT_NE(run.out().find("\r\nabout to fail\r\n"), std::string::npos) << run.out();
    EXPECT_EQ(run.out().find("never runs"), std::string::npos) << "the run ends at the first failure";
    EXPECT_TRUE(EndsWith(run.out(), "\r\n\r\n" + err)) << run.out();
}

// Ctrl+C reaches the processes attached to a console; the test gives itself one to share with
// the launcher (and keeps the event from ending the test program itself).
class SharedConsole {
public:
    SharedConsole() {
        saved_[0] = GetStdHandle(STD_INPUT_HANDLE);
        saved_[1] = GetStdHandle(STD_OUTPUT_HANDLE);
        saved_[2] = GetStdHandle(STD_ERROR_HANDLE);
        // Freeing or making a console may close or replace the standard handles it finds;
        // the test program's own are not the console's, so they are kept out of its way.
        SetStdHandles({});
        // The console's host process may inherit what is inheritable here, and it can outlive
        // this test: it must not keep ctest's output pipe open, or ctest waits for ever.
        std::array<DWORD, 3> flags{};
        for (int i = 0; i < 3; ++i) {
            if (!GetHandleInformation(saved_[i], &flags[i]))
                flags[i] = 0;
            SetHandleInformation(saved_[i], HANDLE_FLAG_INHERIT, 0);
        }
        FreeConsole();
        ok_ = AllocConsole() != FALSE;
        for (int i = 0; i < 3; ++i)
            SetHandleInformation(saved_[i], HANDLE_FLAG_INHERIT, flags[i] & HANDLE_FLAG_INHERIT);
        // The test program's own output stays where it was.
        SetStdHandles(saved_);
    }
    // Ctrl+C is ignored here from now on (a handler of our own is not enough under every
    // console host). Called once the launcher has started, so it does not inherit that.
    void IgnoreCtrlC() { SetConsoleCtrlHandler(nullptr, TRUE); }
    ~SharedConsole() {
        SetConsoleCtrlHandler(nullptr, FALSE);
        SetStdHandles({});
        FreeConsole();
        SetStdHandles(saved_);
    }
    bool ok() const { return ok_; }

private:
    static void SetStdHandles(const std::array<HANDLE, 3>& handles) {
        SetStdHandle(STD_INPUT_HANDLE, handles[0]);
        SetStdHandle(STD_OUTPUT_HANDLE, handles[1]);
        SetStdHandle(STD_ERROR_HANDLE, handles[2]);
    }

    std::array<HANDLE, 3> saved_{};
    bool ok_ = false;
};

TEST(ConsoleSetup, CtrlCEndsTheStepsProcessTreeAndExitsWith2) {
    SharedConsole console;
    ASSERT_TRUE(console.ok());
    IniTempFolder folder;
    StepEvents events(L"Cancel");
    Launcher launcher;
    const OwnedHandle game = StartWaitingStep(launcher, folder, "Cancel test", events);
    ASSERT_TRUE(game.Valid());

    console.IgnoreCtrlC();
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    ASSERT_TRUE(launcher.Finish());
    EXPECT_EQ(launcher.exit_code(), 2);
    EXPECT_EQ(WaitForSingleObject(game.Get(), 10000), WAIT_OBJECT_0) << "the grandchild outlived the cancel";
    EXPECT_EQ(FindRunningInstance(folder.PathOf(L"step-game.exe")), 0u);
    EXPECT_TRUE(EndsWith(launcher.out(), "\r\n\r\nSetup cancelled.\r\n")) << launcher.out();
    EXPECT_EQ(launcher.out(), FileBytes(folder.PathOf(L"setup.log")));
    EXPECT_EQ(launcher.err(), "") << "a cancel is not a failure to explain";
}

TEST(ConsoleSetup, KillingTheLauncherEndsTheStepsProcesses) {
    IniTempFolder folder;
    StepEvents events(L"Kill");
    Launcher launcher;
    const OwnedHandle game = StartWaitingStep(launcher, folder, "Kill test", events);
    ASSERT_TRUE(game.Valid());

    launcher.Kill();
    ASSERT_TRUE(launcher.Finish());
    EXPECT_EQ(WaitForSingleObject(game.Get(), 10000), WAIT_OBJECT_0)
        << "the step's process outlived the launcher";
}

// A CI job reads --setup's output through a pipe and waits for it to close. A process that a
// step leaves running must not hold it open after the launcher has ended.
TEST(ConsoleSetup, TheOutputClosesWhenTheLauncherEndsThoughAStepLeftAProcessRunning) {
    IniTempFolder folder;
    const std::wstring helper = CopyHelperProgram(folder.path(), L"corvane-helper.exe");
    const std::wstring manifest =
        folder.Write(L"launcher.ini",
                     "[game]\ntitle=Leftover test\nexe=game.exe\n[step.leave]\nlabel=Leave\n"
                     "command=\"" +
                         ToUtf8(helper) + "\" leave\n");
    Launcher launcher;
    ASSERT_TRUE(launcher.Start({L"--setup", L"--manifest", manifest}));
    ASSERT_TRUE(launcher.Finish());
    EXPECT_EQ(launcher.exit_code(), 0) << launcher.err();
    EXPECT_NE(launcher.out().find("\r\nleft "), std::string::npos) << launcher.out();
    EXPECT_TRUE(launcher.OutputClosed(10000))
        << "something the step started still holds the launcher's output";
}

TEST(ConsoleSetup, ASetupLogThatCannotBeWrittenFailsTheRun) {
    if (!OwnedHandle(CreateFileW(L"Z:\\dev\\full", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr)))
        GTEST_SKIP() << "no full device to write the log to here";
    IniTempFolder folder;
    const std::wstring manifest = folder.Write(L"launcher.ini",
                                               "[game]\ntitle=Full disk test\nexe=game.exe\n"
                                               "[setup]\nlog=Z:\\dev\\full\n"
                                               "[step.build]\nlabel=Build\ncommand=echo built\n");
    const Launcher run = RunSetup({L"--setup", L"--manifest", manifest});
    EXPECT_EQ(run.exit_code(), 1);
    const std::string said =
        "Could not write the setup log Z:\\dev\\full: " + ToUtf8(SystemErrorText(ERROR_DISK_FULL));
    EXPECT_EQ(run.err(), said + "\r\n");
    EXPECT_NE(run.out().find("\r\nbuilt\r\n== Build: done (exit code 0, "), std::string::npos) << run.out();
    EXPECT_TRUE(EndsWith(run.out(), "\r\n\r\n" + said + "\r\n")) << run.out();
    EXPECT_EQ(run.out().find("Setup finished."), std::string::npos) << run.out();
}

// A Ctrl+C to --setup's own code, run in this process on a console of its own: from the moment
// it has joined the console and before the run (`during_start_up`), or once the run has ended.
// Run in a copy of this test program (a death test): a Ctrl+C that nothing handles ends that
// process at once, with exit code 0. 42 when all went as it should.
int CtrlCToConsoleSetup(bool during_start_up) {
    IniTempFolder folder;
    folder.Write(L"launcher.ini",
                 "[game]\ntitle=Ctrl+C test\nexe=game.exe\n[step.build]\nlabel=Build\ncommand=echo built\n");
    SharedConsole console;
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);  // the run's log is not this test's output
    Manifest manifest;
    std::wstring error;
    if (!console.ok() || !LoadManifest(folder.PathOf(L"launcher.ini"), manifest, error))
        return 10;
    // Sends Ctrl+C and waits (boundedly) for the handler, which runs on a thread of its own.
    const auto ctrl_c = [](const std::atomic<std::uint8_t>& cancel) {
        if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0))
            return false;
        for (int i = 0; i < 1000 && !cancel.load(); ++i)
            Sleep(10);
        return cancel.load() != 0;
    };
    const std::atomic<std::uint8_t>* flag = nullptr;
    bool seen = false;
    const int code = RunConsoleSetup(manifest, {true, L"C:\\copy.iso", false},
                                     [&](const std::atomic<std::uint8_t>& cancel) {
                                         flag = &cancel;
                                         if (during_start_up)
                                             seen = ctrl_c(cancel);
                                     });
    const bool wrote_log = std::filesystem::exists(std::filesystem::path(folder.PathOf(L"setup.log")));
    const bool stored = std::filesystem::exists(std::filesystem::path(folder.PathOf(L"launcher.user.ini")));
    if (during_start_up)
        return !seen ? 11 : wrote_log || stored ? 12 : code == 2 ? 42 : 20 + code;
    // The flag the handler sets outlives the run, which it no longer changes.
    if (!flag || !ctrl_c(*flag))
        return 11;
    return !wrote_log || !stored ? 12 : code == 0 ? 42 : 20 + code;
}

TEST(ConsoleSetup, CtrlCDuringStartUpEndsItWithNothingDoneAndExit2) {
    // 42: exit code 2, and neither setup.log nor the user settings (the game copy) written.
    EXPECT_EXIT(ExitProcess(static_cast<UINT>(CtrlCToConsoleSetup(true))), ::testing::ExitedWithCode(42), "");
}

TEST(ConsoleSetup, ACtrlCAfterTheRunHasEndedChangesNothing) {
    // 42: the finished run's exit code 0, and the process goes on after the handler has run.
    EXPECT_EXIT(ExitProcess(static_cast<UINT>(CtrlCToConsoleSetup(false))), ::testing::ExitedWithCode(42),
                "");
}

TEST(ConsoleSetup, ASecondSetupOfTheSameGameIsRefused) {
    IniTempFolder folder;
    StepEvents events(L"Second");
    const std::wstring manifest = WaitingStepManifest(folder, "Second setup test", events);
    Launcher first;
    ASSERT_TRUE(first.Start({L"--setup", L"--manifest", manifest}));
    ASSERT_EQ(WaitForSingleObject(events.ready.Get(), 30000), WAIT_OBJECT_0)
        << "the first run's step never ran";

    const Launcher second = RunSetup({L"--setup", L"--yes", L"--manifest", manifest});
    EXPECT_EQ(second.exit_code(), 1);
    EXPECT_EQ(second.out(), "");
    EXPECT_EQ(
        second.err(),
        "Second setup test is already open in another launcher. Close it before running the setup.\r\n");

    SetEvent(events.release.Get());
    ASSERT_TRUE(first.Finish());
    EXPECT_EQ(first.exit_code(), 0);
    EXPECT_TRUE(EndsWith(first.out(), "\r\n\r\nSetup finished.\r\n")) << first.out();
}

TEST(ConsoleSetup, ALauncherOpenedDuringTheRunSaysWhereTheSetupRuns) {
    IniTempFolder folder;
    StepEvents events(L"Elsewhere");
    const std::wstring manifest = WaitingStepManifest(folder, "Elsewhere test", events);
    Launcher setup;
    ASSERT_TRUE(setup.Start({L"--setup", L"--manifest", manifest}));
    ASSERT_EQ(WaitForSingleObject(events.ready.Get(), 30000), WAIT_OBJECT_0) << "the run's step never ran";

    LauncherProcess window;
    ASSERT_TRUE(window.Start({L"--manifest", manifest}));
    HWND box = window.WaitForWindow(L"#32770", L"Elsewhere test");
    ASSERT_NE(box, nullptr) << "no message box captioned with the title";
    EXPECT_EQ(MessageBoxText(box),
              L"The setup of Elsewhere test is running elsewhere (corvane.exe --setup).\n\n"
              L"Start the launcher again once it has finished.");
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(window.WaitForExit());
    EXPECT_EQ(window.ExitCode(), 0u);

    SetEvent(events.release.Get());
    ASSERT_TRUE(setup.Finish());
    EXPECT_EQ(setup.exit_code(), 0);
}

TEST(ConsoleSetup, RefusesBesideAnOpenLauncherOfTheSameGame) {
    IniTempFolder folder;
    const std::wstring manifest = folder.Write(
        L"launcher.ini", "[game]\ntitle=Open launcher test\nexe=game.exe\n[step.a]\ncommand=echo a\n");
    // What an open launcher window of this title holds.
    OwnedHandle open_launcher(CreateMutexW(nullptr, FALSE, MutexName(L"Open launcher test").c_str()));
    ASSERT_TRUE(open_launcher.Valid());
    const Launcher run = RunSetup({L"--setup", L"--manifest", manifest});
    EXPECT_EQ(run.exit_code(), 1);
    EXPECT_EQ(run.out(), "");
    EXPECT_EQ(
        run.err(),
        "Open launcher test is already open in another launcher. Close it before running the setup.\r\n");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder.PathOf(L"setup.log"))))
        << "nothing is started or written";
}

TEST(ConsoleSetup, AManifestThatDoesNotLoadIsReportedOnStandardError) {
    IniTempFolder folder;
    const std::wstring manifest = folder.Write(L"launcher.ini", "[game]\ntitle=Broken\n");
    const Launcher run = RunSetup({L"--setup", L"--manifest", manifest});
    EXPECT_EQ(run.exit_code(), 1);
    EXPECT_EQ(run.out(), "");
    EXPECT_EQ(run.err(), "[game] exe= is missing in " + ToUtf8(manifest) + "\r\n");
}

TEST(ConsoleSetup, AFinishedSetupRunsAgainOnlyWithYes) {
    IniTempFolder folder;
    folder.Write(L"game.exe", "not really a game");
    const std::wstring manifest = folder.Write(
        L"launcher.ini",
        "[game]\ntitle=Done test\nexe=game.exe\n[step.build]\nlabel=Build\ncommand=echo built\n");
    const Launcher no = RunSetup({L"--setup", L"--manifest", manifest});
    EXPECT_EQ(no.exit_code(), 0);
    EXPECT_EQ(no.out(), "");
    EXPECT_EQ(no.err(), "Done test is already set up. Pass --yes to set it up again.\r\n");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder.PathOf(L"setup.log"))));

    const Launcher yes = RunSetup({L"--setup", L"--yes", L"--manifest", manifest});
    EXPECT_EQ(yes.exit_code(), 0);
    EXPECT_EQ(yes.out().rfind("Setting up again (every step) Done test in ", 0), 0u) << yes.out();
    EXPECT_NE(yes.out().find("\r\nbuilt\r\n== Build: done (exit code 0, "), std::string::npos) << yes.out();
    EXPECT_TRUE(EndsWith(yes.out(), "\r\n\r\nSetup finished.\r\n")) << yes.out();
}

// A question the window would ask (here: go on with a game copy of another version?) is
// answered No unless --yes is given, and both are said on standard error.
TEST(ConsoleSetup, QuestionsAreAnsweredNoUnlessYesIsGiven) {
    IniTempFolder folder;
    folder.Write(L"game\\default.xbe", "not the game this port was made for");
    const std::wstring manifest =
        folder.Write(L"launcher.ini",
                     "[game]\ntitle=Question test\nexe=build\\game.exe\n"
                     "[setup]\ngame_dir=game\ngame_check=default.xbe\n"
                     "game_sha1=0123456789abcdef0123456789abcdef01234567\n"
                     "[step.build]\nlabel=Build\ncommand=mkdir build& echo built> build\\game.exe\n");
    const std::string question = "Your default.xbe is not the version this recompilation was made for.";

    const Launcher no = RunSetup({L"--setup", L"--manifest", manifest});
    EXPECT_EQ(no.exit_code(), 1);
    EXPECT_EQ(no.err().rfind(question, 0), 0u) << no.err();
    EXPECT_TRUE(EndsWith(no.err(),
                         "\r\n-> No (pass --yes to answer Yes)\r\n"
                         "The game copy is a different version (SHA-1 mismatch).\r\n"))
        << no.err();
    EXPECT_EQ(no.out().find("== Build"), std::string::npos) << "the run ends at the question";

    const Launcher yes = RunSetup({L"--setup", L"--yes", L"--manifest", manifest});
    EXPECT_EQ(yes.exit_code(), 0) << yes.err();
    EXPECT_EQ(yes.err().rfind(question, 0), 0u) << yes.err();
    EXPECT_TRUE(EndsWith(yes.err(), "\r\n-> Yes (--yes)\r\n")) << yes.err();
    EXPECT_TRUE(EndsWith(yes.out(), "\r\n\r\nSetup finished.\r\n")) << yes.out();
}

TEST(ConsoleSetup, SetsTheDemoUpFromItsDisc) {
    IniTempFolder folder;
    std::wstring error;
    const std::wstring manifest = StageDemoProject(folder.path(), error);
    ASSERT_FALSE(manifest.empty()) << std::string(error.begin(), error.end());
    const std::wstring iso = folder.PathOf(L"lanternfall.iso");

    const Launcher run = RunSetup({L"--setup", L"--game-copy", iso, L"--manifest", manifest});
    EXPECT_EQ(run.exit_code(), 0) << run.err();
    EXPECT_EQ(run.err(), "");
    EXPECT_EQ(run.out(), FileBytes(folder.PathOf(L"setup.log")));
    for (const std::string& line :
         {"Extracting " + ToUtf8(iso) + " into " + ToUtf8(folder.PathOf(L"game")) + "\r\n",
          std::string("The game copy matches the expected version.\r\n"),
          std::string("== Unpack the game data: done (exit code 0, "),
          std::string("== Build the game: done (exit code 0, ")}) {
        EXPECT_NE(run.out().find(line), std::string::npos) << line << "\nin\n" << run.out();
    }
    EXPECT_TRUE(EndsWith(run.out(), "\r\n\r\nSetup finished.\r\n")) << run.out();
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder.PathOf(L"bin\\demo-game.exe"))));

    // The game copy is stored as the window stores it, and the game now counts as set up.
    const Launcher again = RunSetup({L"--setup", L"--manifest", manifest});
    EXPECT_EQ(again.exit_code(), 0);
    EXPECT_EQ(again.err(), "Lanternfall is already set up. Pass --yes to set it up again.\r\n");
}

// The system's OEM code page as the registry keeps it, where the launcher does not look: the
// character it gives byte 0xE9 (Θ in code page 437), in UTF-8.
std::string SystemOemE9() {
    wchar_t value[16] = {};
    DWORD size = sizeof(value);
    EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage", L"OEMCP",
                           RRF_RT_REG_SZ, nullptr, value, &size),
              ERROR_SUCCESS);
    const UINT code_page = static_cast<UINT>(_wtoi(value));
    EXPECT_NE(code_page, static_cast<UINT>(CP_UTF8)) << "this system has no OEM code page of its own";
    wchar_t decoded[2] = {};
    EXPECT_EQ(MultiByteToWideChar(code_page, 0, "\xE9", 1, decoded, 2), 1) << code_page;
    return ToUtf8(std::wstring(decoded, 1));
}

// A step that prints "caf" and byte 0xE9 (not UTF-8), then "café" in UTF-8.
std::wstring MixedOutputManifest(const IniTempFolder& folder, const std::string& title) {
    const std::wstring output = folder.Write(L"mixed.txt", "caf\xE9\ncaf\xC3\xA9\n");
    return folder.Write(L"launcher.ini", "[game]\ntitle=" + title +
                                             "\nexe=game.exe\n[step.print]\nlabel=Print\n" +
                                             "command=type \"" + ToUtf8(output) + "\"\n");
}

// Under the launcher's own manifest, which asks for the UTF-8 code page, so that the process's
// own idea of the OEM code page is 65001.
TEST(ConsoleSetup, OutputThatIsNotUtf8IsReadInTheSystemsOemCodePage) {
    IniTempFolder folder;
    const std::wstring manifest = MixedOutputManifest(folder, "Code page test");
    const Launcher run = RunSetup({L"--setup", L"--manifest", manifest});
    EXPECT_EQ(run.exit_code(), 0) << run.err();
    const std::string lines = "\r\ncaf" + SystemOemE9() + "\r\ncaf\xC3\xA9\r\n";
    EXPECT_EQ(SystemOemE9(), "\xCE\x98") << "Wine's system locale has code page 437";
    EXPECT_NE(run.out().find(lines), std::string::npos) << run.out();
    EXPECT_EQ(run.out(), FileBytes(folder.PathOf(L"setup.log")));
}

TEST(ConsoleSetup, TheWindowsLogViewReadsOutputThatIsNotUtf8InTheSystemsOemCodePage) {
    IniTempFolder folder;
    const std::wstring title = L"Code page window test " + std::to_wstring(GetCurrentProcessId());
    const std::wstring manifest = MixedOutputManifest(folder, ToUtf8(title));
    LauncherProcess launcher;
    ASSERT_TRUE(launcher.Start({L"--manifest", manifest}));
    HWND window = launcher.WaitForWindow(L"Corvane", WindowTitle(title));
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(kIdRunSetup, BN_CLICKED), 0);

    const std::wstring lines = L"\r\ncaf" + FromUtf8(SystemOemE9()) + L"\r\ncaf\u00E9\r\n";
    std::wstring view;
    for (const ULONGLONG start = GetTickCount64(); GetTickCount64() - start < 30000; Sleep(50)) {
        wchar_t text[4096] = {};
        DWORD_PTR copied = 0;
        if (SendMessageTimeoutW(GetDlgItem(window, kIdSetupLog), WM_GETTEXT, 4096,
                                reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &copied))
            view = text;
        if (view.find(L"Setup finished.") != std::wstring::npos)
            break;
    }
    EXPECT_NE(view.find(lines), std::wstring::npos) << ToUtf8(view);
    EXPECT_NE(FileBytes(folder.PathOf(L"setup.log")).find(ToUtf8(lines)), std::string::npos);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(launcher.WaitForExit());
}

}  // namespace
