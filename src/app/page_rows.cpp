/*
 * Builds the window's controls in two passes. The Plan functions first record every window as a
 * PlannedWindow in a PagePlan; MakePlannedWindows then has the layout work out all the boxes from
 * that plan and creates each window where it belongs. The rows and the MainWindow handles are
 * filled in only during that second pass, so work that needs a real window goes into a planned
 * window's callback. PlanHeader also fixes the page numbers, which OpeningPage reads while the
 * windows are being made. The fonts must exist before BuildPages, because plans carry their
 * handles.
 */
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
#include "app/pad_control.h"
#include "app/page_plan.h"
#include "app/pages/launcher_page.h"
#include "app/pages/saves_page.h"
#include "app/pages/settings_page.h"
#include "app/pages/setup_page.h"
#include "app/window_state.h"
#include "input/keys.h"
#include "input/pad_widget.h"
#include "manifest/manifest.h"
#include "manifest/user_settings.h"

namespace {

// What the layout reads of the planned rows, as it would read it of their windows.
std::vector<RowParts> PlannedParts(PagePlan& plan) {
    MainWindow& w = plan.w;
    std::vector<RowParts> parts(w.rows.size());
    for (const PlannedWindow& planned : plan.windows) {
        // Windows outside the rows, such as the header and the bottom bar, are planned with row -1
        // and have no entry here.
        if (planned.row < 0)
            continue;
        RowParts& row = parts[static_cast<std::size_t>(planned.row)];
        if (planned.slot == kLabel) {
            row.label = true;
        } else if (planned.slot == kControl) {
            row.control = true;
            // The class is looked at only for windows that MakeAt will create, not for those with
            // a make callback. Window class names are case-insensitive, hence lstrcmpiW.
            row.combo = !planned.make && lstrcmpiW(planned.window_class, WC_COMBOBOXW) == 0;
            row.text = planned.text;
        } else if (planned.slot == kNote) {
            row.note = true;
            row.note_text = planned.text;
        } else {
            // The count follows from the highest slot seen, so buttons may be planned in any
            // order: slot kButton + 2 alone already gives 3.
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
    // The index is not checked: the row's buttons must already have been sized for this slot.
    return row.buttons[static_cast<std::size_t>(slot - kButton)];
}

void MakePlannedWindows(PagePlan& plan) {
    MainWindow& w = plan.w;
    const std::vector<RowParts> parts = PlannedParts(plan);
    const WindowPlaces places = PlanWindows(w, parts);
    // PartOf indexes into these vectors when the handles are stored below, so they get their full
    // length first, with null for buttons not yet made.
    for (std::size_t row = 0; row < parts.size(); ++row)
        w.rows[row].buttons.resize(parts[row].buttons, nullptr);
    // The rows of the page the window opens on are made shown (ShowPage then finds them so).
    const int opening_page = OpeningPage(w);
    for (const PlannedWindow& planned : plan.windows) {
        HWND made = nullptr;
        // A frame window takes its box from the member its plan points to, a row's window from its
        // row and slot. A window with neither gets a token 10 by 10 box.
        const PartBox box = planned.frame_box ? places.frame.*planned.frame_box
                            : planned.row < 0
                                ? PartBox{0, 0, 10, 10}
                                : PartOf(places.rows[static_cast<std::size_t>(planned.row)], planned.slot);
        if (planned.make) {
            made = planned.make(box);
        } else {
            // Frame windows come out false here but already carry WS_VISIBLE from PlanFrame if
            // they are to show. A Progress row stays hidden even on the opening page.
            const bool shown = planned.row >= 0 && Row(plan, planned.row).page == opening_page &&
                               Row(plan, planned.row).kind != RowKind::Progress;
            made =
                MakeAt(w, box, planned.window_class, planned.text, planned.style | (shown ? WS_VISIBLE : 0),
                       planned.id, planned.ex_style, nullptr, planned.font);
        }
        // The handles are stored before the callback runs, so a callback can already use the
        // MainWindow member. If creation fails, null is stored and the callback is skipped.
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
    // The row of -1 keeps the window out of the page rows; frame_box then decides its place
    // instead of a slot.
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
    // Runs once the list exists, by which time the code below has filled navigation_names. The
    // names are added in page order and the list has no LBS_SORT, so an item's index is its page
    // number.
    navigation.then = [&w](HWND list) {
        SendMessageW(list, LB_SETITEMHEIGHT, 0, w.Scale(28));
        for (const std::wstring& name : w.navigation_names)
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    };

    // The index counts the pages that exist. With Setup, two groups and Saves, first_page is 1,
    // saves_page 3, launcher_page 4 and page_count 5; without Setup and Saves, first_page is 0,
    // launcher_page 2 and page_count 3.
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
    // Hidden until the gamepad is used (pad_control.h).
    PlannedWindow& hint = Plan(plan, -1, kControl, WC_STATICW, kPadHintText, SS_NOPREFIX, kIdPadHint);
    // Planned with Plan directly because PlanFrame would add WS_VISIBLE, so the box and the name
    // are set by hand.
    hint.frame_box = &FrameBoxes::pad_hint;
    hint.name = &w.pad_hint;
    hint.font = w.small_font.Get();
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
    // A negative height asks for the character height without internal leading. At 96 DPI 9 points
    // give -12, at 144 DPI -18.
    font.lfHeight = -MulDiv(points, w.dpi, 72);
    font.lfWeight = weight;
    return OwnedFont(CreateFontIndirectW(&font));
}

}  // namespace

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
    // This reaches every descendant, so it has to come first: run later, it would overwrite the
    // title and small fonts set below.
    EnumChildWindows(w.window, SetNormalFont, reinterpret_cast<LPARAM>(w.normal_font.Get()));
    SetFont(w.title, w.title_font.Get());
    for (const PageRow& row : w.rows)
        SetFont(row.note, w.small_font.Get());
    SetFont(w.subtitle, w.small_font.Get());
    SetFont(w.preview, w.small_font.Get());
    SetFont(w.pad_hint, w.small_font.Get());
    SendMessageW(w.navigation, LB_SETITEMHEIGHT, 0, w.Scale(28));
}

int OpeningPage(MainWindow& w) {
    const Manifest& m = w.manifest;
    // Page 0 is Setup whenever the manifest has one, since PlanHeader numbers it first.
    if (IsSetupNeeded(m))
        return 0;
    if (m.user_values.launcher_values_stored)
        return w.launcher_page;
    return w.first_page;
}

void BuildPages(MainWindow& w) {
    // Windows are created in the order planned here, and that order is also the tab order.
    // PlanHeader must run before MakePlannedWindows, which needs its page numbers.
    PagePlan plan{w, {}};
    PlanHeader(plan);
    PlanSetupRows(plan);
    PlanSettingRows(plan);
    PlanSavesRows(plan);
    PlanLauncherRows(plan);
    PlanBottomBar(plan);
    MakePlannedWindows(plan);
}
