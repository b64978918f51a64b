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
    // The list comes newest first and the two saves are made moments apart, so the entry is picked
    // by name and not by position.
    const SaveEntry& e = found[0].folder_name == name ? found[0] : found[1];
    ASSERT_EQ(e.folder_name, name);
    ASSERT_TRUE(DriveHasRecycleBin(e.folder_path)) << "Wine answers yes for every drive";

    // The header lands in the trash as an item of its own, so both names are given. Declared
    // before the delete, the cleaner is also destroyed when a later ASSERT leaves the test early.
    TrashCleaner cleaner({name, name + L".header"});
    std::wstring error;
    ASSERT_TRUE(DeleteSaveFiles(nullptr, e, DeleteMode::ToRecycleBin, error)) << error.size();
    EXPECT_FALSE(PathExists(e.folder_path));
    EXPECT_FALSE(PathExists(e.header_path));
    // The neighbour's header lies in the same Headers folder, so this shows that one header was
    // taken and not the folder.
    EXPECT_TRUE(PathExists(saves.HeaderPath(L"KEEP")));

    const std::wstring trash = WineTrashFolder();
    ASSERT_FALSE(trash.empty());
    // The 300 bytes are those written to data.bin above: the folder arrives with its content, not
    // as an empty shell.
    EXPECT_EQ(FileBytes(trash + L"\\files\\" + name + L"\\data.bin").size(), 300u)
        << "the folder is in the trash";
    EXPECT_EQ(FileBytes(trash + L"\\files\\" + name + L".header"), HeaderBytes(L"Goes to the bin"))
        << "the header is in the trash";
    // The trash keeps a .trashinfo file beside each item with the path it came from. Without it
    // the files would be there, but nothing could tell where to put them back.
    EXPECT_TRUE(PathExists(trash + L"\\info\\" + name + L".trashinfo")) << "and can be restored from there";
}

// What the bin's count says before and after the shell's operation: the bin's own count, or a
// stand-in's. Under Wine the bin always takes the save; the shell destroying it after its own
// too-large warning (Windows) is the count that did not grow.
struct BinAnswer {
    // Becomes the last part of the test's name, so it has to be unique in the table and may hold
    // only letters and digits.
    const char* label;
    long long before, after;  // what the stand-in answers; for the bin's own count, what it must say
    DeletedTo deleted_to;
    const wchar_t* status;
    // True passes the real CountInRecycleBin to the delete, and before and after are then compared
    // with what it says. False passes Count, which plays them back.
    bool own_count = false;
};

// Lends the delete a count function whose answers come from the test parameter. The function has
// to be static to be passed as a plain function pointer, so its counter is static too.
class DeleteToTheBin : public testing::TestWithParam<BinAnswer> {
protected:
    // Shared by all cases run in the same process, so the test body sets it back to 0. Left at 2
    // from an earlier case, the first question would already get the after value.
    static inline int calls = 0;
    static long long Count(const std::wstring&) {
        // The first call answers before and each later one after. With 2 and 3 the delete hears 2
        // ahead of the shell's operation and 3 behind it.
        return calls++ == 0 ? GetParam().before : GetParam().after;
    }
};

TEST_P(DeleteToTheBin, SaysWhereTheSaveWent) {
    IniTempFolder temp;
    SaveFolderFixture saves(temp.PathOf(L"saves"));
    // The real count goes by name, so a name used by an earlier run could already be in the bin
    // and spoil the expected 0.
    const std::wstring name = UniqueSaveName(L"WHERE");
    saves.AddFile(saves.AddXboxSave(name) + L"\\data.bin", 10);
    const SaveEntry e = FindSaves(L"xbox", saves.folder(), L"").at(0);
    TrashCleaner cleaner({name});
    calls = 0;
    const bool own = GetParam().own_count;
    if (own) {
        // Asked directly ahead of the delete to prove the starting point: no item of this name is
        // in the bin yet, so the 1 afterwards can only be this save.
        EXPECT_EQ(CountInRecycleBin(name), GetParam().before);
    }
    std::wstring error;
    DeletedTo deleted_to = DeletedTo::Unknown;
    // The delete must call the count both before and after the shell's operation, since success
    // alone does not tell whether the bin kept the save. It returns true in every row of the
    // table; only deleted_to differs.
    ASSERT_TRUE(DeleteSaveFiles(nullptr, e, DeleteMode::ToRecycleBin, error, &deleted_to,
                                own ? CountInRecycleBin : Count));
    if (own) {
        EXPECT_EQ(CountInRecycleBin(name), GetParam().after);
    }
    EXPECT_EQ(deleted_to, GetParam().deleted_to);
    // The status is worded from the mode asked for and the place reported, so the user reads what
    // happened and not merely what was requested.
    EXPECT_EQ(DeletedStatus(L"Harbour", DeleteMode::ToRecycleBin, deleted_to), GetParam().status);
}

// Growth means the bin has the save: 2 to 3 gives RecycleBin, while 2 to 2 and 2 to 1 give
// Nowhere. A negative count means it could not be read and has to be ruled out before comparing:
// -1 to 1 would otherwise pass for growth, and 0 to -1 for a save destroyed. Both give Unknown.
INSTANTIATE_TEST_SUITE_P(
    Counts, DeleteToTheBin,
    testing::Values(BinAnswer{"TheBinsOwnCount", 0, 1, DeletedTo::RecycleBin,
                              L"Deleted \"Harbour\" (it is in the Recycle Bin)", true},
                    BinAnswer{"OneMore", 2, 3, DeletedTo::RecycleBin,
                              L"Deleted \"Harbour\" (it is in the Recycle Bin)"},
                    BinAnswer{"NoneMore", 2, 2, DeletedTo::Nowhere,
                              L"Deleted \"Harbour\" for good (the Recycle Bin could not take it)"},
                    BinAnswer{"FewerAfter", 2, 1, DeletedTo::Nowhere,
                              L"Deleted \"Harbour\" for good (the Recycle Bin could not take it)"},
                    BinAnswer{"UnreadableBefore", -1, 1, DeletedTo::Unknown,
                              L"Deleted \"Harbour\" (the Recycle Bin could not be looked into for it)"},
                    BinAnswer{"UnreadableAfter", 0, -1, DeletedTo::Unknown,
                              L"Deleted \"Harbour\" (the Recycle Bin could not be looked into for it)"}),
    [](const testing::TestParamInfo<BinAnswer>& info) { return info.param.label; });

// Nowhere alone does not settle the wording. With ToRecycleBin it reads as a bin that could not
// take the save, and with ForGood as a drive that has none.
TEST(DeleteSaveFiles, ForGoodOnRequestSaysTheDriveHasNoBin) {
    EXPECT_EQ(DeletedStatus(L"Harbour", DeleteMode::ForGood, DeletedTo::Nowhere),
              L"Deleted \"Harbour\" for good (its drive has no Recycle Bin)");
}

// An Xbox 360 entry carries a header path even when no such file was written, so the delete is
// handed a path that does not exist. That must not count as a failure or keep the folder from
// going.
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
    // The unique name gives this check its weight: nothing from another run can be found under it,
    // so an item here could only come from this delete.
    EXPECT_FALSE(PathExists(WineTrashFolder() + L"\\files\\" + name));
}

// The permanent delete has to empty folders from the bottom up, as Windows removes only empty
// ones, and has to get past the read-only attribute, which makes a plain DeleteFile fail with
// access denied.
TEST(DeleteSaveFiles, ForGoodTakesReadOnlyFilesAndNestedFolders) {
    IniTempFolder temp;
    SaveFolderFixture saves(temp.PathOf(L"saves"));
    const std::wstring save = saves.AddXbox360Save(L"NESTED");
    const std::wstring locked = saves.AddFile(save + L"\\a\\b\\read-only.bin", 20);
    saves.AddFile(save + L"\\a\\plain.bin", 30);
    // The helper is given a path inside the save, which makes an empty sub-folder there. A delete
    // that only walked the files would leave it behind and then fail on its parent.
    saves.AddXbox360Save(L"NESTED\\empty");
    saves.AddFile(saves.HeaderPath(L"NESTED"), HeaderBytes(L"Nested"));
    ASSERT_TRUE(SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY));
    const SaveEntry e = FindSaves(L"xbox360", saves.folder(), L"").at(0);
    std::wstring error;
    EXPECT_TRUE(DeleteSaveFiles(nullptr, e, DeleteMode::ForGood, error)) << error.size();
    EXPECT_FALSE(PathExists(e.folder_path));
    EXPECT_FALSE(PathExists(e.header_path));
    EXPECT_TRUE(PathExists(saves.folder() + L"\\Headers\\00000001")) << "only the save's own files go";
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
        // Share mode 0 lets nobody else open the file, not even to delete it, as a running game
        // might. The inner scope drops the handle before the checks and before the temporary
        // folder is cleared away.
        OwnedHandle game(CreateFileW(data.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(game.Valid());
        EXPECT_FALSE(DeleteSaveFiles(nullptr, e, DeleteMode::ForGood, error));
    }
    // The message names the save's folder and not the file that was held, and the caller shows it
    // as it stands, line breaks included.
    EXPECT_EQ(error, L"Could not delete\n" + e.folder_path +
                         L"\n\nIs the game still running, or a file in it open?");
    EXPECT_TRUE(PathExists(e.folder_path));
    EXPECT_TRUE(PathExists(data));
}

// The entry is filled in by hand because FindSaves would not list a folder that was never made. It
// stands for a save removed after the list was read; the error is the same as for a locked one.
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

// A save folder holding a link to a folder outside the saves. Neither delete may ever remove
// what the link points to. The bin takes the save whole (links moved as links); the permanent
// delete removes a link as a link where the system can open a link itself, and otherwise (Wine
// opens what a link points to) leaves the link and says the save could not be deleted.
struct LinkCase {
    const char* label;
    const wchar_t* link;  // inside the save folder; empty: the save folder itself is the link
    // A folder with something in it cannot be removed by a plain remove call, which would hide a
    // delete that went through the link. An empty one gives no such protection, so it has cases of
    // its own.
    bool empty_target;
    DeleteMode mode;
    // Needs empty_target to be false, because the link is then made to gold.bin, which exists only
    // in a filled target.
    bool to_file = false;  // a link to the file in the folder outside
};

class DeleteSaveWithLink : public testing::TestWithParam<LinkCase> {};

// Whether the permanent delete succeeds depends on the system, so the test does not fix the result
// for it. It demands what must hold either way: the target stays, the result agrees with the disk,
// and a refusal gives its reason.
TEST_P(DeleteSaveWithLink, NeverRemovesWhatTheLinkPointsTo) {
    const LinkCase& c = GetParam();
    IniTempFolder temp;
    SaveFolderFixture saves(temp.PathOf(L"saves"));
    const std::wstring outside = temp.MakeFolder(L"outside\\treasure");
    const std::wstring kept = c.empty_target ? std::wstring() : saves.AddFile(outside + L"\\gold.bin", 77);
    const std::wstring name = UniqueSaveName(L"LINKED");
    TrashCleaner cleaner({name});
    // With no link path the save's own folder is the link, so nothing may be written into it:
    // SaveMeta.xbx would land in the folder outside.
    if (std::wstring(c.link).empty()) {
        ASSERT_TRUE(MakeLink(saves.folder() + L"\\" + name, outside, true));
    } else {
        const std::wstring save = saves.AddXboxSave(name);
        saves.AddFile(save + L"\\SaveMeta.xbx", SaveMetaUtf8("Name=Linked\n"));
        saves.AddFile(save + L"\\sub\\own.bin", 5);
        // Makes the empty folder sub\deeper, since the folder a link is placed in has to exist
        // before the link can be made.
        saves.AddXboxSave(name + L"\\sub\\deeper");
        ASSERT_TRUE(c.to_file ? MakeLink(save + L"\\" + c.link, kept, false)
                              : MakeLink(save + L"\\" + c.link, outside, true));
    }
    const std::vector<SaveEntry> found = FindSaves(L"xbox", saves.folder(), L"");
    // Holds for a save that is itself a link as well: it is still listed, so it can also be chosen
    // for deletion.
    ASSERT_EQ(found.size(), 1u);
    if (!std::wstring(c.link).empty() && !c.to_file) {
        // SaveMeta.xbx has 12 bytes (Name=Linked and a line feed) and own.bin has 5, together 17.
        // Following the link would add the 77 of gold.bin and give 94.
        EXPECT_EQ(found[0].size, 17u) << "the link's folder is not counted";
    }

    std::wstring error;
    const bool deleted = DeleteSaveFiles(nullptr, found[0], c.mode, error);
    EXPECT_TRUE(PathExists(outside)) << "the folder the link points to stays";
    if (!c.empty_target) {
        EXPECT_EQ(FileBytes(kept).size(), 77u) << "and so does everything in it";
    }
    // True with the folder still there would tell the user a save is gone that is not; false with
    // it gone would report a failure that did not happen.
    EXPECT_EQ(deleted, !PathExists(found[0].folder_path)) << "deleted exactly when the save is gone";
    if (c.mode == DeleteMode::ToRecycleBin) {
        EXPECT_TRUE(deleted) << "the bin takes the save whole";
    }
    if (!deleted) {
        // A different text from the one for a locked save: closing the game would not help here,
        // so it does not suggest that.
        EXPECT_EQ(error, L"Could not delete\n" + found[0].folder_path +
                             L"\n\nIt holds a link that cannot be removed here without what it points to, so "
                             L"the link and what it points to were left as they are.");
    }
    // A refused delete leaves the save and its link on disk. They are cleared here, while the
    // temporary folder and its target still exist.
    RemoveTreeExactly(found[0].folder_path);
}

// Links to folders and to a file, directly in the save, deeper down and as the save itself. The
// deeper one shows that each level is checked, not just the top.
INSTANTIATE_TEST_SUITE_P(
    Links, DeleteSaveWithLink,
    testing::Values(LinkCase{"ForGoodFolderLink", L"link", false, DeleteMode::ForGood},
                    LinkCase{"ForGoodLinkToAnEmptyFolder", L"link", true, DeleteMode::ForGood},
                    LinkCase{"ForGoodLinkDeeperDown", L"sub\\deeper\\link", false, DeleteMode::ForGood},
                    LinkCase{"ForGoodSaveIsALink", L"", false, DeleteMode::ForGood},
                    LinkCase{"ForGoodSaveIsALinkToAnEmptyFolder", L"", true, DeleteMode::ForGood},
                    LinkCase{"ForGoodFileLink", L"sub\\link.bin", false, DeleteMode::ForGood, true},
                    LinkCase{"RecycleBinFolderLink", L"link", false, DeleteMode::ToRecycleBin},
                    LinkCase{"RecycleBinFileLink", L"link.bin", false, DeleteMode::ToRecycleBin, true}),
    [](const testing::TestParamInfo<LinkCase>& info) { return info.param.label; });

}  // namespace
