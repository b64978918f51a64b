/*
 * Checks that reading a section once into an IniKeys and asking it through IniValue gives the same
 * answers as a ReadIniString call for each key. Each case writes its own small file, reads section
 * s from it in both ways and compares the results key by key. The expected values are not written
 * down: ReadIniString is the reference, so a case only has to supply awkward text and the keys to
 * ask for. A change to either reader that the other does not share fails here.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "manifest/ini.h"
#include "support/ini_fixture.h"

namespace {

// Test messages are narrow text, so each code unit below 0x80 is kept and any other becomes one
// question mark; the result has as many characters as the input.
std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// A section read once must answer every key exactly as a profile call per key does.
TEST(IniKeys, SectionLookupsGiveWhatPerKeyReadsGive) {
    struct Case {
        const char* name;
        std::string file_text;  // empty: no file at all
        std::vector<std::wstring> keys;
    };
    const Case cases[] = {
        {"plain", "[s]\nkey=value\n", {L"key"}},
        {"blanks", "[s]\n  key  =  value with blanks  \n\tother\t=\tx\t\n", {L"key", L"other"}},
        {"double quotes", "[s]\nkey=\"quoted\"\n", {L"key"}},
        {"quotes keep inner blanks", "[s]\nkey=  \"  padded  \"  \n", {L"key"}},
        {"single quotes", "[s]\nkey='single'\n", {L"key"}},
        {"mismatched quotes", "[s]\na=\"open'\nb=\"open\nc=close\"\nd='x\"\n", {L"a", L"b", L"c", L"d"}},
        {"lone quote", "[s]\na=\"\nb='\n", {L"a", L"b"}},
        {"empty quotes", "[s]\na=\"\"\nb=''\n", {L"a", L"b"}},
        {"quotes inside", "[s]\nkey=in \"middle\" here\nq=\"a\" and \"b\"\n", {L"key", L"q"}},
        {"equals in value", "[s]\nkey=a=b=c\nurl=x?y=1&z=2\n", {L"key", L"url"}},
        {"empty value", "[s]\nkey=\nblank=   \n", {L"key", L"blank"}},
        {"duplicate keys", "[s]\nkey=first\nkey=second\nKEY=third\n", {L"key"}},
        {"letter case", "[s]\nKEY=upper\nMixed=m\nlower=l\n", {L"key", L"Key", L"mixed", L"MIXED", L"LOWER"}},
        {"section letter case", "[S]\nkey=v\n", {L"key"}},
        {"no equals sign", "[s]\nkey\nother=1\n", {L"key", L"other"}},
        {"comments",
         "[s]\n;key=commented\n# hash=2\nkey=real\n",
         {L"key", L";key", L"hash", L"# hash", L"#"}},
        {"missing key", "[s]\nother=1\n", {L"key"}},
        {"missing section", "[t]\nkey=1\n", {L"key"}},
        {"missing file", "", {L"key"}},
        {"empty section", "[s]\n[t]\nkey=1\n", {L"key"}},
        {"duplicate sections", "[s]\nkey=one\n[t]\nx=1\n[S]\nkey=two\nlater=3\n", {L"key", L"later"}},
        {"blanks inside key", "[s]\nmy key=v\n  spaced   key  = w\n", {L"my key", L"spaced   key"}},
        {"dotted names", "[s]\nLANTERN.Scale=2\nsetting.x=3\n", {L"lantern.scale", L"setting.x"}},
        {"long value", "[s]\nkey=" + std::string(70000, 'v') + "\nafter=1\n", {L"key", L"after"}},
    };
    IniTempFolder folder;
    // Two fallbacks are tried for each key, so a lookup that returns some fixed text for a missing
    // key, instead of the fallback it was given, cannot match both times.
    const std::wstring marker = kAbsentMarker;
    int index = 0;
    for (const Case& c : cases) {
        const std::wstring file = folder.PathOf(L"case" + std::to_wstring(index++) + L".ini");
        // Write takes a name relative to the folder, so the folder path and its separator are cut
        // off: with a path of 20 characters the name starts at index 21.
        if (!c.file_text.empty())
            folder.Write(file.substr(folder.path().size() + 1), c.file_text);
        const IniKeys keys = ReadIniKeys(file, L"s");
        for (const std::wstring& key : c.keys) {
            for (const std::wstring& fallback : {marker, std::wstring(L"dflt")}) {
                EXPECT_EQ(IniValue(keys, key, fallback), ReadIniString(file, L"s", key, fallback))
                    << c.name << ", key " << Narrow(key);
            }
        }
    }
}

// A missing file is no error for ReadIniKeys: it gives an empty set of keys, so every lookup then
// falls back.
TEST(IniKeys, MissingFileGivesNoKeys) {
    IniTempFolder folder;
    EXPECT_TRUE(ReadIniKeys(folder.PathOf(L"none.ini"), L"s").values.empty());
}

}  // namespace
