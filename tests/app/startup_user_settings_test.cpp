// Start-up with a user settings file another program holds without sharing: --play does not
// start the game with the defaults; the window opens and a warning box says why.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "startup_process.h"
#include "support/test_paths.h"

namespace {

TEST(LauncherUserSettings, PlayWithAnUnreadableFileOpensTheWindowAndSaysWhy) {
    StartupScratch scratch;
    // The process id makes the caption unique to this run, so the searches by caption cannot pick
    // up another run's windows.
    const std::wstring title = L"Startup held settings " + std::to_wstring(GetCurrentProcessId());
    scratch.Write(L"launcher.ini", L"[game]\r\ntitle=" + title + L"\r\nexe=" +
                                       BuiltProgram(L"demo-game.exe") +
                                       L"\r\nstdout_log=game-out.log\r\nconsole=0\r\n");
    scratch.Write(L"launcher.user.ini", L"[settings]\r\n");
    const std::wstring user = scratch.Path(L"launcher.user.ini");
    // A share mode of 0 makes other attempts to open the file fail with ERROR_SHARING_VIOLATION
    // while this handle is open. It is taken before the launcher starts and kept until the box has
    // been read. OPEN_EXISTING relies on the file written above.
    HANDLE held = CreateFileW(user.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    LauncherProcess launcher;
    ASSERT_TRUE(launcher.Start({L"--manifest", scratch.Path(L"launcher.ini"), L"--play"}));
    HWND box = launcher.WaitForWindow(L"#32770", title);
    ASSERT_NE(box, nullptr) << "no warning box";
    EXPECT_EQ(MessageBoxText(box),
              L"Cannot open " + user + L": " + SystemErrorText(ERROR_SHARING_VIOLATION) +
                  L"\n\nThe values shown are the defaults. Save asks before it writes over "
                  L"this file.");
    // The manifest names game-out.log as the game's output log, so its absence stands for a game
    // that was not started.
    EXPECT_FALSE(scratch.Exists(L"game-out.log")) << "the game was not started";
    HWND window = FindWindowW(L"Corvane", (title + L" \u2013 Corvane").c_str());
    EXPECT_NE(window, nullptr) << "the window is open behind the box";
    // The box is answered first and the main window closed after it; the launcher can then end by
    // itself with exit code 0.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    CloseHandle(held);
    if (window)
        PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(launcher.WaitForExit());
    EXPECT_EQ(launcher.ExitCode(), 0u);
}

}  // namespace
