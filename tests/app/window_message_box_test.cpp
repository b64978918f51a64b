// Message boxes that name a long path: the box wraps text only at blanks, so the launcher
// breaks long runs itself and the box stays narrower than the screen.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "window_fixture.h"

namespace {

std::size_t LongestRunWithoutBreak(const std::wstring& text) {
    std::size_t longest = 0;
    std::size_t run = 0;
    for (wchar_t c : text) {
        run = c == L'\n' || c == L' ' ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

TEST(WindowMessageBox, PlayRefusingALongExecutablePathWrapsIt) {
    IniTempFolder folder;
    std::string exe;
    for (int i = 0; i < 6; ++i)
        exe += "a-rather-long-folder-name-of-the-game-build-tree-" + std::to_string(i) + "\\";
    exe += "game.exe";
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", "[game]\ntitle=Long path\nexe=" + exe + "\n")))
        << window.error();
    const std::wstring path = folder.PathOf(std::wstring(exe.begin(), exe.end()));
    ASSERT_GT(path.size(), 300u);

    MessageBoxAnswerer answer(L"Long path", IDOK);
    window.Command(1);
    const std::wstring text = answer.text();
    ASSERT_NE(text, L"<no message box>");
    EXPECT_LE(LongestRunWithoutBreak(text), 100u);
    // Only line breaks were added: the whole path is still there.
    std::wstring joined;
    for (wchar_t c : text)
        if (c != L'\n')
            joined += c;
    EXPECT_EQ(joined, L"The game executable was not found:" + path + L"Build the project first.");
}

}  // namespace
