#pragma once
// Whether the game files of a setup are in place in the game folder.

#include <string>

// An extraction of a disc image writes this file into the game folder before its first file
// and removes it after its last one, so a run that fails, is cancelled or is killed part way
// leaves it behind: while it is there, the game files never count as in place.
inline constexpr wchar_t kUnfinishedExtractionFile[] = L"corvane-extraction-unfinished.txt";

// The text of that file, for a player who finds it.
inline constexpr char kUnfinishedExtractionText[] =
    "An extraction of the game's disc image into this folder did not finish, so the files here "
    "are incomplete. Run the launcher's setup again with your disc image.\r\n";

// The game folder holds an extraction that did not finish.
bool IsExtractionUnfinished(const std::wstring& game_folder);

// The check file is in the game folder and no extraction into it is unfinished.
bool GameFilesInPlace(const std::wstring& game_folder, const std::wstring& game_check);
