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

constexpr LRESULT kLogLimit = 4000000;

// The key setting whose binding box this is, or null.
SettingDef* BindingSetting(MainWindow& w, HWND box) {
    if (!box)
        return nullptr;
    const int index = GetDlgCtrlID(box) - kIdBindingBase;
    auto& settings = w.manifest.settings;
    if (index < 0 || static_cast<std::size_t>(index) >= settings.size())
        return nullptr;
    SettingDef& s = settings[static_cast<std::size_t>(index)];
    return s.type == SettingType::Key && w.RowOf(s).control == box ? &s : nullptr;
}

void BindingCommand(MainWindow& w, int index, int code) {
    SettingDef& s = w.manifest.settings[static_cast<std::size_t>(index)];
    if (code == BN_CLICKED)
        EditBinding(w, s, false);
    else if (code == BN_SETFOCUS)
        SetPadHighlight(s.pad_index);
    else if (code == BN_KILLFOCUS && IsWindowEnabled(w.window))
        SetPadHighlight(-1);
}

bool TableCommand(MainWindow& w, int id) {
    switch (id) {
        case kIdPlay:
            // Enter reaches here through the dialog rules even while Play is disabled (during
            // a setup run), so the button's state is checked as well as the game's.
            if (!w.game_process && IsWindowEnabled(w.play))
                StartGameFromWindow(w);
            return true;
        case kIdQuit:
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
            w.SetStatusIfAny(SetBackgroundChoice(w.manifest, L"none"));
            return true;
        default:
            return false;
    }
}

}  // namespace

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
            if (w.current_page == w.saves_page)
                RefreshSavesList(w);
            UpdateSaveButtons(w);
            break;
        case PageEvent::SetupPageWanted:
            ShowWindowPage(w, 0);
            break;
    }
}

bool OnCommand(MainWindow& w, WPARAM wparam, LPARAM lparam) {
    const int id = LOWORD(wparam);
    const int code = HIWORD(wparam);
    const auto sender = reinterpret_cast<HWND>(lparam);
    const int setting_count = static_cast<int>(w.manifest.settings.size());

    if (sender && sender == w.label_edit)
        return false;
    if (id == kIdNavigation) {
        if (code != LBN_SELCHANGE)
            return false;
        const LRESULT selection = SendMessageW(w.navigation, LB_GETCURSEL, 0, 0);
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
    if (id >= kIdBindingBase && id < kIdBindingBase + setting_count) {
        BindingCommand(w, id - kIdBindingBase, code);
        return true;
    }
    if (id == kIdExtraArgs || id == kIdExtraEnv || id >= kIdSettingBase)
        return OnSettingCommand(w, id, code);
    if (code != 0)
        return false;
    return TableCommand(w, id);
}

bool OnNotify(MainWindow& w, LPARAM lparam, LRESULT& result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lparam);
    if (header->code == NM_CUSTOMDRAW && w.background_brush && IsAutoCheckbox(header->hwndFrom)) {
        result = CustomDrawCheckbox(w, *reinterpret_cast<const NMCUSTOMDRAW*>(lparam));
        return true;
    }
    if (header->idFrom != kIdSavesList || !w.saves_list || header->hwndFrom != w.saves_list)
        return false;
    switch (header->code) {
        case LVN_ENDLABELEDITW: {
            w.label_edit = nullptr;
            const auto* edit = reinterpret_cast<const NMLVDISPINFOW*>(lparam);
            result = edit->item.pszText && RenameSave(w, edit->item.iItem, edit->item.pszText) ? 1 : 0;
            return true;
        }
        case LVN_BEGINLABELEDITW: {
            if (w.game_process) {
                result = 1;
                return true;
            }
            int limit = 127;
            const Manifest& m = w.manifest;
            if (!m.saves.name_setting.empty())
                for (const SettingDef& s : m.settings)
                    if (s.type == SettingType::Text && ToLower(s.name) == ToLower(m.saves.name_setting) &&
                        s.max_length != 0)
                        limit = s.max_length;
            HWND edit = reinterpret_cast<HWND>(SendMessageW(w.saves_list, LVM_GETEDITCONTROL, 0, 0));
            if (edit)
                SendMessageW(edit, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
            w.label_edit = edit;
            result = 0;
            return true;
        }
        case LVN_KEYDOWN: {
            const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(lparam);
            if (key->wVKey == VK_F2)
                StartRename(w);
            else if (key->wVKey == VK_DELETE)
                DeleteSelectedSave(w);
            result = 0;
            return true;
        }
        case LVN_GETDISPINFOW: {
            auto* cell = reinterpret_cast<NMLVDISPINFOW*>(lparam);
            if (cell->item.mask & LVIF_TEXT)
                SaveCellText(w, cell->item.iItem, cell->item.iSubItem, cell->item.pszText,
                             cell->item.cchTextMax);
            result = 0;
            return true;
        }
        case LVN_ITEMCHANGED:
            UpdateSaveButtons(w);
            result = 0;
            return true;
        default:
            return false;
    }
}

bool OnContextMenu(MainWindow& w, HWND target, LPARAM position) {
    SettingDef* s = BindingSetting(w, target);
    if (!s)
        return false;
    ShowBindingMenu(w, *s, position);
    return true;
}

void SaveCommand(MainWindow& w) {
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
    for (SettingDef& s : w.manifest.settings)
        s.value = s.default_value;
    LoadControls(w);
    RefreshLaunchPreview(w);
    w.SetStatus(L"Defaults restored (not saved yet)");
}

void OpenLogCommand(MainWindow& w) {
    const Manifest& m = w.manifest;
    const std::wstring path = ResolvePath(m.root, ExpandPlaceholders(m, m.log));
    if (IsFile(path))
        ShellExecuteW(w.window, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    else
        w.SetStatus(L"No log yet: " + path);
}

void OpenFolderCommand(MainWindow& w) {
    ShellExecuteW(w.window, L"open", w.manifest.root.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CancelSetupCommand(MainWindow& w) {
    if (!w.setup.running())
        return;
    w.setup.Cancel();
    w.SetStatus(L"Cancelling\u2026");
}

void AppendSetupLog(MainWindow& w, const std::wstring& text) {
    if (HWND log = w.setup_log)
        AppendBoundedLog(log, text);
}

void AppendBoundedLog(HWND log, const std::wstring& text) {
    LRESULT length = GetWindowTextLengthW(log);
    if (length > kLogLimit) {
        SendMessageW(log, EM_SETSEL, 0, length / 2);
        SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
        length = GetWindowTextLengthW(log);
    }
    SendMessageW(log, EM_SETSEL, static_cast<WPARAM>(length), length);
    SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void OnSetupDone(MainWindow& w, bool success, const std::wstring& message) {
    Manifest& m = w.manifest;
    // The worker posts this as its last act, so the wait is only for its thread to end.
    w.setup.Finish();
    w.setup_report.reset();
    const bool cancelled = w.setup.cancelled();
    SetSetupRunning(w, false);
    if (w.run_setup)
        SetWindowTextW(w.run_setup, IsSetupNeeded(m) ? L"Run setup" : L"Set up again\u2026");
    RefreshGameCopyNote(w);
    LayoutWindow(w);
    RefreshStatusLine(w);
    if (success) {
        if (ReadIniSection(m.user_settings, L"launcher").empty())
            ShowWindowPage(w, w.first_page);
        w.SetStatus(L"Setup finished. Press Play.");
    } else {
        w.SetStatus(message);
        if (!cancelled)
            MessageBoxW(w.window, FitForMessageBox(message).c_str(), m.title.c_str(), MB_ICONERROR);
    }
}
