#pragma once
// What the Setup page shows: the step list, the note under the game-copy box, the
// Run setup caption, and the switch between a running and an idle setup.

#include <string>

void RefreshStepList();
void RefreshGameCopyNote();
// What those two show (the pages are made showing it).
std::wstring StepListText();
std::wstring GameCopyNoteText();
void RefreshRunSetupButton(bool mark_done);
void SetSetupRunning(bool running);

// "Disc image…" and "Folder…": the shell's file open dialog fills the game-copy box.
void ChooseDiscImage();
void ChooseGameFolder();

struct IFileOpenDialog;
// The dialog's options and texts for one of the two choosers (exposed for tests).
bool PrepareGameCopyDialog(IFileOpenDialog* dialog, bool folder);
