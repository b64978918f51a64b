#pragma once
// Every external command of a setup run: started through the command interpreter inside the
// run's job object, its combined output read through a pipe and cut into lines.

#include <cstdint>
#include <string>

#include "launch/compose.h"

struct SetupRun;

enum class DelayedExpansion { AsConfigured, Off };

// Runs `command` (placeholders already expanded) in `folder` and returns its exit code, or
// -1 when it could not be started or the run was cancelled.
//   success: text whose presence in an output line sets *found (empty: none)
//   quiet:   lines are neither logged nor parsed for progress; they go to *capture (with
//            CR LF) when a capture is given
//   delayed: Off runs the interpreter with its delayed expansion (!NAME!) off, which the
//            registry can turn on for every prompt, so that a "!" in a player's path stays
std::int32_t RunCommand(SetupRun& run, const std::wstring& command, const std::wstring& folder,
                        const std::wstring& success, bool* found, bool quiet, std::wstring* capture,
                        DelayedExpansion delayed = DelayedExpansion::AsConfigured);

// The environment a setup command gets: `environment` with the Python, MSBuild and CMake
// variables set and the system folders of `system_root` added to the path when missing.
EnvironmentMap CommandEnvironment(EnvironmentMap environment, const std::wstring& system_root);
