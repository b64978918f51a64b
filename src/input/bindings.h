#pragma once

// Edits of a binding value and the texts that describe them: what a captured key does to
// a binding, which menu entries apply, why the capture dialog refuses a key, and the status
// line after a change. Pure functions; the dialog and the menu build on them.

#include <span>
#include <string>
#include <string_view>

#include "input/keys.h"

// The binding value after capturing `key`: add false leaves the key alone, add true appends
// it unless it is already bound. Stored form.
std::wstring BindingWithKey(std::wstring_view value, const KeyInfo& key, bool add);

// Whether "Add another key…" applies: the binding holds fewer than four keys.
bool CanAddKey(std::wstring_view value);

// The entries of the binding menu, by command id.
enum BindingMenuId : unsigned { kMenuChange = 1, kMenuAdd = 2, kMenuClear = 3, kMenuDefault = 4 };

struct BindingMenuEntries {
    bool add_enabled = true;
    bool clear_enabled = true;
    bool default_enabled = true;
    std::wstring default_text;  // "Default (" + shown default + ")"
};
BindingMenuEntries BindingMenuFor(std::wstring_view value, std::wstring_view default_value);

// What the capture dialog makes of a pressed virtual-key code.
struct CaptureVerdict {
    const KeyInfo* key = nullptr;  // the accepted key, or null when refused
    std::wstring reason;           // why it was refused; empty when accepted
};
CaptureVerdict JudgeCapturedKey(unsigned vk, KeyScheme scheme);

// The capture dialog's message; `reason` empty for the first prompt.
std::wstring CapturePrompt(std::wstring_view label, std::wstring_view reason);

// Another key setting, as the change report sees it.
struct BindingView {
    std::wstring_view label;
    std::wstring_view value;
};

// The status line after a binding changed to `value`. With a captured key, names every
// setting in `others` (in order) that the key also drives.
std::wstring BindingChangeText(std::wstring_view label, std::wstring_view value, const KeyInfo* captured,
                               std::span<const BindingView> others);
