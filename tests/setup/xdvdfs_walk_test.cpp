// The directory walk over images held in memory: order, bounds, loops and refused names.
#include <cwchar>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "setup/xdvdfs.h"
#include "support/xdvdfs_writer.h"

namespace {

// Paths here use '/' between folders, while the walk reports them with a backslash, so expected
// paths in the tests look different from the items they come from. The text is copied byte for
// byte, without a terminating null, so "bb" gives a file of size 2.
XdvdfsItem File(const std::string& path, const std::string& text) {
    return {path, false, std::vector<std::uint8_t>(text.begin(), text.end()), 0};
}

XdvdfsItem Folder(const std::string& path) {
    return {path, true, {}, 0};
}

// Starts out as a failed walk, so a test that never gets as far as reading the tree still sees ok
// as false.
struct Walk {
    bool ok = false;
    std::vector<DiscEntry> entries;
    std::wstring message;
};

// The image is built from the layout at the moment of the call, so a test must finish its edits to
// tables, targets and children first. The bytes are held in a named local declared before the
// image, so they outlive it. "no volume" is a message of this helper and tells a failed search
// apart from a failed walk.
Walk ReadLayout(const XdvdfsLayout& layout) {
    const std::vector<std::uint8_t> bytes = XdvdfsVolumeBytes(layout);
    MemoryImage image(bytes);
    XdvdfsVolume volume;
    Walk walk;
    if (!FindXdvdfsVolume(image, volume)) {
        walk.message = L"no volume";
        return walk;
    }
    walk.ok = ReadXdvdfsTree(image, volume, walk.entries, walk.message);
    return walk;
}

std::vector<std::wstring> Paths(const std::vector<DiscEntry>& entries) {
    std::vector<std::wstring> paths;
    for (const DiscEntry& entry : entries)
        paths.push_back(entry.path);
    return paths;
}

// Matches the whole path, case included, and gives null when it is absent. The pointer leads into
// the given vector, so the Walk that owns it has to stay alive while the result is used.
const DiscEntry* FindEntry(const std::vector<DiscEntry>& entries, const std::wstring& path) {
    for (const DiscEntry& entry : entries)
        if (entry.path == path)
            return &entry;
    return nullptr;
}

TEST(XdvdfsWalk, ListsEveryFolderBeforeItsContentsWithDataOffsets) {
    const XdvdfsLayout layout =
        LayoutXdvdfs({File("default.xex", "game"), File("media/a.bin", "aaaa"), File("media/sub/b.bin", "bb"),
                      Folder("empty"), File("zero.bin", "")});
    const Walk walk = ReadLayout(layout);
    ASSERT_TRUE(walk.ok) << walk.message;
    // Four files and three folders. "media" and "media\sub" have no item of their own and come
    // from the file paths alone.
    EXPECT_EQ(walk.entries.size(), 7u);
    for (std::size_t i = 0; i < walk.entries.size(); ++i) {
        const std::wstring& path = walk.entries[i].path;
        const std::size_t slash = path.rfind(L'\\');
        if (slash == std::wstring::npos)
            continue;
        bool parent_before = false;
        // Looks only at entries listed earlier, so a parent that comes later counts as missing.
        // For media\sub\b.bin the path up to the last backslash, media\sub, must already have
        // appeared as a folder.
        for (std::size_t j = 0; j < i; ++j)
            parent_before |= walk.entries[j].folder && walk.entries[j].path == path.substr(0, slash);
        EXPECT_TRUE(parent_before) << "no folder before " << std::string(path.begin(), path.end());
    }
    const DiscEntry* b = FindEntry(walk.entries, L"media\\sub\\b.bin");
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->folder);
    EXPECT_EQ(b->size, 2u);
    EXPECT_EQ(b->offset, layout.FileOffset("media/sub/b.bin"));
    const DiscEntry* empty = FindEntry(walk.entries, L"empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->folder);
    EXPECT_EQ(empty->size, 0u);
    const DiscEntry* zero = FindEntry(walk.entries, L"zero.bin");
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->size, 0u);
}

TEST(XdvdfsWalk, NamesKeepEveryByteAsOneCharacter) {
    // The bytes E9 and FF are not valid UTF-8 here. Each must become the wide character with the
    // same value, so decoding the name as UTF-8 would fail this test.
    const Walk walk = ReadLayout(LayoutXdvdfs({File("caf\xE9 \xFF.txt", "x")}));
    ASSERT_TRUE(walk.ok) << walk.message;
    EXPECT_EQ(Paths(walk.entries), std::vector<std::wstring>{L"caf\u00E9 \u00FF.txt"});
}

TEST(XdvdfsWalk, AnEmptyRootHasNoEntries) {
    const XdvdfsLayout layout = LayoutXdvdfs({});
    // A root table of size 0 means an empty disc, which the walk must accept and not report as a
    // failed read.
    EXPECT_EQ(layout.RootSize(), 0u);
    const Walk walk = ReadLayout(layout);
    EXPECT_TRUE(walk.ok);
    EXPECT_TRUE(walk.entries.empty());
}

TEST(XdvdfsWalk, FillerEntriesAreSkipped) {
    XdvdfsLayoutOptions options;
    options.filler = true;
    const Walk walk = ReadLayout(LayoutXdvdfs({File("a", "1"), File("b", "2"), File("c/d", "3")}, options));
    ASSERT_TRUE(walk.ok) << walk.message;
    // The entries are a, b, c and c\d. A filler entry taken for a real one would raise the count
    // or stop the walk.
    EXPECT_EQ(walk.entries.size(), 4u);
}

TEST(XdvdfsWalk, ChildOffsetsPointingBackTakeEachEntryOnce) {
    XdvdfsLayout layout = LayoutXdvdfs({File("a", "1"), File("b", "2"), File("c", "3")});
    // "b" is the tree's root at offset 0; both leaves point back at it and at each other.
    const std::uint16_t a = static_cast<std::uint16_t>(layout.tables[0].EntryOffset("a") / 4);
    const std::uint16_t c = static_cast<std::uint16_t>(layout.tables[0].EntryOffset("c") / 4);
    // This makes a ring, a to c and c to a, and the root also leads to c. A walk that did not
    // remember the entries it had visited would list some twice or never end.
    layout.SetEntryChildren("", "a", c, c);
    layout.SetEntryChildren("", "c", a, 0);
    const Walk walk = ReadLayout(layout);
    ASSERT_TRUE(walk.ok) << walk.message;
    EXPECT_EQ(walk.entries.size(), 3u);
    EXPECT_NE(FindEntry(walk.entries, L"a"), nullptr);
    EXPECT_NE(FindEntry(walk.entries, L"b"), nullptr);
    EXPECT_NE(FindEntry(walk.entries, L"c"), nullptr);
}

TEST(XdvdfsWalk, ChildOffsetsPastTheTableAndNamesRunningPastItAreSkipped) {
    XdvdfsLayout layout = LayoutXdvdfs({File("a", "1"), File("b", "2"), File("c", "3")});
    XdvdfsTable& root = layout.tables[0];
    // 0xFFF0 units of four bytes is byte 262080, far beyond a table of three short entries.
    layout.SetEntryChildren("", "a", 0xFFF0, 0);
    // The edit goes through a reference into the layout, so it reaches the image built afterwards.
    root.bytes[root.EntryOffset("c") + 13] = 200;  // name length past the table's end
    const Walk walk = ReadLayout(layout);
    ASSERT_TRUE(walk.ok) << walk.message;
    // Only the entry that cannot be read is lost. The one with the bad child offset is still
    // listed, and the walk still succeeds.
    EXPECT_EQ(Paths(walk.entries).size(), 2u);
    EXPECT_EQ(FindEntry(walk.entries, L"c"), nullptr);
}

// Broken trees that must stop the walk with the given message.
struct BrokenCase {
    const char* name;
    std::vector<XdvdfsItem> items;
    // Runs on the finished layout before the image is built. The loop calls it without a null
    // check, so cases whose items are already broken pass NoEdit.
    void (*edit)(XdvdfsLayout&);
    std::wstring message;
};

void NoEdit(XdvdfsLayout&) {}

// "two" is the tree's root, so its (borrowed) table is read first and "one" meets it again.
void SecondFolderNamesTheFirstsTable(XdvdfsLayout& layout) {
    const XdvdfsTable& one = layout.Table("one");
    layout.SetEntryTarget("", "two", one.sector, static_cast<std::uint32_t>(one.bytes.size()));
}

// Copies both sector and size, so "inner" leads back to the table it sits in. The expected message
// names outer\inner, the first folder that repeats a table, so the walk must stop there and not go
// down another round.
void FolderNamesItsParentsTable(XdvdfsLayout& layout) {
    const XdvdfsTable& outer = layout.Table("outer");
    layout.SetEntryTarget("outer", "inner", outer.sector, static_cast<std::uint32_t>(outer.bytes.size()));
}

// No folder entry leads to the root table in a sound tree, so this passes only if the walk also
// counts the root among the tables already met.
void FolderNamesTheRootTable(XdvdfsLayout& layout) {
    layout.SetEntryTarget("outer", "inner", layout.RootSector(), layout.RootSize());
}

// Two folders naming the table they sit in: without a check on tables met before, the walk
// would read it 2^33 times before the depth limit stopped it.
void BothFoldersNameTheRoot(XdvdfsLayout& layout) {
    layout.SetEntryTarget("", "a", layout.RootSector(), layout.RootSize());
    layout.SetEntryTarget("", "b", layout.RootSector(), layout.RootSize());
}

void RootTableOver64MiB(XdvdfsLayout& layout) {
    // One byte over 64 MiB, which is 0x4000000. The expected message is the one for a corrupt
    // directory and not the one for a failed read, so the size has to be judged before the table
    // is read.
    layout.SetEntryTarget("", "big", layout.Table("big").sector, 0x4000001);
}

void FolderTablePastTheEnd(XdvdfsLayout& layout) {
    // With sectors of 2048 bytes, sector 0x100000 begins 2 GiB into the image. The size of 64 is
    // modest, so it is the position that makes the read fail.
    layout.SetEntryTarget("", "gone", 0x100000, 64);
}

// Gives one file below a chain of folders: two levels make d0/d1/leaf. Needs at least one level,
// since zero would leave a path that starts with a slash.
std::vector<XdvdfsItem> Nested(int levels) {
    std::string path;
    for (int i = 0; i < levels; ++i)
        path += (i ? "/d" : "d") + std::to_string(i);
    return {File(path + "/leaf", "x")};
}

// The path of the deepest folder made by Nested, as the walk writes it. Both must name folders
// alike, or the expected message for 33 levels no longer matches.
std::wstring NestedFolder(int levels) {
    std::wstring path;
    for (int i = 0; i < levels; ++i)
        path += (i ? L"\\d" : L"d") + std::to_wstring(i);
    return path;
}

TEST(XdvdfsWalk, BrokenTreesStopWithTheirMessage) {
    const std::wstring corrupt = L"The disc image has a corrupt directory (";
    // Followed by the folder that holds the bad name, not by the name itself: a/b/x with a control
    // character gives "a\b.", and a name at the top gives "its root."
    const std::wstring unusable = L"The disc image contains an unusable file name in ";
    const std::vector<BrokenCase> cases = {
        {"two folders share one table",
         {File("one/x", "1"), File("two/y", "2")},
         SecondFolderNamesTheFirstsTable,
         corrupt + L"one)."},
        {"a folder names its parent",
         {File("outer/inner/x", "1")},
         FolderNamesItsParentsTable,
         corrupt + L"outer\\inner)."},
        {"a folder names the root",
         {File("outer/inner/x", "1")},
         FolderNamesTheRootTable,
         corrupt + L"outer\\inner)."},
        {"two folders name their own table",
         {Folder("a"), Folder("b")},
         BothFoldersNameTheRoot,
         corrupt + L"b)."},
        {"33 levels", Nested(33), NoEdit,
         L"The disc image has folders nested more than 32 levels deep (" + NestedFolder(33) + L")."},
        {"a table over 64 MiB", {File("big/x", "1")}, RootTableOver64MiB, corrupt + L"big)."},
        {"a table past the image's end",
         {File("gone/x", "1")},
         FolderTablePastTheEnd,
         L"Could not read a directory of the disc image (gone). Is the file complete?"},
        {"dot dot in the root", {File("..", "1")}, NoEdit, unusable + L"its root."},
        {"dot", {File("a/.", "1")}, NoEdit, unusable + L"a."},
        {"colon", {File("media/c:x", "1")}, NoEdit, unusable + L"media."},
        {"control character", {File("a/b/x\x01y", "1")}, NoEdit, unusable + L"a\\b."},
        {"backslash", {File("x\\y", "1")}, NoEdit, unusable + L"its root."},
        {"star", {File("x*", "1")}, NoEdit, unusable + L"its root."},
        {"vertical bar", {File("x|", "1")}, NoEdit, unusable + L"its root."},
        {"empty name", {File("", "1")}, NoEdit, unusable + L"its root."},
        {"a device name", {File("media/con", "1")}, NoEdit, unusable + L"media."},
        {"a device name as a folder", {File("Aux/x", "1")}, NoEdit, unusable + L"its root."},
        {"a trailing dot", {File("a/keep.", "1")}, NoEdit, unusable + L"a."},
        {"a trailing blank", {File("keep ", "1")}, NoEdit, unusable + L"its root."},
        {"names differing in case",
         {File("a/Data.bin", "1"), File("a/DATA.BIN", "2")},
         NoEdit,
         unusable + L"a."},
        {"a file and a folder differing in case",
         {File("media", "1"), File("MEDIA/x", "2")},
         NoEdit,
         unusable + L"its root."},
        {"accented letters differing in case",
         {File("caf\xE9", "1"), File("CAF\xC9", "2")},
         NoEdit,
         unusable + L"its root."},
    };
    for (const BrokenCase& c : cases) {
        // Each case gets a fresh layout, so an edit cannot leak into the next one.
        XdvdfsLayout layout = LayoutXdvdfs(c.items);
        c.edit(layout);
        const Walk walk = ReadLayout(layout);
        EXPECT_FALSE(walk.ok) << c.name;
        EXPECT_EQ(walk.message, c.message) << c.name;
    }
}

TEST(XdvdfsWalk, ThirtyTwoLevelsBelowTheRootAreRead) {
    const Walk walk = ReadLayout(LayoutXdvdfs(Nested(32)));
    ASSERT_TRUE(walk.ok) << walk.message;
    // The accepted side of the depth limit: folders d0 to d31 and the leaf. The 33-level case
    // above covers the refused side.
    EXPECT_EQ(walk.entries.size(), 33u);
}

TEST(XdvdfsWalk, EmptyFoldersSharingSectorZeroAreNotARepeat) {
    // The folders a, b and c\d have no contents and so share one sector. The check for tables met
    // before must leave out empty ones, or the second of them would be refused as a loop.
    const Walk walk = ReadLayout(LayoutXdvdfs({Folder("a"), Folder("b"), Folder("c/d")}));
    ASSERT_TRUE(walk.ok) << walk.message;
    EXPECT_EQ(walk.entries.size(), 4u);
}

TEST(XdvdfsVolumeSearch, FindsTheSignatureOnlyAtACandidateBase) {
    const std::vector<std::uint8_t> volume = XdvdfsVolumeBytes(LayoutXdvdfs({File("a", "1")}));
    XdvdfsVolume found;
    MemoryImage at_zero(volume);
    ASSERT_TRUE(FindXdvdfsVolume(at_zero, found));
    EXPECT_EQ(found.base, 0u);

    // Moves the whole volume one sector of 2048 bytes further on. The signature is intact, but
    // 2048 is not a place where a volume may start, so a search through every sector would wrongly
    // find it.
    std::vector<std::uint8_t> shifted(volume.size() + 2048);
    std::copy(volume.begin(), volume.end(), shifted.begin() + 2048);
    MemoryImage elsewhere(shifted);
    EXPECT_FALSE(FindXdvdfsVolume(elsewhere, found));

    // The volume descriptor fills the 2048 bytes at 0x10000, which is sector 32. This cut leaves
    // one byte too few, and a partly present descriptor must not count as a volume.
    std::vector<std::uint8_t> cut(volume.begin(), volume.begin() + 0x10000 + 2047);
    MemoryImage short_descriptor(cut);
    EXPECT_FALSE(FindXdvdfsVolume(short_descriptor, found));
}

TEST(XdvdfsNames, UsableAndUnusable) {
    EXPECT_FALSE(IsUnusableDiscName(L"default.xex"));
    EXPECT_FALSE(IsUnusableDiscName(L"a b"));
    // The empty name counts as unusable too. 0x1F is the last control character before the blank,
    // which is allowed inside a name, as "a b" shows.
    for (const wchar_t* name : {L"", L".", L"..", L"a/b", L"a\\b", L"a:b", L"a*", L"a?", L"a\"", L"a<", L"a>",
                                L"a|", L"a\x1F", L"\t"})
        EXPECT_TRUE(IsUnusableDiscName(name)) << std::wstring(name).size();
}

struct NameCase {
    const wchar_t* name;
    bool unusable;
};

// Names Windows would change (a trailing dot or blank goes) or open as a device.
TEST(XdvdfsNames, DeviceNamesAndTrailingDotsOrBlanks) {
    // The part before the first dot decides, without regard to case and with trailing blanks
    // dropped: "aux.tar.gz" and "CON .txt" are devices, "default.nul" is not. That part must match
    // in full, so CONSOLE and XCON pass. COM and LPT need exactly one digit after them, where a
    // superscript such as U+00B9 counts as a digit but U+00B4, an accent, does not.
    const std::vector<NameCase> cases = {
        {L"...", true},        {L"keep.", true},        {L"keep ", true},      {L"a. ", true},
        {L".hidden", false},   {L"a.b", false},         {L" lead", false},     {L"CON", true},
        {L"con", true},        {L"Nul.txt", true},      {L"aux.tar.gz", true}, {L"PRN", true},
        {L"COM1", true},       {L"com9.log", true},     {L"LPT1", true},       {L"lpt9", true},
        {L"COM0", true},       {L"LPT0", true},         {L"COM\u00B9", true},  {L"lpt\u00B3.x", true},
        {L"CON .txt", true},   {L"CONSOLE", false},     {L"CON_", false},      {L"XCON", false},
        {L"COM10", false},     {L"COM", false},         {L"LPT", false},       {L"COMA", false},
        {L"COM\u00B4", false}, {L"default.nul", false}, {L"nul-file", false},  {L"AUX1", false},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(IsUnusableDiscName(c.name), c.unusable)
            << std::string(c.name, c.name + std::wcslen(c.name));
}

// Pairs the file system takes as one name, and pairs it keeps apart.
TEST(XdvdfsNames, CaseFoldingOfTheCharactersADiscNameHolds) {
    // The letters in these pairs lie 0x20 apart, in ASCII and in the accented range from 0xC0 to
    // 0xDE alike.
    const std::vector<std::pair<wchar_t, wchar_t>> same = {{L'a', L'A'}, {L'z', L'Z'}, {0xE0, 0xC0},
                                                           {0xE9, 0xC9}, {0xFE, 0xDE}, {L'1', L'1'}};
    // A plain shift by 0x20 would wrongly join several of these: 0xF7 and 0xD7 are the division
    // and multiplication signs, and '@' and '[' sit just outside A to Z. The capitals of 0xFF and
    // 0xB5 lie beyond 0xFF, so neither may fold to a similar-looking Latin letter.
    const std::vector<std::pair<wchar_t, wchar_t>> apart = {{0xF7, 0xD7}, {0xDF, L's'}, {0xFF, L'Y'},
                                                            {0xB5, L'M'}, {L'@', L'`'}, {L'[', L'{'}};
    // The braces build a name of one character. The cast prints its code, which stays readable for
    // characters outside ASCII.
    for (const auto& [a, b] : same)
        EXPECT_EQ(FoldDiscName({a}), FoldDiscName({b})) << static_cast<int>(a);
    for (const auto& [a, b] : apart)
        EXPECT_NE(FoldDiscName({a}), FoldDiscName({b})) << static_cast<int>(a);
}

}  // namespace
