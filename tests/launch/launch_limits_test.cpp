// Values and command lines longer than Windows takes: refused, naming the setting, and never
// padded or cut on the way. Play (StartGame), --check and --print-launch all refuse them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "launch/compose.h"
#include "launch/preview.h"
#include "launch/start_game.h"
#include "launch_game_fixture.h"
#include "launch_test_util.h"
#include "manifest/paths.h"

namespace {

const std::wstring kRoot = L"C:\\games\\lantern";
const std::wstring kVariableTooLong = L" longer than Windows allows (32,767 characters)";

// Searches the full stored length, so it also finds zeros that a C string function would take for
// the end. Such zeros are what a buffer sized too large would leave behind.
bool HasZero(const std::wstring& text) {
    return text.find(L'\0') != std::wstring::npos;
}

TEST(ExpandPercentVariables, AResultPastWhatThePlatformExpandsIsCutNeverPadded) {
    // The name with its two percent signs is 15 characters and expands to 20,000, so one use fits
    // under the limit and two uses (40,000) do not.
    ScopedVariable big(L"CORVANE_T_BIG", std::wstring(20000, L'a'));
    const struct {
        std::wstring text;
        bool cut;
    } cases[] = {
        {L"%CORVANE_T_BIG%", false},
        {std::wstring(12766, L'b') + L"%CORVANE_T_BIG%", false},  // 32,766 characters: the most
        {std::wstring(12767, L'b') + L"%CORVANE_T_BIG%", true},
        {L"%CORVANE_T_BIG%%CORVANE_T_BIG%x", true},
        {std::wstring(40000, L'c') + L"%", true},  // a source longer than the platform reads
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        // Starts as false, so the cases that fit also show that the flag is not raised without
        // need.
        bool cut = false;
        const std::wstring expanded = ExpandPercentVariables(c.text, &cut);
        EXPECT_EQ(cut, c.cut);
        EXPECT_FALSE(HasZero(expanded));
        if (c.cut) {
            // Cut where the platform stopped, or not expanded at all.
            EXPECT_TRUE(expanded.size() <= kMaxExpandedLength || expanded == c.text);
        } else {
            // The 15 characters of the name give way to 20,000: a source of 12,766 + 15 characters
            // becomes 32,766.
            EXPECT_EQ(expanded.size(), c.text.size() - 15 + 20000);
        }
    }
}

TEST(ComposeLaunch, RefusesWhatWindowsCannotTakeNamingTheSetting) {
    // The manifest text stays short while its expansion does not: twice is 30 characters long and
    // expands to 40,000. The checks must therefore look at the expanded value.
    ScopedVariable big(L"CORVANE_T_BIG", std::wstring(20000, L'a'));
    const std::wstring twice = L"%CORVANE_T_BIG%%CORVANE_T_BIG%";
    struct Case {
        const char* name;
        std::vector<IniEntry> env;
        std::vector<SettingDef> settings;
        std::wstring args;
        std::wstring extra_args;
        std::wstring extra_env;
        std::wstring expected;  // empty: no refusal
    };
    // The lengths in the messages can be worked out by hand. The quoted executable takes 27
    // characters and the parts are joined by single spaces, so 27 + 1 + 15,000 + 1 + 7 for
    // "--mods=" + 18,000 gives 33,036. With empty [game] args the space for them stays: 27 + 1 + 1
    // + 33,000 gives 33,029. Where a setting replaces the long [env] value there is no refusal,
    // because the value that remains is the one that counts.
    const Case cases[] = {
        {"[env] expanded past the limit",
         {{L"LONG", twice}},
         {},
         L"",
         L"",
         L"",
         L"[env] LONG= makes the environment variable LONG" + kVariableTooLong},
        {"[env] of exactly the limit", {{L"LONG", std::wstring(32767, L'v')}}, {}, L"", L"", L"", L""},
        {"[env] one past the limit",
         {{L"LONG", std::wstring(32768, L'v')}},
         {},
         L"",
         L"",
         L"",
         L"[env] LONG= makes the environment variable LONG" + kVariableTooLong},
        {"a setting replaces the long value",
         {{L"LONG", twice}},
         {TestSetting(L"Short", SettingType::Text, L"LONG", L"", L"fine")},
         L"",
         L"",
         L"",
         L""},
        {"setting env= names one variable",
         {},
         {TestSetting(L"Path", SettingType::Text, L"GAME_PATH", L"", twice)},
         L"",
         L"",
         L"",
         L"[setting.Path] env= makes the environment variable GAME_PATH" + kVariableTooLong},
        {"setting env= assignments",
         {},
         {TestSetting(L"Pair", SettingType::Text, L"A={value}%CORVANE_T_BIG%;B=1", L"", L"%CORVANE_T_BIG%")},
         L"",
         L"",
         L"",
         L"[setting.Pair] env= makes the environment variable A" + kVariableTooLong},
        {"the user's extra environment",
         {},
         {},
         L"",
         L"",
         L"X=" + std::wstring(40000, L'u'),
         L"the extra environment makes the environment variable X" + kVariableTooLong},
        {"setting arg= expanded past the limit",
         {},
         {TestSetting(L"Mods", SettingType::Text, L"", L"--mods={value}", twice)},
         L"",
         L"",
         L"",
         L"[setting.Mods] arg= makes the game's command line longer than Windows allows (32,766 characters)"},
        {"the longest part of a long command line",
         {},
         {TestSetting(L"Mods", SettingType::Text, L"", L"--mods={value}", std::wstring(18000, L'm'))},
         std::wstring(15000, L'g'),
         L"",
         L"",
         L"The game's command line would be 33036 characters long, longer than Windows allows (32,766); "
         L"the longest part comes from [setting.Mods] arg="},
        {"the user's extra arguments",
         {},
         {},
         L"",
         std::wstring(33000, L'x'),
         L"",
         L"The game's command line would be 33029 characters long, longer than Windows allows (32,766); "
         L"the longest part comes from the extra arguments"},
        // The quoted executable (27 characters), a space, then the arguments: exactly the limit,
        // then one more.
        {"a command line of exactly the limit", {}, {}, std::wstring(32766 - 28, L'g'), L"", L"", L""},
        {"a command line one past the limit",
         {},
         {},
         std::wstring(32767 - 28, L'g'),
         L"",
         L"",
         L"The game's command line would be 32767 characters long, longer than Windows allows (32,766); "
         L"the longest part comes from [game] args="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh manifest for each case keeps one case's long values out of the next. The root is
        // a fixed text rather than a real folder, as composing the plan starts nothing and the
        // expected lengths depend on the path.
        Manifest manifest = TestManifest(kRoot);
        manifest.env = c.env;
        manifest.settings = c.settings;
        manifest.args = c.args;
        manifest.user_values.extra_args = c.extra_args;
        manifest.user_values.extra_env = c.extra_env;
        const LaunchPlan plan = ComposeLaunch(manifest, L"");
        // The whole text is compared, so blaming the wrong setting fails as surely as a missing
        // refusal. An empty text means the launch is accepted.
        EXPECT_EQ(plan.refusal, c.expected);
        // Checked for refused plans too, since the preview still shows their command line.
        EXPECT_FALSE(HasZero(plan.command_line));
        for (const auto& [name, value] : plan.environment)
            EXPECT_FALSE(HasZero(value)) << std::string(name.begin(), name.end());
        // The preview says it before anything else.
        const std::wstring preview = LaunchPreviewText(plan, EnvironmentMap{});
        // An accepted plan must not mention a refusal at all. For a refused one, rfind with
        // position 0 tests that the preview starts with the refusal and a line break.
        if (c.expected.empty())
            EXPECT_EQ(preview.find(L"Play refuses this"), std::wstring::npos);
        else
            EXPECT_EQ(preview.rfind(L"Play refuses this: " + c.expected + L"\r\n", 0), 0u);
    }
}

// Takes the same refusal through StartGame with a real game folder, where the -2 comes from
// PlayToEnd getting no process handle.
TEST(StartGame, RefusesAnEnvironmentValueLongerThanWindowsAllows) {
    GameFolder game;
    game.manifest.env = {{L"LONG", std::wstring(40000, L'v')}};
    std::wstring error;
    EXPECT_EQ(PlayToEnd(game.manifest, L"", error), -2);
    EXPECT_EQ(error, L"[env] LONG= makes the environment variable LONG" + kVariableTooLong);
    // The manifest tells the game to write this file, so its absence shows that the game did not
    // run.
    EXPECT_FALSE(FileExists(game.ReportPath())) << "nothing was started";
}

}  // namespace
