#pragma once
// File helpers over Win32 paths (implemented in files_win.cpp; this header needs no Windows
// header, so portable code may name the types).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Characters for a path buffer: room for a long path past MAX_PATH without \\?\ (1040 = 4 *
// 260), used wherever a Win32 call fills a fixed path buffer.
inline constexpr std::size_t kPathBufferSize = 1040;

// Something (a file or a folder) is at the path.
bool Exists(const std::wstring& path);
// A file, not a folder, is at the path.
bool IsFile(const std::wstring& path);
// A folder is at the path.
bool IsFolder(const std::wstring& path);

// Reads the whole file into `bytes`. Fails, with a message naming the file and `bytes` empty,
// when it cannot be opened or read, when it reads short, or when it is larger than `max_bytes`
// (nothing is read then), so a cut-off file is never taken for a whole one. When the file cannot be opened, GetLastError() still
// gives the reason afterwards.
bool ReadWholeFile(const std::wstring& path, std::size_t max_bytes, std::vector<std::uint8_t>& bytes,
                   std::wstring& error);
