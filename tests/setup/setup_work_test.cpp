// What a setup run starts from, for the window and for --setup alike.

#include <windows.h>

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/handles_win.h"
#include "base/process_start_win.h"
#include "manifest/manifest.h"
#include "setup/setup_work.h"
#include "support/ini_fixture.h"
#include "support/setup_helpers.h"

namespace {

// Checks what SetupWorkFor derives from a loaded manifest, the header line built from that work,
// how the setup log is opened, and the job that ends its processes. The manifest tests write an
// ini text into a temporary folder, load it through Load and pass the result to SetupWorkFor; the
// work then goes to SetupHeaderLine or OpenSetupLog. A failed load is recorded without ending the
// test, so the manifest that comes back may be incomplete. The job test needs no manifest and
// starts a helper process instead.
Manifest Load(const IniTempFolder& folder, const std::string& text) {
    Manifest manifest;
    std::wstring error;
    EXPECT_TRUE(LoadManifest(folder.Write(L"launcher.ini", text), manifest, error))
        << std::string(error.begin(), error.end());
    return manifest;
}

TEST(SetupWorkFor, TakesEverythingTheWorkerNeedsFromTheManifest) {
    IniTempFolder folder;
    const Manifest manifest = Load(folder,
                                   "[game]\ntitle=Work test\nexe=build\\game.exe\n"
                                   "[setup]\ngame_dir=disc\nlog={game_dir}\\..\\logs\\setup.txt\n"
                                   "[step.build]\ncommand=make\n");
    const SetupWork work = SetupWorkFor(manifest, L"C:\\copy.iso", false);
    EXPECT_EQ(work.title, L"Work test");
    EXPECT_EQ(work.source, L"C:\\copy.iso");
    EXPECT_FALSE(work.redo_all);
    // ASSERT rather than EXPECT, because steps[0] is read next and an empty list would be read out
    // of range.
    ASSERT_EQ(work.setup.steps.size(), 1u);
    EXPECT_EQ(work.setup.steps[0].command, L"make");
    EXPECT_EQ(work.places.root, manifest.root);
    EXPECT_EQ(work.places.game_dir, folder.PathOf(L"disc"));
    EXPECT_EQ(work.places.exe_dir, folder.PathOf(L"build"));
    // {game_dir} stands for <root>\disc, so the text becomes <root>\disc\..\logs\setup.txt and
    // must come out as <root>\logs\setup.txt, with the ".." folded away.
    EXPECT_EQ(work.log_path, folder.PathOf(L"logs\\setup.txt"))
        << "placeholders expanded, resolved in the root";
    EXPECT_FALSE(work.environment.empty());
    ASSERT_TRUE(work.clock);
    const std::uint32_t now = GetTickCount();
    EXPECT_LE(now - work.clock(), 1000u);
    EXPECT_EQ(work.cancel, nullptr) << "the caller's";
    EXPECT_EQ(work.report, nullptr) << "the caller's";
}

TEST(SetupWorkFor, KeepsTheManifestItsSchemasAndThePlayersSettingsFromTheExtraction) {
    IniTempFolder folder;
    // Written before the manifest is loaded, since the manifest names it in inherit and Load
    // expects success.
    folder.Write(L"schema\\base.ini", "[schema]\n");
    const Manifest manifest = Load(folder,
                                   "[game]\ntitle=Kept\nexe=game.exe\ninherit=schema\\base.ini\n"
                                   "[setup]\ngame_dir={root}\n[step.build]\ncommand=make\n");
    const SetupWork work = SetupWorkFor(manifest, L"C:\\copy.iso", false);
    // The match ignores order but is exact: a further file or a missing one fails. With
    // game_dir={root} the game folder is the manifest's own, where a disc file could land on one
    // of these.
    EXPECT_THAT(work.kept_files,
                ::testing::UnorderedElementsAre(manifest.path, folder.PathOf(L"schema\\base.ini"),
                                                manifest.user_settings, manifest.user_settings + L".tmp"));
}

TEST(SetupHeaderLine, NamesTheGameTheRootAndTheLog) {
    IniTempFolder folder;
    // [setup] has no log key here, so both header lines expect the default, setup.log in the root.
    const Manifest manifest = Load(folder, "[game]\ntitle=Header test\nexe=game.exe\n[setup]\n");
    EXPECT_EQ(
        SetupHeaderLine(SetupWorkFor(manifest, L"", false)),
        L"Setting up Header test in " + manifest.root + L" (log: " + folder.PathOf(L"setup.log") + L")");
    EXPECT_EQ(SetupHeaderLine(SetupWorkFor(manifest, L"", true)),
              L"Setting up again (every step) Header test in " + manifest.root + L" (log: " +
                  folder.PathOf(L"setup.log") + L")");
}

TEST(OpenSetupLog, CreatesTheLogAfreshOrSaysWhyNot) {
    IniTempFolder folder;
    folder.Write(L"setup.log", "an older run");
    const Manifest manifest = Load(folder, "[game]\ntitle=Log test\nexe=game.exe\n[setup]\n");
    // Not const: OpenSetupLog puts its failure text into work.log_error, and the second half
    // changes log_path.
    SetupWork work = SetupWorkFor(manifest, L"", false);
    {
        // The block closes the log before its size is read below. The older run left 12 bytes, so
        // a size of 0 shows that they were dropped and not appended to.
        const OwnedHandle log = OpenSetupLog(work);
        EXPECT_TRUE(log.Valid());
        EXPECT_EQ(work.log_error, L"");
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW(folder.PathOf(L"setup.log").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 0u) << "created afresh";

    // The parent folder is missing, which Windows reports as path not found. The failure also
    // shows that OpenSetupLog does not create folders.
    work.log_path = folder.PathOf(L"no-such-folder\\setup.log");
    const OwnedHandle none = OpenSetupLog(work);
    EXPECT_FALSE(none.Valid());
    EXPECT_EQ(work.log_error, L"Could not create the setup log " + work.log_path + L": " +
                                  SystemErrorText(ERROR_PATH_NOT_FOUND));
}

// The system closes the job when the launcher ends in any way (here: its last handle is
// closed), and every process still in it ends then.
TEST(CreateSetupJob, EndsItsProcessesWhenItIsClosed) {
    OwnedHandle job = CreateSetupJob();
    ASSERT_TRUE(job.Valid());

    IniTempFolder folder;
    // CreateProcessW may write into its command line, so the text sits in a string that can be
    // changed. The quotation marks keep a path with spaces in one piece.
    std::wstring command_line = L"\"" + CopyHelperProgram(folder.path(), L"corvane-helper.exe") + L"\" sleep";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(StartProcess([&] {
        // Started suspended, so the helper runs no code before it is in the job. Handle
        // inheritance is off, so it holds no handle to the job that would keep it open.
        return CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE,
                              CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                              &started) != FALSE;
    }));
    OwnedHandle process(started.hProcess);
    OwnedHandle thread(started.hThread);
    ASSERT_TRUE(AssignProcessToJobObject(job.Get(), process.Get()));
    ResumeThread(thread.Get());
    // This is the job's last handle. The process handle stays open, since the wait below needs it
    // to see the helper end.
    job.Reset();
    EXPECT_EQ(WaitForSingleObject(process.Get(), 10000), WAIT_OBJECT_0);
}

}  // namespace
