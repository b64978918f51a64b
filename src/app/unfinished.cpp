#include "app/unfinished.h"

#include <windows.h>

#include <commctrl.h>

#include <cwchar>

#include "app/layout.h"
#include "app/window_state.h"
#include "manifest/manifest.h"

namespace {

void NotYet(const wchar_t* what) {
    SetStatus(std::wstring(what) + L" is not available yet in this build.");
}

}  // namespace

void StartSetup() {
    NotYet(L"Running the setup");
}
void ChooseDiscImage() {
    NotYet(L"Choosing a disc image");
}
void ChooseGameFolder() {
    NotYet(L"Choosing a game folder");
}

void RefreshSavesList() {
    HWND note = Window().saves_note;
    const wchar_t* text = L"Listing saves is not available yet in this build.";
    wchar_t current[64] = {};
    if (!note || (GetWindowTextW(note, current, 64) > 0 && wcscmp(current, text) == 0))
        return;
    SetWindowTextW(note, text);
    LayoutWindow();  // the note now has a height
}
void UpdateSaveButtons() {
    // Rename and Delete stay disabled while the list has no saves to act on.
}
void OpenSavesFolder() {
    NotYet(L"Opening the saves folder");
}
void StartRename() {
    NotYet(L"Renaming saves");
}
bool RenameSave(int, const std::wstring&) {
    NotYet(L"Renaming saves");
    return false;
}
void DeleteSelectedSave() {
    NotYet(L"Deleting saves");
}
