#pragma once
// Bringing the launcher's path up to date with the registry after a tool install.

#include <windows.h>

#include <string>

struct SetupRun;

// The expanded "Path" value of `root`\`subkey`; empty when missing, empty or unreadable.
std::wstring ReadRegistryPath(HKEY root, const std::wstring& subkey);
// Machine path, then user path, then the entries only the old path had. Empty registry values
// leave `old_path` as it is.
std::wstring MergeRegistryPath(const std::wstring& machine, const std::wstring& user,
                               const std::wstring& old_path);
// Rebuilds the run's and the process's "Path" from the registry keys of the run.
void RefreshPathFromRegistry(SetupRun& run);
