#include "launch/start_game.h"
#include "manifest/paths.h"

HANDLE OpenLogForWriting(const std::wstring& path) {
    // Only the last level is created; a missing parent makes the open below fail, which the
    // caller reports.
    CreateDirectoryW(DirectoryOf(path).c_str(), nullptr);
    MoveFileExW(path.c_str(), PreviousLogName(path).c_str(), MOVEFILE_REPLACE_EXISTING);

    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}
