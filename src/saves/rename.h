#pragma once
// Renaming a save: either the profile name every save goes by, or the name in the save's own
// name file. A save's folder and data are never touched.

#include <cstdint>
#include <span>
#include <string>

struct Manifest;
struct SaveEntry;

// Writes `bytes` to path + ".tmp" and moves that over `path`, so the old file is either fully
// replaced or left as it was; no ".tmp" file is left behind on failure.
bool WriteFileReplacing(const std::wstring& path, std::span<const std::uint8_t> bytes);
// Puts the name into a SaveMeta.xbx (creating it when missing) or a .header file.
bool RewriteSaveMeta(const std::wstring& path, const std::wstring& name);
bool RewriteHeaderName(const std::wstring& path, const std::wstring& name);

enum class RenameOutcome {
    Ignored,         // empty, unchanged or with a control character: nothing to say
    Refused,         // `message` for the status line; nothing changed
    ProfileRenamed,  // the profile setting holds the name and is stored; `message` for the status line
    SaveRenamed,     // the save's name file holds the name; `message` for the status line
    Failed,          // `message` for an error box; nothing changed
};

struct RenameResult {
    RenameOutcome outcome = RenameOutcome::Ignored;
    std::wstring name;  // the new name, trimmed
    std::wstring message;
};

// The rename rules for the text typed over a save's label. With a profile setting the name
// goes into the setting and the user settings file; otherwise into the save's name file, and
// the entry's display name follows. The caller refuses while the game runs.
RenameResult RenameSaveEntry(Manifest& manifest, SaveEntry& save, const std::wstring& text);
