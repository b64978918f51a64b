#pragma once
// The parts of starting a setup run that the window's Run setup and `corvane.exe --setup`
// share: the one value the worker gets, and the run's first log line.

#include <string>

#include "base/handles_win.h"
#include "setup/runner.h"

// A SetupWork for the manifest's setup with the given game copy: the setup as loaded, the
// title, the placeholder values, the log file's full path, the launcher's environment, the
// registry keys of the path refresh and GetTickCount as the clock. The run's SetupSession adds
// the cancel flag, the job, the open log file and the report.
SetupWork SetupWorkFor(const Manifest& manifest, const std::wstring& source, bool redo_all);

// The game copy a run starts from becomes the stored choice at once: trimmed, kept in the user
// values and written to the user settings file (`error` says when it could not be written,
// else is empty). Returns the trimmed text.
std::wstring StoreGameCopy(Manifest& manifest, const std::wstring& game_copy, std::wstring& error);

// "Setting up <title> in <root> (log: <log path>)", or "Setting up again (every step) ..."
// when the run redoes a finished setup.
std::wstring SetupHeaderLine(const SetupWork& work);

// The run's setup log, created afresh at the work's log path (no byte-order mark). When it
// cannot be created, the work's log error says why and the handle is empty.
OwnedHandle OpenSetupLog(SetupWork& work);

// A job for the commands of setup runs. Closing it, which the system does when the launcher
// ends in any way, ends every process still in it.
OwnedHandle CreateSetupJob();
