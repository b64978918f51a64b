#include "app/page_rows.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

#include "app/app_messages.h"
#include "app/key_bindings.h"
#include "app/layout.h"
#include "app/pages/setup_page.h"
#include "app/window_state.h"
#include "input/keys.h"
#include "input/pad_widget.h"
#include "manifest/manifest.h"
#include "manifest/user_settings.h"

namespace {

HINSTANCE Instance(const MainWindow& w) {
    HINSTANCE instance = w.instance;
    return instance ? instance : GetModuleHandleW(nullptr);
}

// Every window here is made with the font it is shown in (ApplyFonts gives the same fonts after
// a DPI change).
HWND MakeAt(const MainWindow& w, const PartBox& box, const wchar_t* window_class, const std::wstring& text,
            DWORD style, int id, DWORD ex_style, HWND parent, HFONT font) {
    HWND made = CreateWindowExW(ex_style, window_class, text.c_str(), WS_CHILD | style, box.x, box.y,
                                box.width, box.height, parent ? parent : w.window,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instance(w), nullptr);
    if (made)
        SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return made;
}

// The windows are described first and made once the layout knows where every row goes, each
// in its place and in the order described (the tab order).
enum Slot : int { kLabel, kControl, kNote, kButton };  // kButton + k: the row's k-th button

struct PlannedWindow {
    int row = -1;  // index into the window state's rows; -1: in no row
    int slot = kControl;
    const wchar_t* window_class = L"";
    std::wstring text;
    DWORD style = 0;
    int id = 0;
    DWORD ex_style = 0;
    HWND* name = nullptr;                      // the field that names the window
    PartBox FrameBoxes::*frame_box = nullptr;  // where a window around the pages goes
    HFONT font = nullptr;
    std::function<HWND(const PartBox&)> make;  // made (with its font) by this instead
    std::function<void(HWND)> then;            // what the window is told once made
};

// The windows of every page as described, until they are made (BuildPages).
struct PagePlan {
    MainWindow& w;
    std::vector<PlannedWindow> windows;
};

int AddRow(PagePlan& plan, int page, RowKind kind = RowKind::Plain) {
    MainWindow& w = plan.w;
    PageRow& row = w.rows.emplace_back();
    row.page = page;
    row.kind = kind;
    return static_cast<int>(w.rows.size()) - 1;
}

PageRow& Row(PagePlan& plan, int row) {
    MainWindow& w = plan.w;
    return w.rows[static_cast<std::size_t>(row)];
}

PlannedWindow& Plan(PagePlan& plan, int row, int slot, const wchar_t* window_class, const std::wstring& text,
                    DWORD style, int id = 0, DWORD ex_style = 0) {
    MainWindow& w = plan.w;
    PlannedWindow& planned = plan.windows.emplace_back();
    planned.row = row;
    planned.slot = slot;
    planned.window_class = window_class;
    planned.text = text;
    planned.style = style;
    planned.id = id;
    planned.ex_style = ex_style;
    planned.font = slot == kNote ? w.small_font.Get() : w.normal_font.Get();
    return planned;
}

PlannedWindow& PlanStatic(PagePlan& plan, int row, int slot, const std::wstring& text, DWORD style = 0) {
    return Plan(plan, row, slot, WC_STATICW, text, SS_NOPREFIX | style);
}

PlannedWindow& PlanEdit(PagePlan& plan, int row, int id, DWORD style, const std::wstring& text = L"") {
    return Plan(plan, row, kControl, WC_EDITW, text, WS_TABSTOP | style, id, WS_EX_CLIENTEDGE);
}

PlannedWindow& PlanButton(PagePlan& plan, int row, int slot, const std::wstring& text, int id,
                          DWORD style = 0) {
    return Plan(plan, row, slot, WC_BUTTONW, text, WS_TABSTOP | style, id);
}

PlannedWindow& PlanCheckbox(PagePlan& plan, int row, const std::wstring& text, int id) {
    return PlanButton(plan, row, kControl, text, id, BS_AUTOCHECKBOX);
}

// A note window only exists when it has something to say.
void PlanNote(PagePlan& plan, int row, const std::wstring& text, HWND* name) {
    if (!text.empty())
        PlanStatic(plan, row, kNote, text).name = name;
}

// What the layout reads of the planned rows, as it would read it of their windows.
std::vector<RowParts> PlannedParts(PagePlan& plan) {
    MainWindow& w = plan.w;
    std::vector<RowParts> parts(w.rows.size());
    for (const PlannedWindow& planned : plan.windows) {
        if (planned.row < 0)
            continue;
        RowParts& row = parts[static_cast<std::size_t>(planned.row)];
        if (planned.slot == kLabel) {
            row.label = true;
        } else if (planned.slot == kControl) {
            row.control = true;
            row.combo = !planned.make && lstrcmpiW(planned.window_class, WC_COMBOBOXW) == 0;
            row.text = planned.text;
        } else if (planned.slot == kNote) {
            row.note = true;
            row.note_text = planned.text;
        } else {
            row.buttons = std::max(row.buttons, static_cast<std::size_t>(planned.slot - kButton + 1));
        }
    }
    return parts;
}

// The part of a row that a slot names: one of its windows, or where that window goes.
template <typename Parts>
auto& PartOf(Parts& row, int slot) {
    if (slot == kLabel)
        return row.label;
    if (slot == kControl)
        return row.control;
    if (slot == kNote)
        return row.note;
    return row.buttons[static_cast<std::size_t>(slot - kButton)];
}

void MakePlannedWindows(PagePlan& plan) {
    MainWindow& w = plan.w;
    const std::vector<RowParts> parts = PlannedParts(plan);
    const WindowPlaces places = PlanWindows(w, parts);
    for (std::size_t row = 0; row < parts.size(); ++row)
        w.rows[row].buttons.resize(parts[row].buttons, nullptr);
    // The rows of the page the window opens on are made shown (ShowPage then finds them so).
    const int opening_page = OpeningPage(w);
    for (const PlannedWindow& planned : plan.windows) {
        HWND made = nullptr;
        const PartBox box = planned.frame_box ? places.frame.*planned.frame_box
                            : planned.row < 0
                                ? PartBox{0, 0, 10, 10}
                                : PartOf(places.rows[static_cast<std::size_t>(planned.row)], planned.slot);
        if (planned.make) {
            made = planned.make(box);
        } else {
            const bool shown = planned.row >= 0 && Row(plan, planned.row).page == opening_page &&
                               Row(plan, planned.row).kind != RowKind::Progress;
            made =
                MakeAt(w, box, planned.window_class, planned.text, planned.style | (shown ? WS_VISIBLE : 0),
                       planned.id, planned.ex_style, nullptr, planned.font);
        }
        if (planned.name)
            *planned.name = made;
        if (planned.row >= 0)
            PartOf(Row(plan, planned.row), planned.slot) = made;
        if (made && planned.then)
            planned.then(made);
    }
    plan.windows.clear();
}

// A window around the pages: the header, the navigation list, the bottom bar.
PlannedWindow& PlanFrame(PagePlan& plan, PartBox FrameBoxes::*box, HWND* name, const wchar_t* window_class,
                         const std::wstring& text, DWORD style, int id = 0) {
    PlannedWindow& planned = Plan(plan, -1, kControl, window_class, text, WS_VISIBLE | style, id);
    planned.frame_box = box;
    planned.name = name;
    return planned;
}

PlannedWindow& PlanBarButton(PagePlan& plan, PartBox FrameBoxes::*box, HWND* name, const std::wstring& text,
                             int id, DWORD style = 0) {
    return PlanFrame(plan, box, name, WC_BUTTONW, text, WS_TABSTOP | style, id);
}

void AddNavigation(PagePlan& plan, const std::wstring& name) {
    MainWindow& w = plan.w;
    w.navigation_names.push_back(name);
}

void PlanHeader(PagePlan& plan) {
    MainWindow& w = plan.w;
    const Manifest& m = w.manifest;
    PlanFrame(plan, &FrameBoxes::title, &w.title, WC_STATICW, m.title, SS_NOPREFIX).font = w.title_font.Get();
    std::wstring subtitle = m.subtitle.empty() ? m.path : m.subtitle + L"   \u2022   " + m.root;
    PlanFrame(plan, &FrameBoxes::subtitle, &w.subtitle, WC_STATICW, subtitle, SS_PATHELLIPSIS | SS_NOPREFIX)
        .font = w.small_font.Get();
    PlannedWindow& navigation = PlanFrame(
        plan, &FrameBoxes::navigation, &w.navigation, WC_LISTBOXW, L"",
        WS_TABSTOP | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT, kIdNavigation);
    navigation.then = [&w](HWND list) {
        SendMessageW(list, LB_SETITEMHEIGHT, 0, w.Scale(28));
        for (const std::wstring& name : w.navigation_names)
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    };

    int index = 0;
    if (m.setup.present) {
        AddNavigation(plan, L"Setup");
        ++index;
    }
    w.first_page = index;
    for (const std::wstring& group : m.groups) {
        AddNavigation(plan, group);
        ++index;
    }
    if (m.saves.present) {
        w.saves_page = index;
        AddNavigation(plan, L"Saves");
        ++index;
    }
    w.launcher_page = index;
    AddNavigation(plan, L"Launcher");
    w.page_count = index + 1;
}

void PlanSetupPage(PagePlan& plan) {
    MainWindow& w = plan.w;
    const SetupSpec& setup = w.manifest.setup;
    if (!setup.present)
        return;

    w.step_names.push_back(L"Check the required tools");
    w.step_names.push_back(setup.game_dir.empty() ? std::wstring(L"Game files (not needed)")
                                                  : L"Bring in the game files (" + setup.game_dir + L")");
    for (const SetupStep& step : setup.steps)
        w.step_names.push_back(step.label);
    w.step_states.assign(w.step_names.size(), static_cast<std::int32_t>(StepState::Pending));

    const int intro = AddRow(plan, 0);
    PlanStatic(plan, intro, kControl,
               setup.intro.empty()
                   ? std::wstring(L"Before the first game, the launcher builds the game from your "
                                  L"own copy. Choose it below and press Run setup.")
                   : setup.intro)
        .name = &w.intro;
    Row(plan, intro).grow_to_text = true;

    if (!setup.game_dir.empty()) {
        const int copy = AddRow(plan, 0);
        PlannedWindow& game_copy =
            PlanEdit(plan, copy, kIdGameCopy, ES_AUTOHSCROLL, w.manifest.user_values.setup_source);
        game_copy.name = &w.game_copy;
        game_copy.then = [](HWND edit) {
            SendMessageW(edit, EM_SETCUEBANNER, 1,
                         reinterpret_cast<LPARAM>(L"Disc image (.iso) or the folder of an extracted disc"));
        };
        PlanButton(plan, copy, kButton, L"Disc image\u2026", kIdDiscImage).name = &w.disc_image;
        PlanButton(plan, copy, kButton + 1, L"Folder\u2026", kIdFolder).name = &w.folder;
        PlanStatic(plan, copy, kNote, GameCopyNoteText(w)).name = &w.game_copy_note;
    }

    const int steps = AddRow(plan, 0);
    PlanStatic(plan, steps, kControl, StepListText(w)).name = &w.step_list;
    Row(plan, steps).grow_to_text = true;

    // The log is made before the progress bar (tab order), but the bar's row comes first.
    const int progress = AddRow(plan, 0, RowKind::Progress);
    Row(plan, progress).fixed_height = 16;
    const int log = AddRow(plan, 0, RowKind::SetupLog);
    Row(plan, log).fixed_height = 170;
    PlannedWindow& setup_log =
        PlanEdit(plan, log, kIdSetupLog, WS_VSCROLL | ES_READONLY | ES_AUTOVSCROLL | ES_MULTILINE);
    setup_log.name = &w.setup_log;
    setup_log.then = [](HWND edit) { SendMessageW(edit, EM_LIMITTEXT, 0x7FFFFFFE, 0); };
    PlannedWindow& bar = Plan(plan, progress, kControl, PROGRESS_CLASSW, L"", 0, kIdProgress);
    bar.name = &w.progress;
    bar.then = [](HWND made) { SendMessageW(made, PBM_SETRANGE32, 0, 1000); };

    // Run setup is made first but sits at the right edge.
    const int buttons = AddRow(plan, 0);
    PlanButton(plan, buttons, kButton + 1, L"Run setup", kIdRunSetup).name = &w.run_setup;
    PlanButton(plan, buttons, kButton, L"Cancel", kIdCancelSetup, WS_DISABLED).name = &w.cancel_setup;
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
        int page = w.first_page;
        for (std::size_t g = 0; g < m.groups.size(); ++g)
            if (m.groups[g] == s.group)
                page = w.first_page + static_cast<int>(g);
        const int id = kIdSettingBase + static_cast<int>(i);
        const std::wstring label_text = s.label + L":";

        if (s.type == SettingType::Key) {
            const int binding_id = kIdBindingBase + static_cast<int>(i);
            if (s.pad_index < 0) {
                const int row = AddRow(plan, page);
                PlanStatic(plan, row, kLabel, label_text).name = &w.RowOf(s).label;
                PlanButton(plan, row, kControl, DisplayKeys(s.value), binding_id, BS_NOTIFY).name =
                    &w.RowOf(s).control;
                continue;
            }
            if (!pad_planned) {
                pad_planned = true;
                const int row = AddRow(plan, page);
                Row(plan, row).fixed_height = 380;
                PlannedWindow& pad = Plan(plan, row, kControl, L"", L"", 0);
                pad.name = &w.pad;
                pad.make = [&w](const PartBox& box) {
                    HWND widget = CreateWindowPadWidget(w, w.window, Instance(w));
                    if (widget) {
                        MoveWindow(widget, box.x, box.y, box.width, box.height, FALSE);
                        SendMessageW(widget, WM_SETFONT, reinterpret_cast<WPARAM>(w.normal_font.Get()), TRUE);
                    }
                    return widget;
                };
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

void AddListColumn(HWND list, int index, const wchar_t* name, int format) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
    column.fmt = format;
    column.cx = 80;
    column.pszText = const_cast<wchar_t*>(name);
    SendMessageW(list, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
}

void PlanSavesPage(PagePlan& plan) {
    MainWindow& w = plan.w;
    const Manifest& m = w.manifest;
    if (!m.saves.present)
        return;
    const int help = AddRow(plan, w.saves_page);
    PlanStatic(
        plan, help, kControl,
        m.saves.name_setting.empty()
            ? L"Rename changes the name the game shows for a save (or select it and press F2); the save "
              L"itself stays as it is. Delete moves a save to the Recycle Bin."
            : L"Saves go by your profile name, which the game also shows in its menus. Rename (or F2) "
              L"changes it for every save, from the game's next start. Delete moves a save to the "
              L"Recycle Bin.")
        .name = &w.saves_help;
    Row(plan, help).grow_to_text = true;

    const int list = AddRow(plan, w.saves_page, RowKind::SavesList);
    Row(plan, list).fixed_height = 200;
    PlannedWindow& saves_list =
        Plan(plan, list, kControl, WC_LISTVIEWW, L"",
             WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_EDITLABELS, kIdSavesList,
             WS_EX_CLIENTEDGE);
    saves_list.name = &w.saves_list;
    saves_list.then = [](HWND made) {
        SendMessageW(made, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
                     LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
        AddListColumn(made, 0, L"Name", LVCFMT_LEFT);
        AddListColumn(made, 1, L"Last saved", LVCFMT_LEFT);
        AddListColumn(made, 2, L"Size", LVCFMT_RIGHT);
    };
    PlanStatic(plan, list, kNote, L"", SS_PATHELLIPSIS).name = &w.saves_note;

    const int buttons = AddRow(plan, w.saves_page);
    PlanButton(plan, buttons, kButton, L"Saves folder", kIdSavesFolder).name = &w.saves_folder;
    PlanButton(plan, buttons, kButton + 1, L"Refresh", kIdRefreshSaves).name = &w.refresh_saves;
    PlanButton(plan, buttons, kButton + 2, L"Rename", kIdRename, WS_DISABLED).name = &w.rename;
    PlanButton(plan, buttons, kButton + 3, L"Delete\u2026", kIdDelete, WS_DISABLED).name = &w.delete_save;
}

void PlanLauncherPage(PagePlan& plan) {
    MainWindow& w = plan.w;
    const int page = w.launcher_page;

    const int args = AddRow(plan, page);
    PlanStatic(plan, args, kLabel, L"Extra arguments:");
    PlanEdit(plan, args, kIdExtraArgs, ES_AUTOHSCROLL, w.manifest.user_values.extra_args).name =
        &w.extra_args;
    PlanStatic(plan, args, kNote, L"Appended to the game's command line.");

    const int env = AddRow(plan, page, RowKind::ExtraEnv);
    PlanStatic(plan, env, kLabel, L"Extra environment:");
    PlanEdit(plan, env, kIdExtraEnv, WS_VSCROLL | ES_AUTOVSCROLL | ES_MULTILINE,
             w.manifest.user_values.extra_env)
        .name = &w.extra_env;
    PlanStatic(plan, env, kNote, L"NAME=value pairs separated by ';'. NAME= removes a variable.");

    const int console = AddRow(plan, page);
    PlanCheckbox(plan, console, L"Show the game's console window", kIdShowConsole).name = &w.show_console;
    PlanStatic(plan, console, kNote,
               L"Console-subsystem games only. Logged streams go to the log file either way.");

    const int close = AddRow(plan, page);
    PlanCheckbox(plan, close, L"Close the launcher when the game starts", kIdCloseOnLaunch).name =
        &w.close_on_launch;
    PlanStatic(plan, close, kNote, L"Otherwise it stays open and reports the exit code.");

    const int background = AddRow(plan, page);
    PlanStatic(plan, background, kControl, w.background_description, SS_CENTERIMAGE | SS_ENDELLIPSIS).name =
        &w.background_label;
    PlanButton(plan, background, kButton, L"Choose\u2026", kIdChooseBackground).name = &w.choose_background;
    PlanButton(plan, background, kButton + 1, L"Game art", kIdGameArt,
               w.manifest.background.empty() ? WS_DISABLED : 0)
        .name = &w.game_art;
    PlanButton(plan, background, kButton + 2, L"None", kIdNoBackground).name = &w.no_background;

    const int preview = AddRow(plan, page, RowKind::Preview);
    PlannedWindow& text =
        PlanEdit(plan, preview, kIdPreview, WS_VSCROLL | ES_READONLY | ES_AUTOVSCROLL | ES_MULTILINE);
    text.name = &w.preview;
    text.font = w.small_font.Get();
    PlanStatic(plan, preview, kNote, L"What Play runs (changed environment, command line, log redirection).");
}

void PlanBottomBar(PagePlan& plan) {
    MainWindow& w = plan.w;
    PlanFrame(plan, &FrameBoxes::status, &w.status, WC_STATICW, L"", SS_PATHELLIPSIS | SS_NOPREFIX);
    PlanBarButton(plan, &FrameBoxes::reset, &w.reset, L"Reset to defaults", kIdReset);
    PlanBarButton(plan, &FrameBoxes::open_folder, &w.open_folder, L"Open folder", kIdOpenFolder);
    PlanBarButton(plan, &FrameBoxes::open_log, &w.open_log, L"Open log", kIdOpenLog,
                  w.manifest.log.empty() ? WS_DISABLED : 0);
    PlanBarButton(plan, &FrameBoxes::save, &w.save, L"Save", kIdSave);
    PlanBarButton(plan, &FrameBoxes::play, &w.play, L"Play", kIdPlay, BS_DEFPUSHBUTTON);
    // Esc reaches this through the dialog-message loop; it is never seen.
    PlanFrame(plan, &FrameBoxes::quit, &w.quit, WC_BUTTONW, L"Quit", 0, kIdQuit);
}

BOOL CALLBACK SetNormalFont(HWND child, LPARAM font) {
    SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
    return TRUE;
}

void SetFont(HWND control, HFONT font) {
    if (control)
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

OwnedFont MakeFont(const MainWindow& w, const LOGFONTW& base, int points, LONG weight) {
    LOGFONTW font = base;
    font.lfHeight = -MulDiv(points, w.dpi, 72);
    font.lfWeight = weight;
    return OwnedFont(CreateFontIndirectW(&font));
}

}  // namespace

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

void CreateFonts(MainWindow& w) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = 504;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0);
    const LOGFONTW& base = metrics.lfMessageFont;
    w.normal_font = MakeFont(w, base, 9, base.lfWeight);
    w.small_font = MakeFont(w, base, 8, base.lfWeight);
    w.title_font = MakeFont(w, base, 15, FW_SEMIBOLD);
}

void ApplyFonts(MainWindow& w) {
    EnumChildWindows(w.window, SetNormalFont, reinterpret_cast<LPARAM>(w.normal_font.Get()));
    SetFont(w.title, w.title_font.Get());
    for (const PageRow& row : w.rows)
        SetFont(row.note, w.small_font.Get());
    SetFont(w.subtitle, w.small_font.Get());
    SetFont(w.preview, w.small_font.Get());
    SendMessageW(w.navigation, LB_SETITEMHEIGHT, 0, w.Scale(28));
}

int OpeningPage(MainWindow& w) {
    const Manifest& m = w.manifest;
    if (IsSetupNeeded(m))
        return 0;
    if (m.user_values.launcher_values_stored)
        return w.launcher_page;
    return w.first_page;
}

void BuildPages(MainWindow& w) {
    PagePlan plan{w, {}};
    PlanHeader(plan);
    PlanSetupPage(plan);
    PlanSettingRows(plan);
    PlanSavesPage(plan);
    PlanLauncherPage(plan);
    PlanBottomBar(plan);
    MakePlannedWindows(plan);
}
