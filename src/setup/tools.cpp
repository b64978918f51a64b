/*
 * Finds the tools a setup lacks and offers to install them. RunToolChecks returns the missing
 * checks, and InstallMissingTools takes that list, asks once, runs the install commands and checks
 * everything again. The lists hold pointers into run.work.setup.checks, so that vector must not
 * change while a list is in use.
 */
#include "setup/tools.h"

#include "base/text.h"
#include "manifest/manifest.h"
#include "setup/command_runner.h"
#include "setup/env_refresh.h"
#include "setup/runner.h"

namespace {

// One existing path, file or folder, is enough. Pieces are trimmed, and empty ones are skipped, so
// an empty text finds nothing and leaves the answer to the check's command.
bool AnyExists(const SetupRun& run, const std::wstring& alternatives) {
    bool found = false;
    for (const std::wstring& piece : Split(alternatives, L'|')) {  // every piece is tried
        const std::wstring t = Trim(piece);
        if (!t.empty() && GetFileAttributesW(ResolveInRoot(run, t).c_str()) != INVALID_FILE_ATTRIBUTES)
            found = true;
    }
    return found;
}

std::wstring InstallQuestion(const std::vector<const SetupCheck*>& installable) {
    std::wstring question = L"These tools are missing:";
    for (const SetupCheck* check : installable)
        question += L"\n    \u2022 " + check->label;
    return question +
           L"\n\nInstall them now with winget? Windows may ask for permission for each one, and Visual "
           L"Studio alone can take 20 minutes or more.";
}

void Install(SetupRun& run, const SetupCheck& check) {
    // An earlier install may have changed the Path in the registry; this lets the next command
    // start with it.
    RefreshPathFromRegistry(run);
    const std::wstring command = Expand(run, check.install);
    LogLine(run, L"");
    LogLine(run, L"== Installing " + check.label);
    LogLine(run, L"> " + command);
    PostStatus(run, L"Installing " + check.label + L"\u2026");
    const std::int32_t exit_code =
        RunCommand(run, command, run.work.places.root, L"", nullptr, false, nullptr);
    // The exit code is only logged. Whether the tool is there now is decided by the second pass of
    // checks.
    LogLine(run, L"== Installing " + check.label + L": exit code " + std::to_wstring(exit_code));
}

}  // namespace

std::vector<const SetupCheck*> RunToolChecks(SetupRun& run) {
    std::vector<const SetupCheck*> missing;
    for (const SetupCheck& check : run.work.setup.checks) {
        // After a cancel the list holds only what was missing so far and may be empty, so an empty
        // list means that every tool was found only if the run was not cancelled.
        if (Cancelled(run))
            return missing;
        bool found = AnyExists(run, check.exists);
        // The command runs only when no path matched, and exit code 0 counts as found.
        if (!found && !check.command.empty()) {
            std::wstring dropped;
            found = RunCommand(run, Expand(run, check.command), run.work.places.root, L"", nullptr, true,
                               &dropped) == 0;
        }
        LogLine(run, (found ? L"  found    " : L"  MISSING  ") + check.label);
        if (!found)
            missing.push_back(&check);
    }
    return missing;
}

std::vector<const SetupCheck*> InstallMissingTools(SetupRun& run,
                                                   const std::vector<const SetupCheck*>& missing) {
    std::vector<const SetupCheck*> installable;
    for (const SetupCheck* check : missing)
        if (!check->install.empty())
            installable.push_back(check);
    if (installable.empty() || Cancelled(run))
        return missing;
    // Tried before the question, so the user is not asked to approve installs that winget could
    // not carry out.
    if (RunCommand(run, L"winget --version", run.work.places.root, L"", nullptr, true, nullptr) != 0)
        return missing;
    if (!AskUser(run, InstallQuestion(installable)))
        return missing;
    for (const SetupCheck* check : installable) {
        if (Cancelled(run))
            break;
        Install(run, *check);
    }
    // Install refreshes before its command, not after it, so the last install's change to the Path
    // is picked up here.
    RefreshPathFromRegistry(run);
    LogLine(run, L"");
    LogLine(run, L"Checking the tools again:");
    return RunToolChecks(run);
}
