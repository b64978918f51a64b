// The messages of the setup worker and closing the window while a setup runs. The tests stand
// in for the worker: a run of the window's session with a worker of their own, and posted
// messages.

#include <windows.h>

#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/app_messages.h"
#include "app/window_state.h"
#include "base/process_start_win.h"
#include "setup/setup_work.h"
#include "support/test_paths.h"
#include "window_fixture.h"

namespace {

const std::string kSetupManifest =
    "[game]\ntitle=Messages\nexe=game.exe\n[setup]\n[setting.a]\ngroup=Video\nenv=A\n";

void Post(const TestWindow& window, UINT message, WPARAM wparam, const std::wstring* text) {
    PostMessageW(window.hwnd(), message, wparam, reinterpret_cast<LPARAM>(text));
}

// A report for runs whose messages the tests post themselves.
class QuietReport : public SetupReport {
public:
    void Log(const std::wstring&) override {}
    void Status(const std::wstring&) override {}
    void Step(std::size_t, StepState) override {}
    void Progress(std::int32_t) override {}
    bool Ask(const std::wstring&) override { return false; }
    void Done(bool, const std::wstring&) override {}
};

class WindowMessages : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window_.Open(folder_.Write(L"launcher.ini", kSetupManifest))) << window_.error();
    }
    IniTempFolder folder_;
    TestWindow window_;
};

TEST_F(WindowMessages, StatusProgressAndStepsFollowTheWorker) {
    Post(window_, WM_APP_STATUS, 0, new std::wstring(L"Checking the tools\u2026"));
    Post(window_, WM_APP_PROGRESS, 500, nullptr);
    PostMessageW(window_.hwnd(), WM_APP_STEP_STATE, 0, 1);  // Running
    window_.Pump();
    EXPECT_EQ(window_.Status(), L"Checking the tools\u2026");
    EXPECT_EQ(SendMessageW(window_.Child(116), PBM_GETPOS, 0, 0), 500);
    EXPECT_EQ(TextOf(GetWindow(window_.Child(115), GW_HWNDPREV)).substr(0, 1), L"\u25B6");
}

TEST_F(WindowMessages, TheLogIsAppendedAndHalvedWhenTooLong) {
    HWND log = window_.Child(115);
    SetWindowTextW(log, L"");
    Post(window_, WM_APP_SETUP_LOG, 0, new std::wstring(L"one\r\n"));
    Post(window_, WM_APP_SETUP_LOG, 0, new std::wstring(L"two\r\n"));
    window_.Pump();
    EXPECT_EQ(TextOf(log), L"one\r\ntwo\r\n");

    // Log-like text: 80-character lines.
    std::wstring line(78, L'x');
    line += L"\r\n";
    std::wstring big;
    while (big.size() + line.size() <= 4000000)
        big += line;
    big.append(4000001 - big.size(), L'y');
    SetWindowTextW(log, big.c_str());
    Post(window_, WM_APP_SETUP_LOG, 0, new std::wstring(L"end\r\n"));
    window_.Pump();
    EXPECT_EQ(GetWindowTextLengthW(log), 4000001 - 2000000 + 5);
    const std::wstring text = TextOf(log);
    EXPECT_EQ(text.substr(text.size() - 6), L"yend\r\n");
}

TEST_F(WindowMessages, AskReturnsTheAnswer) {
    LRESULT answer = 0;
    bool done = false;
    const std::wstring question = L"Set up again?";
    MessageBoxAnswerer answerer(L"Messages", IDYES);
    std::thread worker([&] {
        answer = SendMessageW(window_.hwnd(), WM_APP_ASK, 0, reinterpret_cast<LPARAM>(question.c_str()));
        done = true;
        PostMessageW(window_.hwnd(), WM_NULL, 0, 0);
    });
    EXPECT_TRUE(window_.PumpUntil([&] { return done; }));
    worker.join();
    EXPECT_EQ(answer, IDYES);
    EXPECT_EQ(answerer.text(), question);
}

struct DoneCase {
    const char* name;
    bool success;
    bool cancelled;
    const wchar_t* message;
    const wchar_t* status;
    const wchar_t* box;  // the error box's text, or "<no message box>"
};

class WindowSetupDone : public testing::TestWithParam<DoneCase> {};

TEST_P(WindowSetupDone, EndsTheRun) {
    const DoneCase& c = GetParam();
    IniTempFolder folder;
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", kSetupManifest))) << window.error();
    MainWindow& state = window.state();
    // A run whose worker ends at once; the test posts its Done.
    state.setup.Begin(SetupWorkFor(window.manifest(), L"", false), std::make_shared<QuietReport>());
    std::wstring error;
    ASSERT_TRUE(state.setup.StartWorker(error, [](SetupWork&) { return true; })) << error;
    ASSERT_NE(state.setup.log_file(), nullptr);
    ASSERT_NE(state.setup.job(), nullptr);
    if (c.cancelled)
        state.setup.Cancel();
    SendMessageW(window.Child(100), LB_SETCURSEL, 2, 0);  // Launcher
    window.Command(100, LBN_SELCHANGE);

    std::wstring box;
    {
        MessageBoxAnswerer answerer(L"Messages");
        Post(window, WM_APP_SETUP_DONE, c.success ? 1 : 0, new std::wstring(c.message));
        window.Pump();
        box = answerer.text();
    }
    EXPECT_EQ(window.Status(), c.status);
    EXPECT_EQ(box, c.box);
    EXPECT_EQ(state.setup.thread(), nullptr);
    EXPECT_EQ(state.setup.log_file(), nullptr);
    EXPECT_EQ(state.setup.job() == nullptr, c.cancelled) << "the job is closed after a cancelled run";
    EXPECT_TRUE(IsWindowEnabled(window.Child(113)));
    EXPECT_FALSE(IsWindowEnabled(window.Child(114)));
    EXPECT_EQ(TextOf(window.Child(113)), L"Run setup");  // the game is still not built
    const LRESULT page = SendMessageW(window.Child(100), LB_GETCURSEL, 0, 0);
    EXPECT_EQ(page, c.success ? 1 : 2) << "success shows the first page after Setup";
}

INSTANTIATE_TEST_SUITE_P(Results, WindowSetupDone,
                         testing::Values(DoneCase{"Success", true, false, L"", L"Setup finished. Press Play.",
                                                  L"<no message box>"},
                                         DoneCase{"Failure", false, false, L"The build failed.",
                                                  L"The build failed.", L"The build failed."},
                                         DoneCase{"Cancelled", false, true, L"Setup was cancelled.",
                                                  L"Setup was cancelled.", L"<no message box>"}),
                         [](const testing::TestParamInfo<DoneCase>& info) { return info.param.name; });

// A stand-in game process inside a job object, as the setup's build commands would be.
struct JobWithProcess {
    HANDLE job = nullptr;
    HANDLE process = nullptr;
    HANDLE release = nullptr;
    // In a job of its own, or in `in_job` (a handle of it is kept).
    JobWithProcess(const std::wstring& program, const std::wstring& event_name, HANDLE in_job = nullptr) {
        job = in_job ? OwnHandleOf(in_job) : CreateJobObjectW(nullptr, nullptr);
        release = CreateEventW(nullptr, TRUE, FALSE, event_name.c_str());
        std::wstring command = L"\"" + program + L"\" --wait " + event_name;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        if (StartProcess([&] {
                return CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                                      CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                                      &info) != FALSE;
            })) {
            AssignProcessToJobObject(job, info.hProcess);
            ResumeThread(info.hThread);
            CloseHandle(info.hThread);
            process = info.hProcess;
        }
    }
    ~JobWithProcess() {
        SetEvent(release);
        if (process) {
            if (WaitForSingleObject(process, 10000) != WAIT_OBJECT_0)
                TerminateProcess(process, 1);
            CloseHandle(process);
        }
        CloseHandle(release);
        CloseHandle(job);
    }
    bool running() const { return process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }
};

TEST(WindowClose, DuringASetupRunAsksFirst) {
    IniTempFolder folder;
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", kSetupManifest))) << window.error();
    // A copy, so that no other test sees its own stand-in game running.
    const std::wstring program = folder.PathOf(L"build-step.exe");
    ASSERT_TRUE(CopyFileW(BuiltProgram(L"demo-game.exe").c_str(), program.c_str(), FALSE));
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // A run whose worker waits for the test, with the stand-in build command in its job.
    MainWindow& state = window.state();
    state.setup.Begin(SetupWorkFor(window.manifest(), L"", false), std::make_shared<QuietReport>());
    JobWithProcess build(program, L"CorvaneWindowClose" + std::to_wstring(GetCurrentProcessId()),
                         state.setup.job());
    ASSERT_TRUE(build.running());
    state.setup_close_wait_ms = 200;  // its worker does not end before the test lets it
    std::wstring error;
    ASSERT_TRUE(state.setup.StartWorker(error, [stop](SetupWork&) {
        WaitForSingleObject(stop, INFINITE);
        return false;
    })) << error;
    HANDLE worker = OwnHandleOf(state.setup.thread());

    std::wstring question;
    {
        MessageBoxAnswerer answerer(L"Messages", IDNO);
        SendMessageW(window.hwnd(), WM_CLOSE, 0, 0);
        question = answerer.text();
    }
    EXPECT_EQ(question, L"Setup is still running. Stop it and quit?");
    EXPECT_TRUE(window.alive());
    EXPECT_FALSE(window.state().setup.cancelled());
    EXPECT_TRUE(build.running());

    bool cancelled_before_destroy = false;
    {
        MessageBoxAnswerer answerer(L"Messages", IDYES);
        // The flag is read at WM_DESTROY, the last moment the state exists.
        struct Spy {
            static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                         DWORD_PTR data) {
                if (message == WM_DESTROY)
                    *reinterpret_cast<bool*>(data) = MainWindowOf(hwnd)->setup.cancelled();
                return DefSubclassProc(hwnd, message, wparam, lparam);
            }
        };
        SetWindowSubclass(window.hwnd(), Spy::Proc, 1,
                          reinterpret_cast<DWORD_PTR>(&cancelled_before_destroy));
        SendMessageW(window.hwnd(), WM_CLOSE, 0, 0);
    }
    EXPECT_FALSE(window.alive());
    EXPECT_TRUE(cancelled_before_destroy);
    EXPECT_EQ(WaitForSingleObject(build.process, 10000), WAIT_OBJECT_0) << "the job was terminated";
    DWORD code = 0;
    GetExitCodeProcess(build.process, &code);
    EXPECT_EQ(code, 1u);
    SetEvent(stop);
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
    CloseHandle(stop);
}

// What a worker that outlived its window found once it was let go on.
struct LateWorker {
    OwnedHandle release{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    OwnedHandle finished{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    bool saw_cancel = false;
    bool wrote_log = false;
    bool in_job = false;
};

TEST(WindowClose, AWorkerThatOutlivesTheWindowStillHasEverythingItUses) {
    IniTempFolder folder;
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", kSetupManifest))) << window.error();
    LateWorker late;
    MainWindow& state = window.state();
    state.setup_close_wait_ms = 0;  // the window gives up on its worker at once
    // A worker that goes on past the window's end, then uses the flag, the log file, the job and
    // the report, as a hung command's worker does once the command returns.
    state.setup_worker = [&late](SetupWork& work) {
        WaitForSingleObject(late.release.Get(), INFINITE);
        late.saw_cancel = work.cancel->load() == 1;
        const char line[] = "late line\r\n";
        DWORD written = 0;
        late.wrote_log = WriteFile(work.log_file, line, sizeof(line) - 1, &written, nullptr) != FALSE;
        BOOL in_job = FALSE;
        late.in_job = IsProcessInJob(GetCurrentProcess(), work.job, &in_job) != FALSE;
        work.report->Log(L"late line\r\n");
        work.report->Done(false, L"Setup cancelled.");
        SetEvent(late.finished.Get());
        return false;
    };
    window.Command(113);
    ASSERT_TRUE(state.setup.running());
    {
        MessageBoxAnswerer answerer(L"Messages", IDYES);
        SendMessageW(window.hwnd(), WM_CLOSE, 0, 0);
    }
    EXPECT_FALSE(window.alive());

    SetEvent(late.release.Get());
    ASSERT_EQ(WaitForSingleObject(late.finished.Get(), 20000), WAIT_OBJECT_0);
    EXPECT_TRUE(late.saw_cancel) << "the cancel flag is still the run's";
    EXPECT_TRUE(late.wrote_log) << "the log file is still open";
    EXPECT_TRUE(late.in_job) << "the job is still a job";
    std::ifstream file(std::filesystem::path(folder.PathOf(L"setup.log")), std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(log.starts_with("Setting up Messages in ")) << log;
    EXPECT_TRUE(log.ends_with("\r\nlate line\r\n")) << log;
}

TEST(WindowClose, WithoutASetupRunClosesAtOnce) {
    IniTempFolder folder;
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", kSetupManifest))) << window.error();
    SendMessageW(window.hwnd(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(window.alive());
}

}  // namespace
