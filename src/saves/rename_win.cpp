/*
 * Takes the text typed as a save's new name and stores it in the profile setting or in the save's
 * own name file. RenameSaveEntry trims and screens the text, then hands it to RenameProfile when
 * the manifest has a profile setting, else to RenameNameFile. A name file is read whole, rebuilt
 * in memory by the overloads that work on bytes, and written back through WriteFileReplacing. The
 * setting and the entry in memory change only after the write succeeded, so a failure leaves them
 * with the old name.
 */
#include <windows.h>

#include <algorithm>
#include <vector>

#include "base/files.h"
#include "base/handles_win.h"
#include "base/text.h"
#include "manifest/ini.h"
#include "manifest/manifest.h"
#include "manifest/user_settings.h"
#include "saves/discovery.h"
#include "saves/rename.h"
#include "saves/save_names.h"

namespace {

constexpr wchar_t kQuote = L'"';

RenameResult RenameProfile(Manifest& manifest, SettingDef& profile, const std::wstring& name) {
    RenameResult result;
    result.name = name;
    // A max_length of 0 means no limit. The length is counted in wchar_t units, so on Windows a
    // character past U+FFFF counts as two. Both causes share one message.
    if (name.find(kQuote) != std::wstring::npos ||
        (profile.max_length != 0 && static_cast<std::size_t>(profile.max_length) < name.size())) {
        result.outcome = RenameOutcome::Refused;
        result.message = L"A profile name cannot contain \"";
        if (profile.max_length != 0)
            result.message += L" and is at most " + std::to_wstring(profile.max_length) + L" characters";
        return result;
    }
    // The name is taken only once it is stored: the game reads it from the file, so a name
    // kept in memory alone would show in the window and nowhere else.
    if (std::wstring error = StoreUserSetting(manifest, L"settings", profile.name, name); !error.empty()) {
        // A failed store is reported as Refused, not Failed, so its text goes to the status line
        // instead of an error box.
        result.outcome = RenameOutcome::Refused;
        result.message = std::move(error);
        return result;
    }
    profile.value = name;
    result.outcome = RenameOutcome::ProfileRenamed;
    result.message = L"Profile name is now \"" + name + L"\" (the game uses it from its next start)";
    return result;
}

RenameResult RenameNameFile(const Manifest& manifest, SaveEntry& save, const std::wstring& name) {
    RenameResult result;
    result.name = name;
    // Starts out as Failed, so each early return below only has to fill in the message.
    result.outcome = RenameOutcome::Failed;
    std::wstring name_file;
    if (manifest.saves.format == L"xbox360") {
        name_file = save.header_path;
        // A header has other content around the name that cannot be made up here, so it must exist
        // already; a SaveMeta.xbx can be created from the name alone.
        if (!IsFile(ExactPath(name_file))) {
            result.message = L"This save has no header to hold its name:\n" + name_file;
            return result;
        }
        if (!RewriteHeaderName(name_file, name)) {
            result.message = L"Could not write the new name into\n" + name_file;
            return result;
        }
    } else {
        name_file = save.folder_path + L"\\" + kSaveMetaFileName;
        if (!RewriteSaveMeta(name_file, name)) {
            result.message = L"Could not write the new name into\n" + name_file;
            return result;
        }
    }
    result.outcome = RenameOutcome::SaveRenamed;
    // The message quotes the old name, so it has to be built before display_name is overwritten.
    result.message = L"Renamed \"" + save.display_name + L"\" to \"" + name + L"\"";
    save.display_name = name;
    return result;
}

}  // namespace

bool WriteFileReplacing(const std::wstring& plain_path, std::span<const std::uint8_t> bytes) {
    // The save's own file exactly, even in a folder whose name the usual path rules would change.
    const std::wstring path = ExactPath(plain_path);
    // Windows refuses to move a file over a read-only one; Wine does not. Refuse it first, so
    // a file someone made read-only stays as it is everywhere.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set: without the first test a file that does not exist
    // yet would look read-only and could not be created.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return false;
    const std::wstring temporary = path + L".tmp";
    {
        // Opened without sharing, so the handle must be closed before the file can be moved; the
        // enclosing block sees to that. CREATE_ALWAYS also overwrites a ".tmp" left from an
        // earlier run.
        OwnedHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.Valid())
            return false;
        std::size_t written_total = 0;
        while (written_total < bytes.size()) {
            // WriteFile takes a 32-bit count, so larger data goes out in pieces of at most 1 GiB.
            // A write that succeeds with 0 bytes ends the loop, which would otherwise never
            // finish.
            const DWORD chunk =
                static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written_total, 1u << 30));
            DWORD written = 0;
            if (!WriteFile(file.Get(), bytes.data() + written_total, chunk, &written, nullptr) ||
                written == 0)
                break;
            written_total += written;
        }
        if (written_total != bytes.size()) {
            // The file cannot be deleted while this handle is open, so it is closed first.
            file.Reset();
            DeleteFileW(temporary.c_str());
            return false;
        }
    }
    // The temporary file lies in the same folder as the target, so this is a rename and not a
    // copy.
    if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

bool RewriteSaveMeta(const std::wstring& path, const std::wstring& name) {
    std::vector<std::uint8_t> bytes;
    if (!ReadNameFile(path, bytes)) {
        // Only a file that is not there starts from nothing; one that cannot be read is kept.
        const DWORD error = GetLastError();
        // A file that is there but too large or locked ends here, so its other lines are not lost.
        // For a missing one the empty buffer yields a file with just the name line.
        if (Exists(ExactPath(path)) || (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND))
            return false;
        bytes.clear();
    }
    return WriteFileReplacing(path, RewriteSaveMeta(std::span<const std::uint8_t>(bytes), name));
}

bool RewriteHeaderName(const std::wstring& path, const std::wstring& name) {
    std::vector<std::uint8_t> bytes;
    if (!ReadNameFile(path, bytes))
        return false;
    // Gives nothing when the file is too short to be a header; the file then stays as it was.
    const auto rewritten = RewriteHeaderName(std::span<const std::uint8_t>(bytes), name);
    return rewritten && WriteFileReplacing(path, *rewritten);
}

RenameResult RenameSaveEntry(Manifest& manifest, SaveEntry& save, const std::wstring& text) {
    RenameResult result;
    result.name = Trim(text);
    // Returns with the default outcome, Ignored. Control characters are kept out because a line
    // break would split the name line of a SaveMeta.xbx in two.
    if (result.name.empty() || result.name == save.display_name ||
        std::any_of(result.name.begin(), result.name.end(), [](wchar_t c) { return c < 0x20; }))
        return result;
    // A profile setting takes precedence over the name file. The entry's display_name is not
    // updated on this path; listing the saves again gives them the new profile name.
    if (SettingDef* profile = FindProfileSetting(manifest))
        return RenameProfile(manifest, *profile, result.name);
    return RenameNameFile(manifest, save, result.name);
}
