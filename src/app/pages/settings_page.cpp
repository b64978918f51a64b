/*
 * Plans the controls for the manifest's settings and carries values between those controls and the
 * SettingDef objects in memory. PlanSettingRows has to come first: it sizes w.setting_rows and
 * gives the plan the addresses where window handles go, and the other functions reach the controls
 * through w.RowOf. LoadControls then pushes values out to the controls and ReadControls pulls them
 * back in. Between the two, OnSettingCommand takes notifications, refreshes the lists that depend
 * on a changed choice and tells the window. LoadControls and OnSettingCommand share
 * w.suppress_change, which marks changes made by code instead of the player.
 */
#include "app/pages/settings_page.h"

#include <climits>
#include <cstdint>
#include <limits>

#include "app/pad_control.h"
#include "app/page_plan.h"
#include "app/window_state.h"
#include "base/text.h"
#include "base/window_text_win.h"
#include "input/keys.h"
#include "input/pad_widget.h"
#include "manifest/manifest.h"

namespace {

// The handles in the look are borrowed: the window keeps owning its font, brushes and bitmap, so a
// look must not outlive them.
PadLook CurrentPadLook(const MainWindow& w) {
    PadLook look;
    look.dpi = w.dpi;
    look.font = w.normal_font.Get();
    look.window_brush = w.window_brush;
    look.background_brush = w.background_brush.Get();
    look.background_bitmap = w.background_bitmap.Get();
    return look;
}

// Built afresh at each call, so the result follows the current values. A setting whose box has not
// been made yet is left out, which is the case while the widget itself is being created, since its
// boxes come later.
std::vector<PadBinding> CurrentPadBindings(MainWindow& w) {
    std::vector<PadBinding> bindings;
    for (const SettingDef& s : w.manifest.settings) {
        HWND box = w.RowOf(s).control;
        if (s.type == SettingType::Key && s.pad_index >= 0 && box)
            bindings.push_back(PadBinding{s.pad_index, box, s.label, s.value});
    }
    return bindings;
}

// The key scheme is handed over once, here, while look, bindings and foreground are worked out
// again at each call. The callbacks capture the parent handle and not w, because they can run
// after this function has returned.
HWND CreateWindowPadWidget(MainWindow& w, HWND parent, HINSTANCE instance) {
    PadHost host;
    host.main_window = parent;
    host.scheme = w.manifest.key_scheme;
    // The widget finds the window's state through the window: none once the window has ended.
    host.look = [parent] {
        const MainWindow* w = MainWindowOf(parent);
        return w ? CurrentPadLook(*w) : PadLook{};
    };
    host.bindings = [parent] {
        MainWindow* w = MainWindowOf(parent);
        return w ? CurrentPadBindings(*w) : std::vector<PadBinding>{};
    };
    // The window reads the controllers on the widget's timer, for the lights and its own
    // navigation alike, and decides what is in front for both.
    host.foreground = [parent] {
        const MainWindow* w = MainWindowOf(parent);
        return w ? PadForeground(*w) : GetForegroundWindow();
    };
    host.tick = [parent] {
        if (MainWindow* w = MainWindowOf(parent))
            OnPadTimer(*w);
    };
    return CreatePadWidget(parent, instance, std::move(host));
}

// Anything but BST_CHECKED, the indeterminate state included, reads as false.
bool IsChecked(HWND box) {
    return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// BM_SETCHECK sends no BN_CLICKED, so setting a box from code does not look like a click.
void SetChecked(HWND box, bool checked) {
    SendMessageW(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The pages make these controls showing their values already; setting the same text again
// would only make the control lay it out once more.
void ShowText(HWND control, const std::wstring& text) {
    // For an edit box the skip also avoids an EN_CHANGE and leaves the caret where it is.
    if (TextOf(control) != text)
        SetWindowTextW(control, text.c_str());
}

}  // namespace

std::wstring IntValueFromText(const std::wstring& text, std::int32_t min, std::int32_t max, bool allow_empty,
                              const std::wstring& default_value) {
    const std::wstring trimmed = Trim(text);
    // A blank box returns before any clamping, so default_value is passed on exactly as given,
    // even if it lies outside the range.
    if (trimmed.empty())
        return allow_empty ? std::wstring() : default_value;
    // Parsing in 64 bits lets a number too big for 32 bits still be compared and clamped. With min
    // 1 and max 100, "5000000000" gives "100", "abc" parses as 0 and gives "1", and "007" gives
    // "7".
    std::int64_t number = ParseInt64(trimmed);
    if (number > max)
        number = max;
    else if (number < min)
        number = min;
    return std::to_wstring(number);
}

// Writes to the control only; s is left alone. A setting without a control is skipped.
void ShowValue(MainWindow& w, const SettingDef& s) {
    SettingRow& row = w.RowOf(s);
    HWND control = row.control;
    if (!control)
        return;
    switch (s.type) {
        case SettingType::Bool:
            // Any text other than s.on shows as unchecked, and a later ReadControl stores s.off
            // for it.
            SetChecked(control, s.value == s.on);
            break;
        case SettingType::Choice: {
            int found = -1;
            // The search does not stop at a match, so if two choices share a value the last one is
            // selected.
            for (std::size_t i = 0; i < s.choices.size(); ++i)
                if (s.choices[i].value == s.value)
                    found = static_cast<int>(i);
            if (found < 0) {
                // A stored value the list does not know is shown as itself and kept: an item of
                // the box after the setting's own choices.
                const auto extra = static_cast<WPARAM>(s.choices.size());
                // There is at most one extra item. One that stands for a different value is
                // removed before the new one is added; one for the same value is reused.
                if (row.shows_unknown && row.unknown_value != s.value) {
                    SendMessageW(control, CB_DELETESTRING, extra, 0);
                    row.shows_unknown = false;
                }
                if (!row.shows_unknown) {
                    // An empty item would look like a blank line, so it gets a label. The label is
                    // display only: ReadControl takes row.unknown_value, so the empty text
                    // survives.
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

// Without a control the setting keeps the value it has.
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
            // With nothing selected this is CB_ERR (-1). It fails the first test, and cast to
            // size_t it is far larger than the number of choices, so it fails the second too and
            // s.value stays as it was.
            const LRESULT selection = SendMessageW(control, CB_GETCURSEL, 0, 0);
            if (selection >= 0 && static_cast<std::size_t>(selection) < s.choices.size())
                s.value = s.choices[static_cast<std::size_t>(selection)].value;
            else if (row.shows_unknown && static_cast<std::size_t>(selection) == s.choices.size())
                s.value = row.unknown_value;
            break;
        }
        case SettingType::Int:
            // Only the stored value is clamped; the box keeps what was typed, so the two can
            // differ until the value is shown again.
            s.value = IntValueFromText(TextOf(control), s.min, s.max, s.allow_empty, s.default_value);
            break;
        case SettingType::Text:
            s.value = TextOf(control);
            break;
        case SettingType::Key:
            break;  // bindings change only through the binding editor
    }
}

// Expects s.choices to be up to date already. Emptying the box also drops its selection, so
// callers follow up with ShowValue.
void RefillChoices(MainWindow& w, const SettingDef& s) {
    SettingRow& row = w.RowOf(s);
    if (s.type != SettingType::Choice || !row.control)
        return;
    SendMessageW(row.control, CB_RESETCONTENT, 0, 0);
    // The reset removed the extra item as well; with the flag left set, ShowValue could select an
    // index that no longer exists.
    row.shows_unknown = false;
    for (const ChoiceItem& item : s.choices)
        SendMessageW(row.control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.label.c_str()));
}

void LoadControls(MainWindow& w) {
    Manifest& m = w.manifest;
    // Changing an edit box's text sends EN_CHANGE to the parent before SetWindowTextW returns, so
    // the flag has to be up during all the writes below.
    w.suppress_change = true;
    // The order matters: filters settle the choices, the filtered lists are refilled from them,
    // and only then can ShowValue find each value's index. Lists without a filter keep the items
    // they were made with.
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
    // Kept so it can be put back at the end: a notification may arrive while LoadControls holds
    // the flag, and clearing it here would end the suppression halfway through the load.
    const bool suppressed = w.suppress_change;
    const int index = id - kIdSettingBase;
    // Control ids run parallel to m.settings, so id kIdSettingBase + 3 is settings[3]. Other ids,
    // such as those below the base, touch no setting here but still reach the window as a change.
    const bool is_setting = index >= 0 && static_cast<std::size_t>(index) < m.settings.size();

    if (code == EN_CHANGE || code == BN_CLICKED) {
        // The control changed itself; the preview below reads it back.
    } else if (code == CBN_SELCHANGE) {
        if (is_setting && !suppressed) {
            SettingDef& changed = m.settings[static_cast<std::size_t>(index)];
            // The new choice must be in memory before the dependents' filters are resolved.
            ReadControl(w, changed);
            w.suppress_change = true;
            for (SettingDef& dependent : m.settings) {
                if (dependent.filter != changed.name)
                    continue;
                // Read while the box and s.choices still match. After ResolveFilter the same index
                // could mean another choice. If the value is not in the new list, ShowValue keeps
                // it as the extra item.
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

void PlanSettingRows(PagePlan& plan) {
    MainWindow& w = plan.w;
    // Made once: the plan keeps where each row's windows go.
    w.setting_rows.assign(w.manifest.settings.size(), SettingRow{});
    Manifest& m = w.manifest;
    for (SettingDef& s : m.settings)
        if (s.type == SettingType::Key && FindPadElement(s.pad) >= 0)
            w.has_pad = true;
    bool pad_planned = false;
    for (std::size_t i = 0; i < m.settings.size(); ++i) {
        SettingDef& s = m.settings[i];
        // A setting whose group is not in m.groups lands on the first page.
        int page = w.first_page;
        for (std::size_t g = 0; g < m.groups.size(); ++g)
            if (m.groups[g] == s.group)
                page = w.first_page + static_cast<int>(g);
        const int id = kIdSettingBase + static_cast<int>(i);
        const std::wstring label_text = s.label + L":";

        if (s.type == SettingType::Key) {
            const int binding_id = kIdBindingBase + static_cast<int>(i);
            // A key with no place on the gamepad picture gets an ordinary row with a label and a
            // button.
            if (s.pad_index < 0) {
                const int row = AddRow(plan, page);
                PlanStatic(plan, row, kLabel, label_text).name = &w.RowOf(s).label;
                PlanButton(plan, row, kControl, DisplayKeys(s.value), binding_id, BS_NOTIFY).name =
                    &w.RowOf(s).control;
                continue;
            }
            // The picture is planned once, on the page of the first setting that needs it. Later
            // pad bindings join it there, whatever their own group.
            if (!pad_planned) {
                pad_planned = true;
                const int row = AddRow(plan, page);
                Row(plan, row).fixed_height = 380;
                PlannedWindow& pad = Plan(plan, row, kControl, L"", L"", 0);
                pad.name = &w.pad;
                pad.make = [&w](const PartBox& box) {
                    HWND widget = CreateWindowPadWidget(w, w.window, Instance(w));
                    if (widget) {
                        // The size has to be set here, because the binding boxes are placed from
                        // the widget's client width.
                        MoveWindow(widget, box.x, box.y, box.width, box.height, FALSE);
                        SendMessageW(widget, WM_SETFONT, reinterpret_cast<WPARAM>(w.normal_font.Get()), TRUE);
                    }
                    return widget;
                };
                // With no callback given, the ticks arrive as WM_TIMER at the widget's own window
                // procedure.
                pad.then = [](HWND made) { SetTimer(made, kPadTimerId, kPadTimerPeriod, nullptr); };
                PlanStatic(plan, row, kNote,
                           L"Click a box and press a key (Esc cancels). Right-click a box to "
                           L"add another key, clear it or restore its default.")
                    .name = &w.pad_note;
            }
            // Made where the widget (made and sized before it) places it.
            PlannedWindow& box = Plan(plan, -1, kControl, L"", L"", 0);
            box.name = &w.RowOf(s).control;
            box.make = [&w, &s, binding_id](const PartBox&) {
                RECT widget{};
                GetClientRect(w.pad, &widget);
                const RECT r = PadBindingBoxRect(s.pad_index, widget.right, w.dpi);
                return MakeAt(w, {r.left, r.top, r.right - r.left, r.bottom - r.top}, WC_BUTTONW,
                              DisplayKeys(s.value), WS_VISIBLE | WS_TABSTOP | BS_NOTIFY, binding_id, 0, w.pad,
                              w.normal_font.Get());
            };
            continue;
        }

        const int row = AddRow(plan, page);
        switch (s.type) {
            case SettingType::Bool:
                PlanCheckbox(plan, row, s.label, id).name = &w.RowOf(s).control;
                break;
            case SettingType::Choice: {
                PlanStatic(plan, row, kLabel, label_text).name = &w.RowOf(s).label;
                PlannedWindow& combo = Plan(plan, row, kControl, WC_COMBOBOXW, L"",
                                            WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, id);
                combo.name = &w.RowOf(s).control;
                // Fills in the items without selecting one; the selection comes from ShowValue.
                combo.then = [&s](HWND made) {
                    for (const ChoiceItem& item : s.choices)
                        SendMessageW(made, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.label.c_str()));
                };
                break;
            }
            default: {  // int and text
                PlanStatic(plan, row, kLabel, label_text).name = &w.RowOf(s).label;
                PlannedWindow& edit = PlanEdit(plan, row, id, ES_AUTOHSCROLL, s.value);
                edit.name = &w.RowOf(s).control;
                // Zero means no limit is set. EM_LIMITTEXT restricts typing, not text set by code,
                // so a longer stored value is still shown whole.
                if (s.max_length != 0)
                    edit.then = [&s](HWND made) {
                        SendMessageW(made, EM_LIMITTEXT, static_cast<WPARAM>(s.max_length), 0);
                    };
                break;
            }
        }
        PlanNote(plan, row, SettingNoteText(s.help, s.type == SettingType::Int, s.min, s.max),
                 &w.RowOf(s).note);
    }
}

// INT_MIN and INT_MAX stand for "no bound", and that side of the dash stays blank. Help "Speed"
// with 1 and 10 gives "Speed (1–10)"; with no upper bound it gives "Speed (1–)". With neither
// bound the help is returned unchanged.
std::wstring SettingNoteText(const std::wstring& help, bool is_int, int min, int max) {
    std::wstring text = help;
    if (is_int && (min != INT_MIN || max != INT_MAX)) {
        if (!text.empty())
            text += L' ';
        text += L'(';
        if (min != INT_MIN)
            text += std::to_wstring(min);
        text += L'\u2013';
        if (max != INT_MAX)
            text += std::to_wstring(max);
        text += L')';
    }
    return text;
}
