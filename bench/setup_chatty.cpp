// A chatty build step: 200,000 lines printed as fast as the program can, run as a step of the
// launcher's setup (command runner, line cutting and decoding, setup.log, the posting report
// and the Setup page's log view taking the pieces as the window does), against the same command
// run through the command interpreter writing its output to a file on its own. Medians over
// alternated runs; the last line is the ratio. (Also printed: the same run with the log pieces
// taken but not shown, which separates the view's own cost, and the time the log view alone
// takes to hold as much of these lines as it keeps, 4,000,000 characters, in one piece.)
// bench_setup_window runs the same step through the launcher's real window.
//   bench_setup_chatty.exe [runs] [lines]        (default 5 runs, 200000 lines)
#include "app/log_view.h"
#include "base/handles_win.h"
#include "bench_setup.h"
#include "bench_timing.h"
#include "setup/posted_report.h"
#include "setup/runner.h"
#include "support/ini_fixture.h"
#include "support/setup_helpers.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cwchar>
#include <thread>
#include <vector>

namespace {

constexpr ReportMessages kMessages{WM_APP + 2, WM_APP + 3, WM_APP + 4, WM_APP + 5, WM_APP + 6, WM_APP + 7};

// The window side: a log view as the Setup page's, and the report's messages.
struct Viewer {
    HWND window = nullptr;
    HWND log = nullptr;
    PostedReport* report = nullptr;
    bool done = false;
    bool append = true;  // false: pieces are taken and dropped (the setup without the log view)
};
Viewer* g_viewer = nullptr;

LRESULT CALLBACK ViewerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (g_viewer && message >= kMessages.log && message <= kMessages.progress && message != kMessages.ask) {
        std::unique_ptr<std::wstring> text;
        if (message == kMessages.log || message == kMessages.status || message == kMessages.done)
            text.reset(reinterpret_cast<std::wstring*>(lparam));
        if (message == kMessages.log) {
            if (g_viewer->append)
                AppendToLogView(g_viewer->log, *text);
            g_viewer->report->LogPieceTaken();
        }
        if (message == kMessages.done)
            g_viewer->done = true;
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

double ThroughTheSetup(const std::wstring& command, const IniTempFolder& folder, Viewer& viewer) {
    SetWindowTextW(viewer.log, L"");
    PostedReport report(viewer.window, kMessages);
    viewer.report = &report;
    viewer.done = false;
    OneStepRun run(L"Chatty", command, folder.path());
    SetupWork& work = run.work;
    work.report = &report;
    const double start = Now();
    std::thread worker([&work] { SetupWorker(work); });
    MSG message;
    while (!viewer.done && GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    const double elapsed = Now() - start;
    worker.join();
    return elapsed;
}

double AloneToAFile(const std::wstring& command, const IniTempFolder& folder) {
    std::wstring line = InterpreterLine(command + L" > \"" + folder.PathOf(L"alone.txt") + L"\"");
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    const double start = Now();
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        folder.path().c_str(), &startup, &started))
        return -1;
    OwnedHandle process(started.hProcess);
    OwnedHandle thread(started.hThread);
    WaitForSingleObject(process.Get(), INFINITE);
    return Now() - start;
}

// The log view given as many of the step's lines as it keeps, in one piece.
double ViewHoldingTheBound(HWND log, int lines) {
    std::wstring text;
    for (int i = 1; i <= lines && text.size() < 4000000; ++i) {
        const std::string line = ChattyLine(i, lines);
        text.append(line.begin(), line.end());
        text += L"\r\n";
    }
    SetWindowTextW(log, L"");
    const double start = Now();
    SetWindowTextW(log, text.c_str());
    const double elapsed = Now() - start;
    SetWindowTextW(log, L"");
    return elapsed;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    RunHelperRoleIfAsked();
    const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 5;
    const int lines = argc > 2 ? std::max(1, _wtoi(argv[2])) : 200000;
    IniTempFolder folder;
    const std::wstring helper = CopyHelperProgram(folder.path(), L"corvane-helper.exe");
    const std::wstring command = L"\"" + helper + L"\" chatty " + std::to_wstring(lines);

    WNDCLASSW window_class{};
    window_class.lpfnWndProc = ViewerProc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"CorvaneBenchViewer";
    RegisterClassW(&window_class);
    Viewer viewer;
    viewer.window = CreateWindowExW(0, window_class.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600,
                                    nullptr, nullptr, window_class.hInstance, nullptr);
    RegisterLogView(window_class.hInstance);
    viewer.log =
        CreateWindowExW(WS_EX_CLIENTEDGE, kLogViewClass, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL,
                        0, 0, 780, 560, viewer.window, nullptr, window_class.hInstance, nullptr);
    SendMessageW(viewer.log, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    g_viewer = &viewer;

    std::vector<double> ours;
    std::vector<double> plain;
    std::vector<double> no_view;
    for (int run = 0; run < runs; ++run) {
        plain.push_back(AloneToAFile(command, folder));
        viewer.append = false;
        no_view.push_back(ThroughTheSetup(command, folder, viewer));
        viewer.append = true;
        ours.push_back(ThroughTheSetup(command, folder, viewer));
    }
    const double ours_ms = Median(ours);
    const double plain_ms = Median(plain);
    std::printf("%d lines, median of %d runs\n", lines, runs);
    std::printf("through the setup (runner, setup.log, posting report, log view): %.1f ms\n", ours_ms);
    std::printf("the same command writing to a file alone: %.1f ms\n", plain_ms);
    std::printf("through the setup with the pieces dropped instead of shown: %.1f ms (%.2fx)\n",
                Median(no_view), Median(no_view) / plain_ms);
    const double bound_ms = ViewHoldingTheBound(viewer.log, lines);
    std::printf("the log view alone taking its 4,000,000 characters of these lines: %.1f ms (%.2fx)\n",
                bound_ms, bound_ms / plain_ms);
    std::printf("setup / alone: %.2fx\n", ours_ms / plain_ms);
    g_viewer = nullptr;
    DestroyWindow(viewer.window);
    return 0;
}
