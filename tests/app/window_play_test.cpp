// Play from the window, the game-exit report, Esc and Enter, and the launch preview.

#include <gtest/gtest.h>

#include "app/setup_page.h"
#include "app/startup.h"
#include "support/test_paths.h"
#include "window_fixture.h"

#include <string>

namespace {

bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A copy of the stand-in game in the fixture folder, so no other test's game counts as the
// same executable already running.
bool CopyDemoGame(const IniTempFolder& folder) {
    return CopyFileW(BuiltProgram(L"demo-game.exe").c_str(), folder.PathOf(L"game.exe").c_str(), FALSE) !=
           FALSE;
}

TEST(WindowPlay, WithSetupNeededShowsTheSetupPage) {
    IniTempFolder folder;
    TestWindow window;
    ASSERT_TRUE(window.Open(
        folder.Write(L"launcher.ini", "[game]\nexe=game.exe\n[setup]\n[setting.a]\ngroup=Video\nenv=A\n")))
        << window.error();
    SendMessageW(window.Child(100), LB_SETCURSEL, 2, 0);  // Launcher
    window.Command(100, LBN_SELCHANGE);
    window.Command(1);
    EXPECT_EQ(SendMessageW(window.Child(100), LB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(IsShown(window.Child(113)));
    EXPECT_EQ(window.Status(), L"Set the game up first: choose your game copy and press Run setup.");
    EXPECT_EQ(GetFileAttributesW(folder.PathOf(L"launcher.user.ini").c_str()), INVALID_FILE_ATTRIBUTES)
        << "nothing is saved when nothing starts";
}

TEST(WindowPlay, RunsTheGameAndReportsItsExitCode) {
    IniTempFolder folder;
    ASSERT_TRUE(CopyDemoGame(folder)) << "demo-game.exe is built with the project (target demo-game)";
    const std::wstring event_name = L"CorvaneWindowPlay" + std::to_wstring(GetCurrentProcessId());
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, event_name.c_str());
    ASSERT_NE(release, nullptr);
    std::string event_utf8(event_name.begin(), event_name.end());
    TestWindow window;
    ASSERT_TRUE(
        window.Open(folder.Write(L"launcher.ini", "[game]\ntitle=Play test\nexe=game.exe\nargs=--wait " +
                                                      event_utf8 + " --exit -1\n")))
        << window.error();
    ASSERT_EQ(window.Status(), L"Ready");

    window.Command(1);
    const std::wstring running = window.Status();
    ASSERT_TRUE(StartsWith(running, L"Running (pid ")) << std::string(running.begin(), running.end());
    const DWORD pid = std::stoul(running.substr(13));
    EXPECT_GT(pid, 0u);
    EXPECT_EQ(running, L"Running (pid " + std::to_wstring(pid) + L")");
    EXPECT_FALSE(IsWindowEnabled(window.Child(1)));
    EXPECT_NE(StoredValue(folder.PathOf(L"launcher.user.ini"), L"launcher", L"show_console"), L"<absent>")
        << "Play saves first";

    window.Command(1);  // ignored while the game runs
    EXPECT_EQ(window.Status(), running);

    SetEvent(release);
    EXPECT_TRUE(window.PumpUntil([&] { return StartsWith(window.Status(), L"Game exited"); }));
    EXPECT_EQ(window.Status(), L"Game exited with code -1 (0xFFFFFFFF)");
    EXPECT_TRUE(IsWindowEnabled(window.Child(1)));
    CloseHandle(release);
}

TEST(WindowPlay, CloseOnLaunchLeavesNoWindow) {
    IniTempFolder folder;
    ASSERT_TRUE(CopyDemoGame(folder)) << "demo-game.exe is built with the project (target demo-game)";
    folder.Write(L"launcher.user.ini", "[launcher]\nclose_on_launch=1\n");
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", "[game]\nexe=game.exe\n"))) << window.error();
    window.Command(1);
    EXPECT_FALSE(window.alive());
}

TEST(WindowPlay, AFailedStartShowsTheReasonAndStaysIdle) {
    IniTempFolder folder;
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", "[game]\ntitle=Missing game\nexe=game.exe\n")))
        << window.error();
    const std::wstring status = window.Status();
    std::wstring shown;
    {
        MessageBoxAnswerer answerer(L"Missing game");
        window.Command(1);
        shown = answerer.text();
    }
    EXPECT_EQ(shown, L"The game executable was not found:\n" + folder.PathOf(L"game.exe") +
                         L"\n\nBuild the project first.");
    EXPECT_TRUE(window.alive());
    EXPECT_TRUE(IsWindowEnabled(window.Child(1)));
    EXPECT_EQ(window.Status(), status);
}

// Keys go through the same dialog-message rules as the launcher's own loop.
void PressKey(TestWindow& window, HWND target, WPARAM key) {
    SetForegroundWindow(window.hwnd());
    SetFocus(target);
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PostMessageW(target, WM_KEYUP, key, 0xC0000001);
    window.Pump();
}

TEST(WindowPlay, NothingStartsDuringASetupRun) {
    IniTempFolder folder;
    folder.Write(L"game.exe", "MZ");  // built, so Play would try to start it
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", "[game]\ntitle=Busy\nexe=game.exe\n[setup]\n")))
        << window.error();
    SetSetupRunning(true);
    const std::wstring status = window.Status();
    // Enter asks for id 1 even when Play is disabled; so does a stray command.
    for (bool by_key : {true, false}) {
        MessageBoxAnswerer answerer(L"Busy");
        if (by_key)
            PressKey(window, window.Child(105), VK_RETURN);
        else
            window.Command(1);
        EXPECT_EQ(answerer.text(), L"<no message box>") << (by_key ? "Enter" : "command");
    }
    EXPECT_EQ(window.Status(), status);
    EXPECT_EQ(GetFileAttributesW(folder.PathOf(L"launcher.user.ini").c_str()), INVALID_FILE_ATTRIBUTES);
    SetSetupRunning(false);
}

TEST(WindowKeys, EnterPlaysAndEscCloses) {
    IniTempFolder folder;
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", "[game]\nexe=game.exe\n[setup]\n")))
        << window.error();
    PressKey(window, window.Child(105) /* extra arguments */, VK_RETURN);
    EXPECT_EQ(window.Status(), L"Set the game up first: choose your game copy and press Run setup.");
    PressKey(window, window.Child(105), VK_ESCAPE);
    EXPECT_FALSE(window.alive());
}

// What --print-launch writes for a manifest, as text without the final line break.
std::wstring PrintLaunch(const std::wstring& manifest) {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &inherit, 0))
        return L"<no pipe>";
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    std::wstring command = QuoteArgument(BuiltProgram(L"corvane.exe")) + L" --manifest " +
                           QuoteArgument(manifest) + L" --print-launch -- \"two words\" last";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write;
    startup.hStdError = write;
    PROCESS_INFORMATION child{};
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                        nullptr, nullptr, &startup, &child);
    CloseHandle(write);
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (started && ReadFile(read, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(read);
    if (!started)
        return L"<not started>";
    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    std::wstring text(bytes.size(), L'\0');
    text.resize(
        static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()),
                                                     text.data(), static_cast<int>(text.size()))));
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, L"\r\n") == 0)
        text.resize(text.size() - 2);
    return text;
}

TEST(WindowPreview, ShowsWhatPrintLaunchPrints) {
    IniTempFolder folder;
    const std::wstring manifest =
        folder.Write(L"launcher.ini",
                     "[game]\nexe=bin\\game.exe\nargs=--data "
                     "\"{root}\\data\"\nstdout_log=logs\\out.log\nstderr_log=logs\\err.log\n"
                     "[env]\nCORVANE_PREVIEW_A=1\n"
                     "[setting.scale]\ntype=int\ndefault=2\narg=--scale={value}\n"
                     "[setting.fast]\ntype=bool\ndefault=1\nenv=CORVANE_PREVIEW_FAST\n");
    folder.Write(L"launcher.user.ini",
                 "[settings]\nscale=3\n[launcher]\nextra_args=--user\nextra_env=CORVANE_PREVIEW_B=x\n");
    TestWindow window;
    ASSERT_TRUE(window.Open(manifest, QuoteArgument(L"two words") + L" last")) << window.error();
    const std::wstring preview = TextOf(window.Child(109));
    EXPECT_EQ(preview, PrintLaunch(manifest));
    EXPECT_NE(preview.find(L"--scale=3"), std::wstring::npos);

    // Every change refreshes it.
    SetWindowTextW(window.Child(1000), L"5");
    EXPECT_NE(TextOf(window.Child(109)).find(L"--scale=5"), std::wstring::npos);
    SetWindowTextW(window.Child(105), L"--other");
    EXPECT_NE(TextOf(window.Child(109)).find(L"--other"), std::wstring::npos);
    SendMessageW(window.Child(1001), BM_SETCHECK, BST_UNCHECKED, 0);
    window.Command(1001);
    EXPECT_EQ(TextOf(window.Child(109)).find(L"CORVANE_PREVIEW_FAST=1"), std::wstring::npos);
    window.Command(102);  // Reset to defaults
    EXPECT_NE(TextOf(window.Child(109)).find(L"--scale=2"), std::wstring::npos);
}

}  // namespace
