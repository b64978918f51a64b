/*
 * Turns the text entries of merged manifest blocks into typed settings, and keeps choice lists
 * that depend on another setting in step with it. BuildSettingDef handles one block at a time and
 * hands the part that depends on the type to a helper. A filter names another setting, so it is
 * looked up only later, among the finished manifest.settings. ApplyLoadTimeFilters settles lists
 * and defaults there and overwrites values, so it belongs before LoadUserSettings puts the stored
 * values in. ResolveFilter and ResolveAllFilters then follow the current values.
 */
#include "manifest/settings.h"

#include "base/text.h"
#include "input/keys.h"
#include "manifest/ini.h"
#include "manifest/manifest.h"

namespace {

// The fallback stands in for a missing key only: a key present with an empty value gives the empty
// text. Keys must be asked for in lower case, as the map holds them.
std::wstring Entry(const RawSetting& raw, const std::wstring& key, const std::wstring& fallback = {}) {
    auto found = raw.entries.find(key);
    return found == raw.entries.end() ? fallback : found->second;
}

// An unknown type name is no error; it ends up as Text.
SettingType TypeFromText(const std::wstring& text) {
    std::wstring lower = ToLower(text);
    if (lower == L"bool")
        return SettingType::Bool;
    if (lower == L"choice")
        return SettingType::Choice;
    if (lower == L"int")
        return SettingType::Int;
    if (lower == L"key")
        return SettingType::Key;
    return SettingType::Text;
}

bool BuildKeySetting(const RawSetting& raw, const std::wstring& prefix, SettingDef& def,
                     std::wstring& error) {
    // Names are checked before ParseKeys runs, so that the message can quote the bad one. Blank
    // pieces are passed over: in "A,,B" only A and B are looked up.
    for (const std::wstring& piece : Split(def.default_value, L',')) {
        std::wstring name = Trim(piece);
        if (name.empty())
            continue;
        if (FindKey(name) == nullptr) {
            error = prefix + L" default= names a key the launcher does not know: " + name;
            return false;
        }
    }
    // LoadUserSettings makes the same round trip with stored bindings, so both come out in one
    // spelling.
    def.default_value = FormatKeys(ParseKeys(def.default_value));
    def.pad = ToLower(Entry(raw, L"pad"));
    def.pad_index = FindPadElement(def.pad);
    return true;
}

// The words for on and off depend on where the value goes: with arg= they are "true" and "false",
// else "1" and empty text, unless the block sets its own. A default of 1, 0, true or false is
// translated into them, so an env-only setting with default=TRUE gets "1". Another non-empty
// default stays as written.
void BuildBoolSetting(const RawSetting& raw, SettingDef& def) {
    bool has_arg = !def.arg.empty();
    def.on = Entry(raw, L"on", has_arg ? L"true" : L"1");
    def.off = Entry(raw, L"off", has_arg ? L"false" : L"");
    std::wstring lower = ToLower(def.default_value);
    if (def.default_value.empty())
        def.default_value = def.off;
    else if (def.default_value == L"1" || lower == L"true")
        def.default_value = def.on;
    else if (def.default_value == L"0" || lower == L"false")
        def.default_value = def.off;
}

bool BuildChoiceSetting(const RawSetting& raw, const std::wstring& prefix, SettingDef& def,
                        std::wstring& error) {
    def.filter = Entry(raw, L"filter");
    if (!def.filter.empty()) {
        const std::wstring choices_prefix = L"choices.";
        const std::wstring default_prefix = L"default.";
        // Entries come in key order with lower-case keys, so "choices.easy" gives the filter value
        // "easy", and the first list, which PickFilteredList falls back on, is the one with the
        // lowest key, not the one written first.
        for (const auto& [key, value] : raw.entries) {
            if (StartsWith(key, choices_prefix))
                def.filtered_choices.push_back({key.substr(choices_prefix.size()), ParseChoices(value)});
            else if (StartsWith(key, default_prefix))
                def.filtered_defaults[key.substr(default_prefix.size())] = value;
        }
        if (!def.filtered_choices.empty())
            def.choices = def.filtered_choices.front().items;
    } else {
        std::wstring choices = Entry(raw, L"choices");
        // ParseChoices makes one "(default)" item even of empty text, so without this test the
        // check for missing choices below would not fire.
        if (!choices.empty())
            def.choices = ParseChoices(choices);
    }
    if (def.choices.empty()) {
        error = prefix + L" has type=choice but no choices= (or choices.<value>= with filter=)";
        return false;
    }
    return true;
}

void BuildIntSetting(const RawSetting& raw, SettingDef& def) {
    std::wstring min = Entry(raw, L"min");
    std::wstring max = Entry(raw, L"max");
    // Missing limits must be skipped: ParseInt32 would read them as 0 instead of leaving the full
    // 32-bit range.
    if (!min.empty())
        def.min = ParseInt32(min);
    if (!max.empty())
        def.max = ParseInt32(max);
    def.allow_empty = Entry(raw, L"allow_empty", L"0") == L"1";
}

const SettingDef* FindSettingExact(const Manifest& manifest, const std::wstring& name) {
    for (const SettingDef& setting : manifest.settings)
        if (setting.name == name)
            return &setting;
    return nullptr;
}

// The filtered list that matches the filter setting's current value, else the first one.
const FilteredChoices* PickFilteredList(const SettingDef& setting, const SettingDef& filter_setting) {
    // Null comes back only for a setting without lists; both callers test for it.
    if (setting.filtered_choices.empty())
        return nullptr;
    std::wstring wanted = ToLower(filter_setting.value);
    for (const FilteredChoices& list : setting.filtered_choices)
        if (list.filter_value == wanted)
            return &list;
    return &setting.filtered_choices.front();
}

// A default.<value>= entry wins without a check that the list holds it; otherwise the first item
// is taken.
std::wstring ListDefault(const SettingDef& setting, const FilteredChoices& list) {
    auto found = setting.filtered_defaults.find(list.filter_value);
    if (found != setting.filtered_defaults.end())
        return found->second;
    return list.items.empty() ? std::wstring() : list.items.front().value;
}

}  // namespace

bool BuildSettingDef(const RawSetting& raw, SettingDef& out, std::wstring& error) {
    const std::wstring prefix = L"[setting." + raw.name + L"]";
    // Built in a local, so `out` keeps its old content on failure.
    SettingDef def;
    def.name = raw.name;
    def.group = Entry(raw, L"group", L"General");
    def.label = Entry(raw, L"label", raw.name);
    def.help = Entry(raw, L"help");
    def.env = Entry(raw, L"env");
    def.arg = Entry(raw, L"arg");
    def.default_value = Entry(raw, L"default");
    def.launch_none = ToLower(Entry(raw, L"launch")) == L"none";
    def.type = TypeFromText(Entry(raw, L"type", L"text"));

    switch (def.type) {
        case SettingType::Key:
            if (!BuildKeySetting(raw, prefix, def, error))
                return false;
            break;
        case SettingType::Bool:
            BuildBoolSetting(raw, def);
            break;
        case SettingType::Choice:
            if (!BuildChoiceSetting(raw, prefix, def, error))
                return false;
            break;
        case SettingType::Int:
            BuildIntSetting(raw, def);
            break;
        case SettingType::Text:
            // A missing max_length reads as 0, and negative numbers are brought to 0 too, meaning
            // no limit.
            def.max_length = ParseInt32(Entry(raw, L"max_length"));
            if (def.max_length < 1)
                def.max_length = 0;
            break;
    }

    if (def.env.empty() && def.arg.empty() && !def.launch_none) {
        error = prefix + L" needs env=, arg= or launch=none (from " + raw.source + L")";
        return false;
    }
    out = std::move(def);
    return true;
}

// Only the first colon splits, so "a:b:c" is value "a" with label "b:c". "low:Low|high||:Off"
// gives low/Low, high/high, an empty value labelled "(default)" and an empty value labelled "Off".
std::vector<ChoiceItem> ParseChoices(const std::wstring& text) {
    std::vector<ChoiceItem> items;
    for (const std::wstring& piece : Split(text, L'|')) {
        ChoiceItem item;
        std::size_t colon = piece.find(L':');
        if (colon == std::wstring::npos) {
            item.value = Trim(piece);
            item.label = item.value;
        } else {
            item.value = Trim(piece.substr(0, colon));
            item.label = Trim(piece.substr(colon + 1));
        }
        if (item.label.empty())
            item.label = item.value.empty() ? L"(default)" : item.value;
        items.push_back(std::move(item));
    }
    return items;
}

void ResolveFilter(Manifest& manifest, SettingDef& setting) {
    const SettingDef* filter_setting = FindSettingExact(manifest, setting.filter);
    if (filter_setting == nullptr)
        return;
    const FilteredChoices* list = PickFilteredList(setting, *filter_setting);
    if (list == nullptr)
        return;
    setting.choices = list->items;
    for (const ChoiceItem& item : setting.choices)
        if (item.value == setting.value)
            return;
    setting.value = ListDefault(setting, *list);
}

// One pass in manifest order: a filter setting that is itself filtered has its new value ready
// only for the settings after it.
void ResolveAllFilters(Manifest& manifest) {
    for (SettingDef& setting : manifest.settings)
        if (!setting.filter.empty())
            ResolveFilter(manifest, setting);
}

bool ApplyLoadTimeFilters(Manifest& manifest, std::wstring& error) {
    for (SettingDef& setting : manifest.settings) {
        if (setting.filter.empty())
            continue;
        SettingDef* filter_setting = nullptr;
        for (SettingDef& candidate : manifest.settings)
            if (candidate.name == setting.filter) {
                filter_setting = &candidate;
                break;
            }
        if (filter_setting == nullptr) {
            error = L"[setting." + setting.name + L"] filter=" + setting.filter + L" names no setting";
            return false;
        }
        // PickFilteredList reads the value, so the default is put there first. If a later setting
        // fails, the ones handled so far keep their changes.
        filter_setting->value = filter_setting->default_value;
        // The default comes from the list itself, not from whatever value the setting holds
        // now: an empty item in the list must not hide the list's default.
        const FilteredChoices* list = PickFilteredList(setting, *filter_setting);
        if (list == nullptr)
            continue;
        setting.choices = list->items;
        setting.value = ListDefault(setting, *list);
        // LoadUserSettings takes default_value when nothing is stored, so it has to carry the
        // list's default as well.
        setting.default_value = setting.value;
    }
    return true;
}
