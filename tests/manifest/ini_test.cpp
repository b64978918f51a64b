/*
 * Checks the basic INI calls against real files in a temporary folder: single values, whole
 * sections, lists of section names, and writing. Reading a single value takes one pair of
 * surrounding quotes away, while reading a section leaves the quotes in the value, and the write
 * tests use this to see both the value and the stored line. Missing files, sections and keys give
 * defaults or empty lists. The long inputs make sure that nothing is cut at the end of a buffer.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "manifest/ini.h"
#include "support/ini_fixture.h"

namespace {

TEST(IniRead, MissingFileSectionOrKeyGivesTheDefault) {
    IniTempFolder folder;
    std::wstring file = folder.Write(L"a.ini", "[game]\ntitle=Hello\n");
    EXPECT_EQ(ReadIniString(folder.PathOf(L"none.ini"), L"game", L"title", L"dflt"), L"dflt");
    EXPECT_EQ(ReadIniString(file, L"other", L"title", L"dflt"), L"dflt");
    EXPECT_EQ(ReadIniString(file, L"game", L"exe", L"dflt"), L"dflt");
    // Section and key names match in any letter case, while the value keeps its own spelling.
    EXPECT_EQ(ReadIniString(file, L"GAME", L"Title", L"dflt"), L"Hello");
    EXPECT_TRUE(ReadIniSection(folder.PathOf(L"none.ini"), L"game").empty());
    EXPECT_TRUE(ReadIniSectionNames(folder.PathOf(L"none.ini")).empty());
}

// A key with nothing after its equals sign exists and reads as empty text; only a key that is not
// there gives the marker. Callers need this difference to tell a cleared value from an unset one.
TEST(IniRead, AbsentMarkerTellsMissingFromEmpty) {
    IniTempFolder folder;
    std::wstring file = folder.Write(L"a.ini", "[s]\nempty=\n");
    EXPECT_EQ(ReadIniString(file, L"s", L"empty", kAbsentMarker), L"");
    EXPECT_EQ(ReadIniString(file, L"s", L"gone", kAbsentMarker), kAbsentMarker);
}

TEST(IniRead, LongValuesAreReadWhole) {
    IniTempFolder folder;
    for (std::size_t length : {4093u, 4094u, 4095u, 16384u, 70000u}) {
        std::string value(length, 'v');
        // A different last character shows that the end of the value arrived, not just the right
        // number of characters.
        value.back() = 'e';
        std::wstring file = folder.Write(L"long.ini", "[s]\nk=" + value + "\n");
        std::wstring read = ReadIniString(file, L"s", L"k", L"");
        EXPECT_EQ(read.size(), length) << length;
        EXPECT_EQ(read, std::wstring(value.begin(), value.end())) << length;
    }
}

// Blanks around key and value go, as do comment lines and lines without an equals sign. Quotes,
// duplicates, file order and an empty key stay, and the split is at the first equals sign, so
// a=b=c gives a and b=c.
TEST(IniRead, SectionLinesAreCleaned) {
    IniTempFolder folder;
    std::wstring file = folder.Write(L"a.ini",
                                     "[env]\n"
                                     "  KEY  =  value with blanks  \n"
                                     "; comment=1\n"
                                     "# hash=2\n"
                                     "no equals sign\n"
                                     "quoted=\"kept\"\n"
                                     "dup=1\n"
                                     "=empty key\n"
                                     "dup=2\n"
                                     "a=b=c\n");
    std::vector<IniEntry> lines = ReadIniSection(file, L"ENV");
    std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {L"KEY", L"value with blanks"},
        {L"quoted", L"\"kept\""},
        {L"dup", L"1"},
        {L"", L"empty key"},
        {L"dup", L"2"},
        {L"a", L"b=c"},
    };
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i].key, expected[i].first) << i;
        EXPECT_EQ(lines[i].value, expected[i].second) << i;
    }
}

TEST(IniRead, OversizedSectionIsReadWhole) {
    IniTempFolder folder;
    // About 100,000 characters of lines: more than one 65,536-character section buffer holds.
    std::string text = "[big]\n";
    // Numbering from 10000 keeps every key at 8 characters, so a line is 8 + 1 + 30 + 1 = 40
    // characters and 2500 lines make 100,000.
    for (int i = 0; i < 2500; ++i)
        text += "key" + std::to_string(10000 + i) + "=" + std::string(30, 'v') + "\n";
    std::wstring file = folder.Write(L"big.ini", text);
    std::vector<IniEntry> lines = ReadIniSection(file, L"big");
    ASSERT_EQ(lines.size(), 2500u);
    std::size_t characters = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        characters += lines[i].key.size() + 1 + lines[i].value.size() + 1;
        EXPECT_EQ(lines[i].key, L"key" + std::to_wstring(10000 + i));
        EXPECT_EQ(lines[i].value, std::wstring(30, L'v'));
    }
    // Guards the test itself: if the lines were made shorter, they might fit one buffer and the
    // test would prove nothing.
    EXPECT_GT(characters, 65536u);
}

TEST(IniRead, SectionNamesInFileOrderAsSpelled) {
    IniTempFolder folder;
    std::wstring file = folder.Write(L"a.ini", "[Game]\nx=1\n[setting.Scale]\ny=2\n[STEP.build]\n");
    std::vector<std::wstring> names = ReadIniSectionNames(file);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Game", L"setting.Scale", L"STEP.build"}));
}

TEST(IniWrite, ValuesComeBackUnchanged) {
    struct Case {
        std::wstring value;
        std::string stored_line;  // how the line looks in the file
    };
    // Quotes are added where reading would otherwise lose something: blanks at either end, or a
    // pair of quotes around the whole value. Quotes in the middle need no protection, so that line
    // is stored as it is.
    const Case cases[] = {
        {L"plain", "k=plain"},
        {L" leading", "k=\" leading\""},
        {L"trailing ", "k=\"trailing \""},
        {L"\"quoted\"", "k=\"\"quoted\"\""},
        {L"", "k="},
        {L"in \"middle\"", "k=in \"middle\""},
        {L"'single'", "k=\"'single'\""},
    };
    IniTempFolder folder;
    for (const Case& c : cases) {
        std::wstring file = folder.PathOf(L"w.ini");
        // Starting without a file makes the line written by this case the only one in the section.
        DeleteFileW(file.c_str());
        WriteIniString(file, L"s", L"k", c.value);
        EXPECT_EQ(ReadIniString(file, L"s", L"k", kAbsentMarker), c.value);
        // The section read keeps quotes, so it shows the line as stored, where ReadIniString would
        // hide the added pair.
        std::vector<IniEntry> lines = ReadIniSection(file, L"s");
        ASSERT_EQ(lines.size(), 1u);
        std::wstring line = lines[0].key + L"=" + lines[0].value;
        EXPECT_EQ(line, std::wstring(c.stored_line.begin(), c.stored_line.end()));
    }
}

TEST(IniWrite, CreatesFileAndSectionAndReplacesValue) {
    IniTempFolder folder;
    std::wstring file = folder.PathOf(L"new.ini");
    WriteIniString(file, L"a", L"x", L"1");
    WriteIniString(file, L"b", L"y", L"2");
    // Names differing only in letter case mean the same section and key, so this replaces the
    // first value; the section still holding one line proves that nothing was added beside it.
    WriteIniString(file, L"A", L"X", L"3");
    EXPECT_EQ(ReadIniString(file, L"a", L"x", L""), L"3");
    EXPECT_EQ(ReadIniString(file, L"b", L"y", L""), L"2");
    EXPECT_EQ(ReadIniSection(file, L"a").size(), 1u);
}

}  // namespace
