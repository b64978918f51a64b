// Setting values through their controls, Save, Reset, Open log and the console checkbox.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "support/pe_fixture.h"
#include "support/test_paths.h"
#include "window_fixture.h"

namespace {

// Setting ids: 1000 + index in this order.
const std::string kManifest =
    "[game]\ntitle=Values\nexe=game.exe\nstdout_log=logs\\game.log\n"
    "[setting.count]\ntype=int\nmin=1\nmax=8\ndefault=4\nenv=COUNT\n"                  // 1000
    "[setting.optional]\ntype=int\nmin=1\nmax=8\ndefault=4\nallow_empty=1\nenv=O\n"    // 1001
    "[setting.big]\ntype=int\nhelp=Any number\nenv=BIG\n"                              // 1002
    "[setting.name]\nlabel=Name\nmax_length=5\nenv=NAME\n"                             // 1003
    "[setting.vsync]\ntype=bool\non=yes\noff=no\nenv=VSYNC\n"                          // 1004
    "[setting.quality]\ntype=choice\nchoices=low:Low|high:High\ndefault=low\nenv=Q\n"  // 1005
    "[setting.renderer]\ntype=choice\nchoices=vulkan:Vulkan|d3d12:Direct3D "
    "12\ndefault=vulkan\nenv=R\n"  // 1006
    "[setting.present]\ntype=choice\nfilter=renderer\nchoices.vulkan=fifo:FIFO|mailbox:Mailbox\n"
    "choices.d3d12=flip:Flip|discard:Discard\nenv=P\n"          // 1007
    "[setting.minimum]\ntype=int\nmin=0\nhelp=Frames\nenv=M\n"  // 1008
    "[setting.range]\ntype=int\nmin=1\nmax=8\nenv=RG\n";        // 1009

// Each test gets a fresh folder and window from this fixture. Edits reach the window as control
// messages, and the results are read back from the controls, the status line or the saved file.
class WindowValues : public testing::Test {
protected:
    // The ASSERT here returns only from Open itself, so a test whose window failed to open still
    // runs its next lines. Every call rewrites the manifest.
    void Open(const std::string& user_ini = "") {
        manifest_ = folder_.Write(L"launcher.ini", kManifest);
        // With no text given, no user settings file exists, and the window starts from the
        // manifest alone.
        if (!user_ini.empty())
            folder_.Write(L"launcher.user.ini", user_ini);
        ASSERT_TRUE(window_.Open(manifest_)) << window_.error();
    }
    // Reads the file on disk, not the window, so a value set in a control shows up here only after
    // command 101 has saved it.
    std::wstring Stored(const std::wstring& key) {
        return StoredValue(folder_.PathOf(L"launcher.user.ini"), L"settings", key);
    }
    void Type(int id, const std::wstring& text) {
        SetWindowTextW(window_.Child(id), text.c_str());  // sends EN_CHANGE like typing does
    }
    // CB_SETCURSEL sends no CBN_SELCHANGE to the parent, so the notification is sent by hand.
    // Without it the window would not learn of the new choice, and dependent lists would stay as
    // they were.
    void Pick(int id, int index) {
        SendMessageW(window_.Child(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        window_.Command(id, CBN_SELCHANGE);
    }
    std::vector<std::wstring> Items(int id) {
        std::vector<std::wstring> items;
        HWND combo = window_.Child(id);
        const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            // CB_GETLBTEXTLEN leaves out the terminating null but CB_GETLBTEXT writes it, hence
            // the extra character.
            std::wstring item(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1,
                              L'\0');
            // The returned length cuts the null off again: "Low" has length 3, is read into 4
            // characters and resized to 3. Otherwise the comparisons with plain strings would
            // fail.
            item.resize(static_cast<std::size_t>(
                SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()))));
            items.push_back(item);
        }
        return items;
    }
    // Gives the zero-based index, or CB_ERR (-1) when nothing is selected.
    int Selection(int id) { return static_cast<int>(SendMessageW(window_.Child(id), CB_GETCURSEL, 0, 0)); }

    // Declared before the window so that it is destroyed after it: members go in reverse order,
    // and the window is gone before its folder.
    IniTempFolder folder_;
    std::wstring manifest_;
    TestWindow window_;
};

// id and key must name the same setting, the id being 1000 plus its position in kManifest.
struct IntCase {
    int id;
    const wchar_t* key;
    const wchar_t* typed;
    const wchar_t* stored;
};

TEST_F(WindowValues, IntBoxesStoreAClampedNumber) {
    Open();
    // Leading spaces are skipped and reading stops at the first character that is not a digit: "
    // 12abc  " gives 12, which the maximum of 8 cuts to 8. The setting big has no bounds of its
    // own, so the limits of a 32-bit int apply. Where empty is allowed, spaces alone count as
    // empty too.
    const IntCase cases[] = {
        {1000, L"count", L"  12abc  ", L"8"},
        {1000, L"count", L"-3", L"1"},
        {1000, L"count", L"5", L"5"},
        {1000, L"count", L"", L"4"},    // empty: the default
        {1001, L"optional", L"", L""},  // empty allowed
        {1001, L"optional", L"   ", L""},
        {1002, L"big", L"99999999999", L"2147483647"},
        {1002, L"big", L"-99999999999999999999999", L"-2147483648"},
        {1002, L"big", L"abc", L"0"},  // no digits
        {1002, L"big", L"+17 apples", L"17"},
        {1009, L"range", L"0", L"1"},
    };
    // All rows share one window and one file. Neighbouring rows of count and of big expect
    // different values, so a save that left the old number in place would fail.
    for (const IntCase& c : cases) {
        // Narrowing character by character is enough here because the typed texts are plain ASCII.
        SCOPED_TRACE(testing::Message()
                     << "typed '" << std::string(c.typed, c.typed + wcslen(c.typed)) << "'");
        Type(c.id, c.typed);
        window_.Command(101);
        EXPECT_EQ(Stored(c.key), c.stored);
    }
}

TEST_F(WindowValues, IntNotesShowTheRange) {
    Open();
    // Finds the note as the next sibling window after the control, so this depends on the two
    // staying neighbours in the window order.
    auto note = [&](int id) { return TextOf(GetWindow(window_.Child(id), GW_HWNDNEXT)); };
    EXPECT_EQ(note(1000), L"(1\u20138)");  // no help: the range alone
    EXPECT_EQ(note(1002), L"Any number");  // no bounds: nothing appended
    // With a minimum only, the dash stays and the upper end is left blank, after the help text.
    EXPECT_EQ(note(1008), L"Frames (0\u2013)");
}

// Unlike the int boxes, a text box keeps its outer spaces. The manifest's max_length becomes the
// edit control's own limit.
TEST_F(WindowValues, TextIsStoredAsTyped) {
    Open();
    Type(1003, L" ab ");
    window_.Command(101);
    EXPECT_EQ(Stored(L"name"), L" ab ");
    EXPECT_EQ(SendMessageW(window_.Child(1003), EM_GETLIMITTEXT, 0, 0), 5);
}

// Here "maybe" matches neither on=yes nor off=no. Saving replaces it with the off value, whereas
// an unknown choice survives a save.
TEST_F(WindowValues, ABoolNeitherOnNorOffShowsUncheckedAndSavesOff) {
    Open("[settings]\nvsync=maybe\n");
    HWND box = window_.Child(1004);
    EXPECT_FALSE(IsChecked(box));
    window_.Command(101);
    EXPECT_EQ(Stored(L"vsync"), L"no");
    // BM_SETCHECK changes the box without a click notification, so the command that follows stands
    // in for the click.
    SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
    window_.Command(1004);
    window_.Command(101);
    EXPECT_EQ(Stored(L"vsync"), L"yes");
}

// The unknown value is added after Low and High and selected, at index 2. An empty value is shown
// as "(default)" but must be saved as empty, not as that label.
TEST_F(WindowValues, AnUnknownChoiceIsShownAndKept) {
    struct Case {
        std::string stored;
        std::wstring shown;
    };
    for (const Case& c : {Case{"ultra", L"ultra"}, Case{"", L"(default)"}}) {
        SCOPED_TRACE(c.stored);
        // The fixture's window is reused for both cases, so it is closed before Open. In the first
        // round nothing is open yet.
        window_.Close();
        Open("[settings]\nquality=" + c.stored + "\n");
        EXPECT_EQ(Items(1005), (std::vector<std::wstring>{L"Low", L"High", c.shown}));
        EXPECT_EQ(Selection(1005), 2);
        window_.Command(101);
        EXPECT_EQ(Stored(L"quality"), std::wstring(c.stored.begin(), c.stored.end()));
    }
}

TEST_F(WindowValues, DependentChoicesFollowTheirFilter) {
    Open("[settings]\nrenderer=vulkan\npresent=mailbox\n");
    EXPECT_EQ(Items(1007), (std::vector<std::wstring>{L"FIFO", L"Mailbox"}));
    EXPECT_EQ(Selection(1007), 1);

    Pick(1006, 1);  // Direct3D 12
    EXPECT_EQ(Items(1007), (std::vector<std::wstring>{L"Flip", L"Discard"}));
    EXPECT_EQ(Selection(1007), 0);
    EXPECT_NE(TextOf(window_.Child(109)).find(L"P=flip"), std::wstring::npos) << "the preview follows";

    // Going back does not bring mailbox back: the switch to Direct3D 12 replaced it with flip,
    // which Vulkan lacks, so the first Vulkan choice, fifo, is what gets saved.
    Pick(1006, 0);
    EXPECT_EQ(Items(1007), (std::vector<std::wstring>{L"FIFO", L"Mailbox"}));
    window_.Command(101);
    EXPECT_EQ(Stored(L"renderer"), L"vulkan");
    EXPECT_EQ(Stored(L"present"), L"fifo");
}

TEST_F(WindowValues, SaveWritesTheFileAndSaysWhere) {
    Open();
    Type(105, L"--fast");
    // No command follows this message, so the stored 1 depends on Save reading the box itself.
    SendMessageW(window_.Child(108), BM_SETCHECK, BST_CHECKED, 0);
    window_.Command(101);
    const std::wstring file = folder_.PathOf(L"launcher.user.ini");
    EXPECT_EQ(window_.Status(), L"Saved to " + file);
    EXPECT_EQ(StoredValue(file, L"launcher", L"extra_args"), L"--fast");
    EXPECT_EQ(StoredValue(file, L"launcher", L"close_on_launch"), L"1");
    EXPECT_EQ(Stored(L"count"), L"4");  // every setting, defaults included
}

// The folder "gone" is never created, so the write fails with a missing path, and the status must
// carry the system's text for that error.
TEST(WindowSave, SaysSoWhenTheFileCannotBeWritten) {
    IniTempFolder folder;
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini",
                                         "[game]\nexe=game.exe\n"
                                         "user_settings=gone\\launcher.user.ini\n")))
        << window.error();
    window.Command(101);
    EXPECT_EQ(window.Status(), L"Could not write " + folder.PathOf(L"gone\\launcher.user.ini") + L": " +
                                   SystemErrorText(ERROR_PATH_NOT_FOUND));
}

TEST_F(WindowValues, ResetRestoresDefaultsWithoutWriting) {
    Open("[settings]\ncount=7\nquality=high\n");
    const std::wstring file = folder_.PathOf(L"launcher.user.ini");
    // The values are already loaded, so the file can go. If it exists at the end, something after
    // this point wrote it.
    DeleteFileW(file.c_str());
    Type(105, L"--keep");
    bool flipped[2] = {};  // the two checkboxes clicked last, after the edit change
    // Each box is set to the opposite of its starting state, whatever that was, so a reset that
    // put it back would be noticed.
    for (int i = 0; i < 2; ++i) {
        HWND box = window_.Child(107 + i);
        flipped[i] = !IsChecked(box);
        SendMessageW(box, BM_SETCHECK, flipped[i] ? BST_CHECKED : BST_UNCHECKED, 0);
        window_.Command(107 + i);
    }
    EXPECT_EQ(TextOf(window_.Child(1000)), L"7");
    window_.Command(102);
    EXPECT_EQ(TextOf(window_.Child(1000)), L"4");
    EXPECT_EQ(Selection(1005), 0);
    EXPECT_EQ(TextOf(window_.Child(105)), L"--keep") << "launcher options are not reset";
    EXPECT_EQ(IsChecked(window_.Child(107)), flipped[0]) << "nor is the console checkbox";
    EXPECT_EQ(IsChecked(window_.Child(108)), flipped[1]) << "nor is the close checkbox";
    EXPECT_EQ(window_.Status(), L"Defaults restored (not saved yet)");
    EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
}

// The button is enabled because the manifest names a log, even though the log file does not exist
// yet.
TEST_F(WindowValues, OpenLogWithoutALogSaysWhereItWouldBe) {
    Open();
    EXPECT_TRUE(IsWindowEnabled(window_.Child(103)));
    window_.Command(103);
    EXPECT_EQ(window_.Status(), L"No log yet: " + folder_.PathOf(L"logs\\game.log"));
}

TEST(WindowOpenLog, DisabledWithoutALog) {
    IniTempFolder folder;
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", "[game]\nexe=game.exe\n"))) << window.error();
    EXPECT_FALSE(IsWindowEnabled(window.Child(103)));
}

// At most one of subsystem and demo_program is set in a row; 0 and nullptr mean unused. The status
// needs %DIR% because the temporary folder's path is known only at run time.
struct ConsoleCase {
    const char* name;
    int subsystem;                // a minimal program of this subsystem, or
    const wchar_t* demo_program;  // a copy of this stand-in game from the build; neither: not built
    bool enabled;
    const wchar_t* status;  // with %DIR% for the folder
};

class WindowConsoleBox : public testing::TestWithParam<ConsoleCase> {};

// The console box is disabled only for a windowed program. A missing program leaves it enabled and
// is reported in the status.
TEST_P(WindowConsoleBox, FollowsTheGameProgram) {
    const ConsoleCase& c = GetParam();
    IniTempFolder folder;
    const std::wstring path = folder.Write(L"launcher.ini", "[game]\nexe=bin\\game.exe\n");
    const std::wstring exe = folder.PathOf(L"bin\\game.exe");
    if (c.subsystem || c.demo_program)
        folder.MakeFolder(L"bin");
    if (c.subsystem) {
        ASSERT_TRUE(WriteBinaryFile(exe, MinimalPeImage(static_cast<std::uint16_t>(c.subsystem))));
    }
    if (c.demo_program) {
        ASSERT_TRUE(CopyFileW(BuiltProgram(c.demo_program).c_str(), exe.c_str(), FALSE))
            << "the stand-in game is built with app_tests";
    }
    TestWindow window;
    ASSERT_TRUE(window.Open(path)) << window.error();
    // IsWindowEnabled returns a BOOL, where any nonzero value means true, so it is turned into a
    // bool before comparing.
    EXPECT_EQ(IsWindowEnabled(window.Child(107)) != FALSE, c.enabled);
    EXPECT_EQ(window.Status(), WithFolder(c.status, folder));
}

// The name of each row becomes part of the test name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Programs, WindowConsoleBox,
    testing::Values(ConsoleCase{"NotBuilt", 0, nullptr, true, L"Not built: %DIR%\\bin\\game.exe"},
                    ConsoleCase{"Console", kSubsystemWindowsConsole, nullptr, true, L"Ready"},
                    ConsoleCase{"Windowed", kSubsystemWindowsGui, nullptr, false, L"Ready"},
                    ConsoleCase{"DemoGame", 0, L"demo-game.exe", true, L"Ready"},
                    ConsoleCase{"DemoGameWindowed", 0, L"demo-game-gui.exe", false, L"Ready"}),
    [](const testing::TestParamInfo<ConsoleCase>& info) { return info.param.name; });

}  // namespace

namespace {

// Command 101 is never sent, so the values read back come from the buttons alone. Choosing none
// first makes the later empty value show that the second button wrote too.
TEST(WindowBackground, ButtonsStoreTheChoiceAtOnce) {
    IniTempFolder folder;
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", "[game]\nexe=game.exe\nbackground=art.png\n")))
        << window.error();
    const std::wstring file = folder.PathOf(L"launcher.user.ini");
    EXPECT_TRUE(IsWindowEnabled(window.Child(123)));
    window.Command(124);
    EXPECT_EQ(StoredValue(file, L"appearance", L"background"), L"none");
    window.Command(123);
    EXPECT_EQ(StoredValue(file, L"appearance", L"background"), L"");
}

// A manifest background of "none" leaves no game art to choose, so button 123 is disabled.
TEST(WindowBackground, GameArtIsDisabledWithoutArt) {
    IniTempFolder folder;
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", "[game]\nexe=game.exe\nbackground=none\n")))
        << window.error();
    EXPECT_FALSE(IsWindowEnabled(window.Child(123)));
}

}  // namespace
