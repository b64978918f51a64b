// The name files as bytes: SaveMeta.xbx lines and names, .header names, and their rewrites.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "saves/save_names.h"
#include "support/save_fixture.h"

namespace {

// Feeds byte arrays to the functions that read and rewrite names and compares the results, without
// touching the disk. SaveMeta.xbx is text: lines in UTF-16 behind a byte order mark or else in
// UTF-8, of which the first name line counts; a rewrite always comes out as UTF-16. A header is a
// fixed block: 128 big-endian units from byte 8 on, rewritten in place with all other bytes kept.
// The reading tests are tables of named cases, and the rewrite tests compare whole results, so a
// stray byte fails them.
std::vector<std::uint8_t> Utf16Body(const std::wstring& text) {
    std::vector<std::uint8_t> bytes{0xFF, 0xFE};
    for (wchar_t c : text) {
        // Low byte first, to agree with the FF FE mark in front. Swapped bytes would turn every
        // letter into another character.
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

struct MetaCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::wstring expected;
};

class SaveMetaName : public testing::TestWithParam<MetaCase> {};

TEST_P(SaveMetaName, ReadsTheFirstNameLine) {
    // The span is spelled out because ReadSaveMetaName also takes a path; this picks the form that
    // works on bytes already in memory.
    EXPECT_EQ(ReadSaveMetaName(std::span<const std::uint8_t>(GetParam().bytes)), GetParam().expected);
}

// Key letters match in either case, but the key must start the line, so a space or a UTF-8 mark in
// front hides it. The first match wins even if its value is empty. One carriage return is dropped
// at the line's end and blanks are kept, as trimming happens later. Each bad UTF-8 byte becomes
// one replacement character: C0 AF gives two, ED A0 80 three.
INSTANTIATE_TEST_SUITE_P(
    Files, SaveMetaName,
    testing::Values(
        MetaCase{"Utf16BomCrLf", SaveMetaUtf16({L"Level=3", L"Name=Harbour at dusk", L"Name=second"}),
                 L"Harbour at dusk"},
        MetaCase{"Utf8Lf", SaveMetaUtf8("Level=3\nName=Harbour at dusk\nName=second\n"), L"Harbour at dusk"},
        MetaCase{"Utf8NonAscii", SaveMetaUtf8("Name=Caf\xc3\xa9 \xf0\x9f\x8f\xa0\n"),
                 L"Caf\u00e9 \xd83c\xdfe0"},
        MetaCase{"CapitalsCount", SaveMetaUtf8("NAME=Loud\n"), L"Loud"},
        MetaCase{"MixedCaseCounts", SaveMetaUtf8("nAmE=Odd\n"), L"Odd"},
        MetaCase{"SpaceBeforeDoesNot", SaveMetaUtf8(" Name=Spaced\nLevel=1\n"), L""},
        MetaCase{"Utf8MarkStaysInFront", SaveMetaUtf8("\xef\xbb\xbfName=First\nName=Second\n"), L"Second"},
        MetaCase{"UntrimmedRest", SaveMetaUtf8("Name=  blanks  \r\n"), L"  blanks  "},
        MetaCase{"OneCrDropped", SaveMetaUtf8("Name=two\r\r\n"), L"two\r"},
        MetaCase{"EmptyLinesIgnored", SaveMetaUtf8("\n\n\r\nName=After\n"), L"After"},
        MetaCase{"EmptyValue", SaveMetaUtf8("Name=\nName=later\n"), L""},
        MetaCase{"NoNewlineAtEnd", SaveMetaUtf8("Name=last"), L"last"},
        MetaCase{"OddUtf16ByteIgnored",
                 [] {
                     auto b = Utf16Body(L"Name=odd");
                     // Adds half a unit at the end. The reader has to work in whole pairs and
                     // leave this byte alone instead of reading past the end.
                     b.push_back('x');
                     return b;
                 }(),
                 L"odd"},
        MetaCase{"BadUtf8Replaced", SaveMetaUtf8("Name=a\xc0\xafz\xed\xa0\x80\n"),
                 L"a\ufffd\ufffdz\ufffd\ufffd\ufffd"},
        MetaCase{"Empty", {}, L""}, MetaCase{"OnlyMark", {0xFF, 0xFE}, L""}),
    [](const testing::TestParamInfo<MetaCase>& info) { return info.param.name; });

// The encoding must not show in the result: é is one unit in UTF-16 and the two bytes C3 A9 in
// UTF-8, and both give the same string.
TEST(SaveMetaName, Utf16AndUtf8GiveTheSameName) {
    const auto utf16 = SaveMetaUtf16({L"Slot=2", L"Name=Keeper\u00e9s night"});
    const auto utf8 = SaveMetaUtf8("Slot=2\nName=Keeper\xc3\xa9s night\n");
    EXPECT_EQ(ReadSaveMetaName(std::span<const std::uint8_t>(utf16)), L"Keeper\u00e9s night");
    EXPECT_EQ(ReadSaveMetaName(std::span<const std::uint8_t>(utf16)),
              ReadSaveMetaName(std::span<const std::uint8_t>(utf8)));
}

struct HeaderCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::wstring expected;
};

class HeaderName : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderName, ReadsBigEndianUnitsUpToZero) {
    EXPECT_EQ(ReadHeaderName(std::span<const std::uint8_t>(GetParam().bytes)), GetParam().expected);
}

// 8 + 2 * 128 = 264 bytes is the least that holds a whole name field, so 263 gives no name, even
// with 127 units intact. A full field has no closing zero, and reading stops after 128 units. In
// HighBytes, 0141 is stored as 01 41; read the other way round it would be 4101.
INSTANTIATE_TEST_SUITE_P(
    Files, HeaderName,
    testing::Values(HeaderCase{"Short263", HeaderBytes(std::wstring(128, L'B'), 263), L""},
                    HeaderCase{"Exact264Full", HeaderBytes(std::wstring(128, L'B'), 264),
                               std::wstring(128, L'B')},
                    HeaderCase{"StopsAtZero", HeaderBytes(L"Lighthouse", 400), L"Lighthouse"},
                    HeaderCase{"HighBytes", HeaderBytes(L"\u0141\u00f3d\u017a", 264), L"\u0141\u00f3d\u017a"},
                    HeaderCase{"EmptyName", HeaderBytes(L"", 300), L""}, HeaderCase{"Nothing", {}, L""}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

// No bytes stand for a file that does not exist, so a rename can create one without a special case
// in the caller.
TEST(RewriteSaveMeta, MissingFileGetsBomAndOneLine) {
    EXPECT_EQ(RewriteSaveMeta(std::span<const std::uint8_t>(), L"New"), SaveMetaUtf16({L"Name=New"}));
}

// Both name lines change, and their key comes out as "Name" however it was written. Empty lines
// vanish, while the line holding a single space stays. The input is UTF-8 with mixed line ends,
// and the result is UTF-16 with uniform ones.
TEST(RewriteSaveMeta, ReplacesEveryNameLineAndKeepsTheOthersInOrder) {
    const auto before = SaveMetaUtf8("Level=3\n\nname=one\nTime=12\r\nNAME=two\n \nEnd\n");
    const auto after = RewriteSaveMeta(std::span<const std::uint8_t>(before), L"Dawn");
    EXPECT_EQ(after, SaveMetaUtf16({L"Level=3", L"Name=Dawn", L"Time=12", L"Name=Dawn", L" ", L"End"}));
}

// The line with a space before the key does not count as a name line, as in reading, so it is kept
// and the new line goes in front of everything.
TEST(RewriteSaveMeta, AddsANameLineFirstWhenThereIsNone) {
    const auto before = SaveMetaUtf16({L"Level=3", L" Name=not a name line"});
    EXPECT_EQ(RewriteSaveMeta(std::span<const std::uint8_t>(before), L"Dawn"),
              SaveMetaUtf16({L"Name=Dawn", L"Level=3", L" Name=not a name line"}));
}

TEST(RewriteHeaderName, RewritesAll128UnitsAndNothingElse) {
    // Every unit starts out as Z, so any part of the old name that is not cleared shows up. The
    // 300 bytes leave 36 behind the name field to check as well.
    const auto before = HeaderBytes(std::wstring(128, L'Z'), 300);
    const struct {
        std::wstring name;
        std::wstring read_back;
        // How many of the 128 units must be zero afterwards: "Dawn" fills 4 and leaves 124. At 128
        // characters none is left for a closing zero, and the 130 are cut to 128.
        std::size_t zero_units;
    } cases[] = {
        {L"Dawn", L"Dawn", 124},
        {std::wstring(127, L'q'), std::wstring(127, L'q'), 1},
        {std::wstring(128, L'r'), std::wstring(128, L'r'), 0},
        {std::wstring(130, L's'), std::wstring(128, L's'), 0},
        {L"\u0141\u00f3d\u017a", L"\u0141\u00f3d\u017a", 124},
    };
    for (const auto& c : cases) {
        const auto after = RewriteHeaderName(std::span<const std::uint8_t>(before), c.name);
        ASSERT_TRUE(after.has_value());
        ASSERT_EQ(after->size(), before.size());
        EXPECT_TRUE(std::equal(before.begin(), before.begin() + 8, after->begin())) << "bytes 0-7 kept";
        EXPECT_TRUE(std::equal(before.begin() + 264, before.end(), after->begin() + 264))
            << "bytes from 264 kept";
        EXPECT_EQ(ReadHeaderName(std::span<const std::uint8_t>(*after)), c.read_back);
        std::size_t zeros = 0;
        // A unit is zero only if both of its bytes are, so the pairs are tested together. The high
        // byte of "D" is 0 as well and would otherwise be counted.
        for (std::size_t i = 0; i < 128; ++i)
            if ((*after)[8 + 2 * i] == 0 && (*after)[9 + 2 * i] == 0)
                ++zeros;
        EXPECT_EQ(zeros, c.zero_units) << c.name.size() << " characters";
    }
}

// A header too short for the whole field gives no result instead of a padded one, so the caller
// has nothing to write over the file with.
TEST(RewriteHeaderName, RefusesAShortHeader) {
    const auto before = HeaderBytes(L"Old", 263);
    EXPECT_FALSE(RewriteHeaderName(std::span<const std::uint8_t>(before), L"New").has_value());
}

}  // namespace
