#pragma once
// The Saves page's behaviour: filling the list, the Rename and Delete buttons, opening the
// saves folder, renaming by label editing and deleting the selected save.

#include <windows.h>

#include <string>

struct MainWindow;
struct PagePlan;

// Rediscovers the saves and refills the list and the note; the refill leaves nothing selected.
void RefreshSavesList(MainWindow& w);
// The text of a save's "Last saved" (column 1) or "Size" (column 2) cell, which the list asks
// for when it shows one; empty for any other cell.
void SaveCellText(MainWindow& w, int item, int column, wchar_t* buffer, int capacity);
// Rename and Delete are enabled exactly while a listed save is selected and no game runs.
void UpdateSaveButtons(MainWindow& w);
void OpenSavesFolder(MainWindow& w);
// Opens the selected save's label for editing.
void StartRename(MainWindow& w);
// The text typed over a label; true keeps it as the item's label.
bool RenameSave(MainWindow& w, int item, const std::wstring& text);
// Asks, then deletes the selected save (to the Recycle Bin when its drive has one).
void DeleteSelectedSave(MainWindow& w);
// WM_NOTIFY from the saves list: the in-place rename (its length limit, the edit the message
// loop hands its keys to, the new name), F2 and Delete, the cells' texts and the buttons' state.
// False means default processing, else `result` is the answer.
bool OnSavesListNotify(MainWindow& w, LPARAM lparam, LRESULT& result);

// The Saves page's rows, into the window's plan (page_plan.h).
void PlanSavesRows(PagePlan& plan);
