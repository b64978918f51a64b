/*
 * Composes launches in memory, without starting a game, and compares the resulting paths, command
 * line and environment with exact text. The first tests cover the building blocks: the environment
 * map and its block form, the filling of argument templates and the key of an option. The rest
 * fill a manifest with settings and user values, pass it to ComposeLaunch and look into the plan
 * it returns. The launcher's own environment is an input as well, so tests that depend on it plant
 * CORVANE_T_ variables in this process before they compose.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "launch/compose.h"
#include "launch_test_util.h"

namespace {

// The root has no spaces, yet the program is expected in quotes on the command line, as kExe
// spells it.
const std::wstring kRoot = L"C:\\games\\lantern";
const std::wstring kExe = L"\"C:\\games\\lantern\\game.exe\"";

// Keeps apart a variable that is absent (nullopt) and one that is set to empty text (L""). Several
// tests below turn on that difference.
std::optional<std::wstring> Lookup(const EnvironmentMap& environment, const std::wstring& name) {
    const auto found = environment.find(name);
    if (found == environment.end())
        return std::nullopt;
    return found->second;
}

// The spelling under which a variable sits in the map.
std::wstring StoredName(const EnvironmentMap& environment, const std::wstring& name) {
    // The search ignores case, so a name in any spelling finds the entry, and the key found shows
    // the spelling that was stored. An absent variable gives an empty string.
    const auto found = environment.find(name);
    return found == environment.end() ? std::wstring() : found->first;
}

// Assigning through another spelling finds the existing entry: its value is replaced, its key is
// not.
TEST(EnvironmentMap, NamesCompareWithoutCaseAndKeepTheirFirstSpelling) {
    EnvironmentMap environment;
    environment[L"Path"] = L"one";
    environment[L"PATH"] = L"two";
    environment[L"path"] = L"three";
    ASSERT_EQ(environment.size(), 1u);
    EXPECT_EQ(environment.begin()->first, L"Path");
    EXPECT_EQ(environment.begin()->second, L"three");

    // Folding to upper case would put "_" last instead, since "Z" is 0x5A and "_" is 0x5F.
    environment[L"b"] = L"";
    environment[L"A"] = L"";
    environment[L"_"] = L"";
    std::vector<std::wstring> order;
    for (const auto& entry : environment)
        order.push_back(entry.first);
    // Letters fold to lower case first, so "_" (0x5F) sorts before every letter.
    EXPECT_EQ(order, (std::vector<std::wstring>{L"_", L"A", L"b", L"Path"}));
}

// The block form that Windows takes for a new process: NAME=value entries, each closed by a zero,
// and one more zero at the end.
TEST(EnvironmentBlock, EntriesInMapOrderEndWithAnExtraZero) {
    EnvironmentMap environment;
    environment[L"b"] = L"2";
    environment[L"A"] = L"1";
    environment[L"EMPTY"] = L"";
    // The length is given because the text holds zeros, and a string made without it would stop at
    // the first: 4 + 4 + 7 characters for the entries and 1 for the final zero make 16.
    EXPECT_EQ(EnvironmentBlock(environment), std::wstring(L"A=1\0b=2\0EMPTY=\0\0", 16));
    // An empty map still gives the closing zero.
    EXPECT_EQ(EnvironmentBlock(EnvironmentMap{}), std::wstring(1, L'\0'));
}

// The planted value a=b;c shows that an entry is split at its first "=" and the rest of the text
// is left alone. A variable with an empty value must still be listed.
TEST(CurrentEnvironment, HoldsTheProcessVariablesUnderTheirOwnNames) {
    ScopedVariable plain(L"CORVANE_T_Plain", std::wstring(L"a=b;c"));
    ScopedVariable empty(L"CORVANE_T_EMPTY", std::wstring());
    const EnvironmentMap environment = CurrentEnvironment();
    EXPECT_EQ(StoredName(environment, L"corvane_t_plain"), L"CORVANE_T_Plain");
    EXPECT_EQ(Lookup(environment, L"CORVANE_T_PLAIN"), L"a=b;c");
    EXPECT_EQ(Lookup(environment, L"CORVANE_T_EMPTY"), L"");
    for (const auto& [name, value] : environment) {
        // Names never lose a leading "=" and never contain one after it.
        EXPECT_FALSE(name.empty());
        // The search starts at 1 because a per-drive name such as "=Q:" may begin with the sign.
        EXPECT_EQ(name.find(L'=', 1), std::wstring::npos) << name;
    }
}

// Taking the first "=" as the separator would leave such an entry without a name, so the search
// for it has to begin after the first character.
TEST(CurrentEnvironment, PerDriveEntriesKeepTheirLeadingEquals) {
    // cmd.exe keeps the current folder of each drive as "=X:=X:\folder".
    if (!SetEnvironmentVariableW(L"=Q:", L"Q:\\games"))
        GTEST_SKIP() << "no per-drive variables here";
    const EnvironmentMap environment = CurrentEnvironment();
    // Removed before the check, so the variable does not stay in the process for later tests.
    SetEnvironmentVariableW(L"=Q:", nullptr);
    EXPECT_EQ(Lookup(environment, L"=Q:"), L"Q:\\games");
}

// Width and height are the text on either side of the "x" in the value.
TEST(FillTemplate, ReplacesValueWidthAndHeight) {
    struct Case {
        const wchar_t* arg_template;
        const wchar_t* value;
        const wchar_t* expected;
    };
    // The "x" may be a capital, and blanks around the two parts are dropped, while {value} keeps
    // them. Nothing requires digits: "max" splits into "ma" and empty text. A value without an
    // "x", such as "auto", leaves {width} and {height} as they stand. Placeholder names are
    // case-sensitive.
    const Case cases[] = {
        {L"--res {width} {height}", L"1920x1080", L"--res 1920 1080"},
        {L"-w={width},h={height},{value}", L" 1280 X 720 ", L"-w=1280,h=720, 1280 X 720 "},
        {L"{width}:{height}", L"x", L":"},
        {L"{width}|{height}", L"max", L"ma|"},
        {L"--res {width} {height}", L"auto", L"--res {width} {height}"},
        {L"--scale={value} --again={value}", L"3", L"--scale=3 --again=3"},
        {L"--fullscreen", L"--fullscreen", L"--fullscreen"},
        {L"{Value}", L"3", L"{Value}"},
        {L"{value}", L"{value}", L"{value}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FillTemplate(c.arg_template, c.value), c.expected) << c.arg_template << L" / " << c.value;
    }
}

// The "=" belongs to the key, so "--scale=" does not match inside "--scaled=2". A template without
// "=" is its own key, placeholders included.
TEST(OptionKey, IsTheTextUpToTheFirstEqualsSign) {
    EXPECT_EQ(OptionKey(L"--scale={value}"), L"--scale=");
    EXPECT_EQ(OptionKey(L"--a=b={value}"), L"--a=");
    EXPECT_EQ(OptionKey(L"--fullscreen"), L"--fullscreen");
    EXPECT_EQ(OptionKey(L"--res {width} {height}"), L"--res {width} {height}");
    EXPECT_EQ(OptionKey(L"=x"), L"=");
}

// The root is filled in first and ".." is folded afterwards, so build\..\bin becomes bin. Relative
// paths are joined to the root, and one with a drive stays as it is.
TEST(ComposeLaunch, PathsAreExpandedAndResolvedAgainstTheRoot) {
    Manifest manifest = TestManifest(kRoot, L"{root}\\build\\..\\bin\\game.exe");
    manifest.workdir = L"run";
    manifest.stdout_log = L"logs\\out.log";
    manifest.stderr_log = L"D:\\elsewhere\\err.log";
    const LaunchPlan plan = ComposeLaunch(manifest, L"");
    EXPECT_EQ(plan.exe, kRoot + L"\\bin\\game.exe");
    EXPECT_EQ(plan.workdir, kRoot + L"\\run");
    EXPECT_EQ(plan.stdout_path, kRoot + L"\\logs\\out.log");
    EXPECT_EQ(plan.stderr_path, L"D:\\elsewhere\\err.log");
    // The command line carries the resolved path, not the manifest's spelling.
    EXPECT_EQ(plan.command_line, L"\"" + kRoot + L"\\bin\\game.exe\"");

    // An empty log path must stay empty; joined to the root it would name the folder itself.
    manifest.stdout_log.clear();
    manifest.stderr_log.clear();
    manifest.workdir = L"{root}";
    const LaunchPlan bare = ComposeLaunch(manifest, L"");
    EXPECT_EQ(bare.workdir, kRoot);
    EXPECT_EQ(bare.stdout_path, L"");
    EXPECT_EQ(bare.stderr_path, L"");
}

// The tail is the user's extra arguments, a space and the passed-through text, trimmed at both
// ends.
TEST(ComposeLaunch, CommandLineJoinsArgumentsAndTailWithoutStraySpaces) {
    struct Case {
        const wchar_t* args;
        const wchar_t* extra_args;
        const wchar_t* passthrough;
        std::wstring expected;
    };
    // Where args is empty and a tail follows, two spaces remain: one after the program and one
    // before the tail. In "--extra " and " pass" the joining space adds to the two already there,
    // which makes three. {root} is filled in for the manifest's args but not in the user's extra
    // arguments.
    const Case cases[] = {
        {L"", L"", L"", kExe},
        {L"  ", L"  ", L"", kExe},
        {L" --data x ", L"", L"", kExe + L" --data x"},
        {L"", L"--extra", L"", kExe + L"  --extra"},
        {L"", L"", L"\"a b\" c", kExe + L"  \"a b\" c"},
        {L"", L"--extra ", L" pass", kExe + L"  --extra   pass"},  // only the ends are trimmed
        {L"--data x", L"--extra", L"pass", kExe + L" --data x --extra pass"},
        {L"--root={root}", L"--user={root}", L"", kExe + L" --root=" + kRoot + L" --user={root}"},
    };
    for (const Case& c : cases) {
        Manifest manifest = TestManifest(kRoot);
        manifest.args = c.args;
        manifest.user_values.extra_args = c.extra_args;
        EXPECT_EQ(ComposeLaunch(manifest, c.passthrough).command_line, c.expected)
            << c.args << L"|" << c.extra_args << L"|" << c.passthrough;
    }
}

// Each variable starts as "own" and is then overwritten by one more source than the last, so the
// value left at the end names the source that had the final word.
TEST(ComposeLaunch, EnvironmentPrecedenceRunsOwnManifestSettingsThenUser) {
    ScopedVariable own_only(L"CORVANE_T_OWN", std::wstring(L"own"));
    ScopedVariable by_manifest(L"CORVANE_T_MAN", std::wstring(L"own"));
    ScopedVariable by_setting(L"CORVANE_T_SET", std::wstring(L"own"));
    ScopedVariable by_later_setting(L"CORVANE_T_LATER", std::wstring(L"own"));
    ScopedVariable by_user(L"CORVANE_T_USER", std::wstring(L"own"));

    Manifest manifest = TestManifest(kRoot);
    // CORVANE_T_OWN is left out, so nothing but the launcher's own environment supplies it.
    for (const wchar_t* name : {L"CORVANE_T_MAN", L"CORVANE_T_SET", L"CORVANE_T_LATER", L"CORVANE_T_USER"}) {
        manifest.env.push_back({name, L"manifest"});
    }
    // The list form names several variables with a template for each. The second setting uses the
    // short form, a bare name that receives the value itself.
    manifest.settings.push_back(
        TestSetting(L"first", SettingType::Text,
                    L"CORVANE_T_SET={value};CORVANE_T_LATER={value};CORVANE_T_USER={value}", L"", L"first"));
    manifest.settings.push_back(
        TestSetting(L"second", SettingType::Text, L"CORVANE_T_LATER", L"", L"second"));
    manifest.user_values.extra_env = L"CORVANE_T_USER=user";

    const EnvironmentMap environment = ComposeLaunch(manifest, L"").environment;
    EXPECT_EQ(Lookup(environment, L"CORVANE_T_OWN"), L"own");
    EXPECT_EQ(Lookup(environment, L"CORVANE_T_MAN"), L"manifest");
    EXPECT_EQ(Lookup(environment, L"CORVANE_T_SET"), L"first");
    EXPECT_EQ(Lookup(environment, L"CORVANE_T_LATER"), L"second");
    EXPECT_EQ(Lookup(environment, L"CORVANE_T_USER"), L"user");
}

// A variable the launcher already has keeps that spelling whatever the manifest writes. One that
// only the manifest has keeps the spelling of its first line. In both cases the last value wins.
TEST(ComposeLaunch, AVariableKeepsTheSpellingItEnteredWith) {
    ScopedVariable own(L"CORVANE_T_PATHLIKE", std::wstring(L"C:\\old"));
    Manifest manifest = TestManifest(kRoot);
    manifest.env.push_back({L"Corvane_T_PathLike", L"C:\\first"});
    manifest.env.push_back({L"corvane_t_pathlike", L"C:\\second"});
    manifest.env.push_back({L"Corvane_T_New", L"1"});
    manifest.env.push_back({L"CORVANE_T_NEW", L"2"});

    const EnvironmentMap environment = ComposeLaunch(manifest, L"").environment;
    EXPECT_EQ(StoredName(environment, L"CORVANE_T_PATHLIKE"), L"CORVANE_T_PATHLIKE");
    EXPECT_EQ(Lookup(environment, L"CORVANE_T_PATHLIKE"), L"C:\\second");
    EXPECT_EQ(StoredName(environment, L"CORVANE_T_NEW"), L"Corvane_T_New");
    EXPECT_EQ(Lookup(environment, L"CORVANE_T_NEW"), L"2");
}

// A variable can be extended from its own earlier value: with C:\tools in the environment,
// {root}\bin;%CORVANE_T_LIST% puts the game's folder in front of it.
TEST(ComposeLaunch, ManifestEnvironmentExpandsPlaceholdersAndVariables) {
    ScopedVariable list(L"CORVANE_T_LIST", std::wstring(L"C:\\tools"));
    ScopedVariable cleared(L"CORVANE_T_CLEARED", std::wstring(L"something"));
    Manifest manifest = TestManifest(kRoot);
    manifest.env.push_back({L"CORVANE_T_LIST", L"{root}\\bin;%CORVANE_T_LIST%"});
    manifest.env.push_back({L"CORVANE_T_CLEARED", L""});
    // Quotes in a manifest value are part of the value and reach the game.
    manifest.env.push_back({L"CORVANE_T_QUOTED", L"\"kept\""});

    const EnvironmentMap environment = ComposeLaunch(manifest, L"").environment;
    EXPECT_EQ(Lookup(environment, L"CORVANE_T_LIST"), kRoot + L"\\bin;C:\\tools");
    EXPECT_EQ(Lookup(environment, L"CORVANE_T_CLEARED"), L"");  // set empty, not removed
    EXPECT_EQ(Lookup(environment, L"CORVANE_T_QUOTED"), L"\"kept\"");
}

// Unlike an empty value in the manifest's [env] list, an empty setting takes its variables out of
// the environment.
TEST(ComposeLaunch, AssignmentListsFillTemplatesAndRemoveOnEmptyValue) {
    ScopedVariable a(L"CORVANE_T_A", std::wstring(L"own"));
    ScopedVariable b(L"CORVANE_T_B", std::wstring(L"own"));
    // Holds the edge cases in one list: blanks around a name and its value, fixed text without a
    // placeholder, and a piece without "=", which is skipped. With the value 7x9, {width} gives 7
    // and {height} gives 9.
    const std::wstring env =
        L" CORVANE_T_A = {value} ;CORVANE_T_B=fixed;junk;CORVANE_T_W={width};"
        L"CORVANE_T_H={height};CORVANE_T_DIR={root}\\{value}";

    Manifest manifest = TestManifest(kRoot);
    manifest.settings.push_back(TestSetting(L"list", SettingType::Choice, env, L"", L"7x9"));
    const EnvironmentMap set = ComposeLaunch(manifest, L"").environment;
    EXPECT_EQ(Lookup(set, L"CORVANE_T_A"), L"7x9");
    EXPECT_EQ(Lookup(set, L"CORVANE_T_B"), L"fixed");
    EXPECT_EQ(Lookup(set, L"CORVANE_T_W"), L"7");
    EXPECT_EQ(Lookup(set, L"CORVANE_T_H"), L"9");
    EXPECT_EQ(Lookup(set, L"CORVANE_T_DIR"), kRoot + L"\\7x9");
    EXPECT_EQ(Lookup(set, L"junk"), std::nullopt);

    // With no value, the variable with fixed text goes as well, and so do the two that the
    // launcher's own environment holds.
    manifest.settings[0].value.clear();
    const EnvironmentMap removed = ComposeLaunch(manifest, L"").environment;
    for (const wchar_t* name :
         {L"CORVANE_T_A", L"CORVANE_T_B", L"CORVANE_T_W", L"CORVANE_T_H", L"CORVANE_T_DIR"}) {
        EXPECT_EQ(Lookup(removed, name), std::nullopt) << name;
    }
}

TEST(ComposeLaunch, BoolSettingsPassTheirOnOrOffText) {
    // Planted so that a removed variable (nullopt) can be told from one the setting never touched
    // ("from launcher").
    ScopedVariable own(L"CORVANE_T_VSYNC", std::wstring(L"from launcher"));
    struct Case {
        const wchar_t* env;
        const wchar_t* arg;
        const wchar_t* value;
        // What the game would see; nullopt means that the variable is not in its environment.
        std::optional<std::wstring> variable;
        std::wstring command_line;
    };
    // The value is already the text for on or off. Empty text removes the variable or drops the
    // argument, while "false" is ordinary text and is passed on.
    const Case cases[] = {
        {L"CORVANE_T_VSYNC", L"", L"", std::nullopt, kExe},
        {L"CORVANE_T_VSYNC", L"", L"1", L"1", kExe},
        {L"", L"--vsync={value}", L"true", L"from launcher", kExe + L" --vsync=true"},
        {L"", L"--vsync={value}", L"false", L"from launcher", kExe + L" --vsync=false"},
        {L"", L"--fullscreen", L"--fullscreen", L"from launcher", kExe + L" --fullscreen"},
        {L"", L"--fullscreen", L"", L"from launcher", kExe},
    };
    for (const Case& c : cases) {
        Manifest manifest = TestManifest(kRoot);
        manifest.settings.push_back(TestSetting(L"vsync", SettingType::Bool, c.env, c.arg, c.value));
        const LaunchPlan plan = ComposeLaunch(manifest, L"");
        EXPECT_EQ(Lookup(plan.environment, L"CORVANE_T_VSYNC"), c.variable)
            << c.env << c.arg << L"/" << c.value;
        EXPECT_EQ(plan.command_line, c.command_line) << c.env << c.arg << L"/" << c.value;
    }
}

// Each argument sits on the command line where its setting stands in the list, and a setting with
// an empty value leaves no gap.
TEST(ComposeLaunch, SettingArgumentsFollowTheManifestArgumentsInSettingsOrder) {
    Manifest manifest = TestManifest(kRoot);
    manifest.args = L"--data \"{root}\\data\"";
    manifest.settings.push_back(
        TestSetting(L"res", SettingType::Choice, L"", L"--res {width} {height}", L"1920x1080"));
    manifest.settings.push_back(TestSetting(L"name", SettingType::Text, L"", L"--name={value}", L"Keeper"));
    manifest.settings.push_back(TestSetting(L"empty", SettingType::Text, L"", L"--never={value}", L""));
    SettingDef hidden =
        TestSetting(L"notes", SettingType::Text, L"CORVANE_T_NOTES", L"--notes={value}", L"secret");
    // Outweighs both env and arg, so neither the variable nor the argument may appear although a
    // value is set.
    hidden.launch_none = true;
    manifest.settings.push_back(hidden);
    // The value goes into the template before {root} is expanded, so a placeholder inside the
    // value is resolved too.
    manifest.settings.push_back(TestSetting(L"dir", SettingType::Text, L"", L"--dir={value}", L"{root}\\x"));

    const LaunchPlan plan = ComposeLaunch(manifest, L"");
    EXPECT_EQ(plan.command_line, kExe + L" --data \"" + kRoot +
                                     L"\\data\" --res 1920 1080 --name=Keeper --dir=" + kRoot + L"\\x");
    EXPECT_EQ(Lookup(plan.environment, L"CORVANE_T_NOTES"), std::nullopt);
}

// A setting's argument is left out altogether when the user already gives that option, instead of
// being passed twice.
TEST(ComposeLaunch, TheUsersExtraArgumentsSuppressTheSameOption) {
    struct Case {
        const wchar_t* extra_args;
        const wchar_t* passthrough;
        std::wstring expected;
    };
    // Both the stored extra arguments and the passed-through text are searched. When they replace
    // both settings, the part in between is empty and two spaces remain. "--old--scale=2" contains
    // "--scale=" and so suppresses the scale setting.
    const Case cases[] = {
        {L"", L"", kExe + L" --scale=3 --fullscreen"},
        {L"--scale=2", L"", kExe + L" --fullscreen --scale=2"},
        {L"", L"--scale=2", kExe + L" --fullscreen --scale=2"},
        {L"--fullscreen", L"--scale=1", kExe + L"  --fullscreen --scale=1"},
        {L"--SCALE=2", L"", kExe + L" --scale=3 --fullscreen --SCALE=2"},  // case-sensitive
        {L"--old--scale=2", L"", kExe + L" --fullscreen --old--scale=2"},  // plain substring search
    };
    for (const Case& c : cases) {
        Manifest manifest = TestManifest(kRoot);
        manifest.settings.push_back(TestSetting(L"scale", SettingType::Int, L"", L"--scale={value}", L"3"));
        manifest.settings.push_back(TestSetting(L"fs", SettingType::Bool, L"", L"--fullscreen", L"1"));
        manifest.user_values.extra_args = c.extra_args;
        EXPECT_EQ(ComposeLaunch(manifest, c.passthrough).command_line, c.expected)
            << c.extra_args << L"|" << c.passthrough;
    }
}

// The user's list has the final word: "CORVANE_T_BAZ=" removes a variable that both the launcher
// and the manifest had set.
TEST(ComposeLaunch, UserExtraEnvironmentSetsRemovesAndIgnoresJunk) {
    ScopedVariable baz(L"CORVANE_T_BAZ", std::wstring(L"own"));
    ScopedVariable raw(L"CORVANE_T_SOURCE", std::wstring(L"expanded?"));
    Manifest manifest = TestManifest(kRoot);
    manifest.env.push_back({L"CORVANE_T_BAZ", L"manifest"});
    // Blanks around names and values are dropped, and pieces without a name or without "=" are
    // skipped. Neither %NAME% nor {root} is expanded here, unlike in the manifest's [env] values.
    manifest.user_values.extra_env =
        L" CORVANE_T_FOO = bar ;CORVANE_T_BAZ=;=x;junk;CORVANE_T_RAW=%CORVANE_T_SOURCE%{root}";

    const EnvironmentMap environment = ComposeLaunch(manifest, L"").environment;
    EXPECT_EQ(Lookup(environment, L"CORVANE_T_FOO"), L"bar");
    EXPECT_EQ(Lookup(environment, L"CORVANE_T_BAZ"), std::nullopt);
    EXPECT_EQ(Lookup(environment, L"CORVANE_T_RAW"), L"%CORVANE_T_SOURCE%{root}");
    // "=x" must not create an entry with an empty name.
    EXPECT_EQ(Lookup(environment, L""), std::nullopt);
    EXPECT_EQ(Lookup(environment, L"junk"), std::nullopt);
}

// A key setting without a usable key still tells the game so: it passes "none", where an empty
// text setting would remove the variable and drop the argument.
TEST(ComposeLaunch, KeySettingsPassTheGamesKeyNamesOrNone) {
    ScopedVariable own(L"CORVANE_T_KEY", std::wstring(L"own"));
    struct Case {
        const wchar_t* value;
        const wchar_t* expected;
    };
    // An unknown key name counts as no key. Several keys are joined by a comma without the blank,
    // so "A, B" becomes "A,B".
    const Case cases[] = {{L"", L"none"}, {L"Nope", L"none"}, {L"A", L"A"}, {L"A, B", L"A,B"}};
    for (const Case& c : cases) {
        Manifest manifest = TestManifest(kRoot);
        // The same value goes through a variable and an argument, as both must carry the same key
        // names.
        manifest.settings.push_back(TestSetting(L"jump", SettingType::Key, L"CORVANE_T_KEY", L"", c.value));
        manifest.settings.push_back(TestSetting(L"use", SettingType::Key, L"", L"--use={value}", c.value));
        const LaunchPlan plan = ComposeLaunch(manifest, L"");
        EXPECT_EQ(Lookup(plan.environment, L"CORVANE_T_KEY"), c.expected) << c.value;
        EXPECT_EQ(plan.command_line, kExe + L" --use=" + c.expected) << c.value;
    }
}

}  // namespace
