// Holds the key and pad tables row by row against the expected vocabulary,
// written out here independently of the tables in keys.cpp.

#include <cstdint>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "input/keys.h"

namespace {

// Compares the key and pad tables with expected rows and checks the lookups that read them.
// Irregular keys are spelled out one by one, while keys whose codes and names rise together are
// computed from short run descriptions. The row checks find wrong or missing keys and the set
// comparison finds extra ones, so a change to the key table needs a matching change to the lists
// and to the asserted counts.
enum class Xbox { Absent, Empty, Set };

struct ExpectedKey {
    std::uint32_t vk;
    const wchar_t* name;
    const wchar_t* display_name;
    // Absent means the key has no separate xbox name and goes by its ordinary one, as Space does.
    // Empty means the xbox naming has no word for the key, so it is unusable there. The two must
    // stay distinct.
    Xbox xbox;
    const wchar_t* xbox_name;
    bool velmark_usable;
};

// The keys outside the four ruled runs (digits, letters, numpad digits, F1-F12).
const ExpectedKey kListedKeys[] = {
    {0x08, L"Backspace", L"Backspace", Xbox::Absent, L"", true},
    {0x09, L"Tab", L"Tab", Xbox::Absent, L"", true},
    {0x0D, L"Return", L"Enter", Xbox::Absent, L"", true},
    {0x10, L"Shift", L"Shift", Xbox::Absent, L"", true},
    {0x11, L"Control", L"Ctrl", Xbox::Absent, L"", true},
    {0x12, L"Alt", L"Alt", Xbox::Absent, L"", true},
    {0x13, L"Pause", L"Pause", Xbox::Absent, L"", true},
    {0x14, L"CapsLock", L"Caps Lock", Xbox::Absent, L"", true},
    {0x1B, L"Escape", L"Esc", Xbox::Absent, L"", true},
    {0x20, L"Space", L"Space", Xbox::Absent, L"", true},
    {0x21, L"PageUp", L"Page Up", Xbox::Absent, L"", true},
    {0x22, L"PageDown", L"Page Down", Xbox::Absent, L"", true},
    {0x23, L"End", L"End", Xbox::Absent, L"", true},
    {0x24, L"Home", L"Home", Xbox::Absent, L"", true},
    {0x25, L"Left", L"Left arrow", Xbox::Absent, L"", true},
    {0x26, L"Up", L"Up arrow", Xbox::Absent, L"", true},
    {0x27, L"Right", L"Right arrow", Xbox::Absent, L"", true},
    {0x28, L"Down", L"Down arrow", Xbox::Absent, L"", true},
    {0x2C, L"PrintScreen", L"Print Screen", Xbox::Empty, L"", true},
    {0x2D, L"Insert", L"Insert", Xbox::Absent, L"", true},
    {0x2E, L"Delete", L"Delete", Xbox::Absent, L"", true},
    {0x6A, L"NumpadStar", L"Num *", Xbox::Set, L"numpadmultiply", true},
    {0x6B, L"NumpadPlus", L"Num +", Xbox::Set, L"numpadadd", true},
    {0x6D, L"NumpadMinus", L"Num -", Xbox::Set, L"numpadsubtract", true},
    {0x6E, L"NumpadDecimal", L"Num .", Xbox::Set, L"numpaddecimal", false},
    {0x6F, L"NumpadSlash", L"Num /", Xbox::Set, L"numpaddivide", true},
    {0x90, L"NumLock", L"Num Lock", Xbox::Empty, L"", true},
    {0x91, L"ScrollLock", L"Scroll Lock", Xbox::Empty, L"", true},
    {0xBA, L"Semicolon", L";", Xbox::Absent, L"", true},
    {0xBB, L"Plus", L"=", Xbox::Set, L"equals", true},
    {0xBC, L"Comma", L",", Xbox::Absent, L"", true},
    {0xBD, L"Minus", L"-", Xbox::Absent, L"", true},
    {0xBE, L"Period", L".", Xbox::Absent, L"", true},
    {0xBF, L"Slash", L"/", Xbox::Absent, L"", true},
    {0xC0, L"Backtick", L"`", Xbox::Set, L"grave", true},
    {0xDB, L"LBracket", L"[", Xbox::Set, L"leftbracket", true},
    {0xDC, L"Backslash", L"\\", Xbox::Absent, L"", true},
    {0xDD, L"RBracket", L"]", Xbox::Set, L"rightbracket", true},
    {0xDE, L"Quote", L"'", Xbox::Absent, L"", true},
};

// Describes consecutive keys: row i has the code first_vk + i, and both of its names are a prefix
// followed by the same suffix.
struct RuledRun {
    std::uint32_t first_vk;
    int count;
    std::wstring name_prefix;
    std::wstring display_prefix;
    int first_number;  // -1: the names are letters
};

// The runs hold 10 + 26 + 10 + 12 = 58 keys, which with the 39 listed ones make the 97 rows of the
// table. In the third run, i = 7 gives code 0x67, name Numpad7 and display name "Num 7".
const RuledRun kRuledRuns[] = {
    {0x30, 10, L"", L"", 0},
    {0x41, 26, L"", L"", -1},
    {0x60, 10, L"Numpad", L"Num ", 0},
    {0x70, 12, L"F", L"F", 1},
};

// Gives the part of the name that changes along a run. In the letter run i = 16 gives Q; in the
// last run, which counts from 1, i = 11 gives 12 and so F12.
std::wstring RunSuffix(const RuledRun& run, int i) {
    if (run.first_number < 0)
        return std::wstring(1, static_cast<wchar_t>(L'A' + i));
    return std::to_wstring(run.first_number + i);
}

// Walks the table itself instead of calling FindKeyByVk, so the row checks do not depend on the
// lookup that another test covers. The loop variable has to be a reference, because its address is
// returned.
const KeyInfo* RowWithVk(std::uint32_t vk) {
    for (const KeyInfo& key : KeyTable()) {
        if (key.vk == vk)
            return &key;
    }
    return nullptr;
}

// The strict comparison rules out repeated codes as well as wrong order. It starts at 1 because
// each row is compared with the one before it.
TEST(KeyTable, HasNinetySevenRowsInAscendingVkOrder) {
    auto table = KeyTable();
    ASSERT_EQ(table.size(), 97u);
    for (std::size_t i = 1; i < table.size(); ++i) {
        EXPECT_LT(table[i - 1].vk, table[i].vk) << "row " << i;
    }
}

TEST(KeyTable, ListedRowsMatch) {
    // Guards the hand-written list: a row lost from it would otherwise just go unchecked here.
    ASSERT_EQ(std::size(kListedKeys), 39u);
    for (const ExpectedKey& want : kListedKeys) {
        SCOPED_TRACE(testing::Message() << "vk 0x" << std::hex << want.vk);
        const KeyInfo* got = RowWithVk(want.vk);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->name, want.name);
        EXPECT_EQ(got->display_name, want.display_name);
        // An optional that holds an empty string differs from one that holds nothing, so each
        // state has its own check. Where a value is expected, its presence is asserted before it
        // is read.
        switch (want.xbox) {
            case Xbox::Absent:
                EXPECT_FALSE(got->xbox_name.has_value());
                break;
            case Xbox::Empty:
                ASSERT_TRUE(got->xbox_name.has_value());
                EXPECT_TRUE(got->xbox_name->empty());
                break;
            case Xbox::Set:
                ASSERT_TRUE(got->xbox_name.has_value());
                EXPECT_EQ(*got->xbox_name, want.xbox_name);
                break;
        }
        EXPECT_EQ(got->velmark_usable, want.velmark_usable);
    }
}

TEST(KeyTable, RuledRunsMatch) {
    for (const RuledRun& run : kRuledRuns) {
        for (int i = 0; i < run.count; ++i) {
            const std::uint32_t vk = run.first_vk + static_cast<std::uint32_t>(i);
            SCOPED_TRACE(testing::Message() << "vk 0x" << std::hex << vk);
            const KeyInfo* got = RowWithVk(vk);
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(got->name, run.name_prefix + RunSuffix(run, i));
            EXPECT_EQ(got->display_name, run.display_prefix + RunSuffix(run, i));
            // Keys in the runs go by their ordinary name under both schemes, so none may carry an
            // xbox name.
            EXPECT_FALSE(got->xbox_name.has_value());
            EXPECT_TRUE(got->velmark_usable);
        }
    }
}

// Compares whole sets of codes, so a key that neither list expects makes the test fail. A set
// hides repeated codes; the ascending order test is the one that catches those.
TEST(KeyTable, HoldsNoRowBeyondTheRunsAndTheListedKeys) {
    std::set<std::uint32_t> expected;
    for (const RuledRun& run : kRuledRuns) {
        for (int i = 0; i < run.count; ++i)
            expected.insert(run.first_vk + static_cast<std::uint32_t>(i));
    }
    for (const ExpectedKey& key : kListedKeys)
        expected.insert(key.vk);
    std::set<std::uint32_t> actual;
    for (const KeyInfo& key : KeyTable())
        actual.insert(key.vk);
    EXPECT_EQ(actual, expected);
}

TEST(KeyTable, KeysOutsideTheTableAreUnknown) {
    // Windows keys, left/right modifiers, the numpad separator, F13, a mouse button.
    for (std::uint32_t vk : {0x5Bu, 0x5Cu, 0xA0u, 0xA1u, 0xA2u, 0xA5u, 0x6Cu, 0x7Cu, 0x01u, 0x00u}) {
        EXPECT_EQ(FindKeyByVk(vk), nullptr) << std::hex << vk;
    }
    // One known key shows that the lookup can succeed; a function that always returned null would
    // pass the loop above.
    EXPECT_EQ(FindKeyByVk(0x11)->name, L"Control");
}

// Under xbox a key is unusable when its xbox name is present but empty, as for PrintScreen. Under
// velmark the row's own flag decides, and NumpadDecimal is the one key listed with it off.
TEST(KeyTable, UsabilityPerScheme) {
    struct Case {
        const wchar_t* name;
        bool xbox;
        bool velmark;
    };
    const Case cases[] = {
        {L"Space", true, true},       {L"PrintScreen", false, true},   {L"NumLock", false, true},
        {L"ScrollLock", false, true}, {L"NumpadDecimal", true, false}, {L"NumpadStar", true, true},
        {L"Q", true, true},
    };
    for (const Case& c : cases) {
        const KeyInfo* key = FindKey(c.name);
        ASSERT_NE(key, nullptr) << c.name;
        EXPECT_EQ(KeyUsableUnder(*key, KeyScheme::xbox), c.xbox) << c.name;
        EXPECT_EQ(KeyUsableUnder(*key, KeyScheme::velmark), c.velmark) << c.name;
    }
}

struct ExpectedPad {
    const wchar_t* name;
    const wchar_t* caption;  // null: no caption
};

// The order matters: a row's position is the index FindPadElement returns and the number of its
// bit in the pressed mask. For example "a" is row 19 and has the bit 1u << 19. The 26 rows fit in
// a 32-bit mask.
const ExpectedPad kExpectedPad[] = {
    {L"left_trigger", nullptr},
    {L"left_bumper", nullptr},
    {L"white", nullptr},
    {L"back", nullptr},
    {L"start", nullptr},
    {L"right_bumper", nullptr},
    {L"black", nullptr},
    {L"right_trigger", nullptr},
    {L"dpad_up", L"Up"},
    {L"dpad_left", L"Left"},
    {L"dpad_right", L"Right"},
    {L"dpad_down", L"Down"},
    {L"left_stick_up", L"Up"},
    {L"left_stick_left", L"Left"},
    {L"left_stick_right", L"Right"},
    {L"left_stick_down", L"Down"},
    {L"y", nullptr},
    {L"x", nullptr},
    {L"b", nullptr},
    {L"a", nullptr},
    {L"right_stick_up", L"Up"},
    {L"right_stick_left", L"Left"},
    {L"right_stick_right", L"Right"},
    {L"right_stick_down", L"Down"},
    {L"left_stick_click", nullptr},
    {L"right_stick_click", nullptr},
};

TEST(PadTable, MatchesRowByRow) {
    auto pad = PadTable();
    // Must hold before the loop, which indexes the expected rows up to the table's size.
    ASSERT_EQ(pad.size(), std::size(kExpectedPad));
    ASSERT_EQ(pad.size(), 26u);
    for (std::size_t i = 0; i < pad.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "index " << i);
        EXPECT_EQ(pad[i].name, kExpectedPad[i].name);
        if (kExpectedPad[i].caption) {
            ASSERT_TRUE(pad[i].caption.has_value());
            EXPECT_EQ(*pad[i].caption, kExpectedPad[i].caption);
        } else {
            EXPECT_FALSE(pad[i].caption.has_value());
        }
        // Looking the name up must lead back to the same row, which also fails if an earlier row
        // has the same name.
        EXPECT_EQ(FindPadElement(kExpectedPad[i].name), static_cast<int>(i));
    }
}

// Unlike FindKey, this lookup minds letter case and takes no shortened names: "A" and "dpad" both
// give -1, the value for no match.
TEST(PadTable, FindPadElementIsExact) {
    EXPECT_EQ(FindPadElement(L"left_trigger"), 0);
    EXPECT_EQ(FindPadElement(L"right_stick_click"), 25);
    for (const wchar_t* text : {L"Left_Trigger", L"A", L"", L" a", L"a ", L"dpad", L"left_trigger_"}) {
        EXPECT_EQ(FindPadElement(text), -1) << text;
    }
}

}  // namespace
