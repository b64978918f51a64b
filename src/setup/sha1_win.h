#pragma once

#include <string>

// The SHA-1 of the file's bytes as 40 lower-case hexadecimal digits (through CNG), or an empty
// text when the file cannot be opened or the hash cannot be computed. A read error part way
// ends the reading: the digest then covers the bytes read so far.
std::wstring FileSha1(const std::wstring& path);
