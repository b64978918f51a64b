// Manifests larger than the profile functions answer in one call: every section and every value
// must arrive whole, never cut where a buffer ended.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "manifest/ini.h"
#include "manifest/manifest.h"
#include "support/ini_fixture.h"

namespace {

// Each block has an env= line because a setting with no way to reach the game makes the load fail.
// Settings(2) gives setting.s0 with V0 and default 0, then setting.s1 with V1 and default 1.
std::string Settings(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        text += "[setting.s" + n + "]\nenv=V" + n + "\ndefault=" + n + "\n";
    }
    return text;
}

TEST(IniWhole, ListsAndValuesLongerThanOneProfileCall) {
    IniTempFolder folder;
    std::string names;
    // The names alone come to 188,890 characters: 15 for the fixed words in each of the 10,000,
    // plus 38,890 digits.
    for (int i = 0; i < 10000; ++i)
        names += "[section number " + std::to_string(i) + "]\nk=v\n";
    const std::wstring many = folder.Write(L"many.ini", names);
    const std::vector<std::wstring> sections = ReadIniSectionNames(many);
    ASSERT_EQ(sections.size(), 10000u);
    EXPECT_EQ(sections.back(), L"section number 9999");

    const std::string value(100000, 'v');
    // The closing e makes the value 100,001 characters long and marks its end; the key after it
    // shows that reading goes on past the long line.
    const std::wstring long_file = folder.Write(L"long.ini", "[s]\nfirst=" + value + "e\nafter=1\n");
    const std::vector<IniEntry> lines = ReadIniSection(long_file, L"s");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].value.size(), 100001u);
    EXPECT_EQ(lines[0].value.back(), L'e');
    EXPECT_EQ(lines[1].key, L"after");
    // The same file through the keyed lookup, which must hold the long value whole and still find
    // the key behind it.
    const IniKeys keys = ReadIniKeys(long_file, L"s");
    EXPECT_EQ(IniValue(keys, L"first", L"").size(), 100001u);
    EXPECT_EQ(IniValue(keys, L"after", L""), L"1");
}

TEST(ManifestWhole, TenThousandSettingsAllLoad) {
    IniTempFolder folder;
    Manifest m;
    std::wstring error;
    ASSERT_TRUE(
        LoadManifest(folder.Write(L"launcher.ini", "[game]\nexe=g.exe\n" + Settings(10000)), m, error))
        << std::string(error.begin(), error.end());
    ASSERT_EQ(m.settings.size(), 10000u);
    // With a terminator after each, the section names from game to setting.s4759 take 65,535
    // characters: 5 for game and 65,530 for the settings. So s4760 is the first name that lies
    // wholly beyond 65,536, and the two indexes check both sides of that edge.
    for (int i : {0, 4759, 4760, 9999}) {
        EXPECT_EQ(m.settings[i].name, L"s" + std::to_wstring(i));
        EXPECT_EQ(m.settings[i].env, L"V" + std::to_wstring(i));
        EXPECT_EQ(m.settings[i].default_value, std::to_wstring(i));
    }
}

// The 4800 setting names and game already take 66,095 characters with their terminators, so the
// setup, step and saves sections are found only if the list of names is read beyond 65,536.
TEST(ManifestWhole, SectionsAfterManySettingsAreSeen) {
    IniTempFolder folder;
    Manifest m;
    std::wstring error;
    ASSERT_TRUE(LoadManifest(folder.Write(L"launcher.ini", "[game]\nexe=g.exe\n" + Settings(4800) +
                                                               "[setup]\ngame_dir=game\n"
                                                               "[step.build]\ncommand=make\n"
                                                               "[saves]\ndir=saves\n"),
                             m, error))
        << std::string(error.begin(), error.end());
    EXPECT_EQ(m.settings.size(), 4800u);
    EXPECT_TRUE(m.setup.present);
    EXPECT_EQ(m.setup.game_dir, L"game");
    ASSERT_EQ(m.setup.steps.size(), 1u);
    EXPECT_EQ(m.setup.steps[0].command, L"make");
    EXPECT_TRUE(m.saves.present);
}

// A 100,000-character value in each kind of section the manifest reads, with a key after it.
TEST(ManifestWhole, ValueOfAHundredThousandCharactersAndTheKeysAfterIt) {
    // 99,999 characters plus a final e, so comparing the whole text finds a cut as well as a wrong
    // length.
    const std::string value = std::string(99999, 'x') + "e";
    const struct {
        const char* where;
        std::string text;
    } cases[] = {
        {"setting block", "[game]\nexe=g.exe\n[setting.big]\nhelp=" + value + "\nenv=BIG\ndefault=d\n"},
        {"game", "[game]\nsubtitle=" + value + "\nexe=g.exe\n"},
        {"env", "[game]\nexe=g.exe\n[env]\nLONG=" + value + "\nAFTER=1\n"},
        {"step", "[game]\nexe=g.exe\n[step.big]\nlabel=" + value + "\ncommand=make\n"},
    };
    IniTempFolder folder;
    for (const auto& c : cases) {
        // Several checks below print no case name, so the trace adds it to every failure inside
        // this round.
        SCOPED_TRACE(c.where);
        Manifest m;
        std::wstring error;
        ASSERT_TRUE(LoadManifest(folder.Write(L"launcher.ini", c.text), m, error))
            << std::string(error.begin(), error.end());
        const std::wstring whole(value.begin(), value.end());
        const std::string where = c.where;
        if (where == "setting block") {
            ASSERT_EQ(m.settings.size(), 1u);
            EXPECT_EQ(m.settings[0].help, whole);
            EXPECT_EQ(m.settings[0].env, L"BIG");
            EXPECT_EQ(m.settings[0].default_value, L"d");
        } else if (where == "game") {
            // In this case exe= stands behind the long subtitle, so losing the rest of the section
            // would already have failed the load with the missing exe message.
            EXPECT_EQ(m.subtitle, whole);
            EXPECT_EQ(m.exe, L"g.exe");
        } else if (where == "env") {
            // Entries of the env section stay in file order, so index 0 is the long value and
            // index 1 the key after it.
            ASSERT_EQ(m.env.size(), 2u);
            EXPECT_EQ(m.env[0].value, whole);
            EXPECT_EQ(m.env[1].key, L"AFTER");
        } else {
            ASSERT_EQ(m.setup.steps.size(), 1u);
            EXPECT_EQ(m.setup.steps[0].label, whole);
            EXPECT_EQ(m.setup.steps[0].command, L"make");
        }
    }
}

}  // namespace
