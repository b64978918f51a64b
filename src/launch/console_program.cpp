/*
 * Decides whether an executable is a console program by reading two short stretches of it: the DOS
 * header, then the bytes at the PE offset that header gives. A failed open, seek or read, or an
 * unexpected header, gives false.
 */
#include <array>

#include "base/handles_win.h"
#include "launch/pe_header.h"
#include "launch/start_game.h"

namespace {

bool ReadExactly(HANDLE file, std::uint8_t* buffer, DWORD size) {
    // ReadFile also succeeds with fewer bytes at the end of the file, so a truncated executable is
    // caught by the count.
    DWORD got = 0;
    return ReadFile(file, buffer, size, &got, nullptr) && got == size;
}

}  // namespace

bool IsConsoleProgram(const std::wstring& exe_path) {
    OwnedHandle file(CreateFileW(exe_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        return false;

    std::array<std::uint8_t, kDosHeaderSize> dos{};
    if (!ReadExactly(file.Get(), dos.data(), static_cast<DWORD>(dos.size())))
        return false;
    const std::optional<std::uint32_t> offset = PeHeaderOffset(dos);
    if (!offset)
        return false;

    LARGE_INTEGER position{};
    position.QuadPart = *offset;
    if (!SetFilePointerEx(file.Get(), position, nullptr, FILE_BEGIN))
        return false;
    std::array<std::uint8_t, kPeHeaderReadSize> pe{};
    if (!ReadExactly(file.Get(), pe.data(), static_cast<DWORD>(pe.size())))
        return false;
    return IsConsoleSubsystem(pe);
}
