// Deleting saves: folder and header together to the Recycle Bin (Wine's trash here), for good
// on request, and what a locked save gives.

#include <windows.h>

#include <gtest/gtest.h>

#include "base/handles_win.h"
#include "saves/delete_win.h"
#include "saves/discovery.h"
#include "support/ini_fixture.h"
#include "support/save_fixture.h"

namespace {

TEST(DeleteSaveFiles, Xbox360FolderAndHeaderGoToTheRecycleBinTogether) {
    IniTempFolder temp;
    SaveFolderFixture saves(temp.PathOf(L"saves"));
    const std::wstring name = UniqueSaveName(L"CORVANE360");
    saves.AddFile(saves.AddXbox360Save(name) + L"\\data.bin", 300);
    saves.AddFile(saves.HeaderPath(name), HeaderBytes(L"Goes to the bin"));
    saves.AddXbox360Save(L"KEEP");
    saves.AddFile(saves.HeaderPath(L"KEEP"), HeaderBytes(L"Stays"));
    const std::vector<SaveEntry> found = FindSaves(L"xbox360", saves.folder(), L"");
    ASSERT_EQ(found.size(), 2u);
    const SaveEntry& e = found[0].folder_name == name ? found[0] : found[1];
    ASSERT_EQ(e.folder_name, name);
    ASSERT_TRUE(DriveHasRecycleBin(e.folder_path)) << "Wine answers yes for every drive";

    TrashCleaner cleaner({name, name + L".header"});
    std::wstring error;
    ASSERT_TRUE(DeleteSaveFiles(nullptr, e, DeleteMode::ToRecycleBin, error)) << error.size();
    EXPECT_FALSE(PathExists(e.folder_path));
    EXPECT_FALSE(PathExists(e.header_path));
    EXPECT_TRUE(PathExists(saves.HeaderPath(L"KEEP")));

    const std::wstring trash = WineTrashFolder();
    ASSERT_FALSE(trash.empty());
    EXPECT_EQ(FileBytes(trash + L"\\files\\" + name + L"\\data.bin").size(), 300u)
        << "the folder is in the trash";
    EXPECT_EQ(FileBytes(trash + L"\\files\\" + name + L".header"), HeaderBytes(L"Goes to the bin"))
        << "the header is in the trash";
    EXPECT_TRUE(PathExists(trash + L"\\info\\" + name + L".trashinfo")) << "and can be restored from there";
}

TEST(DeleteSaveFiles, AMissingHeaderDoesNotStopTheFolder) {
    IniTempFolder temp;
    SaveFolderFixture saves(temp.PathOf(L"saves"));
    const std::wstring name = UniqueSaveName(L"NOHEADER");
    saves.AddFile(saves.AddXbox360Save(name) + L"\\data.bin", 10);
    const SaveEntry e = FindSaves(L"xbox360", saves.folder(), L"").at(0);
    TrashCleaner cleaner({name});
    std::wstring error;
    EXPECT_TRUE(DeleteSaveFiles(nullptr, e, DeleteMode::ToRecycleBin, error));
    EXPECT_FALSE(PathExists(e.folder_path));
}

TEST(DeleteSaveFiles, ForGoodLeavesNothingInTheTrash) {
    IniTempFolder temp;
    SaveFolderFixture saves(temp.PathOf(L"saves"));
    const std::wstring name = UniqueSaveName(L"FORGOOD");
    saves.AddFile(saves.AddXboxSave(name) + L"\\SaveMeta.xbx", SaveMetaUtf8("Name=Gone\n"));
    const SaveEntry e = FindSaves(L"xbox", saves.folder(), L"").at(0);
    TrashCleaner cleaner({name});
    std::wstring error;
    EXPECT_TRUE(DeleteSaveFiles(nullptr, e, DeleteMode::ForGood, error));
    EXPECT_FALSE(PathExists(e.folder_path));
    EXPECT_FALSE(PathExists(WineTrashFolder() + L"\\files\\" + name));
}

// Wine's trash is a plain rename on the Linux side, which no open file stops: the lock is shown
// with the permanent delete, which honours it.
TEST(DeleteSaveFiles, ALockedSaveIsReported) {
    IniTempFolder temp;
    SaveFolderFixture saves(temp.PathOf(L"saves"));
    const std::wstring name = UniqueSaveName(L"LOCKED");
    const std::wstring data = saves.AddFile(saves.AddXboxSave(name) + L"\\progress.dat", 50);
    const SaveEntry e = FindSaves(L"xbox", saves.folder(), L"").at(0);
    TrashCleaner cleaner({name});
    std::wstring error;
    {
        OwnedHandle game(CreateFileW(data.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(game.Valid());
        EXPECT_FALSE(DeleteSaveFiles(nullptr, e, DeleteMode::ForGood, error));
    }
    EXPECT_EQ(error, L"Could not delete\n" + e.folder_path +
                         L"\n\nIs the game still running, or a file in it open?");
    EXPECT_TRUE(PathExists(e.folder_path));
    EXPECT_TRUE(PathExists(data));
}

TEST(DeleteSaveFiles, ASaveThatIsNoLongerThereIsReported) {
    IniTempFolder temp;
    SaveFolderFixture saves(temp.PathOf(L"saves"));
    SaveEntry e;
    e.folder_name = L"gone";
    e.folder_path = saves.folder() + L"\\gone";
    std::wstring error;
    EXPECT_FALSE(DeleteSaveFiles(nullptr, e, DeleteMode::ToRecycleBin, error));
    EXPECT_EQ(error, L"Could not delete\n" + e.folder_path +
                         L"\n\nIs the game still running, or a file in it open?");
}

}  // namespace
