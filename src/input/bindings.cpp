/*
 * Works out what an edit does to a binding and words the result, without touching a window or the
 * stored setting. Values come in as text, are parsed into lists of KeyInfo pointers where keys
 * matter, and BindingWithKey formats the list back to text. Callers store the result themselves.
 */
#include "input/bindings.h"

#include <algorithm>

namespace {

bool Holds(const KeyBinding& keys, const KeyInfo& key) {
    // Compares addresses, not contents, so key must be the very object that ParseKeys puts in its
    // list.
    return std::find(keys.begin(), keys.end(), &key) != keys.end();
}

}  // namespace

std::wstring BindingWithKey(std::wstring_view value, const KeyInfo& key, bool add) {
    // Starting from an empty list is what makes a capture replace the binding. When adding, a
    // duplicate key or a full list leaves the keys as they were.
    KeyBinding keys = add ? ParseKeys(value) : KeyBinding{};
    if (!Holds(keys, key) && keys.size() < kMaxBindingKeys)
        keys.push_back(&key);
    return FormatKeys(keys);
}

bool CanAddKey(std::wstring_view value) {
    return ParseKeys(value).size() < kMaxBindingKeys;
}

BindingMenuEntries BindingMenuFor(std::wstring_view value, std::wstring_view default_value) {
    BindingMenuEntries entries;
    entries.add_enabled = CanAddKey(value);
    entries.clear_enabled = !value.empty();
    // The stored texts are compared, not the parsed keys.
    entries.default_enabled = value != default_value;
    entries.default_text = L"Default (" + DisplayKeys(default_value) + L")";
    return entries;
}

CaptureVerdict JudgeCapturedKey(unsigned vk, KeyScheme scheme) {
    CaptureVerdict verdict;
    const KeyInfo* key = FindKeyByVk(vk);
    if (!key)
        verdict.reason = L"That key cannot be used.";
    else if (!KeyUsableUnder(*key, scheme))
        verdict.reason = std::wstring(key->display_name) + L" is not a key this game can use.";
    else
        verdict.key = key;
    return verdict;
}

std::wstring CapturePrompt(std::wstring_view label, std::wstring_view reason) {
    std::wstring text = L"Press the key for " + std::wstring(label) + L".\n\n";
    if (!reason.empty())
        text += std::wstring(reason) + L" ";
    return text + L"Esc cancels.";
}

std::wstring BindingChangeText(std::wstring_view label, std::wstring_view value, const KeyInfo* captured,
                               std::span<const BindingView> others) {
    std::wstring text = std::wstring(label) + L": " + DisplayKeys(value);
    // Without a captured key, as after Clear or Default, no overlap is looked for. When settings
    // "Dive" and "Roll" both hold the key, drives becomes "Dive, Roll".
    if (captured) {
        std::wstring drives;
        for (const BindingView& other : others) {
            if (!Holds(ParseKeys(other.value), *captured))
                continue;
            if (!drives.empty())
                drives += L", ";
            drives += other.label;
        }
        if (!drives.empty())
            text += L"   (" + std::wstring(captured->display_name) + L" also drives " + drives + L")";
    }
    return text + L" (not saved yet)";
}
