#pragma once
// What the Setup page shows: the step list, the note under the game-copy box, the
// Run setup caption, and the switch between a running and an idle setup.

void RefreshStepList();
void RefreshGameCopyNote();
void RefreshRunSetupButton(bool mark_done);
void SetSetupRunning(bool running);
