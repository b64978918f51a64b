#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/text.h"

namespace {

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

TEST(Text, TrimToLowerSplit) {
    EXPECT_EQ(Trim(L" \t a b \r\n"), L"a b");
    EXPECT_EQ(Trim(L"   "), L"");
    EXPECT_EQ(ToLower(L"MiXeD.Case"), L"mixed.case");
    EXPECT_EQ(Split(L"", L'|'), (std::vector<std::wstring>{L""}));
    EXPECT_EQ(Split(L"a||b", L'|'), (std::vector<std::wstring>{L"a", L"", L"b"}));
    EXPECT_EQ(Split(L"|a|", L'|'), (std::vector<std::wstring>{L"", L"a", L""}));
    EXPECT_EQ(Split(L"abc", L'|'), (std::vector<std::wstring>{L"abc"}));
}

TEST(Text, NumbersFromTheStartOfText) {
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
    const std::pair<std::wstring, double> doubles[] = {
        {L"1", 1.0}, {L" 2.5kg", 2.5}, {L"-0.5", -0.5}, {L"abc", 0.0}, {L"", 0.0}, {L"1e2", 100.0},
    };
    for (const auto& [text, value] : doubles)
        EXPECT_DOUBLE_EQ(ParseDouble(text), value);
}

TEST(Text, StartsWithIsCaseSensitive) {
    EXPECT_TRUE(StartsWith(L"check.one", L"check."));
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

}  // namespace
