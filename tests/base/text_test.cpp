/*
 * Checks the text helpers against tables of inputs and expected results. The number parsers read
 * from the start of the text, ignore what follows the number and give 0 where there is none; the
 * integer ones stop at the limits of their type. FitForMessageBox adds line breaks so that no run
 * without a blank is longer than 100 characters, and takes the middle out of a line that is far
 * too long.
 */
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/text.h"

namespace {

// Cuts each character down to one byte, which is good enough for the ASCII texts shown in failure
// messages.
std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

TEST(Text, TrimToLowerSplit) {
    EXPECT_EQ(Trim(L" \t a b \r\n"), L"a b");
    EXPECT_EQ(Trim(L"   "), L"");
    EXPECT_EQ(ToLower(L"MiXeD.Case"), L"mixed.case");
    // There is one piece more than there are separators, so empty text gives one empty piece and
    // two separators give three pieces, empty ones included.
    EXPECT_EQ(Split(L"", L'|'), (std::vector<std::wstring>{L""}));
    EXPECT_EQ(Split(L"a||b", L'|'), (std::vector<std::wstring>{L"a", L"", L"b"}));
    EXPECT_EQ(Split(L"|a|", L'|'), (std::vector<std::wstring>{L"", L"a", L""}));
    EXPECT_EQ(Split(L"abc", L'|'), (std::vector<std::wstring>{L"abc"}));
}

TEST(Text, NumbersFromTheStartOfText) {
    // Blanks and one sign may come before the digits, and reading ends at the first other
    // character, so 12.9 gives 12. A sign without digits gives 0. Both limits appear as exact
    // values and as the result of larger numbers.
    const std::pair<std::wstring, std::int32_t> ints[] = {
        {L"42", 42},
        {L"  -7x", -7},
        {L"+3", 3},
        {L"x1", 0},
        {L"", 0},
        {L"-", 0},
        {L"2147483647", INT32_MAX},
        {L"99999999999", INT32_MAX},
        {L"-2147483648", INT32_MIN},
        {L"-99999999999", INT32_MIN},
        {L"12.9", 12},
    };
    for (const auto& [text, value] : ints)
        EXPECT_EQ(ParseInt32(text), value) << std::string(text.begin(), text.end());
    // An exponent belongs to the number, so 1e2 is 100, while the unit in 2.5kg ends it.
    const std::pair<std::wstring, double> doubles[] = {
        {L"1", 1.0}, {L" 2.5kg", 2.5}, {L"-0.5", -0.5}, {L"abc", 0.0}, {L"", 0.0}, {L"1e2", 100.0},
    };
    for (const auto& [text, value] : doubles)
        EXPECT_DOUBLE_EQ(ParseDouble(text), value);
}

TEST(Text, StartsWithIsCaseSensitive) {
    EXPECT_TRUE(StartsWith(L"check.one", L"check."));
    // An empty prefix fits every text.
    EXPECT_TRUE(StartsWith(L"abc", L""));
    EXPECT_TRUE(StartsWith(L"abc", L"abc"));
    EXPECT_FALSE(StartsWith(L"ab", L"abc"));
    EXPECT_FALSE(StartsWith(L"Check.one", L"check."));
    EXPECT_FALSE(StartsWith(L"", L"x"));
}

TEST(Text, ReplaceAllNeverSearchesTheInsertedText) {
    struct Case {
        std::wstring text, what, with, expected;
    };
    // The search goes on behind the inserted text: in the third row each of the three letters
    // becomes two, which gives six. Looking at the insertion again would find the same letter
    // without end.
    const Case cases[] = {
        {L"{root}\\a\\{root}", L"{root}", L"C:\\g", L"C:\\g\\a\\C:\\g"},
        {L"%v%", L"%v%", L"x%v%y", L"x%v%y"},  // the replacement contains the placeholder
        {L"aaa", L"a", L"aa", L"aaaaaa"},
        {L"abc", L"x", L"y", L"abc"},
        {L"abc", L"b", L"", L"ac"},
        {L"abc", L"", L"y", L"abc"},  // nothing to look for: unchanged, and no endless loop
        {L"", L"a", L"b", L""},
    };
    for (const Case& c : cases) {
        std::wstring text = c.text;
        ReplaceAll(text, c.what, c.with);
        EXPECT_EQ(text, c.expected) << Narrow(c.text) << " / " << Narrow(c.what);
    }
}

TEST(Text, SixtyFourBitNumbersSaturate) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    // The values just past each limit differ from it only in the last digit, so overflow has to be
    // noticed at that digit. The lower limit is one further from zero than the upper and must
    // still come out exactly. In --1 the second sign is not a digit, so the result is 0.
    const std::pair<std::wstring, std::int64_t> cases[] = {
        {L"0", 0},
        {L" 12", 12},
        {L"-12abc", -12},
        {L"9223372036854775807", kMax},
        {L"9223372036854775808", kMax},
        {L"99999999999999999999999", kMax},
        {L"-9223372036854775808", kMin},
        {L"-9223372036854775809", kMin},
        {L"-99999999999999999999999", kMin},
        {L"+", 0},
        {L"--1", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ParseInt64(text), value) << Narrow(text);
}

// The text cut into lines of 100 characters.
std::wstring Broken(const std::wstring& run) {
    std::wstring out;
    // No break goes before the first piece: 250 characters become 100, 100 and 50 with two breaks
    // between them.
    for (std::size_t at = 0; at < run.size(); at += 100)
        out += (at ? L"\n" : L"") + run.substr(at, 100);
    return out;
}

TEST(Text, FitForMessageBoxBreaksLongRunsAndShortensLongLines) {
    // The path has 133 characters, too many for one line. The last separator within the first 100
    // is the 64th character, so the break belongs after it and leaves 69 for the next line.
    const std::wstring long_path =
        L"C:\\" + std::wstring(60, L'a') + L"\\" + std::wstring(60, L'b') + L"\\game.exe";
    // The last row starts with 3007 characters and keeps 1000: the first 500, an ellipsis and the
    // last 499. Of these, 995 come before the blank and are broken every 100, so the final piece
    // has 95 and the tail follows on the same line.
    const struct {
        const char* name;
        std::wstring text;
        std::wstring expected;
    } cases[] = {
        {"short text", L"Could not start\nC:\\g\\game.exe\n\nNot found.",
         L"Could not start\nC:\\g\\game.exe\n\nNot found."},
        {"blanks wrap by themselves", std::wstring(60, L'w') + L" " + std::wstring(60, L'w'),
         std::wstring(60, L'w') + L" " + std::wstring(60, L'w')},
        {"a path breaks after its separators", L"Not found:\n" + long_path,
         L"Not found:\nC:\\" + std::wstring(60, L'a') + L"\\\n" + std::wstring(60, L'b') + L"\\game.exe"},
        {"a run without separators breaks at the width", std::wstring(250, L'x'),
         std::wstring(100, L'x') + L"\n" + std::wstring(100, L'x') + L"\n" + std::wstring(50, L'x')},
        {"a line too long keeps its start and end", L"\"" + std::wstring(3000, L'y') + L"\" tail",
         Broken(L"\"" + std::wstring(499, L'y') + L"\u2026" + std::wstring(493, L'y') + L"\"") + L" tail"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring fitted = FitForMessageBox(c.text);
        EXPECT_EQ(fitted, c.expected);
        // No line is wider than the box allows unless a blank lets the box wrap it.
        std::size_t run = 0;
        for (wchar_t ch : fitted) {
            run = ch == L'\n' || ch == L' ' ? 0 : run + 1;
            EXPECT_LE(run, 100u);
        }
    }
    // Nothing is lost from a text short enough: only line breaks are added.
    std::wstring fitted = FitForMessageBox(L"Could not start\n\"" + long_path + L"\" --arg " + long_path);
    // This also removes the break that was in the input, which is why the expected text has none
    // before the first quote. The second line has 275 characters, few enough to be kept whole.
    fitted.erase(std::remove(fitted.begin(), fitted.end(), L'\n'), fitted.end());
    EXPECT_EQ(fitted, L"Could not start\"" + long_path + L"\" --arg " + long_path);
}

}  // namespace
