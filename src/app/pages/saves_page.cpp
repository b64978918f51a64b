/*
 * Shows the game's saves in a report list and lets the player rename or delete them. Row i of the
 * list stands for w.saves[i]; selection, cell texts, rename and delete look a save up by that
 * index, so RefreshSavesList replaces the vector and refills the rows in one go. OnSavesListNotify
 * turns the list's notifications into calls of the other functions. Renaming and deleting are
 * refused while w.game_process is held. PlanSavesRows describes the controls these functions later
 * work on.
 */
#include "app/pages/saves_page.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include "app/layout.h"
#include "app/page_plan.h"
#include "app/window_state.h"
#include "base/files.h"
#include "base/text.h"
#include "base/window_text_win.h"
#include "manifest/manifest.h"
#include "saves/delete_win.h"
#include "saves/discovery.h"
#include "saves/rename.h"

namespace {

// True from Play until OnGameExited drops the handle. A game whose exit could not be watched is
// let go of at once and does not count as running.
bool GameRunning(MainWindow& w) {
    return w.game_process.Valid();
}

// The selected item when it stands for a save of the last refresh, else -1.
int SelectedSave(MainWindow& w) {
    if (!w.saves_list)
        return -1;
    // Starting from -1 searches from the first row; the list answers -1 when nothing is selected.
    const auto item = static_cast<int>(
        SendMessageW(w.saves_list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
    // The vector is replaced before the rows are, so an old row can briefly point past its end:
    // with 5 old rows and 3 new saves, row 4 gives -1.
    return item >= 0 && static_cast<std::size_t>(item) < w.saves.size() ? item : -1;
}

// The cast is needed because LVITEMW has no const text field; this message only reads the text.
// LPSTR_TEXTCALLBACKW is a marker, not a string, and passes through unchanged.
void SetItemText(HWND list, int item, int column, const wchar_t* text) {
    LVITEMW cell{};
    cell.iSubItem = column;
    cell.pszText = const_cast<wchar_t*>(text);
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&cell));
}

// Rows go in by vector order and the list has no sort style, which keeps row numbers equal to
// indexes into the vector. Sorting the rows alone would make Rename and Delete act on the wrong
// save.
void FillList(HWND list, const std::vector<SaveEntry>& saves) {
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    // This only reserves room, since the list keeps its own items; the rows come from the inserts
    // below.
    SendMessageW(list, LVM_SETITEMCOUNT, saves.size(), LVSICF_NOINVALIDATEALL);
    for (std::size_t i = 0; i < saves.size(); ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<wchar_t*>(saves[i].display_name.c_str());
        const auto index =
            static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        // The time and size texts are made when the list shows them (SaveCellText): a refresh
        // of many saves formats only the rows in view.
        SetItemText(list, index, 1, LPSTR_TEXTCALLBACKW);
        SetItemText(list, index, 2, LPSTR_TEXTCALLBACKW);
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    // Nothing was painted while redrawing was off, so the whole list is marked for painting now.
    InvalidateRect(list, nullptr, TRUE);
}

std::wstring Quoted(const std::wstring& text) {
    return L"\"" + text + L"\"";
}

}  // namespace

void RefreshSavesList(MainWindow& w) {
    if (!w.saves_list)
        return;
    Manifest& m = w.manifest;
    // A name typed on the profile's page but not saved yet already names the saves.
    if (FindProfileSetting(m))
        TellWindow(w, PageEvent::ShownValuesWanted);
    w.saves = FindSaves(m);
    FillList(w.saves_list, w.saves);

    const std::wstring note = SavesNoteText(w.saves.size(), SavesFolder(m));
    if (TextOf(w.saves_note) != note) {
        SetWindowTextW(w.saves_note, note.c_str());
        LayoutWindow(w);  // the note may need another height
    }
    // Deleting the rows dropped the selection, so the buttons are brought in line here, also when
    // no save was found.
    UpdateSaveButtons(w);
}

void SaveCellText(MainWindow& w, int item, int column, wchar_t* buffer, int capacity) {
    if (!buffer || capacity <= 0)
        return;
    // Terminated first, so a row outside the vector shows an empty cell and not what the buffer
    // held before.
    buffer[0] = L'\0';
    const std::vector<SaveEntry>& saves = w.saves;
    if (item < 0 || static_cast<std::size_t>(item) >= saves.size())
        return;
    const SaveEntry& save = saves[static_cast<std::size_t>(item)];
    const std::wstring text = column == 1   ? SaveTimeText(save.last_saved)
                              : column == 2 ? SaveSizeText(save.size)
                                            : std::wstring();
    // Copies at most capacity - 1 characters and always terminates: with a capacity of 16, a text
    // of 20 characters is cut to its first 15.
    lstrcpynW(buffer, text.c_str(), capacity);
}

void UpdateSaveButtons(MainWindow& w) {
    if (!w.saves_list)
        return;
    const BOOL enable = SelectedSave(w) >= 0 && !GameRunning(w);
    EnableWindow(w.rename, enable);
    EnableWindow(w.delete_save, enable);
}

void OpenSavesFolder(MainWindow& w) {
    const std::wstring folder = SavesFolder(w.manifest);
    if (!Exists(folder)) {
        w.SetStatus(L"No saves folder yet: " + folder);
        return;
    }
    ShellExecuteW(w.window, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void StartRename(MainWindow& w) {
    const int index = SelectedSave(w);
    // Checked here as well as for the button, because F2 arrives through the list's key
    // notification whatever state the button is in.
    if (index < 0 || GameRunning(w))
        return;
    HWND list = w.saves_list;
    // The list opens a label for editing only while it has the focus, which a click on the Rename
    // button has taken away.
    SetFocus(list);
    SendMessageW(list, LVM_EDITLABELW, static_cast<WPARAM>(index), 0);
}

bool RenameSave(MainWindow& w, int item, const std::wstring& text) {
    // The game may have started since the label was opened, so it is checked again at the end of
    // the edit.
    if (item < 0 || static_cast<std::size_t>(item) >= w.saves.size() || GameRunning(w))
        return false;
    Manifest& m = w.manifest;
    const RenameResult result = RenameSaveEntry(m, w.saves[static_cast<std::size_t>(item)], text);
    switch (result.outcome) {
        case RenameOutcome::Ignored:
            return false;
        case RenameOutcome::Refused:
            w.SetStatus(result.message);
            return false;
        case RenameOutcome::ProfileRenamed:
            TellWindow(w, PageEvent::ProfileRenamed);
            w.SetStatus(result.message);
            // Every save goes by the new name: list them again once this edit has ended.
            PostMessageW(w.window, WM_COMMAND, MAKEWPARAM(kIdRefreshSaves, 0), 0);
            // The typed label stands only until the posted refresh refills the list.
            return true;
        case RenameOutcome::SaveRenamed:
            w.SetStatus(result.message);
            if (result.name == text)
                return true;  // the list takes the label as typed
            // Blanks typed at either end are not part of the name: show it as stored.
            SetItemText(w.saves_list, item, 0, result.name.c_str());
            // False makes the list drop the typed text, leaving the one just set. Typing " Base "
            // when "Base" is stored ends with "Base" in the row; true would put the blanks back.
            return false;
        case RenameOutcome::Failed:
            MessageBoxW(w.window, FitForMessageBox(result.message).c_str(), w.game_title().c_str(),
                        MB_OK | MB_ICONERROR);
            return false;
    }
    return false;
}

void DeleteSelectedSave(MainWindow& w) {
    const int index = SelectedSave(w);
    if (index < 0 || GameRunning(w))
        return;
    // A copy: the refresh below replaces the vector.
    const SaveEntry save = w.saves[static_cast<std::size_t>(index)];
    // Where the shell cannot recycle, it would delete for good without a word: ask for that.
    const bool bin =
        w.recycle_bin_probe ? w.recycle_bin_probe(save.folder_path) : DriveHasRecycleBin(save.folder_path);
    // The same flag picks the question and, below, the delete mode, so what the player agrees to
    // is what is asked of DeleteSaveFiles.
    const std::wstring question =
        bin ? L"Delete the save " + Quoted(save.display_name) +
                  L"?\n\nIt goes to the Recycle Bin, where you can restore it from."
            : L"Delete the save " + Quoted(save.display_name) +
                  L" for good?\n\nIts drive has no Recycle Bin, so it cannot be restored afterwards.";
    // No is the default button, so pressing Enter by habit deletes nothing.
    if (MessageBoxW(w.window, FitForMessageBox(question).c_str(), w.game_title().c_str(),
                    MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return;
    std::wstring error;
    const DeleteMode mode = bin ? DeleteMode::ToRecycleBin : DeleteMode::ForGood;
    DeletedTo deleted_to = DeletedTo::Unknown;
    if (DeleteSaveFiles(w.window, save, mode, error, &deleted_to))
        w.SetStatus(DeletedStatus(save.display_name, mode, deleted_to));
    else
        MessageBoxW(w.window, FitForMessageBox(error).c_str(), w.game_title().c_str(), MB_OK | MB_ICONERROR);
    // Also after a failure, so that the list shows what is found on disk now.
    RefreshSavesList(w);
}

bool OnSavesListNotify(MainWindow& w, LPARAM lparam, LRESULT& result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lparam);
    switch (header->code) {
        case LVN_ENDLABELEDITW: {
            w.label_edit = nullptr;
            const auto* edit = reinterpret_cast<const NMLVDISPINFOW*>(lparam);
            // The text is null when the edit was cancelled; that skips the rename and keeps the
            // old label. An answer of 1 makes the list take the typed text.
            result = edit->item.pszText && RenameSave(w, edit->item.iItem, edit->item.pszText) ? 1 : 0;
            return true;
        }
        case LVN_BEGINLABELEDITW: {
            if (w.game_process) {
                // Here 1 forbids the edit, the reverse of its meaning when an edit ends.
                result = 1;
                return true;
            }
            // Stays 127 unless the saves are named by a text setting with a length of its own: a
            // max_length of 20 lets 20 characters be typed, while 0 changes nothing. Setting names
            // are compared without regard to case.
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
        // While a label is being edited its edit control has the focus, so Delete there removes a
        // character and not the save.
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
            // The list may ask for other things than text, and the text buffer is to be filled
            // only when this bit is set.
            if (cell->item.mask & LVIF_TEXT)
                SaveCellText(w, cell->item.iItem, cell->item.iSubItem, cell->item.pszText,
                             cell->item.cchTextMax);
            result = 0;
            return true;
        }
        // Moving the selection reports the row left and the row entered separately. The buttons
        // are worked out anew from the list each time, so the order does not matter.
        case LVN_ITEMCHANGED:
            UpdateSaveButtons(w);
            result = 0;
            return true;
        default:
            return false;
    }
}

namespace {

void AddListColumn(HWND list, int index, const wchar_t* name, int format) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
    column.fmt = format;
    column.cx = 80;
    column.pszText = const_cast<wchar_t*>(name);
    SendMessageW(list, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
}

}  // namespace

void PlanSavesRows(PagePlan& plan) {
    MainWindow& w = plan.w;
    const Manifest& m = w.manifest;
    // No list is planned then; the null checks on w.saves_list above cover that state.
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
    // Single selection is what lets SelectedSave stop at the first hit, and label editing must be
    // on for StartRename. The selection stays visible when the focus moves to the buttons.
    PlannedWindow& saves_list =
        Plan(plan, list, kControl, WC_LISTVIEWW, L"",
             WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_EDITLABELS, kIdSavesList,
             WS_EX_CLIENTEDGE);
    saves_list.name = &w.saves_list;
    // Extended styles and columns are set by messages, so they have to wait until the window
    // exists.
    saves_list.then = [](HWND made) {
        SendMessageW(made, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
                     LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
        // These column numbers are the ones FillList and SaveCellText use: 0 holds stored text, 1
        // and 2 are filled on request.
        AddListColumn(made, 0, L"Name", LVCFMT_LEFT);
        AddListColumn(made, 1, L"Last saved", LVCFMT_LEFT);
        AddListColumn(made, 2, L"Size", LVCFMT_RIGHT);
    };
    // Empty until RefreshSavesList writes the note; a folder path too long for it is shortened in
    // the middle.
    PlanStatic(plan, list, kNote, L"", SS_PATHELLIPSIS).name = &w.saves_note;

    const int buttons = AddRow(plan, w.saves_page);
    PlanButton(plan, buttons, kButton, L"Saves folder", kIdSavesFolder).name = &w.saves_folder;
    PlanButton(plan, buttons, kButton + 1, L"Refresh", kIdRefreshSaves).name = &w.refresh_saves;
    // Nothing is selected at first, so Rename and Delete start disabled until UpdateSaveButtons
    // finds a selected save.
    PlanButton(plan, buttons, kButton + 2, L"Rename", kIdRename, WS_DISABLED).name = &w.rename;
    PlanButton(plan, buttons, kButton + 3, L"Delete\u2026", kIdDelete, WS_DISABLED).name = &w.delete_save;
}
