/*
 * Checks how one [setting.*] section of a launcher manifest becomes a SettingDef, and how a choice
 * list that depends on another setting is picked. The BuildSettingDef tests put a RawSetting
 * together in memory from a map of keys and pass it on, mostly through the Build helper, which
 * expects success; the cases that must be refused call BuildSettingDef directly. The ResolveFilter
 * tests make a Manifest by hand instead, change the values of its two settings, and look at the
 * choices and value left in the dependent one.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "manifest/manifest.h"
#include "manifest/settings.h"

namespace {

// The path stands for the file the section came from. MessagesInCheckOrder expects this same path
// at the end of the missing env=/arg= message, so the two must change together.
RawSetting Raw(const std::wstring& name, std::map<std::wstring, std::wstring> entries) {
    return RawSetting{name, std::move(entries), L"C:\\games\\schema.ini"};
}

// A refused section is reported with its message but does not stop the test, so the caller goes on
// with whatever def holds by then.
SettingDef Build(const RawSetting& raw) {
    SettingDef def;
    std::wstring error;
    EXPECT_TRUE(BuildSettingDef(raw, def, error)) << std::string(error.begin(), error.end());
    return def;
}

// Cuts each wide character down to a char. That is enough for failure messages, as the texts in
// these tests are ASCII, but it is no real conversion.
std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

TEST(BuildSettingDef, TextSettingDefaults) {
    // env= is there because a setting with none of env=, arg= and launch=none is refused.
    SettingDef def = Build(Raw(L"Foo", {{L"env", L"GAME_FOO"}}));
    EXPECT_EQ(def.name, L"Foo");
    EXPECT_EQ(def.type, SettingType::Text);
    EXPECT_EQ(def.group, L"General");
    // Without label= the label falls back to the section's name.
    EXPECT_EQ(def.label, L"Foo");
    EXPECT_EQ(def.help, L"");
    EXPECT_EQ(def.env, L"GAME_FOO");
    EXPECT_EQ(def.arg, L"");
    EXPECT_EQ(def.default_value, L"");
    EXPECT_EQ(def.value, L"");
    EXPECT_EQ(def.max_length, 0);
    EXPECT_FALSE(def.launch_none);
    EXPECT_TRUE(def.choices.empty());
    // Unset bounds are the widest int32 range rather than 0, so comparing a number with them needs
    // no separate flag for "not given".
    EXPECT_EQ(def.min, INT32_MIN);
    EXPECT_EQ(def.max, INT32_MAX);
    EXPECT_EQ(def.pad, L"");
    EXPECT_EQ(def.pad_index, -1);

    def = Build(Raw(L"Foo", {{L"env", L"E"},
                             {L"group", L"Video"},
                             {L"label", L"Nice foo"},
                             {L"help", L"Some help"},
                             {L"arg", L"--foo={value}"},
                             {L"default", L"Abc"},
                             {L"filter", L"Other"}}));
    EXPECT_EQ(def.group, L"Video");
    EXPECT_EQ(def.label, L"Nice foo");
    EXPECT_EQ(def.help, L"Some help");
    EXPECT_EQ(def.arg, L"--foo={value}");
    EXPECT_EQ(def.default_value, L"Abc");
    EXPECT_EQ(def.filter, L"");  // only choice settings have a filter
}

TEST(BuildSettingDef, TypeWords) {
    // Type words match in any letter case. A word that is not known, such as slider, or an empty
    // one gives a text setting rather than an error.
    const std::pair<std::wstring, SettingType> cases[] = {
        {L"bool", SettingType::Bool},   {L"BOOL", SettingType::Bool}, {L"Choice", SettingType::Choice},
        {L"int", SettingType::Int},     {L"key", SettingType::Key},   {L"text", SettingType::Text},
        {L"slider", SettingType::Text}, {L"", SettingType::Text},
    };
    for (const auto& [word, type] : cases) {
        // choices= is for the Choice case, which is refused without a list. The other types build
        // with it present all the same.
        SettingDef def = Build(Raw(L"S", {{L"env", L"E"}, {L"type", word}, {L"choices", L"a"}}));
        EXPECT_EQ(def.type, type) << Narrow(word);
    }
}

TEST(BuildSettingDef, BoolTextsAndDefaults) {
    // The on and off texts depend on how the value is passed: true and false with arg=, 1 and
    // empty with env=. on= and off= replace them, and an off= that is present but empty counts as
    // given. A default of 1 or true becomes the on text; 0, false or no default becomes the off
    // text; other text such as maybe stays as written. So env= with on=yes and default=1 ends with
    // the default yes, not 1.
    const struct {
        std::map<std::wstring, std::wstring> entries;
        const wchar_t* on;
        const wchar_t* off;
        const wchar_t* default_value;
    } cases[] = {
        {{{L"arg", L"--vsync={value}"}}, L"true", L"false", L"false"},
        {{{L"env", L"VSYNC"}, {L"default", L"true"}}, L"1", L"", L"1"},
        {{{L"env", L"VSYNC"}, {L"default", L"TRUE"}}, L"1", L"", L"1"},
        {{{L"env", L"VSYNC"}, {L"default", L"0"}}, L"1", L"", L""},
        {{{L"env", L"VSYNC"}, {L"default", L"False"}}, L"1", L"", L""},
        {{{L"env", L"VSYNC"}}, L"1", L"", L""},
        {{{L"env", L"VSYNC"}, {L"on", L"yes"}, {L"default", L"1"}}, L"yes", L"", L"yes"},
        {{{L"env", L"VSYNC"}, {L"on", L"yes"}, {L"off", L"no"}}, L"yes", L"no", L"no"},
        {{{L"env", L"VSYNC"}, {L"default", L"maybe"}}, L"1", L"", L"maybe"},
        {{{L"arg", L"-v"}, {L"default", L"1"}}, L"true", L"false", L"true"},
        {{{L"arg", L"-v"}, {L"off", L""}, {L"default", L"0"}}, L"true", L"", L""},
    };
    for (const auto& c : cases) {
        // Copied because the table is const and type=bool is added to every row here.
        std::map<std::wstring, std::wstring> entries = c.entries;
        entries[L"type"] = L"bool";
        SettingDef def = Build(Raw(L"VSync", entries));
        EXPECT_EQ(def.type, SettingType::Bool);
        EXPECT_EQ(def.on, c.on) << Narrow(c.default_value);
        EXPECT_EQ(def.off, c.off) << Narrow(c.default_value);
        EXPECT_EQ(def.default_value, c.default_value);
    }
}

TEST(ParseChoices, ValuesAndLabels) {
    // Items are split at | and each item at its first colon, so a label may hold colons: t:a:b is
    // the value t with the label a:b. Spaces around both parts are trimmed. A missing or empty
    // label falls back to the value, or to (default) if the value is empty as well. Empty items
    // are kept, so x||y gives three items and an empty text gives one, not none.
    const struct {
        const wchar_t* text;
        std::vector<std::pair<std::wstring, std::wstring>> items;
    } cases[] = {
        {L"low:Low|high:High", {{L"low", L"Low"}, {L"high", L"High"}}},
        {L":Auto|x", {{L"", L"Auto"}, {L"x", L"x"}}},
        {L"|x", {{L"", L"(default)"}, {L"x", L"x"}}},
        {L" a : Label A | b: ", {{L"a", L"Label A"}, {L"b", L"b"}}},
        {L"t:a:b", {{L"t", L"a:b"}}},
        {L"", {{L"", L"(default)"}}},
        {L"x||y", {{L"x", L"x"}, {L"", L"(default)"}, {L"y", L"y"}}},
    };
    for (const auto& c : cases) {
        std::vector<ChoiceItem> items = ParseChoices(c.text);
        // Has to stop the test on a wrong count, since the loop uses one index for both lists.
        ASSERT_EQ(items.size(), c.items.size()) << Narrow(c.text);
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].value, c.items[i].first) << Narrow(c.text);
            EXPECT_EQ(items[i].label, c.items[i].second) << Narrow(c.text);
        }
    }
}

TEST(BuildSettingDef, ChoiceLists) {
    SettingDef def = Build(Raw(L"Mode", {{L"type", L"choice"},
                                         {L"env", L"M"},
                                         {L"choices", L"low:Low|high:High"},
                                         {L"default", L"not-in-list"}}));
    ASSERT_EQ(def.choices.size(), 2u);
    EXPECT_EQ(def.choices[1].value, L"high");
    EXPECT_EQ(def.default_value, L"not-in-list");  // not checked against the list
    EXPECT_TRUE(def.filtered_choices.empty());

    // With a filter, lists come in key order whatever the file order; choices= is not used.
    def = Build(Raw(L"Quality", {{L"type", L"choice"},
                                 {L"env", L"Q"},
                                 {L"filter", L"Renderer"},
                                 {L"choices", L"plain"},
                                 {L"choices.vulkan", L"v1|v2"},
                                 {L"choices.d3d12", L"d1:D one|d2"},
                                 {L"choices.", L"e"},
                                 {L"default.vulkan", L"v2"},
                                 {L"default.", L"e"}}));
    EXPECT_EQ(def.filter, L"Renderer");
    // Raw takes its entries in a std::map, so they are sorted before BuildSettingDef gets them:
    // choices. with nothing after the dot comes first, then choices.d3d12, then choices.vulkan.
    ASSERT_EQ(def.filtered_choices.size(), 3u);
    EXPECT_EQ(def.filtered_choices[0].filter_value, L"");
    EXPECT_EQ(def.filtered_choices[1].filter_value, L"d3d12");
    EXPECT_EQ(def.filtered_choices[2].filter_value, L"vulkan");
    EXPECT_EQ(def.filtered_choices[1].items[0].label, L"D one");
    // Before any filter is resolved, choices already holds a filtered list, here the single e from
    // choices.= and not plain from choices=.
    ASSERT_EQ(def.choices.size(), 1u);
    EXPECT_EQ(def.choices[0].value, L"e");
    // Defaults are kept by filter value, like the lists. There is no default.d3d12= here, and no
    // entry is made up for it; ResolveFilter has to cope with the gap.
    EXPECT_EQ(def.filtered_defaults, (std::map<std::wstring, std::wstring>{{L"", L"e"}, {L"vulkan", L"v2"}}));
}

TEST(BuildSettingDef, KeyDefaultsAreNormalised) {
    // Each key is put into one spelling, so ctrl becomes Control and enter becomes Return, and the
    // names are joined again with a comma and a space. Blanks and repeats are dropped. No more
    // than four keys are kept: a, b, c, d, e ends as A, B, C, D without an error.
    const struct {
        const wchar_t* default_value;
        const wchar_t* normalised;
    } cases[] = {
        {L"Space, ctrl", L"Space, Control"},
        {L"Space, ctrl, Space", L"Space, Control"},
        {L" enter ,, a ", L"Return, A"},
        {L"a, b, c, d, e", L"A, B, C, D"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        SettingDef def = Build(Raw(L"Jump", {{L"type", L"key"},
                                             {L"env", L"JUMP"},
                                             {L"default", c.default_value},
                                             {L"pad", L"Left_Trigger"}}));
        EXPECT_EQ(def.default_value, c.normalised) << Narrow(c.default_value);
        // pad= comes out in lower case, however the manifest spells it.
        EXPECT_EQ(def.pad, L"left_trigger");
    }
}

TEST(BuildSettingDef, IntAndTextOptions) {
    // A bound is read from its leading number and the rest is ignored: " -3px" gives -3, and x,
    // with no digits, gives 0. An empty min= counts as not given. A min of 10 with a max of 5 is
    // kept as it stands, neither swapped nor refused. allow_empty is set by 1 but not by true,
    // unlike the default of a bool.
    const struct {
        std::map<std::wstring, std::wstring> entries;
        std::int32_t min;
        std::int32_t max;
        bool allow_empty;
    } ints[] = {
        {{}, INT32_MIN, INT32_MAX, false},
        {{{L"min", L"10"}, {L"max", L"5"}}, 10, 5, false},
        {{{L"min", L" -3px"}, {L"max", L"x"}}, -3, 0, false},
        {{{L"min", L""}, {L"allow_empty", L"1"}}, INT32_MIN, INT32_MAX, true},
        {{{L"allow_empty", L"true"}}, INT32_MIN, INT32_MAX, false},
    };
    for (const auto& c : ints) {
        std::map<std::wstring, std::wstring> entries = c.entries;
        entries[L"type"] = L"int";
        entries[L"env"] = L"N";
        SettingDef def = Build(Raw(L"N", entries));
        EXPECT_EQ(def.min, c.min);
        EXPECT_EQ(def.max, c.max);
        EXPECT_EQ(def.allow_empty, c.allow_empty);
    }
    // What gives no positive number ends as 0, the same as having no max_length= at all, so -3 is
    // never stored as a negative length.
    const std::pair<const wchar_t*, std::int32_t> lengths[] = {
        {L"", 0}, {L"16", 16}, {L"-3", 0}, {L"0", 0}, {L"x", 0}};
    for (const auto& [text, length] : lengths)
        EXPECT_EQ(Build(Raw(L"T", {{L"env", L"T"}, {L"max_length", text}})).max_length, length)
            << Narrow(text);
    // Options of other types are not read.
    SettingDef text = Build(Raw(L"T", {{L"env", L"T"}, {L"min", L"4"}, {L"on", L"yes"}}));
    EXPECT_EQ(text.min, INT32_MIN);
    EXPECT_EQ(text.on, L"");
}

TEST(BuildSettingDef, LaunchNone) {
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"none", true}, {L"None", true}, {L"NONE", true}, {L"env", false}, {L"", false}};
    for (const auto& [word, none] : cases) {
        // env= lets the rows with another word build too; without it they would be refused before
        // launch_none could be looked at.
        RawSetting raw = Raw(L"Note", {{L"launch", word}, {L"env", L"E"}});
        EXPECT_EQ(Build(raw).launch_none, none) << Narrow(word);
    }
    // launch=none takes the place of env= and arg=, so this section builds with neither.
    SettingDef def = Build(Raw(L"Note", {{L"launch", L"None"}}));
    EXPECT_TRUE(def.launch_none);
}

// Each message, and that the checks run in order: a bad key default before a missing list,
// either before missing env=/arg=.
TEST(BuildSettingDef, MessagesInCheckOrder) {
    // Among several keys the first unknown one is named, trimmed but in its own spelling, so "
    // Bogus Key , Also" reports Bogus Key. An empty choices= counts as no list, although
    // ParseChoices turns an empty text into one item. With filter= a plain choices= does not count
    // either; a list under choices.<value>= is needed.
    const struct {
        std::map<std::wstring, std::wstring> entries;
        const wchar_t* error;
    } cases[] = {
        {{{L"type", L"key"}, {L"default", L"Space, ctrl, Space, Nope"}},
         L"[setting.S] default= names a key the launcher does not know: Nope"},
        {{{L"type", L"key"}, {L"default", L" Bogus Key , Also"}},
         L"[setting.S] default= names a key the launcher does not know: Bogus Key"},
        {{{L"type", L"choice"}},
         L"[setting.S] has type=choice but no choices= (or choices.<value>= with filter=)"},
        {{{L"type", L"choice"}, {L"choices", L""}, {L"env", L"E"}},
         L"[setting.S] has type=choice but no choices= (or choices.<value>= with filter=)"},
        {{{L"type", L"choice"}, {L"filter", L"F"}, {L"choices", L"a|b"}, {L"env", L"E"}},
         L"[setting.S] has type=choice but no choices= (or choices.<value>= with filter=)"},
        {{{L"type", L"bool"}}, L"[setting.S] needs env=, arg= or launch=none (from C:\\games\\schema.ini)"},
        {{{L"type", L"key"}, {L"default", L"Space"}},
         L"[setting.S] needs env=, arg= or launch=none (from C:\\games\\schema.ini)"},
        {{{L"launch", L"never"}},
         L"[setting.S] needs env=, arg= or launch=none (from C:\\games\\schema.ini)"},
    };
    for (const auto& c : cases) {
        SettingDef def;
        std::wstring error;
        // Called directly, since Build would record the refusal as a failure.
        EXPECT_FALSE(BuildSettingDef(Raw(L"S", c.entries), def, error)) << Narrow(c.error);
        EXPECT_EQ(error, c.error);
    }
}

// Quality's list follows the value of Renderer. Only vulkan has a default of its own, and mid is
// the one item found in both lists, so the cases can tell a value that was kept from one that was
// replaced.
Manifest FilterManifest() {
    Manifest m;
    SettingDef renderer;
    renderer.name = L"Renderer";
    renderer.value = L"vulkan";
    SettingDef quality;
    quality.name = L"Quality";
    quality.type = SettingType::Choice;
    quality.filter = L"Renderer";
    quality.filtered_choices = {{L"d3d12", ParseChoices(L"low|mid")},
                                {L"vulkan", ParseChoices(L"mid|high|ultra")}};
    quality.filtered_defaults = {{L"vulkan", L"high"}};
    // The vector holds copies, so tests change m.settings, with Renderer at 0 and Quality at 1.
    m.settings = {renderer, quality};
    return m;
}

TEST(ResolveFilter, PicksTheListAndKeepsAValidChoice) {
    // Two steps are checked: which list is taken, then what becomes of the value. VULKAN matches
    // vulkan in spite of its letter case and gives mid|high|ultra; low is not in that list, so
    // default.vulkan makes the value high.
    const struct {
        const wchar_t* renderer;
        const wchar_t* value_before;
        const wchar_t* first_choice;
        const wchar_t* value_after;
    } cases[] = {
        {L"vulkan", L"ultra", L"mid", L"ultra"},  // kept: in the list
        {L"VULKAN", L"low", L"mid", L"high"},     // not in the list: the list's default
        {L"d3d12", L"mid", L"low", L"mid"},       // kept
        {L"d3d12", L"ultra", L"low", L"low"},     // no default.d3d12: the first item
        {L"opengl", L"", L"low", L"low"},         // no list for it: the first list
        {L"opengl", L"mid", L"low", L"mid"},
    };
    for (const auto& c : cases) {
        // Made anew for each case, because ResolveFilter overwrites the choices and value of the
        // setting it is given.
        Manifest m = FilterManifest();
        m.settings[0].value = c.renderer;
        m.settings[1].value = c.value_before;
        ResolveFilter(m, m.settings[1]);
        EXPECT_EQ(m.settings[1].choices.front().value, c.first_choice) << Narrow(c.renderer);
        EXPECT_EQ(m.settings[1].value, c.value_after) << Narrow(c.renderer) << " " << Narrow(c.value_before);
    }
}

TEST(ResolveFilter, UnknownFilterDoesNothingAndAllFiltersRunInOrder) {
    Manifest m = FilterManifest();
    m.settings[1].filter = L"renderer";  // exact match only
    // x is in neither list, so it would be replaced if a list were applied after all.
    m.settings[1].value = L"x";
    ResolveFilter(m, m.settings[1]);
    EXPECT_EQ(m.settings[1].value, L"x");
    EXPECT_TRUE(m.settings[1].choices.empty());

    m = FilterManifest();
    m.settings[1].value = L"x";
    ResolveAllFilters(m);
    // x is not among mid|high|ultra, so it falls to the vulkan default. The count of 3 confirms
    // the list, as the one for d3d12 has two items.
    EXPECT_EQ(m.settings[1].value, L"high");
    EXPECT_EQ(m.settings[1].choices.size(), 3u);
    EXPECT_EQ(m.settings[0].value, L"vulkan");  // settings without a filter are untouched
}

}  // namespace
