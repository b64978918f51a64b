#pragma once
// What the Setup page shows: the step list, the note under the game-copy box, the
// Run setup caption, and the switch between a running and an idle setup.

#include <string>

struct MainWindow;

void RefreshStepList(MainWindow& w);
void RefreshGameCopyNote(MainWindow& w);
// What those two show (the pages are made showing it).
std::wstring StepListText(MainWindow& w);
std::wstring GameCopyNoteText(MainWindow& w);
void RefreshRunSetupButton(MainWindow& w, bool mark_done);
void SetSetupRunning(MainWindow& w, bool running);

// "Disc image…" and "Folder…": the shell's file open dialog fills the game-copy box.
void ChooseDiscImage(MainWindow& w);
void ChooseGameFolder(MainWindow& w);

struct IFileOpenDialog;
// The dialog's options and texts for one of the two choosers (exposed for tests).
bool PrepareGameCopyDialog(IFileOpenDialog* dialog, bool folder);
