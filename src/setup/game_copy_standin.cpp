// STAND-IN for the game stage until the real intake (disc image extraction, folder link,
// SHA-1 check) is in the tree: it only accepts game files that are already in place. The
// real BringInGameFiles replaces this file.
#include "setup/game_copy.h"
#include "setup/runner.h"

bool BringInGameFiles(SetupRun& run, const std::wstring& source, std::wstring& message) {
    const SetupSpec& setup = run.work.setup;
    const std::wstring folder =
        ResolvePath(run.work.places.root, ExpandPlaceholders(run.work.places, setup.game_dir));
    const std::wstring check = folder + L"\\" + setup.game_check;
    const DWORD attributes = GetFileAttributesW(check.c_str());
    if (!source.empty()) {
        message = L"Bringing in a game copy is not available yet in this build.";
        return false;
    }
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        message = L"Choose your game copy first: " + setup.game_label + L".";
        return false;
    }
    LogLine(run, L"Using the game files already in " + folder);
    return true;
}
