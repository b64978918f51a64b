#pragma once

#include <string>

struct Manifest;

// Text before the last '\' or '/', or "." when there is none. Nothing is made absolute.
std::wstring DirectoryOf(const std::wstring& path);
// GetFullPathNameW; the path unchanged when that fails or the result is too long.
std::wstring FullPath(const std::wstring& path);
// Empty path: the base as given. Drive or UNC path: made absolute. Anything else, including a
// single leading '\' or '/': joined to the base and made absolute.
std::wstring ResolvePath(const std::wstring& base, const std::wstring& path);
// {root}, {exe_dir}, {documents}, {game_dir} in that order (case-sensitive), then %NAME%.
std::wstring ExpandPlaceholders(const Manifest& manifest, const std::wstring& text);

// The values of the placeholders, for code that must not read the manifest (the setup worker).
struct PlaceholderValues {
    std::wstring root;
    std::wstring exe_dir;
    std::wstring documents;
    std::wstring game_dir;
};
PlaceholderValues PlaceholderValuesOf(const Manifest& manifest);
std::wstring ExpandPlaceholders(const PlaceholderValues& values, const std::wstring& text);
// %NAME% references through ExpandEnvironmentStringsW; unknown names stay as written.
std::wstring ExpandPercentVariables(const std::wstring& text);
