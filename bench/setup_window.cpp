// A chatty build step through the launcher's own window: corvane.exe (this build's) runs a setup
// whose one step prints 200,000 lines as fast as it can, and this program, as another process,
// presses Run setup and watches, the way a player and outside tools meet the window:
// - the time from the press until the status line says "Setup finished. Press Play." with the
//   view holding the last line, against the same command's output read from its pipe and
//   written to a file by a bare reader (the floor for anything that shows a command's output);
// - the slowest answer of the status line to WM_GETTEXT, asked every 20 ms from the press
//   until a second after the run finished;
// - how long a click on the navigation list (real input, SendInput) made while the lines stream
//   in waits to be acted on (the page changes);
// - the time from the step's end (the step itself notes when it has written its last line)
//   until the status says the run finished.
// Then, in this process, the real window with a full log view: WM_DPICHANGED and the progress
// bar showing and hiding (each until painted), and the log view alone taking those lines.
// Medians over runs; the last line is the ratio through the setup against the bare reader.
//   bench_setup_window.exe [runs] [lines]        (default 3 runs, 200000 lines)
#include "app/log_view.h"
#include "app/main_window.h"
#include "app/pages/setup_page.h"
#include "app/window_state.h"
#include "base/handles_win.h"
#include "bench_setup.h"
#include "bench_timing.h"
#include "bench_window.h"
#include "manifest/manifest.h"
#include "manifest/settings.h"
#include "manifest/user_settings.h"
#include "support/ini_fixture.h"
#include "support/setup_helpers.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

const wchar_t kTitle[] = L"Chatty Bench";
const wchar_t kFinished[] = L"Setup finished. Press Play.";

std::wstring ModuleFile() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

std::wstring FolderOf(const std::wstring& path) {
    return path.substr(0, path.find_last_of(L"\\/"));
}

// The step: the same lines as the tests' chatty helper, in the same chunks; then the moments it
// started and wrote its last line, into `stamp`.
int ChattyStep(int lines, const wchar_t* stamp) {
    const double start = Now();
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    std::string chunk;
    DWORD written = 0;
    for (int i = 1; i <= lines; ++i) {
        chunk += ChattyLine(i, lines);
        chunk += "\r\n";
        if (chunk.size() > 60000 || i == lines) {
            WriteFile(out, chunk.data(), static_cast<DWORD>(chunk.size()), &written, nullptr);
            chunk.clear();
        }
    }
    const double end = Now();
    if (FILE* file = _wfopen(stamp, L"w")) {
        std::fprintf(file, "%.3f %.3f\n", start, end);
        std::fclose(file);
    }
    return 0;
}

struct Stamp {
    double start = -1;
    double end = -1;
};

Stamp ReadStamp(const std::wstring& path) {
    Stamp stamp;
    if (FILE* file = _wfopen(path.c_str(), L"r")) {
        if (std::fscanf(file, "%lf %lf", &stamp.start, &stamp.end) != 2)
            stamp = Stamp{};
        std::fclose(file);
    }
    return stamp;
}

// The bare reader, writing the output to a file.
double BareReader(const std::wstring& command, const IniTempFolder& folder) {
    OwnedHandle file(CreateFileW(folder.PathOf(L"bare.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    return BarePipeReader(command, folder.path(), file.Get());
}

std::wstring TextOfOther(HWND control, DWORD limit_ms) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(control, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, limit_ms, &length))
        return L"<no answer>";
    std::wstring text(length + 1, L'\0');
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_NORMAL, limit_ms, &got))
        return L"<no answer>";
    text.resize(got);
    return text;
}

void ShowPage(HWND main, HWND navigation, int page) {
    SendMessageW(navigation, LB_SETCURSEL, static_cast<WPARAM>(page), 0);
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(100, LBN_SELCHANGE), reinterpret_cast<LPARAM>(navigation));
}

// A left click at a point of `window`'s client area, as the mouse makes it.
void ClickAt(HWND window, POINT at) {
    ClientToScreen(window, &at);
    SetCursorPos(at.x, at.y);
    INPUT inputs[2]{};
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].type = INPUT_MOUSE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, inputs, sizeof(INPUT));
}

struct WindowRun {
    bool ok = false;
    std::wstring problem;
    double total_ms = 0;  // press to "finished" with the last line in the view
    double slowest_answer_ms = 0;
    int answers = 0;
    double click_ms = -1;  // -1: the click was not acted on
    double end_to_finished_ms = 0;
    double press_to_step_ms = 0;  // until the step's program started
    double step_ms = 0;           // the step's program, from its start to its last line
};

WindowRun RunThroughTheWindow(HWND main, int lines, const std::wstring& stamp) {
    WindowRun result;
    HWND navigation = GetDlgItem(main, 100);
    HWND status = GetWindow(GetDlgItem(main, 102), GW_HWNDPREV);
    HWND view = GetDlgItem(main, 115);
    HWND run = GetDlgItem(main, 113);
    DeleteFileW(stamp.c_str());
    ShowPage(main, navigation, 0);
    SendMessageW(status, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));

    std::atomic<double> finished_at{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> unanswered{false};
    double slowest = 0;
    int answers = 0;
    const double pressed = Now();
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(113, BN_CLICKED), reinterpret_cast<LPARAM>(run));
    std::thread asker([&] {
        double next = Now();
        for (;;) {
            wchar_t text[128] = {};
            DWORD_PTR got = 0;
            const double asked = Now();
            if (!SendMessageTimeoutW(status, WM_GETTEXT, 128, reinterpret_cast<LPARAM>(text), SMTO_NORMAL,
                                     10000, &got)) {
                unanswered = true;
                return;
            }
            const double answered = Now();
            slowest = std::max(slowest, answered - asked);
            ++answers;
            if (finished_at.load() == 0 && std::wcscmp(text, kFinished) == 0)
                finished_at = answered;
            if ((finished_at.load() != 0 && answered - finished_at.load() >= 1000) || stop ||
                answered - pressed > 120000)
                return;
            next += 20;
            const double now = Now();
            if (next > now)
                Sleep(static_cast<DWORD>(next - now));
            else
                next = now;
        }
    });

    // While the lines stream in (the view has some, the run goes on), a click on the second
    // page's name; acted on when the Setup page (and so the view) hides.
    for (;;) {
        DWORD_PTR length = 0;
        SendMessageTimeoutW(view, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 10000, &length);
        if (length > 100000 || finished_at.load() != 0 || Now() - pressed > 60000)
            break;
        Sleep(2);
    }
    if (finished_at.load() == 0) {
        const int item = MulDiv(28, GetDpiForWindow(main), 96);
        const double clicked = Now();
        ClickAt(navigation, POINT{20, item + item / 2});
        while (IsWindowVisible(view) && Now() - clicked < 5000)
            Sleep(1);
        if (!IsWindowVisible(view))
            result.click_ms = Now() - clicked;
    }
    // A run that ends without finishing stops the questions a second later.
    bool was_running = false;
    double ended_at = 0;
    while (finished_at.load() == 0 && !unanswered && Now() - pressed < 120000) {
        const bool running = !IsWindowEnabled(run);
        was_running = was_running || running;
        if (was_running && !running && ended_at == 0)
            ended_at = Now();
        if (ended_at != 0 && Now() - ended_at > 1000)
            break;
        Sleep(10);
    }
    if (finished_at.load() == 0)
        stop = true;
    asker.join();
    if (unanswered) {
        result.problem = L"the status line did not answer within 10 s";
        return result;
    }
    if (finished_at.load() == 0) {
        result.problem = L"the run did not finish: " + TextOfOther(status, 10000);
        return result;
    }
    const std::wstring log = TextOfOther(view, 30000);
    const std::string last_line = ChattyLine(lines, lines) + "\r\n";
    if (log.find(std::wstring(last_line.begin(), last_line.end())) == std::wstring::npos || log.size() < 17 ||
        log.compare(log.size() - 17, 17, L"Setup finished.\r\n") != 0) {
        result.problem = L"the view does not hold the last line";
        return result;
    }
    const Stamp step = ReadStamp(stamp);
    const double step_end = step.end;
    result.ok = step_end > 0;
    if (!result.ok)
        result.problem = L"the step left no stamp";
    result.total_ms = finished_at.load() - pressed;
    result.slowest_answer_ms = slowest;
    result.answers = answers;
    result.end_to_finished_ms = finished_at.load() - step_end;
    result.press_to_step_ms = step.start - pressed;
    result.step_ms = step.end - step.start;
    return result;
}

double Timed(const std::function<void()>& work) {
    const double start = Now();
    work();
    return Now() - start;
}

std::wstring ChattyText(int lines) {
    std::wstring text;
    for (int i = 1; i <= lines; ++i) {
        const std::string line = ChattyLine(i, lines);
        text.append(line.begin(), line.end());
        text += L"\r\n";
    }
    return text;
}

// Appends in the pieces the worker's report sends.
void AppendInPieces(HWND view, const std::wstring& text) {
    constexpr std::size_t kPiece = 1u << 16;
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
        std::size_t end = std::min(text.size(), at + kPiece);
        AppendToLogView(view, std::wstring_view(text).substr(at, end - at));
    }
}

void PaintNow(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && std::wcscmp(argv[1], L"--chatty") == 0)
        return ChattyStep(_wtoi(argv[3]), argv[2]);
    RunHelperRoleIfAsked();
    const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 3;
    const int lines = argc > 2 ? std::max(1, _wtoi(argv[2])) : 200000;
    IniTempFolder folder;
    const std::wstring stamp = folder.PathOf(L"stamp.txt");
    const std::wstring command =
        L"\"" + ModuleFile() + L"\" --chatty \"" + stamp + L"\" " + std::to_wstring(lines);
    std::string manifest =
        "[game]\ntitle=Chatty Bench\nexe=game.exe\n[setup]\ndone_when=built.txt\n"
        "[step.chatty]\nlabel=Chatty\ncommand=";
    manifest.append(command.begin(), command.end());
    manifest += "\n";
    const std::wstring manifest_path = folder.Write(L"launcher.ini", manifest);

    // The launcher as a player starts it.
    std::wstring launcher =
        L"\"" + FolderOf(ModuleFile()) + L"\\corvane.exe\" --manifest \"" + manifest_path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, launcher.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.path().c_str(),
                        &startup, &started)) {
        std::printf("could not start corvane.exe beside this program\n");
        return 1;
    }
    OwnedHandle launcher_process(started.hProcess);
    OwnedHandle launcher_thread(started.hThread);
    const std::wstring title = std::wstring(kTitle) + L" \u2013 Corvane";
    HWND main = nullptr;
    for (int i = 0; i < 200 && !main; ++i) {
        main = FindWindowW(L"Corvane", title.c_str());
        if (main && !IsWindowVisible(main))
            main = nullptr;
        if (!main)
            Sleep(50);
    }
    if (!main) {
        std::printf("the launcher's window did not show\n");
        TerminateProcess(launcher_process.Get(), 1);
        return 1;
    }
    Sleep(500);

    std::vector<double> ours, bare, slowest, clicks, end_to_finished, to_step, step_ms, bare_step_ms;
    int answers = 0;
    int unclicked = 0;
    for (int run = 0; run < runs; ++run) {
        bare.push_back(BareReader(command, folder));
        const Stamp bare_step = ReadStamp(stamp);
        bare_step_ms.push_back(bare_step.end - bare_step.start);
        const WindowRun through = RunThroughTheWindow(main, lines, stamp);
        if (!through.ok) {
            std::printf("run %d: %ls\n", run + 1, through.problem.c_str());
            PostMessageW(main, WM_CLOSE, 0, 0);
            return 1;
        }
        ours.push_back(through.total_ms);
        slowest.push_back(through.slowest_answer_ms);
        answers += through.answers;
        if (through.click_ms >= 0)
            clicks.push_back(through.click_ms);
        else
            ++unclicked;
        end_to_finished.push_back(through.end_to_finished_ms);
        to_step.push_back(through.press_to_step_ms);
        step_ms.push_back(through.step_ms);
    }
    PostMessageW(main, WM_CLOSE, 0, 0);
    WaitForSingleObject(launcher_process.Get(), 10000);

    // In this process: the real window with the log view full.
    Manifest m;
    std::wstring error;
    HWND window = OpenBenchWindow(manifest_path, m, error);
    if (!window) {
        std::printf("manifest: %ls\n", error.c_str());
        return 1;
    }
    MainWindow& w = *MainWindowOf(window);
    const std::wstring text = ChattyText(lines);
    HWND view = w.setup_log;
    SetWindowTextW(view, L"");
    const double take_ms = Timed([&] {
        AppendInPieces(view, text);
        RefreshLogView(view);
        PaintNow(view);
    });
    const LogViewPlace full = LogViewPlaceOf(view);
    std::vector<double> dpi_ms, bar_show_ms, bar_hide_ms;
    const auto change_dpi = [&](int dpi) {
        RECT r{};
        GetWindowRect(window, &r);
        RECT suggested{r.left, r.top, r.left + MulDiv(r.right - r.left, dpi, w.dpi),
                       r.top + MulDiv(r.bottom - r.top, dpi, w.dpi)};
        return Timed([&] {
            SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
            PaintNow(window);
        });
    };
    for (int i = 0; i < 5; ++i) {
        for (int dpi : {144, 96})
            dpi_ms.push_back(change_dpi(dpi));
        bar_show_ms.push_back(Timed([&] {
            SetSetupRunning(w, true);
            PaintNow(window);
        }));
        bar_hide_ms.push_back(Timed([&] {
            SetSetupRunning(w, false);
            PaintNow(window);
        }));
    }
    // The same DPI changes with an empty log: what the rest of the window costs.
    SetWindowTextW(view, L"");
    std::vector<double> empty_dpi_ms;
    for (int i = 0; i < 5; ++i)
        for (int dpi : {144, 96})
            empty_dpi_ms.push_back(change_dpi(dpi));
    DestroyWindow(window);

    const double ours_ms = Median(ours);
    const double bare_ms = Median(bare);
    std::printf("%d lines, median of %d runs\n", lines, runs);
    std::printf("the bare reader (pipe to a file): %.1f ms\n", bare_ms);
    std::printf("Run setup pressed until \"%ls\" with the last line in the view: %.1f ms (%.2fx)\n",
                kFinished, ours_ms, ours_ms / bare_ms);
    std::printf(
        "slowest status-line answer, asked every 20 ms (%d answers): %.1f ms (median run), %.1f ms (worst)\n",
        answers, Median(slowest), *std::max_element(slowest.begin(), slowest.end()));
    if (!clicks.empty())
        std::printf(
            "a click on the navigation list during the stream, until acted on: %.1f ms (median), %.1f ms "
            "(worst)\n",
            Median(clicks), *std::max_element(clicks.begin(), clicks.end()));
    if (unclicked)
        std::printf("clicks not acted on within 5 s (or the run ended first): %d\n", unclicked);
    std::printf(
        "where the time goes: the press until the step's program started %.1f ms; the program "
        "until its last line %.1f ms (%.1f ms under the bare reader)\n",
        Median(to_step), Median(step_ms), Median(bare_step_ms));
    std::printf("the step's end until the status said the run finished: %.1f ms (median), %.1f ms (worst)\n",
                Median(end_to_finished), *std::max_element(end_to_finished.begin(), end_to_finished.end()));
    std::printf(
        "with the view full (%zu lines kept): WM_DPICHANGED until painted %.1f ms (median), %.1f ms "
        "(worst)\n",
        full.lines, Median(dpi_ms), *std::max_element(dpi_ms.begin(), dpi_ms.end()));
    std::printf("the same DPI changes with the log empty: %.1f ms (median), %.1f ms (worst)\n",
                Median(empty_dpi_ms), *std::max_element(empty_dpi_ms.begin(), empty_dpi_ms.end()));
    std::printf(
        "the progress bar shown / hidden until painted: %.1f / %.1f ms (median), %.1f / %.1f ms (worst)\n",
        Median(bar_show_ms), Median(bar_hide_ms), *std::max_element(bar_show_ms.begin(), bar_show_ms.end()),
        *std::max_element(bar_hide_ms.begin(), bar_hide_ms.end()));
    std::printf("the log view alone taking the lines in 64 KiB pieces: %.3f us per line (%.1f ms)\n",
                take_ms * 1000.0 / lines, take_ms);
    std::printf("setup through the window / bare reader: %.2fx\n", ours_ms / bare_ms);
    return 0;
}
