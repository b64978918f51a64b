#include <windows.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/startup.h"
#include "startup_process.h"

namespace {

namespace fs = std::filesystem;

// The manifest's content does not matter to the search.
class ScratchFolder : public StartupScratch {
public:
    void MakeFile(const std::wstring& relative) const { Write(relative, L"[game]\r\n"); }
};

TEST(FindManifest, InTheStartFolder) {
    ScratchFolder scratch;
    scratch.MakeFile(L"launcher.ini");
    EXPECT_EQ(FindManifest(scratch.Path()), scratch.Path() + L"\\launcher.ini");
}

TEST(FindManifest, NearestParentWins) {
    ScratchFolder scratch;
    scratch.MakeFolder(L"game\\bin\\x64");
    scratch.MakeFile(L"launcher.ini");
    scratch.MakeFile(L"game\\launcher.ini");

    EXPECT_EQ(FindManifest(scratch.Path(L"game\\bin\\x64")), scratch.Path(L"game") + L"\\launcher.ini");
}

TEST(FindManifest, WalksUpThroughEveryLevel) {
    ScratchFolder scratch;
    scratch.MakeFolder(L"a\\b\\c\\d\\e\\f");
    scratch.MakeFile(L"launcher.ini");
    EXPECT_EQ(FindManifest(scratch.Path(L"a\\b\\c\\d\\e\\f")), scratch.Path() + L"\\launcher.ini");
}

TEST(FindManifest, ForwardSlashesSeparateToo) {
    ScratchFolder scratch;
    scratch.MakeFolder(L"child");
    scratch.MakeFile(L"launcher.ini");
    EXPECT_EQ(FindManifest(scratch.Path() + L"/child"), scratch.Path() + L"\\launcher.ini");
}

TEST(FindManifest, AFolderNamedLikeTheManifestDoesNotCount) {
    ScratchFolder scratch;
    scratch.MakeFolder(L"child\\launcher.ini");
    scratch.MakeFile(L"launcher.ini");
    EXPECT_EQ(FindManifest(scratch.Path(L"child")), scratch.Path() + L"\\launcher.ini");
}

TEST(FindManifest, NoneFound) {
    ScratchFolder scratch;
    scratch.MakeFolder(L"child");
    // Parents of the temporary folder hold no launcher.ini on a test machine.
    EXPECT_EQ(FindManifest(scratch.Path(L"child")), L"");
    EXPECT_EQ(FindManifest(scratch.Path(L"does-not-exist")), L"");
}

TEST(FindManifest, NoSeparatorMeansTheCurrentFolder) {
    ScratchFolder scratch;
    scratch.MakeFile(L"launcher.ini");
    const fs::path before = fs::current_path();
    fs::current_path(scratch.Path());
    // The launcher's folder is "." when its path has no separator; "." itself is searched...
    EXPECT_EQ(FindManifest(L"."), L".\\launcher.ini");
    // ...but as a parent it is shorter than 3 characters and ends the walk.
    EXPECT_EQ(FindManifest(L"game"), L"");
    fs::current_path(before);
}

// The drive root rule needs a manifest in a real drive root: the one of the temporary folder
// (C: of the test's private Wine prefix). Skipped where the root is not writable or already
// holds a launcher.ini.
class RootManifest {
public:
    RootManifest() {
        const std::wstring temp = fs::temp_directory_path().wstring();
        drive_ = temp.substr(0, 2);
        path_ = drive_ + L"\\launcher.ini";
        if (temp.size() < 3 || temp[1] != L':' ||
            GetFileAttributesW(path_.c_str()) != INVALID_FILE_ATTRIBUTES) {
            return;
        }
        HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            made_ = true;
        }
    }
    ~RootManifest() {
        if (made_) {
            DeleteFileW(path_.c_str());
        }
    }
    RootManifest(const RootManifest&) = delete;
    RootManifest& operator=(const RootManifest&) = delete;

    bool Made() const { return made_; }
    const std::wstring& Drive() const { return drive_; }  // "C:"

private:
    std::wstring drive_;
    std::wstring path_;
    bool made_ = false;
};

TEST(FindManifest, DriveRootOnlyAsTheStartFolder) {
    RootManifest root_manifest;
    if (!root_manifest.Made()) {
        GTEST_SKIP() << "cannot place a launcher.ini in the drive root here";
    }
    ScratchFolder scratch;  // <drive>:\...\Temp\corvane-find-N, several levels below the root
    scratch.MakeFolder(L"Games\\Title");
    const std::wstring root = root_manifest.Drive();

    // The launcher in the root: its folder "C:" is the start folder and is searched.
    EXPECT_EQ(FindManifest(root), root + L"\\launcher.ini");
    // Deeper: every folder up to the one below the root; the parent "C:" is too short.
    EXPECT_EQ(FindManifest(scratch.Path(L"Games\\Title")), L"");
    EXPECT_EQ(FindManifest(root + L"\\users"), L"");

    scratch.MakeFile(L"Games\\launcher.ini");
    EXPECT_EQ(FindManifest(scratch.Path(L"Games\\Title")), scratch.Path(L"Games") + L"\\launcher.ini");
}

}  // namespace
