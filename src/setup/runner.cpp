/*
 * Runs a setup from start to end: tools, then game files, then build steps, stopping at the first
 * failure or when cancelled. The stages share one SetupRun, which carries the failure message, the
 * weights behind the progress bar and two gathered buffers, UTF-8 bytes for the log file and text
 * for the report. Status, step, question and progress calls flush both buffers first, so earlier
 * log lines reach the report before them. SetupWorker settles the result, log write errors
 * included, and ends with Done.
 */
#include "setup/runner.h"

#include <algorithm>
#include <cwchar>

#include "base/errors.h"
#include "base/files.h"
#include "base/utf8_win.h"
#include "setup/command_runner.h"
#include "setup/game_copy.h"
#include "setup/tools.h"

namespace {

constexpr std::size_t kToolRow = 0;
constexpr std::size_t kGameRow = 1;
constexpr std::size_t kFirstStepRow = 2;
// Gathered log bytes are written at the latest when they reach this size.
constexpr std::size_t kLogChunk = 1u << 20;
// Gathered log text is handed to the report at the latest when it reaches this many characters.
constexpr std::size_t kLogTextChunk = 1u << 20;

ProgressRules RulesOf(const SetupStep& step) {
    ProgressRules rules;
    for (const ProgressMarker& m : step.progress)
        rules.markers.push_back({m.marker, m.fraction});
    rules.count_pattern = step.count_pattern;
    rules.count_total = step.count_total;
    return rules;
}

// Once log_error is set, nothing more goes to the file; later lines reach the report alone.
bool LogFileWritable(const SetupRun& run) {
    const HANDLE file = run.work.log_file;
    return file && file != INVALID_HANDLE_VALUE && run.work.log_error.empty();
}

// Without gather_log each line is flushed at once; with it, either buffer reaching its limit
// flushes both.
void FlushLogWhenDue(SetupRun& run) {
    if (!run.gather_log || run.log_bytes.size() >= kLogChunk || run.log_text.size() >= kLogTextChunk)
        FlushGatheredLog(run);
}

// Stage weight bookkeeping: a stage starts, and ends (done or skipped) or fails.
void BeginStage(SetupRun& run, double weight) {
    run.stage_weight = weight;
    PostProgress(run, 0);
}
// Moves the stage's whole weight to done_weight and zeroes stage_weight before posting, so that
// the weight is not counted twice.
void FinishStage(SetupRun& run) {
    run.done_weight += run.stage_weight;
    run.stage_weight = 0;
    PostProgress(run, 0);
}

bool ToolStage(SetupRun& run) {
    PostStepState(run, kToolRow, StepState::Running);
    PostStatus(run, L"Checking the required tools");
    const std::vector<const SetupCheck*> missing = InstallMissingTools(run, RunToolChecks(run));
    if (!missing.empty()) {
        LogLine(run, L"");
        for (const SetupCheck* check : missing)
            LogLine(run,
                    check->label + L": " + (check->hint.empty() ? std::wstring(L"not found.") : check->hint));
        run.message = L"Install the missing tools listed in the log, then press Run setup again.";
    }
    PostStepState(run, kToolRow, missing.empty() ? StepState::Done : StepState::Failed);
    return missing.empty();
}

bool GameStage(SetupRun& run) {
    const SetupSpec& setup = run.work.setup;
    if (setup.game_dir.empty()) {
        // SetupWorker leaves game_weight out of the total in this case, so there is no weight to
        // begin or finish.
        PostStepState(run, kGameRow, StepState::Skipped);
        return true;
    }
    PostStepState(run, kGameRow, StepState::Running);
    PostStatus(run, L"Bringing in the game files");
    BeginStage(run, setup.game_weight);
    const bool ok = BringInGameFiles(run, run.work.source, run.message);
    FinishStage(run);  // a failed game stage still counts its weight
    PostStepState(run, kGameRow, ok ? StepState::Done : StepState::Failed);
    return ok;
}

// " (exit code E, M min S s)" for a step that ran `elapsed` milliseconds.
std::wstring StepSuffix(std::int32_t exit_code, std::uint32_t elapsed) {
    // An elapsed time of 125500 gives 2 min 5 s: 125500 / 60000 is 2 and 125 % 60 is 5, with the
    // half second cut off.
    wchar_t suffix[64];
    std::swprintf(suffix, 64, L" (exit code %ld, %lu min %lu s)", static_cast<long>(exit_code),
                  static_cast<unsigned long>(elapsed / 60000),
                  static_cast<unsigned long>((elapsed / 1000) % 60));
    return suffix;
}

// Already done: the step's skip_if path exists (and the run is not redoing everything).
bool SkipStep(SetupRun& run, const SetupStep& step, std::size_t row) {
    if (run.work.redo_all || step.skip_if.empty() || !Exists(ResolveInRoot(run, step.skip_if)))
        return false;
    LogLine(run, L"");
    LogLine(run, L"== " + step.label + L": already done (" + step.skip_if + L" exists)");
    PostStepState(run, row, StepState::Skipped);
    // A skipped step still has its weight in the total, so it is begun and finished to move the
    // bar past it.
    BeginStage(run, step.weight);
    FinishStage(run);
    return true;
}

bool RunStep(SetupRun& run, const SetupStep& step, std::size_t row) {
    PostStepState(run, row, StepState::Running);
    PostStatus(run, step.label + L"\u2026");
    const std::wstring command = Expand(run, step.command);
    LogLine(run, L"");
    LogLine(run, L"== " + step.label);
    LogLine(run, L"> " + command);
    bool found = false;
    const std::uint32_t start = Now(run);
    StepProgress progress;
    progress.rules = RulesOf(step);
    // Makes the idle rule count its first 1000 ms from the step's start; measured from 0, the bar
    // could creep at once.
    progress.last_tick = start;
    BeginStage(run, step.weight);
    run.step_progress = &progress;
    const std::wstring folder = ResolveInRoot(run, step.workdir);
    const std::int32_t exit_code = RunCommand(run, command, folder, step.success, &found, false, nullptr);
    // The progress object lives in this stack frame, so the pointer to it must not outlast the
    // call.
    run.step_progress = nullptr;
    // Unsigned subtraction survives a wrap of the clock: a start of 0xFFFFFF00 and an end of 0x100
    // give 512 ms.
    const std::wstring suffix = StepSuffix(exit_code, Now(run) - start);
    // Exit code 0 is not enough for a step that names a success text: found must be set as well.
    const bool ok = exit_code == 0 && (step.success.empty() || found);
    if (ok) {
        LogLine(run, L"== " + step.label + L": done" + suffix);
        FinishStage(run);
    } else {
        run.message = step.label + L" failed" + suffix + L".";
        if (exit_code == 0)
            run.message += L" Its output did not contain \"" + step.success + L"\".";
    }
    PostStepState(run, row, ok ? StepState::Done : StepState::Failed);
    return ok;
}

bool BuildSteps(SetupRun& run) {
    const std::vector<SetupStep>& steps = run.work.setup.steps;
    // A loop ended by cancelling also returns true; SetupWorker checks Cancelled itself and makes
    // the run a failure.
    for (std::size_t i = 0; i < steps.size() && !Cancelled(run); ++i) {
        if (SkipStep(run, steps[i], kFirstStepRow + i))
            continue;
        if (!RunStep(run, steps[i], kFirstStepRow + i))
            return false;
    }
    return true;
}

}  // namespace

bool SetupWorker(SetupWork& work) {
    SetupRun run(work);
    const SetupSpec& setup = work.setup;
    run.total_weight = setup.game_dir.empty() ? 0 : setup.game_weight;
    for (const SetupStep& step : setup.steps)
        run.total_weight += step.weight;

    bool ok = ToolStage(run) && !Cancelled(run) && GameStage(run) && BuildSteps(run);
    // Cancelling wins over any outcome: it fails a run whose last step had just succeeded, and
    // replaces an earlier failure message.
    if (Cancelled(run)) {
        ok = false;
        run.message = kSetupCancelledMessage;
    }
    // A setup log that stopped short fails a run that went well, and is said before the
    // message of one that did not.
    FlushGatheredLog(run);
    if (!work.log_error.empty()) {
        if (ok)
            run.message = work.log_error;
        else
            LogLine(run, work.log_error);
        ok = false;
    }
    if (ok)
        run.message.clear();
    LogLine(run, L"");
    // With gather_log off, LogLine flushes at once, so a write error from these closing lines is
    // already in log_error for the check below.
    LogLine(run, ok ? std::wstring(L"Setup finished.") : run.message);
    if (ok && !work.log_error.empty()) {
        // The last lines were the ones that could not be written.
        ok = false;
        run.message = work.log_error;
        LogLine(run, run.message);
    }
    work.report->Done(ok, run.message);
    return ok;
}

void LogLine(SetupRun& run, const std::wstring& text) {
    if (LogFileWritable(run)) {
        // No flush check is needed here: ShowLogLine makes one that covers both buffers.
        AppendUtf8(run.log_bytes, text);
        run.log_bytes += "\r\n";
    }
    ShowLogLine(run, text);
}

void ShowLogLine(SetupRun& run, const std::wstring& text) {
    run.log_text += text;
    run.log_text += L"\r\n";
    FlushLogWhenDue(run);
}

// The bytes go in as they are, so the caller supplies the encoding and line ends; the report's
// text is not touched.
void WriteLogBytes(SetupRun& run, std::string_view bytes) {
    if (!LogFileWritable(run))
        return;
    run.log_bytes += bytes;
    FlushLogWhenDue(run);
}

void FlushGatheredLog(SetupRun& run) {
    if (LogFileWritable(run) && !run.log_bytes.empty()) {
        DWORD written = 0;
        const BOOL wrote = WriteFile(run.work.log_file, run.log_bytes.data(),
                                     static_cast<DWORD>(run.log_bytes.size()), &written, nullptr);
        if (!wrote || written != run.log_bytes.size()) {
            // A short write without an error is a full disk too.
            const DWORD code = wrote ? ERROR_DISK_FULL : GetLastError();
            run.work.log_error =
                L"Could not write the setup log " + run.work.log_path + L": " + SystemErrorText(code);
        }
    }
    // Cleared even after a failed write: with log_error set the file takes nothing more, so these
    // bytes could not be written later.
    run.log_bytes.clear();
    if (!run.log_text.empty()) {
        run.work.report->Log(run.log_text);
        run.log_text.clear();
    }
}

void PostStatus(SetupRun& run, const std::wstring& text) {
    FlushGatheredLog(run);
    run.work.report->Status(text);
}

void PostStepState(SetupRun& run, std::size_t row, StepState state) {
    FlushGatheredLog(run);
    run.work.report->Step(row, state);
}

bool AskUser(SetupRun& run, const std::wstring& question) {
    FlushGatheredLog(run);
    return run.work.report->Ask(question);
}

void PostProgress(SetupRun& run, double fraction) {
    // Also covers a run without any weight, where the division below would be by 0.
    if (!(run.total_weight > 0))
        return;
    const double f = fraction < 0 ? 0 : (fraction > 1 ? 1 : fraction);
    // With a total of 10, 2 done and a stage of 4 at half, this is (4 * 0.5 + 2) / 10 * 1000 =
    // 400. Any fraction left is cut off.
    const auto position =
        static_cast<std::int32_t>((run.stage_weight * f + run.done_weight) / run.total_weight * 1000.0);
    // Checked before the flush, so output that does not move the bar leaves the gathered log in
    // its batch.
    if (position == run.last_position)
        return;
    run.last_position = position;
    FlushGatheredLog(run);
    run.work.report->Progress(position);
}

bool Cancelled(const SetupRun& run) {
    return run.work.cancel && run.work.cancel->load() != 0;
}

std::uint32_t Now(const SetupRun& run) {
    return run.work.clock ? run.work.clock() : GetTickCount();
}

std::wstring Expand(const SetupRun& run, const std::wstring& text) {
    return ExpandPlaceholders(run.work.places, text);
}

std::wstring ResolveInRoot(const SetupRun& run, const std::wstring& text) {
    return ResolvePath(run.work.places.root, Expand(run, text));
}
