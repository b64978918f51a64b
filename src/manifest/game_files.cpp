/*
 * Judges a game folder by two file checks: the check file must exist and the unfinished-extraction
 * marker must not.
 */
#include "manifest/game_files.h"

#include "base/files.h"

bool IsExtractionUnfinished(const std::wstring& game_folder) {
    return Exists(game_folder + L"\\" + kUnfinishedExtractionFile);
}

bool GameFilesInPlace(const std::wstring& game_folder, const std::wstring& game_check) {
    return IsFile(game_folder + L"\\" + game_check) && !IsExtractionUnfinished(game_folder);
}
