#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include "manifest/manifest.h"
#include "manifest/paths.h"

namespace {

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

TEST(Paths, DirectoryOf) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"C:\\g\\launcher.ini", L"C:\\g"},
        {L"C:\\game.exe", L"C:"},
        {L"a/b/c.txt", L"a/b"},
        {L"a\\b/c", L"a\\b"},
        {L"folder\\", L"folder"},
        {L"game.exe", L"."},
        {L"", L"."},
    };
    for (const auto& [path, folder] : cases)
        EXPECT_EQ(DirectoryOf(path), folder) << Narrow(path);
}

TEST(Paths, FullPathFoldsDotsAndDoubledSeparators) {
    EXPECT_EQ(FullPath(L"C:\\g\\.\\a\\..\\b"), L"C:\\g\\b");
    EXPECT_EQ(FullPath(L"C:\\g\\\\b"), L"C:\\g\\b");
    EXPECT_EQ(FullPath(L"C:/g/b"), L"C:\\g\\b");
    std::wstring too_long = L"C:\\" + std::wstring(1100, L'x');
    EXPECT_EQ(FullPath(too_long), too_long);
}

TEST(Paths, ResolvePath) {
    const struct {
        std::wstring path;
        std::wstring expected;
    } cases[] = {
        {L"build\\game.exe", L"C:\\g\\build\\game.exe"},
        {L"..\\x", L"C:\\x"},
        {L"D:\\y", L"D:\\y"},
        {L"D:\\y\\..\\z", L"D:\\z"},
        {L"\\\\server\\share\\a\\..\\b", L"\\\\server\\share\\b"},
        {L"\\tools\\x.exe", L"C:\\g\\tools\\x.exe"},
        {L"/tools/x.exe", L"C:\\g\\tools\\x.exe"},
        {L"", L"C:\\g"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolvePath(L"C:\\g", c.path), c.expected) << Narrow(c.path);
    // The base is not made absolute when the path is empty.
    EXPECT_EQ(ResolvePath(L"rel\\.\\base", L""), L"rel\\.\\base");
    // A drive-relative path is taken on its own drive, never joined to the base.
    EXPECT_EQ(ResolvePath(L"C:\\g", L"D:x"), FullPath(L"D:x"));
    EXPECT_EQ(ResolvePath(L"C:\\g", L"D:x").substr(0, 2), L"D:");
}

Manifest PlaceholderManifest() {
    Manifest m;
    m.root = L"C:\\games\\demo";
    m.exe = L"build\\bin\\game.exe";
    return m;
}

std::wstring Documents() {
    PWSTR folder = nullptr;
    std::wstring result;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &folder)))
        result = folder;
    CoTaskMemFree(folder);
    return result;
}

TEST(Placeholders, EachPlaceholder) {
    Manifest m = PlaceholderManifest();
    EXPECT_EQ(ExpandPlaceholders(m, L"{root}\\a|{root}"), L"C:\\games\\demo\\a|C:\\games\\demo");
    EXPECT_EQ(ExpandPlaceholders(m, L"{exe_dir}\\data"), L"C:\\games\\demo\\build\\bin\\data");
    EXPECT_EQ(ExpandPlaceholders(m, L"{documents}\\Saves"), Documents() + L"\\Saves");
    EXPECT_EQ(ExpandPlaceholders(m, L"{game_dir}\\default.xbe"), L"C:\\games\\demo\\default.xbe");
    m.setup.game_dir = L"game";
    EXPECT_EQ(ExpandPlaceholders(m, L"{game_dir}\\default.xbe"), L"C:\\games\\demo\\game\\default.xbe");
    m.setup.game_dir = L"D:\\iso";
    EXPECT_EQ(ExpandPlaceholders(m, L"{game_dir}"), L"D:\\iso");
    m.exe = L"E:\\elsewhere\\game.exe";
    EXPECT_EQ(ExpandPlaceholders(m, L"{exe_dir}"), L"E:\\elsewhere");
}

TEST(Placeholders, CaseSensitiveAndUnknownKept) {
    Manifest m = PlaceholderManifest();
    for (const wchar_t* text : {L"{Root}", L"{ROOT}\\x", L"{foo}", L"{root", L"root}", L"{Game_Dir}"})
        EXPECT_EQ(ExpandPlaceholders(m, text), text) << Narrow(text);
}

TEST(Placeholders, LaterPlaceholdersExpandTextInsertedEarlier) {
    Manifest m = PlaceholderManifest();
    // A root that itself holds a later placeholder gets it expanded.
    m.root = L"C:\\X{documents}Y";
    EXPECT_EQ(ExpandPlaceholders(m, L"{root}"), L"C:\\X" + Documents() + L"Y");
    // exe= is not expanded for {exe_dir}, but the folder inserted for it is still searched
    // for {game_dir} afterwards.
    m.root = L"C:\\games";
    m.exe = L"{game_dir}\\game.exe";
    m.setup.game_dir = L"D:\\g";
    EXPECT_EQ(ExpandPlaceholders(m, L"{exe_dir}"), L"C:\\games\\D:\\g");
    // The same placeholder in the inserted text is not searched again (no endless loop).
    m.root = L"{root}";
    EXPECT_EQ(ExpandPlaceholders(m, L"{root}\\a"), L"{root}\\a");
}

class PercentVariables : public ::testing::Test {
protected:
    void SetUp() override { SetEnvironmentVariableW(L"CORVANE_TEST_DIR", L"C:\\from env"); }
    void TearDown() override { SetEnvironmentVariableW(L"CORVANE_TEST_DIR", nullptr); }
};

TEST_F(PercentVariables, ExpandedLastIncludingInsertedText) {
    Manifest m = PlaceholderManifest();
    EXPECT_EQ(ExpandPercentVariables(L"%CORVANE_TEST_DIR%\\x"), L"C:\\from env\\x");
    EXPECT_EQ(ExpandPercentVariables(L"no percent"), L"no percent");
    EXPECT_EQ(ExpandPercentVariables(L"%CORVANE_NOT_DEFINED_42%\\x"), L"%CORVANE_NOT_DEFINED_42%\\x");
    EXPECT_EQ(ExpandPercentVariables(L"100%"), L"100%");
    EXPECT_EQ(ExpandPercentVariables(L""), L"");
    EXPECT_EQ(ExpandPlaceholders(m, L"%CORVANE_TEST_DIR%\\{foo}"), L"C:\\from env\\{foo}");
    m.root = L"C:\\%CORVANE_TEST_DIR%";
    EXPECT_EQ(ExpandPlaceholders(m, L"{root}\\a"), L"C:\\C:\\from env\\a");
    std::wstring long_value(5000, L'v');
    SetEnvironmentVariableW(L"CORVANE_TEST_DIR", long_value.c_str());
    EXPECT_EQ(ExpandPercentVariables(L"<%CORVANE_TEST_DIR%>"), L"<" + long_value + L">");
}

}  // namespace

TEST(Placeholders, ValuesTakenOnceExpandAsTheManifestDoes) {
    Manifest m = PlaceholderManifest();
    m.setup.game_dir = L"game";
    const PlaceholderValues values = PlaceholderValuesOf(m);
    for (const wchar_t* text : {L"{root}\\a", L"{exe_dir}\\data", L"{documents}\\Saves", L"{game_dir}\\x",
                                L"{Root}", L"%SystemRoot%\\{game_dir}", L""})
        EXPECT_EQ(ExpandPlaceholders(values, text), ExpandPlaceholders(m, text)) << Narrow(text);
}
