// Finding saves in both layouts: names, fallbacks, the profile name, order, sizes and times,
// and the texts the Saves page shows for them.

#include <windows.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "base/handles_win.h"
#include "saves/discovery.h"
#include "support/ini_fixture.h"
#include "support/save_fixture.h"

namespace {

// Lays out save folders with known names, sizes and times, runs FindSaves on them and compares the
// entries field by field. In both layouts the shown name is settled in steps: the profile name if
// there is one, then the save's own name file, then the folder name. The remaining tests take the
// parts on their own: the size limit and sharing when a name file is read, and the size, time and
// note texts. Find looks an entry up by folder name, so that the layout tests do not depend on the
// order of the list.
const SaveEntry* Find(const std::vector<SaveEntry>& saves, const std::wstring& folder) {
    for (const SaveEntry& e : saves)
        if (e.folder_name == folder)
            return &e;
    // Null tells that the folder was not listed. A pointer that is returned points into the
    // caller's vector and is good only as long as that vector is.
    return nullptr;
}

TEST(FindSaves, XboxLayoutNamesAndFallbacks) {
    IniTempFolder temp;
    SaveFolderFixture saves(temp.PathOf(L"saves"));
    const struct {
        const wchar_t* folder;
        std::vector<std::uint8_t> meta;  // empty: no SaveMeta.xbx
        // Kept apart from the bytes because no bytes can mean two things: with true an empty
        // SaveMeta.xbx is written, with false there is no file at all. Both fall back to the
        // folder name.
        bool write_meta;
        // The folder name is expected wherever the file yields no usable name: the key has a space
        // in front, the value is blank after trimming, or the file is empty or absent. "  Cliffs
        // \t" loses its blanks on both sides.
        const wchar_t* shown;
    } cases[] = {
        {L"utf16", SaveMetaUtf16({L"Level=2", L"Name=Harbour at dusk"}), true, L"Harbour at dusk"},
        {L"utf8", SaveMetaUtf8("Level=2\nName=Harbour at dusk\n"), true, L"Harbour at dusk"},
        {L"capitals", SaveMetaUtf8("NAME=Loud\n"), true, L"Loud"},
        {L"spaced", SaveMetaUtf8(" Name=Not a name\n"), true, L"spaced"},
        {L"empty-file", {}, true, L"empty-file"},
        {L"blank-name", SaveMetaUtf8("Name=   \n"), true, L"blank-name"},
        {L"trimmed", SaveMetaUtf16({L"Name=  Cliffs \t"}), true, L"Cliffs"},
        {L"no-meta", {}, false, L"no-meta"},
    };
    for (const auto& c : cases) {
        const std::wstring folder = saves.AddXboxSave(c.folder);
        if (c.write_meta)
            saves.AddFile(folder + L"\\SaveMeta.xbx", c.meta);
    }
    saves.AddFile(saves.folder() + L"\\loose-file.dat", 10);  // not a save

    const std::vector<SaveEntry> found = FindSaves(L"xbox", saves.folder(), L"");
    // Each case is looked up below, so an equal count also proves that nothing else was listed,
    // such as the loose file.
    ASSERT_EQ(found.size(), std::size(cases));
    for (const auto& c : cases) {
        const SaveEntry* e = Find(found, c.folder);
        ASSERT_NE(e, nullptr) << c.folder;
        EXPECT_EQ(e->display_name, c.shown) << c.folder;
        EXPECT_EQ(e->folder_path, saves.folder() + L"\\" + c.folder);
        // In this layout the name is in a file inside the save, so there is no second path for a
        // rename or delete to deal with.
        EXPECT_TRUE(e->header_path.empty());
    }
}

// A header is read for a name only if it has at least 264 bytes: 8 in front and 128 units of 2
// bytes. The case with 264 fills all 128 units and is read without a closing zero; the one with
// 263 is a byte short and shows its folder name.
TEST(FindSaves, Xbox360LayoutReadsHeaders) {
    IniTempFolder temp;
    SaveFolderFixture saves(temp.PathOf(L"saves"));
    const struct {
        const wchar_t* folder;
        std::vector<std::uint8_t> header;
        bool write_header;
        std::wstring shown;
    } cases[] = {
        {L"AAAA0001", HeaderBytes(L"Lighthouse", 400), true, L"Lighthouse"},
        {L"AAAA0002", HeaderBytes(std::wstring(128, L'W'), 264), true, std::wstring(128, L'W')},
        {L"AAAA0003", HeaderBytes(L"Cut short", 263), true, L"AAAA0003"},
        {L"AAAA0004", HeaderBytes(L"  padded  ", 300), true, L"padded"},
        {L"AAAA0005", {}, false, L"AAAA0005"},
    };
    for (const auto& c : cases) {
        saves.AddFile(saves.AddXbox360Save(c.folder) + L"\\data.bin", 100);
        if (c.write_header)
            saves.AddFile(saves.HeaderPath(c.folder), c.header);
    }
    const std::vector<SaveEntry> found = FindSaves(L"xbox360", saves.folder(), L"");
    ASSERT_EQ(found.size(), std::size(cases)) << "the Headers folder is not a save";
    for (const auto& c : cases) {
        const SaveEntry* e = Find(found, c.folder);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->display_name, c.shown) << c.folder;
        EXPECT_EQ(e->folder_path, saves.folder() + L"\\00000001\\" + c.folder);
        // Filled in even for AAAA0005, which has no header file, so whoever uses the path must
        // cope with its absence.
        EXPECT_EQ(e->header_path, saves.HeaderPath(c.folder));
        EXPECT_EQ(e->size, 100u) << "the header is not part of the save's size";
    }
}

// The profile name wins over both kinds of name file and over the folder name. It is trimmed
// first, so " Keeper " shows as Keeper.
TEST(FindSaves, TheProfileNameNamesEverySave) {
    IniTempFolder temp;
    SaveFolderFixture saves(temp.PathOf(L"saves"));
    saves.AddFile(saves.AddXboxSave(L"one") + L"\\SaveMeta.xbx", SaveMetaUtf8("Name=First\n"));
    saves.AddXboxSave(L"two");
    SaveFolderFixture saves360(temp.PathOf(L"saves360"));
    saves360.AddXbox360Save(L"A1");
    saves360.AddFile(saves360.HeaderPath(L"A1"), HeaderBytes(L"Header name"));
    saves360.AddXbox360Save(L"A2");

    for (const SaveEntry& e : FindSaves(L"xbox", saves.folder(), L" Keeper "))
        EXPECT_EQ(e.display_name, L"Keeper") << e.folder_name;
    for (const SaveEntry& e : FindSaves(L"xbox360", saves360.folder(), L"Keeper"))
        EXPECT_EQ(e.display_name, L"Keeper") << e.folder_name;
    // Without a profile name the files speak again.
    EXPECT_EQ(Find(FindSaves(L"xbox", saves.folder(), L""), L"one")->display_name, L"First");
    // The pointer from Find points into the temporary list, which lives until the end of this
    // whole expression. Keeping the pointer for a later line would leave it dangling.
    EXPECT_EQ(Find(FindSaves(L"xbox360", saves360.folder(), L""), L"A1")->display_name, L"Header name");
}

// A save's time is that of its newest file at any depth. The wanted order, new, middle, old,
// empty, is neither the order of creation nor alphabetical in either direction, so it can only
// come from the times.
TEST(FindSaves, NewestFirstWithSizesAndTimesOfEveryFileInside) {
    IniTempFolder temp;
    SaveFolderFixture saves(temp.PathOf(L"saves"));
    const std::uint64_t day1 = FileTimeOfDay(2024, 3, 1), day2 = FileTimeOfDay(2024, 3, 2),
                        day3 = FileTimeOfDay(2024, 3, 3);
    const std::wstring old_save = saves.AddXboxSave(L"old");
    saves.AddFile(old_save + L"\\a.dat", 1000, day1);
    const std::wstring new_save = saves.AddXboxSave(L"new");
    saves.AddFile(new_save + L"\\a.dat", 1000, day1);
    // The one file of day 3 is two folders down. Looking only at the top level would give this
    // save day 1 and 1000 bytes and put it behind middle.
    saves.AddFile(new_save + L"\\deep\\er\\b.dat", 2000, day3);  // sub-folders count
    const std::wstring middle = saves.AddXboxSave(L"middle");
    saves.AddFile(middle + L"\\a.dat", 5, day2);
    saves.AddXboxSave(L"empty");

    const std::vector<SaveEntry> found = FindSaves(L"xbox", saves.folder(), L"");
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].folder_name, L"new");
    EXPECT_EQ(found[1].folder_name, L"middle");
    EXPECT_EQ(found[2].folder_name, L"old");
    EXPECT_EQ(found[3].folder_name, L"empty");
    EXPECT_EQ(found[0].size, 3000u);
    EXPECT_EQ(found[0].last_saved, day3);
    EXPECT_EQ(found[1].last_saved, day2);
    EXPECT_EQ(found[3].size, 0u);
    // With no file inside there is no time to take, so it stays 0, which also sorts the save
    // behind all dated ones.
    EXPECT_EQ(found[3].last_saved, 0u);
    // Sizes are never shown as 0 KB, and time 0 gives an empty text. Formatted as a date it would
    // read as the year 1601, where FILETIME begins.
    EXPECT_EQ(SaveSizeText(found[3].size), L"1 KB");
    EXPECT_EQ(SaveTimeText(found[3].last_saved), L"");
}

// A save folder that does not exist yet is an ordinary state, met before the game first saves, and
// gives an empty list. The same holds when the folder exists but lacks the level the Xbox 360
// layout keeps its saves in.
TEST(FindSaves, AMissingFolderGivesNoSaves) {
    IniTempFolder temp;
    EXPECT_TRUE(FindSaves(L"xbox", temp.PathOf(L"not-there"), L"").empty());
    EXPECT_TRUE(FindSaves(L"xbox360", temp.PathOf(L"not-there"), L"").empty());
    SaveFolderFixture saves(temp.PathOf(L"saves"));
    EXPECT_TRUE(FindSaves(L"xbox360", saves.folder(), L"").empty()) << "no 00000001 folder";
}

// The limit is inclusive: 0xFFFFFF, or 16,777,215 bytes, is read in full, and one byte more is
// refused as a whole instead of being cut.
TEST(ReadNameFile, RefusesFilesOverTheLimitAndReadsSharedOpenFiles) {
    IniTempFolder temp;
    SaveFolderFixture saves(temp.PathOf(L"saves"));
    const std::wstring big = saves.AddFile(saves.folder() + L"\\big.xbx", 0x1000000);
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(ReadNameFile(big, bytes));
    const std::wstring limit = saves.AddFile(saves.folder() + L"\\limit.xbx", 0xFFFFFF);
    EXPECT_TRUE(ReadNameFile(limit, bytes));
    EXPECT_EQ(bytes.size(), 0xFFFFFFu);

    // The game may hold its name file open for writing while the launcher lists saves.
    const std::wstring meta = saves.AddFile(saves.folder() + L"\\SaveMeta.xbx", SaveMetaUtf8("Name=Open\n"));
    // Sharing has to fit in both directions. The writer allows readers, but a reader that does not
    // itself allow FILE_SHARE_WRITE would fail with a sharing violation while this handle is open.
    OwnedHandle writer(CreateFileW(meta.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(writer.Valid());
    EXPECT_EQ(ReadSaveMetaName(meta), L"Open");
}

// Below 1,048,576 bytes the size is rounded up to whole kilobytes and is at least 1, so 1025 gives
// 2 KB and 1,048,575 gives 1024 KB. From there on it is megabytes with one decimal: 1,572,864 /
// 1,048,576 = 1.5. The last case, 2 to the 40th, would not fit in 32 bits.
TEST(SaveTexts, SizesInKilobytesAndMegabytes) {
    const struct {
        std::uint64_t bytes;
        const wchar_t* text;
    } cases[] = {
        {0, L"1 KB"},         {1, L"1 KB"},           {1024, L"1 KB"},
        {1025, L"2 KB"},      {1048575, L"1024 KB"},  {1048576, L"1.0 MB"},
        {1572864, L"1.5 MB"}, {10485760, L"10.0 MB"}, {0x10000000000ull, L"1048576.0 MB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveSizeText(c.bytes), c.text) << c.bytes;
}

TEST(SaveTexts, TimeIsTheUsersShortDateAndTimeInLocalTime) {
    // A FILETIME counts steps of 100 nanoseconds, 10,000,000 to the second, so ten hours add
    // 360,000,000,000.
    const std::uint64_t time = FileTimeOfDay(2024, 7, 15) + 10ull * 3600 * 10000000;  // 10:00 UTC
    FILETIME value{static_cast<DWORD>(time & 0xFFFFFFFF), static_cast<DWORD>(time >> 32)};
    SYSTEMTIME utc{}, local{};
    ASSERT_TRUE(FileTimeToSystemTime(&value, &utc));
    // Converts by the daylight saving rules in force on the date itself. With the offset of today,
    // a July save looked at in winter would be an hour off in many zones.
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local));
    wchar_t date[64], clock[64];
    GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, date, 64, nullptr);
    GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, TIME_NOSECONDS, &local, nullptr, clock, 64);
    const std::wstring text = SaveTimeText(time);
    // Two spaces stand between date and time, and the time has no seconds. Both parts follow the
    // user's own formats, so the expected text is built on the spot instead of being written out.
    EXPECT_EQ(text, std::wstring(date) + L"  " + clock);
    EXPECT_NE(text.find(L"2024"), std::wstring::npos) << "the date is in it";
}

// Only 1 takes the singular, 0 has a sentence of its own that says where saves will appear, and
// 2000 is written without a thousands separator.
TEST(SaveTexts, NoteForNoneOneAndMany) {
    EXPECT_EQ(SavesNoteText(0, L"C:\\s"), L"No saves yet. The game keeps them in C:\\s");
    EXPECT_EQ(SavesNoteText(1, L"C:\\s"), L"1 save in C:\\s");
    EXPECT_EQ(SavesNoteText(2, L"C:\\s"), L"2 saves in C:\\s");
    EXPECT_EQ(SavesNoteText(2000, L"C:\\s"), L"2000 saves in C:\\s");
}

}  // namespace
