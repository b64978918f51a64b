// A step that prints without line breaks: 64 MiB and 256 MiB of dots in one line, run as a step
// of the launcher's setup (command runner, line cutting, decoding, setup.log, a report that
// drops what it is given), against the same command's output read from its pipe and dropped
// (a bare reader). Medians over alternated runs. Memory is the most private bytes the run held
// above what the process held before it, sampled every millisecond (Wine keeps no peak). Time
// per MiB for both sizes shows whether it grows with the line. The last line is the peak private bytes taken
// by the longest line divided by that line's bytes.
//   bench_setup_unbroken.exe [runs [MiB...]]        (default 3 runs of 64 and 256 MiB)
#include "base/handles_win.h"
#include "bench_memory.h"
#include "bench_setup.h"
#include "bench_timing.h"
#include "setup/runner.h"
#include "support/ini_fixture.h"
#include "support/setup_helpers.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr long long kMiB = 1 << 20;

class DroppingReport : public SetupReport {
public:
    void Log(const std::wstring& text) override { characters += text.size(); }
    void Status(const std::wstring&) override {}
    void Step(std::size_t, StepState) override {}
    void Progress(std::int32_t) override {}
    bool Ask(const std::wstring&) override { return false; }
    void Done(bool success, const std::wstring&) override { ok = success; }
    std::size_t characters = 0;
    bool ok = false;
};

// Milliseconds through the setup, and in `peak` the most private bytes it held above what the
// process held before; false in `ok` when the run failed or the log lost bytes.
double ThroughTheSetup(const std::wstring& command, const IniTempFolder& folder, long long bytes, bool& ok,
                       double& peak) {
    DroppingReport report;
    OneStepRun run(L"Unbroken", command, folder.path());
    run.work.report = &report;
    double elapsed = 0;
    peak = MeasureMemory([&](auto) {
               const double start = Now();
               SetupWorker(run.work);
               elapsed = Now() - start;
           }).peak;
    run.log.Reset();
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(folder.PathOf(L"setup.log").c_str(), GetFileExInfoStandard, &data);
    const long long size = (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    ok = report.ok && size > bytes;  // the line whole, and the run's own lines
    return elapsed;
}

// Milliseconds for the command's output read from a pipe and dropped.
double BareReader(const std::wstring& command, const IniTempFolder& folder) {
    return BarePipeReader(command, folder.path(), nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    RunHelperRoleIfAsked();
    const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 3;
    std::vector<long long> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::max(1, _wtoi(argv[i])) * kMiB);
    if (sizes.empty())
        sizes = {64 * kMiB, 256 * kMiB};
    IniTempFolder folder;
    const std::wstring helper = CopyHelperProgram(folder.path(), L"corvane-helper.exe");
    std::printf("one line of dots, no line break; %d runs (medians)\n", runs);
    double last_peak = 0;
    for (const long long bytes : sizes) {
        const std::wstring command = L"\"" + helper + L"\" unbroken " + std::to_wstring(bytes);
        std::vector<double> ours;
        std::vector<double> bare;
        std::vector<double> peaks;
        bool all_ok = true;
        for (int run = 0; run < runs; ++run) {
            bare.push_back(BareReader(command, folder));
            bool ok = false;
            double peak = 0;
            ours.push_back(ThroughTheSetup(command, folder, bytes, ok, peak));
            peaks.push_back(peak);
            all_ok = all_ok && ok;
        }
        if (!all_ok) {
            std::fprintf(stderr, "bench_setup_unbroken: a run failed or setup.log lost bytes\n");
            return 1;
        }
        const double mib = static_cast<double>(bytes / kMiB);
        last_peak = Median(peaks);
        std::printf(
            "%4.0f MiB: through the setup %.0f ms (%.2f ms/MiB), bare reader %.0f ms (%.2f ms/MiB), "
            "%.2fx; peak private bytes %.1f MB\n",
            mib, Median(ours), Median(ours) / mib, Median(bare), Median(bare) / mib,
            Median(ours) / Median(bare), last_peak / 1e6);
    }
    std::printf("peak private bytes / line bytes (%lld MiB): %.4fx\n", sizes.back() / kMiB,
                last_peak / static_cast<double>(sizes.back()));
    return 0;
}
