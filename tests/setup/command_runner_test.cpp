// The command runner with the real command interpreter.
#include "setup/command_runner.h"

#include "base/errors.h"
#include "base/text.h"
#include "setup/line_cutter.h"
#include "setup/output_log_win.h"
#include "setup_fixture.h"

#include <gmock/gmock.h>
#include <windows.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

using CommandRunner = SetupTest;

TEST_F(CommandRunner, CrLfLfAndAFinalUnterminatedLineGiveThreeLines) {
    const std::wstring file = WriteBytes(folder.PathOf(L"out.txt"), "a\r\nb\n\nc");
    EXPECT_EQ(Command(L"type \"" + file + L"\""), 0);
    EXPECT_THAT(report.LogLines(), ElementsAre(L"a", L"b", L"c"));
}

TEST_F(CommandRunner, ExitCodes) {
    struct Case {
        const wchar_t* command;
        std::int32_t exit_code;
    };
    const Case cases[] = {{L"exit 0", 0},
                          {L"exit 3", 3},
                          {L"exit 255", 255},
                          {L"exit -2", -2},
                          {L"no-such-program-anywhere", 9009}};
    for (const Case& c : cases)
        EXPECT_EQ(Command(c.command), c.exit_code) << Utf8(c.command);
    EXPECT_EQ(report.LogText().find(L"exit"), std::wstring::npos);
}

TEST_F(CommandRunner, SilentCommandLogsNothing) {
    EXPECT_EQ(Command(L"exit 3"), 3);
    EXPECT_TRUE(report.LogLines().empty());
}

TEST_F(CommandRunner, SuccessTextSetsTheFoundFlagCaseSensitively) {
    bool found = false;
    EXPECT_EQ(Command(L"echo all BUILD OK here", L"BUILD OK", &found), 0);
    EXPECT_TRUE(found);
    found = false;
    EXPECT_EQ(Command(L"echo build ok", L"BUILD OK", &found), 0);
    EXPECT_FALSE(found);
}

TEST_F(CommandRunner, InvalidUtf8LineInTheOemCodePageAndTheNextAsUtf8) {
    // "\x82" and "\xA0" alone are not UTF-8; the second line is "café" in UTF-8.
    const std::wstring file = WriteBytes(folder.PathOf(L"mixed.txt"), "x\x82y\xA0\r\ncaf\xC3\xA9\r\n");
    EXPECT_EQ(Command(L"type \"" + file + L"\""), 0);
    // The system's OEM code page as the registry keeps it: not this process's GetOEMCP(), which
    // under a manifest that asks for the UTF-8 code page answers 65001.
    wchar_t code_page[16] = {};
    DWORD size = sizeof(code_page);
    ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage", L"OEMCP",
                           RRF_RT_REG_SZ, nullptr, code_page, &size),
              ERROR_SUCCESS);
    wchar_t oem[8] = {};
    const char bytes[] = "x\x82y\xA0";
    MultiByteToWideChar(static_cast<UINT>(_wtoi(code_page)), 0, bytes, 4, oem, 8);
    EXPECT_THAT(report.LogLines(), ElementsAre(std::wstring(oem), std::wstring(L"caf\u00E9")));
}

// What the system locale reports as its OEM code page is used unless it cannot decode a line
// that failed as UTF-8: then 437, which gives every byte a character.
TEST(OemCodePage, ThePlaceholdersAndTheUtfCodePagesGive437) {
    struct Case {
        UINT reported;
        UINT used;
    };
    const Case cases[] = {{437, 437},     {850, 850},      {866, 866},           {932, 932},
                          {CP_ACP, 437},  {CP_OEMCP, 437}, {CP_THREAD_ACP, 437}, {CP_SYMBOL, 437},
                          {CP_UTF7, 437}, {CP_UTF8, 437},  {12345, 437}};
    for (const Case& c : cases)
        EXPECT_EQ(UsableOemCodePage(c.reported), c.used) << c.reported;
    EXPECT_NE(SystemOemCodePage(), static_cast<UINT>(CP_UTF8));
}

TEST_F(CommandRunner, QuietLinesGoOnlyToTheCapture) {
    std::wstring capture;
    EXPECT_EQ(Command(L"echo one& echo two", L"", nullptr, true, &capture), 0);
    EXPECT_EQ(capture, L"one\r\ntwo\r\n");
    EXPECT_TRUE(report.LogLines().empty());
}

TEST_F(CommandRunner, AProgramThatCannotStartIsLoggedAndGivesMinusOne) {
    SetupWork work = Work();
    SetupRun run(work);
    const std::wstring missing = folder.PathOf(L"no-such-folder");
    EXPECT_EQ(RunCommand(run, L"echo x", missing, L"", nullptr, false, nullptr), -1);
    // The command line, then the system's reason on a line of its own.
    ASSERT_EQ(report.LogLines().size(), 2u);
    EXPECT_THAT(Utf8(report.LogLines()[0]), HasSubstr("Could not start: \""));
    EXPECT_THAT(Utf8(report.LogLines()[0]), HasSubstr("\" /d /s /c \"echo x\""));
    EXPECT_EQ(report.LogLines()[1], SystemErrorText(ERROR_DIRECTORY));
}

TEST_F(CommandRunner, CommandTextReachesTheInterpreterUnchanged) {
    // With /s only the outer quotes go: inner quotes and the ampersand are the command's own.
    EXPECT_EQ(Command(L"echo \"a b\"& echo c"), 0);
    EXPECT_THAT(report.LogLines(), ElementsAre(L"\"a b\"", L"c"));
}

TEST_F(CommandRunner, StandardInputIsEmpty) {
    // A program that reads its input gets end of file at once instead of waiting.
    EXPECT_EQ(Command(L"more"), 0);
    EXPECT_TRUE(report.LogLines().empty());
}

TEST_F(CommandRunner, CancelledRunGivesMinusOneAfterTheCommandEnds) {
    cancel = 1;
    EXPECT_EQ(Command(L"exit 0"), -1);
}

// The environment of a command, read back with the interpreter's own "set".
class CommandEnvironmentTest : public SetupTest {
protected:
    std::map<std::wstring, std::wstring> Seen() {
        std::wstring capture;
        EXPECT_EQ(Command(L"set", L"", nullptr, true, &capture), 0);
        std::map<std::wstring, std::wstring> seen;
        for (const std::wstring& line : Split(capture, L'\n')) {
            const std::wstring text = Trim(line);
            const std::size_t eq = text.find(L'=');
            if (eq != std::wstring::npos && eq > 0)
                seen[text.substr(0, eq)] = text.substr(eq + 1);
        }
        return seen;
    }
    std::wstring system_root = ExpandPercentVariables(L"%SystemRoot%");
};

TEST_F(CommandEnvironmentTest, PythonMsbuildAndCmakeVariables) {
    environment[L"PYTHONIOENCODING"] = L"latin-1";
    environment[L"CMAKE_POLICY_VERSION_MINIMUM"] = L"3.10";
    auto seen = Seen();
    EXPECT_EQ(seen[L"PYTHONIOENCODING"], L"utf-8");
    EXPECT_EQ(seen[L"PYTHONUNBUFFERED"], L"1");
    EXPECT_EQ(seen[L"MSBUILDDISABLENODEREUSE"], L"1");
    EXPECT_EQ(seen[L"CMAKE_POLICY_VERSION_MINIMUM"], L"3.10");
    environment.erase(L"CMAKE_POLICY_VERSION_MINIMUM");
    EXPECT_EQ(Seen()[L"CMAKE_POLICY_VERSION_MINIMUM"], L"3.5");
}

TEST_F(CommandEnvironmentTest, ExistingLowerCaseCmakeVariableIsKept) {
    EnvironmentMap env;
    env[L"cmake_policy_version_minimum"] = L"3.20";
    const EnvironmentMap out = CommandEnvironment(env, L"C:\\windows");
    ASSERT_EQ(out.count(L"CMAKE_POLICY_VERSION_MINIMUM"), 1u);
    EXPECT_EQ(out.find(L"CMAKE_POLICY_VERSION_MINIMUM")->first, L"cmake_policy_version_minimum");
    EXPECT_EQ(out.find(L"CMAKE_POLICY_VERSION_MINIMUM")->second, L"3.20");
}

TEST_F(CommandEnvironmentTest, SystemFoldersAddedOnlyWhenMissingAsWholeEntriesWithoutCase) {
    struct Case {
        std::wstring path;
        std::wstring expected;
    };
    const std::wstring r = L"C:\\Win";
    const std::wstring all =
        r + L"\\System32;" + r + L";" + r + L"\\System32\\Wbem;" + r + L"\\System32\\WindowsPowerShell\\v1.0";
    const Case cases[] = {
        {L"", all},
        {L"D:\\tools", L"D:\\tools;" + all},
        // Present in another letter case: not added again.
        {L"c:\\win\\system32;D:\\x", L"c:\\win\\system32;D:\\x;" + r + L";" + r + L"\\System32\\Wbem;" + r +
                                         L"\\System32\\WindowsPowerShell\\v1.0"},
        // Only a longer entry that starts like a system folder: still added.
        {L"C:\\Win\\System32x", L"C:\\Win\\System32x;" + all},
        {all, all},
    };
    for (const Case& c : cases) {
        EnvironmentMap env;
        env[L"Path"] = c.path;
        EXPECT_EQ(CommandEnvironment(env, r)[L"Path"], c.expected) << Utf8(c.path);
    }
}

TEST_F(CommandEnvironmentTest, PathWrittenInCapitalsKeepsItsSpellingAndGetsTheFolders) {
    for (auto it = environment.begin(); it != environment.end();)
        it = ToLower(it->first) == L"path" ? environment.erase(it) : std::next(it);
    environment[L"PATH"] = L"Z:\\only\\here";
    const EnvironmentMap out = CommandEnvironment(environment, system_root);
    ASSERT_EQ(out.count(L"Path"), 1u);
    EXPECT_EQ(out.find(L"Path")->first, L"PATH");
    const auto seen = Seen();
    ASSERT_EQ(seen.count(L"PATH"), 1u) << "the interpreter sees the variable as PATH";
    EXPECT_EQ(seen.at(L"PATH"), out.find(L"Path")->second);
    EXPECT_THAT(Utf8(seen.at(L"PATH")), HasSubstr("Z:\\only\\here;"));
    EXPECT_THAT(Utf8(ToLower(seen.at(L"PATH"))), HasSubstr(Utf8(ToLower(system_root + L"\\System32\\Wbem"))));
}

TEST_F(CommandEnvironmentTest, NoPathAtAllGetsOneWithTheSystemFolders) {
    for (auto it = environment.begin(); it != environment.end();)
        it = ToLower(it->first) == L"path" ? environment.erase(it) : std::next(it);
    EXPECT_THAT(Utf8(Seen()[L"Path"]), Not(HasSubstr(";;")));
    EXPECT_EQ(CommandEnvironment(environment, L"C:\\W")[L"Path"].substr(0, 12), L"C:\\W\\System3");
}

// A line far longer than the pieces it is handled in, printed without a break: setup.log holds
// it whole, as the line was printed; the view gets it in pieces no longer than the bound.
TEST_F(CommandRunner, AnUnbrokenLineReachesSetupLogWholeAndTheViewInBoundedPieces) {
    std::string text;
    while (text.size() < 300000)
        text += "compiling caf\xC3\xA9 \xE2\x9C\x94 ";
    const std::string printed = text + "\r\nafter\r\n";
    AddStep(L"Long", L"type \"" + WriteBytes(folder.PathOf(L"long.txt"), printed) + L"\"");
    ASSERT_TRUE(Run()) << Utf8(report.done_message());
    const std::string log = LogFile();
    EXPECT_NE(log.find("\r\n" + printed), std::string::npos) << "the line whole, then the next";
    const std::vector<std::wstring> lines = report.LogLines();
    const auto command = std::find_if(lines.begin(), lines.end(),
                                      [](const std::wstring& l) { return l.rfind(L"> type", 0) == 0; });
    ASSERT_NE(command, lines.end());
    const auto after = std::find(command, lines.end(), L"after");
    ASSERT_NE(after, lines.end());
    EXPECT_GT(after - command, 5) << "the line in pieces";
    std::wstring shown;
    for (auto piece = command + 1; piece != after; ++piece) {
        EXPECT_LE(piece->size(), LineCutter::kDefaultBound);
        shown += *piece;
    }
    EXPECT_EQ(shown, Wide(text)) << "the pieces, in order, are the line";
}

TEST_F(CommandRunner, ASuccessTextAcrossTheCutOfALongLineIsFound) {
    const std::string line = std::string(LineCutter::kDefaultBound - 4, '.') + "BUILD OK";
    const std::wstring file = WriteBytes(folder.PathOf(L"dots.txt"), line);
    bool found = false;
    EXPECT_EQ(Command(L"type \"" + file + L"\"", L"BUILD OK", &found), 0);
    EXPECT_TRUE(found);
    ASSERT_EQ(report.LogLines().size(), 2u) << "the line in two pieces";
}

// A command gets only its output pipe and NUL: here an inheritable event of this program,
// which the command's program would signal if it had inherited it.
TEST_F(CommandRunner, ACommandInheritsNoneOfTheLaunchersHandles) {
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    OwnedHandle event(CreateEventW(&inheritable, TRUE, FALSE, nullptr));
    ASSERT_TRUE(event.Valid());
    const std::wstring helper = CopyHelperProgram(folder.path(), L"corvane-helper.exe");
    const auto number = std::to_wstring(reinterpret_cast<std::uintptr_t>(event.Get()));
    EXPECT_EQ(Command(L"\"" + helper + L"\" signal " + number), 3) << "the handle number means nothing there";
    EXPECT_EQ(WaitForSingleObject(event.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
}
