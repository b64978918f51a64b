// Run setup with a large disc image: the extraction runs on the worker, so while it copies the
// bar moves, the status line says how far it is, and the window keeps answering.

#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/window_state.h"
#include "base/files.h"
#include "base/utf8_win.h"
#include "support/xdvdfs_writer.h"
#include "window_fixture.h"

namespace {

const std::string kManifest =
    "[game]\ntitle=Extracting\nexe=game\\default.exe\n"
    "[setup]\ngame_dir=game\ngame_check=default.xex\ngame_weight=1\n";

TEST(WindowExtract, TheBarAndStatusMoveWhileALargeImageIsExtracted) {
    IniTempFolder folder;
    // 384 MiB in 192 files, plus the check file.
    std::vector<XdvdfsItem> items{{"default.xex", false, {'x', 'e', 'x'}, 0}};
    for (int i = 0; i < 192; ++i)
        items.push_back({"data/file" + std::to_string(i) + ".bin", false, {}, 2u << 20});
    const std::wstring image = folder.PathOf(L"large.iso");
    ASSERT_TRUE(WriteXdvdfsImage(image, LayoutXdvdfs(items)));

    MessageBoxAnswerer failure_box(L"Extracting");  // a failed run must not hold the test
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", kManifest))) << window.error();
    SetWindowTextW(window.Child(110), image.c_str());
    window.Command(113);  // Run setup

    // Another thread keeps asking the window for an answer while the setup runs.
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::atomic<int> unanswered{0};
    std::atomic<bool> prober_done{false};
    std::thread prober([&] {
        while (!stop) {
            DWORD_PTR result = 0;
            if (SendMessageTimeoutW(window.hwnd(), WM_NULL, 0, 0, SMTO_NORMAL, 2000, &result))
                ++answered;
            else
                ++unanswered;
        }
        prober_done = true;
        PostMessageW(window.hwnd(), WM_NULL, 0, 0);  // wakes the pump below
    });

    std::vector<LRESULT> positions;
    std::vector<std::wstring> statuses;
    // Asked after every message: a fast extraction can post its percents faster than the window
    // takes them, so the queue may not be empty again before the run ends.
    const bool ended = window.PumpEachUntil(
        [&] {
            const LRESULT position = SendMessageW(window.Child(116), PBM_GETPOS, 0, 0);
            if (positions.empty() || positions.back() != position)
                positions.push_back(position);
            const std::wstring status = window.Status();
            if (statuses.empty() || statuses.back() != status)
                statuses.push_back(status);
            return IsFile(folder.PathOf(L"game\\default.xex")) &&
                   status.rfind(L"Extracting the disc image", 0) != 0 && position == 0 &&
                   positions.size() > 2;
        },
        120000);
    // The prober's last question must still be answered, so keep pumping until it stops.
    stop = true;
    window.PumpUntil([&] { return prober_done.load(); }, 10000);
    prober.join();
    ASSERT_TRUE(ended) << "the setup did not end within two minutes";

    std::size_t moving = 0;
    for (LRESULT position : positions)
        moving += position > 0 && position < 1000;
    EXPECT_GE(moving, 2u) << "the bar was seen between its ends only " << moving << " times";
    std::size_t extracting = 0;
    for (const std::wstring& status : statuses)
        extracting += status.rfind(L"Extracting the disc image: ", 0) == 0;
    EXPECT_GE(extracting, 2u);
    EXPECT_GT(answered.load(), 0);
    EXPECT_EQ(unanswered.load(), 0);
    EXPECT_EQ(window.Status(), L"Setup finished. Press Play.") << ToUtf8(failure_box.text());
    EXPECT_TRUE(IsFile(folder.PathOf(L"game\\data\\file191.bin")));
}

}  // namespace
