// Saves whose folder names the usual path rules would change ("keep." and "keep " read as
// "keep"): every operation acts on exactly the save listed, beside a save named "keep".

#include <windows.h>

#include <gtest/gtest.h>

#include "manifest/manifest.h"
#include "saves/delete_win.h"
#include "saves/discovery.h"
#include "saves/rename.h"
#include "support/ini_fixture.h"
#include "support/save_fixture.h"

namespace {

// Puts a save with an odd name beside one named "keep" and runs listing, renaming and both deletes
// on the odd one, each time checking that "keep" is as it was. SetUp makes the pair afresh for
// each test and stores the listing in found_, from which the tests take their entry. The two saves
// differ in name, size and time, so a mix-up shows in whatever is compared. The format in the
// parameter chooses the layout, and the helpers hide that difference from most of the tests.
struct OddName {
    const char* label;
    const wchar_t* folder;
    const char* format;
};

class SavesWithOddNames : public testing::TestWithParam<OddName> {
protected:
    SavesWithOddNames() : saves_(temp_.PathOf(L"saves")) {}
    // Runs before the members are destroyed, so the odd folders are gone when temp_ is torn down.
    // An ordinary removal would read "keep." as "keep" and never reach the odd one.
    ~SavesWithOddNames() override { RemoveTreeExactly(saves_.folder()); }

    // The format is a plain char pointer. Comparing it directly with a literal would compare
    // addresses, so it is turned into a string first.
    bool Xbox360() const { return std::string(GetParam().format) == "xbox360"; }
    // A save with its own name, size and time: 1,000 bytes on 2024-03-01 for "keep", 5,000
    // bytes on 2024-06-01 for the odd one.
    void AddSave(const std::wstring& folder, const std::wstring& name, std::uint64_t size,
                 std::uint64_t time) {
        if (Xbox360()) {
            saves_.AddFile(saves_.AddXbox360Save(folder) + L"\\data.bin", size, time);
            // The header gets the same time as the data, and its bytes are outside the save's
            // size.
            saves_.AddFile(saves_.HeaderPath(folder), HeaderBytes(name), time);
        } else {
            const std::wstring path = saves_.AddXboxSave(folder);
            saves_.AddFile(path + L"\\data.bin", size, time);
            // Copies each wide character into one byte, which is right only for ASCII names such
            // as "Kept" and "Odd".
            const std::string meta = "Name=" + std::string(name.begin(), name.end()) + "\n";
            saves_.AddFile(path + L"\\SaveMeta.xbx", SaveMetaUtf8(meta), time);
        }
    }
    // "keep" is made first. If the odd name were shortened on the way to disk, the second call
    // would write into the first save, and the listing would hold one entry instead of two.
    void SetUp() override {
        AddSave(L"keep", L"Kept", 1000, FileTimeOfDay(2024, 3, 1));
        AddSave(GetParam().folder, L"Odd", 5000, FileTimeOfDay(2024, 6, 1));
        found_ = FindSaves(GetParam().format == std::string("xbox360") ? L"xbox360" : L"xbox",
                           saves_.folder(), L"");
    }
    // The pointer leads into found_, which is filled once in SetUp, so it stays good for the whole
    // test. Null means the name was not listed exactly as given.
    const SaveEntry* Found(const std::wstring& folder) const {
        for (const SaveEntry& e : found_)
            if (e.folder_name == folder)
                return &e;
        return nullptr;
    }
    std::wstring NameFile(const std::wstring& folder) const {
        return Xbox360() ? saves_.HeaderPath(folder) : saves_.folder() + L"\\" + folder + L"\\SaveMeta.xbx";
    }
    // "keep" exactly as made.
    void ExpectKeepUntouched() const {
        // Checks the data by size and the name file byte for byte. The odd save has 5,000 bytes
        // and another name, so having been written over by it would show in both.
        const std::wstring data =
            (Xbox360() ? saves_.folder() + L"\\00000001" : saves_.folder()) + L"\\keep\\data.bin";
        EXPECT_EQ(FileBytes(data).size(), 1000u);
        if (Xbox360()) {
            EXPECT_EQ(FileBytes(saves_.HeaderPath(L"keep")), HeaderBytes(L"Kept"));
        } else {
            EXPECT_EQ(FileBytes(NameFile(L"keep")), SaveMetaUtf8("Name=Kept\n"));
        }
    }

    // The order of these members matters: saves_ is built from a path in temp_, so temp_ has to
    // come first, and it is then also destroyed after saves_.
    IniTempFolder temp_;
    SaveFolderFixture saves_;
    std::vector<SaveEntry> found_;
};

TEST_P(SavesWithOddNames, TheListShowsEachSavesOwnNameSizeAndTime) {
    ASSERT_EQ(found_.size(), 2u);
    const SaveEntry* odd = Found(GetParam().folder);
    const SaveEntry* keep = Found(L"keep");
    ASSERT_NE(odd, nullptr);
    ASSERT_NE(keep, nullptr);
    EXPECT_EQ(odd->display_name, L"Odd");
    // In the Xbox layout SaveMeta.xbx lies inside the save and counts: "Name=Odd" and a line feed
    // make 9 bytes, 5,009 in all. For "keep" it is 10 bytes and 1,010.
    EXPECT_EQ(odd->size, 5000u + (Xbox360() ? 0u : 9u));
    EXPECT_EQ(odd->last_saved, FileTimeOfDay(2024, 6, 1));
    EXPECT_EQ(keep->display_name, L"Kept");
    EXPECT_EQ(keep->size, 1000u + (Xbox360() ? 0u : 10u));
    EXPECT_EQ(keep->last_saved, FileTimeOfDay(2024, 3, 1));
}

TEST_P(SavesWithOddNames, RenameWritesTheSavesOwnNameFile) {
    const SaveEntry* found = Found(GetParam().folder);
    ASSERT_NE(found, nullptr);
    // A copy is renamed, so found_ remains as SetUp read it.
    SaveEntry odd = *found;
    Manifest manifest;
    manifest.saves.format = Xbox360() ? L"xbox360" : L"xbox";
    const RenameResult result = RenameSaveEntry(manifest, odd, L"Renamed");
    EXPECT_EQ(result.outcome, RenameOutcome::SaveRenamed) << result.message;
    // Reads the folder again, so the new name has to come from the file on disk and not from the
    // entry that was passed in.
    const std::vector<SaveEntry> again = FindSaves(manifest.saves.format, saves_.folder(), L"");
    ASSERT_EQ(again.size(), 2u);
    for (const SaveEntry& e : again)
        EXPECT_EQ(e.display_name, e.folder_name == L"keep" ? L"Kept" : L"Renamed");
    ExpectKeepUntouched();
    // Looks for leftover temporary files in the folder that holds the name file: the shared
    // Headers folder for Xbox 360, the save's own folder otherwise.
    EXPECT_TRUE(
        FilesMatching(saves_.folder() + L"\\" + (Xbox360() ? L"Headers\\00000001" : GetParam().folder),
                      L"*.tmp")
            .empty());
}

TEST_P(SavesWithOddNames, TheRecycleBinIsRefusedAndNothingIsTouched) {
    const SaveEntry* odd = Found(GetParam().folder);
    ASSERT_NE(odd, nullptr);
    // Covers the names under which a wrong delete could have reached the trash, "keep" and its
    // header among them.
    TrashCleaner cleaner({L"keep", GetParam().folder, L"keep.header"});
    std::wstring error;
    EXPECT_FALSE(DeleteSaveFiles(nullptr, *odd, DeleteMode::ToRecycleBin, error));
    // Begins with "Did not delete" and not "Could not delete": the request is turned down before
    // anything is tried, so folder, data and header must all still be there.
    EXPECT_EQ(error, L"Did not delete\n" + odd->folder_path +
                         L"\n\nThe Recycle Bin cannot take a name that ends in a dot or a space, or is a "
                         L"device name: it would act on another one. Nothing was deleted.");
    EXPECT_TRUE(PathExists(odd->folder_path + L"\\data.bin"));
    if (Xbox360()) {
        EXPECT_EQ(FileBytes(odd->header_path), HeaderBytes(L"Odd"));
    }
    ExpectKeepUntouched();
}

// Unlike the bin, the permanent delete can take these names, but only by using the path exactly as
// listed. With the ending dropped it would remove "keep" and leave the odd save.
TEST_P(SavesWithOddNames, ForGoodRemovesExactlyThatSave) {
    const SaveEntry* odd = Found(GetParam().folder);
    ASSERT_NE(odd, nullptr);
    std::wstring error;
    EXPECT_TRUE(DeleteSaveFiles(nullptr, *odd, DeleteMode::ForGood, error)) << error.size();
    EXPECT_FALSE(PathExists(odd->folder_path));
    if (Xbox360()) {
        EXPECT_FALSE(PathExists(odd->header_path));
    }
    ExpectKeepUntouched();
    // A fresh listing confirms it from the other side: one save is left, and it is "keep".
    const std::vector<SaveEntry> left = FindSaves(Xbox360() ? L"xbox360" : L"xbox", saves_.folder(), L"");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].folder_name, L"keep");
}

// Three endings in each of the two layouts make six cases. In "keep. " both the space and the dot
// would be dropped, so it too would turn into "keep".
INSTANTIATE_TEST_SUITE_P(Names, SavesWithOddNames,
                         testing::Values(OddName{"TrailingDotXbox", L"keep.", "xbox"},
                                         OddName{"TrailingSpaceXbox", L"keep ", "xbox"},
                                         OddName{"DotAndSpaceXbox", L"keep. ", "xbox"},
                                         OddName{"TrailingDotXbox360", L"keep.", "xbox360"},
                                         OddName{"TrailingSpaceXbox360", L"keep ", "xbox360"},
                                         OddName{"DotAndSpaceXbox360", L"keep. ", "xbox360"}),
                         [](const testing::TestParamInfo<OddName>& info) { return info.param.label; });

}  // namespace
