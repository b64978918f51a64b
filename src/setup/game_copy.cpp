#include "setup/game_copy.h"

#include <windows.h>

#include "base/files.h"
#include "base/handles_win.h"
#include "base/text.h"
#include "manifest/game_files.h"
#include "manifest/paths.h"
#include "setup/command_runner.h"
#include "setup/runner.h"
#include "setup/sha1_win.h"
#include "setup/xdvdfs_win.h"

namespace {

// The link's two paths reach the command interpreter as variables of its own environment, not
// as command text: the interpreter expands %NAME% even inside quotation marks, so a chosen
// folder whose path holds percent signs would otherwise change the command. A variable's value
// is expanded once and never read again as command text, provided the interpreter's delayed
// expansion is off: with it on (a registry setting for every prompt) the expanded text would be
// read again for !NAME!.
constexpr wchar_t kLinkVariable[] = L"CORVANE_LINK";
constexpr wchar_t kTargetVariable[] = L"CORVANE_LINK_TARGET";
constexpr wchar_t kLinkCommand[] = L"mklink /J \"%CORVANE_LINK%\" \"%CORVANE_LINK_TARGET%\"";

// Any entry but "." and ".." (hidden ones too). A listing that cannot start counts as empty.
bool HoldsAnything(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    FindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!find.Valid())
        return false;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            return true;
    } while (FindNextFileW(find.Get(), &found));
    return false;
}

std::wstring HoldsFilesMessage(const std::wstring& game_folder) {
    return game_folder + L"\nalready holds files. Move it out of the way, or choose it as the game copy.";
}

// Makes the game folder a junction to `source`, replacing an empty folder or (when the user
// agrees) an earlier link.
bool LinkGameFolder(SetupRun& run, const std::wstring& game_folder, const std::wstring& source,
                    std::wstring& message) {
    const DWORD attributes = GetFileAttributesW(game_folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            if (!AskUser(run, game_folder + L"\nalready links to another folder. Point it at\n" + source +
                                  L"\ninstead?")) {
                message = L"Cancelled.";
                return false;
            }
            RemoveDirectoryW(game_folder.c_str());  // removes the link, not what it points to
        } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || HoldsAnything(game_folder)) {
            message = HoldsFilesMessage(game_folder);
            return false;
        } else {
            RemoveDirectoryW(game_folder.c_str());
        }
    }
    LogLine(run, L"Linking " + game_folder + L" -> " + source);
    EnvironmentMap& environment = run.work.environment;
    environment[kLinkVariable] = game_folder;
    environment[kTargetVariable] = source;
    const std::int32_t exit = RunCommand(run, kLinkCommand, run.work.places.root, L"", nullptr, false,
                                         nullptr, DelayedExpansion::Off);
    environment.erase(kLinkVariable);
    environment.erase(kTargetVariable);
    // An interpreter that cannot make junctions may still exit 0 (Wine's does).
    if (exit != 0 || !IsFolder(game_folder)) {
        message = L"Could not create the folder link " + game_folder;
        return false;
    }
    return true;
}

// What a path that is neither a file on disk nor a folder is, or null. Device names (NUL, COM1,
// also inside a folder) come back from GetFullPathNameW in the device namespace.
const wchar_t* SpecialFileKind(const std::wstring& path) {
    if (path.rfind(L"\\\\.\\", 0) == 0 && ToLower(path).rfind(L"\\\\.\\pipe\\", 0) != 0)
        return L"a device";
    // No access asked: this neither reads nor blocks, even on a pipe without a writer.
    OwnedHandle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.Valid())
        return nullptr;
    switch (GetFileType(file.Get())) {
        case FILE_TYPE_CHAR:
            return L"a device";
        case FILE_TYPE_PIPE:
            return L"a pipe";
        default:
            return nullptr;
    }
}

// The folder holds the game folder, so a link to it there would hold itself, round and round.
bool HoldsFolder(const std::wstring& folder, const std::wstring& inner) {
    std::wstring prefix = ToLower(folder);
    if (prefix.empty() || prefix.back() != L'\\')
        prefix += L'\\';
    return ToLower(inner).rfind(prefix, 0) == 0;
}

std::wstring UnfinishedMessage(const std::wstring& game_folder, const SetupSpec& setup) {
    return game_folder +
           L"\nholds an extraction of a disc image that did not finish. Choose your game copy again: " +
           setup.game_label + L".";
}

// The game copy named in the box: an extracted disc folder (linked) or a disc image
// (extracted).
bool BringInSource(SetupRun& run, std::wstring source, const std::wstring& game_folder,
                   std::wstring& message) {
    const SetupSpec& setup = run.work.setup;
    wchar_t full[kPathBufferSize];
    const DWORD length = GetFullPathNameW(source.c_str(), kPathBufferSize, full, nullptr);
    if (length >= 1 && length < kPathBufferSize)
        source.assign(full, length);
    const DWORD attributes = GetFileAttributesW(source.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (const wchar_t* kind = SpecialFileKind(source)) {
            message = source + L"\nis " + kind + L", not a disc image or a folder with the extracted disc.";
            return false;
        }
    }
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        message = L"Not found: " + source;
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (HoldsFolder(source, game_folder)) {
            message = source + L"\nholds the game folder " + game_folder +
                      L" itself, so it cannot be linked there. Choose the folder with the extracted disc.";
            return false;
        }
        if (IsExtractionUnfinished(source)) {
            message = UnfinishedMessage(source, setup);
            return false;
        }
        if (!IsFile(source + L"\\" + setup.game_check)) {
            message =
                source + L"\ndoes not look like the extracted disc: it has no " + setup.game_check + L".";
            return false;
        }
        if (ToLower(source) == ToLower(game_folder)) {
            LogLine(run, L"The game files are already in " + game_folder);
            return true;
        }
        return LinkGameFolder(run, game_folder, source, message);
    }
    if (GameFilesInPlace(game_folder, setup.game_check) &&
        !AskUser(run, L"The game files are already in\n" + game_folder +
                          L"\n\nExtract the disc image over them anyway?")) {
        LogLine(run, L"Keeping the game files already in " + game_folder);
        return true;
    }
    LogLine(run, L"Extracting " + source + L" into " + game_folder);
    if (!ExtractDiscImage(run, source, game_folder, message)) {
        if (message.empty())
            message = L"Cancelled.";
        return false;
    }
    return true;
}

// The check file must be there, and match the expected SHA-1 when one is given (or the user
// accepts another version).
bool VerifyGameFiles(SetupRun& run, const std::wstring& game_folder, const std::wstring& check_path,
                     std::wstring& message) {
    const SetupSpec& setup = run.work.setup;
    if (IsExtractionUnfinished(game_folder)) {
        message = UnfinishedMessage(game_folder, setup);
        return false;
    }
    if (!IsFile(check_path)) {
        message = L"The game copy has no " + setup.game_check + L" (expected " + check_path + L").";
        return false;
    }
    if (setup.game_sha1.empty())
        return true;
    PostStatus(run, L"Checking " + setup.game_check);
    std::wstring error;
    const std::wstring hash = FileSha1(check_path, &error);
    if (hash.empty()) {
        message = error;
        return false;
    }
    LogLine(run, setup.game_check + L" SHA-1 " + hash);
    if (hash == setup.game_sha1) {
        LogLine(run, L"The game copy matches the expected version.");
        return true;
    }
    LogLine(run, L"Expected SHA-1 " + setup.game_sha1);
    if (!AskUser(run, L"Your " + setup.game_check +
                          L" is not the version this recompilation was made for.\n\nExpected SHA-1 " +
                          setup.game_sha1 + L"\nyours is       " + hash +
                          L"\n\nIt will most likely not work. Continue anyway?")) {
        message = L"The game copy is a different version (SHA-1 mismatch).";
        return false;
    }
    return true;
}

}  // namespace

bool BringInGameFiles(SetupRun& run, const std::wstring& source, std::wstring& message) {
    const SetupSpec& setup = run.work.setup;
    const std::wstring game_folder = ResolveInRoot(run, setup.game_dir);
    const std::wstring check_path = game_folder + L"\\" + setup.game_check;

    std::wstring src = Trim(source);
    if (src.size() >= 2 && src.front() == L'"' && src.back() == L'"')
        src = src.substr(1, src.size() - 2);
    if (!src.empty()) {
        if (!BringInSource(run, src, game_folder, message))
            return false;
    } else {
        if (!IsFile(check_path) && !IsExtractionUnfinished(game_folder)) {
            message = L"Choose your game copy first: " + setup.game_label + L".";
            return false;
        }
        if (GameFilesInPlace(game_folder, setup.game_check))
            LogLine(run, L"Using the game files already in " + game_folder);
    }
    return VerifyGameFiles(run, game_folder, check_path, message);
}
