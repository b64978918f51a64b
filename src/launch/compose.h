#pragma once
// Turning the manifest, the setting values and the user's launcher options into the one
// command line and environment the game is started with. Play and the preview both use it,
// so the preview always shows exactly what Play runs.

#include <cstddef>
#include <map>
#include <string>

struct Manifest;

// Orders environment names the way Windows compares them: without regard to letter case.
struct NoCaseLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};

// A name keeps the spelling under which it entered the map first; assigning through another
// spelling (map[L"Path"] when L"PATH" is there) changes only the value.
using EnvironmentMap = std::map<std::wstring, std::wstring, NoCaseLess>;

struct LaunchPlan {
    std::wstring exe;           // absolute path of the game executable
    std::wstring workdir;       // absolute working folder
    std::wstring command_line;  // begins with the quoted executable
    std::wstring stdout_path;   // absolute, or empty for no stdout log
    std::wstring stderr_path;   // absolute, or empty for no stderr log
    EnvironmentMap environment;
    // Why Windows could not start the game with this plan, naming the setting to blame: an
    // environment value or the command line longer than Windows allows. Empty when it could.
    std::wstring refusal;
};

// What Windows allows: characters in one environment variable's value, and in a command line
// (without its terminating zero).
inline constexpr std::size_t kMaxEnvironmentValue = 32767;
inline constexpr std::size_t kMaxCommandLine = 32766;

// Reads the current values in memory; writes nothing and never fails.
LaunchPlan ComposeLaunch(const Manifest& manifest, const std::wstring& passthrough);
// The same, starting from `base` instead of reading the launcher's environment again.
LaunchPlan ComposeLaunch(const Manifest& manifest, const std::wstring& passthrough,
                         const EnvironmentMap& base);

// The launcher's own environment. Per-drive entries such as "=C:" keep their leading "=".
EnvironmentMap CurrentEnvironment();

// Replaces "{width}" and "{height}" (the value cut at its first x or X) and "{value}".
std::wstring FillTemplate(const std::wstring& arg_template, const std::wstring& value);

// The part of an argument template that names the option: up to and including the first
// "=", else the whole template. The user's extra arguments containing it win over the setting.
std::wstring OptionKey(const std::wstring& arg_template);

// UTF-16 "NAME=value\0" entries in map order and a final "\0"; an empty map gives one "\0".
std::wstring EnvironmentBlock(const EnvironmentMap& environment);
