// A user settings file another program holds without sharing: the window says it could not be
// read, and Save asks before it writes the defaults shown over the player's values.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "window_fixture.h"

namespace {

std::string Bytes(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(WindowUserSettings, AnUnreadableFileIsSaidAndSaveAsksBeforeOverwritingIt) {
    IniTempFolder folder;
    const std::wstring manifest = folder.Write(L"launcher.ini",
                                               "[game]\ntitle=Held settings\nexe=game.exe\n"
                                               "[setting.count]\ntype=int\ndefault=4\nenv=COUNT\n");
    const std::wstring file = folder.Write(L"launcher.user.ini", "[settings]\ncount=7\n");
    HANDLE held = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    TestWindow window;
    ASSERT_TRUE(window.Open(manifest)) << window.error();
    const std::wstring unreadable = L"Cannot open " + file + L": " + SystemErrorText(ERROR_SHARING_VIOLATION);
    EXPECT_EQ(window.Status(), unreadable + L" (the values shown are the defaults)");
    EXPECT_EQ(TextOf(window.Child(1000)), L"4");
    CloseHandle(held);  // the other program lets go: the file could now be overwritten

    {
        MessageBoxAnswerer answer(L"Held settings", IDNO);
        window.Command(101);
        EXPECT_NE(answer.text().find(unreadable), std::wstring::npos) << "the question names the file";
        EXPECT_NE(answer.text().find(L"Write the values shown over it?"), std::wstring::npos);
        EXPECT_EQ(answer.default_button(), IDNO);
    }
    EXPECT_EQ(window.Status(), L"Not saved: " + file + L" was left as it is");
    EXPECT_EQ(Bytes(file), "[settings]\r\ncount=7\r\n");

    {
        MessageBoxAnswerer answer(L"Held settings", IDYES);
        window.Command(101);
        EXPECT_NE(answer.text(), L"<no message box>");
    }
    EXPECT_EQ(window.Status(), L"Saved to " + file);
    EXPECT_EQ(StoredValue(file, L"settings", L"count"), L"4");

    // Once written, the file holds the values shown: no more questions.
    MessageBoxAnswerer none(L"Held settings", IDNO);
    window.Command(101);
    EXPECT_EQ(window.Status(), L"Saved to " + file);
    EXPECT_EQ(none.text(), L"<no message box>");
}

}  // namespace
