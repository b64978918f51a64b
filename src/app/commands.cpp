#include "app/commands.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include "app/background.h"
#include "app/key_bindings.h"
#include "app/launcher_page.h"
#include "app/layout.h"
#include "app/paint.h"
#include "app/saves_page.h"
#include "app/setting_controls.h"
#include "app/setup_page.h"
#include "app/setup_run.h"
#include "app/window_state.h"
#include "base/files.h"
#include "base/text.h"
#include "input/pad_widget.h"
#include "manifest/manifest.h"
#include "manifest/paths.h"
#include "manifest/user_settings.h"

namespace {

constexpr LRESULT kLogLimit = 4000000;

// The key setting whose binding box this is, or null.
SettingDef* BindingSetting(HWND box) {
    if (!box)
        return nullptr;
    const int index = GetDlgCtrlID(box) - kIdBindingBase;
    auto& settings = TheManifest().settings;
    if (index < 0 || static_cast<std::size_t>(index) >= settings.size())
        return nullptr;
    SettingDef& s = settings[static_cast<std::size_t>(index)];
    return s.type == SettingType::Key && s.control_handle == box ? &s : nullptr;
}

void BindingCommand(int index, int code) {
    WindowState& w = Window();
    SettingDef& s = TheManifest().settings[static_cast<std::size_t>(index)];
    if (code == BN_CLICKED)
        EditBinding(s, false);
    else if (code == BN_SETFOCUS)
        SetPadHighlight(s.pad_index);
    else if (code == BN_KILLFOCUS && IsWindowEnabled(w.window))
        SetPadHighlight(-1);
}

bool TableCommand(int id) {
    WindowState& w = Window();
    switch (id) {
        case kIdPlay:
            // Enter reaches here through the dialog rules even while Play is disabled (during
            // a setup run), so the button's state is checked as well as the game's.
            if (!w.game_process && IsWindowEnabled(w.play))
                StartGameFromWindow();
            return true;
        case kIdQuit:
            SendMessageW(w.window, WM_CLOSE, 0, 0);
            return true;
        case kIdSave:
            SaveCommand();
            return true;
        case kIdReset:
            ResetCommand();
            return true;
        case kIdOpenLog:
            OpenLogCommand();
            return true;
        case kIdOpenFolder:
            OpenFolderCommand();
            return true;
        case kIdShowConsole:
        case kIdCloseOnLaunch:
        case kIdPreview:
        case kIdGameCopy:
        case kIdSetupLog:
        case kIdProgress:
            return true;
        case kIdDiscImage:
            ChooseDiscImage();
            return true;
        case kIdFolder:
            ChooseGameFolder();
            return true;
        case kIdRunSetup:
            StartSetup();
            return true;
        case kIdCancelSetup:
            CancelSetupCommand();
            return true;
        case kIdChooseBackground:
            ChooseBackgroundImage();
            return true;
        case kIdGameArt:
            SetStatusIfAny(SetBackgroundChoice(TheManifest(), L""));
            return true;
        case kIdNoBackground:
            SetStatusIfAny(SetBackgroundChoice(TheManifest(), L"none"));
            return true;
        default:
            return false;
    }
}

}  // namespace

bool OnCommand(WPARAM wparam, LPARAM lparam) {
    WindowState& w = Window();
    const int id = LOWORD(wparam);
    const int code = HIWORD(wparam);
    const auto sender = reinterpret_cast<HWND>(lparam);
    const int setting_count = static_cast<int>(TheManifest().settings.size());

    if (w.saves_list && sender &&
        sender == reinterpret_cast<HWND>(SendMessageW(w.saves_list, LVM_GETEDITCONTROL, 0, 0)))
        return false;
    if (id == kIdNavigation) {
        if (code != LBN_SELCHANGE)
            return false;
        const LRESULT selection = SendMessageW(w.navigation, LB_GETCURSEL, 0, 0);
        if (selection >= 0)
            ShowPage(static_cast<int>(selection));
        return true;
    }
    switch (id) {
        case kIdSavesFolder:
            OpenSavesFolder();
            return true;
        case kIdRefreshSaves:
            RefreshSavesList();
            return true;
        case kIdRename:
            StartRename();
            return true;
        case kIdDelete:
            DeleteSelectedSave();
            return true;
        default:
            break;
    }
    if (id >= kIdBindingBase && id < kIdBindingBase + setting_count) {
        BindingCommand(id - kIdBindingBase, code);
        return true;
    }
    if (id == kIdExtraArgs || id == kIdExtraEnv || id >= kIdSettingBase)
        return OnSettingCommand(id, code);
    if (code != 0)
        return false;
    return TableCommand(id);
}

bool OnNotify(LPARAM lparam, LRESULT& result) {
    WindowState& w = Window();
    const auto* header = reinterpret_cast<const NMHDR*>(lparam);
    if (header->code == NM_CUSTOMDRAW && w.background_brush && IsAutoCheckbox(header->hwndFrom)) {
        result = CustomDrawCheckbox(*reinterpret_cast<const NMCUSTOMDRAW*>(lparam));
        return true;
    }
    if (header->idFrom != kIdSavesList || !w.saves_list || header->hwndFrom != w.saves_list)
        return false;
    switch (header->code) {
        case LVN_ENDLABELEDITW: {
            const auto* edit = reinterpret_cast<const NMLVDISPINFOW*>(lparam);
            result = edit->item.pszText && RenameSave(edit->item.iItem, edit->item.pszText) ? 1 : 0;
            return true;
        }
        case LVN_BEGINLABELEDITW: {
            if (w.game_process) {
                result = 1;
                return true;
            }
            int limit = 127;
            const Manifest& m = TheManifest();
            if (!m.saves.name_setting.empty())
                for (const SettingDef& s : m.settings)
                    if (s.type == SettingType::Text && ToLower(s.name) == ToLower(m.saves.name_setting) &&
                        s.max_length != 0)
                        limit = s.max_length;
            HWND edit = reinterpret_cast<HWND>(SendMessageW(w.saves_list, LVM_GETEDITCONTROL, 0, 0));
            if (edit)
                SendMessageW(edit, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
            result = 0;
            return true;
        }
        case LVN_KEYDOWN: {
            const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(lparam);
            if (key->wVKey == VK_F2)
                StartRename();
            else if (key->wVKey == VK_DELETE)
                DeleteSelectedSave();
            result = 0;
            return true;
        }
        case LVN_GETDISPINFOW: {
            auto* cell = reinterpret_cast<NMLVDISPINFOW*>(lparam);
            if (cell->item.mask & LVIF_TEXT)
                SaveCellText(cell->item.iItem, cell->item.iSubItem, cell->item.pszText,
                             cell->item.cchTextMax);
            result = 0;
            return true;
        }
        case LVN_ITEMCHANGED:
            UpdateSaveButtons();
            result = 0;
            return true;
        default:
            return false;
    }
}

bool OnContextMenu(HWND target, LPARAM position) {
    SettingDef* s = BindingSetting(target);
    if (!s)
        return false;
    ShowBindingMenu(*s, position);
    return true;
}

void SaveCommand() {
    ReadControls();
    const std::wstring& file = TheManifest().user_settings;
    std::wstring error;
    if (!MayOverwriteUserSettings())
        SetStatus(L"Not saved: " + file + L" was left as it is");
    else if (SaveUserSettings(TheManifest(), error))
        SetStatus(L"Saved to " + file);
    else
        SetStatus(error);
}

void ResetCommand() {
    // LoadControls writes the launcher options back from memory, and a checkbox click does not
    // read them, so they are taken from the controls first and survive the reset.
    ReadControls();
    for (SettingDef& s : TheManifest().settings)
        s.value = s.default_value;
    LoadControls();
    RefreshLaunchPreview();
    SetStatus(L"Defaults restored (not saved yet)");
}

void OpenLogCommand() {
    const Manifest& m = TheManifest();
    const std::wstring path = ResolvePath(m.root, ExpandPlaceholders(m, m.log));
    if (IsFile(path))
        ShellExecuteW(Window().window, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    else
        SetStatus(L"No log yet: " + path);
}

void OpenFolderCommand() {
    ShellExecuteW(Window().window, L"open", TheManifest().root.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CancelSetupCommand() {
    WindowState& w = Window();
    if (!w.setup.worker)
        return;
    CancelSetupRun(w.setup);
    SetStatus(L"Cancelling\u2026");
}

void AppendSetupLog(const std::wstring& text) {
    if (HWND log = Window().setup_log)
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

void OnSetupDone(bool success, const std::wstring& message) {
    WindowState& w = Window();
    Manifest& m = TheManifest();
    // The worker posts this as its last act, so the wait is only for its thread to end.
    if (w.setup.worker) {
        WaitForSingleObject(w.setup.worker.Get(), INFINITE);
        w.setup.worker.Reset();
    }
    w.setup.report.reset();
    w.setup.log_file.Reset();
    const bool cancelled = w.setup.cancel.load() != 0;
    if (cancelled)
        w.setup.job.Reset();
    SetSetupRunning(false);
    if (w.run_setup)
        SetWindowTextW(w.run_setup, IsSetupNeeded(m) ? L"Run setup" : L"Set up again\u2026");
    RefreshGameCopyNote();
    LayoutWindow();
    RefreshStatusLine();
    if (success) {
        if (ReadIniSection(m.user_settings, L"launcher").empty())
            ShowPage(w.first_page);
        SetStatus(L"Setup finished. Press Play.");
    } else {
        SetStatus(message);
        if (!cancelled)
            MessageBoxW(w.window, FitForMessageBox(message).c_str(), m.title.c_str(), MB_ICONERROR);
    }
}
