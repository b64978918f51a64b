// Start-up cost: the time from CreateProcessW until the launcher's window is shown, its process
// idle and every visible window painted, as a ratio of medians over alternated runs.
//   - the demo game, and a generated 200-setting manifest in 5 groups, each against a bare
//     program that builds the same window tree (bench/bare/startup_bare.cpp: the same classes,
//     styles, counts, rectangles and texts, the same DLLs loaded) and shows it;
//   - 1,000 settings against the bare program (for the windows' own share of the growth), and
//     against 200 settings with the same first page, with the cost of each added setting.
//   bench_startup.exe [runs]        (runs of each program per comparison, default 15)
// The last line is the larger of the two ratios against the bare program.
#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bare/window_list.h"
#include "bench_timing.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 /
           static_cast<double>(frequency.QuadPart);
}

struct Program {
    std::wstring exe;
    std::wstring args;
    std::wstring folder;
};

struct FindMain {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK MatchMain(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<FindMain*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    if (pid == search->pid && IsWindowVisible(window) && lstrcmpW(name, L"Corvane") == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

bool TreePainted(HWND window) {
    if (!IsWindowVisible(window))
        return true;
    if (GetUpdateRect(window, nullptr, FALSE))
        return false;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (!TreePainted(child))
            return false;
    return true;
}

bool PrivateClass(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return wcsncmp(name, L"Corvane", 7) == 0;
}

// The windows of the launcher as the bare program rebuilds them: the top-level window, its
// children and the children of its private-class children (controls' own inner windows are
// made by the controls themselves).
void ListTree(HWND window, int parent, WindowList& list) {
    ListedWindow w;
    w.parent = parent;
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    w.class_name = name;
    w.style = static_cast<std::uint32_t>(GetWindowLongPtrW(window, GWL_STYLE));
    w.ex_style = static_cast<std::uint32_t>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    w.id = static_cast<int>(GetWindowLongPtrW(window, GWLP_ID));
    RECT rect = {};
    GetWindowRect(window, &rect);
    if (HWND up = GetParent(window); up && parent >= 0)
        MapWindowPoints(nullptr, up, reinterpret_cast<POINT*>(&rect), 2);
    w.x = rect.left;
    w.y = rect.top;
    w.width = rect.right - rect.left;
    w.height = rect.bottom - rect.top;
    DWORD_PTR items = 0;
    if (lstrcmpiW(name, L"ListBox") == 0)
        SendMessageTimeoutW(window, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &items);
    else if (lstrcmpiW(name, L"ComboBox") == 0)
        SendMessageTimeoutW(window, CB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &items);
    w.items = static_cast<int>(static_cast<LONG_PTR>(items) > 0 ? items : 0);
    wchar_t text[4096] = {};
    GetWindowTextW(window, text, 4096);
    w.text = text;
    const int index = static_cast<int>(list.windows.size());
    list.windows.push_back(std::move(w));
    if (parent >= 0 && !PrivateClass(window))
        return;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        ListTree(child, index, list);
}

std::vector<std::wstring> LoadedDlls(DWORD pid) {
    std::vector<std::wstring> dlls;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snapshot == INVALID_HANDLE_VALUE)
        return dlls;
    MODULEENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry)) {
        std::wstring name = entry.szModule;
        std::wstring lower = name;
        for (wchar_t& c : lower)
            c = static_cast<wchar_t>(towlower(c));
        if (lower.size() > 4 && lower.substr(lower.size() - 4) == L".dll")
            dlls.push_back(name);
    }
    CloseHandle(snapshot);
    return dlls;
}

// One run: milliseconds until shown, idle and painted; negative when it never got there.
// With `list`, the window tree and the DLLs are recorded before the program is closed.
double TimeOneStart(const Program& program, WindowList* list = nullptr) {
    std::wstring command = L"\"" + program.exe + L"\" " + program.args;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(program.exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        program.folder.empty() ? nullptr : program.folder.c_str(), &startup, &process)) {
        std::fwprintf(stderr, L"cannot start %ls (error %lu)\n", program.exe.c_str(), GetLastError());
        return -1;
    }
    double elapsed = -1;
    HWND main = nullptr;
    const ULONGLONG deadline = GetTickCount64() + 30000;
    while (GetTickCount64() < deadline) {
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0)
            break;
        FindMain search = {process.dwProcessId, nullptr};
        EnumWindows(MatchMain, reinterpret_cast<LPARAM>(&search));
        if (search.found && WaitForInputIdle(process.hProcess, 0) == 0) {
            DWORD_PTR ignored = 0;
            SendMessageTimeoutW(search.found, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
            if (TreePainted(search.found)) {
                LARGE_INTEGER end;
                QueryPerformanceCounter(&end);
                elapsed = Milliseconds(start, end);
                main = search.found;
                break;
            }
        }
        Sleep(1);
    }
    if (main && list) {
        list->windows.clear();
        ListTree(main, -1, *list);
        list->dlls = LoadedDlls(process.dwProcessId);
    }
    if (main)
        PostMessageW(main, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 15000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 5000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return elapsed;
}

struct Comparison {
    double ours = 0;
    double reference = 0;
    double Ratio() const { return reference > 0 ? ours / reference : 0; }
};

// Alternated runs (A B A B ...) after one warm-up run of each; failed runs are left out.
Comparison Compare(const Program& ours, const Program& reference, int runs) {
    TimeOneStart(ours);
    TimeOneStart(reference);
    std::vector<double> a, b;
    for (int i = 0; i < runs; ++i) {
        if (double t = TimeOneStart(ours); t >= 0)
            a.push_back(t);
        if (double t = TimeOneStart(reference); t >= 0)
            b.push_back(t);
    }
    return {Median(a), Median(b)};
}

void WriteUtf8(const fs::path& path, const std::wstring& text) {
    std::string bytes(
        static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                     nullptr, 0, nullptr, nullptr)),
        '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                        static_cast<int>(bytes.size()), nullptr, nullptr);
    std::ofstream(path, std::ios::binary) << bytes;
}

void WriteWide(const fs::path& path, const std::wstring& text) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(text.size() * 2));
}

// A manifest of `count` settings: the first 40 on the first page ("Group 1"), the rest spread
// evenly over four more groups, every kind of control but key bindings, each with a help note.
std::wstring GeneratedManifest(int count) {
    std::wstring text = L"[game]\r\ntitle=Start-up bench\r\nexe=game.exe\r\n";
    const int first_page = std::min(count, 40);
    for (int i = 0; i < count; ++i) {
        const int group = i < first_page ? 1 : 2 + (i - first_page) * 4 / std::max(1, count - first_page);
        const std::wstring n = std::to_wstring(i);
        text += L"\r\n[setting.option" + n + L"]\r\ngroup=Group " + std::to_wstring(group) +
                L"\r\nlabel=Option " + n + L"\r\nhelp=What option " + n +
                L" changes in the game.\r\nenv=BENCH_OPTION_" + n + L"\r\n";
        switch (i % 4) {
            case 0:
                text += L"type=bool\r\ndefault=1\r\n";
                break;
            case 1:
                text += L"type=choice\r\nchoices=low:Low|medium:Medium|high:High\r\ndefault=medium\r\n";
                break;
            case 2:
                text += L"type=int\r\nmin=0\r\nmax=100\r\ndefault=50\r\n";
                break;
            default:
                text += L"type=text\r\nmax_length=40\r\ndefault=some text\r\n";
                break;
        }
    }
    return text;
}

class Scratch {
public:
    Scratch() {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        path_ = fs::path(temp) / (L"corvane-bench-" + std::to_wstring(GetCurrentProcessId()));
        fs::create_directories(path_);
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

Program Launcher(const fs::path& manifest) {
    return {BuiltProgram(L"corvane.exe"), L"--manifest \"" + manifest.wstring() + L"\"",
            manifest.parent_path().wstring()};
}

// Records the launcher's windows for `manifest` and returns the bare program that rebuilds them.
bool BareFor(const Program& launcher, const fs::path& list_file, Program& bare, std::size_t& window_count) {
    WindowList list;
    if (TimeOneStart(launcher, &list) < 0 || list.windows.empty())
        return false;
    WriteWide(list_file, FormatWindowList(list));
    window_count = list.windows.size();
    bare = {BuiltProgram(L"startup-bare.exe"), L"\"" + list_file.wstring() + L"\"",
            list_file.parent_path().wstring()};
    // The reference must really rebuild the tree, or the comparison means nothing.
    WindowList rebuilt;
    if (TimeOneStart(bare, &rebuilt) < 0 || rebuilt.windows.size() != window_count) {
        std::fwprintf(stderr, L"the bare program made %zu windows instead of %zu\n", rebuilt.windows.size(),
                      window_count);
        return false;
    }
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 15;
    Scratch scratch;

    const fs::path demo = scratch.Path() / L"demo";
    fs::copy(fs::path(SourcePath(L"examples/demo")), demo, fs::copy_options::recursive);
    fs::remove(demo / L"launcher.user.ini");
    for (int count : {200, 1000}) {
        fs::create_directories(scratch.Path() / std::to_wstring(count));
        WriteUtf8(scratch.Path() / std::to_wstring(count) / L"launcher.ini", GeneratedManifest(count));
    }

    const Program demo_launcher = Launcher(demo / L"launcher.ini");
    const Program launcher200 = Launcher(scratch.Path() / L"200" / L"launcher.ini");
    const Program launcher1000 = Launcher(scratch.Path() / L"1000" / L"launcher.ini");
    Program demo_bare, bare200;
    std::size_t demo_windows = 0, windows200 = 0;
    if (!BareFor(demo_launcher, scratch.Path() / L"demo-windows.txt", demo_bare, demo_windows) ||
        !BareFor(launcher200, scratch.Path() / L"200-windows.txt", bare200, windows200)) {
        std::fwprintf(stderr, L"the launcher's window did not appear\n");
        return 1;
    }

    std::wprintf(L"runs: %d of each program per comparison (medians, alternated)\n", runs);
    const Comparison demo_cmp = Compare(demo_launcher, demo_bare, runs);
    std::wprintf(L"demo (%zu windows): launcher %.1f ms, bare windows %.1f ms: %.2fx\n", demo_windows,
                 demo_cmp.ours, demo_cmp.reference, demo_cmp.Ratio());
    const Comparison cmp200 = Compare(launcher200, bare200, runs);
    std::wprintf(L"200 settings in 5 groups (%zu windows): launcher %.1f ms, bare windows %.1f ms: %.2fx\n",
                 windows200, cmp200.ours, cmp200.reference, cmp200.Ratio());
    Program bare1000;
    std::size_t windows1000 = 0;
    if (BareFor(launcher1000, scratch.Path() / L"1000-windows.txt", bare1000, windows1000)) {
        const Comparison cmp1000 = Compare(launcher1000, bare1000, runs);
        std::wprintf(L"1000 settings (%zu windows): launcher %.1f ms, bare windows %.1f ms: %.2fx\n",
                     windows1000, cmp1000.ours, cmp1000.reference, cmp1000.Ratio());
    }
    const Comparison growth = Compare(launcher1000, launcher200, runs);
    std::wprintf(L"1000 settings %.1f ms against 200 settings %.1f ms: %.2fx, %.3f ms per added setting\n",
                 growth.ours, growth.reference, growth.Ratio(), (growth.ours - growth.reference) / 800.0);
    std::wprintf(
        L"ratio %.2f (launcher against bare windows, the larger of demo %.2f and 200 settings %.2f)\n",
        std::max(demo_cmp.Ratio(), cmp200.Ratio()), demo_cmp.Ratio(), cmp200.Ratio());
    return 0;
}
