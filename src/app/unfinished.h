#pragma once
// Stand-ins for the parts of the window that are not built yet: the setup run.
// Each one says plainly in the status line that it is not available yet. Delete an
// entry here when its real implementation lands.

#include <windows.h>

#include <string>

struct SettingDef;

// Setup run and the game-copy choosers.
void StartSetup();
void ChooseDiscImage();
void ChooseGameFolder();
