#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct Manifest;

enum class SettingType { Bool = 0, Choice = 1, Int = 2, Text = 3, Key = 4 };

struct ChoiceItem {
    std::wstring value;  // stored and passed to the game; may be empty
    std::wstring label;  // shown to the user
};

// The choice list that applies while the filter setting has filter_value (lower case).
struct FilteredChoices {
    std::wstring filter_value;
    std::vector<ChoiceItem> items;
};

// One [setting.NAME] block as merged over the inheritance chain.
struct RawSetting {
    std::wstring name;                             // letter case of the first definition
    std::map<std::wstring, std::wstring> entries;  // lower-cased key -> value, ordered by key
    std::wstring source;                           // full path of the file that defined it first
};

struct SettingDef {
    std::wstring name;
    std::wstring group = L"General";
    std::wstring label;
    std::wstring help;
    std::wstring env;
    std::wstring arg;
    std::wstring default_value;  // the block's default=, normalised for bool, key and filtered choices
    std::wstring on;             // bool only
    std::wstring off;            // bool only
    SettingType type = SettingType::Text;
    std::vector<ChoiceItem> choices;                // choice only: the current list
    std::int32_t min = INT32_MIN;                   // int only
    std::int32_t max = INT32_MAX;                   // int only
    std::int32_t max_length = 0;                    // text only; 0 = no limit
    bool allow_empty = false;                       // int only
    std::wstring filter;                            // choice only: name of the setting that selects the list
    std::vector<FilteredChoices> filtered_choices;  // in key order
    std::map<std::wstring, std::wstring> filtered_defaults;  // filter value -> default
    bool launch_none = false;                                // launch=none: never passed to the game
    std::wstring value;                                      // current value
    std::wstring pad;             // key only, lower case: the gamepad element of this binding
    std::int32_t pad_index = -1;  // key only: that element's place on the gamepad picture, or -1
};

// Turns a merged block into a validated setting. On failure `error` holds the one message.
bool BuildSettingDef(const RawSetting& raw, SettingDef& out, std::wstring& error);
// "value:label|value|..." -> items; a missing label is the value, or "(default)" when both are empty.
std::vector<ChoiceItem> ParseChoices(const std::wstring& text);
// Picks the choice list of `setting` from the current value of its filter setting and keeps
// the value when it is in that list; otherwise takes the list's default. Never fails.
void ResolveFilter(Manifest& manifest, SettingDef& setting);
void ResolveAllFilters(Manifest& manifest);
// Load-time rule for filtered choices: each filter setting's value becomes its default, and
// the filtered setting's default becomes the default of the list that default selects.
// Fails when a filter= names no setting (exact, case-sensitive match).
bool ApplyLoadTimeFilters(Manifest& manifest, std::wstring& error);
