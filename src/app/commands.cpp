/*
 * Routes the window's commands, notifications and context menus, and the events its pages send, to
 * the functions that carry them out. OnCommand sorts by control id in a fixed order: the
 * navigation list, the saves buttons, the binding boxes, the setting controls, and last the plain
 * buttons in TableCommand. Binding boxes are tied to the manifest by position, since their id less
 * kIdBindingBase is an index into its settings. A result of false means that the message was not
 * handled here. Page changes from the list and from page events both go through ShowWindowPage, so
 * a page is refreshed before it appears.
 */
#include "app/commands.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include "app/background.h"
#include "app/key_bindings.h"
#include "app/layout.h"
#include "app/pages/launcher_page.h"
#include "app/pages/saves_page.h"
#include "app/pages/settings_page.h"
#include "app/pages/setup_page.h"
#include "app/paint.h"
#include "app/window_state.h"
#include "base/files.h"
#include "base/text.h"
#include "input/pad_widget.h"
#include "manifest/manifest.h"
#include "manifest/paths.h"
#include "manifest/user_settings.h"
#include "saves/discovery.h"

namespace {

// The key setting whose binding box this is, or null.
SettingDef* BindingSetting(MainWindow& w, HWND box) {
    if (!box)
        return nullptr;
    // GetDlgCtrlID accepts any window, so the difference may be negative or beyond the settings;
    // both are refused before it is used as an index.
    const int index = GetDlgCtrlID(box) - kIdBindingBase;
    auto& settings = w.manifest.settings;
    if (index < 0 || static_cast<std::size_t>(index) >= settings.size())
        return nullptr;
    SettingDef& s = settings[static_cast<std::size_t>(index)];
    // A fitting id is not proof enough: the setting must be a key, and its row must hold this very
    // control.
    return s.type == SettingType::Key && w.RowOf(s).control == box ? &s : nullptr;
}

// The index must be valid, which OnCommand ensures by its range test. The pad highlight follows
// the focus, but stays when focus is lost while the window is disabled, as it is under a modal
// dialog, so the button being edited remains marked.
void BindingCommand(MainWindow& w, int index, int code) {
    SettingDef& s = w.manifest.settings[static_cast<std::size_t>(index)];
    if (code == BN_CLICKED)
        EditBinding(w, s, false);
    else if (code == BN_SETFOCUS)
        SetPadHighlight(w.pad, s.pad_index);
    else if (code == BN_KILLFOCUS && IsWindowEnabled(w.window))
        SetPadHighlight(w.pad, -1);
}

// Returns true for each id it knows, even when nothing is done, and false only for an unknown one.
bool TableCommand(MainWindow& w, int id) {
    switch (id) {
        case kIdPlay:
            // Enter reaches here through the dialog rules even while Play is disabled (during
            // a setup run), so the button's state is checked as well as the game's.
            if (!w.game_process && IsWindowEnabled(w.play))
                StartGameFromWindow(w);
            return true;
        case kIdQuit:
            // Quit goes through WM_CLOSE, so whatever the window does on closing also happens
            // here.
            SendMessageW(w.window, WM_CLOSE, 0, 0);
            return true;
        case kIdSave:
            SaveCommand(w);
            return true;
        case kIdReset:
            ResetCommand(w);
            return true;
        case kIdOpenLog:
            OpenLogCommand(w);
            return true;
        case kIdOpenFolder:
            OpenFolderCommand(w);
            return true;
        // These controls need no action when clicked, but their ids are claimed so that the
        // command counts as handled.
        case kIdShowConsole:
        case kIdCloseOnLaunch:
        case kIdPreview:
        case kIdGameCopy:
        case kIdSetupLog:
        case kIdProgress:
            return true;
        case kIdDiscImage:
            ChooseDiscImage(w);
            return true;
        case kIdFolder:
            ChooseGameFolder(w);
            return true;
        case kIdRunSetup:
            StartSetup(w);
            return true;
        case kIdCancelSetup:
            CancelSetupCommand(w);
            return true;
        case kIdChooseBackground:
            ChooseBackgroundImage(w);
            return true;
        case kIdGameArt:
            w.SetStatusIfAny(SetBackgroundChoice(w.manifest, L""));
            return true;
        case kIdNoBackground:
            // Describe in background.cpp compares the choice with this word, ignoring case, and
            // then loads no art.
            w.SetStatusIfAny(SetBackgroundChoice(w.manifest, L"none"));
            return true;
        default:
            return false;
    }
}

}  // namespace

// The refresh comes before ShowPage, so the page does not first appear with old content.
void ShowWindowPage(MainWindow& w, int index) {
    if (index == w.saves_page)
        RefreshSavesList(w);
    if (index == w.launcher_page)
        FinishLaunchPreview(w);
    ShowPage(w, index);
}

void OnPageEvent(MainWindow& w, PageEvent event) {
    switch (event) {
        case PageEvent::SettingsChanged:
            RefreshLaunchPreview(w);
            break;
        case PageEvent::ShownValuesWanted:
            ReadControls(w);
            break;
        case PageEvent::ProfileRenamed:
            if (const SettingDef* profile = FindProfileSetting(w.manifest)) {
                // The earlier value is put back rather than false, so a call made while changes
                // are already suppressed does not end that suppression too soon. The preview is
                // refreshed explicitly afterwards.
                const bool suppressed = w.suppress_change;
                w.suppress_change = true;
                ShowValue(w, *profile);
                w.suppress_change = suppressed;
                RefreshLaunchPreview(w);
            }
            break;
        case PageEvent::GameStarted:
            UpdateSaveButtons(w);
            break;
        case PageEvent::GameExited:
            // If another page is showing, the list can wait, because ShowWindowPage refreshes it
            // when the Saves page is next opened.
            if (w.current_page == w.saves_page)
                RefreshSavesList(w);
            UpdateSaveButtons(w);
            break;
        case PageEvent::SetupPageWanted:
            // The Setup page has index 0.
            ShowWindowPage(w, 0);
            break;
        case PageEvent::SetupFinished:
            RefreshStatusLine(w);
            break;
        case PageEvent::FirstPageWanted:
            ShowWindowPage(w, w.first_page);
            break;
    }
}

bool OnCommand(MainWindow& w, WPARAM wparam, LPARAM lparam) {
    // WM_COMMAND packs the control id in the low word and the notification code in the high word.
    const int id = LOWORD(wparam);
    const int code = HIWORD(wparam);
    const auto sender = reinterpret_cast<HWND>(lparam);
    const int setting_count = static_cast<int>(w.manifest.settings.size());

    // The label edit box is recognised by its handle before any id is looked at, so its
    // notifications cannot be mistaken for a command.
    if (sender && sender == w.label_edit)
        return false;
    if (id == kIdNavigation) {
        if (code != LBN_SELCHANGE)
            return false;
        const LRESULT selection = SendMessageW(w.navigation, LB_GETCURSEL, 0, 0);
        // LB_GETCURSEL gives -1 when nothing is selected, and the current page then stays.
        if (selection >= 0)
            ShowWindowPage(w, static_cast<int>(selection));
        return true;
    }
    switch (id) {
        case kIdSavesFolder:
            OpenSavesFolder(w);
            return true;
        case kIdRefreshSaves:
            RefreshSavesList(w);
            return true;
        case kIdRename:
            StartRename(w);
            return true;
        case kIdDelete:
            DeleteSelectedSave(w);
            return true;
        default:
            break;
    }
    // With 3 settings, offsets 0 to 2 from the base are taken and 3 is not. This bounded test has
    // to precede the open-ended one on kIdSettingBase, which would claim any binding id above that
    // base.
    if (id >= kIdBindingBase && id < kIdBindingBase + setting_count) {
        BindingCommand(w, id - kIdBindingBase, code);
        return true;
    }
    if (id == kIdExtraArgs || id == kIdExtraEnv || id >= kIdSettingBase)
        return OnSettingCommand(w, id, code);
    // Code 0 is a button click or a menu choice; other notifications, such as focus changes, must
    // not trigger the buttons' actions.
    if (code != 0)
        return false;
    return TableCommand(w, id);
}

// The result is set only on the paths that return true.
bool OnNotify(MainWindow& w, LPARAM lparam, LRESULT& result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lparam);
    // Without a background brush the checkbox is left to its standard drawing.
    if (header->code == NM_CUSTOMDRAW && w.background_brush && IsAutoCheckbox(header->hwndFrom)) {
        result = CustomDrawCheckbox(w, *reinterpret_cast<const NMCUSTOMDRAW*>(lparam));
        return true;
    }
    if (header->idFrom == kIdSavesList && w.saves_list && header->hwndFrom == w.saves_list)
        return OnSavesListNotify(w, lparam, result);
    return false;
}

// Only key binding boxes have a menu here. The position is handed on as it came, including the -1
// that Windows sends when the menu is opened from the keyboard.
bool OnContextMenu(MainWindow& w, HWND target, LPARAM position) {
    SettingDef* s = BindingSetting(w, target);
    if (!s)
        return false;
    ShowBindingMenu(w, *s, position);
    return true;
}

void SaveCommand(MainWindow& w) {
    // Memory must hold what the boxes show before it is written, or the latest edits would be
    // missing from the file.
    ReadControls(w);
    const std::wstring& file = w.manifest.user_settings;
    std::wstring error;
    if (!MayOverwriteUserSettings(w))
        w.SetStatus(L"Not saved: " + file + L" was left as it is");
    else if (SaveUserSettings(w.manifest, error))
        w.SetStatus(L"Saved to " + file);
    else
        w.SetStatus(error);
}

void ResetCommand(MainWindow& w) {
    // LoadControls writes the launcher options back from memory, and a checkbox click does not
    // read them, so they are taken from the controls first and survive the reset.
    ReadControls(w);
    // Only the settings go back to their defaults, and only in memory; the settings file is
    // unchanged until a save.
    for (SettingDef& s : w.manifest.settings)
        s.value = s.default_value;
    LoadControls(w);
    RefreshLaunchPreview(w);
    w.SetStatus(L"Defaults restored (not saved yet)");
}

void OpenLogCommand(MainWindow& w) {
    const Manifest& m = w.manifest;
    // Placeholders are expanded first, so the root is applied to the finished path and not to the
    // raw text.
    const std::wstring path = ResolvePath(m.root, ExpandPlaceholders(m, m.log));
    if (IsFile(path))
        ShellExecuteW(w.window, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    else
        w.SetStatus(L"No log yet: " + path);
}

void OpenFolderCommand(MainWindow& w) {
    ShellExecuteW(w.window, L"open", w.manifest.root.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
