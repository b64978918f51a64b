#pragma once

#include <cstddef>
#include <string>

struct Manifest;

// Text before the last '\' or '/', or "." when there is none. Nothing is made absolute.
std::wstring DirectoryOf(const std::wstring& path);
// GetFullPathNameW; the path unchanged when that fails or the result is too long.
std::wstring FullPath(const std::wstring& path);
// Empty path: the base as given. Drive or UNC path: made absolute. Anything else, including a
// single leading '\' or '/': joined to the base and made absolute.
std::wstring ResolvePath(const std::wstring& base, const std::wstring& path);
// {root}, {exe_dir}, {documents}, {game_dir} in that order (case-sensitive), then %NAME%
// (see ExpandPercentVariables for `cut`).
std::wstring ExpandPlaceholders(const Manifest& manifest, const std::wstring& text, bool* cut = nullptr);

// The values of the placeholders, for code that must not read the manifest (the setup worker).
struct PlaceholderValues {
    std::wstring root;
    std::wstring exe_dir;
    std::wstring documents;
    std::wstring game_dir;
};
PlaceholderValues PlaceholderValuesOf(const Manifest& manifest);
std::wstring ExpandPlaceholders(const PlaceholderValues& values, const std::wstring& text);
// %NAME% references through ExpandEnvironmentStringsW; unknown names stay as written. The
// platform expands no text, and gives no result, longer than kMaxExpandedLength characters:
// such a text comes back cut (never padded) or unexpanded, and `cut`, when given, is set.
inline constexpr std::size_t kMaxExpandedLength = 32766;
std::wstring ExpandPercentVariables(const std::wstring& text, bool* cut = nullptr);

// The name the previous run's log is moved to: game.log -> game.prev.log, output -> output.prev.
std::wstring PreviousLogName(const std::wstring& path);

// What the file system calls a file (its volume and file index): equal for every spelling,
// short name or link of one file. False when nothing can be opened at the path.
struct FileIdentity {
    unsigned long volume = 0;
    unsigned long index_high = 0;
    unsigned long index_low = 0;
    bool operator==(const FileIdentity&) const = default;
};
bool IdentityOf(const std::wstring& path, FileIdentity& identity);

// The name a file the launcher rewrites is written under first, then moved over the file, so a
// failed write leaves the file as it was.
inline std::wstring TempNameOf(const std::wstring& path) {
    return path + L".tmp";
}
