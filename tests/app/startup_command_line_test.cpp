/*
 * Checks how a launcher command line becomes options plus one quoted string for the game. A table
 * of argument lists goes through ParseCommandLine and is compared field by field, and single tests
 * cover the report and setup options. The quoting tests go the other way: QuoteArgument output is
 * split again by Windows' own CommandLineToArgvW and must give back the same arguments. That makes
 * the system parser the judge there, while the table pins the exact quoted text.
 */
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/startup.h"

namespace {

// What CommandLineToArgvW makes of a command line, without the program name.
std::vector<std::wstring> SplitLikeWindows(const std::wstring& arguments) {
    // CommandLineToArgvW reads the first token by simpler rules, without backslash escapes, so a
    // dummy program name keeps the tested text under the argument rules. It also keeps the line
    // from being empty, which would return the running program's path.
    const std::wstring line = L"game.exe " + arguments;
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::wstring> out;
    for (int i = 1; i < count; ++i) {
        out.emplace_back(argv[i]);
    }
    // The pointers and their strings share one block, so the copies must be made before this
    // single free.
    LocalFree(argv);
    return out;
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct WalkCase {
    const char* name;
    std::vector<std::wstring> argv;  // without the program
    std::wstring manifest_path;
    bool play;
    std::wstring passthrough;
};

class CommandLineWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(CommandLineWalk, GivesOptionsAndQuotedPassthrough) {
    const WalkCase& c = GetParam();
    std::vector<std::wstring> argv = {L"C:\\Games\\corvane.exe"};
    argv.insert(argv.end(), c.argv.begin(), c.argv.end());

    const CommandLine parsed = ParseCommandLine(argv);

    EXPECT_EQ(parsed.manifest_path, c.manifest_path);
    EXPECT_EQ(parsed.play, c.play);
    EXPECT_EQ(parsed.passthrough, c.passthrough);
    // No row passes --check or --print-launch before the double dash; a row that did would fail
    // here.
    EXPECT_FALSE(parsed.check);
    EXPECT_FALSE(parsed.print_launch);
}

const WalkCase kWalkCases[] = {
    {"Nothing", {}, L"", false, L""},
    {"ManifestAloneIsIgnored", {L"--manifest"}, L"", false, L""},
    {"ManifestTakesNextWhateverItIs", {L"--manifest", L"--play"}, L"--play", false, L""},
    {"ManifestPath",
     {L"--manifest", L"D:\\My Games\\launcher.ini"},
     L"D:\\My Games\\launcher.ini",
     false,
     L""},
    {"PlayAfterDashDashGoesToGame", {L"--", L"--play"}, L"", false, L"--play"},
    {"PlayThenFourArguments",
     {L"--play", L"--", L"a", L"b c", L"", L"d\"e"},
     L"",
     true,
     L"a \"b c\" \"\" \"d\\\"e\""},
    {"OptionsAreCaseSensitive", {L"--PLAY", L"--Manifest", L"x.ini"}, L"", false, L""},
    {"ManifestWithEqualsIsOneUnknownArgument", {L"--manifest=path.ini"}, L"", false, L""},
    {"UnknownArgumentsIgnored", {L"-play", L"/play", L"play", L"--play"}, L"", true, L""},
    {"ManifestTwiceLastWins", {L"--manifest", L"a.ini", L"--manifest", L"b.ini"}, L"b.ini", false, L""},
    {"OptionsBeforeDashDashOnly",
     {L"--manifest", L"m.ini", L"--", L"--manifest", L"x"},
     L"m.ini",
     false,
     L"--manifest x"},
    {"BackslashesWithoutQuotesStay", {L"--", L"C:\\dir\\", L"a\\\\b"}, L"", false, L"C:\\dir\\ a\\\\b"},
    {"SpaceAndTrailingBackslash", {L"--", L"C:\\My Dir\\"}, L"", false, L"\"C:\\My Dir\\\\\""},
    {"BackslashBeforeQuote", {L"--", L"a\\\"b"}, L"", false, L"\"a\\\\\\\"b\""},
    {"TabIsQuoted", {L"--", L"a\tb"}, L"", false, L"\"a\tb\""},
    {"EmptyDashDashTail", {L"--play", L"--"}, L"", true, L""},
    {"SecondDashDashIsAnArgument", {L"--", L"--", L"x"}, L"", false, L"-- x"},
};

INSTANTIATE_TEST_SUITE_P(Startup, CommandLineWalk, testing::ValuesIn(kWalkCases),
                         [](const testing::TestParamInfo<WalkCase>& info) {
                             return std::string(info.param.name);
                         });

// Plain tests run as CommandLineWalk, the table as Startup/CommandLineWalk, so a filter on
// CommandLineWalk.* misses the table.
TEST(CommandLineWalk, ReportOptions) {
    const CommandLine check = ParseCommandLine({L"corvane.exe", L"--check"});
    EXPECT_TRUE(check.check);
    EXPECT_FALSE(check.print_launch);

    const CommandLine print = ParseCommandLine({L"corvane.exe", L"--print-launch", L"--", L"--check"});
    EXPECT_TRUE(print.print_launch);
    EXPECT_FALSE(print.check);
    EXPECT_EQ(print.passthrough, L"--check");

    const CommandLine wrong_case = ParseCommandLine({L"corvane.exe", L"--CHECK", L"--Print-Launch"});
    EXPECT_FALSE(wrong_case.check);
    EXPECT_FALSE(wrong_case.print_launch);
}

TEST(CommandLineWalk, SetupOptions) {
    // --game-copy swallows --yes as its value, so yes stays false and reading goes on at
    // --manifest.
    const CommandLine setup =
        ParseCommandLine({L"corvane.exe", L"--setup", L"--game-copy", L"--yes", L"--manifest", L"m.ini"});
    EXPECT_TRUE(setup.setup);
    EXPECT_TRUE(setup.game_copy_given);
    EXPECT_EQ(setup.game_copy, L"--yes") << "--game-copy takes the next argument whatever it is";
    EXPECT_FALSE(setup.yes);
    EXPECT_EQ(setup.manifest_path, L"m.ini");

    const CommandLine yes = ParseCommandLine({L"corvane.exe", L"--yes", L"--setup", L"--game-copy"});
    EXPECT_TRUE(yes.setup);
    EXPECT_TRUE(yes.yes);
    EXPECT_FALSE(yes.game_copy_given) << "--game-copy as the last argument is ignored";

    // Only game_copy_given tells an empty value from a missing one, as game_copy is empty here
    // too.
    const CommandLine empty = ParseCommandLine({L"corvane.exe", L"--setup", L"--game-copy", L""});
    EXPECT_TRUE(empty.game_copy_given) << "an empty copy means: the files already in place";
    EXPECT_EQ(empty.game_copy, L"");

    const CommandLine passed = ParseCommandLine({L"corvane.exe", L"--", L"--setup", L"--yes"});
    EXPECT_FALSE(passed.setup);
    EXPECT_FALSE(passed.yes);
    const CommandLine wrong_case = ParseCommandLine({L"corvane.exe", L"--Setup", L"--YES"});
    EXPECT_FALSE(wrong_case.setup);
    EXPECT_FALSE(wrong_case.yes);
}

TEST(CommandLineWalk, ProgramNameIsNeverAnOption) {
    const CommandLine parsed = ParseCommandLine({L"--play"});
    EXPECT_FALSE(parsed.play);
}

// The game must receive every argument exactly as the launcher did.
TEST(QuoteArgument, SurvivesCommandLineToArgvW) {
    const std::vector<std::wstring> arguments = {
        L"plain",
        L"",
        L" ",
        L"two words",
        L"tab\there",
        L"q\"uote",
        L"\"",
        L"\"\"",
        L"end\\",
        L"space end\\ \\",
        L"C:\\My Dir\\",
        L"a\\\\\"b",
        L"\\\\server\\share",
        L"back\\\\",
        L"\\\"",
        L"mixed \\\"x\\\\\" y\\",
        L"\u00e9t\u00e9 \u2013 ok",
    };
    for (const std::wstring& arg : arguments) {
        SCOPED_TRACE(testing::Message() << "argument [" << testing::PrintToString(arg) << "]");
        const std::vector<std::wstring> back = SplitLikeWindows(QuoteArgument(arg));
        // Stops before back[0] is read when an argument vanished, as an unquoted empty one would,
        // or split in two.
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0], arg);
    }

    // Joined in one line, a badly closed quote would also spoil the neighbouring arguments, which
    // the one-by-one loop cannot show.
    std::vector<std::wstring> argv = {L"corvane.exe", L"--"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(SplitLikeWindows(ParseCommandLine(argv).passthrough), arguments);
}

// The last value is two backslashes: with no quote after them they are literal and need no
// doubling.
TEST(QuoteArgument, LeavesPlainArgumentsAlone) {
    for (const std::wstring arg : {L"a", L"--play", L"C:\\dir\\", L"x=y", L"\\\\"}) {
        EXPECT_EQ(QuoteArgument(arg), arg);
    }
}

}  // namespace
