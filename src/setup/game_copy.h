#pragma once
// The game stage of a setup run: brings the user's game copy (a disc image, a folder with the
// extracted disc, or nothing: the files already in place) into the game folder and verifies it.

#include <string>

struct SetupRun;

// True when the game files are in place (and accepted). On failure `message` holds the run's
// failure message. Runs on the worker thread.
bool BringInGameFiles(SetupRun& run, const std::wstring& source, std::wstring& message);
