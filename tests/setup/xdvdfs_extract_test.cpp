// ExtractDiscImage over image files the tests write: where the volume is, what gets written,
// and what is left when something goes wrong.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/files.h"
#include "base/handles_win.h"
#include "manifest/game_files.h"
#include "setup/runner.h"
#include "setup/xdvdfs_win.h"
#include "setup_fixture.h"
#include "support/pe_fixture.h"
#include "support/save_fixture.h"
#include "support/xdvdfs_writer.h"

namespace {

XdvdfsItem File(const std::string& path, const std::string& text) {
    return {path, false, std::vector<std::uint8_t>(text.begin(), text.end()), 0};
}

XdvdfsItem BigFile(const std::string& path, std::uint64_t size) {
    return {path, false, {}, size};
}

std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

std::vector<std::uint8_t> Bytes(const std::wstring& path) {
    std::vector<std::uint8_t> bytes;
    std::wstring error;
    ReadWholeFile(path, 1 << 30, bytes, error);
    return bytes;
}

class ExtractTest : public SetupTest {
protected:
    // The run's progress bar counts the game stage alone, so positions are percent * 10.
    bool Extract(std::wstring& message) {
        SetupWork work = Work();
        work.report = log;
        SetupRun run(work);
        run.total_weight = 1;
        run.stage_weight = 1;
        return ExtractDiscImage(run, image, game, message);
    }
    bool Write(const XdvdfsLayout& layout, std::uint64_t base = 0,
               std::uint64_t truncate_to = std::numeric_limits<std::uint64_t>::max()) {
        return WriteXdvdfsImage(image, layout, base, truncate_to);
    }
    // Every file of the layout is in the game folder with its bytes.
    void ExpectFiles(const XdvdfsLayout& layout) {
        for (const XdvdfsItem& item : layout.items) {
            std::wstring path = game + L"\\" + Wide(item.path);
            for (wchar_t& c : path)
                if (c == L'/')
                    c = L'\\';
            if (item.folder) {
                EXPECT_TRUE(IsFolder(path)) << item.path;
            } else {
                EXPECT_TRUE(IsFile(path)) << item.path;
                EXPECT_EQ(Bytes(path), XdvdfsItemBytes(layout, item.path)) << item.path;
            }
        }
    }

    std::wstring image = folder.PathOf(L"disc.iso");
    std::wstring game = folder.PathOf(L"game");
    RecordingReport* log = &report;  // where Extract reports
};

TEST(FormatGigabytes, OneDecimalOfBinaryGigabytes) {
    EXPECT_EQ(FormatGigabytes(0), L"0.0 GB");
    EXPECT_EQ(FormatGigabytes(107374182), L"0.1 GB");
    EXPECT_EQ(FormatGigabytes(1073741824), L"1.0 GB");
    EXPECT_EQ(FormatGigabytes(1610612736), L"1.5 GB");
    EXPECT_EQ(FormatGigabytes(7ull << 30), L"7.0 GB");
}

TEST_F(ExtractTest, FindsTheVolumeAtBaseZeroAndInsideAWholeDiscImage) {
    const XdvdfsLayout layout = LayoutXdvdfs({File("default.xex", "game"), File("media/a.bin", "aaaa"),
                                              File("media/sub/b.bin", "bb"), File("zero", "")});
    for (std::uint64_t base : {std::uint64_t{0}, kWholeDiscBase}) {
        RecordingReport report;
        log = &report;
        std::filesystem::remove_all(game);
        ASSERT_TRUE(Write(layout, base));
        std::wstring message;
        ASSERT_TRUE(Extract(message)) << Utf8(message);
        EXPECT_EQ(message, L"");
        const std::vector<std::wstring> lines = report.LogLines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], base == 0 ? L"Disc image: 6 entries, 0.0 GB, volume at 0x0"
                                      : L"Disc image: 6 entries, 0.0 GB, volume at 0x18300000");
        EXPECT_EQ(lines[1], L"Extracted 6 entries into " + game);
        ExpectFiles(layout);
        EXPECT_EQ(Bytes(game + L"\\zero").size(), 0u);
        log = &this->report;
    }
}

TEST_F(ExtractTest, ProgressAndStatusFollowTheWholePercent) {
    // Three files of 3 MiB: 9 MiB moves in chunks, and the percent changes with each.
    const std::uint64_t size = 3 << 20;
    const XdvdfsLayout layout = LayoutXdvdfs({BigFile("a", size), BigFile("b", size), BigFile("c", size)});
    ASSERT_TRUE(Write(layout));
    std::wstring message;
    ASSERT_TRUE(Extract(message)) << Utf8(message);
    ExpectFiles(layout);
    const std::vector<std::int32_t> positions = report.Positions();
    EXPECT_EQ(positions, (std::vector<std::int32_t>{330, 660, 1000}));
    const std::vector<std::wstring> statuses = report.Statuses();
    ASSERT_EQ(statuses.size(), 3u);
    EXPECT_EQ(statuses[0], L"Extracting the disc image: 33% (0.0 GB of 0.0 GB)");
    EXPECT_EQ(statuses[2], L"Extracting the disc image: 100% (0.0 GB of 0.0 GB)");
}

TEST_F(ExtractTest, AnEmptyRootExtractsNothing) {
    ASSERT_TRUE(Write(LayoutXdvdfs({})));
    std::wstring message;
    ASSERT_TRUE(Extract(message)) << Utf8(message);
    EXPECT_EQ(report.LogLines(), (std::vector<std::wstring>{L"Disc image: 0 entries, 0.0 GB, volume at 0x0",
                                                            L"Extracted 0 entries into " + game}));
    EXPECT_TRUE(IsFolder(game));
}

TEST_F(ExtractTest, APathDeeperThanTheClassicLimitIsWrittenThroughTheLongForm) {
    std::string path;
    for (int i = 0; i < 6; ++i)
        path += std::string(i ? "/" : "") + "folder-" + std::to_string(i) + std::string(50, 'x');
    const XdvdfsLayout layout = LayoutXdvdfs({File(path + "/deep.bin", "deep")});
    ASSERT_TRUE(Write(layout));
    std::wstring message;
    ASSERT_TRUE(Extract(message)) << Utf8(message);
    std::wstring deep = L"\\\\?\\" + game + L"\\" + Wide(path) + L"\\deep.bin";
    for (wchar_t& c : deep)
        if (c == L'/')
            c = L'\\';
    EXPECT_GT(deep.size(), 260u + 4);
    EXPECT_EQ(Bytes(deep), (std::vector<std::uint8_t>{'d', 'e', 'e', 'p'}));
    std::error_code ignored;
    std::filesystem::remove_all(L"\\\\?\\" + game, ignored);  // the folder's own clean-up stops at the limit
}

TEST_F(ExtractTest, ImagesThatCannotBeReadWriteNothing) {
    std::wstring message;
    EXPECT_FALSE(Extract(message));
    EXPECT_EQ(message, L"Could not open " + image);

    ASSERT_TRUE(WriteBinaryFile(image, std::vector<std::uint8_t>(0x20000, 'x')));
    message.clear();
    EXPECT_FALSE(Extract(message));
    EXPECT_EQ(message, image + L"\nis not an Xbox disc image (no XDVDFS volume found).");
    EXPECT_FALSE(Exists(game));
    EXPECT_TRUE(report.LogLines().empty());
}

// Broken trees: the walk refuses them before the game folder is even created.
struct TreeCase {
    const char* name;
    std::vector<XdvdfsItem> items;
    void (*edit)(XdvdfsLayout&);
    std::wstring message;  // empty: the tree is fine and is extracted
};

void NoEdit(XdvdfsLayout&) {}

void RepeatTable(XdvdfsLayout& layout) {
    const XdvdfsTable& one = layout.Table("one");
    layout.SetEntryTarget("", "two", one.sector, static_cast<std::uint32_t>(one.bytes.size()));
}

void PointBack(XdvdfsLayout& layout) {
    const std::uint16_t a = static_cast<std::uint16_t>(layout.tables[0].EntryOffset("a") / 4);
    const std::uint16_t c = static_cast<std::uint16_t>(layout.tables[0].EntryOffset("c") / 4);
    layout.SetEntryChildren("", "a", c, c);
    layout.SetEntryChildren("", "c", a, 0);
}

TEST_F(ExtractTest, BrokenTreesAndNames) {
    const std::vector<TreeCase> cases = {
        {"a repeated directory table",
         {File("one/x", "1"), File("two/y", "2")},
         RepeatTable,
         L"The disc image has a corrupt directory (one)."},
        {"a name ..",
         {File("ok", "1"), File("media/..", "2")},
         NoEdit,
         L"The disc image contains an unusable file name in media."},
        {"a name with a colon",
         {File("ok", "1"), File("c:x", "2")},
         NoEdit,
         L"The disc image contains an unusable file name in its root."},
        {"a control character",
         {File("ok", "1"), File("a/b\x07", "2")},
         NoEdit,
         L"The disc image contains an unusable file name in a."},
        {"a device name with an extension",
         {File("ok", "1"), File("media/nul.txt", "2")},
         NoEdit,
         L"The disc image contains an unusable file name in media."},
        {"a name ending in a dot",
         {File("ok", "1"), File("keep.", "2")},
         NoEdit,
         L"The disc image contains an unusable file name in its root."},
        {"two names differing only in case",
         {File("ok", "1"), File("OK", "2")},
         NoEdit,
         L"The disc image contains an unusable file name in its root."},
        {"child offsets pointing back", {File("a", "1"), File("b", "2"), File("c", "3")}, PointBack, L""},
    };
    for (const TreeCase& c : cases) {
        std::filesystem::remove_all(game);
        XdvdfsLayout layout = LayoutXdvdfs(c.items);
        c.edit(layout);
        ASSERT_TRUE(Write(layout));
        std::wstring message;
        EXPECT_EQ(Extract(message), c.message.empty()) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
        if (c.message.empty())
            ExpectFiles(layout);
        else
            EXPECT_FALSE(Exists(game)) << c.name;
    }
}

TEST_F(ExtractTest, FillerEntriesAreNotExtracted) {
    XdvdfsLayoutOptions options;
    options.filler = true;
    const XdvdfsLayout layout = LayoutXdvdfs({File("a", "1"), File("m/b", "2"), File("m/c", "3")}, options);
    ASSERT_TRUE(Write(layout));
    std::wstring message;
    ASSERT_TRUE(Extract(message)) << Utf8(message);
    ExpectFiles(layout);
    EXPECT_EQ(report.LogLines().back(), L"Extracted 4 entries into " + game);
}

TEST_F(ExtractTest, ATruncatedImageWritesEveryEarlierFileThenStops) {
    // Data sits in list order, so the cut falls inside "a", the last file's data; the walk
    // takes "a" last (c, d, b, a), so three files come before it.
    const XdvdfsLayout layout =
        LayoutXdvdfs({File("b", "second"), File("c", "third"), File("d", "fourth"), BigFile("a", 100000)});
    ASSERT_TRUE(Write(layout, 0, layout.FileOffset("a") + 5000));
    std::vector<DiscEntry> order;
    {
        std::wstring ignored;
        OwnedHandle file(
            CreateFileW(image.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        FileImage source(file.Get());
        XdvdfsVolume volume;
        ASSERT_TRUE(FindXdvdfsVolume(source, volume));
        ASSERT_TRUE(ReadXdvdfsTree(source, volume, order, ignored));
    }
    ASSERT_EQ(order.size(), 4u);
    ASSERT_EQ(order.back().path, L"a");
    std::wstring message;
    EXPECT_FALSE(Extract(message));
    EXPECT_EQ(message, L"Could not read a from the disc image. Is the file complete?");
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        const std::string name(order[i].path.begin(), order[i].path.end());
        EXPECT_EQ(Bytes(game + L"\\" + order[i].path), XdvdfsItemBytes(layout, name)) << name;
    }
    EXPECT_EQ(report.LogLines().size(), 1u);  // the "Disc image:" line, no "Extracted"
}

TEST_F(ExtractTest, AnOutputFileThatCannotBeCreated) {
    ASSERT_TRUE(Write(LayoutXdvdfs({File("taken", "1")})));
    std::filesystem::create_directories(game + L"\\taken");
    std::wstring message;
    EXPECT_FALSE(Extract(message));
    EXPECT_EQ(message, L"Could not write " + game + L"\\taken");
}

// The game folder may be the manifest's own folder: a disc file that would land on the manifest,
// a schema it inherits or the player's settings is refused before anything is written.
TEST_F(ExtractTest, ADiscFileOnAKeptFileIsRefusedAndNothingIsWritten) {
    struct Case {
        const char* disc_path;      // the disc's copy
        const wchar_t* kept;        // below the game folder
        const wchar_t* message_of;  // the disc path as the message names it
    };
    const Case cases[] = {
        {"launcher.ini", L"launcher.ini", L"launcher.ini"},
        {"LAUNCHER.INI", L"launcher.ini", L"LAUNCHER.INI"},  // the same file for Windows
        {"schema/graphics.ini", L"Schema\\graphics.ini", L"schema\\graphics.ini"},
        {"launcher.user.ini.tmp", L"launcher.user.ini.tmp", L"launcher.user.ini.tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disc_path);
        std::filesystem::remove_all(game);
        const std::wstring kept = game + L"\\" + c.kept;
        std::filesystem::create_directories(std::filesystem::path(kept).parent_path());
        WriteBytes(kept, "the project's own");
        ASSERT_TRUE(Write(LayoutXdvdfs({File("default.xbe", "x"), File(c.disc_path, "from the disc")})));
        SetupWork work = Work();
        work.report = log;
        work.kept_files = {game + L"\\elsewhere.ini", kept};
        SetupRun run(work);
        run.total_weight = 1;
        run.stage_weight = 1;
        std::wstring message;
        EXPECT_FALSE(ExtractDiscImage(run, image, game, message));
        EXPECT_EQ(message,
                  L"The disc image holds " + std::wstring(c.message_of) +
                      L", which would be extracted over\n" + kept +
                      L"\n\nThe launcher never writes over its manifest, the schema files it inherits or "
                      L"the player's settings. Nothing was written.");
        const std::vector<std::uint8_t> bytes = Bytes(kept);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "the project's own");
        EXPECT_FALSE(IsFile(game + L"\\default.xbe"));
        EXPECT_FALSE(IsFile(game + L"\\" + kUnfinishedExtractionFile));
    }
    // A kept file the disc does not hold changes nothing.
    std::filesystem::remove_all(game);
    ASSERT_TRUE(Write(LayoutXdvdfs({File("default.xbe", "x")})));
    SetupWork work = Work();
    work.report = log;
    work.kept_files = {game + L"\\launcher.ini"};
    SetupRun run(work);
    run.total_weight = 1;
    run.stage_weight = 1;
    std::wstring message;
    EXPECT_TRUE(ExtractDiscImage(run, image, game, message)) << Utf8(message);
    EXPECT_TRUE(IsFile(game + L"\\default.xbe"));
}

// A kept file the disc reaches by another name than the one the run was given (the game folder
// a link to the settings' folder, a hard link, the file's short name) is found by its identity
// as it is opened: the extraction stops there and the file keeps its bytes.
TEST_F(ExtractTest, AKeptFileReachedByAnotherNameIsNeverWrittenOver) {
    struct Case {
        const char* name;
        // Makes the game folder and says where the disc's copy goes; false: this system cannot.
        std::function<bool(const std::wstring& kept, std::wstring& game_folder, std::string& disc_path)>
            arrange;
    };
    std::vector<std::wstring> links;
    const Case cases[] = {
        {"the game folder is a link to the settings' folder",
         [&](const std::wstring& kept, std::wstring& game_folder, std::string& disc_path) {
             disc_path = "launcher.user.ini";
             links.push_back(game_folder);
             return MakeLink(game_folder, std::filesystem::path(kept).parent_path().wstring(), true);
         }},
        {"a hard link to the settings in the game folder",
         [&](const std::wstring& kept, std::wstring& game_folder, std::string& disc_path) {
             disc_path = "data/options.ini";
             std::filesystem::create_directories(game_folder + L"\\data");
             return CreateHardLinkW((game_folder + L"\\data\\options.ini").c_str(), kept.c_str(), nullptr) !=
                    FALSE;
         }},
        {"the settings' short name, in their own folder",
         [&](const std::wstring& kept, std::wstring& game_folder, std::string& disc_path) {
             wchar_t short_path[MAX_PATH];
             const DWORD length = GetShortPathNameW(kept.c_str(), short_path, MAX_PATH);
             if (length == 0 || length >= MAX_PATH)
                 return false;
             const std::wstring name = std::filesystem::path(short_path).filename().wstring();
             if (_wcsicmp(name.c_str(), L"launcher.user.ini") == 0)
                 return false;  // short names are not made here
             disc_path = Utf8(name);
             game_folder = std::filesystem::path(kept).parent_path().wstring();
             return true;
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const std::wstring kept = folder.PathOf(L"root" + std::to_wstring(n) + L"\\launcher.user.ini");
        std::filesystem::create_directories(std::filesystem::path(kept).parent_path());
        WriteBytes(kept, "the player's own");
        std::wstring game_folder = folder.PathOf(L"game" + std::to_wstring(n));
        std::string disc_path;
        if (!c.arrange(kept, game_folder, disc_path)) {
            std::printf("[ NOTE     ] %s: not made on this system\n", c.name);
            continue;
        }
        ASSERT_TRUE(Write(LayoutXdvdfs({File("default.xbe", "x"), File(disc_path, "from the disc")})));
        SetupWork work = Work();
        work.report = log;
        work.kept_files = {kept};
        SetupRun run(work);
        run.total_weight = 1;
        run.stage_weight = 1;
        std::wstring message;
        EXPECT_FALSE(ExtractDiscImage(run, image, game_folder, message));
        std::wstring shown = Wide(disc_path);
        std::replace(shown.begin(), shown.end(), L'/', L'\\');
        EXPECT_EQ(message,
                  L"The disc image holds " + shown + L", which would be extracted over\n" + kept +
                      L"\n\nThe launcher never writes over its manifest, the schema files it inherits "
                      L"or the player's settings. The extraction stopped before that file.");
        const std::vector<std::uint8_t> bytes = Bytes(kept);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "the player's own");
        EXPECT_TRUE(IsFile(game_folder + L"\\" + kUnfinishedExtractionFile))
            << "the game files do not count as in place";
    }
    for (const std::wstring& link : links)
        EXPECT_TRUE(RemoveLink(link, true));
}

// A file already in the game folder that is not kept is written over as before.
TEST_F(ExtractTest, AFileAlreadyThereIsWrittenOverFromItsStart) {
    std::filesystem::create_directories(game);
    WriteBytes(game + L"\\default.xbe", "an older and much longer copy of the file");
    const XdvdfsLayout layout = LayoutXdvdfs({File("default.xbe", "new")});
    ASSERT_TRUE(Write(layout));
    std::wstring message;
    EXPECT_TRUE(Extract(message)) << Utf8(message);
    ExpectFiles(layout);
}

// A file already there that another program holds open (no sharing) is neither emptied nor
// reported as written.
TEST_F(ExtractTest, AFileAlreadyThereThatIsInUseIsLeftAsItIs) {
    std::filesystem::create_directories(game);
    const std::wstring held_path = WriteBytes(game + L"\\default.xbe", "the older copy");
    ASSERT_TRUE(Write(LayoutXdvdfs({File("default.xbe", "new")})));
    OwnedHandle held(CreateFileW(held_path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.Valid());
    std::wstring message;
    EXPECT_FALSE(Extract(message));
    EXPECT_EQ(message, L"Could not write " + held_path);
    held.Reset();
    const std::vector<std::uint8_t> bytes = Bytes(held_path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "the older copy");
    EXPECT_TRUE(IsFile(game + L"\\" + kUnfinishedExtractionFile));
}

// Cancels the run when the first status line comes, that is after the first chunk.
class CancellingReport : public RecordingReport {
public:
    std::atomic<std::uint8_t>* cancel = nullptr;
    void Status(const std::wstring& text) override {
        RecordingReport::Status(text);
        cancel->store(1);
    }
};

TEST_F(ExtractTest, CancelMidFileRemovesThePartialFileAndLeavesNoMessage) {
    // "big" is the root table's first entry; "a" and "c" come after it.
    const XdvdfsLayout layout = LayoutXdvdfs({BigFile("big", 10 << 20), File("a", "x"), File("c", "y")});
    ASSERT_TRUE(Write(layout));
    CancellingReport cancelling;
    cancelling.cancel = &cancel;
    SetupWork work = Work();
    work.report = &cancelling;
    SetupRun run(work);
    run.total_weight = 1;
    run.stage_weight = 1;
    std::wstring message;
    EXPECT_FALSE(ExtractDiscImage(run, image, game, message));
    EXPECT_EQ(message, L"");
    EXPECT_FALSE(Exists(game + L"\\big")) << "cut short after its first 4 MiB chunk: removed";
    EXPECT_FALSE(Exists(game + L"\\a"));
    EXPECT_FALSE(Exists(game + L"\\c"));
    ASSERT_EQ(cancelling.LogLines().size(), 2u);  // no "Extracted" line, but what was kept
    EXPECT_EQ(cancelling.LogLines()[1],
              L"Cancelled: 0 of 3 files were written whole and kept; none after them was kept.");
    EXPECT_TRUE(IsExtractionUnfinished(game));
}

// Many files of a few hundred KiB, so that every writer has one in flight; their data lies in
// the order of the list, which is not the order of their names.
std::vector<XdvdfsItem> ManySmallFiles(int count) {
    std::vector<XdvdfsItem> items;
    for (int i = 0; i < count; ++i)
        items.push_back(BigFile("d" + std::to_string(i % 3) + "/f" + std::to_string((i * 7) % count),
                                100000 + 3331 * static_cast<std::uint64_t>(i)));
    return items;
}

// The files' paths in the order their data lies in the image.
std::vector<std::string> InImageOrder(const XdvdfsLayout& layout) {
    std::vector<XdvdfsFileData> files = layout.files;
    std::sort(files.begin(), files.end(),
              [](const XdvdfsFileData& a, const XdvdfsFileData& b) { return a.sector < b.sector; });
    std::vector<std::string> paths;
    for (const XdvdfsFileData& file : files)
        paths.push_back(layout.items[file.item].path);
    return paths;
}

// Holds the first write back until a second one has begun (or 10 s passed), so that a stop
// decided in it comes while several files are in flight; counts the writes at once.
class WriteGate {
public:
    // `first_call` runs in the first write once another is under way; its result is the
    // write's result.
    explicit WriteGate(std::function<DWORD()> first_call) : first_call_(std::move(first_call)) {}

    DWORD Write(HANDLE file, const DiscEntry& entry, std::span<const std::uint8_t> bytes) {
        std::unique_lock lock(mutex_);
        const bool first = calls_++ == 0;
        if (first)
            first_path_ = entry.path;
        most_at_once_ = std::max(most_at_once_, ++at_once_);
        changed_.notify_all();
        DWORD result = 0;
        if (first) {
            changed_.wait_for(lock, std::chrono::seconds(10), [&] { return calls_ > 1; });
            result = first_call_();
        }
        lock.unlock();
        DWORD done = 0;
        if (result == 0 &&
            (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) ||
             done != bytes.size()))
            result = GetLastError();
        lock.lock();
        --at_once_;
        return result;
    }
    int MostAtOnce() {
        std::lock_guard lock(mutex_);
        return most_at_once_;
    }
    // The file the first write was for.
    std::wstring FirstPath() {
        std::lock_guard lock(mutex_);
        return first_path_;
    }

private:
    std::function<DWORD()> first_call_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int calls_ = 0;
    int at_once_ = 0;
    int most_at_once_ = 0;
    std::wstring first_path_;
};

class ExtractInFlightTest : public ExtractTest {
protected:
    bool ExtractThrough(WriteGate& gate, std::wstring& message) {
        SetupWork work = Work();
        work.report = log;
        SetupRun run(work);
        run.total_weight = 1;
        run.stage_weight = 1;
        OwnedHandle file(
            CreateFileW(image.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        FileImage source(file.Get());
        ExtractSeams seams;
        seams.writers = 4;
        seams.write = [&](HANDLE out, const DiscEntry& entry, std::span<const std::uint8_t> bytes) {
            return gate.Write(out, entry, bytes);
        };
        return ExtractFromImage(run, source, image, game, message, seams);
    }
    // The files on disk are whole and are the first ones in the image's order; returns how many.
    std::size_t ExpectAWholePrefix(const XdvdfsLayout& layout) {
        const std::vector<std::string> order = InImageOrder(layout);
        std::size_t kept = 0;
        while (kept < order.size() && Exists(PathOf(order[kept])))
            ++kept;
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (i < kept)
                EXPECT_EQ(Bytes(PathOf(order[i])), XdvdfsItemBytes(layout, order[i])) << order[i] << " whole";
            else
                EXPECT_FALSE(Exists(PathOf(order[i]))) << order[i] << " after the first one missing";
        }
        return kept;
    }
    std::wstring PathOf(const std::string& item) const {
        std::wstring path = game + L"\\" + Wide(item);
        std::replace(path.begin(), path.end(), L'/', L'\\');
        return path;
    }
};

TEST_F(ExtractInFlightTest, ACancelWithSeveralFilesInFlightKeepsOnlyWholeFiles) {
    const XdvdfsLayout layout = LayoutXdvdfs(ManySmallFiles(60));
    ASSERT_TRUE(Write(layout));
    WriteGate gate([&] {
        cancel.store(1);
        return DWORD{0};
    });
    std::wstring message;
    EXPECT_FALSE(ExtractThrough(gate, message));
    EXPECT_EQ(message, L"");
    EXPECT_GE(gate.MostAtOnce(), 2) << "several files were being written when the cancel came";
    const std::size_t kept = ExpectAWholePrefix(layout);
    EXPECT_LT(kept, 60u);
    EXPECT_EQ(report.LogLines().back(),
              L"Cancelled: " + std::to_wstring(kept) +
                  L" of 60 files were written whole and kept; none after them was kept.");
    EXPECT_TRUE(IsExtractionUnfinished(game));
}

TEST_F(ExtractInFlightTest, AWriteThatFailsStopsTheRunAndNamesItsFile) {
    const XdvdfsLayout layout = LayoutXdvdfs(ManySmallFiles(60));
    ASSERT_TRUE(Write(layout));
    WriteGate gate([] { return DWORD{ERROR_DISK_FULL}; });
    std::wstring message;
    EXPECT_FALSE(ExtractThrough(gate, message));
    EXPECT_GE(gate.MostAtOnce(), 2) << "other files were being written when the write failed";
    const std::wstring failed = gate.FirstPath();
    EXPECT_EQ(message,
              L"Could not write " + game + L"\\" + failed + L": " + SystemErrorText(ERROR_DISK_FULL));
    EXPECT_FALSE(Exists(game + L"\\" + failed));
    const std::vector<std::string> order = InImageOrder(layout);
    const std::size_t kept = ExpectAWholePrefix(layout);
    for (std::size_t i = 0; i < kept; ++i)
        EXPECT_NE(PathOf(order[i]), game + L"\\" + failed);
    EXPECT_EQ(report.LogLines().size(), 1u);  // no "Extracted" line
    EXPECT_TRUE(IsExtractionUnfinished(game));
}

// The image's bytes, with every read's offset and size noted.
class RecordingImage : public ImageSource {
public:
    explicit RecordingImage(ImageSource& inner) : inner_(inner) {}
    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
        reads.emplace_back(offset, out.size());
        return inner_.ReadAt(offset, out);
    }
    std::vector<std::pair<std::uint64_t, std::size_t>> reads;

private:
    ImageSource& inner_;
};

TEST_F(ExtractTest, FilesStoredOutOfNameOrderAreStillReadFrontToBack) {
    // The data of z comes first and that of a last; the tree lists them by name, and a file of
    // 9 MiB spans three chunks.
    const XdvdfsLayout layout =
        LayoutXdvdfs({BigFile("z", 300000), BigFile("sub/y", 9 << 20), File("m", "middle"),
                      BigFile("sub/b", 5000), File("zero", ""), BigFile("a", 700000)});
    const std::vector<std::uint8_t> bytes = XdvdfsVolumeBytes(layout);
    MemoryImage memory(bytes);
    {
        std::vector<DiscEntry> walk;
        std::wstring ignored;
        XdvdfsVolume volume;
        ASSERT_TRUE(FindXdvdfsVolume(memory, volume));
        ASSERT_TRUE(ReadXdvdfsTree(memory, volume, walk, ignored));
        std::vector<std::uint64_t> offsets;
        for (const DiscEntry& entry : walk)
            if (!entry.folder && entry.size > 0)
                offsets.push_back(entry.offset);
        ASSERT_FALSE(std::is_sorted(offsets.begin(), offsets.end())) << "the tree's order is not the data's";
    }
    RecordingImage image(memory);
    SetupWork work = Work();
    SetupRun run(work);
    run.total_weight = 1;
    run.stage_weight = 1;
    std::wstring message;
    ASSERT_TRUE(ExtractFromImage(run, image, L"memory", game, message)) << Utf8(message);
    ExpectFiles(layout);
    // After the volume descriptor and the directory tables, the reads are the file data, each
    // starting where the one before it ended or further on.
    const std::uint64_t data_start = layout.FileOffset("z");
    std::vector<std::pair<std::uint64_t, std::size_t>> data;
    for (const auto& read : image.reads)
        if (read.first >= data_start)
            data.push_back(read);
    ASSERT_EQ(data.size(), 7u);  // z, y in three chunks, m, b, a (zero has no data)
    for (std::size_t i = 1; i < data.size(); ++i)
        EXPECT_GE(data[i].first, data[i - 1].first + data[i - 1].second) << "read " << i;
    EXPECT_EQ(data[0].first, layout.FileOffset("z"));
    EXPECT_EQ(data[1].first, layout.FileOffset("sub/y"));
    EXPECT_EQ(data.back().first, layout.FileOffset("a"));
    EXPECT_EQ(image.reads.back(), data.back()) << "no table read after the data";
}

}  // namespace
