#pragma once

// The launcher's vocabulary for key bindings: the fixed table of keyboard keys,
// the text form of a binding value, and the fixed table of gamepad positions.
// Pure data and pure functions; no window code.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The key naming a game expects, from [keys] names= of the manifest chain.
enum class KeyScheme { xbox = 0, velmark = 1 };

// One keyboard key the launcher can name, bind and capture.
struct KeyInfo {
    std::uint32_t vk = 0;            // Windows virtual-key code: the key's identity
    std::wstring_view name;          // canonical name, what the user settings file stores
    std::wstring_view display_name;  // what every screen shows
    // Absent: an xbox game receives the canonical name. Empty: the key has no xbox
    // name and cannot be bound there. Set: an xbox game receives it, and it is also
    // read as an alias under either scheme.
    std::optional<std::wstring_view> xbox_name;
    bool velmark_usable = true;  // false: cannot be bound for a velmark game
};

// One position on the gamepad picture; its index in the pad table is also its bit
// in the pad state masks.
struct PadElement {
    std::wstring_view name;
    std::optional<std::wstring_view> caption;  // direction caption for d-pad and stick rows
};

inline constexpr std::size_t kKeyTableSize = 97;
inline constexpr std::size_t kPadTableSize = 26;
inline constexpr std::size_t kMaxBindingKeys = 4;

// A parsed binding: at most four distinct rows of the key table, in order of first
// appearance. The pointers point into KeyTable() and stay valid for the process.
using KeyBinding = std::vector<const KeyInfo*>;

// The 97 known keys in ascending VK order.
std::span<const KeyInfo> KeyTable();
// The 26 gamepad positions, index = bit number.
std::span<const PadElement> PadTable();

// First row whose name, display name or non-empty xbox name equals text, ignoring
// letter case; null when none does. No trimming.
const KeyInfo* FindKey(std::wstring_view text);
// The key row with this virtual-key code, or null.
const KeyInfo* FindKeyByVk(std::uint32_t vk);

// Reads a comma-separated binding value; unknown names, empty pieces, duplicates
// and keys beyond the fourth are dropped silently.
KeyBinding ParseKeys(std::wstring_view value);
// Stored form: canonical names joined by ", "; empty for an empty binding.
std::wstring FormatKeys(const KeyBinding& keys);
// Display names joined by ", ", or "(none)".
std::wstring DisplayKeys(std::wstring_view value);
// The binding in the game's own key naming, joined by ","; "none" when nothing remains.
std::wstring GameKeys(std::wstring_view value, KeyScheme scheme);
// Whether the key can be bound for a game with this scheme.
bool KeyUsableUnder(const KeyInfo& key, KeyScheme scheme);

// Index (0 to 25) of the pad row named exactly text (case-sensitive), else -1.
int FindPadElement(std::wstring_view text);
