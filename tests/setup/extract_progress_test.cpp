// While a large image is extracted on a worker thread, its progress and status reach a window
// through the posting report, and that window keeps answering messages.
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/handles_win.h"
#include "setup/posted_report.h"
#include "setup/runner.h"
#include "setup/xdvdfs_win.h"
#include "setup_fixture.h"
#include "support/xdvdfs_writer.h"

namespace {

// Distinct numbers in the WM_APP range, which is left to applications, so they cannot be mistaken
// for the system's own window messages.
constexpr UINT kLog = WM_APP + 40;
constexpr UINT kStatus = WM_APP + 41;
constexpr UINT kStep = WM_APP + 42;
constexpr UINT kAsk = WM_APP + 43;
constexpr UINT kDone = WM_APP + 44;
constexpr UINT kProgress = WM_APP + 45;

// What the window saw, touched only on the window's thread.
struct Seen {
    std::vector<std::int32_t> positions;
    std::vector<std::wstring> statuses;
    bool done = false;
    PostedReport* report = nullptr;
};

// Text arrives as a heap-allocated string in lparam, and the receiver must free it. Messages sent
// during window creation come before the user data is set, so seen is still null then; they reach
// DefWindowProcW without touching it.
LRESULT CALLBACK ProgressWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    Seen* seen = reinterpret_cast<Seen*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case kLog:
            delete reinterpret_cast<std::wstring*>(lparam);
            // Each log piece is acknowledged to the report once its text has been freed.
            seen->report->LogPieceTaken();
            return 0;
        case kStatus: {
            std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(lparam));
            seen->statuses.push_back(*text);
            return 0;
        }
        case kProgress:
            seen->positions.push_back(static_cast<std::int32_t>(wparam));
            return 0;
        case kDone:
            // The final text is freed unread: the test checks the worker's own message variable
            // after joining the thread.
            delete reinterpret_cast<std::wstring*>(lparam);
            seen->done = true;
            return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

class ExtractProgressTest : public SetupTest {};

TEST_F(ExtractProgressTest, TheBarMovesAndTheWindowAnswersWhileALargeImageIsExtracted) {
    // 384 MiB in 192 files of 2 MiB: each whole percent is one progress and one status message.
    std::vector<XdvdfsItem> items;
    // The items carry a size but no content. 192 files of 2 MiB make 402,653,184 bytes.
    for (int i = 0; i < 192; ++i)
        items.push_back({"data/file" + std::to_string(i) + ".bin", false, {}, 2u << 20});
    const std::wstring image = folder.PathOf(L"large.iso");
    const std::wstring game = folder.PathOf(L"game");
    ASSERT_TRUE(WriteXdvdfsImage(image, LayoutXdvdfs(items)));

    WNDCLASSW window_class{};
    window_class.lpfnWndProc = ProgressWindowProc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"CorvaneExtractProgressTest";
    RegisterClassW(&window_class);
    HWND window = CreateWindowExW(0, window_class.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                  nullptr, nullptr, window_class.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    Seen seen;
    // The handlers dereference this pointer, so it and seen.report must be set before the worker
    // can post anything.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&seen));
    PostedReport posted(window, ReportMessages{kLog, kStatus, kStep, kAsk, kDone, kProgress});
    seen.report = &posted;

    SetupWork work = Work();
    work.report = &posted;
    std::atomic<bool> finished{false};
    std::wstring message;
    bool ok = false;
    // With both weights at 1 this stage is the whole run, so positions go from 0 to 1000. The flag
    // is set before Done is posted, so progress handled after the extraction no longer counts as
    // seen during it.
    std::thread worker([&] {
        SetupRun run(work);
        run.total_weight = 1;
        run.stage_weight = 1;
        ok = ExtractDiscImage(run, image, game, message);
        finished = true;
        posted.Done(ok, message);
    });

    // Another thread keeps asking the window for an answer while the worker runs.
    std::atomic<int> answered_during{0};
    std::atomic<int> unanswered{0};
    // A message sent from another thread is answered only when the window's thread looks at its
    // queue. If that thread were blocked for two seconds, the send would time out and count as
    // unanswered.
    std::thread prober([&] {
        while (!finished) {
            DWORD_PTR result = 0;
            if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &result))
                ++answered_during;
            else
                ++unanswered;
        }
    });

    std::size_t positions_before_end = 0;
    const ULONGLONG deadline = GetTickCount64() + 120000;
    MSG msg;
    while (!seen.done && GetTickCount64() < deadline) {
        // Waits for messages without spinning; the 100 ms limit lets the loop look at the deadline
        // even when nothing arrives.
        if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT) == WAIT_OBJECT_0) {
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        // Updated after the queue is drained and only while the worker still runs, so each
        // position counted was handled before the extraction ended.
        if (!finished)
            positions_before_end = seen.positions.size();
    }
    // Both threads use the window and this function's locals, so they are joined before the window
    // goes and before ok and message are read.
    prober.join();
    worker.join();
    DestroyWindow(window);
    UnregisterClassW(window_class.lpszClassName, window_class.hInstance);

    ASSERT_TRUE(seen.done) << "the run did not end within two minutes";
    EXPECT_TRUE(ok) << Utf8(message);
    EXPECT_GE(positions_before_end, 2u) << "the bar moved only after the extraction";
    ASSERT_EQ(seen.positions.size(), 101u);  // 0, 10, 20, ... 1000: one per whole percent
    for (std::size_t i = 1; i < seen.positions.size(); ++i)
        EXPECT_EQ(seen.positions[i], seen.positions[i - 1] + 10);
    ASSERT_EQ(seen.statuses.size(), 101u);
    // Index 50 is the 50% message because the list starts at 0%. The total of 384 MiB is shown as
    // 0.4 GB and half of it, 192 MiB, as 0.2 GB.
    EXPECT_EQ(seen.statuses[50], L"Extracting the disc image: 50% (0.2 GB of 0.4 GB)");
    EXPECT_EQ(seen.statuses.back(), L"Extracting the disc image: 100% (0.4 GB of 0.4 GB)");
    EXPECT_GT(answered_during.load(), 0);
    EXPECT_EQ(unanswered.load(), 0);
}

}  // namespace
