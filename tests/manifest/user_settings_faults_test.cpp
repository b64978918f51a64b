// The user settings file when something is wrong with it: held by another program, read-only,
// in a missing folder, or on a full disk. It is never taken for an empty file, never left
// half-written, and every failed write says so once with the file and the system's reason.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "manifest/ini.h"
#include "manifest/user_settings.h"
#include "support/ini_fixture.h"

namespace {

Manifest LoadFixtureManifest(const IniTempFolder& folder, const std::string& extra = "") {
    // extra comes before the first setting section, so its lines belong to [game]. Name becomes
    // settings[0] and Scale settings[1]; the tests rely on these positions.
    std::wstring path =
        folder.Write(L"launcher.ini", "[game]\nexe=game.exe\n" + extra +
                                          "[setting.Name]\nenv=NAME\ndefault=Player\n"
                                          "[setting.Scale]\ntype=int\nenv=SCALE\ndefault=2\n");
    Manifest m;
    std::wstring error;
    EXPECT_TRUE(LoadManifest(path, m, error)) << std::string(error.begin(), error.end());
    return m;
}

// Gives an empty string when the file cannot be opened, so a missing file compares equal before
// and after a failed write. Binary mode keeps the line ends as they are on disk.
std::string Bytes(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Another program's handle on the file, with the sharing it allows others.
class HeldFile {
public:
    // share is what other openers are allowed: 0 shuts them all out, FILE_SHARE_READ lets them
    // read but not write or delete. OPEN_EXISTING makes no new file, so a missing one leaves
    // held() false and the caller has to check it.
    HeldFile(const std::wstring& path, DWORD share)
        : handle_(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~HeldFile() { Release(); }
    // A copy would close the same handle a second time.
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    // CreateFileW reports failure with INVALID_HANDLE_VALUE and not with null, so a test for null
    // would take a failed open for a held file.
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
    void Release() {
        if (held())
            CloseHandle(handle_);
        // Marks the handle as gone, so the destructor does not close it again after an early
        // Release.
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

// Both settings differ from the manifest's defaults, Player and 2, so a check can tell loaded
// values from defaults.
const char kStored[] = "[settings]\nName=Ada\nScale=7\n[setup]\nsource=D:\\disc.iso\n";

TEST(LoadUserSettings, AFileHeldWithoutSharingIsSaidNotTakenForDefaults) {
    IniTempFolder folder;
    Manifest m = LoadFixtureManifest(folder);
    folder.Write(L"launcher.user.ini", kStored);
    {
        // Sharing 0 makes the load's own open fail until held goes out of scope at the end of this
        // block.
        HeldFile held(m.user_settings, 0);
        ASSERT_TRUE(held.held());
        LoadUserSettings(m);
        EXPECT_EQ(m.user_values.unreadable,
                  L"Cannot open " + m.user_settings + L": " + SystemErrorText(ERROR_SHARING_VIOLATION));
        // The setting still gets its manifest default; only the text in unreadable tells this
        // apart from having no file at all.
        EXPECT_EQ(m.settings[0].value, L"Player");
    }
    LoadUserSettings(m);
    // A load that works clears the message of the one before.
    EXPECT_EQ(m.user_values.unreadable, L"");
    EXPECT_EQ(m.settings[0].value, L"Ada");
    EXPECT_EQ(m.user_values.setup_source, L"D:\\disc.iso");
}

TEST(LoadUserSettings, AMissingFileIsNoProblem) {
    IniTempFolder folder;
    Manifest m = LoadFixtureManifest(folder);
    LoadUserSettings(m);
    EXPECT_EQ(m.user_values.unreadable, L"");
}

// Every writer of the file, under every fault: the file keeps its bytes, no ".tmp" is left,
// and the message names the file and the system's reason.
TEST(WriteUserSettings, AFailedWriteLeavesTheFileAndSaysWhy) {
    using Writer = std::function<std::wstring(Manifest&)>;
    // Brings the three writers to one shape that returns the message. SaveUserSettings hands it
    // back through a reference, the other two as their result.
    const struct {
        const char* name;
        Writer write;
    } writers[] = {
        {"save",
         [](Manifest& m) {
             std::wstring error;
             EXPECT_FALSE(SaveUserSettings(m, error));
             return error;
         }},
        {"one value", [](Manifest& m) { return StoreUserSetting(m, L"setup", L"source", L"E:\\other.iso"); }},
        {"background", [](Manifest& m) { return SetBackgroundChoice(m, L"none"); }},
    };
    enum class Fault { ReadOnly, HeldWithoutSharing, HeldSharingReads, MissingFolder, FullDisk };
    const struct {
        const char* name;
        Fault fault;
        DWORD code;  // 0: any reason the system gives
    } faults[] = {
        {"read-only file", Fault::ReadOnly, ERROR_ACCESS_DENIED},
        {"held without sharing", Fault::HeldWithoutSharing, ERROR_SHARING_VIOLATION},
        {"held, sharing only reads", Fault::HeldSharingReads, 0},
        {"missing folder", Fault::MissingFolder, ERROR_PATH_NOT_FOUND},
        {"full disk", Fault::FullDisk, ERROR_DISK_FULL},
    };
    for (const auto& writer : writers) {
        for (const auto& fault : faults) {
            SCOPED_TRACE(std::string(writer.name) + ", " + fault.name);
            IniTempFolder folder;
            Manifest m = LoadFixtureManifest(
                folder, fault.fault == Fault::MissingFolder ? "user_settings=gone\\launcher.user.ini\n" : "");
            // With the missing folder there is nothing to store: m.user_settings points into gone,
            // which does not exist.
            if (fault.fault != Fault::MissingFolder)
                folder.Write(L"launcher.user.ini", kStored);
            // Comes before the read-only mark, the hold and the full disk are set up, so the load
            // works and only the write meets the fault.
            LoadUserSettings(m);
            // Gives a save something new to write, so one that got through would change the bytes
            // compared below.
            m.settings[0].value = L"Changed";
            // Read before the file is held, because a hold without sharing would shut out this
            // read as well.
            const std::string before = Bytes(m.user_settings);

            // A pointer, so that a hold taken inside the if below lasts until after the write.
            std::unique_ptr<HeldFile> held;
            if (fault.fault == Fault::ReadOnly) {
                ASSERT_TRUE(SetFileAttributesW(m.user_settings.c_str(), FILE_ATTRIBUTE_READONLY));
            }
            if (fault.fault == Fault::HeldWithoutSharing || fault.fault == Fault::HeldSharingReads) {
                held = std::make_unique<HeldFile>(
                    m.user_settings, fault.fault == Fault::HeldSharingReads ? FILE_SHARE_READ : 0);
                ASSERT_TRUE(held->held());
            }
            if (fault.fault == Fault::FullDisk)
                SetUserSettingsWriteFault([](const std::wstring&) { return ERROR_DISK_FULL; });

            const std::wstring error = writer.write(m);
            // The faults are lifted before the checks. The write fault is not tied to a manifest
            // and would reach the next case, and a hold without sharing would make Bytes come back
            // empty. The read-only mark is taken off so that the file can be deleted again.
            SetUserSettingsWriteFault(nullptr);
            held.reset();
            SetFileAttributesW(m.user_settings.c_str(), FILE_ATTRIBUTE_NORMAL);

            const std::wstring prefix = L"Could not write " + m.user_settings + L": ";
            if (fault.code) {
                EXPECT_EQ(error, prefix + SystemErrorText(fault.code));
            } else {
                // rfind from position 0 can match only at the very start, so 0 means the message
                // begins with the prefix. The size check that follows still demands some reason
                // after it.
                EXPECT_EQ(error.rfind(prefix, 0), 0u) << std::string(error.begin(), error.end());
            }
            EXPECT_GT(error.size(), prefix.size());
            EXPECT_EQ(Bytes(m.user_settings), before);
            EXPECT_FALSE(Exists(m.user_settings + L".tmp"));
        }
    }
}

TEST(WriteUserSettings, AWriteKeepsEveryOtherLineAndLeavesNoCopy) {
    IniTempFolder folder;
    Manifest m = LoadFixtureManifest(folder);
    // The note and the [mine] section mean nothing to the launcher, so they survive only if the
    // writer carries over lines it does not know.
    folder.Write(L"launcher.user.ini", std::string("; the player's note\n") + kStored + "[mine]\nkeep=1\n");
    LoadUserSettings(m);
    m.settings[1].value = L"3";
    std::wstring error;
    ASSERT_TRUE(SaveUserSettings(m, error)) << std::string(error.begin(), error.end());
    // An empty result means success. This second write goes to [setup] and must keep the Scale
    // that the save has just stored.
    EXPECT_EQ(StoreUserSetting(m, L"setup", L"source", L"E:\\new.iso"), L"");
    EXPECT_EQ(ReadIniString(m.user_settings, L"settings", L"Scale", L""), L"3");
    EXPECT_EQ(ReadIniString(m.user_settings, L"settings", L"Name", L""), L"Ada");
    EXPECT_EQ(ReadIniString(m.user_settings, L"setup", L"source", L""), L"E:\\new.iso");
    EXPECT_EQ(ReadIniString(m.user_settings, L"mine", L"keep", L""), L"1");
    EXPECT_NE(Bytes(m.user_settings).find("; the player's note"), std::string::npos);
    EXPECT_FALSE(Exists(m.user_settings + L".tmp"));
}

}  // namespace
