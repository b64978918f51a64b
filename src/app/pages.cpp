/*
 * Creates the window's controls directly, page by page, and records them for later use. Each
 * builder makes its windows through the small Make helpers, keeps their handles in the shared
 * WindowState or in the manifest's settings, and groups them into PageRow entries that say which
 * page they belong to and how their height is found. BuildHeader has to run first, because it
 * creates the navigation list and sets the page numbers the other builders read. Page controls
 * start hidden, while the header and the bottom bar are created visible. CreateFonts only makes
 * the fonts; ApplyFonts hands them to windows that already exist.
 */
#include "app/pages.h"

#include <windows.h>

#include <commctrl.h>

#include <climits>

#include "app/app_messages.h"
#include "app/key_bindings.h"
#include "app/window_state.h"
#include "input/keys.h"
#include "input/pad_widget.h"
#include "manifest/manifest.h"

namespace {

HINSTANCE Instance() {
    HINSTANCE instance = App().instance;
    // A null module name gives the handle of the running executable, used when the application has
    // not stored its own instance.
    return instance ? instance : GetModuleHandleW(nullptr);
}

HWND Make(const wchar_t* window_class, const std::wstring& text, DWORD style, int id = 0, DWORD ex_style = 0,
          HWND parent = nullptr) {
    // The 10 by 10 box is only a starting size. For a child window the menu argument carries the
    // control id, widened through INT_PTR to pointer size. WS_VISIBLE is not added, so a control
    // shows only if its caller asks for that.
    return CreateWindowExW(ex_style, window_class, text.c_str(), WS_CHILD | style, 0, 0, 10, 10,
                           parent ? parent : Window().window,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instance(), nullptr);
}

HWND MakeStatic(const std::wstring& text, DWORD style = 0) {
    // SS_NOPREFIX keeps an ampersand in a label or path as a character instead of turning it into
    // a mnemonic underline.
    return Make(WC_STATICW, text, SS_NOPREFIX | style);
}

HWND MakeEdit(int id, DWORD style) {
    return Make(WC_EDITW, L"", WS_TABSTOP | style, id, WS_EX_CLIENTEDGE);
}

HWND MakeButton(const std::wstring& text, int id, DWORD style = 0) {
    return Make(WC_BUTTONW, text, WS_TABSTOP | style, id);
}

HWND MakeCheckbox(const std::wstring& text, int id) {
    // BS_AUTOCHECKBOX makes the control flip its own check mark on a click, so no handler has to.
    return MakeButton(text, id, BS_AUTOCHECKBOX);
}

// A note window only exists when it has something to say.
HWND MakeNote(const std::wstring& text) {
    return text.empty() ? nullptr : MakeStatic(text);
}

PageRow& AddRow(int page) {
    // The reference points into the rows container, which grows with the next call. Every builder
    // here finishes filling one row before it adds another, and new code should do the same.
    PageRow& row = Window().rows.emplace_back();
    row.page = page;
    return row;
}

void AddNavigation(const std::wstring& name) {
    Window().navigation_names.push_back(name);
    // The list has no LBS_SORT, so names stay in the order added and an item's index equals its
    // page number. The navigation list must already exist.
    SendMessageW(Window().navigation, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

void BuildHeader() {
    WindowState& w = Window();
    const Manifest& m = TheManifest();
    w.title = Make(WC_STATICW, m.title, WS_VISIBLE | SS_NOPREFIX);
    // Without a subtitle the manifest's own path is shown; otherwise the subtitle and the root
    // folder, parted by a bullet.
    std::wstring subtitle = m.subtitle.empty() ? m.path : m.subtitle + L"   \u2022   " + m.root;
    w.subtitle = Make(WC_STATICW, subtitle, WS_VISIBLE | SS_PATHELLIPSIS | SS_NOPREFIX);
    w.navigation = Make(
        WC_LISTBOXW, L"",
        WS_VISIBLE | WS_TABSTOP | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT,
        kIdNavigation);

    // Counts only the pages that exist. With Setup, three groups and no Saves, first_page is 1,
    // the groups take 1 to 3, launcher_page is 4 and page_count 5. saves_page is then left
    // untouched.
    int index = 0;
    if (m.setup.present) {
        AddNavigation(L"Setup");
        ++index;
    }
    w.first_page = index;
    for (const std::wstring& group : m.groups) {
        AddNavigation(group);
        ++index;
    }
    if (m.saves.present) {
        w.saves_page = index;
        AddNavigation(L"Saves");
        ++index;
    }
    w.launcher_page = index;
    AddNavigation(L"Launcher");
    w.page_count = index + 1;
}

void BuildSetupPage() {
    WindowState& w = Window();
    const SetupSpec& setup = TheManifest().setup;
    if (!setup.present)
        return;

    // Two fixed steps come before the manifest's own, and the second keeps its place even when no
    // game files are needed. So manifest step i is always entry i + 2, and three manifest steps
    // give five names.
    w.step_names.push_back(L"Check the required tools");
    w.step_names.push_back(setup.game_dir.empty() ? std::wstring(L"Game files (not needed)")
                                                  : L"Bring in the game files (" + setup.game_dir + L")");
    for (const SetupStep& step : setup.steps)
        w.step_names.push_back(step.label);
    // Names and states are parallel lists, so the states are sized only after the last name is in.
    w.step_states.assign(w.step_names.size(), static_cast<std::int32_t>(StepState::Pending));

    PageRow& intro = AddRow(0);
    w.intro = MakeStatic(setup.intro.empty()
                             ? std::wstring(L"Before the first game, the launcher builds the game from your "
                                            L"own copy. Choose it below and press Run setup.")
                             : setup.intro);
    intro.control = w.intro;
    intro.grow_to_text = true;

    // Without a game folder in the manifest there is nothing to choose, and neither this row nor
    // its controls are made.
    if (!setup.game_dir.empty()) {
        PageRow& copy = AddRow(0);
        w.game_copy = MakeEdit(kIdGameCopy, ES_AUTOHSCROLL);
        SetWindowTextW(w.game_copy, TheManifest().user_values.setup_source.c_str());
        // The 1 keeps the hint visible while the empty box has the focus, not just before it is
        // clicked.
        SendMessageW(w.game_copy, EM_SETCUEBANNER, 1,
                     reinterpret_cast<LPARAM>(L"Disc image (.iso) or the folder of an extracted disc"));
        w.disc_image = MakeButton(L"Disc image\u2026", kIdDiscImage);
        w.folder = MakeButton(L"Folder\u2026", kIdFolder);
        // Made with MakeStatic because MakeNote would return null for an empty text, and this note
        // has to exist from the start.
        w.game_copy_note = MakeStatic(L"");
        copy.control = w.game_copy;
        copy.buttons = {w.disc_image, w.folder};
        copy.note = w.game_copy_note;
    }

    PageRow& steps = AddRow(0);
    w.step_list = MakeStatic(L"");
    steps.control = w.step_list;
    steps.grow_to_text = true;

    // The log is created before the progress bar (tab order), but the bar's row comes first.
    w.setup_log = MakeEdit(kIdSetupLog, WS_VSCROLL | ES_READONLY | ES_AUTOVSCROLL | ES_MULTILINE);
    // Raises an edit control's default limit of about 32,000 characters so that a long log fits.
    SendMessageW(w.setup_log, EM_LIMITTEXT, 0x7FFFFFFE, 0);
    w.progress = Make(PROGRESS_CLASSW, L"", 0, kIdProgress);
    // Progress is counted in thousandths: position 500 is half way.
    SendMessageW(w.progress, PBM_SETRANGE32, 0, 1000);
    PageRow& progress = AddRow(0);
    progress.control = w.progress;
    progress.fixed_height = 16;
    PageRow& log = AddRow(0);
    log.control = w.setup_log;
    log.fixed_height = 170;

    // Run setup is created first but sits at the right edge.
    w.run_setup = MakeButton(L"Run setup", kIdRunSetup);
    // Cancel starts disabled, as nothing is running when the page is built.
    w.cancel_setup = MakeButton(L"Cancel", kIdCancelSetup, WS_DISABLED);
    AddRow(0).buttons = {w.cancel_setup, w.run_setup};
}

void BuildSettingRows() {
    WindowState& w = Window();
    Manifest& m = TheManifest();
    for (std::size_t i = 0; i < m.settings.size(); ++i) {
        SettingDef& s = m.settings[i];
        // A setting whose group matches none of the manifest's goes to first_page. Otherwise the
        // page is first_page plus the group's index: with first_page 1, the third group is page 3.
        // If a group name occurs twice, the last one wins.
        int page = w.first_page;
        for (std::size_t g = 0; g < m.groups.size(); ++g)
            if (m.groups[g] == s.group)
                page = w.first_page + static_cast<int>(g);
        // The id encodes the setting's index, so subtracting the base gives the setting back. Key
        // bindings do the same from a base of their own.
        const int id = kIdSettingBase + static_cast<int>(i);
        const std::wstring label_text = s.label + L":";

        if (s.type == SettingType::Key) {
            // The index is kept in the setting. A negative one means the key has no place on the
            // pad picture, so it gets an ordinary row with a label and a button.
            s.pad_index = FindPadElement(s.pad);
            const int binding_id = kIdBindingBase + static_cast<int>(i);
            if (s.pad_index < 0) {
                PageRow& row = AddRow(page);
                row.label = s.label_handle = MakeStatic(label_text);
                // BS_NOTIFY makes the button also report gaining and losing the focus, not just
                // clicks. Its text is empty at first.
                row.control = s.control_handle = MakeButton(L"", binding_id, BS_NOTIFY);
                continue;
            }
            // There is one pad for the whole window, made when the first setting that needs it
            // turns up. Its row goes on that setting's page, and pad keys from other groups join
            // it there.
            if (!w.pad) {
                w.pad = CreateWindowPadWidget(w.window, Instance());
                // Without a callback the timer arrives as WM_TIMER messages at the pad window
                // itself, not at the main window.
                SetTimer(w.pad, kPadTimerId, kPadTimerPeriod, nullptr);
                w.pad_note = MakeStatic(
                    L"Click a box and press a key (Esc cancels). Right-click a box to "
                    L"add another key, clear it or restore its default.");
                PageRow& row = AddRow(page);
                row.control = w.pad;
                row.note = w.pad_note;
                row.fixed_height = 380;
            }
            // The button is a child of the pad, so its notifications go there first and it gets no
            // row. WS_VISIBLE is set because the pad hides and shows it along with itself.
            s.control_handle =
                Make(WC_BUTTONW, L"", WS_VISIBLE | WS_TABSTOP | BS_NOTIFY, binding_id, 0, w.pad);
            continue;
        }

        PageRow& row = AddRow(page);
        switch (s.type) {
            case SettingType::Bool:
                // The box carries the label as its own text, so no separate label window is made.
                s.control_handle = MakeCheckbox(s.label, id);
                break;
            case SettingType::Choice:
                s.label_handle = MakeStatic(label_text);
                s.control_handle = Make(WC_COMBOBOXW, L"", WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, id);
                // The combo box does not sort, so an item's index in the list is its index in the
                // setting's choices.
                for (const ChoiceItem& item : s.choices)
                    SendMessageW(s.control_handle, CB_ADDSTRING, 0,
                                 reinterpret_cast<LPARAM>(item.label.c_str()));
                break;
            default:  // int and text
                s.label_handle = MakeStatic(label_text);
                s.control_handle = MakeEdit(id, ES_AUTOHSCROLL);
                // A maximum of 0 leaves the control's default limit in force.
                if (s.max_length != 0)
                    SendMessageW(s.control_handle, EM_LIMITTEXT, static_cast<WPARAM>(s.max_length), 0);
                break;
        }
        s.note_handle = MakeNote(SettingNoteText(s.help, s.type == SettingType::Int, s.min, s.max));
        row.label = s.label_handle;
        row.control = s.control_handle;
        row.note = s.note_handle;
    }
}

void AddListColumn(HWND list, int index, const wchar_t* name, int format) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
    column.fmt = format;
    // A starting width only, the same for every column.
    column.cx = 80;
    // The structure wants a non-const pointer, but inserting a column only reads the text.
    column.pszText = const_cast<wchar_t*>(name);
    SendMessageW(list, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
}

void BuildSavesPage() {
    WindowState& w = Window();
    const Manifest& m = TheManifest();
    if (!m.saves.present)
        return;
    PageRow& help = AddRow(w.saves_page);
    // With a name setting, renaming changes the profile name shared by all saves; without one it
    // concerns a single save. The help text has to match.
    w.saves_help = MakeStatic(
        m.saves.name_setting.empty()
            ? L"Rename changes the name the game shows for a save (or select it and press F2); the save "
              L"itself stays as it is. Delete moves a save to the Recycle Bin."
            : L"Saves go by your profile name, which the game also shows in its menus. Rename (or F2) "
              L"changes it for every save, from the game's next start. Delete moves a save to the "
              L"Recycle Bin.");
    help.control = w.saves_help;
    help.grow_to_text = true;

    PageRow& list = AddRow(w.saves_page);
    // LVS_EDITLABELS allows a name to be edited in place, and LVS_SINGLESEL limits the selection
    // to one save at a time.
    w.saves_list =
        Make(WC_LISTVIEWW, L"", WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_EDITLABELS,
             kIdSavesList, WS_EX_CLIENTEDGE);
    // The first argument is the mask of styles to change, so any other extended styles stay as
    // they are.
    SendMessageW(w.saves_list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    AddListColumn(w.saves_list, 0, L"Name", LVCFMT_LEFT);
    AddListColumn(w.saves_list, 1, L"Last saved", LVCFMT_LEFT);
    AddListColumn(w.saves_list, 2, L"Size", LVCFMT_RIGHT);
    // Starts empty, so it is made with MakeStatic: MakeNote would give no window at all.
    w.saves_note = MakeStatic(L"", SS_PATHELLIPSIS);
    list.control = w.saves_list;
    list.note = w.saves_note;
    list.fixed_height = 200;

    w.saves_folder = MakeButton(L"Saves folder", kIdSavesFolder);
    w.refresh_saves = MakeButton(L"Refresh", kIdRefreshSaves);
    // Rename and Delete act on a selected save, and the new list has none, so both start disabled.
    w.rename = MakeButton(L"Rename", kIdRename, WS_DISABLED);
    w.delete_save = MakeButton(L"Delete\u2026", kIdDelete, WS_DISABLED);
    AddRow(w.saves_page).buttons = {w.saves_folder, w.refresh_saves, w.rename, w.delete_save};
}

void BuildLauncherPage() {
    WindowState& w = Window();
    const int page = w.launcher_page;

    PageRow& args = AddRow(page);
    args.label = MakeStatic(L"Extra arguments:");
    // The handle is kept twice: in the row, which ties it to its page, and under its own name in
    // WindowState.
    args.control = w.extra_args = MakeEdit(kIdExtraArgs, ES_AUTOHSCROLL);
    args.note = MakeStatic(L"Appended to the game's command line.");

    PageRow& env = AddRow(page);
    env.label = MakeStatic(L"Extra environment:");
    env.control = w.extra_env = MakeEdit(kIdExtraEnv, WS_VSCROLL | ES_AUTOVSCROLL | ES_MULTILINE);
    env.note = MakeStatic(L"NAME=value pairs separated by ';'. NAME= removes a variable.");

    PageRow& console = AddRow(page);
    console.control = w.show_console = MakeCheckbox(L"Show the game's console window", kIdShowConsole);
    console.note = MakeStatic(L"Console-subsystem games only. Logged streams go to the log file either way.");

    PageRow& close = AddRow(page);
    close.control = w.close_on_launch =
        MakeCheckbox(L"Close the launcher when the game starts", kIdCloseOnLaunch);
    close.note = MakeStatic(L"Otherwise it stays open and reports the exit code.");

    PageRow& background = AddRow(page);
    // The description is read once, here, so it must be set before the pages are built for the
    // label to start out right.
    background.control = w.background_label =
        MakeStatic(w.background_description, SS_CENTERIMAGE | SS_ENDELLIPSIS);
    w.choose_background = MakeButton(L"Choose\u2026", kIdChooseBackground);
    // Offered only when the manifest names a background of its own.
    w.game_art = MakeButton(L"Game art", kIdGameArt, TheManifest().background.empty() ? WS_DISABLED : 0);
    w.no_background = MakeButton(L"None", kIdNoBackground);
    background.buttons = {w.choose_background, w.game_art, w.no_background};

    PageRow& preview = AddRow(page);
    // A read-only edit box rather than a static text, so that a long command can be scrolled,
    // selected and copied.
    preview.control = w.preview =
        MakeEdit(kIdPreview, WS_VSCROLL | ES_READONLY | ES_AUTOVSCROLL | ES_MULTILINE);
    preview.note = MakeStatic(L"What Play runs (changed environment, command line, log redirection).");
}

void BuildBottomBar() {
    WindowState& w = Window();
    w.status = Make(WC_STATICW, L"", WS_VISIBLE | SS_PATHELLIPSIS | SS_NOPREFIX);
    w.reset = MakeButton(L"Reset to defaults", kIdReset, WS_VISIBLE);
    w.open_folder = MakeButton(L"Open folder", kIdOpenFolder, WS_VISIBLE);
    w.open_log =
        MakeButton(L"Open log", kIdOpenLog, WS_VISIBLE | (TheManifest().log.empty() ? WS_DISABLED : 0));
    w.save = MakeButton(L"Save", kIdSave, WS_VISIBLE);
    w.play = MakeButton(L"Play", kIdPlay, WS_VISIBLE | BS_DEFPUSHBUTTON);
    // Esc reaches this through the dialog-message loop; it is never seen.
    w.quit = Make(WC_BUTTONW, L"Quit", WS_VISIBLE, kIdQuit);
}

BOOL CALLBACK SetNormalFont(HWND child, LPARAM font) {
    SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
    // Returning TRUE keeps the enumeration going to the next window.
    return TRUE;
}

void SetFont(HWND control, HFONT font) {
    // Rows without a note hold a null handle, which is skipped.
    if (control)
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

OwnedFont MakeFont(const LOGFONTW& base, int points, LONG weight) {
    LOGFONTW font = base;
    // Points become pixels at the window's DPI, negative to mean character height: 15 points at
    // 120 DPI give -25.
    font.lfHeight = -MulDiv(points, Window().dpi, 72);
    font.lfWeight = weight;
    return OwnedFont(CreateFontIndirectW(&font));
}

}  // namespace

std::wstring SettingNoteText(const std::wstring& help, bool is_int, int min, int max) {
    std::wstring text = help;
    // INT_MIN and INT_MAX stand for a missing bound. Help "Speed." with 1 to 10 gives "Speed.
    // (1–10)", a lone minimum of 1 gives "(1–)", and with neither bound the help text is returned
    // alone. An empty result means MakeNote creates no window.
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

void CreateFonts() {
    WindowState& w = Window();
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = 504;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0);
    const LOGFONTW& base = metrics.lfMessageFont;
    // Windows do not pick up new fonts by themselves: ApplyFonts must follow, or they keep the
    // handles they were given before.
    w.normal_font = MakeFont(base, 9, base.lfWeight);
    w.small_font = MakeFont(base, 8, base.lfWeight);
    w.title_font = MakeFont(base, 15, FW_SEMIBOLD);
}

void ApplyFonts() {
    WindowState& w = Window();
    // Goes through all descendants, including the key buttons inside the pad. The special fonts
    // come afterwards, or this pass would replace them.
    EnumChildWindows(w.window, SetNormalFont, reinterpret_cast<LPARAM>(w.normal_font.Get()));
    SetFont(w.title, w.title_font.Get());
    for (const PageRow& row : w.rows)
        SetFont(row.note, w.small_font.Get());
    SetFont(w.subtitle, w.small_font.Get());
    SetFont(w.preview, w.small_font.Get());
    // An owner-drawn list with fixed items does not derive their height from its font, so it is
    // set again for the current scale.
    SendMessageW(w.navigation, LB_SETITEMHEIGHT, 0, Scale(28));
}

void BuildPages() {
    // The header comes first for its page numbers. The order of the rest is the order in which the
    // controls are created, and so the order in which Tab visits them.
    BuildHeader();
    BuildSetupPage();
    BuildSettingRows();
    BuildSavesPage();
    BuildLauncherPage();
    BuildBottomBar();
}
