// Binding edits, the menu's entries, the capture dialog's verdicts and the change report.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/bindings.h"

namespace {

// Checks the binding functions that need no window: editing a stored value, deciding which menu
// entries are enabled, judging a captured key, and wording the prompt and the change report. The
// table-driven tests label each failure with its input, so the row can be found. Key looks a name
// up with FindKey and returns a reference; for an unknown name it records a failure and falls back
// to the first table entry, so the caller still has a valid reference and the remaining rows run.
const KeyInfo& Key(const wchar_t* name) {
    const KeyInfo* key = FindKey(name);
    EXPECT_NE(key, nullptr) << name;
    return key ? *key : KeyTable()[0];
}

// Without the add flag the captured key becomes the whole binding. With it the key is appended,
// unless it is already bound or four keys are.
TEST(BindingWithKey, ReplacesOrAppends) {
    struct Case {
        const wchar_t* value;
        const wchar_t* key;
        bool add;
        const wchar_t* expected;
    };
    // The last row shows that old spellings are rewritten on an edit: ctrl and numpadmultiply come
    // back as Control and NumpadStar, followed by the new Z.
    const Case cases[] = {
        {L"Space, Q", L"W", false, L"W"},
        {L"Space, Q", L"Q", false, L"Q"},
        {L"", L"W", false, L"W"},
        {L"Space, Q", L"W", true, L"Space, Q, W"},
        {L"Space, Q, E", L"Q", true, L"Space, Q, E"},  // already bound: unchanged
        {L"", L"Return", true, L"Return"},
        {L"A, B, C", L"D", true, L"A, B, C, D"},
        {L"A, B, C, D", L"E", true, L"A, B, C, D"},  // never a fifth key
        {L"ctrl, numpadmultiply", L"Z", true, L"Control, NumpadStar, Z"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BindingWithKey(c.value, Key(c.key), c.add), c.expected) << c.value << " + " << c.key;
}

// Each flag depends on one condition: add on fewer than four keys, clear on a value that is not
// empty, default on a value that differs from the default.
TEST(BindingMenu, EntriesAndGraying) {
    struct Case {
        const wchar_t* value;
        const wchar_t* default_value;
        bool add, clear, reset;
        const wchar_t* default_text;
    };
    // In the row with four keys, the default's stored names Return and Control are shown as Enter
    // and Ctrl.
    const Case cases[] = {
        {L"Space", L"Space", true, true, false, L"Default (Space)"},
        {L"Q", L"Space", true, true, true, L"Default (Space)"},
        {L"", L"Space", true, false, true, L"Default (Space)"},
        {L"", L"", true, false, false, L"Default ((none))"},
        {L"A, B, C, D", L"Return, Control", false, true, true, L"Default (Enter, Ctrl)"},
        {L"A, B, C", L"A", true, true, true, L"Default (A)"},
        // Equal means the same characters: a different letter case is not the default.
        {L"space", L"Space", true, true, true, L"Default (Space)"},
    };
    for (const Case& c : cases) {
        const BindingMenuEntries e = BindingMenuFor(c.value, c.default_value);
        EXPECT_EQ(e.add_enabled, c.add) << c.value;
        EXPECT_EQ(e.clear_enabled, c.clear) << c.value;
        EXPECT_EQ(e.default_enabled, c.reset) << c.value;
        EXPECT_EQ(e.default_text, c.default_text) << c.value;
    }
}

// A key may be refused in two ways: one with a name is refused by that name when the scheme lacks
// it, any other by the general sentence.
TEST(CaptureVerdict, RefusesKeysOutsideTheTableOrTheScheme) {
    struct Case {
        unsigned vk;
        KeyScheme scheme;
        const wchar_t* accepted;  // key name, or null when refused
        const wchar_t* reason;
    };
    // The same code can go either way: 0x90 is refused under xbox but is NumLock under velmark,
    // and 0x6E is the reverse.
    const Case cases[] = {
        {'W', KeyScheme::xbox, L"W", L""},
        {'W', KeyScheme::velmark, L"W", L""},
        {0x90, KeyScheme::xbox, nullptr, L"Num Lock is not a key this game can use."},
        {0x91, KeyScheme::xbox, nullptr, L"Scroll Lock is not a key this game can use."},
        {0x2C, KeyScheme::xbox, nullptr, L"Print Screen is not a key this game can use."},
        {0x90, KeyScheme::velmark, L"NumLock", L""},
        {0x6E, KeyScheme::velmark, nullptr, L"Num . is not a key this game can use."},
        {0x6E, KeyScheme::xbox, L"NumpadDecimal", L""},
        {0x7C, KeyScheme::xbox, nullptr, L"That key cannot be used."},     // F13
        {0x7C, KeyScheme::velmark, nullptr, L"That key cannot be used."},  // F13
        {0x5B, KeyScheme::xbox, nullptr, L"That key cannot be used."},     // left Windows key
        {0x5B, KeyScheme::velmark, nullptr, L"That key cannot be used."},
        {0xA0, KeyScheme::xbox, nullptr, L"That key cannot be used."},  // left Shift code
        {0x12, KeyScheme::xbox, L"Alt", L""},
        {0x79, KeyScheme::velmark, L"F10", L""},
    };
    for (const Case& c : cases) {
        const CaptureVerdict v = JudgeCapturedKey(c.vk, c.scheme);
        if (c.accepted) {
            // Stops the test here because the next line reads through the pointer.
            ASSERT_NE(v.key, nullptr) << c.vk;
            EXPECT_EQ(v.key->name, c.accepted);
        } else {
            EXPECT_EQ(v.key, nullptr) << c.vk;
        }
        // Checked for accepted keys too, whose reason must be empty.
        EXPECT_EQ(v.reason, c.reason) << c.vk;
    }
}

// The reason of a refusal goes in front of the Esc hint, within the same paragraph.
TEST(CapturePrompt, FirstAndAfterARefusal) {
    EXPECT_EQ(CapturePrompt(L"Jump", L""), L"Press the key for Jump.\n\nEsc cancels.");
    EXPECT_EQ(CapturePrompt(L"Jump", L"That key cannot be used."),
              L"Press the key for Jump.\n\nThat key cannot be used. Esc cancels.");
}

TEST(BindingChangeText, NamesTheOtherSettingsTheKeyDrives) {
    const std::vector<BindingView> others = {{L"Fire", L"Q, Space"}, {L"Crouch", L"Control"}, {L"Use", L"Q"}};
    // Q stands in the lists of Fire and Use, so both are named, in the order of the vector.
    EXPECT_EQ(BindingChangeText(L"Jump", L"Q", &Key(L"Q"), others),
              L"Jump: Q   (Q also drives Fire, Use) (not saved yet)");
    // The binding also holds Space, which Fire uses, yet nothing is reported: the key just
    // captured is Return, and no other setting has it.
    EXPECT_EQ(BindingChangeText(L"Jump", L"Space, Return", &Key(L"Return"), others),
              L"Jump: Space, Enter (not saved yet)");
    // Clear and Default never report conflicts.
    EXPECT_EQ(BindingChangeText(L"Jump", L"Q", nullptr, others), L"Jump: Q (not saved yet)");
    // An empty binding is shown as (none).
    EXPECT_EQ(BindingChangeText(L"Jump", L"", nullptr, others), L"Jump: (none) (not saved yet)");
    // The captured key's display name, not its stored name.
    const std::vector<BindingView> star = {{L"Zoom", L"numpadmultiply"}};
    // Zoom stores the key under another spelling, so the match has to be made on the key and not
    // on the text.
    EXPECT_EQ(BindingChangeText(L"Aim", L"NumpadStar", &Key(L"NumpadStar"), star),
              L"Aim: Num *   (Num * also drives Zoom) (not saved yet)");
}

}  // namespace
