// Listing 2,000 saves of the xbox360 layout into the Saves page (discovery, header names,
// folder walks, time and size texts, the list view fill and the note) against a bare
// FindFirstFileW walk of the same save folders that only sums the file sizes.
// Prints the best of several rounds of each and, last, the ratio ours / bare.

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "app/main_window.h"
#include "app/pages/saves_page.h"
#include "app/startup.h"
#include "app/window_state.h"
#include "bench_window.h"
#include "manifest/manifest.h"
#include "manifest/settings.h"
#include "manifest/user_settings.h"
#include "saves/discovery.h"
#include "support/ini_fixture.h"
#include "support/save_fixture.h"

namespace {

constexpr int kSaves = 2000;
constexpr int kRounds = 15;

// Only differences between two results mean anything, since the counter has no fixed zero. The
// frequency doesn't change while the system runs, so the static asks for it once, on the first
// call.
double Seconds() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Adds up sizes straight from the find data, opening no file, and calls itself for each subfolder.
// A folder that can't be listed counts as 0, so a wrong path shows up as a low total and not as an
// error.
std::uint64_t BareWalk(const std::wstring& folder) {
    std::uint64_t total = 0;
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    do {
        // Without this skip the walk would call itself on the same folder or its parent without
        // end.
        if (wcscmp(data.cFileName, L".") == 0 || wcscmp(data.cFileName, L"..") == 0)
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            total += BareWalk(folder + L"\\" + data.cFileName);
        else
            total += (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return total;
}

// Handles what is already queued and returns at once; it never waits for a message.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

int wmain() {
    IniTempFolder folder;
    SaveFolderFixture saves(folder.PathOf(L"saves"));
    const double made_start = Seconds();
    for (int i = 0; i < kSaves; ++i) {
        wchar_t name[32];
        // The hex index keeps the names distinct: i = 10 gives 4C414E540000000A, 16 characters.
        swprintf(name, 32, L"4C414E54%08X", i);
        const std::wstring save = saves.AddXbox360Save(name);
        // The size grows with i, so a save missed or counted twice changes the total. Days stop at
        // 28 to be valid in every month: i = 13 gives 14 February.
        saves.AddFile(save + L"\\progress.dat", 4096 + static_cast<std::uint64_t>(i),
                      FileTimeOfDay(2024, 1 + i % 12, 1 + i % 28));
        saves.AddFile(save + L"\\world.dat", 20000);
        saves.AddFile(saves.HeaderPath(name), HeaderBytes(L"Lighthouse save " + std::to_wstring(i)));
    }
    std::printf("made %d xbox360 saves in %.1f s\n", kSaves, Seconds() - made_start);

    Manifest manifest;
    std::wstring error;
    HWND window = OpenBenchWindow(folder.Write(L"launcher.ini",
                                               "[game]\ntitle=Bench\nexe=game.exe\n[saves]\n"
                                               "format=xbox360\ndir=saves\n"),
                                  manifest, error);
    if (!window) {
        std::printf("manifest: %ls\n", error.c_str());
        return 1;
    }
    Pump();
    MainWindow& w = *MainWindowOf(window);

    const std::wstring base = saves.folder() + L"\\00000001";
    // Warm both paths once, so neither pays for a cold cache.
    RefreshSavesList(w);
    std::uint64_t bare_total = BareWalk(base);
    // Asks the control itself, so the count covers the fill of the view and not just the entries
    // found.
    const int listed = static_cast<int>(SendMessageW(w.saves_list, LVM_GETITEMCOUNT, 0, 0));

    // The three measurements take turns, so a busy machine slows each of them alike.
    double ours = 1e30, bare = 1e30, discovery = 1e30, headers = 1e30;
    // The minimum is kept because other work on the machine can only add time to a round.
    for (int round = 0; round < kRounds; ++round) {
        double start = Seconds();
        RefreshSavesList(w);
        ours = std::min(ours, Seconds() - start);
        // Messages left by the refresh are handled here, outside both timed spans.
        Pump();
        start = Seconds();
        bare_total = BareWalk(base);
        bare = std::min(bare, Seconds() - start);
        start = Seconds();
        const std::vector<SaveEntry> found = FindSaves(manifest);
        discovery = std::min(discovery, Seconds() - start);
        // The headers are read again on their own, so this time is an estimate of their share of
        // FindSaves, not a part cut out of it.
        start = Seconds();
        std::size_t units = 0;
        for (const SaveEntry& e : found)
            units += ReadHeaderName(e.header_path).size();
        // Using the count keeps the reads from being optimised away. If every name came back
        // empty, a whole second is added: 3 ms would show as 1003 ms.
        headers = std::min(headers, Seconds() - start + (units == 0 ? 1 : 0));
    }
    // Summed before DestroyWindow, while the window's state behind w still exists.
    std::uint64_t ours_total = 0;
    for (const SaveEntry& e : w.saves)
        ours_total += e.size;
    DestroyWindow(window);
    Pump();

    std::printf("listed %d saves (%llu bytes; the bare walk found %llu)\n", listed,
                static_cast<unsigned long long>(ours_total), static_cast<unsigned long long>(bare_total));
    std::printf("Saves page refresh: %.1f ms (best of %d)\n", ours * 1000, kRounds);
    std::printf("  of which discovery alone (FindSaves): %.1f ms, in that the %d header reads: %.1f ms\n",
                discovery * 1000, kSaves, headers * 1000);
    std::printf("bare FindFirstFileW walk: %.1f ms (best of %d)\n", bare * 1000, kRounds);
    std::printf("ratio %.2f\n", ours / bare);
    // Success depends on the row count and matching byte totals, never on speed.
    return listed == kSaves && ours_total == bare_total ? 0 : 1;
}
