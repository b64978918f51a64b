#pragma once

#include <string>

// The SHA-1 of the file's bytes as 40 lower-case hexadecimal digits (through CNG), or an empty
// text when the file cannot be opened or read to its end or the hash cannot be computed; then
// `error`, when given, says so with the system's reason. A digest of part of a file is never
// given.
std::wstring FileSha1(const std::wstring& path, std::wstring* error = nullptr);
