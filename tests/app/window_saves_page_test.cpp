// The Saves page driven through the real window: listing, the buttons and keys, renaming by
// label editing, and deleting with the question first.

#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include "app/pages/saves_page.h"
#include "app/window_state.h"
#include "base/errors.h"
#include "manifest/manifest.h"
#include "saves/discovery.h"
#include "support/save_fixture.h"
#include "window_fixture.h"

namespace {

constexpr wchar_t kTitle[] = L"Harbour";

// A game project with a saves folder, its window open on the Saves page.
class SavesWindow {
public:
    SavesWindow() : saves_(folder_.PathOf(L"saves")) {}

    bool Open(const std::string& saves_lines, const std::string& settings = "") {
        ok_ = window_.Open(folder_.Write(
            L"launcher.ini",
            "[game]\ntitle=Harbour\nexe=game.exe\n[saves]\ndir=saves\n" + saves_lines + settings));
        if (ok_)
            ShowSaves();
        return ok_;
    }
    void ShowSaves() {
        HWND navigation = window_.Child(100);
        SendMessageW(navigation, LB_SETCURSEL, static_cast<WPARAM>(window_.state().saves_page), 0);
        window_.Command(100, LBN_SELCHANGE);
        window_.Pump();
    }

    TestWindow& window() { return window_; }
    const SaveFolderFixture& saves() const { return saves_; }
    const IniTempFolder& folder() const { return folder_; }
    HWND list() const { return window_.Child(117); }
    int Count() const { return static_cast<int>(SendMessageW(list(), LVM_GETITEMCOUNT, 0, 0)); }
    std::wstring Cell(int item, int column) const {
        wchar_t text[260] = {};
        LVITEMW cell{};
        cell.iSubItem = column;
        cell.pszText = text;
        cell.cchTextMax = 260;
        SendMessageW(list(), LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&cell));
        return text;
    }
    // The item's name, last-saved and size cells.
    std::vector<std::wstring> Row(int item) const { return {Cell(item, 0), Cell(item, 1), Cell(item, 2)}; }
    int Find(const std::wstring& name) const {
        for (int i = 0; i < Count(); ++i)
            if (Cell(i, 0) == name)
                return i;
        return -1;
    }
    void Select(int item) {
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(list(), LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&state));
        window_.Pump();
    }
    // A key pressed in the list, through the same dialog-message rules as the launcher's loop.
    void Key(HWND target, WPARAM key) {
        SetForegroundWindow(window_.hwnd());
        SetFocus(target);
        PostMessageW(target, WM_KEYDOWN, key, 1);
        PostMessageW(target, WM_KEYUP, key, 0xC0000001);
        window_.Pump();
    }
    HWND EditControl() const {
        return reinterpret_cast<HWND>(SendMessageW(list(), LVM_GETEDITCONTROL, 0, 0));
    }
    // Types over the open label and presses Enter.
    void TypeLabel(const std::wstring& text) {
        HWND edit = EditControl();
        ASSERT_NE(edit, nullptr);
        SetWindowTextW(edit, text.c_str());
        Key(edit, VK_RETURN);
    }
    bool Enabled(int id) const { return IsWindowEnabled(window_.Child(id)) != FALSE; }
    // Deletes the selected save as on a drive without a Recycle Bin, answering the question;
    // returns the question.
    std::wstring DeleteWithoutRecycleBin(int answer) {
        window_.state().recycle_bin_probe = [](const std::wstring&) { return false; };
        MessageBoxAnswerer answerer(kTitle, answer);
        window_.Command(121);
        window_.state().recycle_bin_probe = nullptr;
        return answerer.text();
    }

private:
    IniTempFolder folder_;
    SaveFolderFixture saves_;
    TestWindow window_;
    bool ok_ = false;
};

TEST(WindowSavesPage, ListsNewestFirstWithTimesSizesAndTheNote) {
    SavesWindow w;
    const std::uint64_t day1 = FileTimeOfDay(2024, 5, 1), day2 = FileTimeOfDay(2024, 5, 2);
    w.saves().AddFile(w.saves().AddXbox360Save(L"OLD") + L"\\data.bin", 1572864, day1);
    w.saves().AddFile(w.saves().HeaderPath(L"OLD"), HeaderBytes(L"Lighthouse"));
    w.saves().AddFile(w.saves().AddXbox360Save(L"NEW") + L"\\data.bin", 1048575, day2);
    w.saves().AddFile(w.saves().HeaderPath(L"NEW"), HeaderBytes(L"Cliffs"));
    w.saves().AddXbox360Save(L"EMPTY");
    ASSERT_TRUE(w.Open("format=xbox360\n")) << w.window().error();

    ASSERT_EQ(w.Count(), 3);
    EXPECT_EQ(w.Cell(0, 0), L"Cliffs");
    EXPECT_EQ(w.Cell(0, 1), SaveTimeText(day2));
    EXPECT_EQ(w.Cell(0, 2), L"1024 KB");
    EXPECT_EQ(w.Cell(1, 0), L"Lighthouse");
    EXPECT_EQ(w.Cell(1, 2), L"1.5 MB");
    EXPECT_EQ(w.Cell(2, 0), L"EMPTY");
    EXPECT_EQ(w.Cell(2, 1), L"");
    EXPECT_EQ(w.Cell(2, 2), L"1 KB");
    EXPECT_EQ(TextOf(w.window().state().saves_note), L"3 saves in " + w.saves().folder());
    EXPECT_FALSE(w.Enabled(120));
    EXPECT_FALSE(w.Enabled(121));
}

TEST(WindowSavesPage, TheCellsShowTheLastListingUntilTheNextRefresh) {
    SavesWindow w;
    const std::uint64_t day = FileTimeOfDay(2024, 6, 3);
    const std::wstring data = w.saves().AddXbox360Save(L"ONE") + L"\\data.bin";
    w.saves().AddFile(data, 2048, day);
    ASSERT_TRUE(w.Open("format=xbox360\n")) << w.window().error();
    ASSERT_EQ(w.Count(), 1);
    EXPECT_EQ(w.Cell(0, 1), SaveTimeText(day));
    EXPECT_EQ(w.Cell(0, 2), L"2 KB");

    // The list asks for these texts whenever it shows them: they still come from the listing
    // the user sees, not from what the disk holds meanwhile.
    w.saves().AddFile(data, 1572864, FileTimeOfDay(2024, 6, 4));
    w.window().Pump();
    EXPECT_EQ(w.Cell(0, 1), SaveTimeText(day));
    EXPECT_EQ(w.Cell(0, 2), L"2 KB");
    w.window().Command(119);
    EXPECT_EQ(w.Cell(0, 1), SaveTimeText(FileTimeOfDay(2024, 6, 4)));
    EXPECT_EQ(w.Cell(0, 2), L"1.5 MB");

    wchar_t text[8] = L"x";
    SaveCellText(w.window().state(), 1, 2, text, 8);
    EXPECT_STREQ(text, L"") << "no save behind the item";
    SaveCellText(w.window().state(), 0, 3, text, 8);
    EXPECT_STREQ(text, L"") << "no such column";
    SaveCellText(w.window().state(), 0, 2, text, 4);
    EXPECT_STREQ(text, L"1.5") << "cut to the room given";
}

TEST(WindowSavesPage, TheNoteCountsAndNamesTheFolder) {
    IniTempFolder folder;
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", "[game]\nexe=game.exe\n[saves]\ndir=saves\n")))
        << window.error();
    window.Command(119);
    const std::wstring saves = folder.PathOf(L"saves");
    EXPECT_EQ(TextOf(window.state().saves_note), L"No saves yet. The game keeps them in " + saves);
    window.Command(118);
    EXPECT_EQ(window.Status(), L"No saves folder yet: " + saves);
    SaveFolderFixture fixture(saves);
    fixture.AddXboxSave(L"only");
    window.Command(119);
    EXPECT_EQ(TextOf(window.state().saves_note), L"1 save in " + saves);
    EXPECT_EQ(TextOf(window.state().saves_note).size(), (L"1 save in " + saves).size());
}

TEST(WindowSavesPage, ButtonsAndKeysFollowTheSelectionAndTheGame) {
    SavesWindow w;
    w.saves().AddFile(w.saves().AddXboxSave(L"a") + L"\\SaveMeta.xbx", SaveMetaUtf8("Name=Alpha\n"));
    w.saves().AddXboxSave(L"b");
    ASSERT_TRUE(w.Open("format=xbox\n")) << w.window().error();
    ASSERT_EQ(w.Count(), 2);

    {  // nothing selected: F2, Delete and the buttons do nothing
        MessageBoxAnswerer answerer(kTitle, IDNO);
        w.Key(w.list(), VK_F2);
        EXPECT_EQ(w.EditControl(), nullptr);
        w.Key(w.list(), VK_DELETE);
        w.window().Command(120);
        w.window().Command(121);
        EXPECT_EQ(answerer.text(), L"<no message box>");
    }
    w.Select(0);
    EXPECT_TRUE(w.Enabled(120));
    EXPECT_TRUE(w.Enabled(121));

    w.window().state().game_process =
        OwnedHandle(OwnHandleOf(GetCurrentProcess()));  // stands for a running game
    UpdateSaveButtons(w.window().state());
    EXPECT_FALSE(w.Enabled(120));
    EXPECT_FALSE(w.Enabled(121));
    {
        MessageBoxAnswerer answerer(kTitle, IDYES);
        w.Key(w.list(), VK_F2);
        EXPECT_EQ(w.EditControl(), nullptr);
        w.Key(w.list(), VK_DELETE);
        w.window().Command(120);
        w.window().Command(121);
        EXPECT_EQ(RenameSave(w.window().state(), 0, L"While running"), false);
        EXPECT_EQ(answerer.text(), L"<no message box>");
    }
    w.window().state().game_process.Reset();
    UpdateSaveButtons(w.window().state());
    EXPECT_TRUE(w.Enabled(121));
    EXPECT_EQ(w.Count(), 2);
    EXPECT_TRUE(PathExists(w.saves().folder() + L"\\a\\SaveMeta.xbx"));

    w.window().Command(119);  // a refresh leaves nothing selected
    EXPECT_FALSE(w.Enabled(120));
    EXPECT_FALSE(w.Enabled(121));
}

TEST(WindowSavesPage, RenamesASaveByLabelEditing) {
    SavesWindow w;
    const std::wstring folder = w.saves().AddXboxSave(L"slot");
    w.saves().AddFile(folder + L"\\SaveMeta.xbx", SaveMetaUtf8("Level=2\nName=Old name\n"));
    ASSERT_TRUE(w.Open("format=xbox\n")) << w.window().error();
    w.Select(0);
    w.Key(w.list(), VK_F2);
    ASSERT_NE(w.EditControl(), nullptr) << "F2 opens the label";
    w.TypeLabel(L"  New name  ");
    EXPECT_EQ(w.EditControl(), nullptr);
    EXPECT_EQ(w.window().Status(), L"Renamed \"Old name\" to \"New name\"");
    EXPECT_EQ(w.Cell(0, 0), L"New name") << "shown as stored, without the blanks";
    EXPECT_EQ(FileBytes(folder + L"\\SaveMeta.xbx"), SaveMetaUtf16({L"Level=2", L"Name=New name"}));
    EXPECT_TRUE(w.window().alive()) << "Enter in the label does not reach the window's buttons";

    w.Select(0);
    w.window().Command(120);  // the Rename button
    ASSERT_NE(w.EditControl(), nullptr);
    w.TypeLabel(L"Dawn");
    EXPECT_EQ(w.Cell(0, 0), L"Dawn");
    EXPECT_EQ(FileBytes(folder + L"\\SaveMeta.xbx"), SaveMetaUtf16({L"Level=2", L"Name=Dawn"}));
}

TEST(WindowSavesPage, ARenameThatCannotBeWrittenSaysWhereAndKeepsTheLabel) {
    SavesWindow w;
    w.saves().AddXbox360Save(L"NOHEADER");
    ASSERT_TRUE(w.Open("format=xbox360\n")) << w.window().error();
    w.Select(0);
    w.window().Command(120);
    MessageBoxAnswerer answerer(kTitle, IDOK);
    w.TypeLabel(L"Named");
    EXPECT_EQ(answerer.text(),
              L"This save has no header to hold its name:\n" + w.saves().HeaderPath(L"NOHEADER"));
    EXPECT_EQ(w.Cell(0, 0), L"NOHEADER");
    EXPECT_FALSE(PathExists(w.saves().HeaderPath(L"NOHEADER")));
}

TEST(WindowSavesPage, AProfileNameRenamesEverySave) {
    SavesWindow w;
    w.saves().AddFile(w.saves().AddXbox360Save(L"A1") + L"\\d.bin", 10, FileTimeOfDay(2024, 1, 2));
    w.saves().AddFile(w.saves().HeaderPath(L"A1"), HeaderBytes(L"In the header"));
    w.saves().AddFile(w.saves().AddXbox360Save(L"A2") + L"\\d.bin", 10, FileTimeOfDay(2024, 1, 1));
    ASSERT_TRUE(w.Open("format=xbox360\nname_setting=player_name\n",
                       "[setting.player_name]\nlabel=Keeper\nmax_length=15\ndefault=Keeper\nenv=P\n"))
        << w.window().error();
    ASSERT_EQ(w.Count(), 2);
    EXPECT_EQ(w.Cell(0, 0), L"Keeper");
    EXPECT_EQ(w.Cell(1, 0), L"Keeper");

    w.Select(1);
    w.Key(w.list(), VK_F2);
    EXPECT_EQ(SendMessageW(w.EditControl(), EM_GETLIMITTEXT, 0, 0), 15);
    w.TypeLabel(L"Sixteen letters!");
    EXPECT_EQ(w.window().Status(), L"A profile name cannot contain \" and is at most 15 characters");
    EXPECT_EQ(w.Cell(1, 0), L"Keeper");

    w.Select(1);
    w.Key(w.list(), VK_F2);
    w.TypeLabel(L" Mara ");
    w.window().Pump();  // the relisting is posted
    EXPECT_EQ(w.window().Status(), L"Profile name is now \"Mara\" (the game uses it from its next start)");
    ASSERT_EQ(w.Count(), 2);
    EXPECT_EQ(w.Cell(0, 0), L"Mara");
    EXPECT_EQ(w.Cell(1, 0), L"Mara");
    EXPECT_EQ(StoredValue(w.folder().PathOf(L"launcher.user.ini"), L"settings", L"player_name"), L"Mara");
    const SettingDef* profile = FindProfileSetting(w.window().manifest());
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(TextOf(w.window().state().RowOf(*profile).control), L"Mara")
        << "the setting's own box shows it";
    EXPECT_EQ(HeaderBytes(L"In the header"), FileBytes(w.saves().HeaderPath(L"A1"))) << "no save is touched";

    // A name typed in the setting's box but not saved yet names the saves at the next listing.
    SetWindowTextW(w.window().state().RowOf(*profile).control, L"Typed");
    w.window().Command(119);
    EXPECT_EQ(w.Cell(0, 0), L"Typed");
}

TEST(WindowSavesPage, AProfileNameThatCannotBeStoredIsReportedAndNotTaken) {
    SavesWindow w;
    w.saves().AddXbox360Save(L"A1");
    ASSERT_TRUE(w.window().Open(
        w.folder().Write(L"launcher.ini",
                         "[game]\ntitle=Harbour\nexe=game.exe\nuser_settings=gone\\launcher.user.ini\n"
                         "[saves]\ndir=saves\nformat=xbox360\nname_setting=player_name\n"
                         "[setting.player_name]\nlabel=Keeper\ndefault=Keeper\nenv=P\n")))
        << w.window().error();
    w.ShowSaves();
    w.Select(0);
    w.Key(w.list(), VK_F2);
    w.TypeLabel(L"Mara");
    w.window().Pump();
    EXPECT_EQ(w.window().Status(), L"Could not write " + w.folder().PathOf(L"gone\\launcher.user.ini") +
                                       L": " + SystemErrorText(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(w.Cell(0, 0), L"Keeper");
    EXPECT_EQ(TextOf(w.window().Child(1000)), L"Keeper") << "the setting's box keeps the stored name";
    w.window().Command(119);
    EXPECT_EQ(w.Cell(0, 0), L"Keeper") << "and so does the next listing";
}

TEST(WindowSavesPage, DeleteAsksFirstWithNoAsTheDefault) {
    SavesWindow w;
    w.saves().AddFile(w.saves().AddXboxSave(L"keep") + L"\\SaveMeta.xbx", SaveMetaUtf8("Name=Keep me\n"));
    ASSERT_TRUE(w.Open("format=xbox\n")) << w.window().error();
    w.Select(0);
    SetWindowTextW(GetWindow(w.window().Child(102), GW_HWNDPREV), L"before");
    MessageBoxAnswerer answerer(kTitle, IDNO);
    w.Key(w.list(), VK_DELETE);
    EXPECT_EQ(answerer.text(),
              L"Delete the save \"Keep me\"?\n\nIt goes to the Recycle Bin, where you can restore it from.");
    EXPECT_EQ(answerer.default_button(), IDNO);
    EXPECT_TRUE(PathExists(w.saves().folder() + L"\\keep\\SaveMeta.xbx"));
    EXPECT_EQ(w.Count(), 1);
    EXPECT_TRUE(w.Enabled(121)) << "no refresh: the selection stays";
    EXPECT_EQ(w.window().Status(), L"before");
}

TEST(WindowSavesPage, DeletesAnXbox360SaveAndItsHeaderToTheRecycleBin) {
    SavesWindow w;
    const std::wstring name = UniqueSaveName(L"BIN");
    TrashCleaner cleaner({name, name + L".header"});
    w.saves().AddFile(w.saves().AddXbox360Save(name) + L"\\data.bin", 123);
    w.saves().AddFile(w.saves().HeaderPath(name), HeaderBytes(L"To the bin"));
    w.saves().AddXbox360Save(L"OTHER");
    ASSERT_TRUE(w.Open("format=xbox360\n")) << w.window().error();
    const int item = w.Find(L"To the bin");
    ASSERT_GE(item, 0);
    w.Select(item);
    MessageBoxAnswerer answerer(kTitle, IDYES);
    w.window().Command(121);
    EXPECT_EQ(
        answerer.text(),
        L"Delete the save \"To the bin\"?\n\nIt goes to the Recycle Bin, where you can restore it from.");
    EXPECT_EQ(w.window().Status(), L"Deleted \"To the bin\" (it is in the Recycle Bin)");
    EXPECT_EQ(w.Count(), 1);
    EXPECT_EQ(w.Find(L"To the bin"), -1);
    EXPECT_FALSE(PathExists(w.saves().folder() + L"\\00000001\\" + name));
    EXPECT_FALSE(PathExists(w.saves().HeaderPath(name)));
    const std::wstring trash = WineTrashFolder();
    EXPECT_EQ(FileBytes(trash + L"\\files\\" + name + L"\\data.bin").size(), 123u);
    EXPECT_EQ(FileBytes(trash + L"\\files\\" + name + L".header"), HeaderBytes(L"To the bin"));
}

bool NoRecycleBin(const std::wstring&) {
    return false;
}

TEST(WindowSavesPage, WithoutARecycleBinTheQuestionAndTheStatusSaySoForGood) {
    SavesWindow w;
    const std::wstring name = UniqueSaveName(L"NOBIN");
    TrashCleaner cleaner({name, name + L".header"});
    w.saves().AddFile(w.saves().AddXbox360Save(name) + L"\\data.bin", 50);
    w.saves().AddFile(w.saves().HeaderPath(name), HeaderBytes(L"No bin"));
    ASSERT_TRUE(w.Open("format=xbox360\n")) << w.window().error();
    w.window().state().recycle_bin_probe = NoRecycleBin;
    w.Select(0);
    {
        MessageBoxAnswerer answerer(kTitle, IDNO);
        w.window().Command(121);
        EXPECT_EQ(answerer.text(),
                  L"Delete the save \"No bin\" for good?\n\nIts drive has no Recycle Bin, so it "
                  L"cannot be restored afterwards.");
        EXPECT_EQ(answerer.default_button(), IDNO);
        EXPECT_TRUE(PathExists(w.saves().HeaderPath(name)));
    }
    {
        MessageBoxAnswerer answerer(kTitle, IDYES);
        w.window().Command(121);
        EXPECT_NE(answerer.text(), L"<no message box>");
    }
    EXPECT_EQ(w.window().Status(), L"Deleted \"No bin\" for good (its drive has no Recycle Bin)");
    EXPECT_EQ(w.Count(), 0);
    EXPECT_FALSE(PathExists(w.saves().folder() + L"\\00000001\\" + name));
    EXPECT_FALSE(PathExists(w.saves().HeaderPath(name)));
    EXPECT_FALSE(PathExists(WineTrashFolder() + L"\\files\\" + name)) << "not in the bin: gone";
}

// "keep." is a save of its own beside "keep", though the usual path rules read both names alike.
TEST(WindowSavesPage, ASaveInAFolderEndingInADotIsListedAndDeletedAsItself) {
    SavesWindow w;
    const std::uint64_t early = FileTimeOfDay(2024, 3, 1), late = FileTimeOfDay(2024, 6, 1);
    const std::wstring keep = w.saves().AddXboxSave(L"keep");
    w.saves().AddFile(keep + L"\\SaveMeta.xbx", SaveMetaUtf8("Name=Kept\n"), early);
    w.saves().AddFile(w.saves().AddXboxSave(L"keep.") + L"\\SaveMeta.xbx", SaveMetaUtf8("Name=Dotted\n"),
                      late);
    w.saves().AddFile(w.saves().folder() + L"\\keep.\\progress.dat", 2000000, late);
    ASSERT_TRUE(w.Open("format=xbox\n")) << w.window().error();
    ASSERT_EQ(w.Count(), 2);
    EXPECT_EQ(w.Row(0), (std::vector<std::wstring>{L"Dotted", SaveTimeText(late), L"1.9 MB"}));
    EXPECT_EQ(w.Row(1), (std::vector<std::wstring>{L"Kept", SaveTimeText(early), L"1 KB"}));

    w.Select(0);
    EXPECT_EQ(
        w.DeleteWithoutRecycleBin(IDYES),
        L"Delete the save \"Dotted\" for good?\n\nIts drive has no Recycle Bin, so it cannot be restored "
        L"afterwards.");
    EXPECT_EQ(w.window().Status(), L"Deleted \"Dotted\" for good (its drive has no Recycle Bin)");
    ASSERT_EQ(w.Count(), 1);
    EXPECT_EQ(w.Cell(0, 0), L"Kept");
    EXPECT_EQ(FileBytes(keep + L"\\SaveMeta.xbx"), SaveMetaUtf8("Name=Kept\n"));
    EXPECT_FALSE(PathExists(w.saves().folder() + L"\\keep."));
}

}  // namespace
