// One setup run as its owner sees it: the start every run shares, the end of a run, its job
// from one run to the next, and a worker that outlives its owner's wait.

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "base/handles_win.h"
#include "setup/setup_session.h"
#include "setup/setup_work.h"
#include "support/ini_fixture.h"
#include "support/setup_helpers.h"

namespace {

// Sets only what the caller decides. The log file, the cancel flag and the report that the workers
// below use are filled in by the session.
SetupWork WorkIn(const IniTempFolder& folder) {
    SetupWork work;
    work.title = L"Session test";
    work.places.root = folder.path();
    work.log_path = folder.PathOf(L"setup.log");
    return work;
}

// The log as it is now, read beside the run's open handle.
std::string LogBytes(const IniTempFolder& folder) {
    // Binary mode keeps CR LF as two characters, so the line ends can be compared byte for byte.
    std::ifstream file(std::filesystem::path(folder.PathOf(L"setup.log")), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST(SetupSession, BeginWritesTheFirstLineAndFinishClosesTheLog) {
    IniTempFolder folder;
    const auto report = std::make_shared<RecordingReport>();
    SetupSession session;
    session.Begin(WorkIn(folder), report, L"a note");
    const std::string first = "Setting up Session test in " + Utf8(folder.path()) +
                              " (log: " + Utf8(folder.PathOf(L"setup.log")) + ")\r\na note\r\n";
    // The text is on disk before a worker exists, so the log shows where a run began even if it
    // gets no further.
    EXPECT_EQ(LogBytes(folder), first);
    std::wstring reported;
    // The pieces are joined first, so it does not matter how many events the text was split into.
    for (const RecordingReport::Event& e : report->Events()) {
        EXPECT_EQ(e.kind, RecordingReport::Event::Kind::Log);
        reported += e.text;
    }
    EXPECT_EQ(reported, Wide(first)) << "the report gets what the log gets";
    EXPECT_NE(session.log_file(), nullptr);
    EXPECT_NE(session.job(), nullptr);

    std::wstring error;
    ASSERT_TRUE(session.StartWorker(error, [](SetupWork& work) {
        work.report->Done(true, L"");
        return true;
    })) << Utf8(error);
    // The worker returns at once and may be over by now. running() must still be true, as it stays
    // set until the owner calls Finish or LetGo.
    EXPECT_TRUE(session.running());
    session.Finish();
    EXPECT_FALSE(session.running());
    EXPECT_EQ(session.log_file(), nullptr);
    EXPECT_FALSE(session.cancelled());
}

struct JobCase {
    const char* name;
    bool cancel;
};

class SetupSessionJob : public testing::TestWithParam<JobCase> {};

TEST_P(SetupSessionJob, IsKeptForTheNextRunUnlessTheRunWasCancelled) {
    IniTempFolder folder;
    SetupSession session;
    session.Begin(WorkIn(folder), std::make_shared<RecordingReport>());
    const HANDLE first_job = session.job();
    if (GetParam().cancel)
        session.Cancel();
    EXPECT_EQ(session.cancelled(), GetParam().cancel);
    session.RunHere([](SetupWork&) { return true; });
    session.Finish();
    EXPECT_EQ(session.job() == nullptr, GetParam().cancel) << "a cancelled run's job is closed";

    session.Begin(WorkIn(folder), std::make_shared<RecordingReport>());
    EXPECT_FALSE(session.cancelled()) << "each run starts uncancelled";
    ASSERT_NE(session.job(), nullptr);
    // The handles are compared only when the job was kept. After a close, Windows may give the new
    // job the same handle value, so a difference could not be relied on.
    if (!GetParam().cancel) {
        EXPECT_EQ(session.job(), first_job);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, SetupSessionJob,
                         testing::Values(JobCase{"Finished", false}, JobCase{"Cancelled", true}),
                         [](const testing::TestParamInfo<JobCase>& info) { return info.param.name; });

TEST(SetupSession, AWorkerLetGoOfKeepsWhatItUses) {
    IniTempFolder folder;
    // The events and flags are declared outside the inner block because the worker captures them
    // by reference and uses them after the session is gone.
    const OwnedHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const OwnedHandle finished(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::atomic<bool> saw_cancel{false};
    std::atomic<bool> wrote{false};
    {
        SetupSession session;
        session.Begin(WorkIn(folder), std::make_shared<RecordingReport>());
        std::wstring error;
        ASSERT_TRUE(session.StartWorker(error, [&](SetupWork& work) {
            // Holds the worker until the session has been destroyed, so the cancel flag, log file
            // and report are used without their owner.
            WaitForSingleObject(release.Get(), INFINITE);
            saw_cancel = work.cancel->load() == 1;
            DWORD written = 0;
            wrote = WriteFile(work.log_file, "late\r\n", 6, &written, nullptr) != FALSE;
            work.report->Done(false, L"Setup cancelled.");
            // This is the worker's last use of anything captured; once it is signalled, the test
            // may return and its locals disappear.
            SetEvent(finished.Get());
            return false;
        })) << Utf8(error);
        // The flag is set before letting go and read only afterwards, so it has to outlive the
        // session.
        session.Cancel();
        session.LetGo();
        EXPECT_FALSE(session.running());
    }  // the session is gone; its worker is not
    SetEvent(release.Get());
    ASSERT_EQ(WaitForSingleObject(finished.Get(), 20000), WAIT_OBJECT_0);
    EXPECT_TRUE(saw_cancel);
    EXPECT_TRUE(wrote) << "the log file is still open for the worker";
    // No note was passed to Begin, so the late line directly follows the header, which ends in a
    // closing bracket.
    EXPECT_TRUE(LogBytes(folder).ends_with(")\r\nlate\r\n")) << LogBytes(folder);
}

}  // namespace
