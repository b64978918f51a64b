// Reading, storing, showing and handing on key binding values.

#include <string>

#include <gtest/gtest.h>

#include "input/keys.h"

namespace {

// Checks how typed text becomes key rows and turns back into text, mostly through tables of cases
// run by one loop each. The helper here chains parsing and formatting, so a test can compare any
// input with the form it is stored in. The tests share no state, and the case tables tag a failure
// with the input text so the failing row can be found.
std::wstring Stored(const std::wstring& value) {
    return FormatKeys(ParseKeys(value));
}

// A key answers to its name, its display name and its xbox name, whatever the letter case:
// "numpadmultiply" and "Num *" both reach the NumpadStar row.
TEST(FindKey, MatchesAnyNameIgnoringCase) {
    struct Case {
        const wchar_t* text;
        const wchar_t* name;
    };
    const Case cases[] = {
        {L"space", L"Space"},
        {L"SPACE", L"Space"},
        {L"sPaCe", L"Space"},
        {L"Enter", L"Return"},
        {L"return", L"Return"},
        {L"ctrl", L"Control"},
        {L"Control", L"Control"},
        {L"Num *", L"NumpadStar"},
        {L"numpadmultiply", L"NumpadStar"},
        {L"NUMPADMULTIPLY", L"NumpadStar"},
        {L"equals", L"Plus"},
        {L"=", L"Plus"},
        {L"leftbracket", L"LBracket"},
        {L"[", L"LBracket"},
        {L"grave", L"Backtick"},
        {L"`", L"Backtick"},
        {L"\\", L"Backslash"},
        {L"'", L"Quote"},
        {L"num 7", L"Numpad7"},
        {L"f12", L"F12"},
        {L"q", L"Q"},
        {L"0", L"0"},
        {L"Left arrow", L"Left"},
        {L"esc", L"Escape"},
    };
    for (const Case& c : cases) {
        const KeyInfo* key = FindKey(c.text);
        // Stops the test on a miss, because the next line reads through the pointer.
        ASSERT_NE(key, nullptr) << c.text;
        EXPECT_EQ(key->name, c.name) << c.text;
    }
}

// The lookup takes its text as it stands, so one space at either end makes it miss. "none" is no
// key either, although GameKeys produces that word for a binding with nothing left in it.
TEST(FindKey, RejectsUnknownEmptyAndUntrimmedText) {
    // An empty xbox name must not make the empty text name PrintScreen or NumLock.
    for (const wchar_t* text : {L"", L" ", L"foo", L" Space", L"Space ", L"F13", L"LWin", L"Num", L"none"}) {
        EXPECT_EQ(FindKey(text), nullptr) << '"' << text << '"';
    }
}

// For "  space  ,ENTER,,foo,Space" the empty piece and foo are dropped and the second Space is a
// duplicate, which leaves Space, Return. Keys stay in the order they were first given; they are
// not sorted.
TEST(ParseKeys, NormalisesOrderDuplicatesAndUnknownPieces) {
    struct Case {
        const wchar_t* value;
        const wchar_t* stored;
        const wchar_t* display;
    };
    const Case cases[] = {
        {L"  space  ,ENTER,,foo,Space", L"Space, Return", L"Space, Enter"},
        {L"A,B,C,D,E", L"A, B, C, D", L"A, B, C, D"},
        {L"Ctrl, Control", L"Control", L"Ctrl"},
        {L"leftbracket", L"LBracket", L"["},
        {L"[", L"LBracket", L"["},
        {L"", L"", L"(none)"},
        {L"foo", L"", L"(none)"},
        {L",,,", L"", L"(none)"},
        // Duplicates do not count towards the four keys.
        {L"A,a,B,b,C,c,D,d,E", L"A, B, C, D", L"A, B, C, D"},
        // Unknown names do not count either.
        {L"x1,A,x2,B,x3,C,x4,D", L"A, B, C, D", L"A, B, C, D"},
        {L"\tnumpadmultiply\t, equals ,grave", L"NumpadStar, Plus, Backtick", L"Num *, =, `"},
        {L"Return, Space", L"Return, Space", L"Enter, Space"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.value << '"');
        EXPECT_EQ(Stored(c.value), c.stored);
        EXPECT_EQ(DisplayKeys(c.value), c.display);
        // The stored form reads back as itself.
        EXPECT_EQ(Stored(c.stored), c.stored);
    }
}

// A binding holds pointers to rows of the table, not copies, so membership is checked by comparing
// addresses with the table's bounds. The size assertion comes first because keys[3] is read at the
// end.
TEST(ParseKeys, KeepsAtMostFourRowsFromTheTable) {
    KeyBinding keys = ParseKeys(L"A,B,C,D,E,F");
    ASSERT_EQ(keys.size(), 4u);
    auto table = KeyTable();
    for (const KeyInfo* key : keys) {
        EXPECT_GE(key, table.data());
        EXPECT_LT(key, table.data() + table.size());
    }
    EXPECT_EQ(keys[3]->name, L"D");
}

TEST(FormatKeys, EmptyBindingIsEmptyText) {
    EXPECT_EQ(FormatKeys({}), L"");
}

// Keys the scheme cannot use are left out and the rest are joined by commas without spaces.
// "PrintScreen, Q" gives just Q under xbox, and "none" stands for a result with no keys.
TEST(GameKeys, UsesTheGamesNaming) {
    struct Case {
        const wchar_t* value;
        KeyScheme scheme;
        const wchar_t* game;
    };
    const Case cases[] = {
        {L"NumpadStar, Plus, Backtick", KeyScheme::xbox, L"numpadmultiply,equals,grave"},
        {L"NumpadStar, Plus, Backtick", KeyScheme::velmark, L"NumpadStar,Plus,Backtick"},
        {L"PrintScreen, Q", KeyScheme::xbox, L"Q"},
        {L"PrintScreen, Q", KeyScheme::velmark, L"PrintScreen,Q"},
        {L"NumpadDecimal", KeyScheme::velmark, L"none"},
        {L"NumpadDecimal", KeyScheme::xbox, L"numpaddecimal"},
        {L"NumLock, ScrollLock", KeyScheme::xbox, L"none"},
        {L"", KeyScheme::xbox, L"none"},
        {L"", KeyScheme::velmark, L"none"},
        {L"foo", KeyScheme::xbox, L"none"},
        {L"foo", KeyScheme::velmark, L"none"},
        {L"Space, Return", KeyScheme::xbox, L"Space,Return"},
        {L"enter, ctrl, numpad3", KeyScheme::velmark, L"Return,Control,Numpad3"},
        {L"[, Quote, numpaddecimal, W", KeyScheme::velmark, L"LBracket,Quote,W"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameKeys(c.value, c.scheme), c.game)
            << '"' << c.value << "\" scheme " << static_cast<int>(c.scheme);
    }
}

}  // namespace
