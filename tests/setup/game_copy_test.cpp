// The game stage: a folder linked, a disc image extracted, or the files already in place, and
// then the check file and its SHA-1.
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/files.h"
#include "base/handles_win.h"
#include "base/process_start_win.h"
#include "manifest/manifest.h"
#include "registry_fixture.h"
#include "setup/command_runner.h"
#include "setup/game_copy.h"
#include "setup/runner.h"
#include "setup_fixture.h"
#include "standin_interpreter.h"
#include "support/pe_fixture.h"
#include "support/xdvdfs_writer.h"

namespace {

const std::string kExecutable = "game executable";
// The SHA-1 of kExecutable's bytes, in lower case. The two constants must change together, or the
// matching case in the hash tests fails.
const std::wstring kExecutableSha1 = L"57a62bda9ccc79af1ea8ad20516ed3a5d37c0cd1";
// The exact command the stage must run. The paths travel in two environment variables, so this
// text is the same for any disc and any game folder.
const std::wstring kLinkCommand = L"mklink /J \"%CORVANE_LINK%\" \"%CORVANE_LINK_TARGET%\"";

// Gives the characters alone, with no terminating zero, so the result can be compared with a
// file's content.
std::vector<std::uint8_t> Text(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Reads up to 16 MiB (1 << 24 bytes) and does not report a failure itself; the caller's comparison
// with the expected content is the check.
std::vector<std::uint8_t> Bytes(const std::wstring& path) {
    std::vector<std::uint8_t> bytes;
    std::wstring error;
    ReadWholeFile(path, 1 << 24, bytes, error);
    return bytes;
}

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(towupper(c));
    return text;
}

// The current folder for as long as the object lives.
class CurrentFolder {
public:
    // The current folder belongs to the whole process, so the old one is saved here.
    // GetCurrentDirectoryW returns the length without the terminator, which is what assign needs.
    explicit CurrentFolder(const std::wstring& folder) {
        wchar_t old[kPathBufferSize];
        old_.assign(old, GetCurrentDirectoryW(kPathBufferSize, old));
        SetCurrentDirectoryW(folder.c_str());
    }
    // Going back matters for cleaning up too: Windows does not remove a folder that is a process's
    // current folder, and the tests make the temporary folder current.
    ~CurrentFolder() { SetCurrentDirectoryW(old_.c_str()); }

private:
    std::wstring old_;
};

// Runs the game stage against a temporary project folder whose game folder is "game" and whose
// check file is default.xex. Tests prepare files, setup, environment or cancel first, call Bring,
// then look at the message, the report and the disk.
class GameCopyTest : public SetupTest {
protected:
    GameCopyTest() {
        setup.game_dir = L"game";
        setup.game_check = L"default.xex";
    }

    // Makes a new work and run for each call, so two calls in one test share only the fixture's
    // state and what is on disk. The message is not cleared here; a test that calls twice clears
    // it when an old text could mislead.
    bool Bring(const std::wstring& src, std::wstring& message) {
        SetupWork work = Work();
        work.report = log;
        SetupRun run(work);
        return BringInGameFiles(run, src, message);
    }
    // An extracted disc: a folder with the check file.
    std::wstring MakeDisc(const std::wstring& name, const std::string& executable = kExecutable) {
        // The content can be chosen so that a test can tell one disc from another after linking.
        // EXPECT_TRUE is used because this function returns a value.
        const std::wstring disc = folder.MakeFolder(name);
        EXPECT_TRUE(WriteBinaryFile(disc + L"\\default.xex", Text(executable)));
        return disc;
    }
    // Puts the check file straight into the game folder, as if an earlier run had brought it in.
    // It may be called repeatedly: an existing folder is accepted and the file is written again.
    void PutGameFiles(const std::string& executable = kExecutable) {
        std::filesystem::create_directories(game);
        ASSERT_TRUE(WriteBinaryFile(game + L"\\default.xex", Text(executable)));
    }
    // Holds the check file in the root and one file in a subfolder, so extraction also has to
    // create a folder. The name is fixed at disc.iso, which the test with a quoted relative path
    // relies on.
    std::wstring MakeImage(const std::string& executable) {
        const std::wstring image = folder.PathOf(L"disc.iso");
        const XdvdfsLayout layout =
            LayoutXdvdfs({{"default.xex", false, Text(executable), 0}, {"media/a.bin", false, Text("a"), 0}});
        EXPECT_TRUE(WriteXdvdfsImage(image, layout));
        return image;
    }
    // Matches whole lines, not parts, and searches the report that Bring currently writes to.
    bool HasLine(const std::wstring& line) const {
        for (const std::wstring& logged : log->LogLines())
            if (logged == line)
                return true;
        return false;
    }

    // Only the path is worked out here; no folder is made, so by default a test starts without
    // game files.
    std::wstring game = folder.PathOf(L"game");
    // A test that points this at a report of its own must set it back before that report goes out
    // of scope, or the next Bring would write through a dangling pointer.
    RecordingReport* log = &report;  // where Bring reports
};

// The same empty box has two outcomes: with no check file in place the user is asked to choose a
// copy, and with one there the stage succeeds. The second call passes blanks to show that they
// count as empty.
TEST_F(GameCopyTest, AnEmptyBoxUsesTheFilesInPlaceOrAsksForACopy) {
    std::wstring message;
    EXPECT_FALSE(Bring(L"", message));
    EXPECT_EQ(message, L"Choose your game copy first: Your copy of the game.");

    PutGameFiles();
    message.clear();
    EXPECT_TRUE(Bring(L"  ", message)) << Utf8(message);
    EXPECT_EQ(report.LogLines(), std::vector<std::wstring>{L"Using the game files already in " + game});
}

// The source does not exist, so the message reveals the path it was resolved to: missing-disc
// under the current folder.
TEST_F(GameCopyTest, ARelativeSourceIsMadeAbsoluteAgainstTheCurrentFolder) {
    CurrentFolder here(folder.path());
    std::wstring message;
    EXPECT_FALSE(Bring(L"missing-disc", message));
    EXPECT_EQ(message, L"Not found: " + folder.PathOf(L"missing-disc"));
}

TEST_F(GameCopyTest, AQuotedRelativeDiscImageIsExtracted) {
    const std::wstring image = MakeImage(kExecutable);
    CurrentFolder here(folder.path());
    std::wstring message;
    // Blanks outside the quotes and the quotes themselves must go before the path is made
    // absolute; the log line below then shows the full path of disc.iso.
    ASSERT_TRUE(Bring(L" \"disc.iso\" ", message)) << Utf8(message);
    EXPECT_TRUE(HasLine(L"Extracting " + image + L" into " + game));
    EXPECT_EQ(Bytes(game + L"\\default.xex"), Text(kExecutable));
    EXPECT_EQ(Bytes(game + L"\\media\\a.bin"), Text("a"));
}

TEST_F(GameCopyTest, AFolderWithoutTheCheckFileIsNotADisc) {
    const std::wstring empty = folder.MakeFolder(L"not-a-disc");
    // Creating this path makes odd-disc as well, with a folder named default.xex inside. Something
    // with the right name exists there, so the refusal shows that it has to be a file.
    const std::wstring odd = folder.MakeFolder(L"odd-disc\\default.xex");  // the check "file" is a folder
    for (const std::wstring& source : {empty, folder.PathOf(L"odd-disc")}) {
        std::wstring message;
        EXPECT_FALSE(Bring(source, message));
        EXPECT_EQ(message, source + L"\ndoes not look like the extracted disc: it has no default.xex.");
    }
    // A refused source must leave no game folder behind.
    EXPECT_FALSE(Exists(game));
    (void)odd;
}

// The paths are compared without regard to letter case. Otherwise the game folder would be taken
// for a separate disc and handled as a source for itself.
TEST_F(GameCopyTest, TheGameFolderItselfInAnotherLetterCaseIsUsedInPlace) {
    PutGameFiles();
    std::wstring message;
    ASSERT_TRUE(Bring(Upper(game), message)) << Utf8(message);
    EXPECT_EQ(report.LogLines(), std::vector<std::wstring>{L"The game files are already in " + game});
}

constexpr wchar_t kCommandProcessor[] = L"Software\\Microsoft\\Command Processor";

struct LinkPathCase {
    const char* name;
    std::wstring disc;
    bool delayed_expansion;  // the registry's DelayedExpansion for every prompt
};

// Characters the interpreter would act on if the paths were read as command text: percent
// signs always, exclamation marks when the registry turns delayed expansion on. (Wine's
// interpreter ignores that registry value; the stand-in follows it the way Windows' does.)
TEST_F(GameCopyTest, AFolderIsLinkedWithItsPathsOutsideTheCommandText) {
    // Both texts name ComSpec, a variable Windows normally defines, so an unwanted expansion would
    // change the path. The trailing percent or exclamation mark covers one without a partner.
    const std::vector<LinkPathCase> cases = {
        {"percent signs", L"disc %ComSpec% 100%", false},
        {"exclamation marks with delayed expansion on", L"disc !ComSpec! 1!", true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const LinkPathCase& c = cases[i];
        // Removes what the previous case linked; otherwise the second case would meet an existing
        // link and the stage would ask about it.
        std::filesystem::remove_all(game);
        // Holds the registry change only in the case that needs it, and ends it with the
        // iteration.
        std::optional<UserDwordGuard> delayed;
        if (c.delayed_expansion)
            delayed.emplace(kCommandProcessor, L"DelayedExpansion", 1);
        // Shadows the fixture's report on purpose: log lines and questions are then counted for
        // this case alone.
        RecordingReport report;
        log = &report;
        // Each case has its own folder for recorded calls, so exactly one call is expected every
        // time rather than a growing number.
        const std::wstring calls_folder = folder.MakeFolder(L"interpreter-" + std::to_wstring(i));
        StandinInterpreter interpreter(calls_folder);
        const std::wstring disc = MakeDisc(c.disc);
        std::wstring message;
        ASSERT_TRUE(Bring(disc, message)) << c.name << " " << Utf8(message);
        const std::vector<StandinInterpreter::Call> calls = interpreter.Calls();
        ASSERT_EQ(calls.size(), 1u) << c.name;
        // The command is the fixed text whatever the disc is called, and the two paths arrive
        // unchanged beside it.
        EXPECT_EQ(calls[0].command, kLinkCommand) << c.name;
        EXPECT_EQ(calls[0].link, game) << c.name;
        EXPECT_EQ(calls[0].target, disc) << c.name;
        EXPECT_TRUE(HasLine(L"Linking " + game + L" -> " + disc)) << c.name;
        EXPECT_TRUE(HasLine(L"Junction created for " + game + L" <<===>> " + disc)) << c.name;
        EXPECT_TRUE(report.Questions().empty()) << c.name;
        EXPECT_EQ(Bytes(game + L"\\default.xex"), Text(kExecutable)) << c.name;
        // The local report ends with this iteration, so the pointer goes back to the fixture's.
        log = &this->report;
    }
}

// An empty folder holds nothing to lose, so it may give way to the link without asking. The single
// recorded call shows that the link command did run.
TEST_F(GameCopyTest, AnEmptyGameFolderIsReplacedWithoutAQuestion) {
    StandinInterpreter interpreter(folder.path());
    const std::wstring disc = MakeDisc(L"disc");
    std::filesystem::create_directories(game);
    std::wstring message;
    ASSERT_TRUE(Bring(disc, message)) << Utf8(message);
    EXPECT_TRUE(report.Questions().empty());
    EXPECT_EQ(interpreter.Calls().size(), 1u);
}

TEST_F(GameCopyTest, AGameFolderHoldingAnythingIsRefused) {
    StandinInterpreter interpreter(folder.path());
    const std::wstring disc = MakeDisc(L"disc");
    const std::wstring holds =
        game + L"\nalready holds files. Move it out of the way, or choose it as the game copy.";

    std::filesystem::create_directories(game);
    // A hidden file counts as content too. If only visible files were looked at, this folder would
    // seem empty and be replaced.
    const std::wstring hidden = game + L"\\desktop.ini";
    ASSERT_TRUE(WriteBinaryFile(hidden, Text("[.ShellClassInfo]")));
    ASSERT_TRUE(SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN));
    std::wstring message;
    EXPECT_FALSE(Bring(disc, message));
    EXPECT_EQ(message, holds);
    EXPECT_TRUE(IsFile(hidden));

    std::filesystem::remove_all(game);
    // A plain file under the game folder's name gets the same refusal as a folder with files in
    // it.
    ASSERT_TRUE(WriteBinaryFile(game, Text("a file where the folder goes")));
    message.clear();
    EXPECT_FALSE(Bring(disc, message));
    EXPECT_EQ(message, holds);
    // Neither attempt got as far as running the link command.
    EXPECT_TRUE(interpreter.Calls().empty());
}

TEST_F(GameCopyTest, ALinkCommandThatFailsStopsTheStage) {
    StandinInterpreter interpreter(folder.path());
    environment[L"CORVANE_STANDIN_EXIT"] = L"1";
    const std::wstring disc = MakeDisc(L"disc");
    std::wstring message;
    EXPECT_FALSE(Bring(disc, message));
    EXPECT_EQ(message, L"Could not create the folder link " + game);
}

// The real interpreter of this machine. Under Wine its mklink /J cannot make a junction yet
// exits 0 without a word: the link is looked for afterwards, instead of blaming the copy for
// a missing check file.
TEST_F(GameCopyTest, ALinkTheInterpreterDidNotMakeIsSaidSo) {
    const std::wstring disc = MakeDisc(L"disc");
    std::wstring message;
    const bool ok = Bring(disc, message);
    // Where the interpreter can make a junction there is no failure to look at, so the test is
    // skipped.
    if (ok && IsFile(game + L"\\default.xex"))
        GTEST_SKIP() << "this interpreter made a real junction";
    EXPECT_FALSE(ok);
    EXPECT_TRUE(HasLine(L"Linking " + game + L" -> " + disc));
    // Tells two failures apart. The check-file message fails only the last expectation; any third
    // text fails this one as well and is shown in full.
    if (message != L"Could not create the folder link " + game) {
        EXPECT_EQ(message, L"The game copy has no default.xex (expected " + game + L"\\default.xex).");
    }
    EXPECT_EQ(message, L"Could not create the folder link " + game);
}

// Polls for a condition that another process brings about, for at most ten seconds.
bool WaitUntil(const std::function<bool()>& condition) {
    const ULONGLONG deadline = GetTickCount64() + 10000;
    while (!condition()) {
        if (GetTickCount64() > deadline)
            return false;
        Sleep(10);
    }
    return true;
}

bool IsLink(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A missing path gives INVALID_FILE_ATTRIBUTES, which has every bit set. It must be ruled out
    // first, or it would pass the reparse-point test and count as a link.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

using UnixName = char*(__cdecl*)(const wchar_t*);

// Wine's kernel32 exports this function and Windows' does not, so a null result also serves as the
// test for running on Windows.
UnixName WineUnixName() {
    return reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
}

// Wine allocates the returned name on the process heap, and the caller has to free it there. A
// path without a Unix name becomes an empty string.
std::string UnixPath(UnixName unix_name, const std::wstring& path) {
    char* name = unix_name(path.c_str());
    const std::string text = name ? name : "";
    HeapFree(GetProcessHeap(), 0, name);
    return text;
}

// Starts a program and, when it is a Windows process, waits for it. (Wine starts a Unix
// program without a process handle to wait on: callers poll for its effect.)
bool Start(const std::wstring& program, std::wstring command) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The command is taken by value because CreateProcessW may write into its buffer. With an
    // empty program the first argument is null, and the system finds the program from the start of
    // the command line.
    if (!StartProcess([&] {
            return CreateProcessW(program.empty() ? nullptr : program.c_str(), command.data(), nullptr,
                                  nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                                  &process) != FALSE;
        }))
        return false;
    OwnedHandle process_handle(process.hProcess);
    OwnedHandle thread_handle(process.hThread);
    // Waits up to 20 seconds and reads neither the wait's result nor the exit code. True therefore
    // means only that the program started; callers check for its effect.
    WaitForSingleObject(process.hProcess, 20000);
    return true;
}

// Turns each byte into one wide character, which is right for ASCII text only.
std::wstring Widen(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// A directory link made the way this system can: under Wine a Unix symbolic link (which Wine
// reports as a reparse point; it cannot make junctions), on Windows a junction. It is removed
// again when the object goes, without touching what it points to.
class DirectoryLink {
public:
    // The argument order differs: ln takes the target first and then the link, mklink the link
    // first and then the target. Success is judged by the link appearing, not by the program's
    // result.
    DirectoryLink(const std::wstring& link, const std::wstring& target) : link_(link) {
        if (UnixName unix_name = WineUnixName()) {
            Start(L"Z:\\bin\\ln", Widen("/bin/ln -s \"" + UnixPath(unix_name, target) + "\" \"" +
                                        UnixPath(unix_name, link) + "\""));
        } else {
            Start(L"", L"cmd.exe /d /c mklink /J \"" + link + L"\" \"" + target + L"\"");
        }
        made_ = WaitUntil([&] { return IsLink(link_); });
    }
    // Both ways remove only the link: rm without a recursive switch unlinks a symbolic link, and
    // RemoveDirectoryW deletes a junction itself. The wait under Wine keeps later cleaning from
    // running while the link is still there.
    ~DirectoryLink() {
        if (UnixName unix_name = WineUnixName()) {
            Start(L"Z:\\bin\\rm", Widen("/bin/rm -f \"" + UnixPath(unix_name, link_) + "\""));
            WaitUntil([&] { return !Exists(link_); });
        } else {
            RemoveDirectoryW(link_.c_str());
        }
    }
    // A copy would remove the same link a second time, so copying is ruled out.
    DirectoryLink(const DirectoryLink&) = delete;
    DirectoryLink& operator=(const DirectoryLink&) = delete;
    bool made() const { return made_; }

private:
    std::wstring link_;
    bool made_ = false;
};

// Exclamation marks with delayed expansion on in the registry, through this system's own
// interpreter and the switch the link command uses.
TEST_F(GameCopyTest, TheLinkCommandsInterpreterLeavesExclamationMarksAlone) {
    UserDwordGuard delayed(kCommandProcessor, L"DelayedExpansion", 1);
    environment[L"CORVANE_TEXT"] = L"a!ComSpec!b!";
    SetupWork work = Work();
    SetupRun run(work);
    std::wstring output;
    EXPECT_EQ(RunCommand(run, L"echo %CORVANE_TEXT%", folder.path(), L"", nullptr, true, &output,
                         DelayedExpansion::Off),
              0);
    // With delayed expansion on, !ComSpec! would be replaced by the interpreter's path and the
    // last mark would vanish.
    EXPECT_EQ(output, L"a!ComSpec!b!\r\n");
}

// A folder that holds the game folder cannot become its target: the link would hold itself.
TEST_F(GameCopyTest, TheProjectsOwnFolderOrOneAboveItIsNotLinkedIntoItself) {
    StandinInterpreter interpreter(folder.path());
    // The project folder now has the check file and would pass for an extracted disc, so only the
    // containment rule can refuse it. No such file is put in the folder above, yet the same
    // message is expected there.
    ASSERT_TRUE(WriteBinaryFile(folder.PathOf(L"default.xex"), Text(kExecutable)));
    const std::wstring root = folder.path();
    // Cuts at the last backslash: C:\\temp\\project would give C:\\temp.
    const std::wstring above = root.substr(0, root.rfind(L'\\'));
    // The third spelling adds upper case and a closing backslash. Neither may hide that the folder
    // holds the game folder, and the message repeats the source as it was given.
    for (const std::wstring& source : {root, above, Upper(root) + L"\\"}) {
        std::wstring message;
        EXPECT_FALSE(Bring(source, message)) << Utf8(source);
        EXPECT_EQ(message,
                  source + L"\nholds the game folder " + game +
                      L" itself, so it cannot be linked there. Choose the folder with the extracted disc.");
    }
    EXPECT_TRUE(interpreter.Calls().empty());
    EXPECT_FALSE(Exists(game));
}

// A Unix FIFO, under Wine (which runs Unix programs without a handle to wait on), removed
// again when the object goes: left in a folder, it would stop the folder's removal.
class UnixFifo {
public:
    // Does nothing on Windows, where made() stays false and the test leaves the FIFO case out.
    explicit UnixFifo(const std::wstring& path) : path_(path) {
        if (UnixName unix_name = WineUnixName()) {
            Start(L"Z:\\usr\\bin\\mkfifo", Widen("/usr/bin/mkfifo \"" + UnixPath(unix_name, path) + "\""));
            // The FIFO counts as made even when Exists says no, provided the error is
            // ERROR_INVALID_PARAMETER. GetLastError must directly follow Exists, since another
            // call in between could change the error.
            made_ = WaitUntil([&] { return Exists(path_) || GetLastError() == ERROR_INVALID_PARAMETER; });
        }
    }
    ~UnixFifo() {
        if (UnixName unix_name = WineUnixName(); unix_name && made_) {
            Start(L"Z:\\bin\\rm", Widen("/bin/rm -f \"" + UnixPath(unix_name, path_) + "\""));
            // Exists returning false is not enough here, as it may do so for a FIFO that is still
            // there. Only ERROR_FILE_NOT_FOUND shows that it is gone.
            WaitUntil([&] { return !Exists(path_) && GetLastError() == ERROR_FILE_NOT_FOUND; });
        }
    }
    UnixFifo(const UnixFifo&) = delete;
    UnixFifo& operator=(const UnixFifo&) = delete;
    bool made() const { return made_; }

private:
    std::wstring path_;
    bool made_ = false;
};

struct SpecialCase {
    const char* name;
    std::wstring source;  // as typed
    std::wstring shown;   // as the message names it
    // The words the message uses for it, article included.
    const wchar_t* kind;
};

TEST_F(GameCopyTest, ADeviceOrAPipeAsTheGameCopyIsSaidToBeOne) {
    // The process number keeps two test processes running at once from using the same pipe name.
    const std::wstring pipe = L"\\\\.\\pipe\\corvane-copy-" + std::to_wstring(GetCurrentProcessId());
    // A pipe's name exists only while a handle to an instance of it is open, so the server handle
    // has to live until the loop has finished.
    OwnedHandle server(CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT,
                                        PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr));
    ASSERT_TRUE(server.Valid());
    // A reserved device name keeps its meaning inside a folder: com1 under the test folder is
    // expected to be shown as the device, not as a missing file.
    std::vector<SpecialCase> cases = {
        {"NUL", L"NUL", L"\\\\.\\NUL", L"a device"},
        {"COM1 inside a folder", folder.PathOf(L"com1"), L"\\\\.\\com1", L"a device"},
        {"a named pipe", pipe, pipe, L"a pipe"},
    };
    const std::wstring fifo = folder.PathOf(L"disc.fifo");
    UnixFifo unix_fifo(fifo);
    if (unix_fifo.made())
        cases.push_back({"a FIFO", fifo, fifo, L"a pipe"});
    for (const SpecialCase& c : cases) {
        std::wstring message;
        EXPECT_FALSE(Bring(c.source, message)) << c.name;
        EXPECT_EQ(message,
                  c.shown + L"\nis " + c.kind + L", not a disc image or a folder with the extracted disc.")
            << c.name;
    }
    EXPECT_FALSE(Exists(game));
}

TEST_F(GameCopyTest, RepointingAnExistingLinkAsksFirst) {
    StandinInterpreter interpreter(folder.path());
    const std::wstring old_disc = MakeDisc(L"old-disc", "old version");
    const std::wstring new_disc = MakeDisc(L"new-disc");
    // The old disc has different content, so reading the check file through the game folder tells
    // which disc the link leads to.
    DirectoryLink link(game, old_disc);
    if (!link.made())
        GTEST_SKIP() << "no directory link can be made here";
    const std::wstring question =
        game + L"\nalready links to another folder. Point it at\n" + new_disc + L"\ninstead?";

    // No comes first, because it must leave everything as it was for the second half: the same
    // link, no command run and the old content still visible.
    report.AnswerWith({false});
    std::wstring message;
    EXPECT_FALSE(Bring(new_disc, message));
    EXPECT_EQ(message, L"Cancelled.");
    EXPECT_EQ(report.Questions(), std::vector<std::wstring>{question});
    EXPECT_TRUE(interpreter.Calls().empty());
    EXPECT_EQ(Bytes(game + L"\\default.xex"), Text("old version"));

    // Yes: the link is removed (never what it points to) and made again to the new folder.
    // (Under Wine the removal fails on a Unix link, so the stand-in then finds the path taken.)
    report.AnswerWith({true});
    message.clear();
    Bring(new_disc, message);
    // The report keeps its questions across both calls, so two means that each call asked once.
    EXPECT_EQ(report.Questions().size(), 2u);
    const std::vector<StandinInterpreter::Call> calls = interpreter.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].target, new_disc);
    // Reading the old disc by its own path shows that removing the link did not follow it and
    // delete the disc's files.
    EXPECT_EQ(Bytes(old_disc + L"\\default.xex"), Text("old version"));
}

TEST_F(GameCopyTest, ADiscImageOverFilesInPlaceAsksAndNoKeepsThem) {
    PutGameFiles("the files in place");
    const std::wstring image = MakeImage(kExecutable);
    const std::wstring question =
        L"The game files are already in\n" + game + L"\n\nExtract the disc image over them anyway?";

    report.AnswerWith({false});
    std::wstring message;
    // No is not a failure here: the files in place are a usable game copy, so the stage succeeds
    // with them. The missing media folder shows that nothing was extracted.
    EXPECT_TRUE(Bring(image, message)) << Utf8(message);
    EXPECT_EQ(report.Questions(), std::vector<std::wstring>{question});
    EXPECT_TRUE(HasLine(L"Keeping the game files already in " + game));
    EXPECT_EQ(Bytes(game + L"\\default.xex"), Text("the files in place"));
    EXPECT_FALSE(Exists(game + L"\\media"));

    // With Yes the same image replaces the check file that is already there.
    report.AnswerWith({true});
    EXPECT_TRUE(Bring(image, message)) << Utf8(message);
    EXPECT_EQ(Bytes(game + L"\\default.xex"), Text(kExecutable));
}

TEST_F(GameCopyTest, AFailedExtractionGivesItsMessage) {
    ASSERT_TRUE(WriteBinaryFile(folder.PathOf(L"notes.txt"), Text("not a disc")));
    std::wstring message;
    EXPECT_FALSE(Bring(folder.PathOf(L"notes.txt"), message));
    EXPECT_EQ(message,
              folder.PathOf(L"notes.txt") + L"\nis not an Xbox disc image (no XDVDFS volume found).");
}

// The flag is raised before the run starts, so the extraction finds it already set.
TEST_F(GameCopyTest, ACancelledExtractionSaysCancelled) {
    const std::wstring image = MakeImage(kExecutable);
    cancel = 1;
    std::wstring message;
    EXPECT_FALSE(Bring(image, message));
    EXPECT_EQ(message, L"Cancelled.");
}

// Names in this folder only, without descending. They are sorted because a directory iterator
// promises no order, and the caller compares against a fixed list.
std::vector<std::wstring> Listing(const std::wstring& folder) {
    std::vector<std::wstring> names;
    for (const auto& item : std::filesystem::directory_iterator(folder))
        names.push_back(item.path().filename().wstring());
    std::sort(names.begin(), names.end());
    return names;
}

struct UnfinishedCase {
    const char* name;
    bool unreadable_second_file;  // else: cancelled
    std::wstring message;
};

// The check file is extracted first; then the run fails or is cancelled. Whatever the next run
// is given, the files left behind never count as the game copy, and a later extraction that
// finishes leaves exactly the disc's files.
TEST_F(GameCopyTest, AnExtractionThatDidNotFinishNeverCountsAsInPlace) {
    // The file that marks the game folder as incomplete. It has to be there after a failed or
    // cancelled extraction and gone after one that finishes.
    const std::wstring mark = game + L"\\corvane-extraction-unfinished.txt";
    const std::wstring unfinished =
        game +
        L"\nholds an extraction of a disc image that did not finish. Choose your game "
        L"copy again: Your copy of the game.";
    const std::vector<UnfinishedCase> cases = {
        {"the second file cannot be read", true,
         L"Could not read zz.bin from the disc image. Is the file complete?"},
        {"cancelled", false, L"Cancelled."},
    };
    // "default.xex" is the root table's middle name, so it is the first entry.
    const std::vector<XdvdfsItem> items = {{"a.bin", false, Text("a"), 0},
                                           {"default.xex", false, Text(kExecutable), 0},
                                           {"zz.bin", false, Text("zz"), 0}};
    const std::wstring image = folder.PathOf(L"disc.iso");
    for (const UnfinishedCase& c : cases) {
        // Starts each case without the files that the previous case finished extracting.
        std::filesystem::remove_all(game);
        XdvdfsLayout broken = LayoutXdvdfs(items);
        // Points the entry for zz.bin outside the small image. The directory can still be read and
        // the earlier file extracted; only this file's bytes are out of reach.
        if (c.unreadable_second_file)
            broken.SetEntryTarget("", "zz.bin", 0x100000, 2);
        ASSERT_TRUE(WriteXdvdfsImage(image, broken)) << c.name;
        std::wstring message;
        if (c.unreadable_second_file) {
            EXPECT_FALSE(Bring(image, message)) << c.name;
            // The check file is complete and correct at this point, so looking for it alone would
            // accept the folder. Only the mark tells that the rest is missing.
            EXPECT_EQ(Bytes(game + L"\\default.xex"), Text(kExecutable)) << c.name;
        } else {
            cancel = 1;
            EXPECT_FALSE(Bring(image, message)) << c.name;
            // Lowered again, or the later calls in this case would be cancelled as well.
            cancel = 0;
        }
        EXPECT_EQ(message, c.message) << c.name;
        EXPECT_TRUE(IsFile(mark)) << c.name;

        // The empty box does not take the files left behind.
        message.clear();
        EXPECT_FALSE(Bring(L"", message)) << c.name;
        EXPECT_EQ(message, unfinished) << c.name;
        // Nor does the game folder named as an extracted disc.
        message.clear();
        EXPECT_FALSE(Bring(game, message)) << c.name;
        EXPECT_EQ(message, unfinished) << c.name;

        // A disc image is extracted again without asking whether to keep them.
        ASSERT_TRUE(WriteXdvdfsImage(image, LayoutXdvdfs(items))) << c.name;
        message.clear();
        EXPECT_TRUE(Bring(image, message)) << c.name << " " << Utf8(message);
        // Files in place normally lead to a question before an image is extracted over them.
        // Marked ones are not worth keeping, so none is asked.
        EXPECT_TRUE(report.Questions().empty()) << c.name;
        // The exact list shows both that the last file has arrived and that the mark has been
        // removed.
        EXPECT_EQ(Listing(game), (std::vector<std::wstring>{L"a.bin", L"default.xex", L"zz.bin"})) << c.name;
        EXPECT_EQ(Bytes(game + L"\\zz.bin"), Text("zz")) << c.name;
    }
}

// The mark's own name on the disc would be lost when the mark goes, so such a disc is refused.
TEST_F(GameCopyTest, ADiscHoldingTheMarksNameIsRefused) {
    const std::wstring image = folder.PathOf(L"disc.iso");
    // The name differs from the mark's only in letter case, which Windows file names normally
    // ignore, so the two would be the same file on disk.
    ASSERT_TRUE(
        WriteXdvdfsImage(image, LayoutXdvdfs({{"default.xex", false, Text(kExecutable), 0},
                                              {"Corvane-Extraction-Unfinished.TXT", false, Text("x"), 0}})));
    std::wstring message;
    EXPECT_FALSE(Bring(image, message));
    EXPECT_EQ(message, L"The disc image contains an unusable file name in its root.");
    // The names are checked before anything is written, so the refusal leaves no game folder.
    EXPECT_FALSE(Exists(game));
}

// An extracted folder without the check file is refused at once, but an image is extracted first
// and judged by what the game folder then holds.
TEST_F(GameCopyTest, TheCheckFileMustBeThereAfterIntake) {
    const XdvdfsLayout layout = LayoutXdvdfs({{"other.bin", false, Text("x"), 0}});
    const std::wstring image = folder.PathOf(L"disc.iso");
    ASSERT_TRUE(WriteXdvdfsImage(image, layout));
    std::wstring message;
    EXPECT_FALSE(Bring(image, message));
    EXPECT_EQ(message, L"The game copy has no default.xex (expected " + game + L"\\default.xex).");
}

struct Sha1Case {
    const char* name;
    std::string executable;
    // Replies for the mismatch question; empty where none should be asked.
    std::vector<bool> answers;
    bool ok;
    std::wstring message;
    std::vector<std::wstring> lines;  // the log after "Using the game files already in ..."
    bool asked;
};

TEST_F(GameCopyTest, Sha1MatchAndMismatch) {
    const std::wstring wrong = L"a9993e364706816aba3e25717850c26c9cd0d89d";  // "abc"
    const std::vector<Sha1Case> cases = {
        {"match",
         kExecutable,
         {},
         true,
         L"",
         {L"default.xex SHA-1 " + kExecutableSha1, L"The game copy matches the expected version."},
         false},
        {"mismatch, Yes goes on",
         "abc",
         {true},
         true,
         L"",
         {L"default.xex SHA-1 " + wrong, L"Expected SHA-1 " + kExecutableSha1},
         true},
        {"mismatch, No fails",
         "abc",
         {false},
         false,
         L"The game copy is a different version (SHA-1 mismatch).",
         {L"default.xex SHA-1 " + wrong, L"Expected SHA-1 " + kExecutableSha1},
         true},
    };
    for (const Sha1Case& c : cases) {
        // Each case gets its own report, so lines, statuses and questions from earlier cases do
        // not add up.
        RecordingReport report;
        log = &report;
        setup.game_sha1 = kExecutableSha1;
        PutGameFiles(c.executable);
        report.AnswerWith(c.answers);
        std::wstring message;
        EXPECT_EQ(Bring(L"", message), c.ok) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
        std::vector<std::wstring> lines = report.LogLines();
        // The first line, about using the files in place, is dropped before comparing; erasing
        // from an empty list would be undefined, hence the fatal check.
        ASSERT_FALSE(lines.empty()) << c.name;
        lines.erase(lines.begin());
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(report.Statuses(), std::vector<std::wstring>{L"Checking default.xex"}) << c.name;
        if (c.asked) {
            EXPECT_EQ(report.Questions(),
                      std::vector<std::wstring>{
                          L"Your default.xex is not the version this recompilation was made for.\n\n"
                          L"Expected SHA-1 " +
                          kExecutableSha1 + L"\nyours is       " + wrong +
                          L"\n\nIt will most likely not work. Continue anyway?"})
                << c.name;
        } else {
            EXPECT_TRUE(report.Questions().empty()) << c.name;
        }
        log = &this->report;
    }
}

// A check file that cannot be read is said to be unreadable, not to be another version.
TEST_F(GameCopyTest, ACheckFileThatCannotBeReadIsNotCalledAnotherVersion) {
    setup.game_sha1 = kExecutableSha1;
    PutGameFiles();
    const std::wstring check = game + L"\\default.xex";
    // Opened with no sharing, so while this handle lives any other attempt to open the file fails
    // with a sharing violation. OPEN_EXISTING leaves its content alone.
    OwnedHandle holder(
        CreateFileW(check.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder.Valid());
    std::wstring message;
    EXPECT_FALSE(Bring(L"", message));
    EXPECT_EQ(message, L"Could not read " + check + L": " + SystemErrorText(ERROR_SHARING_VIOLATION));
    // Without a hash there is nothing to compare, so the user must not be asked whether to go on
    // with a different version.
    EXPECT_TRUE(report.Questions().empty());
    EXPECT_EQ(report.LogLines(), std::vector<std::wstring>{L"Using the game files already in " + game});
}

TEST_F(GameCopyTest, AnUpperCaseSha1FromTheManifestStillMatches) {
    // Goes through a real manifest file, so the test covers the hash's whole way from loading to
    // comparing. FileSha1's result has to match it even though the letters differ in case.
    const std::wstring manifest_path = folder.Write(L"launcher.ini",
                                                    "[game]\ntitle=Test Game\nexe=game\\default.exe\n"
                                                    "[setup]\ngame_dir=game\ngame_check=default.xex\n"
                                                    "game_sha1=" +
                                                        Utf8(Upper(kExecutableSha1)) + "\n");
    Manifest manifest;
    std::wstring error;
    ASSERT_TRUE(LoadManifest(manifest_path, manifest, error)) << Utf8(error);
    // Replaces the whole setup made by the fixture, so the folder and check file names must also
    // come from the manifest text above.
    setup = manifest.setup;
    setup.game_label = L"Your copy of the game";
    PutGameFiles();
    std::wstring message;
    EXPECT_TRUE(Bring(L"", message)) << Utf8(message);
    EXPECT_TRUE(HasLine(L"The game copy matches the expected version."));
    EXPECT_TRUE(report.Questions().empty());
}

// The content matches no known hash, yet the stage succeeds: no checking status appears, and the
// only log line is the one about using the files in place.
TEST_F(GameCopyTest, AnEmptySha1SkipsTheHash) {
    PutGameFiles("any version");
    std::wstring message;
    EXPECT_TRUE(Bring(L"", message)) << Utf8(message);
    EXPECT_TRUE(report.Statuses().empty());
    EXPECT_EQ(report.LogLines().size(), 1u);
}

}  // namespace
