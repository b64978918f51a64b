/*
 * Checks what LoadManifest makes of a manifest and the files it inherits: defaults, merged
 * settings, setup steps, saves, filters and the exact error texts. A test writes INI files into a
 * temporary folder, loads one through Load or LoadText, and looks at the manifest, or at the error
 * when ok is false. Inheritance is followed first, and the files are then merged from the farthest
 * parent to the manifest itself, which decides both the order of settings and whose value wins.
 * Messages are compared whole, so changing the wording or the order of the checks in the loader
 * means changing these tests too.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "manifest/manifest.h"
#include "manifest/paths.h"
#include "support/ini_fixture.h"

namespace {

// Keeps the outcome of one load together, so that a test can look at the error and the manifest
// after the call. Starting with ok false means that a result never filled in cannot pass for a
// success.
struct Loaded {
    bool ok = false;
    Manifest manifest;
    std::wstring error;
};

Loaded Load(const std::wstring& path) {
    Loaded result;
    result.ok = LoadManifest(path, result.manifest, result.error);
    return result;
}

// Writes the text over launcher.ini in the folder, so a test can call this again and again; other
// files already in the folder stay and can still be inherited.
Loaded LoadText(const IniTempFolder& folder, const std::string& text) {
    return Load(folder.Write(L"launcher.ini", text));
}

// Gives the names in manifest order and in their kept spelling, so one comparison checks order,
// letter case and count together.
std::vector<std::wstring> Names(const Manifest& m) {
    std::vector<std::wstring> names;
    for (const SettingDef& s : m.settings)
        names.push_back(s.name);
    return names;
}

// Matches the exact spelling, unlike the merging of setting blocks, and gives null when there is
// no match. The pointer leads into the manifest's own list, so it must not be used after that
// manifest is loaded again or destroyed.
const SettingDef* Find(const Manifest& m, const std::wstring& name) {
    for (const SettingDef& s : m.settings)
        if (s.name == name)
            return &s;
    return nullptr;
}

// Only exe= is given, so every other value here is a default. Placeholders such as {root} stay as
// text in the loaded manifest, and paths to the manifest, its folder and the user settings are
// full paths.
TEST(ManifestLoad, MinimalManifestGetsEveryDefault) {
    IniTempFolder folder;
    Loaded r = LoadText(folder, "[game]\nexe=build\\game.exe\n");
    ASSERT_TRUE(r.ok) << std::string(r.error.begin(), r.error.end());
    const Manifest& m = r.manifest;
    EXPECT_EQ(m.path, folder.PathOf(L"launcher.ini"));
    EXPECT_EQ(m.root, folder.path());
    EXPECT_EQ(m.user_settings, folder.PathOf(L"launcher.user.ini"));
    EXPECT_EQ(m.title, L"Recompiled game");
    EXPECT_EQ(m.subtitle, L"");
    EXPECT_EQ(m.exe, L"build\\game.exe");
    EXPECT_EQ(m.workdir, L"{root}");
    EXPECT_EQ(m.args, L"");
    EXPECT_EQ(m.stdout_log, L"");
    EXPECT_EQ(m.stderr_log, L"");
    EXPECT_EQ(m.log, L"");
    EXPECT_TRUE(m.console);
    EXPECT_TRUE(m.env.empty());
    EXPECT_TRUE(m.require.empty());
    EXPECT_TRUE(m.settings.empty());
    EXPECT_TRUE(m.groups.empty());
    EXPECT_EQ(m.key_scheme, KeyScheme::xbox);
    // Without a setup section or steps there is no setup, and done_when stays empty instead of
    // getting its default list.
    EXPECT_FALSE(m.setup.present);
    EXPECT_TRUE(m.setup.done_when.empty());
    EXPECT_FALSE(m.saves.present);
    EXPECT_EQ(m.background, L"{game_dir}\\nxeart|{game_dir}\\default.xbe");
    EXPECT_EQ(m.logo, L"{game_dir}\\default.xbe");
}

// Values of the game section lose a surrounding pair of quotes, but env entries keep theirs and
// may repeat a key. Percent signs and placeholders come through unexpanded.
TEST(ManifestLoad, GameSectionValues) {
    IniTempFolder folder;
    Loaded r = LoadText(folder,
                        "[Game]\n"
                        "Title=Demo Game\nsubtitle=A port\nexe=\"{root}\\bin\\demo.exe\"\nworkdir=bin\n"
                        "args=--fast  --x\nconsole=no\nuser_settings=..\\user\\prefs.ini\n"
                        "[env]\nGAME_A=\"quoted\"\nGAME_A=second\nPATH=%PATH%;x\n"
                        "[require]\ndata\\a.pak=Copy a.pak first\nb.dat=\n");
    ASSERT_TRUE(r.ok);
    const Manifest& m = r.manifest;
    EXPECT_EQ(m.title, L"Demo Game");
    EXPECT_EQ(m.subtitle, L"A port");
    EXPECT_EQ(m.exe, L"{root}\\bin\\demo.exe");  // kept unexpanded
    EXPECT_EQ(m.workdir, L"bin");
    EXPECT_EQ(m.args, L"--fast  --x");
    EXPECT_TRUE(m.console);  // only exactly "0" turns it off
    // A relative user_settings= counts from the manifest's folder, and FullPath resolves the two
    // dots, so the expected path goes through the same call.
    EXPECT_EQ(m.user_settings, FullPath(folder.path() + L"\\..\\user\\prefs.ini"));
    ASSERT_EQ(m.env.size(), 3u);
    EXPECT_EQ(m.env[0].key, L"GAME_A");
    EXPECT_EQ(m.env[0].value, L"\"quoted\"");
    // The second GAME_A is a separate entry after the first one; loading neither joins nor drops
    // duplicates here.
    EXPECT_EQ(m.env[1].value, L"second");
    EXPECT_EQ(m.env[2].value, L"%PATH%;x");
    ASSERT_EQ(m.require.size(), 2u);
    EXPECT_EQ(m.require[0].key, L"data\\a.pak");
    EXPECT_EQ(m.require[0].value, L"Copy a.pak first");
    EXPECT_EQ(m.require[1].key, L"b.dat");
    // A required file without a hint is still listed, with an empty value.
    EXPECT_EQ(m.require[1].value, L"");

    // Reusing r also changes what m refers to, so the checks from here on use r.manifest directly.
    r = LoadText(folder, "[game]\nexe=g.exe\nconsole=0\nuser_settings=\n");
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(r.manifest.console);
    // An empty user_settings= keeps the usual file instead of naming the manifest's folder.
    EXPECT_EQ(r.manifest.user_settings, folder.PathOf(L"launcher.user.ini"));
}

// When log= is absent, the stderr log is taken, then the stdout log, then nothing. A log= that is
// present wins even when empty: the last case names a stdout log and still gets no log.
TEST(ManifestLoad, LogDefaultsToStderrThenStdout) {
    const struct {
        const char* lines;
        const wchar_t* log;
    } cases[] = {
        {"", L""},
        {"stdout_log=out.txt\nstderr_log=err.txt\n", L"err.txt"},
        {"stdout_log=out.txt\n", L"out.txt"},
        {"stderr_log=err.txt\n", L"err.txt"},
        {"stdout_log=out.txt\nstderr_log=err.txt\nlog=game.log\n", L"game.log"},
        {"stdout_log=out.txt\nlog=\n", L""},
    };
    IniTempFolder folder;
    for (const auto& c : cases) {
        Loaded r = LoadText(folder, std::string("[game]\nexe=g.exe\n") + c.lines);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.manifest.log, c.log) << c.lines;
    }
}

// An absent key gives the default, while an empty one or the word none in any letter case turns
// the picture off. The whole value has to be that word, so nonesuch.png remains a file name. Each
// key is decided by itself, as the last case shows with its default logo.
TEST(ManifestLoad, BackgroundAndLogo) {
    const struct {
        const char* lines;
        const wchar_t* background;
        const wchar_t* logo;
    } cases[] = {
        {"", L"{game_dir}\\nxeart|{game_dir}\\default.xbe", L"{game_dir}\\default.xbe"},
        {"background=\nlogo=\n", L"", L""},
        {"background=None\nlogo=NONE\n", L"", L""},
        {"background=art\\bg.png|x.jpg\nlogo=logo.png\n", L"art\\bg.png|x.jpg", L"logo.png"},
        {"background=nonesuch.png\n", L"nonesuch.png", L"{game_dir}\\default.xbe"},
    };
    IniTempFolder folder;
    for (const auto& c : cases) {
        Loaded r = LoadText(folder, std::string("[game]\nexe=g.exe\n") + c.lines);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.manifest.background, c.background) << c.lines;
        EXPECT_EQ(r.manifest.logo, c.logo) << c.lines;
    }
}

// A file that is not there reads like one without any keys, so the first thing found wrong is the
// missing exe=, and the message names the path that was asked for.
TEST(ManifestLoad, MissingFileFailsWithTheExeMessage) {
    IniTempFolder folder;
    Loaded r = Load(folder.PathOf(L"nothing-here.ini"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, L"[game] exe= is missing in " + folder.PathOf(L"nothing-here.ini"));
}

// Each fault of a manifest, in the order loading meets them. Case k builds a manifest holding
// faults k and every later one, so the message must be fault k's: a later fault never hides an
// earlier one.
TEST(ManifestLoad, EveryMessageInTheOrderItCanOccur) {
    // The position in this list is the fault number used below, so a new message has to go in at
    // the place where loading meets it, and the numbers in the has calls after it must move along.
    // %DIR% stands for the temporary folder.
    const wchar_t* const messages[] = {
        L"[game] exe= is missing in %DIR%\\launcher.ini",
        L"inherit= nests too deep (a loop?) at %DIR%\\launcher.ini",
        L"Schema not found: %DIR%\\missing.ini\n\n"
        L"(the launcher submodule may not be checked out: git submodule update --init)",
        L"[keys] names= must be xbox or velmark (in %DIR%\\launcher.ini)",
        L"[setting.Bad] needs env=, arg= or launch=none (from %DIR%\\launcher.ini)",
        L"[setting.Pick] filter=Nope names no setting",
        L"[Step.Build] needs command=",
        L"[saves] format= must be xbox or xbox360",
        L"[saves] needs dir=",
        L"[saves] name_setting=Nope is not a [setting.*] of type=text",
    };
    constexpr int kFaults = static_cast<int>(std::size(messages));
    IniTempFolder folder;
    for (int first = 0; first < kFaults; ++first) {
        // For first = 2, has(0) and has(1) are false and the rest are true: exe= is written, the
        // manifest does not inherit itself, and the missing schema is the first fault left.
        auto has = [first](int fault) { return fault >= first; };
        std::string text = "[game]\n";
        // Some faults are a line left out and others a line put in, so the test on has is negated
        // here and for the command= and dir= lines.
        if (!has(0))
            text += "exe=game.exe\n";
        // The manifest names itself as its parent, which makes the shortest possible loop. The
        // inherit= of the game section goes before the one in the schema section, so the missing
        // schema written below is not reached while this fault is present.
        if (has(1))
            text += "inherit=launcher.ini\n";
        text += "[schema]\n";
        if (has(2))
            text += "inherit=missing.ini\n";
        text += "[keys]\n";
        if (has(3))
            text += "names=qwerty\n";
        // A sound setting of type text that does not raise any message of its own, so the setting
        // faults come only from the blocks added after it.
        text += "[setting.Name]\ntype=text\nenv=GAME_NAME\n";
        if (has(4))
            text += "[setting.Bad]\nlabel=No way to reach the game\n";
        // The filter name matches no setting, while env= is there, so the block gets past the
        // check of fault 4 and fails only on its filter.
        if (has(5))
            text += "[setting.Pick]\ntype=choice\nenv=PICK\nfilter=Nope\nchoices.a=x|y\n";
        text += "[Step.Build]\n";
        if (!has(6))
            text += "command=make\n";
        text += "[saves]\n";
        // An unknown format is reported before a missing dir=, so for fault 7 both are wrong and
        // the format message must win.
        if (has(7))
            text += "format=ps2\n";
        if (!has(8))
            text += "dir={documents}\\Saves\n";
        text += has(9) ? "name_setting=Nope\n" : "name_setting=name\n";
        Loaded r = LoadText(folder, text);
        EXPECT_FALSE(r.ok) << "fault " << first;
        EXPECT_EQ(r.error, WithFolder(messages[first], folder)) << "fault " << first;
    }
    // With every fault fixed, the same manifest loads.
    Loaded r = LoadText(folder,
                        "[game]\nexe=game.exe\n[setting.Name]\nenv=GAME_NAME\n[Step.Build]\ncommand=make\n"
                        "[saves]\ndir=x\nname_setting=name\n");
    EXPECT_TRUE(r.ok);
}

// The loop runs through both places where a parent can be named, the game section of a.ini and the
// schema section of b.ini. Nothing compares file names to find a loop; the depth limit ends it.
TEST(InheritanceChain, LoopStopsAtDepthNine) {
    IniTempFolder folder;
    folder.Write(L"a.ini", "[game]\nexe=g.exe\ninherit=b.ini\n");
    folder.Write(L"b.ini", "[schema]\ninherit=a.ini\n");
    Loaded r = Load(folder.PathOf(L"a.ini"));
    EXPECT_FALSE(r.ok);
    // a is depth 0, b depth 1, ... so depth 9 is b.
    EXPECT_EQ(r.error, L"inherit= nests too deep (a loop?) at " + folder.PathOf(L"b.ini"));
}

// The manifest is depth 0 and the deepest file allowed is depth 8, which makes nine files. The
// test loads exactly that many and then one more.
TEST(InheritanceChain, NineFilesLoadTenDoNot) {
    IniTempFolder folder;
    // s1.ini .. s9.ini each inherit the next; the manifest inherits s1.
    for (int i = 1; i <= 9; ++i) {
        std::string next = "s" + std::to_string(i + 1) + ".ini";
        std::string block = "[setting.S" + std::to_string(i) + "]\nenv=S" + std::to_string(i) + "\n";
        // Each file but the last names the next as its parent and defines one setting of its own,
        // so the order of the settings later shows the order in which the files were merged.
        std::string text = (i < 9 ? "[schema]\ninherit=" + next + "\n" : std::string()) + block;
        folder.Write(L"s" + std::to_wstring(i) + L".ini", text);
    }
    // Manifest + s1..s8 = nine files.
    folder.Write(L"s8.ini", "[schema]\n[setting.S8]\nenv=S8\n");
    std::vector<std::wstring> chain;
    std::wstring error;
    std::wstring manifest = folder.Write(L"launcher.ini", "[game]\nexe=g.exe\ninherit=s1.ini\n");
    ASSERT_TRUE(InheritanceChain(manifest, 0, chain, error)) << std::string(error.begin(), error.end());
    ASSERT_EQ(chain.size(), 9u);
    // The chain lists the farthest parent first and the manifest last, so going through it in
    // order lets nearer files override farther ones.
    EXPECT_EQ(chain.front(), folder.PathOf(L"s8.ini"));
    EXPECT_EQ(chain.back(), manifest);
    Loaded r = Load(manifest);
    ASSERT_TRUE(r.ok);
    // Settings take their place when first defined, so the farthest parent's setting S8 leads and
    // the one of s1.ini ends the list.
    EXPECT_EQ(Names(r.manifest),
              (std::vector<std::wstring>{L"S8", L"S7", L"S6", L"S5", L"S4", L"S3", L"S2", L"S1"}));

    // One more file: s9.ini would be depth 9.
    folder.Write(L"s8.ini", "[schema]\ninherit=s9.ini\n");
    // The file s9.ini exists and has sound contents, so the failure comes from the depth alone.
    r = Load(manifest);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, L"inherit= nests too deep (a loop?) at " + folder.PathOf(L"s9.ini"));
}

// A relative parent counts from the folder of the file that names it: base.ini in schemas asks for
// common\shared.ini and gets schemas\common\shared.ini, although the manifest lies in the game
// folder.
TEST(InheritanceChain, ParentsResolveAgainstTheirOwnFolder) {
    IniTempFolder folder;
    folder.Write(L"schemas\\base.ini", "[schema]\ninherit=common\\shared.ini\n[setting.Base]\nenv=BASE\n");
    folder.Write(L"schemas\\common\\shared.ini", "[setting.Shared]\nenv=SHARED\n");
    folder.MakeFolder(L"folder.ini");
    // The manifest names a parent in both sections, and the one in the game section is followed.
    // No x.ini exists, so following the other would fail the load.
    std::wstring manifest = folder.Write(
        L"game\\launcher.ini", "[game]\nexe=g.exe\ninherit=..\\schemas\\base.ini\n[schema]\ninherit=x.ini\n");
    std::vector<std::wstring> chain;
    std::wstring error;
    ASSERT_TRUE(InheritanceChain(manifest, 0, chain, error));
    EXPECT_EQ(chain, (std::vector<std::wstring>{folder.PathOf(L"schemas\\common\\shared.ini"),
                                                folder.PathOf(L"schemas\\base.ini"), manifest}));
    // A folder is not a schema.
    folder.Write(L"game\\launcher.ini", "[game]\nexe=g.exe\ninherit=..\\folder.ini\n");
    Loaded r = Load(manifest);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error,
              L"Schema not found: " + folder.PathOf(L"folder.ini") +
                  L"\n\n(the launcher submodule may not be checked out: git submodule update --init)");
}

// A later block with the same name in any letter case changes only the keys it gives. Position,
// spelling of the name and the file named in messages stay those of the first definition.
TEST(SettingMerge, ByNameIgnoringCaseKeepingFirstNamePositionAndSource) {
    IniTempFolder folder;
    std::wstring schema = folder.Write(L"schema.ini",
                                       "[setting.Scale]\ngroup=Video\nenv=SCALE\ndefault=1\nlabel=Scale\n"
                                       "[setting.Other]\nenv=OTHER\n");
    std::wstring manifest = folder.Write(L"launcher.ini",
                                         "[game]\nexe=g.exe\ninherit=schema.ini\n"
                                         "[setting.New]\nenv=NEW\ngroup=Audio\n"
                                         "[SETTING.scale]\ndefault=2\nlabel=\"  Render scale \"\n");
    Loaded r = Load(manifest);
    ASSERT_TRUE(r.ok);
    // Scale and Other come from the schema and keep their places, and New joins at the end
    // although the manifest writes it before its block for scale.
    EXPECT_EQ(Names(r.manifest), (std::vector<std::wstring>{L"Scale", L"Other", L"New"}));
    const SettingDef* scale = Find(r.manifest, L"Scale");
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->default_value, L"2");
    EXPECT_EQ(scale->label, L"  Render scale ");  // block values lose one pair of double quotes
    EXPECT_EQ(scale->env, L"SCALE");
    EXPECT_EQ(scale->group, L"Video");
    // Groups are listed in the order in which the merged settings first use them; Other has no
    // group=, so it brings in General between Video and Audio.
    EXPECT_EQ(r.manifest.groups, (std::vector<std::wstring>{L"Video", L"General", L"Audio"}));

    // The merged block's messages name the file that defined it first.
    folder.Write(L"schema.ini", "[setting.Scale]\nlabel=Scale\n");
    folder.Write(L"launcher.ini", "[game]\nexe=g.exe\ninherit=schema.ini\n[setting.SCALE]\ndefault=2\n");
    r = Load(manifest);
    // The block still has no way to reach the game after merging, so the load fails, and the
    // message uses the schema's path and spelling even though the manifest touched the block last.
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, L"[setting.Scale] needs env=, arg= or launch=none (from " + schema + L")");
}

// Only the exact value 1 removes a setting. With 0 or yes the block is merged like any other, and
// removing a name that was never defined changes nothing and needs no env=.
TEST(SettingMerge, RemoveDeletesTheEarlierDefinition) {
    IniTempFolder folder;
    folder.Write(L"schema.ini", "[setting.A]\nenv=A\n[setting.Scale]\nenv=SCALE\n[setting.C]\nenv=C\n");
    const struct {
        const char* block;
        std::vector<std::wstring> names;
    } cases[] = {
        {"[setting.scale]\nremove=1\n", {L"A", L"C"}},
        {"[setting.scale]\nremove=0\ndefault=5\n", {L"A", L"Scale", L"C"}},
        {"[setting.scale]\nremove=yes\n", {L"A", L"Scale", L"C"}},
        {"[setting.Unknown]\nremove=1\n", {L"A", L"Scale", L"C"}},
    };
    for (const auto& c : cases) {
        Loaded r = Load(
            folder.Write(L"launcher.ini", std::string("[game]\nexe=g.exe\ninherit=schema.ini\n") + c.block));
        ASSERT_TRUE(r.ok) << c.block;
        EXPECT_EQ(Names(r.manifest), c.names) << c.block;
    }
    // Removed by one file, defined again by a later one: it comes back at the end, named and
    // sourced by its new definition.
    folder.Write(L"mid.ini", "[schema]\ninherit=schema.ini\n[setting.scale]\nremove=1\n");
    std::wstring manifest =
        folder.Write(L"launcher.ini", "[game]\nexe=g.exe\ninherit=mid.ini\n[setting.SCALE]\nlabel=x\n");
    Loaded r = Load(manifest);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, L"[setting.SCALE] needs env=, arg= or launch=none (from " + manifest + L")");
    r = Load(folder.Write(L"launcher.ini", "[game]\nexe=g.exe\ninherit=mid.ini\n[setting.SCALE]\nenv=NEW\n"));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(Names(r.manifest), (std::vector<std::wstring>{L"A", L"C", L"SCALE"}));
}

// Many blocks: each later definition finds its block by name in any letter case, removals
// leave the others in their order, and a new block comes last.
TEST(SettingMerge, ManyBlocksMergeByNameInAnyLetterCase) {
    IniTempFolder folder;
    std::string schema;
    for (int i = 0; i < 300; ++i)
        schema +=
            "[setting.Opt" + std::to_string(i) + "]\nenv=OPT" + std::to_string(i) + "\ndefault=schema\n";
    folder.Write(L"schema.ini", schema);
    std::string manifest = "[game]\nexe=g.exe\ninherit=schema.ini\n";
    // Numbers that divide by 3 get a new default, those with remainder 1 are removed, and those
    // with remainder 2 are left alone. Of 300 settings 200 remain, and New makes 201.
    for (int i = 0; i < 300; i += 3)
        manifest += "[setting.OPT" + std::to_string(i) + "]\ndefault=manifest\n";
    for (int i = 1; i < 300; i += 3)
        manifest += "[setting.opt" + std::to_string(i) + "]\nremove=1\n";
    manifest += "[setting.New]\nenv=NEW\n";
    Loaded r = Load(folder.Write(L"launcher.ini", manifest));
    ASSERT_TRUE(r.ok) << std::string(r.error.begin(), r.error.end());
    std::vector<std::wstring> expected;
    for (int i = 0; i < 300; ++i)
        if (i % 3 != 1)
            expected.push_back(L"Opt" + std::to_wstring(i));
    expected.push_back(L"New");
    EXPECT_EQ(Names(r.manifest), expected);
    for (const SettingDef& s : r.manifest.settings) {
        if (s.name == L"New")
            continue;
        // Dropping the three letters of Opt leaves the number, so Opt42 gives 42. New is skipped
        // above because nothing would be left to convert.
        const int i = std::stoi(s.name.substr(3));
        EXPECT_EQ(s.default_value, i % 3 == 0 ? L"manifest" : L"schema") << i;
    }
}

// The default goes from base to mid to first to last: a later file beats an earlier one, and
// inside one block the later line beats the earlier, whatever the letter case of the key. The help
// text was set only in base.ini and survives all of it.
TEST(SettingMerge, LaterLinesAndLaterFilesReplaceValues) {
    IniTempFolder folder;
    folder.Write(L"base.ini", "[setting.A]\nenv=A\ndefault=base\nHelp=base help\n");
    folder.Write(L"mid.ini", "[schema]\ninherit=base.ini\n[setting.a]\ndefault=mid\n");
    Loaded r = Load(folder.Write(
        L"launcher.ini", "[game]\nexe=g.exe\ninherit=mid.ini\n[setting.A]\nDEFAULT=first\ndefault=last\n"));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.manifest.settings.size(), 1u);
    EXPECT_EQ(r.manifest.settings[0].default_value, L"last");
    EXPECT_EQ(r.manifest.settings[0].help, L"base help");
}

// An empty names= leaves the earlier choice alone, so velmark in the schema holds when the
// manifest gives nothing. If the whole chain is empty the scheme is xbox. The words match in any
// letter case.
TEST(KeyNames, LastNonEmptyValueOfTheChainWins) {
    const struct {
        const char* schema;
        const char* manifest;
        KeyScheme scheme;
    } cases[] = {
        {"", "", KeyScheme::xbox},
        {"velmark", "", KeyScheme::velmark},
        {"velmark", "xbox", KeyScheme::xbox},
        {"xbox", "Velmark", KeyScheme::velmark},
        {"", "XBOX", KeyScheme::xbox},
    };
    IniTempFolder folder;
    for (const auto& c : cases) {
        folder.Write(L"schema.ini", std::string("[keys]\nnames=") + c.schema + "\n");
        Loaded r = Load(folder.Write(
            L"launcher.ini",
            std::string("[game]\nexe=g.exe\ninherit=schema.ini\n[keys]\nnames=") + c.manifest + "\n"));
        ASSERT_TRUE(r.ok) << c.schema << " / " << c.manifest;
        EXPECT_EQ(r.manifest.key_scheme, c.scheme) << c.schema << " / " << c.manifest;
    }
    // A bad word names the file that holds it, even when a later file would override it.
    std::wstring schema = folder.Write(L"schema.ini", "[keys]\nnames=azerty\n");
    Loaded r =
        Load(folder.Write(L"launcher.ini", "[game]\nexe=g.exe\ninherit=schema.ini\n[keys]\nnames=xbox\n"));
    // The value of each file is checked by itself, not just the winning one, so the valid word in
    // the manifest does not rescue the schema.
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, L"[keys] names= must be xbox or velmark (in " + schema + L")");
}

// Section prefixes match in any letter case, and checks and steps each keep their file order.
// Without label=, the part of the section name after the dot is used in its own spelling, so
// Check.Git gives Git.
TEST(Setup, ChecksAndStepsInFileOrderWithDefaults) {
    IniTempFolder folder;
    Loaded r = LoadText(
        folder,
        "[game]\nexe=g.exe\n"
        "[Check.Git]\nexists=git.exe\ncommand=git --version\nhint=Install Git\ninstall=Git.Git\n"
        "[check.cmake]\nlabel=CMake 3.20+\n"
        "[STEP.Build]\ncommand=cmake --build .\n"
        "[step.pack]\nlabel=Pack\ncommand=pack.bat\nworkdir=out\nskip_if=out\\a.pak\nsuccess=done.txt\n"
        "weight=2.5\n");
    ASSERT_TRUE(r.ok);
    const SetupSpec& setup = r.manifest.setup;
    EXPECT_TRUE(setup.present);  // steps alone make a setup
    ASSERT_EQ(setup.checks.size(), 2u);
    EXPECT_EQ(setup.checks[0].label, L"Git");
    EXPECT_EQ(setup.checks[0].exists, L"git.exe");
    EXPECT_EQ(setup.checks[0].command, L"git --version");
    EXPECT_EQ(setup.checks[0].hint, L"Install Git");
    EXPECT_EQ(setup.checks[0].install, L"Git.Git");
    EXPECT_EQ(setup.checks[1].label, L"CMake 3.20+");
    // A check may have neither a command nor a file to look for; it loads with these fields empty
    // instead of failing, unlike a step without command=.
    EXPECT_EQ(setup.checks[1].command, L"");
    ASSERT_EQ(setup.steps.size(), 2u);
    const SetupStep& build = setup.steps[0];
    EXPECT_EQ(build.label, L"Build");
    EXPECT_EQ(build.command, L"cmake --build .");
    // A step without workdir= runs from the manifest's root, still written as a placeholder at
    // this stage.
    EXPECT_EQ(build.workdir, L"{root}");
    EXPECT_EQ(build.skip_if, L"");
    EXPECT_EQ(build.success, L"");
    EXPECT_TRUE(build.progress.empty());
    EXPECT_EQ(build.count_pattern, L"");
    // A total of 0 goes with an empty pattern and means that the step has no progress count; a
    // count that was given is at least 1.
    EXPECT_EQ(build.count_total, 0);
    EXPECT_DOUBLE_EQ(build.weight, 1.0);
    const SetupStep& pack = setup.steps[1];
    EXPECT_EQ(pack.label, L"Pack");
    EXPECT_EQ(pack.workdir, L"out");
    EXPECT_EQ(pack.skip_if, L"out\\a.pak");
    EXPECT_EQ(pack.success, L"done.txt");
    EXPECT_DOUBLE_EQ(pack.weight, 2.5);
    // [setup] keys get their defaults once there is a setup.
    EXPECT_EQ(setup.game_label, L"Your copy of the game");
    EXPECT_EQ(setup.log, L"setup.log");
    EXPECT_DOUBLE_EQ(setup.game_weight, 1.0);
}

// Checks are kept in the manifest but do not switch the setup on. The defaults of the setup
// section are then not filled in, so the label and done_when stay empty, in contrast to the test
// before.
TEST(Setup, ChecksAloneMakeNoSetup) {
    IniTempFolder folder;
    Loaded r = LoadText(folder, "[game]\nexe=g.exe\n[check.git]\nexists=git.exe\n");
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(r.manifest.setup.present);
    EXPECT_EQ(r.manifest.setup.checks.size(), 1u);
    EXPECT_EQ(r.manifest.setup.game_label, L"");
    EXPECT_TRUE(r.manifest.setup.done_when.empty());
}

TEST(Setup, SetupSectionValues) {
    IniTempFolder folder;
    Loaded r = LoadText(folder,
                        "[game]\nexe=g.exe\n[SETUP]\nintro=Hello\ngame_dir=game\ngame_check=default.xbe\n"
                        "game_sha1=ABCDEF0123\ngame_label=Disc\nlog=logs\\s.log\ngame_weight=3\n");
    ASSERT_TRUE(r.ok);
    const SetupSpec& setup = r.manifest.setup;
    EXPECT_TRUE(setup.present);
    EXPECT_EQ(setup.intro, L"Hello");
    EXPECT_EQ(setup.game_dir, L"game");
    EXPECT_EQ(setup.game_check, L"default.xbe");
    // The hash is stored in lower case, so code that compares it with a computed one must use
    // lower case as well.
    EXPECT_EQ(setup.game_sha1, L"abcdef0123");
    EXPECT_EQ(setup.game_label, L"Disc");
    EXPECT_EQ(setup.log, L"logs\\s.log");
    EXPECT_DOUBLE_EQ(setup.game_weight, 3.0);
}

// The number at the start of the text counts and the rest is ignored, so 0.25x gives 0.25.
// Negative numbers and text without a number give 0. An empty weight= also gives 0, which differs
// from leaving the key out, where the weight is 1.
TEST(Setup, Weights) {
    const std::pair<const char*, double> cases[] = {
        {"2", 2.0}, {" 0.25x", 0.25}, {"0", 0.0}, {"-1", 0.0}, {"heavy", 0.0}, {"", 0.0},
    };
    IniTempFolder folder;
    for (const auto& [text, weight] : cases) {
        Loaded r = LoadText(folder, std::string("[game]\nexe=g.exe\n[setup]\ngame_weight=") + text +
                                        "\n[step.a]\ncommand=x\nweight=" + text + "\n");
        ASSERT_TRUE(r.ok);
        EXPECT_DOUBLE_EQ(r.manifest.setup.game_weight, weight) << text;
        EXPECT_DOUBLE_EQ(r.manifest.setup.steps[0].weight, weight) << text;
    }
}

// Each piece between bars is a marker and a percentage, split at the last equals sign, so a=b=30
// gives the marker a=b and 0.3. The fraction is kept between 0 and 1, so 150 becomes 1.0 and -5
// becomes 0. Pieces without an equals sign or without a marker are dropped, and blanks around the
// marker are trimmed.
TEST(Setup, ProgressMarkers) {
    const struct {
        const char* value;
        std::vector<std::pair<std::wstring, double>> markers;
    } cases[] = {
        {"Configuring=10|Building=150|=50|bad", {{L"Configuring", 0.1}, {L"Building", 1.0}}},
        {"a=b=30", {{L"a=b", 0.3}}},
        {" Linking  = 90 | Done=-5 |x=y", {{L"Linking", 0.9}, {L"Done", 0.0}, {L"x", 0.0}}},
        {"", {}},
        {"||", {}},
    };
    IniTempFolder folder;
    for (const auto& c : cases) {
        Loaded r = LoadText(
            folder, std::string("[game]\nexe=g.exe\n[step.a]\ncommand=x\nprogress=") + c.value + "\n");
        ASSERT_TRUE(r.ok);
        const std::vector<ProgressMarker>& got = r.manifest.setup.steps[0].progress;
        // The number of markers must match before the loop reads both lists by the same index.
        ASSERT_EQ(got.size(), c.markers.size()) << c.value;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].marker, c.markers[i].first) << c.value;
            EXPECT_DOUBLE_EQ(got[i].fraction, c.markers[i].second) << c.value;
        }
    }
}

// The value must have exactly two pieces around one bar, with a pattern that is not blank;
// otherwise the step gets no count at all. A total that is zero, negative or no number becomes 1,
// so whoever divides by the total of a given count never divides by zero. Text after the number is
// ignored, so 35 files gives 35.
TEST(Setup, ProgressCount) {
    const struct {
        const char* value;
        const wchar_t* pattern;
        std::int32_t total;
    } cases[] = {
        {"Compiling *|120", L"Compiling *", 120},
        {" [*/*] Building ? |  35 files", L"[*/*] Building ?", 35},
        {"Compiling *|0", L"Compiling *", 1},
        {"Compiling *|1", L"Compiling *", 1},
        {"Compiling *|-4", L"Compiling *", 1},
        {"Compiling *|many", L"Compiling *", 1},
        {"Compiling *", L"", 0},
        {"a|2|3", L"", 0},
        {"  |5", L"", 0},
        {"", L"", 0},
    };
    IniTempFolder folder;
    for (const auto& c : cases) {
        Loaded r = LoadText(
            folder, std::string("[game]\nexe=g.exe\n[step.a]\ncommand=x\nprogress_count=") + c.value + "\n");
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.manifest.setup.steps[0].count_pattern, c.pattern) << c.value;
        EXPECT_EQ(r.manifest.setup.steps[0].count_total, c.total) << c.value;
    }
}

// The default list is the exe, then each required file, then the game check inside the game
// folder, which is added only when both game_dir= and game_check= are given. A done_when= with at
// least one real piece replaces the list altogether, after trimming blanks and dropping empty
// pieces.
TEST(Setup, DoneWhen) {
    const struct {
        const char* setup;
        const char* require;
        std::vector<std::wstring> done_when;
    } cases[] = {
        {"game_dir=game\ngame_check=default.xbe\n",
         "data\\a.pak=Copy the data\n",
         {L"build\\game.exe", L"data\\a.pak", L"game\\default.xbe"}},
        {"game_dir=game\n", "", {L"build\\game.exe"}},
        {"game_check=default.xbe\n", "a=\nb=\n", {L"build\\game.exe", L"a", L"b"}},
        {"done_when=\n", "", {L"build\\game.exe"}},
        {"done_when= out\\x.bin || {game_dir}\\y |\n", "a=\n", {L"out\\x.bin", L"{game_dir}\\y"}},
        // Nothing but empty pieces names nothing: the default list, never "set up" by nothing.
        {"done_when=|\n", "", {L"build\\game.exe"}},
        {"done_when= | | \n", "a=\n", {L"build\\game.exe", L"a"}},
    };
    IniTempFolder folder;
    for (const auto& c : cases) {
        Loaded r = LoadText(folder, std::string("[game]\nexe=build\\game.exe\n[require]\n") + c.require +
                                        "[setup]\n" + c.setup);
        ASSERT_TRUE(r.ok) << c.setup;
        EXPECT_EQ(r.manifest.setup.done_when, c.done_when) << c.setup;
    }
}

// An empty command= counts as missing. The message repeats the section name with its own letter
// case and inner blank, so that it can be found in the file, and the sound step before it does not
// matter.
TEST(Setup, StepWithoutCommandNamesTheSectionAsWritten) {
    IniTempFolder folder;
    Loaded r =
        LoadText(folder, "[game]\nexe=g.exe\n[step.ok]\ncommand=a\n[sTeP.Second Step]\nlabel=x\ncommand=\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, L"[sTeP.Second Step] needs command=");
}

// The format is checked first, then dir=, then name_setting=. Leaving format= out gives xbox, but
// an empty format= is an error. PROFILE finds the setting Profile, so letter case does not matter
// here, and Profile counts as text because it gives no type=; Volume exists but is an int and is
// refused.
TEST(Saves, SectionValuesAndChecksInOrder) {
    const struct {
        const char* section;
        bool ok;
        const wchar_t* error;
        const wchar_t* format;
    } cases[] = {
        {"[saves]\ndir=saves\n", true, L"", L"xbox"},
        {"[SAVES]\nformat=Xbox360\ndir=saves\n", true, L"", L"xbox360"},
        {"[saves]\nformat=xbox\ndir=saves\nname_setting=PROFILE\n", true, L"", L"xbox"},
        {"[saves]\nformat=ps2\n", false, L"[saves] format= must be xbox or xbox360", L""},
        {"[saves]\nformat=\ndir=x\n", false, L"[saves] format= must be xbox or xbox360", L""},
        {"[saves]\n", false, L"[saves] needs dir=", L""},
        {"[saves]\ndir=x\nname_setting=Volume\n", false,
         L"[saves] name_setting=Volume is not a [setting.*] of type=text", L""},
        {"[saves]\ndir=x\nname_setting=Missing\n", false,
         L"[saves] name_setting=Missing is not a [setting.*] of type=text", L""},
    };
    IniTempFolder folder;
    for (const auto& c : cases) {
        Loaded r = LoadText(folder, std::string("[game]\nexe=g.exe\n[setting.Profile]\nenv=P\n"
                                                "[setting.Volume]\ntype=int\nenv=V\n") +
                                        c.section);
        EXPECT_EQ(r.ok, c.ok) << c.section;
        if (!c.ok) {
            EXPECT_EQ(r.error, c.error) << c.section;
            // After a failed load only the message is compared; the manifest may be filled in
            // part, so its fields are not looked at.
            continue;
        }
        EXPECT_TRUE(r.manifest.saves.present);
        EXPECT_EQ(r.manifest.saves.format, c.format);
        EXPECT_EQ(r.manifest.saves.dir, L"saves");
    }
}

// Quality and Shadow have one list of choices for each value of Renderer, and the list is picked
// by Renderer's own default. Renderer is defined after Quality, so the defaults can be settled
// only when all blocks have been read.
TEST(Filters, DefaultComesFromTheFilterSettingsDefault) {
    IniTempFolder folder;
    Loaded r = LoadText(
        folder,
        "[game]\nexe=g.exe\n"
        "[setting.Quality]\ntype=choice\nenv=Q\nfilter=Renderer\ndefault=ignored\n"
        "choices.vulkan=|low|high\nchoices.d3d12=ultra|medium\ndefault.vulkan=high\n"
        "[setting.Renderer]\ntype=choice\nenv=R\nchoices=d3d12|vulkan\ndefault=Vulkan\n"
        "[setting.Shadow]\ntype=choice\nenv=S\nfilter=Renderer\nchoices.opengl=a\nchoices.d3d12=x|y\n");
    ASSERT_TRUE(r.ok) << std::string(r.error.begin(), r.error.end());
    const SettingDef* quality = Find(r.manifest, L"Quality");
    const SettingDef* renderer = Find(r.manifest, L"Renderer");
    const SettingDef* shadow = Find(r.manifest, L"Shadow");
    // The starting value is the default in its own spelling, and Vulkan still selects the lists
    // named vulkan.
    EXPECT_EQ(renderer->value, L"Vulkan");
    // For a filtered setting default.vulkan decides, and the plain default= with the text ignored
    // plays no part.
    EXPECT_EQ(quality->default_value, L"high");  // the list's default, not the empty item
    // The vulkan list starts with a bar, so its three items are an empty one, low and high; the
    // empty item is kept and shown under a label of its own.
    ASSERT_EQ(quality->choices.size(), 3u);
    EXPECT_EQ(quality->choices[0].label, L"(default)");
    // No list for vulkan: the first list in key order (d3d12) and its first item.
    EXPECT_EQ(shadow->default_value, L"x");
    EXPECT_EQ(shadow->choices.size(), 2u);

    // The filter name is matched exactly.
    r = LoadText(folder,
                 "[game]\nexe=g.exe\n[setting.Q]\ntype=choice\nenv=Q\nfilter=renderer\nchoices.a=x\n"
                 "[setting.Renderer]\nenv=R\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, L"[setting.Q] filter=renderer names no setting");
}

}  // namespace
