/*
 * Prepares what a setup run starts from: the work, the header line, the log file and the job
 * object. SetupWorkFor copies values out of the manifest, so the worker does not depend on it
 * later. It leaves the cancel flag, job, log file and report null, and SetupSession::Begin sets
 * them before it logs the header.
 */
#include "setup/setup_work.h"

#include <windows.h>

#include "base/errors.h"
#include "base/text.h"
#include "launch/compose.h"
#include "manifest/manifest.h"
#include "manifest/paths.h"
#include "manifest/user_settings.h"

SetupWork SetupWorkFor(const Manifest& manifest, const std::wstring& source, bool redo_all) {
    SetupWork work;
    work.setup = manifest.setup;
    work.title = manifest.title;
    work.places = PlaceholderValuesOf(manifest);
    // Placeholders are expanded first, because the expanded text decides what ResolvePath has to
    // resolve against the root.
    work.log_path = ResolvePath(manifest.root, ExpandPlaceholders(work.places, manifest.setup.log));
    work.source = source;
    work.kept_files = manifest.files;
    work.kept_files.push_back(manifest.user_settings);
    work.kept_files.push_back(TempNameOf(manifest.user_settings));
    work.redo_all = redo_all;
    work.environment = CurrentEnvironment();
    // GetTickCount wraps to 0 after about 49.7 days, so take elapsed times by unsigned
    // subtraction: from 0xFFFFFFFB to 5 is 10 ms.
    work.clock = [] { return static_cast<std::uint32_t>(GetTickCount()); };
    return work;
}

std::wstring SetupHeaderLine(const SetupWork& work) {
    return (work.redo_all ? L"Setting up again (every step) " : L"Setting up ") + work.title + L" in " +
           work.places.root + L" (log: " + work.log_path + L")";
}

OwnedHandle OpenSetupLog(SetupWork& work) {
    // FILE_SHARE_READ lets other programs open the log for reading while the run writes it.
    OwnedHandle file(CreateFileW(work.log_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        work.log_error =
            L"Could not create the setup log " + work.log_path + L": " + SystemErrorText(GetLastError());
    return file;
}

OwnedHandle CreateSetupJob() {
    OwnedHandle job(CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job)
        SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits));
    return job;
}

std::wstring StoreGameCopy(Manifest& manifest, const std::wstring& game_copy, std::wstring& error) {
    const std::wstring source = Trim(game_copy);
    // Set before the file is written, so the choice holds in memory even when StoreUserSetting
    // returns an error.
    manifest.user_values.setup_source = source;
    error = StoreUserSetting(manifest, L"setup", L"source", source);
    return source;
}
