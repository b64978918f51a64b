/*
 * Answers each setup command with a status line message that one shared helper builds from the
 * command's name, and does no other work.
 */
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
