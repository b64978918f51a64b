// Setup runs through the window: Run setup, the worker, its messages and the end of the run.

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/pages/setup_page.h"
#include "app/window_state.h"
#include "base/handles_win.h"
#include "support/setup_helpers.h"
#include "window_fixture.h"

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

std::string ReadFileBytes(const std::wstring& path) {
    std::string bytes;
    OwnedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
    if (!file.Valid())
        return "<missing>";
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file.Get(), chunk, sizeof(chunk), &got, nullptr) && got > 0)
        bytes.append(chunk, got);
    return bytes;
}

// A Setup page with the given [check.*] and [step.*] sections after its [setup] section.
class WindowSetup : public testing::Test {
protected:
    void Open(const std::string& setup_keys, const std::string& sections) {
        helper_ = Utf8(CopyHelperProgram(folder_.path(), L"corvane-helper.exe"));
        std::string text = "[game]\ntitle=Setup Test\nexe=game.exe\n[setup]\n" + setup_keys + sections;
        for (std::size_t at = 0; (at = text.find("HELPER", at)) != std::string::npos;)
            text.replace(at, 6, "\"" + helper_ + "\"");
        ASSERT_TRUE(window_.Open(folder_.Write(L"launcher.ini", text))) << window_.error();
    }
    bool Running() const { return window_.alive() && window_.state().setup.running(); }
    // Run setup, then pumps until the run has ended.
    bool RunToTheEnd(DWORD deadline_ms = 60000) {
        window_.Command(113);
        return window_.PumpUntil([this] { return !Running(); }, deadline_ms);
    }
    std::wstring Log() const { return TextOf(window_.Child(115)); }
    std::wstring Steps() const { return TextOf(window_.state().step_list); }
    std::string SetupLog() const { return ReadFileBytes(folder_.PathOf(L"setup.log")); }

    IniTempFolder folder_;
    TestWindow window_;
    std::string helper_;
};

const wchar_t kDone[] = L"\u2714   ";
const wchar_t kPending[] = L"\u25CB   ";
const wchar_t kFailed[] = L"\u2716   ";
const wchar_t kSkipped[] = L"\u2013   ";

}  // namespace

TEST_F(WindowSetup, AFailingStepEndsTheRunAndLeavesLaterRowsPending) {
    Open("done_when=built.txt\n",
         "[check.shell]\nlabel=Shell\nexists=%ComSpec%\n"
         "[step.skip]\nlabel=Skipped step\ncommand=echo never\nskip_if={root}\\cache.txt\n"
         "[step.build]\nlabel=Build\ncommand=echo building\n"
         "[step.fail]\nlabel=Break\ncommand=echo broken& exit 4\n"
         "[step.never]\nlabel=Never\ncommand=echo never\n");
    folder_.Write(L"cache.txt", "x");
    MessageBoxAnswerer error_box(L"Setup Test");
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(Steps(), std::wstring(kDone) + L"Check the required tools\r\n" + kSkipped +
                           L"Game files (not needed)  (skipped: already done)\r\n" + kSkipped +
                           L"Skipped step  (skipped: already done)\r\n" + kDone + L"Build\r\n" + kFailed +
                           L"Break\r\n" + kPending + L"Never");
    const std::string log = Utf8(Log());
    EXPECT_THAT(log, HasSubstr("Setting up Setup Test in "));
    EXPECT_THAT(log, HasSubstr("  found    Shell\r\n"));
    EXPECT_THAT(log, HasSubstr("== Skipped step: already done ({root}\\cache.txt exists)\r\n"));
    EXPECT_THAT(log, HasSubstr("== Build: done (exit code 0, 0 min 0 s)\r\n"));
    EXPECT_THAT(log, EndsWith("broken\r\n\r\nBreak failed (exit code 4, 0 min 0 s).\r\n"));
    EXPECT_THAT(log, Not(HasSubstr("never")));
    EXPECT_EQ(SetupLog(), log) << "the file holds what the view shows";
    EXPECT_EQ(window_.Status(), L"Break failed (exit code 4, 0 min 0 s).");
    EXPECT_EQ(error_box.text(), L"Break failed (exit code 4, 0 min 0 s).");
    EXPECT_TRUE(IsWindowEnabled(window_.Child(113)));
    EXPECT_FALSE(IsWindowEnabled(window_.Child(114)));
    EXPECT_FALSE(IsShown(window_.Child(116)));
    EXPECT_EQ(TextOf(window_.Child(113)), L"Run setup");
}

TEST_F(WindowSetup, TheGameCopyIsStoredTrimmedWhenTheRunStarts) {
    Open("done_when=built.txt\ngame_dir=game\ngame_check=default.xbe\n", "");
    SetWindowTextW(window_.Child(110), L"  Z:\\no\\such\\copy.iso  ");
    MessageBoxAnswerer error_box(L"Setup Test");
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(StoredValue(folder_.PathOf(L"launcher.user.ini"), L"setup", L"source"),
              L"Z:\\no\\such\\copy.iso");
    EXPECT_EQ(Steps(), std::wstring(kDone) + L"Check the required tools\r\n" + kFailed +
                           L"Bring in the game files (game)");
    EXPECT_NE(error_box.text(), L"<no message box>");
}

TEST_F(WindowSetup, ASuccessfulRunShowsTheNextPage) {
    Open("done_when=built.txt\n",
         "[step.build]\nlabel=Build\ncommand=echo ok> built.txt\n[setting.a]\ngroup=Video\nenv=A\n");
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(window_.Status(), L"Setup finished. Press Play.");
    EXPECT_EQ(TextOf(window_.Child(113)), L"Set up again\u2026");
    EXPECT_THAT(Utf8(Log()), EndsWith("\r\n\r\nSetup finished.\r\n"));
    EXPECT_NE(window_.state().current_page, 0) << "the first page after Setup";
}

TEST_F(WindowSetup, SettingUpAgainAsksFirstWithNoAsDefaultAndNoChangesNothing) {
    Open("done_when=built.txt\n", "[step.build]\nlabel=Build\ncommand=echo again\nskip_if=built.txt\n");
    window_.Close();
    folder_.Write(L"built.txt", "done");
    ASSERT_TRUE(window_.Open(folder_.PathOf(L"launcher.ini"))) << window_.error();
    const std::wstring log_before = Log();
    const std::wstring steps_before = Steps();
    ASSERT_THAT(Utf8(log_before), HasSubstr("Setup is done"));
    {
        MessageBoxAnswerer box(L"Setup Test", IDNO);
        window_.Command(113);
        EXPECT_THAT(Utf8(box.text()),
                    HasSubstr("Setup Test is already set up.\n\nSetting it up again runs every step"));
        EXPECT_EQ(box.default_button(), IDNO);
    }
    EXPECT_FALSE(Running());
    EXPECT_EQ(Log(), log_before);
    EXPECT_EQ(Steps(), steps_before);
    EXPECT_EQ(StoredValue(folder_.PathOf(L"launcher.user.ini"), L"setup", L"source"), L"<absent>");
    EXPECT_EQ(SetupLog(), "<missing>");

    // Yes runs every step, also the one whose skip_if exists.
    MessageBoxAnswerer yes(L"Setup Test", IDYES);
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_THAT(Utf8(Log()), HasSubstr("Setting up again (every step) Setup Test in "));
    EXPECT_THAT(Utf8(Log()), HasSubstr("\r\nagain\r\n"));
}

TEST_F(WindowSetup, CancelEndsTheCommandAndItsGrandchildWithoutAnErrorBoxAndTheNextRunGetsANewJob) {
    Open("done_when=built.txt\n",
         "[step.parent]\nlabel=Parent\ncommand=HELPER parent\n[step.later]\nlabel=Later\ncommand=echo "
         "later\n");
    MessageBoxAnswerer no_box(L"Setup Test");
    window_.Command(113);
    ASSERT_TRUE(window_.PumpUntil([this] { return Log().find(L"READY") != std::wstring::npos; }, 30000))
        << Utf8(Log());
    EXPECT_TRUE(IsShown(window_.Child(116))) << "the progress bar during the run";
    // Another page hides the bar with the rest of the Setup page; coming back shows it again.
    HWND navigation = window_.Child(100);
    SendMessageW(navigation, LB_SETCURSEL, 1, 0);
    SendMessageW(window_.hwnd(), WM_COMMAND, MAKEWPARAM(100, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(navigation));
    EXPECT_FALSE(IsShown(window_.Child(116))) << "never on another page";
    SendMessageW(navigation, LB_SETCURSEL, 0, 0);
    SendMessageW(window_.hwnd(), WM_COMMAND, MAKEWPARAM(100, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(navigation));
    EXPECT_TRUE(IsShown(window_.Child(116))) << "back on the Setup page";
    OwnedHandle processes[2];
    {
        const std::wstring log = Log();
        std::wistringstream in(log.substr(log.find(L"pids ") + 5));
        DWORD pid[2] = {0, 0};
        in >> pid[0] >> pid[1];
        for (int i = 0; i < 2; ++i)
            processes[i] = OwnedHandle(OpenProcess(SYNCHRONIZE, FALSE, pid[i]));
    }
    ASSERT_TRUE(processes[0].Valid() && processes[1].Valid());
    const HANDLE first_job = window_.state().setup.job();
    ASSERT_NE(first_job, nullptr);
    window_.Command(114);
    EXPECT_EQ(window_.Status(), L"Cancelling\u2026");
    ASSERT_TRUE(window_.PumpUntil([this] { return !Running(); }, 30000));
    EXPECT_EQ(WaitForSingleObject(processes[0].Get(), 10000), WAIT_OBJECT_0) << "the command";
    EXPECT_EQ(WaitForSingleObject(processes[1].Get(), 10000), WAIT_OBJECT_0) << "its grandchild";
    EXPECT_EQ(Steps(), std::wstring(kDone) + L"Check the required tools\r\n" + kSkipped +
                           L"Game files (not needed)  (skipped: already done)\r\n" + kFailed + L"Parent\r\n" +
                           kPending + L"Later");
    EXPECT_THAT(Utf8(Log()), EndsWith("\r\n\r\nSetup cancelled.\r\n"));
    EXPECT_EQ(window_.Status(), L"Setup cancelled.");
    window_.Pump();
    EXPECT_EQ(no_box.text(), L"<no message box>");
    EXPECT_FALSE(window_.state().setup.job()) << "a cancelled run's job is closed";

    // The next run gets a job of its own, and its command runs (a killed job would end it).
    window_.Command(113);
    ASSERT_TRUE(window_.PumpUntil([this] { return Log().find(L"READY") != std::wstring::npos; }, 30000))
        << Utf8(Log());
    EXPECT_TRUE(window_.state().setup.job());
    window_.Command(114);
    ASSERT_TRUE(window_.PumpUntil([this] { return !Running(); }, 30000));
    EXPECT_EQ(no_box.text(), L"<no message box>");
}

TEST_F(WindowSetup, ClosingDuringARunAsksFirst) {
    Open("done_when=built.txt\n", "[step.parent]\nlabel=Parent\ncommand=HELPER parent\n");
    window_.Command(113);
    ASSERT_TRUE(window_.PumpUntil([this] { return Log().find(L"READY") != std::wstring::npos; }, 30000));
    {
        MessageBoxAnswerer no(L"Setup Test", IDNO);
        SendMessageW(window_.hwnd(), WM_CLOSE, 0, 0);
        EXPECT_EQ(no.text(), L"Setup is still running. Stop it and quit?");
    }
    EXPECT_TRUE(window_.alive());
    EXPECT_TRUE(Running());
    MessageBoxAnswerer yes(L"Setup Test", IDYES);
    SendMessageW(window_.hwnd(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(window_.alive());
}

TEST_F(WindowSetup, TwoHundredThousandLinesReachTheLogWhileTheWindowStaysResponsive) {
    constexpr int kLines = 200000;
    Open("done_when=built.txt\n", "[step.chatty]\nlabel=Chatty\ncommand=HELPER chatty 200000\n");
    std::atomic<bool> answered_during_run{false};
    std::atomic<DWORD> slowest_answer{0};
    std::atomic<bool> stop{false};
    window_.Command(113);
    // Another thread keeps asking the log view for its length (a message sent to the window's
    // thread, each wait bounded) until one answer comes while the run streams its lines.
    HWND log = window_.Child(115);
    HWND cancel = window_.Child(114);
    std::thread sender([log, cancel, &answered_during_run, &slowest_answer, &stop] {
        const DWORD give_up = GetTickCount() + 60000;
        while (!stop && !answered_during_run && GetTickCount() < give_up) {
            DWORD_PTR length = 0;
            const DWORD start = GetTickCount();
            const bool answered =
                SendMessageTimeoutW(log, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 10000, &length) != 0;
            slowest_answer = std::max(slowest_answer.load(), GetTickCount() - start);
            if (!answered)
                break;
            if (length > 0 && IsWindowEnabled(cancel))
                answered_during_run = true;
        }
    });
    const bool ended = window_.PumpUntil([&] { return !Running(); }, 120000);
    stop = true;
    sender.join();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(answered_during_run) << "slowest answer " << slowest_answer << " ms";
    const std::string file = SetupLog();
    std::string expected;
    for (int i = 1; i <= kLines; ++i)
        expected += ChattyLine(i, kLines) + "\r\n";
    EXPECT_NE(file.find("== Chatty\r\n"), std::string::npos);
    EXPECT_NE(file.find(expected), std::string::npos) << "every line, in order";
    EXPECT_THAT(file, EndsWith("\r\nSetup finished.\r\n"));
    const std::wstring view = Log();
    EXPECT_LE(view.size(), 4000000u + PostedReport::kPieceLimit) << "the view keeps its bound";
    EXPECT_THAT(Utf8(view), HasSubstr(ChattyLine(kLines, kLines) + "\r\n== Chatty: done (exit code 0, "));
}

TEST_F(WindowSetup, TwoHundredThousandLinesReachFileAndViewInOrderAndTheStatusLineAnswersThroughout) {
    constexpr int kLines = 200000;
    Open("done_when=built.txt\n", "[step.chatty]\nlabel=Chatty\ncommand=HELPER chatty 200000\n");
    HWND status = GetWindow(window_.Child(102), GW_HWNDPREV);
    std::atomic<bool> finished_seen{false};
    std::atomic<int> asked{0};
    std::atomic<int> answered{0};
    std::atomic<int> finished_answers{0};
    // From the click until a second after the status says the run finished, another thread
    // keeps asking the status line for its text; every question must be answered (the limit
    // is generous: this is not a timing test).
    std::thread sender([&] {
        DWORD finished_at = 0;
        const DWORD give_up = GetTickCount() + 120000;
        while (GetTickCount() < give_up) {
            wchar_t text[128] = {};
            DWORD_PTR got = 0;
            asked += 1;
            if (!SendMessageTimeoutW(status, WM_GETTEXT, 128, reinterpret_cast<LPARAM>(text), SMTO_NORMAL,
                                     30000, &got))
                return;
            answered += 1;
            if (std::wstring(text) == L"Setup finished. Press Play.") {
                finished_answers += 1;
                if (!finished_at)
                    finished_at = GetTickCount();
            }
            if (finished_at && GetTickCount() - finished_at >= 1000) {
                finished_seen = true;
                return;
            }
            Sleep(5);
        }
    });
    window_.Command(113);
    const bool ended = window_.PumpUntil([&] { return !Running(); }, 120000);
    // The sender's questions keep the window's thread waking until it has its second.
    const ULONGLONG give_up = GetTickCount64() + 120000;
    while (!finished_seen && GetTickCount64() < give_up) {
        window_.Pump();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    const bool second_after = finished_seen.load();
    sender.join();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(second_after);
    EXPECT_GT(asked.load(), 1);
    EXPECT_EQ(answered.load(), asked.load()) << "every question to the status line was answered";
    EXPECT_GT(finished_answers.load(), 0);
    EXPECT_EQ(window_.Status(), L"Setup finished. Press Play.");

    const std::string file = SetupLog();
    std::string expected;
    for (int i = 1; i <= kLines; ++i)
        expected += ChattyLine(i, kLines) + "\r\n";
    const std::size_t heading = file.find("== Chatty\r\n");
    ASSERT_NE(heading, std::string::npos);
    EXPECT_NE(file.find(expected, heading), std::string::npos) << "every line, in order";
    // The view holds the log's newest part (its bound is below these 10 M characters): the
    // file's text from one of its line starts on, the last line included.
    const std::string view = Utf8(Log());
    ASSERT_GE(file.size(), view.size());
    EXPECT_GT(view.size(), 2000000u);
    EXPECT_EQ(file.substr(file.size() - view.size()), view);
    EXPECT_EQ(file[file.size() - view.size() - 1], '\n') << "the view starts at a line start";
    EXPECT_THAT(view, HasSubstr(ChattyLine(kLines, kLines) + "\r\n== Chatty: done (exit code 0, "));
}

TEST_F(WindowSetup, PostsRefusedByAFullQueueAreKeptAndTheRunStillEnds) {
    std::atomic<unsigned> calls{0};
    std::atomic<unsigned> refused{0};
    Open("done_when=built.txt\n",
         "[step.chatty]\nlabel=Chatty\ncommand=HELPER chatty 20000\n[step.fail]\nlabel=Fail\ncommand=exit "
         "2\n");
    window_.state().setup_poster = [&calls, &refused](HWND window, UINT message, WPARAM wparam,
                                                      LPARAM lparam) {
        if (calls++ % 3 != 0) {  // two of every three posts find the queue full
            refused += 1;
            return false;
        }
        return PostMessageW(window, message, wparam, lparam) != 0;
    };
    MessageBoxAnswerer error_box(L"Setup Test");
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_GT(refused.load(), 0u);
    EXPECT_EQ(Utf8(Log()), SetupLog()) << "the view lost nothing and got nothing twice";
    EXPECT_EQ(window_.Status(), L"Fail failed (exit code 2, 0 min 0 s).") << "the done message arrived";
    EXPECT_EQ(error_box.text(), L"Fail failed (exit code 2, 0 min 0 s).");
    EXPECT_EQ(Steps(), std::wstring(kDone) + L"Check the required tools\r\n" + kSkipped +
                           L"Game files (not needed)  (skipped: already done)\r\n" + kDone + L"Chatty\r\n" +
                           kFailed + L"Fail");
}
