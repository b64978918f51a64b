// UTF-16 to UTF-8 and back.

#include <string>

#include <gtest/gtest.h>

#include "base/utf8_win.h"

namespace {

// Checks ToUtf8 and FromUtf8 against fixed byte strings, with characters of one to four UTF-8
// bytes.
TEST(Utf8, RoundTripsEveryPlane) {
    const std::wstring text = L"a\u00e9\u2013\u4e2d\U0001F600";
    const std::string bytes = ToUtf8(text);
    EXPECT_EQ(bytes, "a\xC3\xA9\xE2\x80\x93\xE4\xB8\xAD\xF0\x9F\x98\x80");
    EXPECT_EQ(FromUtf8(bytes), text);
}

TEST(Utf8, EmptyAndBrokenInput) {
    EXPECT_EQ(ToUtf8(L""), "");
    EXPECT_EQ(FromUtf8(""), L"");
    // Split in two because a hex escape takes in each hex digit that follows, here the b.
    EXPECT_EQ(FromUtf8("a\xFF"
                       "b"),
              L"a\uFFFDb");
    EXPECT_EQ(ToUtf8(std::wstring(1, wchar_t(0xD800))), "\xEF\xBF\xBD") << "a lone surrogate";
}

}  // namespace
