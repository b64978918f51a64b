/*
 * Checks how the user settings file is read over a manifest's defaults and written back, and what
 * decides whether setup is needed. Tests work in temporary folders: they write a launcher.ini,
 * load it with LoadManifest, often add a user file, and call LoadUserSettings, which fills the
 * setting values and user_values. Saved files are read back through the ini functions or a second
 * manifest. The IsSetupNeeded tests skip the user file and add game files step by step to watch
 * the answer change. The background handler and a living SetupNeededOnce act from outside the
 * manifest, so their lifetimes matter.
 */
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "manifest/ini.h"
#include "manifest/user_settings.h"
#include "support/ini_fixture.h"

namespace {

// A manifest with one setting of each kind and the user settings file in the fixture folder.
Manifest LoadFixtureManifest(const IniTempFolder& folder, const std::string& extra = "") {
    // extra follows exe= directly, so its lines belong to [game], as console= and user_settings=
    // must. Nothing here makes build\game.exe; a test that needs it has to write it.
    std::wstring path =
        folder.Write(L"launcher.ini", "[game]\nexe=build\\game.exe\n" + extra +
                                          "[setting.Name]\nenv=NAME\ndefault=Player\n"
                                          "[setting.Vsync]\ntype=bool\narg=--vsync={value}\ndefault=1\n"
                                          "[setting.Jump]\ntype=key\nenv=JUMP\ndefault=space, ctrl\n"
                                          "[setting.Scale]\ntype=int\nenv=SCALE\ndefault=2\n"
                                          "[setting.Mode]\ntype=choice\nenv=MODE\nchoices=a|b\ndefault=b\n");
    Manifest m;
    std::wstring error;
    EXPECT_TRUE(LoadManifest(path, m, error)) << std::string(error.begin(), error.end());
    return m;
}

// Returns a reference into m, so tests can set values through it. The name must match exactly. On
// a miss the first setting is returned, because a reference needs something to refer to, and the
// checks that follow then speak of the wrong setting.
SettingDef& Setting(Manifest& m, const std::wstring& name) {
    for (SettingDef& s : m.settings)
        if (s.name == name)
            return s;
    ADD_FAILURE() << "no setting";
    return m.settings.front();
}

TEST(LoadUserSettings, MissingFileGivesEveryDefault) {
    IniTempFolder folder;
    Manifest m = LoadFixtureManifest(folder);
    LoadUserSettings(m);
    EXPECT_EQ(Setting(m, L"Name").value, L"Player");
    // default=1 has become true, the on text of a bool that is passed with arg=.
    EXPECT_EQ(Setting(m, L"Vsync").value, L"true");
    EXPECT_EQ(Setting(m, L"Jump").value, L"Space, Control");
    EXPECT_EQ(Setting(m, L"Scale").value, L"2");
    EXPECT_EQ(Setting(m, L"Mode").value, L"b");
    EXPECT_EQ(m.user_values.extra_args, L"");
    EXPECT_EQ(m.user_values.extra_env, L"");
    EXPECT_EQ(m.user_values.setup_source, L"");
    EXPECT_EQ(m.user_values.background, L"");
    // Neither the manifest nor a user file mentions the console here, and then it is shown.
    EXPECT_TRUE(m.user_values.show_console);
    EXPECT_FALSE(m.user_values.close_on_launch);
}

TEST(LoadUserSettings, StoredValuesAsTheyAre) {
    IniTempFolder folder;
    Manifest m = LoadFixtureManifest(folder);
    // Section and key names are written in other letter cases than in the manifest, and have to
    // match all the same.
    folder.Write(
        L"launcher.user.ini",
        "[Settings]\nname=\nSCALE=999\nMode=not-a-choice\nvsync=\"  spaced  \"\n"
        "jump=Nope, return, enter, F1\n"
        "[launcher]\nextra_args=--debug \"x y\"\nextra_env=A=1;B=\nshow_console=0\nclose_on_launch=1\n"
        "[setup]\nsource=D:\\iso\\game.iso\n[appearance]\nbackground=none\n");
    LoadUserSettings(m);
    EXPECT_EQ(Setting(m, L"Name").value, L"");  // stored empty, not the default
    // Apart from key bindings, stored values are not checked against the setting's type or list.
    // Mode keeps a text outside a|b, and Vsync one that is neither true nor false.
    EXPECT_EQ(Setting(m, L"Scale").value, L"999");
    EXPECT_EQ(Setting(m, L"Mode").value, L"not-a-choice");
    // The quotes are removed but protect the spaces inside them; a value without quotes is
    // trimmed.
    EXPECT_EQ(Setting(m, L"Vsync").value, L"  spaced  ");
    EXPECT_EQ(Setting(m, L"Jump").value, L"Return, F1");  // unknown dropped, duplicate removed
    EXPECT_EQ(m.user_values.extra_args, L"--debug \"x y\"");
    EXPECT_EQ(m.user_values.extra_env, L"A=1;B=");
    EXPECT_FALSE(m.user_values.show_console);
    EXPECT_TRUE(m.user_values.close_on_launch);
    EXPECT_EQ(m.user_values.setup_source, L"D:\\iso\\game.iso");
    EXPECT_EQ(m.user_values.background, L"none");
}

TEST(LoadUserSettings, FirstOfDuplicateKeysInAnyLetterCase) {
    IniTempFolder folder;
    Manifest m = LoadFixtureManifest(folder);
    // SCALE=3 comes first and wins over scale=4. Single quotes are taken off as well. Only the
    // first equals sign parts key from value, so EXTRA_ARGS=x=1 gives x=1.
    folder.Write(L"launcher.user.ini",
                 "[settings]\nSCALE=3\nscale=4\nname='quoted'\nmode = a \n[launcher]\nEXTRA_ARGS=x=1\n");
    LoadUserSettings(m);
    EXPECT_EQ(Setting(m, L"Scale").value, L"3");
    EXPECT_EQ(Setting(m, L"Name").value, L"quoted");
    EXPECT_EQ(Setting(m, L"Mode").value, L"a");
    EXPECT_EQ(m.user_values.extra_args, L"x=1");
}

// Whether the user has saved or played before (the window then opens on the Launcher page).
TEST(LoadUserSettings, TellsWhetherLauncherValuesWereStored) {
    // What counts is a line in [launcher] that has an equals sign and is not a ; or # comment.
    // Neither the key nor the value matters: extra_args= with nothing after it counts, and so does
    // a line that starts with the equals sign.
    const struct {
        const char* file;  // nullptr: no file
        bool stored;
    } cases[] = {
        {nullptr, false},
        {"[settings]\nname=x\n", false},
        {"[launcher]\n", false},
        {"[launcher]\n; close_on_launch=1\n# show_console=0\nno equals sign\n", false},
        {"[launcher]\nextra_args=\n", true},
        {"[LAUNCHER]\nclose_on_launch=1\n", true},
        {"[launcher]\n=odd but a line\n", true},
    };
    for (const auto& c : cases) {
        IniTempFolder folder;
        Manifest m = LoadFixtureManifest(folder);
        if (c.file)
            folder.Write(L"launcher.user.ini", c.file);
        LoadUserSettings(m);
        EXPECT_EQ(m.user_values.launcher_values_stored, c.stored) << (c.file ? c.file : "no file");
        if (c.file) {  // the rule the window used to apply to the file itself
            EXPECT_EQ(!ReadIniSection(m.user_settings, L"launcher").empty(), c.stored) << c.file;
        }
    }
}

TEST(LoadUserSettings, KeyBindingsNormalised) {
    // Unknown names are dropped here, while the same name in a manifest default= is an error. Nope
    // alone therefore leaves an empty binding, not the default Space, Control. num * and
    // numpadmultiply are two names for one key, so a single NumpadStar remains.
    const std::pair<const char*, const wchar_t*> cases[] = {
        {"space, Nope", L"Space"},
        {"Nope", L""},
        {"a, b, c, d, e", L"A, B, C, D"},
        {"num *, numpadmultiply", L"NumpadStar"},
        {"", L""},
    };
    // One manifest serves every case, so each load also has to replace the value left by the case
    // before.
    IniTempFolder folder;
    Manifest m = LoadFixtureManifest(folder);
    for (const auto& [stored, loaded] : cases) {
        folder.Write(L"launcher.user.ini", std::string("[settings]\nJump=") + stored + "\n");
        LoadUserSettings(m);
        EXPECT_EQ(Setting(m, L"Jump").value, loaded) << stored;
    }
}

TEST(LoadUserSettings, ShowConsoleDefaultFollowsTheManifest) {
    // The manifest's console= counts only while show_console= is absent. Once stored, only 1 among
    // these values shows the console: yes and true both hide it, the latter even with console=1.
    const struct {
        const char* console;  // [game] console=
        const char* stored;   // [launcher] show_console=, or null for none
        bool show;
    } cases[] = {
        {"1", nullptr, true}, {"0", nullptr, false}, {"0", "yes", false},
        {"0", "1", true},     {"1", "0", false},     {"1", "true", false},
    };
    for (const auto& c : cases) {
        IniTempFolder folder;
        Manifest m = LoadFixtureManifest(folder, std::string("console=") + c.console + "\n");
        if (c.stored)
            folder.Write(L"launcher.user.ini", std::string("[launcher]\nshow_console=") + c.stored + "\n");
        LoadUserSettings(m);
        EXPECT_EQ(m.user_values.show_console, c.show) << c.console << " " << (c.stored ? c.stored : "(none)");
    }
}

TEST(LoadUserSettings, UsesTheConfiguredFile) {
    IniTempFolder folder;
    Manifest m = LoadFixtureManifest(folder, "user_settings=prefs\\me.ini\n");
    // A relative user_settings= path is taken from the manifest's folder.
    EXPECT_EQ(m.user_settings, folder.PathOf(L"prefs\\me.ini"));
    folder.Write(L"prefs\\me.ini", "[settings]\nName=Other\n");
    LoadUserSettings(m);
    EXPECT_EQ(Setting(m, L"Name").value, L"Other");
}

TEST(SaveUserSettings, RoundTripWritesEverySetting) {
    IniTempFolder folder;
    Manifest m = LoadFixtureManifest(folder);
    LoadUserSettings(m);
    // These are values a plain ini line would not bring back: spaces at both ends, and below it
    // outer quotes that belong to the text.
    Setting(m, L"Name").value = L" Lead and trail ";
    Setting(m, L"Mode").value = L"\"quoted\"";
    // An empty value has to come back as empty and not as the default 2.
    Setting(m, L"Scale").value = L"";
    m.user_values.extra_args = L"-x  ";
    m.user_values.extra_env = L"A=1";
    m.user_values.show_console = false;
    m.user_values.close_on_launch = true;
    EXPECT_TRUE(SaveUserSettings(m));

    // Every setting is in the file, defaults included, and [setup]/[appearance] are not written.
    std::vector<IniEntry> settings = ReadIniSection(m.user_settings, L"settings");
    std::vector<std::wstring> keys;
    for (const IniEntry& e : settings)
        keys.push_back(e.key);
    // The keys keep the manifest's order, and Vsync and Jump are written although nobody changed
    // them.
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"Name", L"Vsync", L"Jump", L"Scale", L"Mode"}));
    EXPECT_EQ(ReadIniString(m.user_settings, L"launcher", L"show_console", L""), L"0");
    EXPECT_EQ(ReadIniString(m.user_settings, L"launcher", L"close_on_launch", L""), L"1");
    std::vector<IniEntry> launcher = ReadIniSection(m.user_settings, L"launcher");
    // Stops the test on a wrong count before the entries are reached by index.
    ASSERT_EQ(launcher.size(), 4u);
    EXPECT_EQ(launcher[0].key, L"extra_args");
    EXPECT_EQ(launcher[3].key, L"close_on_launch");
    EXPECT_EQ(ReadIniSectionNames(m.user_settings), (std::vector<std::wstring>{L"settings", L"launcher"}));

    // A second manifest, so that the values below can only have come from the file and not from m.
    Manifest again = LoadFixtureManifest(folder);
    LoadUserSettings(again);
    EXPECT_EQ(Setting(again, L"Name").value, L" Lead and trail ");
    EXPECT_EQ(Setting(again, L"Mode").value, L"\"quoted\"");
    EXPECT_EQ(Setting(again, L"Scale").value, L"");
    EXPECT_EQ(Setting(again, L"Vsync").value, L"true");
    EXPECT_EQ(Setting(again, L"Jump").value, L"Space, Control");
    EXPECT_EQ(again.user_values.extra_args, L"-x  ");
    EXPECT_EQ(again.user_values.extra_env, L"A=1");
    EXPECT_FALSE(again.user_values.show_console);
    EXPECT_TRUE(again.user_values.close_on_launch);
}

TEST(SaveUserSettings, ReportsAFileThatCannotBeWritten) {
    IniTempFolder folder;
    Manifest m = LoadFixtureManifest(folder, "user_settings=no such folder\\launcher.user.ini\n");
    LoadUserSettings(m);
    // This form tells only whether the save worked; the one that takes a string also gives the
    // reason.
    EXPECT_FALSE(SaveUserSettings(m));
    EXPECT_EQ(GetFileAttributesW(m.user_settings.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(SaveUserSettings, KeepsWhatOtherWritersStored) {
    IniTempFolder folder;
    Manifest m = LoadFixtureManifest(folder);
    folder.Write(L"launcher.user.ini", "[setup]\nsource=C:\\disc\n[appearance]\nbackground=C:\\bg.png\n");
    LoadUserSettings(m);
    // A save writes [settings] and [launcher] only. If it built the file anew from those, the disc
    // path and the background below would be lost.
    SaveUserSettings(m);
    EXPECT_EQ(ReadIniString(m.user_settings, L"setup", L"source", L""), L"C:\\disc");
    EXPECT_EQ(ReadIniString(m.user_settings, L"appearance", L"background", L""), L"C:\\bg.png");
}

TEST(SetBackgroundChoice, StoresWritesAndTellsTheWindow) {
    IniTempFolder folder;
    Manifest m = LoadFixtureManifest(folder);
    std::vector<std::wstring> seen;
    // Records what the manifest holds at the moment of the call, which shows that the new
    // background is already in place when the handler runs.
    SetBackgroundChangedHandler(
        [&seen](Manifest& changed) { seen.push_back(changed.user_values.background); });
    for (const wchar_t* value : {L"none", L"", L"C:\\pictures\\my bg.png"}) {
        SetBackgroundChoice(m, value);
        EXPECT_EQ(m.user_values.background, value);
        // The marker as fallback tells an empty background= from a key that is not there. With an
        // empty fallback, the case for an empty choice would pass even if nothing had been
        // written.
        EXPECT_EQ(ReadIniString(m.user_settings, L"appearance", L"background", kAbsentMarker), value);
    }
    // The handler refers to the local seen and is not part of m, so it has to be removed before
    // this test ends, or a later change would write to a vector that is gone.
    SetBackgroundChangedHandler(nullptr);
    SetBackgroundChoice(m, L"none");  // no handler: still stored
    EXPECT_EQ(ReadIniString(m.user_settings, L"appearance", L"background", L""), L"none");
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"none", L"", L"C:\\pictures\\my bg.png"}));
}

TEST(IsSetupNeeded, WithoutSetupNever) {
    IniTempFolder folder;
    Manifest m = LoadFixtureManifest(folder, "");  // build\game.exe does not exist
    // Without a [setup] section the missing executable alone does not call for setup.
    EXPECT_FALSE(IsSetupNeeded(m));
}

TEST(IsSetupNeeded, DefaultListNeedsExeRequiresAndGameCheck) {
    IniTempFolder folder;
    std::wstring path = folder.Write(L"launcher.ini",
                                     "[game]\nexe=build\\game.exe\n[require]\ndata\\a.pak=Copy it\n"
                                     "[setup]\ngame_dir=game\ngame_check=default.xbe\n");
    Manifest m;
    std::wstring error;
    ASSERT_TRUE(LoadManifest(path, m, error));
    // Without done_when= the list is made up of the executable, the [require] file and game_check
    // inside game_dir. Setup is needed until all three exist, so the answer turns only at the last
    // step below.
    ASSERT_EQ(m.setup.done_when.size(), 3u);
    EXPECT_TRUE(IsSetupNeeded(m));
    folder.Write(L"build\\game.exe", "MZ");
    EXPECT_TRUE(IsSetupNeeded(m));
    folder.Write(L"data\\a.pak", "x");
    EXPECT_TRUE(IsSetupNeeded(m));
    folder.MakeFolder(L"game\\default.xbe");  // a folder counts as present
    EXPECT_FALSE(IsSetupNeeded(m));
}

TEST(IsSetupNeeded, ExplicitListWithPlaceholders) {
    IniTempFolder folder;
    std::wstring path = folder.Write(L"launcher.ini",
                                     "[game]\nexe=build\\game.exe\n[setup]\ngame_dir=g\n"
                                     "done_when={game_dir}\\ok.txt|{root}\\out\n[step.a]\ncommand=x\n");
    Manifest m;
    std::wstring error;
    // Loading splits done_when= at |. {game_dir} stands for the folder g and {root} for the
    // manifest's own folder, as the paths made below show.
    ASSERT_TRUE(LoadManifest(path, m, error));
    EXPECT_TRUE(IsSetupNeeded(m));
    // An empty file is enough, since only its presence is asked for.
    folder.Write(L"g\\ok.txt", "");
    EXPECT_TRUE(IsSetupNeeded(m));
    folder.MakeFolder(L"out");
    EXPECT_FALSE(IsSetupNeeded(m));  // the executable is not in an explicit list
    // With an empty list nothing can be missing, so the answer stays no although build\game.exe
    // was never made.
    m.setup.done_when.clear();
    EXPECT_FALSE(IsSetupNeeded(m));
}

// Whatever the list says, the game folder of an extraction that did not finish needs setup.
TEST(IsSetupNeeded, AnUnfinishedExtractionInTheGameFolderNeedsSetup) {
    // Runs once with the default list and once with an explicit one, as the mark has to count for
    // both.
    for (const char* done_when : {"", "done_when={root}\\out\n"}) {
        IniTempFolder folder;
        std::wstring path =
            folder.Write(L"launcher.ini", std::string("[game]\nexe=game.exe\n[setup]\ngame_dir=game\n"
                                                      "game_check=default.xbe\n") +
                                              done_when);
        Manifest m;
        std::wstring error;
        ASSERT_TRUE(LoadManifest(path, m, error));
        folder.Write(L"game.exe", "MZ");
        folder.Write(L"game\\default.xbe", "XBEH");
        folder.MakeFolder(L"out");
        // All that either list asks for exists by now, so from here on only the mark can change
        // the answer.
        EXPECT_FALSE(IsSetupNeeded(m)) << done_when;
        const std::wstring mark = folder.Write(L"game\\corvane-extraction-unfinished.txt", "");
        EXPECT_TRUE(IsSetupNeeded(m)) << done_when;
        // Deleting the mark is enough to get a no again; nothing about it is remembered between
        // calls.
        DeleteFileW(mark.c_str());
        EXPECT_FALSE(IsSetupNeeded(m)) << done_when;
    }
}

}  // namespace

namespace {

TEST(IsSetupNeeded, AnsweredOnceWhileASetupNeededOnceLives) {
    IniTempFolder folder;
    // The [setup] section is empty, so the default list holds the executable alone.
    std::wstring path = folder.Write(L"launcher.ini", "[game]\nexe=game.exe\n[setup]\n");
    Manifest m;
    std::wstring error;
    ASSERT_TRUE(LoadManifest(path, m, error));
    {
        // The answer is kept from the first question asked during its lifetime, not from the
        // moment it is made.
        const SetupNeededOnce once;
        EXPECT_TRUE(IsSetupNeeded(m));
        folder.Write(L"game.exe", "MZ");
        EXPECT_TRUE(IsSetupNeeded(m));  // the first answer, not a second look
        {
            // An inner one takes over the answer already kept, and its end does not drop it: the
            // check after this block still gets true. Only the end of the outermost one does.
            const SetupNeededOnce nested;
            EXPECT_TRUE(IsSetupNeeded(m));
        }
        EXPECT_TRUE(IsSetupNeeded(m));
    }
    EXPECT_FALSE(IsSetupNeeded(m));  // looked at again once the last one is gone
    // Starts without an answer, so the question below looks at the folder and does not bring back
    // the true from the first block.
    const SetupNeededOnce again;
    EXPECT_FALSE(IsSetupNeeded(m));
}

}  // namespace
