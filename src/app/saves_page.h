#pragma once
// The Saves page's behaviour: filling the list, the Rename and Delete buttons, opening the
// saves folder, renaming by label editing and deleting the selected save.

#include <string>

// Rediscovers the saves and refills the list and the note; the refill leaves nothing selected.
void RefreshSavesList();
// The text of a save's "Last saved" (column 1) or "Size" (column 2) cell, which the list asks
// for when it shows one; empty for any other cell.
void SaveCellText(int item, int column, wchar_t* buffer, int capacity);
// Rename and Delete are enabled exactly while a listed save is selected and no game runs.
void UpdateSaveButtons();
void OpenSavesFolder();
// Opens the selected save's label for editing.
void StartRename();
// The text typed over a label; true keeps it as the item's label.
bool RenameSave(int item, const std::wstring& text);
// Asks, then deletes the selected save (to the Recycle Bin when its drive has one).
void DeleteSelectedSave();

// Whether the drive of a path has a Recycle Bin. Tests put their own answer here, since a drive
// without one cannot be made under Wine; null restores the real question.
using RecycleBinProbe = bool (*)(const std::wstring& path);
void SetRecycleBinProbe(RecycleBinProbe probe);
