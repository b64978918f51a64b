/*
 * Turns binding text into rows of a fixed key table and back into text for storage, the screen or
 * a game, and holds the fixed list of gamepad positions. ParseKeys splits the text and looks up
 * each piece with FindKey; DisplayKeys and GameKeys start from that parse, so they share its
 * limits on count and duplicates. FormatKeys takes an already parsed binding instead. Both tables
 * are compile-time constants and a row's address serves as the key's identity, so the functions
 * need no setup and no call order.
 */
#include "input/keys.h"

#include <array>
#include <cwctype>

#include "base/text.h"

namespace {

// The table is data: VK codes are written as numbers so this file needs no
// Windows header. Lookups walk it in this order and stop at the first match,
// which is why the order is fixed (ascending VK).
constexpr std::array<KeyInfo, kKeyTableSize> kKeys = {{
    {0x08, L"Backspace", L"Backspace", std::nullopt, true},
    {0x09, L"Tab", L"Tab", std::nullopt, true},
    {0x0D, L"Return", L"Enter", std::nullopt, true},
    {0x10, L"Shift", L"Shift", std::nullopt, true},
    {0x11, L"Control", L"Ctrl", std::nullopt, true},
    {0x12, L"Alt", L"Alt", std::nullopt, true},
    {0x13, L"Pause", L"Pause", std::nullopt, true},
    {0x14, L"CapsLock", L"Caps Lock", std::nullopt, true},
    {0x1B, L"Escape", L"Esc", std::nullopt, true},
    {0x20, L"Space", L"Space", std::nullopt, true},
    {0x21, L"PageUp", L"Page Up", std::nullopt, true},
    {0x22, L"PageDown", L"Page Down", std::nullopt, true},
    {0x23, L"End", L"End", std::nullopt, true},
    {0x24, L"Home", L"Home", std::nullopt, true},
    {0x25, L"Left", L"Left arrow", std::nullopt, true},
    {0x26, L"Up", L"Up arrow", std::nullopt, true},
    {0x27, L"Right", L"Right arrow", std::nullopt, true},
    {0x28, L"Down", L"Down arrow", std::nullopt, true},
    {0x2C, L"PrintScreen", L"Print Screen", L"", true},
    {0x2D, L"Insert", L"Insert", std::nullopt, true},
    {0x2E, L"Delete", L"Delete", std::nullopt, true},
    {0x30, L"0", L"0", std::nullopt, true},
    {0x31, L"1", L"1", std::nullopt, true},
    {0x32, L"2", L"2", std::nullopt, true},
    {0x33, L"3", L"3", std::nullopt, true},
    {0x34, L"4", L"4", std::nullopt, true},
    {0x35, L"5", L"5", std::nullopt, true},
    {0x36, L"6", L"6", std::nullopt, true},
    {0x37, L"7", L"7", std::nullopt, true},
    {0x38, L"8", L"8", std::nullopt, true},
    {0x39, L"9", L"9", std::nullopt, true},
    {0x41, L"A", L"A", std::nullopt, true},
    {0x42, L"B", L"B", std::nullopt, true},
    {0x43, L"C", L"C", std::nullopt, true},
    {0x44, L"D", L"D", std::nullopt, true},
    {0x45, L"E", L"E", std::nullopt, true},
    {0x46, L"F", L"F", std::nullopt, true},
    {0x47, L"G", L"G", std::nullopt, true},
    {0x48, L"H", L"H", std::nullopt, true},
    {0x49, L"I", L"I", std::nullopt, true},
    {0x4A, L"J", L"J", std::nullopt, true},
    {0x4B, L"K", L"K", std::nullopt, true},
    {0x4C, L"L", L"L", std::nullopt, true},
    {0x4D, L"M", L"M", std::nullopt, true},
    {0x4E, L"N", L"N", std::nullopt, true},
    {0x4F, L"O", L"O", std::nullopt, true},
    {0x50, L"P", L"P", std::nullopt, true},
    {0x51, L"Q", L"Q", std::nullopt, true},
    {0x52, L"R", L"R", std::nullopt, true},
    {0x53, L"S", L"S", std::nullopt, true},
    {0x54, L"T", L"T", std::nullopt, true},
    {0x55, L"U", L"U", std::nullopt, true},
    {0x56, L"V", L"V", std::nullopt, true},
    {0x57, L"W", L"W", std::nullopt, true},
    {0x58, L"X", L"X", std::nullopt, true},
    {0x59, L"Y", L"Y", std::nullopt, true},
    {0x5A, L"Z", L"Z", std::nullopt, true},
    {0x60, L"Numpad0", L"Num 0", std::nullopt, true},
    {0x61, L"Numpad1", L"Num 1", std::nullopt, true},
    {0x62, L"Numpad2", L"Num 2", std::nullopt, true},
    {0x63, L"Numpad3", L"Num 3", std::nullopt, true},
    {0x64, L"Numpad4", L"Num 4", std::nullopt, true},
    {0x65, L"Numpad5", L"Num 5", std::nullopt, true},
    {0x66, L"Numpad6", L"Num 6", std::nullopt, true},
    {0x67, L"Numpad7", L"Num 7", std::nullopt, true},
    {0x68, L"Numpad8", L"Num 8", std::nullopt, true},
    {0x69, L"Numpad9", L"Num 9", std::nullopt, true},
    {0x6A, L"NumpadStar", L"Num *", L"numpadmultiply", true},
    {0x6B, L"NumpadPlus", L"Num +", L"numpadadd", true},
    {0x6D, L"NumpadMinus", L"Num -", L"numpadsubtract", true},
    {0x6E, L"NumpadDecimal", L"Num .", L"numpaddecimal", false},
    {0x6F, L"NumpadSlash", L"Num /", L"numpaddivide", true},
    {0x70, L"F1", L"F1", std::nullopt, true},
    {0x71, L"F2", L"F2", std::nullopt, true},
    {0x72, L"F3", L"F3", std::nullopt, true},
    {0x73, L"F4", L"F4", std::nullopt, true},
    {0x74, L"F5", L"F5", std::nullopt, true},
    {0x75, L"F6", L"F6", std::nullopt, true},
    {0x76, L"F7", L"F7", std::nullopt, true},
    {0x77, L"F8", L"F8", std::nullopt, true},
    {0x78, L"F9", L"F9", std::nullopt, true},
    {0x79, L"F10", L"F10", std::nullopt, true},
    {0x7A, L"F11", L"F11", std::nullopt, true},
    {0x7B, L"F12", L"F12", std::nullopt, true},
    {0x90, L"NumLock", L"Num Lock", L"", true},
    {0x91, L"ScrollLock", L"Scroll Lock", L"", true},
    {0xBA, L"Semicolon", L";", std::nullopt, true},
    {0xBB, L"Plus", L"=", L"equals", true},
    {0xBC, L"Comma", L",", std::nullopt, true},
    {0xBD, L"Minus", L"-", std::nullopt, true},
    {0xBE, L"Period", L".", std::nullopt, true},
    {0xBF, L"Slash", L"/", std::nullopt, true},
    {0xC0, L"Backtick", L"`", L"grave", true},
    {0xDB, L"LBracket", L"[", L"leftbracket", true},
    {0xDC, L"Backslash", L"\\", std::nullopt, true},
    {0xDD, L"RBracket", L"]", L"rightbracket", true},
    {0xDE, L"Quote", L"'", std::nullopt, true},
}};

// Row order is part of the data: the index is the bit in the pad masks, and the layout code
// derives a screen cell from it. Rows 8 to 23 must stay in fours, ordered up, left, right, down,
// with y, x, b, a in the same cell order. For example, a is row 19 and so bit 19.
constexpr std::array<PadElement, kPadTableSize> kPad = {{
    {L"left_trigger", std::nullopt},
    {L"left_bumper", std::nullopt},
    {L"white", std::nullopt},
    {L"back", std::nullopt},
    {L"start", std::nullopt},
    {L"right_bumper", std::nullopt},
    {L"black", std::nullopt},
    {L"right_trigger", std::nullopt},
    {L"dpad_up", L"Up"},
    {L"dpad_left", L"Left"},
    {L"dpad_right", L"Right"},
    {L"dpad_down", L"Down"},
    {L"left_stick_up", L"Up"},
    {L"left_stick_left", L"Left"},
    {L"left_stick_right", L"Right"},
    {L"left_stick_down", L"Down"},
    {L"y", std::nullopt},
    {L"x", std::nullopt},
    {L"b", std::nullopt},
    {L"a", std::nullopt},
    {L"right_stick_up", L"Up"},
    {L"right_stick_left", L"Left"},
    {L"right_stick_right", L"Right"},
    {L"right_stick_down", L"Down"},
    {L"left_stick_click", std::nullopt},
    {L"right_stick_click", std::nullopt},
}};

// The comparison is strict, so a repeated code fails too. So does a table shorter than
// kKeyTableSize: the rows left over would have vk 0, below the code before them.
constexpr bool AscendingVk() {
    for (std::size_t i = 1; i < kKeys.size(); ++i) {
        if (kKeys[i - 1].vk >= kKeys[i].vk)
            return false;
    }
    return true;
}
static_assert(AscendingVk(), "the key table must stay in ascending VK order");

// Case is folded one wide character at a time under the current C locale, which is enough for the
// table's ASCII names.
bool EqualNoCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    }
    return true;
}

// The text is copied into the result, so the views need to stay valid only until this returns.
std::wstring Join(const std::vector<std::wstring_view>& parts, std::wstring_view separator) {
    std::wstring out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += parts[i];
    }
    return out;
}

}  // namespace

std::span<const KeyInfo> KeyTable() {
    return kKeys;
}

std::span<const PadElement> PadTable() {
    return kPad;
}

// Tries all the names of one row before moving on, so the earliest row wins whichever name
// matched. "NumpadStar", "Num *" and "numpadmultiply" all lead to row 0x6A.
const KeyInfo* FindKey(std::wstring_view text) {
    for (const KeyInfo& key : kKeys) {
        if (EqualNoCase(text, key.name) || EqualNoCase(text, key.display_name))
            return &key;
        // An absent xbox name must be ruled out before it is dereferenced, and an empty one must
        // not count, or empty text would match that row.
        if (key.xbox_name && !key.xbox_name->empty() && EqualNoCase(text, *key.xbox_name))
            return &key;
    }
    return nullptr;
}

const KeyInfo* FindKeyByVk(std::uint32_t vk) {
    for (const KeyInfo& key : kKeys) {
        if (key.vk == vk)
            return &key;
    }
    return nullptr;
}

KeyBinding ParseKeys(std::wstring_view value) {
    KeyBinding keys;
    // A comma separates even where it is meant as a key, so the Comma key is read here by its
    // canonical name and not by its display name.
    for (const std::wstring& piece : Split(std::wstring(value), L',')) {
        const KeyInfo* key = FindKey(Trim(piece));
        if (!key || keys.size() >= kMaxBindingKeys)
            continue;
        // Comparing addresses is enough because FindKey returns pointers into the one table.
        // "enter, Return, A" gives two keys: the first two pieces reach the same row, by display
        // name and by canonical name.
        bool seen = false;
        for (const KeyInfo* k : keys)
            seen = seen || k == key;
        if (!seen)
            keys.push_back(key);
    }
    return keys;
}

// ParseKeys reads the result back to the same keys in the same order, as long as the binding
// itself came from ParseKeys. The pointers must not be null.
std::wstring FormatKeys(const KeyBinding& keys) {
    std::vector<std::wstring_view> names;
    for (const KeyInfo* key : keys)
        names.push_back(key->name);
    return Join(names, L", ");
}

// Parsing first means the screen lists just the keys that count: "enter, foo, PageUp" becomes
// "Enter, Page Up".
std::wstring DisplayKeys(std::wstring_view value) {
    std::vector<std::wstring_view> names;
    for (const KeyInfo* key : ParseKeys(value))
        names.push_back(key->display_name);
    if (names.empty())
        return L"(none)";
    return Join(names, L", ");
}

// Each scheme is judged by its own field, so a key can be usable under one and not the other:
// NumpadDecimal has an xbox name, but its velmark flag is false.
bool KeyUsableUnder(const KeyInfo& key, KeyScheme scheme) {
    if (scheme == KeyScheme::velmark)
        return key.velmark_usable;
    return !key.xbox_name || !key.xbox_name->empty();
}

std::wstring GameKeys(std::wstring_view value, KeyScheme scheme) {
    std::vector<std::wstring_view> names;
    for (const KeyInfo* key : ParseKeys(value)) {
        // The limit of four was applied during parsing, so an unusable key still takes a place.
        // Under velmark, "NumpadDecimal, A, B, C, D" parses to its first four keys and comes out
        // as "A,B,C".
        if (!KeyUsableUnder(*key, scheme))
            continue;
        // An xbox name seen here is not empty, since KeyUsableUnder has just turned such keys
        // away. "Num *" becomes "numpadmultiply" under xbox and "NumpadStar" under velmark.
        if (scheme == KeyScheme::xbox && key->xbox_name) {
            names.push_back(*key->xbox_name);
        } else {
            names.push_back(key->name);
        }
    }
    if (names.empty())
        return L"none";
    return Join(names, L",");
}

// The result doubles as a bit number, so callers must rule out -1 before shifting by it.
int FindPadElement(std::wstring_view text) {
    for (std::size_t i = 0; i < kPad.size(); ++i) {
        if (kPad[i].name == text)
            return static_cast<int>(i);
    }
    return -1;
}
