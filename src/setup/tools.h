#pragma once
// The tool stage of a setup run: the manifest's checks, and installing what is missing with
// winget after one question.

#include <vector>

struct SetupCheck;
struct SetupRun;

// One pass over every check, logging found or MISSING for each; the checks found missing, in
// manifest order. Stops early (with what it has) when the run is cancelled.
std::vector<const SetupCheck*> RunToolChecks(SetupRun& run);
// Offers to install the missing checks that have an install command; after installs, a second
// pass of checks. The missing list afterwards (`missing` itself when nothing was tried).
std::vector<const SetupCheck*> InstallMissingTools(SetupRun& run,
                                                   const std::vector<const SetupCheck*>& missing);
