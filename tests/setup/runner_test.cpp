// The worker's stages, rows, weights and log, through the recording report.
#include "setup/runner.h"

#include "base/errors.h"
#include "setup_fixture.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using Rows = std::vector<StepState>;
// Short names keep the expected row lists readable. Row 0 is the check of the required tools, row
// 1 the game stage, and the steps start at row 2.
constexpr StepState P = StepState::Pending;
constexpr StepState R = StepState::Running;
constexpr StepState D = StepState::Done;
constexpr StepState S = StepState::Skipped;
constexpr StepState F = StepState::Failed;

using SetupRunner = SetupTest;

TEST_F(SetupRunner, NothingToDoStillChecksAndEndsWithSetupFinished) {
    EXPECT_TRUE(Run());
    // No game folder is set, so the game stage is skipped, while the tools check still counts as
    // done.
    EXPECT_EQ(report.Rows(2), (Rows{D, S}));
    EXPECT_TRUE(report.Positions().empty()) << "no weight: the bar never moves";
    const auto lines = report.LogLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], L"");
    EXPECT_EQ(lines.back(), L"Setup finished.");
    EXPECT_EQ(report.DoneCount(), 1);
    EXPECT_TRUE(report.succeeded());
    EXPECT_EQ(report.done_message(), L"");
    EXPECT_THAT(report.Statuses(), ElementsAre(L"Checking the required tools"));
}

TEST_F(SetupRunner, WeightsMoveTheBarByEachStagesShare) {
    setup.game_dir = L"game";
    setup.game_check = L"default.xbe";
    // The weights 2, 1 and 5 add up to 8, and the bar runs to 1000. The game stage is worth 2/8 =
    // 250, the first step 1/8 = 125 and the second 5/8 = 625.
    setup.game_weight = 2;
    folder.Write(L"game\\default.xbe", "x");
    AddStep(L"First", L"exit 0", 1);
    AddStep(L"Second", L"exit 0", 5).skip_if = L"{root}\\built.txt";
    folder.Write(L"built.txt", "done");
    EXPECT_TRUE(Run()) << Utf8(report.done_message());
    // Game stage: 0 then 250; first step 250 -> 375; skipped second jumps to 1000.
    EXPECT_EQ(report.Positions(), (std::vector<std::int32_t>{0, 250, 375, 1000}));
    EXPECT_EQ(report.Rows(4), (Rows{D, D, D, S}));
}

TEST_F(SetupRunner, SkipIfLogsItsTextAsWrittenAndRedoAllRunsTheStepAnyway) {
    AddStep(L"Configure", L"echo configuring").skip_if = L"{root}\\build\\CMakeCache.txt";
    folder.Write(L"build\\CMakeCache.txt", "");
    EXPECT_TRUE(Run());
    EXPECT_THAT(report.LogLines(),
                ::testing::Contains(L"== Configure: already done ({root}\\build\\CMakeCache.txt exists)"));
    EXPECT_EQ(report.Rows(3)[2], S);
    // The step's output must be missing too: the row alone would not show that the command was
    // left unstarted.
    EXPECT_THAT(Utf8(report.LogText()), ::testing::Not(HasSubstr("configuring")));

    report.Clear();
    // Run() builds a new work from the fixture's members, so changing the flag here is enough to
    // affect the second run.
    redo_all = true;
    EXPECT_TRUE(Run());
    EXPECT_EQ(report.Rows(3)[2], D);
    EXPECT_THAT(report.LogLines(), ::testing::Contains(L"configuring"));
}

TEST_F(SetupRunner, AFailingStepLeavesLaterRowsPendingAndEndsWithItsMessage) {
    AddStep(L"One", L"exit 0");
    AddStep(L"Two", L"exit 7");
    AddStep(L"Three", L"exit 0");
    // A clock that stands still fixes the elapsed time at 0 min 0 s, so the whole message can be
    // compared.
    clock = [] { return 7000u; };  // no time passes
    EXPECT_FALSE(Run());
    EXPECT_EQ(report.Rows(5), (Rows{D, S, D, F, P}));
    EXPECT_EQ(report.done_message(), L"Two failed (exit code 7, 0 min 0 s).");
    EXPECT_EQ(report.LogLines().back(), L"Two failed (exit code 7, 0 min 0 s).");
    EXPECT_EQ(report.LogLines()[report.LogLines().size() - 2], L"");
    EXPECT_THAT(report.LogLines(), ::testing::Contains(L"== One: done (exit code 0, 0 min 0 s)"));
    EXPECT_THAT(Utf8(report.LogText()), ::testing::Not(HasSubstr("== Three")));
}

TEST_F(SetupRunner, ElapsedTimeSuffix) {
    struct Case {
        std::uint32_t elapsed;
        const wchar_t* suffix;
    };
    // Seconds are cut off, not rounded (59900 ms is 59 s), and minutes are not folded into hours
    // (3661 s is 61 min 1 s).
    const Case cases[] = {
        {75000, L"1 min 15 s"}, {59900, L"0 min 59 s"}, {3600000 + 61000, L"61 min 1 s"}, {0, L"0 min 0 s"}};
    for (const Case& c : cases) {
        setup.steps.clear();
        AddStep(L"Build", L"exit 0");
        std::uint32_t readings = 0;
        const std::uint32_t start = 0xFFFFF000u;  // across the tick counter's wrap
        // The first reading is the step's start and each later one lies the wanted time after it.
        // With 75000 ms the sum wraps round to 70904, so the elapsed time is right only with
        // unsigned subtraction. The counter belongs to one pass of the loop, so the clock is set
        // again in each.
        clock = [&readings, start, c] { return readings++ == 0 ? start : start + c.elapsed; };
        report.Clear();
        EXPECT_TRUE(Run());
        EXPECT_THAT(report.LogLines(),
                    ::testing::Contains(L"== Build: done (exit code 0, " + std::wstring(c.suffix) + L")"));
    }
}

TEST_F(SetupRunner, SuccessTextRule) {
    AddStep(L"Build", L"echo BUILD SUCCEEDED").success = L"BUILD SUCCEEDED";
    EXPECT_TRUE(Run());
    EXPECT_EQ(report.Rows(3)[2], D);

    setup.steps.clear();
    // The command exits with 0, so the missing success text alone makes this step fail.
    AddStep(L"Build", L"echo nothing much").success = L"BUILD SUCCEEDED";
    report.Clear();
    EXPECT_FALSE(Run());
    EXPECT_EQ(report.Rows(3)[2], F);
    // The real clock runs here, so the message is checked in two parts, before and after the
    // elapsed time.
    EXPECT_THAT(Utf8(report.done_message()), HasSubstr("Build failed (exit code 0, "));
    EXPECT_THAT(Utf8(report.done_message()),
                HasSubstr(" s). Its output did not contain \"BUILD SUCCEEDED\"."));
}

TEST_F(SetupRunner, StepRunsInItsWorkdirWithPlaceholdersExpanded) {
    folder.MakeFolder(L"work");
    // With no argument, cd prints the current folder, so the log itself shows where the step ran.
    AddStep(L"Where", L"cd").workdir = L"{root}\\work";
    AddStep(L"Root", L"echo {root}");
    EXPECT_TRUE(Run());
    EXPECT_THAT(report.LogLines(), ::testing::Contains(folder.PathOf(L"work")));
    // The command is logged with its placeholder filled in, unlike the skip_if text, which is
    // logged as written.
    EXPECT_THAT(report.LogLines(), ::testing::Contains(L"> echo " + folder.path()));
    EXPECT_THAT(report.Statuses(), ::testing::Contains(L"Where\u2026"));
}

TEST_F(SetupRunner, FailedGameStageStillCountsItsWeightAndStopsTheRun) {
    setup.game_dir = L"game";
    // This file is not created, and that is what makes the game stage fail.
    setup.game_check = L"default.xbe";
    setup.game_weight = 1;
    AddStep(L"Build", L"exit 0", 1);
    EXPECT_FALSE(Run());
    EXPECT_EQ(report.Rows(3), (Rows{D, F, P}));
    // Game stage and step weigh 1 each, so the stage is worth 500 of 1000. The bar takes that
    // share despite the failure and then stops, as the step is not reached.
    EXPECT_EQ(report.Positions(), (std::vector<std::int32_t>{0, 500}));
    EXPECT_EQ(report.done_message(), L"Choose your game copy first: Your copy of the game.");
}

TEST_F(SetupRunner, RowsGoRunningBeforeTheirResult) {
    AddStep(L"Build", L"exit 0");
    EXPECT_TRUE(Run());
    std::vector<std::pair<std::size_t, StepState>> steps;
    for (const auto& e : report.Events())
        if (e.kind == RecordingReport::Event::Kind::Step)
            steps.emplace_back(e.row, e.state);
    // A skipped row goes straight to Skipped: row 1 has no Running event.
    EXPECT_EQ(steps,
              (std::vector<std::pair<std::size_t, StepState>>{{0, R}, {0, D}, {1, S}, {2, R}, {2, D}}));
}

TEST_F(SetupRunner, CancelledBeforeTheGameStageLeavesTheRestPending) {
    AddStep(L"Build", L"exit 0");
    cancel = 1;
    EXPECT_FALSE(Run());
    // The tools check still completes with the flag set before the run. Row 1 stays Pending
    // instead of becoming Skipped, so the cancel is noticed before the game stage is decided.
    EXPECT_EQ(report.Rows(3), (Rows{D, P, P}));
    EXPECT_EQ(report.done_message(), L"Setup cancelled.");
    EXPECT_EQ(report.LogLines().back(), L"Setup cancelled.");
}

TEST_F(SetupRunner, SetupLogIsUtf8WithoutBomWithCrLfAndRecreatedEveryRun) {
    // One character of two UTF-8 bytes and one of three, so the bytes checked below would differ
    // in another encoding.
    AddStep(L"Caf\u00E9 \u2714", L"echo first run");
    EXPECT_TRUE(Run());
    const std::string first = LogFile();
    ASSERT_GE(first.size(), 3u);
    EXPECT_NE(first.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_THAT(first, HasSubstr("== Caf\xC3\xA9 \xE2\x9C\x94\r\n"));
    EXPECT_THAT(first, HasSubstr("\r\nfirst run\r\n"));
    // The tail is 19 bytes long: 15 for the text and two for each CR LF.
    EXPECT_EQ(first.substr(first.size() - 19), "\r\nSetup finished.\r\n");
    // Every line ends in CR LF, and the file holds exactly what reached the view.
    EXPECT_EQ(Wide(first), report.LogText());
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (first[i] == '\n') {
            ASSERT_TRUE(i > 0 && first[i - 1] == '\r') << i;
        }
    }

    // Both runs write to the same path, so text left over from the first would show up in the
    // second read.
    setup.steps[0].command = L"echo second";
    report.Clear();
    EXPECT_TRUE(Run());
    const std::string second = LogFile();
    EXPECT_THAT(second, ::testing::Not(HasSubstr("first run")));
    EXPECT_EQ(Wide(second), report.LogText());
}

TEST_F(SetupRunner, BarPositionsKeepTheirPlaceAmongTheLinesOfABatch) {
    // A command's lines reach the report in batches; each bar position must still come after
    // the lines printed before it and before the line that moved it, as the calls were made.
    AddStep(L"Count", L"echo a& echo [1/2]& echo b& echo [2/2]& echo c");
    // The step's command has no space before each ampersand: cmd would echo it as part of the
    // line, and "a " would not equal "a" in the search below.
    EXPECT_TRUE(Run()) << Utf8(report.done_message());
    std::vector<std::wstring> order;
    for (const RecordingReport::Event& e : report.Events()) {
        // A logged text ends in CR LF, so 7 characters admit lines of up to five, such as "[1/2]",
        // and the two last are cut off. Bar positions 0 and 1000 are left out, which leaves the
        // 500 that "[1/2]" causes in a step holding the whole weight.
        if (e.kind == RecordingReport::Event::Kind::Log && e.text.size() <= 7)
            order.push_back(e.text.substr(0, e.text.size() - 2));
        else if (e.kind == RecordingReport::Event::Kind::Progress && e.position > 0 && e.position < 1000)
            order.push_back(L"bar " + std::to_wstring(e.position));
    }
    // Other short lines, such as blank ones, may pass the filter too, so the list is not compared
    // as a whole.
    EXPECT_THAT(order, ::testing::IsSupersetOf({L"a", L"bar 500", L"[1/2]", L"b", L"[2/2]", L"c"}));
    const auto at = [&order](const std::wstring& item) {
        return std::find(order.begin(), order.end(), item);
    };
    EXPECT_LT(at(L"a"), at(L"bar 500"));
    EXPECT_LT(at(L"bar 500"), at(L"[1/2]"));
    EXPECT_LT(at(L"[1/2]"), at(L"b"));
    EXPECT_LT(at(L"c"), order.end());
    EXPECT_EQ(Wide(LogFile()), report.LogText());
}

// setup.log on a full disk (the system's full device, where every write fails with "disk
// full"): the failure is said once, with the file and the system's reason, and the run fails;
// a run that fails anyway says it before its own message.
TEST_F(SetupRunner, ASetupLogThatCannotBeWrittenIsSaidOnceAndFailsTheRun) {
    // Under Wine, where Z: stands for the root folder, this path is /dev/full.
    const std::wstring full = L"Z:\\dev\\full";
    const std::wstring said =
        L"Could not write the setup log " + full + L": " + SystemErrorText(ERROR_DISK_FULL);
    struct Case {
        const wchar_t* command;
        std::uint8_t cancel;
        std::wstring message;
    };
    // A run that would have succeeded ends with the log failure as its message. A failed or
    // cancelled run keeps its own.
    const Case cases[] = {
        {L"echo one& echo two", 0, said},
        {L"echo one& exit 4", 0, L"Build failed (exit code 4, 0 min 0 s)."},
        {L"echo one", 1, L"Setup cancelled."},
    };
    for (const Case& c : cases) {
        OwnedHandle file(CreateFileW(full.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file)
            GTEST_SKIP() << "no full device to write to here";
        setup.steps.clear();
        AddStep(L"Build", c.command);
        clock = [] { return 0u; };
        cancel = c.cancel;
        report.Clear();
        SetupWork work = Work();
        // Run() would open a real setup.log, so the work is built by hand and given the full
        // device instead.
        work.log_file = file.Get();
        work.log_path = full;
        {
            SetupRun header(work);  // as the callers write the first line
            LogLine(header, L"Setting up");
        }
        EXPECT_FALSE(SetupWorker(work)) << Utf8(c.command);
        EXPECT_EQ(report.done_message(), c.message) << Utf8(c.command);
        const auto lines = report.LogLines();
        // The header line and the worker's run go to the same report, so the failure may appear
        // only once across both.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), said), 1) << Utf8(c.command);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines.back(), c.message);
        EXPECT_EQ(lines[lines.size() - 2], L"");
        // A run with its own message ends in three lines: the log failure, a blank line, then that
        // message. In the first case the failure is itself the last line.
        if (c.message != said) {
            EXPECT_EQ(lines[lines.size() - 3], said) << "said before the run's own message";
        }
    }
}

TEST_F(SetupRunner, ASetupLogThatFailsOnlyAtItsLastLineStillFailsTheRun) {
    // The full device from the run's end on: every earlier write went to a real file.
    const std::wstring full = L"Z:\\dev\\full";
    OwnedHandle device(CreateFileW(full.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!device)
        GTEST_SKIP() << "no full device to write to here";
    // Swaps the log handle as soon as the first step's row turns Done. The command's output has
    // gone to the real file by then, and writes after that point hit the full device. Only the raw
    // handle is exchanged; both files stay owned by the test.
    struct SwitchToFull : RecordingReport {
        SetupWork* work = nullptr;
        HANDLE device = nullptr;
        void Step(std::size_t row, StepState state) override {
            RecordingReport::Step(row, state);
            if (row == 2 && state == StepState::Done)
                work->log_file = device;
        }
    };
    AddStep(L"Build", L"echo built");
    SetupWork work = Work();
    SwitchToFull switching;
    // The report needs the very work that the worker is given, since a swap in a copy would go
    // unnoticed.
    switching.work = &work;
    switching.device = device.Get();
    work.report = &switching;
    OwnedHandle real(CreateFileW(folder.PathOf(L"setup.log").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    work.log_file = real.Get();
    // The failure message names log_path, so it carries the device's path although the real file
    // is open at first.
    work.log_path = full;
    EXPECT_FALSE(SetupWorker(work));
    const std::wstring said =
        L"Could not write the setup log " + full + L": " + SystemErrorText(ERROR_DISK_FULL);
    EXPECT_EQ(switching.done_message(), said);
    const auto lines = switching.LogLines();
    ASSERT_GE(lines.size(), 2u);
    // The closing line had already reached the report when its write failed, so the failure
    // follows it and turns the result to false.
    EXPECT_EQ(lines[lines.size() - 2], L"Setup finished.");
    EXPECT_EQ(lines.back(), said);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), said), 1);
}
