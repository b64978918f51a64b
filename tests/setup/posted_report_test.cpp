// The posting report against a real window on the test thread, with the post seam made to
// refuse as a full message queue would.
#include "setup/posted_report.h"

#include "setup_fixture.h"

#include <gmock/gmock.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

constexpr ReportMessages kMessages{WM_APP + 2, WM_APP + 3, WM_APP + 4, WM_APP + 5, WM_APP + 6, WM_APP + 7};

// What the window received, in arrival order.
struct Received {
    std::wstring log;
    int log_pieces = 0;
    std::size_t largest_piece = 0;
    std::vector<std::wstring> statuses;
    std::vector<std::pair<WPARAM, LPARAM>> steps;
    std::vector<WPARAM> positions;
    std::vector<std::wstring> questions;
    int done = 0;
    bool success = false;
    std::wstring message;
    bool anything_after_done = false;
    PostedReport* report = nullptr;
    std::atomic<int> queued{0};  // posted and not yet handled
};

Received* g_received = nullptr;

std::wstring Take(LPARAM lparam) {
    std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(lparam));
    return text ? *text : std::wstring(L"<null>");
}

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    Received* r = g_received;
    if (!r || message < kMessages.log || message > kMessages.progress)
        return DefWindowProcW(window, message, wparam, lparam);
    if (message != kMessages.ask) {
        r->queued -= 1;
        if (r->done)
            r->anything_after_done = true;
    }
    if (message == kMessages.log) {
        const std::wstring piece = Take(lparam);
        r->log += piece;
        r->log_pieces += 1;
        r->largest_piece = std::max(r->largest_piece, piece.size());
        r->report->LogPieceTaken();
    } else if (message == kMessages.status) {
        r->statuses.push_back(Take(lparam));
    } else if (message == kMessages.step) {
        r->steps.emplace_back(wparam, lparam);
    } else if (message == kMessages.progress) {
        r->positions.push_back(wparam);
    } else if (message == kMessages.ask) {
        r->questions.push_back(reinterpret_cast<const wchar_t*>(lparam));
        return IDYES;
    } else if (message == kMessages.done) {
        r->done += 1;
        r->success = wparam != 0;
        r->message = Take(lparam);
    }
    return 0;
}

class PostedReportTest : public ::testing::Test {
protected:
    PostedReportTest() {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = TestWindowProc;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"CorvanePostedReportTest";
        RegisterClassW(&window_class);
        window = CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 window_class.hInstance, nullptr);
        g_received = &received;
    }
    ~PostedReportTest() override {
        g_received = nullptr;
        if (IsWindow(window))
            DestroyWindow(window);
    }

    // Runs `work` on a worker thread against a report with `poster`, pumping this thread's
    // messages until the worker has finished. False when it did not finish in time.
    bool RunWorker(const std::function<void(PostedReport&)>& work, MessagePoster poster) {
        PostedReport report(window, kMessages, std::move(poster));
        received.report = &report;
        std::atomic<bool> finished{false};
        std::thread worker([&] {
            work(report);
            finished = true;
        });
        const DWORD deadline = GetTickCount() + 60000;
        while (!finished && GetTickCount() < deadline) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
        }
        if (!finished)
            DestroyWindow(window);  // the report gives up once the window is gone
        worker.join();
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        received.report = nullptr;
        return finished;
    }

    // A poster that behaves like PostMessageW but counts what is queued and refuses when the
    // queue already holds `quota` messages, or when `refuse` says so.
    MessagePoster Counting(int quota, std::function<bool()> refuse = {}) {
        return [this, quota, refuse](HWND target, UINT message, WPARAM wparam, LPARAM lparam) {
            if (received.queued.load() >= quota || (refuse && refuse())) {
                refused += 1;
                return false;
            }
            received.queued += 1;
            max_queued = std::max(max_queued.load(), received.queued.load());
            if (!PostMessageW(target, message, wparam, lparam)) {
                received.queued -= 1;
                return false;
            }
            return true;
        };
    }

    static std::wstring Line(int i) { return L"line " + std::to_wstring(i) + L"\r\n"; }

    HWND window = nullptr;
    Received received;
    std::atomic<int> refused{0};
    std::atomic<int> max_queued{0};
};

}  // namespace

TEST_F(PostedReportTest, ManyLinesKeepTheQueueShortAndArriveInOrder) {
    constexpr int kLines = 50000;
    std::wstring expected;
    for (int i = 0; i < kLines; ++i)
        expected += Line(i);
    ASSERT_TRUE(RunWorker(
        [](PostedReport& report) {
            report.Status(L"Building\u2026");
            for (int i = 0; i < kLines; ++i)
                report.Log(Line(i));
            report.Done(true, L"");
        },
        Counting(1000000)));
    EXPECT_EQ(received.log, expected);
    EXPECT_LE(max_queued.load(), 3) << "one log piece, the status and done at most";
    EXPECT_LT(received.log_pieces, kLines) << "lines were gathered into pieces";
    EXPECT_EQ(received.done, 1);
    EXPECT_FALSE(received.anything_after_done);
    EXPECT_THAT(received.statuses, ::testing::ElementsAre(L"Building\u2026"));
}

TEST_F(PostedReportTest, RefusedPostsAreKeptAndRetriedInOrderAndDoneIsRetriedUntilAccepted) {
    std::atomic<unsigned> calls{0};
    // The queue is "full" for two of every three posts, and holds at most two messages.
    auto refuse = [&calls] { return (calls++ % 3) != 0; };
    std::wstring expected;
    ASSERT_TRUE(RunWorker(
        [&expected](PostedReport& report) {
            for (int step = 0; step < 20; ++step) {
                report.Step(static_cast<std::size_t>(step), StepState::Running);
                report.Status(L"status " + std::to_wstring(step));
                for (int i = 0; i < 500; ++i) {
                    report.Log(Line(step * 1000 + i));
                    expected += Line(step * 1000 + i);
                }
                report.Progress(step * 50);
                report.Pump();
                report.Step(static_cast<std::size_t>(step), StepState::Done);
            }
            report.Done(false, L"Build failed (exit code 1, 0 min 3 s).");
        },
        Counting(2, refuse)));
    EXPECT_GT(refused.load(), 100);
    EXPECT_EQ(received.log, expected) << "no line lost, none out of order";
    ASSERT_EQ(received.statuses.size(), 20u);
    for (int step = 0; step < 20; ++step)
        EXPECT_EQ(received.statuses[static_cast<std::size_t>(step)], L"status " + std::to_wstring(step));
    ASSERT_EQ(received.steps.size(), 40u);
    for (std::size_t i = 0; i < 40; ++i) {
        EXPECT_EQ(received.steps[i].first, i / 2);
        EXPECT_EQ(received.steps[i].second,
                  static_cast<LPARAM>(i % 2 ? StepState::Done : StepState::Running));
    }
    ASSERT_FALSE(received.positions.empty());
    EXPECT_EQ(received.positions.back(), 950u) << "the latest position always arrives";
    EXPECT_TRUE(std::is_sorted(received.positions.begin(), received.positions.end()));
    EXPECT_EQ(received.done, 1);
    EXPECT_FALSE(received.success);
    EXPECT_EQ(received.message, L"Build failed (exit code 1, 0 min 3 s).");
    EXPECT_FALSE(received.anything_after_done);
    EXPECT_LE(max_queued.load(), 2);
}

TEST_F(PostedReportTest, AQuestionComesAfterTheLogThatLedToIt) {
    ASSERT_TRUE(RunWorker(
        [](PostedReport& report) {
            report.Log(L"  MISSING  CMake\r\n");
            const bool yes = report.Ask(L"Install?");
            report.Log(yes ? L"yes\r\n" : L"no\r\n");
            report.Done(true, L"");
        },
        Counting(1000)));
    EXPECT_THAT(received.questions, ::testing::ElementsAre(L"Install?"));
    EXPECT_EQ(received.log, L"  MISSING  CMake\r\nyes\r\n");
}

TEST_F(PostedReportTest, AWindowThatIsGoneEndsTheRunWithoutWaiting) {
    DestroyWindow(window);
    ASSERT_TRUE(RunWorker(
        [](PostedReport& report) {
            for (int i = 0; i < 100; ++i)
                report.Log(Line(i));
            report.Status(L"x");
            report.Done(true, L"");
        },
        {}));
    EXPECT_EQ(received.done, 0);
}

TEST_F(PostedReportTest, LongLogIsCutIntoPiecesOfBoundedSize) {
    const std::wstring long_line = std::wstring(PostedReport::kPieceLimit / 3, L'x') + L"\r\n";
    std::atomic<bool> hold{true};  // the queue is full while the worker writes
    ASSERT_TRUE(RunWorker(
        [&long_line, &hold](PostedReport& report) {
            for (int i = 0; i < 12; ++i)
                report.Log(long_line);
            hold = false;
            report.Done(true, L"");
        },
        Counting(1000, [&hold] { return hold.load(); })));
    EXPECT_EQ(received.log.size(), long_line.size() * 12);
    EXPECT_LE(received.largest_piece, PostedReport::kPieceLimit);
    EXPECT_GE(received.log_pieces, 4);
}
