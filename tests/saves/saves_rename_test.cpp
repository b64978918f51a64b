// Renaming saves: the per-save rule in both layouts, the profile rule, and what a failed write
// leaves behind.

#include <windows.h>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/handles_win.h"
#include "manifest/manifest.h"
#include "manifest/user_settings.h"
#include "saves/discovery.h"
#include "saves/rename.h"
#include "support/ini_fixture.h"
#include "support/save_fixture.h"

namespace {

// A game project in a temp folder with a [saves] section and its saves folder.
class SavesProject {
public:
    explicit SavesProject(const std::string& saves_lines, const std::string& settings = "")
        : saves_(temp_.PathOf(L"saves")) {
        const std::wstring ini = temp_.Write(
            L"launcher.ini", "[game]\nexe=game.exe\n[saves]\ndir=saves\n" + saves_lines + settings);
        loaded_ = LoadManifest(ini, manifest_, error_);
        if (loaded_)
            LoadUserSettings(manifest_);
    }
    bool loaded() const { return loaded_; }
    const std::wstring& error() const { return error_; }
    Manifest& manifest() { return manifest_; }
    const SaveFolderFixture& saves() const { return saves_; }
    const IniTempFolder& temp() const { return temp_; }
    // The one save of that folder as FindSaves lists it.
    SaveEntry Save(const std::wstring& folder) {
        for (SaveEntry& e : FindSaves(manifest_))
            if (e.folder_name == folder)
                return e;
        return {};
    }

private:
    IniTempFolder temp_;
    SaveFolderFixture saves_;
    Manifest manifest_;
    std::wstring error_;
    bool loaded_ = false;
};

TEST(RenameSave, XboxSaveWithoutSaveMetaGetsOne) {
    SavesProject project("format=xbox\n");
    ASSERT_TRUE(project.loaded()) << project.error();
    const std::wstring folder = project.saves().AddXboxSave(L"slot1");
    project.saves().AddFile(folder + L"\\data.bin", 10);
    SaveEntry e = project.Save(L"slot1");
    ASSERT_EQ(e.display_name, L"slot1");

    const RenameResult r = RenameSaveEntry(project.manifest(), e, L"  Night watch  ");
    EXPECT_EQ(r.outcome, RenameOutcome::SaveRenamed);
    EXPECT_EQ(r.message, L"Renamed \"slot1\" to \"Night watch\"");
    EXPECT_EQ(e.display_name, L"Night watch") << "blanks at both ends are not kept";
    EXPECT_EQ(FileBytes(folder + L"\\SaveMeta.xbx"), SaveMetaUtf16({L"Name=Night watch"}));
    EXPECT_EQ(project.Save(L"slot1").display_name, L"Night watch");
    EXPECT_TRUE(FilesMatching(folder, L"*.tmp").empty());
}

TEST(RenameSave, XboxSaveMetaKeepsItsOtherLinesAndBecomesUtf16) {
    SavesProject project("format=xbox\n");
    ASSERT_TRUE(project.loaded()) << project.error();
    const std::wstring folder = project.saves().AddXboxSave(L"slot2");
    project.saves().AddFile(folder + L"\\SaveMeta.xbx",
                            SaveMetaUtf8("Level=4\nName=Old\n\nChapter=2\nname=Old again\nEnd=1\n"));
    SaveEntry e = project.Save(L"slot2");
    ASSERT_EQ(e.display_name, L"Old");
    EXPECT_EQ(RenameSaveEntry(project.manifest(), e, L"Dawn").outcome, RenameOutcome::SaveRenamed);
    EXPECT_EQ(FileBytes(folder + L"\\SaveMeta.xbx"),
              SaveMetaUtf16({L"Level=4", L"Name=Dawn", L"Chapter=2", L"Name=Dawn", L"End=1"}));
}

TEST(RenameSave, Xbox360HeaderGetsAll128UnitsAndKeepsTheRest) {
    SavesProject project("format=xbox360\n");
    ASSERT_TRUE(project.loaded()) << project.error();
    project.saves().AddXbox360Save(L"4C414E5400000001");
    const std::vector<std::uint8_t> before = HeaderBytes(std::wstring(128, L'X'), 512);
    const std::wstring header =
        project.saves().AddFile(project.saves().HeaderPath(L"4C414E5400000001"), before);
    SaveEntry e = project.Save(L"4C414E5400000001");
    ASSERT_EQ(e.display_name, std::wstring(128, L'X'));

    const std::wstring name(127, L'n');
    EXPECT_EQ(RenameSaveEntry(project.manifest(), e, name).outcome, RenameOutcome::SaveRenamed);
    std::vector<std::uint8_t> expected = HeaderBytes(name, 512);
    EXPECT_EQ(FileBytes(header), expected) << "127 units, one zero unit, bytes 0-7 and 264 on as they were";
    EXPECT_EQ(project.Save(L"4C414E5400000001").display_name, name);
}

TEST(RenameSave, IgnoresEmptySameAndControlCharacterNames) {
    SavesProject project("format=xbox\n");
    ASSERT_TRUE(project.loaded()) << project.error();
    const std::wstring folder = project.saves().AddXboxSave(L"slot");
    const std::vector<std::uint8_t> meta = SaveMetaUtf8("Name=Same\n");
    project.saves().AddFile(folder + L"\\SaveMeta.xbx", meta);
    SaveEntry e = project.Save(L"slot");
    for (const wchar_t* text : {L"", L"   ", L"Same", L" Same ", L"Tab\there", L"Line\nbreak", L"\x1f"}) {
        const RenameResult r = RenameSaveEntry(project.manifest(), e, text);
        EXPECT_EQ(r.outcome, RenameOutcome::Ignored) << text;
        EXPECT_TRUE(r.message.empty());
    }
    EXPECT_EQ(FileBytes(folder + L"\\SaveMeta.xbx"), meta);
    EXPECT_EQ(e.display_name, L"Same");
}

TEST(RenameSave, Xbox360WithoutAHeaderOrWithAShortOneFails) {
    SavesProject project("format=xbox360\n");
    ASSERT_TRUE(project.loaded()) << project.error();
    project.saves().AddXbox360Save(L"NOHEADER");
    project.saves().AddXbox360Save(L"FOLDER");
    CreateDirectoryW(project.saves().HeaderPath(L"FOLDER").c_str(), nullptr);
    project.saves().AddXbox360Save(L"SHORT");
    const std::vector<std::uint8_t> short_header = HeaderBytes(L"Short", 263);
    project.saves().AddFile(project.saves().HeaderPath(L"SHORT"), short_header);

    for (const wchar_t* folder : {L"NOHEADER", L"FOLDER"}) {
        SaveEntry e = project.Save(folder);
        const RenameResult r = RenameSaveEntry(project.manifest(), e, L"New");
        EXPECT_EQ(r.outcome, RenameOutcome::Failed);
        EXPECT_EQ(r.message,
                  L"This save has no header to hold its name:\n" + project.saves().HeaderPath(folder));
        EXPECT_EQ(e.display_name, folder);
    }
    SaveEntry e = project.Save(L"SHORT");
    const RenameResult r = RenameSaveEntry(project.manifest(), e, L"New");
    EXPECT_EQ(r.outcome, RenameOutcome::Failed);
    EXPECT_EQ(r.message, L"Could not write the new name into\n" + project.saves().HeaderPath(L"SHORT"));
    EXPECT_EQ(FileBytes(project.saves().HeaderPath(L"SHORT")), short_header);
}

// A name file the launcher cannot replace: the old bytes stay, no .tmp file is left, and the
// error names the file.
enum class Fault { ReadOnly, Locked, TemporaryBlocked, Unreadable };

struct FaultCase {
    const char* name;
    Fault fault;
    bool xbox360;
};

class RenameFault : public testing::TestWithParam<FaultCase> {};

TEST_P(RenameFault, LeavesTheOldFileAndNoTemporary) {
    const FaultCase& c = GetParam();
    SavesProject project(c.xbox360 ? "format=xbox360\n" : "format=xbox\n");
    ASSERT_TRUE(project.loaded()) << project.error();
    std::wstring name_file;
    std::vector<std::uint8_t> before;
    if (c.xbox360) {
        project.saves().AddXbox360Save(L"SAVE");
        before = HeaderBytes(L"Before", 300);
        name_file = project.saves().AddFile(project.saves().HeaderPath(L"SAVE"), before);
    } else {
        before = SaveMetaUtf8("Level=1\nName=Before\n");
        name_file = project.saves().AddFile(project.saves().AddXboxSave(L"SAVE") + L"\\SaveMeta.xbx", before);
    }
    SaveEntry e = project.Save(L"SAVE");
    ASSERT_EQ(e.display_name, L"Before");

    OwnedHandle lock;
    switch (c.fault) {
        case Fault::ReadOnly:
            ASSERT_TRUE(SetFileAttributesW(name_file.c_str(), FILE_ATTRIBUTE_READONLY));
            break;
        case Fault::Locked:  // open by another program that allows reading but not replacing
            lock =
                OwnedHandle(CreateFileW(name_file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            ASSERT_TRUE(lock.Valid());
            break;
        case Fault::TemporaryBlocked:  // something that is not a file sits where the temporary goes
            ASSERT_TRUE(CreateDirectoryW((name_file + L".tmp").c_str(), nullptr));
            break;
        case Fault::Unreadable:  // open by another program that allows nobody else in
            lock = OwnedHandle(CreateFileW(name_file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
            ASSERT_TRUE(lock.Valid());
            break;
    }
    const RenameResult r = RenameSaveEntry(project.manifest(), e, L"After");
    lock.Reset();
    SetFileAttributesW(name_file.c_str(), FILE_ATTRIBUTE_NORMAL);

    EXPECT_EQ(r.outcome, RenameOutcome::Failed);
    EXPECT_EQ(r.message, L"Could not write the new name into\n" + name_file);
    EXPECT_EQ(FileBytes(name_file), before);
    EXPECT_EQ(e.display_name, L"Before");
    const std::wstring folder = name_file.substr(0, name_file.rfind(L'\\'));
    for (const std::wstring& tmp : FilesMatching(folder, L"*.tmp")) {
        const DWORD attributes = GetFileAttributesW((folder + L"\\" + tmp).c_str());
        EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            << "a temporary file was left: " << tmp.size();
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, RenameFault,
                         testing::Values(FaultCase{"ReadOnlyMeta", Fault::ReadOnly, false},
                                         FaultCase{"ReadOnlyHeader", Fault::ReadOnly, true},
                                         FaultCase{"LockedMeta", Fault::Locked, false},
                                         FaultCase{"LockedHeader", Fault::Locked, true},
                                         FaultCase{"TemporaryBlockedMeta", Fault::TemporaryBlocked, false},
                                         FaultCase{"TemporaryBlockedHeader", Fault::TemporaryBlocked, true},
                                         FaultCase{"UnreadableMeta", Fault::Unreadable, false},
                                         FaultCase{"UnreadableHeader", Fault::Unreadable, true}),
                         [](const testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

TEST(WriteFileReplacing, ReplacesWholeAndLeavesNoTemporary) {
    IniTempFolder temp;
    SaveFolderFixture files(temp.PathOf(L"f"));
    const std::wstring path = files.AddFile(files.folder() + L"\\name.bin", SaveMetaUtf8("old contents"));
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    EXPECT_TRUE(WriteFileReplacing(path, bytes));
    EXPECT_EQ(FileBytes(path), bytes);
    EXPECT_TRUE(FilesMatching(files.folder(), L"*.tmp").empty());
    EXPECT_TRUE(WriteFileReplacing(files.folder() + L"\\new.bin", bytes)) << "a new file is fine too";
    EXPECT_FALSE(WriteFileReplacing(files.folder() + L"\\missing\\x.bin", bytes));
}

struct ProfileCase {
    const char* name;
    std::string setting;  // lines of [setting.player]
    std::wstring typed;
    RenameOutcome outcome;
    std::wstring message;
    std::wstring stored;  // "<absent>" when nothing is written
};

class ProfileRename : public testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileRename, ChangesTheSettingForEverySave) {
    const ProfileCase& c = GetParam();
    SavesProject project("format=xbox\nname_setting=Player\n", "[setting.player]\nenv=P\n" + c.setting);
    ASSERT_TRUE(project.loaded()) << project.error();
    project.saves().AddFile(project.saves().AddXboxSave(L"a") + L"\\SaveMeta.xbx", SaveMetaUtf8("Name=A\n"));
    project.saves().AddXboxSave(L"b");
    SaveEntry e = project.Save(L"a");
    const std::vector<std::uint8_t> meta = FileBytes(e.folder_path + L"\\SaveMeta.xbx");

    const RenameResult r = RenameSaveEntry(project.manifest(), e, c.typed);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(FileBytes(e.folder_path + L"\\SaveMeta.xbx"), meta) << "the save itself is not touched";
    wchar_t stored[256] = {};
    GetPrivateProfileStringW(L"settings", L"player", L"<absent>", stored, 256,
                             project.manifest().user_settings.c_str());
    EXPECT_EQ(std::wstring(stored), c.stored);
    if (c.outcome == RenameOutcome::ProfileRenamed) {
        for (const SaveEntry& s : FindSaves(project.manifest()))
            EXPECT_EQ(s.display_name, r.name) << s.folder_name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ProfileRename,
    testing::Values(
        ProfileCase{"FifteenFits", "max_length=15\n", L" Fifteen chars!! ", RenameOutcome::ProfileRenamed,
                    L"Profile name is now \"Fifteen chars!!\" (the game uses it from its next start)",
                    L"Fifteen chars!!"},
        ProfileCase{"SixteenRefused", "max_length=15\n", L"Sixteen chars!!!", RenameOutcome::Refused,
                    L"A profile name cannot contain \" and is at most 15 characters", L"<absent>"},
        ProfileCase{"QuoteRefusedNoLimit", "", L"The \"Keeper\"", RenameOutcome::Refused,
                    L"A profile name cannot contain \"", L"<absent>"},
        ProfileCase{"QuoteRefusedWithLimit", "max_length=15\n", L"A\"B", RenameOutcome::Refused,
                    L"A profile name cannot contain \" and is at most 15 characters", L"<absent>"},
        ProfileCase{"LongWithoutLimit", "", std::wstring(100, L'k'), RenameOutcome::ProfileRenamed,
                    L"Profile name is now \"" + std::wstring(100, L'k') +
                        L"\" (the game uses it from its next start)",
                    std::wstring(100, L'k')},
        ProfileCase{"LetterCaseCounts", "default=A\n", L"a", RenameOutcome::ProfileRenamed,
                    L"Profile name is now \"a\" (the game uses it from its next start)", L"a"},
        ProfileCase{"SameNameIgnored", "default=A\n", L" A ", RenameOutcome::Ignored, L"", L"<absent>"}),
    [](const testing::TestParamInfo<ProfileCase>& info) { return info.param.name; });

TEST(ProfileRename, AFileThatCannotBeWrittenKeepsTheOldName) {
    SavesProject project("format=xbox\nname_setting=Player\n", "[setting.player]\nenv=P\ndefault=Old\n");
    ASSERT_TRUE(project.loaded()) << project.error();
    project.saves().AddXboxSave(L"a");
    project.manifest().user_settings = project.temp().PathOf(L"gone\\launcher.user.ini");
    SaveEntry e = project.Save(L"a");

    const RenameResult r = RenameSaveEntry(project.manifest(), e, L"New");
    EXPECT_EQ(r.outcome, RenameOutcome::Refused);
    EXPECT_EQ(r.message, L"Could not write " + project.manifest().user_settings + L": " +
                             SystemErrorText(ERROR_PATH_NOT_FOUND));
    const SettingDef* profile = FindProfileSetting(project.manifest());
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->value, L"Old") << "a name that is not stored is not taken";
    EXPECT_EQ(project.Save(L"a").display_name, L"Old");
}

TEST(ProfileRename, WithTheSettingAndItsDefaultEmptyNamesComeFromTheFiles) {
    SavesProject project("format=xbox\nname_setting=player\n", "[setting.player]\nenv=P\n");
    ASSERT_TRUE(project.loaded()) << project.error();
    project.saves().AddFile(project.saves().AddXboxSave(L"a") + L"\\SaveMeta.xbx",
                            SaveMetaUtf8("Name=From file\n"));
    EXPECT_EQ(project.Save(L"a").display_name, L"From file");
    for (SettingDef& s : project.manifest().settings)
        if (s.name == L"player")
            s.default_value = L"Default keeper";
    EXPECT_EQ(project.Save(L"a").display_name, L"Default keeper");
    for (SettingDef& s : project.manifest().settings)
        if (s.name == L"player")
            s.value = L"Typed keeper";
    EXPECT_EQ(project.Save(L"a").display_name, L"Typed keeper");
}

}  // namespace
