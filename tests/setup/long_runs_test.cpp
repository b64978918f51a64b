// A very chatty step, and cancelling a step whose command has started a grandchild.
#include "setup/runner.h"

#include "setup_fixture.h"

#include <gmock/gmock.h>

#include <sstream>
#include <thread>

using ::testing::HasSubstr;

namespace {

bool Ended(const OwnedHandle& process, DWORD wait_ms) {
    return process.Valid() && WaitForSingleObject(process.Get(), wait_ms) == WAIT_OBJECT_0;
}

}  // namespace

class LongRuns : public SetupTest {
protected:
    LongRuns() { helper = CopyHelperProgram(folder.path(), L"corvane-helper.exe"); }
    std::wstring helper;
};

TEST_F(LongRuns, TwoHundredThousandLinesAllReachTheLogInOrder) {
    constexpr int kLines = 200000;
    AddStep(L"Chatter", L"\"" + helper + L"\" chatty " + std::to_wstring(kLines));
    AddStep(L"After", L"echo after");
    ASSERT_TRUE(Run()) << Utf8(report.done_message());
    const std::string log = LogFile();
    std::string expected;
    for (int i = 1; i <= kLines; ++i)
        expected += ChattyLine(i, kLines) + "\r\n";
    const std::size_t at = log.find(expected);
    ASSERT_NE(at, std::string::npos) << "every line, in order, with nothing between them";
    EXPECT_THAT(log.substr(0, at), HasSubstr("== Chatter\r\n> \""));
    EXPECT_THAT(log.substr(at + expected.size()), HasSubstr("== Chatter: done (exit code 0, "));
    EXPECT_THAT(log, HasSubstr("\r\nafter\r\n"));
    EXPECT_EQ(Wide(log), report.LogText());
}

TEST_F(LongRuns, CancelEndsTheCommandAndItsGrandchild) {
    AddStep(L"Parent", L"\"" + helper + L"\" parent");
    AddStep(L"Later", L"echo later");
    OwnedHandle processes[2];  // opened while both still run
    OwnedHandle ready(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    report.on_log = [&](const std::wstring& line) {
        if (line.rfind(L"pids ", 0) == 0) {
            std::wistringstream in(line.substr(5));
            DWORD pid[2] = {0, 0};
            in >> pid[0] >> pid[1];
            for (int i = 0; i < 2; ++i)
                processes[i] = OwnedHandle(OpenProcess(SYNCHRONIZE, FALSE, pid[i]));
        }
        if (line == L"READY\r\n")
            SetEvent(ready.Get());
    };
    bool result = true;
    std::thread worker([&] { result = Run(); });
    const bool started = WaitForSingleObject(ready.Get(), 30000) == WAIT_OBJECT_0;
    // What the window's Cancel does.
    cancel.exchange(1);
    TerminateJobObject(job.Get(), 1);
    worker.join();
    ASSERT_TRUE(started) << "the helper never said READY";
    EXPECT_FALSE(result);
    ASSERT_TRUE(processes[0].Valid() && processes[1].Valid());
    EXPECT_TRUE(Ended(processes[0], 10000)) << "the command";
    EXPECT_TRUE(Ended(processes[1], 10000)) << "its grandchild";
    EXPECT_EQ(report.Rows(4), (std::vector<StepState>{StepState::Done, StepState::Skipped, StepState::Failed,
                                                      StepState::Pending}));
    const auto lines = report.LogLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], L"");
    EXPECT_EQ(lines.back(), L"Setup cancelled.");
    EXPECT_EQ(report.done_message(), L"Setup cancelled.");
    EXPECT_THAT(Utf8(report.LogText()), ::testing::Not(HasSubstr("later")));
}
