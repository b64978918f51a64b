// The tool stage: checks, the winget probe, the question, installs and the second pass.
#include "setup/tools.h"

#include "registry_fixture.h"
#include "setup_fixture.h"

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Runs a setup through the shared fixture and checks what the tool stage decides, asks, installs
// and reports. Tests add checks, set the answer where a question is expected, call Run and then
// read the recorded log lines, questions, rows and closing message. ToolChecks covers finding
// tools and the cases where nothing is asked. StandInWinget puts a helper named winget.exe on the
// run's path, so the question, the installs and the second pass over the checks happen without the
// real program.
const wchar_t kInstallQuestionEnd[] =
    L"\n\nInstall them now with winget? Windows may ask for permission for each one, and Visual Studio alone "
    L"can "
    L"take 20 minutes or more.";

}  // namespace

// A winget on the machine's own path could bring up the question, so a test that gives an install
// command but expects no question calls PathWithoutWinget before Run.
class ToolChecks : public SetupTest {
protected:
    // The run's path without any winget: only the system folders.
    void PathWithoutWinget() { environment[L"Path"] = ExpandPercentVariables(L"%SystemRoot%\\System32"); }
};

TEST_F(ToolChecks, ExistsAlternativesOnlyTheSecondThere) {
    SetupCheck& check = AddCheck(L"Compiler");
    folder.Write(L"tools\\cc.exe", "");
    // No file is written for the first alternative, so the check passes only if the search goes on
    // to the second.
    check.exists = L"{root}\\nowhere\\cc.exe | {root}\\tools\\cc.exe";
    check.command = L"echo RAN-THE-COMMAND& exit 1";  // would make it missing, but never runs
    EXPECT_TRUE(Run());
    EXPECT_THAT(report.LogLines(), Contains(L"  found    Compiler"));
    EXPECT_THAT(Utf8(report.LogText()), Not(HasSubstr("RAN-THE-COMMAND")));
}

TEST_F(ToolChecks, FolderCountsAndRelativePiecesResolveAgainstTheRoot) {
    folder.MakeFolder(L"sdk");
    // A path without {root} still starts at the root, and a folder is enough for the check to
    // pass.
    AddCheck(L"SDK").exists = L"sdk";
    // Separators and blanks alone leave no path to look for. If an empty piece were resolved
    // against the root, it would name the root itself, which exists, and the tool would count as
    // found.
    AddCheck(L"Nothing").exists = L" | | ";
    EXPECT_FALSE(Run());
    EXPECT_THAT(report.LogLines(), Contains(L"  found    SDK"));
    EXPECT_THAT(report.LogLines(), Contains(L"  MISSING  Nothing"));
}

TEST_F(ToolChecks, QuietCommandDecidesAndItsOutputNeverReachesTheLog) {
    // The exit code alone decides: 0 is found and 1 is missing. Both commands print SECRET, so
    // output leaking from either case would show up in the checks below.
    AddCheck(L"Python").command = L"echo Python 3.12.1-SECRET& exit 0";
    AddCheck(L"Ninja").command = L"echo NINJA-SECRET& exit 1";
    EXPECT_FALSE(Run());
    EXPECT_THAT(report.LogLines(), Contains(L"  found    Python"));
    EXPECT_THAT(report.LogLines(), Contains(L"  MISSING  Ninja"));
    EXPECT_THAT(Utf8(report.LogText()), Not(HasSubstr("SECRET")));
    // The log file is checked apart from the recorded report, as text could reach one without the
    // other.
    EXPECT_THAT(LogFile(), Not(HasSubstr("SECRET")));
}

TEST_F(ToolChecks, NoExistsAndNoCommandIsAlwaysMissingAndNothingInstallableAsksNothing) {
    AddCheck(L"Git").hint = L"Install Git from git-scm.com.";
    AddCheck(L"Nothing at all");
    AddStep(L"Build", L"exit 0");
    EXPECT_FALSE(Run());
    EXPECT_TRUE(report.Questions().empty());
    const auto lines = report.LogLines();
    // ElementsAre fixes the whole log, line by line, so any output from the build step would fail
    // it. The tool without a hint gets "not found." where the other shows its hint.
    EXPECT_THAT(lines,
                ElementsAre(L"  MISSING  Git", L"  MISSING  Nothing at all", L"",
                            L"Git: Install Git from git-scm.com.", L"Nothing at all: not found.", L"",
                            L"Install the missing tools listed in the log, then press Run setup again."));
    // The tool row fails and the rows after it stay Pending: a missing tool ends the run before
    // the build step starts.
    EXPECT_EQ(report.Rows(3),
              (std::vector<StepState>{StepState::Failed, StepState::Pending, StepState::Pending}));
    EXPECT_EQ(report.done_message(),
              L"Install the missing tools listed in the log, then press Run setup again.");
}

TEST_F(ToolChecks, NoWingetNoQuestion) {
    PathWithoutWinget();
    SetupCheck& check = AddCheck(L"CMake");
    // The tool could be installed, so only the missing winget keeps the question away. The log
    // must not name winget either, which means the install command is not shown.
    check.install = L"winget install --id Kitware.CMake";
    EXPECT_FALSE(Run());
    EXPECT_TRUE(report.Questions().empty());
    EXPECT_THAT(Utf8(report.LogText()), Not(HasSubstr("winget")));
}

class StandInWinget : public ToolChecks {
protected:
    // The path holds only bin and System32, so the winget found is the copy in bin, whatever the
    // machine itself has installed.
    StandInWinget() {
        bin = folder.MakeFolder(L"bin");
        CopyHelperProgram(bin, L"winget.exe");
        environment[L"Path"] = bin + L";" + ExpandPercentVariables(L"%SystemRoot%\\System32");
    }
    UserPathGuard guard;  // the stand-in writes the user Path in the registry
    std::wstring bin;
};

TEST_F(StandInWinget, QuestionListsOnlyInstallableToolsAndNoChangesNothing) {
    // Has a hint but no install command, so it is listed as missing in the log but left out of the
    // question.
    AddCheck(L"Git").hint = L"no install for this one";
    AddCheck(L"Tool A").install = L"winget install --id toola";
    AddCheck(L"Tool B").install = L"winget install --id toolb";
    report.AnswerWith({false});
    EXPECT_FALSE(Run());
    // A single expected element also means that the question comes only once, with both tools in
    // it.
    EXPECT_THAT(report.Questions(),
                ElementsAre(std::wstring(L"These tools are missing:\n    \u2022 Tool A\n    "
                                         L"\u2022 Tool B") +
                            kInstallQuestionEnd));
    EXPECT_THAT(Utf8(report.LogText()), Not(HasSubstr("Installing")));
    // After a no, the log reads as it would without winget: there is no install heading and no
    // "Checking the tools again:", so the second pass did not run.
    EXPECT_THAT(
        report.LogLines(),
        ElementsAre(L"  MISSING  Git", L"  MISSING  Tool A", L"  MISSING  Tool B", L"",
                    L"Git: no install for this one", L"Tool A: not found.", L"Tool B: not found.", L"",
                    L"Install the missing tools listed in the log, then press Run setup "
                    L"again."));
}

TEST_F(StandInWinget, InstallsAToolThatTheSecondPassFindsThroughTheRefreshedPath) {
    // Found from the start, yet it appears in both passes below, which shows that the second pass
    // repeats all the checks and not only the failed ones.
    AddCheck(L"System").exists = ExpandPercentVariables(L"%SystemRoot%");
    SetupCheck& check = AddCheck(L"Stand-in tool");
    // The command has no folder, so it works only once its folder is on the path. The install
    // changes the user Path in the registry, and the second pass must pick that up although this
    // process started with the old one.
    check.command = L"standintool";
    check.install = L"winget install --id standintool";
    report.AnswerWith({true});
    EXPECT_TRUE(Run()) << Utf8(report.done_message()) << Utf8(report.LogText());
    EXPECT_EQ(report.Questions().size(), 1u);
    // Unlike the output of a check, that of an install goes into the log, between its heading and
    // its exit code line.
    EXPECT_THAT(report.LogLines(),
                ElementsAre(L"  found    System", L"  MISSING  Stand-in tool", L"",
                            L"== Installing Stand-in tool", L"> winget install --id standintool",
                            L"Found a stand-in package", L"Successfully installed",
                            L"== Installing Stand-in tool: exit code 0", L"", L"Checking the tools again:",
                            L"  found    System", L"  found    Stand-in tool", L"", L"Setup finished."));
    EXPECT_THAT(report.Statuses(), Contains(L"Installing Stand-in tool\u2026"));
    EXPECT_EQ(report.Rows(1)[0], StepState::Done);
}

TEST_F(StandInWinget, FailedInstallLogsItsExitCodeAndTheSecondPassDecides) {
    SetupCheck& check = AddCheck(L"Broken");
    // Fails in both passes, so the tool stays missing whatever the install does.
    check.command = L"exit 1";
    check.install = L"winget frobnicate";
    report.AnswerWith({true});
    EXPECT_FALSE(Run());
    EXPECT_THAT(report.LogLines(), Contains(L"== Installing Broken: exit code 1"));
    // A failed install does not end the stage: the checks are run again, and their result, not the
    // install's exit code, decides.
    EXPECT_THAT(report.LogLines(), Contains(L"Checking the tools again:"));
    EXPECT_EQ(report.LogLines().back(),
              L"Install the missing tools listed in the log, then press Run setup again.");
}

TEST_F(StandInWinget, CancelledBeforeTheInstallsSkipsThemAndTheSecondPassReturnsAtOnce) {
    SetupCheck& check = AddCheck(L"Tool");
    check.install = L"winget install --id tool";
    // The answer comes with the cancel: the installs and the second pass then stop at once.
    report.AnswerWith({true});
    // Sets the cancel while the question is open, so the yes and the cancel arrive together and
    // the cancel must win before the first install starts.
    report.on_ask = [this] { cancel = 1; };
    EXPECT_FALSE(Run());
    EXPECT_THAT(Utf8(report.LogText()), Not(HasSubstr("== Installing")));
    // The row reads Done although the tool is still missing; the cancel shows in Run's result and
    // in the closing message.
    EXPECT_EQ(report.Rows(1)[0], StepState::Done);
    EXPECT_EQ(report.done_message(), L"Setup cancelled.");
}
