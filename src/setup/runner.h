#pragma once
// The setup worker: one run of the tool stage, the game stage and the build steps.
//
// Door in: the UI thread gathers everything a run needs into one SetupWork and hands it to
// SetupWorker, through a SetupSession (setup_session.h). The worker never reads the
// manifest or the window state. Door out: the SetupReport named in the work (report.h).

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "launch/compose.h"
#include "manifest/manifest.h"
#include "manifest/paths.h"
#include "setup/progress_parse.h"
#include "setup/report.h"

// Where RefreshPathFromRegistry reads the machine and the user "Path" values.
struct RegistryPathKeys {
    HKEY machine_root = HKEY_LOCAL_MACHINE;
    std::wstring machine_key = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
    HKEY user_root = HKEY_CURRENT_USER;
    std::wstring user_key = L"Environment";
};

// Everything one run needs. The handles, the cancel flag and the report belong to the run's
// SetupSession (setup_session.h), which keeps them for as long as the worker runs.
struct SetupWork {
    SetupSpec setup;           // [setup], [check.*], [step.*] as loaded (texts as written)
    std::wstring title;        // the game title
    PlaceholderValues places;  // {root}, {exe_dir}, {documents}, {game_dir}
    std::wstring log_path;     // the setup log file's full path (for the header line)
    std::wstring source;       // the trimmed game-copy text; empty: use the files in place
    // Files a disc image may never be extracted over: the manifest, the schema files it
    // inherits and the player's settings (with its ".tmp" copy).
    std::vector<std::wstring> kept_files;
    bool redo_all = false;       // run every build step whatever its skip_if says
    EnvironmentMap environment;  // commands start from this; the path refresh updates it
    RegistryPathKeys path_keys;
    std::atomic<std::uint8_t>* cancel = nullptr;  // 1: stop at the next check point
    HANDLE job = nullptr;                         // every command's process is put in it
    HANDLE log_file = nullptr;  // the open setup log, or null (lines then only reach the report)
    // Why the setup log could not be created or written, from the first failure on (nothing
    // more is written to it then). Said once at the run's end, and the run fails.
    std::wstring log_error;
    SetupReport* report = nullptr;
    // Milliseconds, as GetTickCount; tests give a clock of their own.
    std::function<std::uint32_t()> clock;
};

// The worker's side of one run: the work and what the worker keeps while it runs. Only the
// worker thread touches it.
struct SetupRun {
    explicit SetupRun(SetupWork& w) : work(w) {}
    SetupWork& work;
    double total_weight = 0;
    double done_weight = 0;
    double stage_weight = 0;
    std::int32_t last_position = -1;
    StepProgress* step_progress = nullptr;  // set while a build step's command runs
    std::wstring message;                   // the run's failure message
    // While a command's output streams in, LogLine gathers the lines here (the file's bytes and
    // the report's text) and hands them on in batches: when a batch is large, before any other
    // report call, and at each quiet pass of the command runner's read loop (FlushGatheredLog).
    // One write and one report call per batch instead of one per line; the order of everything
    // the report sees stays that of the calls.
    bool gather_log = false;
    std::string log_bytes;
    std::wstring log_text;
};

// The run's message when it was cancelled.
inline constexpr wchar_t kSetupCancelledMessage[] = L"Setup cancelled.";

// Runs every stage on the calling thread and ends with the report's Done. True on success.
// A SetupSession runs it, on a thread of its own or on the caller's.
bool SetupWorker(SetupWork& work);

// The worker's reporting: the log (file and report), the status line, rows, questions, the
// progress bar. All of them run on the worker thread.
void LogLine(SetupRun& run, const std::wstring& text);
// The two halves of LogLine, for a command's output: a line for the report only, and bytes
// for the setup log file only (already UTF-8, line ends included).
void ShowLogLine(SetupRun& run, const std::wstring& text);
void WriteLogBytes(SetupRun& run, std::string_view bytes);
// Writes what LogLine has gathered to the setup log file and hands it to the report.
void FlushGatheredLog(SetupRun& run);
void PostStatus(SetupRun& run, const std::wstring& text);
void PostStepState(SetupRun& run, std::size_t row, StepState state);
bool AskUser(SetupRun& run, const std::wstring& question);
// The completed fraction (clamped to 0..1) of the stage now running.
void PostProgress(SetupRun& run, double fraction);

bool Cancelled(const SetupRun& run);
std::uint32_t Now(const SetupRun& run);
// ExpandPlaceholders with the run's placeholder values.
std::wstring Expand(const SetupRun& run, const std::wstring& text);
// Expand, then ResolvePath against the root folder.
std::wstring ResolveInRoot(const SetupRun& run, const std::wstring& text);
