#include "app/pages/settings_page.h"

#include <cstdint>
#include <limits>

#include "app/window_state.h"
#include "base/text.h"
#include "base/window_text_win.h"
#include "input/keys.h"
#include "manifest/manifest.h"

namespace {

bool IsChecked(HWND box) {
    return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetChecked(HWND box, bool checked) {
    SendMessageW(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The pages make these controls showing their values already; setting the same text again
// would only make the control lay it out once more.
void ShowText(HWND control, const std::wstring& text) {
    if (TextOf(control) != text)
        SetWindowTextW(control, text.c_str());
}

}  // namespace

std::wstring IntValueFromText(const std::wstring& text, std::int32_t min, std::int32_t max, bool allow_empty,
                              const std::wstring& default_value) {
    const std::wstring trimmed = Trim(text);
    if (trimmed.empty())
        return allow_empty ? std::wstring() : default_value;
    std::int64_t number = ParseInt64(trimmed);
    if (number > max)
        number = max;
    else if (number < min)
        number = min;
    return std::to_wstring(number);
}

void ShowValue(MainWindow& w, const SettingDef& s) {
    SettingRow& row = w.RowOf(s);
    HWND control = row.control;
    if (!control)
        return;
    switch (s.type) {
        case SettingType::Bool:
            SetChecked(control, s.value == s.on);
            break;
        case SettingType::Choice: {
            int found = -1;
            for (std::size_t i = 0; i < s.choices.size(); ++i)
                if (s.choices[i].value == s.value)
                    found = static_cast<int>(i);
            if (found < 0) {
                // A stored value the list does not know is shown as itself and kept: an item of
                // the box after the setting's own choices.
                const auto extra = static_cast<WPARAM>(s.choices.size());
                if (row.shows_unknown && row.unknown_value != s.value) {
                    SendMessageW(control, CB_DELETESTRING, extra, 0);
                    row.shows_unknown = false;
                }
                if (!row.shows_unknown) {
                    const std::wstring label = s.value.empty() ? std::wstring(L"(default)") : s.value;
                    SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
                    row.shows_unknown = true;
                    row.unknown_value = s.value;
                }
                found = static_cast<int>(extra);
            }
            SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
            break;
        }
        case SettingType::Key:
            ShowText(control, DisplayKeys(s.value));
            break;
        default:
            ShowText(control, s.value);
            break;
    }
}

void ReadControl(MainWindow& w, SettingDef& s) {
    const SettingRow& row = w.RowOf(s);
    HWND control = row.control;
    if (!control)
        return;
    switch (s.type) {
        case SettingType::Bool:
            s.value = IsChecked(control) ? s.on : s.off;
            break;
        case SettingType::Choice: {
            const LRESULT selection = SendMessageW(control, CB_GETCURSEL, 0, 0);
            if (selection >= 0 && static_cast<std::size_t>(selection) < s.choices.size())
                s.value = s.choices[static_cast<std::size_t>(selection)].value;
            else if (row.shows_unknown && static_cast<std::size_t>(selection) == s.choices.size())
                s.value = row.unknown_value;
            break;
        }
        case SettingType::Int:
            s.value = IntValueFromText(TextOf(control), s.min, s.max, s.allow_empty, s.default_value);
            break;
        case SettingType::Text:
            s.value = TextOf(control);
            break;
        case SettingType::Key:
            break;  // bindings change only through the binding editor
    }
}

void RefillChoices(MainWindow& w, const SettingDef& s) {
    SettingRow& row = w.RowOf(s);
    if (s.type != SettingType::Choice || !row.control)
        return;
    SendMessageW(row.control, CB_RESETCONTENT, 0, 0);
    row.shows_unknown = false;
    for (const ChoiceItem& item : s.choices)
        SendMessageW(row.control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.label.c_str()));
}

void LoadControls(MainWindow& w) {
    Manifest& m = w.manifest;
    w.suppress_change = true;
    ResolveAllFilters(m);
    for (SettingDef& s : m.settings)
        if (!s.filter.empty())
            RefillChoices(w, s);
    for (SettingDef& s : m.settings)
        ShowValue(w, s);
    ShowText(w.extra_args, m.user_values.extra_args);
    ShowText(w.extra_env, m.user_values.extra_env);
    SetChecked(w.show_console, m.user_values.show_console);
    SetChecked(w.close_on_launch, m.user_values.close_on_launch);
    w.suppress_change = false;
}

void ReadControls(MainWindow& w) {
    Manifest& m = w.manifest;
    for (SettingDef& s : m.settings)
        ReadControl(w, s);
    m.user_values.extra_args = TextOf(w.extra_args);
    m.user_values.extra_env = TextOf(w.extra_env);
    m.user_values.show_console = IsChecked(w.show_console);
    m.user_values.close_on_launch = IsChecked(w.close_on_launch);
}

bool OnSettingCommand(MainWindow& w, int id, int code) {
    Manifest& m = w.manifest;
    const bool suppressed = w.suppress_change;
    const int index = id - kIdSettingBase;
    const bool is_setting = index >= 0 && static_cast<std::size_t>(index) < m.settings.size();

    if (code == EN_CHANGE || code == BN_CLICKED) {
        // The control changed itself; the preview below reads it back.
    } else if (code == CBN_SELCHANGE) {
        if (is_setting && !suppressed) {
            SettingDef& changed = m.settings[static_cast<std::size_t>(index)];
            ReadControl(w, changed);
            w.suppress_change = true;
            for (SettingDef& dependent : m.settings) {
                if (dependent.filter != changed.name)
                    continue;
                ReadControl(w, dependent);
                ResolveFilter(m, dependent);
                RefillChoices(w, dependent);
                ShowValue(w, dependent);
            }
        }
    } else {
        return false;
    }
    w.suppress_change = suppressed;
    TellWindow(w, PageEvent::SettingsChanged);
    return true;
}
