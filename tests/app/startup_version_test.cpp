// The launcher's version as a game project pinning it sees it: the version resource of
// corvane.exe, the assembly version of its application manifest and what --version prints
// are one and the same; --help prints the command line the README gives.
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/startup.h"
#include "base/process_start_win.h"
#include "corvane_version.h"
#include "startup_process.h"
#include "support/test_paths.h"

namespace {

// Adjacent literals are joined, and the empty wide one in front makes the whole version text wide.
const std::wstring kVersion = L"" CORVANE_VERSION_TEXT;

// Widens the text one char at a time without decoding it, so only ASCII comes through unchanged.
std::wstring Narrow(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// Cuts each wide character down to one char, which keeps ASCII text only; used here for messages
// and for paths inside the source tree.
std::string ToNarrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// One string of the version resource's U.S. English, Unicode block, or "<missing>".
std::wstring VersionString(const std::vector<std::uint8_t>& info, const wchar_t* name) {
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), query.c_str(), &value, &length) || !value || length == 0)
        return L"<missing>";
    // The value lies inside info, so it is copied out instead of handing back the pointer.
    return std::wstring(static_cast<const wchar_t*>(value));
}

TEST(LauncherVersion, TheFilesVersionResourceIsTheBuildsVersion) {
    const std::wstring exe = BuiltProgram(L"corvane.exe");
    DWORD ignored = 0;
    // The size is asked for first because the caller provides the buffer; 0 means that no version
    // resource could be read.
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "corvane.exe has no version resource";
    std::vector<std::uint8_t> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixed_size = 0;
    // The query for the root block sets fixed to a place inside info, which therefore has to stay
    // alive and unchanged while fixed is used.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixed_size));
    ASSERT_GE(fixed_size, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // MAKELONG takes the low word first. Version 1.2.3 gives 0x00010002 here and 0x00030000 for
    // the low half, which reads as 1.2.3.0.
    const DWORD high = MAKELONG(CORVANE_VERSION_MINOR, CORVANE_VERSION_MAJOR);
    const DWORD low = MAKELONG(0, CORVANE_VERSION_PATCH);
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    struct Expected {
        const wchar_t* name;
        std::wstring value;
    };
    const Expected strings[] = {
        {L"FileDescription", L"Corvane game launcher"},
        {L"ProductName", L"Corvane"},
        {L"OriginalFilename", L"corvane.exe"},
        {L"FileVersion", kVersion},
        {L"ProductVersion", kVersion},
    };
    for (const Expected& expected : strings)
        EXPECT_EQ(VersionString(info, expected.name), expected.value) << ToNarrow(expected.name);
}

// The application manifest inside corvane.exe, as Windows reads it at start.
std::string EmbeddedManifest() {
    // Mapped as data, the launcher is not run: its entry point is not called and its imports are
    // not loaded. That leaves the resources readable.
    HMODULE module = LoadLibraryExW(BuiltProgram(L"corvane.exe").c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module)
        return "";
    std::string text;
    // Type 24 is RT_MANIFEST, and id 1 is the one Windows uses for the manifest of a program.
    if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        if (HGLOBAL loaded = LoadResource(module, found)) {
            // A resource has no terminating null, so the length comes from SizeofResource. The
            // bytes are copied because FreeLibrary below unmaps them.
            text.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
        }
    }
    FreeLibrary(module);
    return text;
}

TEST(LauncherVersion, TheApplicationManifestCarriesTheSameVersion) {
    const std::string manifest = EmbeddedManifest();
    ASSERT_FALSE(manifest.empty()) << "corvane.exe has no application manifest";
    // The search is for the literal text, so the attributes in the manifest must keep this order
    // and spacing.
    const std::string identity = "<assemblyIdentity type=\"win32\" name=\"corvane\" version=\"";
    const std::size_t at = manifest.find(identity);
    ASSERT_NE(at, std::string::npos) << manifest;
    const std::size_t start = at + identity.size();
    // Takes what stands between the quotes. An assembly version has four parts, so a build version
    // of 1.2.3 has to appear as 1.2.3.0.
    const std::string version = manifest.substr(start, manifest.find('"', start) - start);
    EXPECT_EQ(Narrow(version), kVersion + L".0");
}

struct InfoCase {
    // The instantiation below uses this as the last part of the test's name, so it must be unique
    // and made of letters and digits.
    const char* name;
    std::vector<std::wstring> args;
    bool help;  // else the version
};

// The fixture holds no state; it only carries the parameter. Its tests run as
// Startup/LauncherInfoOption, apart from the plain TESTs that use the same suite name.
class LauncherInfoOption : public testing::TestWithParam<InfoCase> {};

// The first code block after `heading` in a file of the repository, with Windows line ends.
std::wstring CommandLineBlock(const std::wstring& file_name, const std::string& heading) {
    // Read in binary, so the searches below see the line ends as they are stored; they need a lone
    // \n.
    std::ifstream file(ToNarrow(SourcePath(file_name)), std::ios::binary);
    std::stringstream whole;
    whole << file.rdbuf();
    const std::string text = whole.str();
    // The line ends around the heading make it match as a whole line, not as the beginning of a
    // longer heading or a mention in the text.
    const std::size_t section = text.find("\n" + heading + "\n");
    // find accepts any start position, so a failed search can pass its npos on (npos + 4 wraps
    // round to 3) and one check after all three is enough.
    const std::size_t open = text.find("```\n", section);
    const std::size_t close = text.find("\n```", open + 4);
    if (section == std::string::npos || open == std::string::npos || close == std::string::npos)
        return L"<no command line block in " + file_name + L">";
    std::wstring block;
    // Skips the opening fence with its line end and stops before the line end in front of the
    // closing one. With open at 0 and the lines a and b in the block, close is 7, and the three
    // characters from 4 on become a\r\nb.
    for (const char c : text.substr(open + 4, close - open - 4)) {
        if (c == '\n')
            block += L'\r';
        // Where char is signed, a byte of 0x80 or more would be sign-extended to 0xFF80 and up
        // without the step through unsigned char.
        block += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    return block;
}

// The command line as the README gives it.
std::wstring ReadmeCommandLine() {
    return CommandLineBlock(L"README.md", "## Command line");
}

// The manifest reference gives the same one.
TEST(LauncherInfoOption, TheManifestReferenceGivesTheSameCommandLine) {
    EXPECT_EQ(CommandLineBlock(L"docs/manifest.md", "## The command line"), ReadmeCommandLine());
    // Holds the launcher's built-in text to the same block, so UsageText has \r\n between its
    // lines and none after the last.
    EXPECT_EQ(UsageText(), ReadmeCommandLine());
}

// Through a pipe, as a script or a build reads it: no manifest is needed or looked for, so a
// folder without one answers as well.
TEST_P(LauncherInfoOption, PrintsOnStandardOutputAndExits0) {
    const InfoCase& c = GetParam();
    StartupScratch folder;
    LauncherProcess launcher;
    // The scratch folder is the child's current folder and has been left empty, so there is no
    // manifest in it to find.
    ASSERT_TRUE(launcher.Start(c.args, true, L"", folder.Path()));
    const std::wstring output = launcher.Output();
    ASSERT_TRUE(launcher.WaitForExit());
    EXPECT_EQ(launcher.ExitCode(), 0u);
    const std::wstring expected = c.help ? ReadmeCommandLine() : L"Corvane " + kVersion;
    // Neither expected text ends in a line end, so exactly one must have been added in printing.
    EXPECT_EQ(output, expected + L"\r\n");
}

// Help is expected even when --help comes after --play and --version. The last row names a
// manifest file that does not exist, which must not keep --version from answering.
const InfoCase kInfoCases[] = {
    {"Version", {L"--version"}, false},
    {"Help", {L"--help"}, true},
    {"ShortHelp", {L"-h"}, true},
    {"SlashQuestionMark", {L"/?"}, true},
    {"HelpWinsOverTheOthers", {L"--play", L"--version", L"--help", L"--check"}, true},
    {"VersionBeforeAManifestThatIsNotThere", {L"--manifest", L"missing.ini", L"--version"}, false},
};

INSTANTIATE_TEST_SUITE_P(Startup, LauncherInfoOption, testing::ValuesIn(kInfoCases),
                         [](const testing::TestParamInfo<InfoCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(LauncherInfoOption, AreOptionsOnlyBeforeDashDashAndInTheirOwnCase) {
    // The first element is the program's own name, so a lone --help there sets neither flag. After
    // -- nothing counts as an option, and other spellings or another case are not recognised.
    const struct {
        std::vector<std::wstring> argv;
        bool version;
        bool help;
    } cases[] = {
        {{L"corvane.exe", L"--version"}, true, false},
        {{L"corvane.exe", L"--help"}, false, true},
        {{L"corvane.exe", L"-h"}, false, true},
        {{L"corvane.exe", L"/?"}, false, true},
        {{L"corvane.exe", L"--", L"--version", L"--help", L"-h", L"/?"}, false, false},
        {{L"corvane.exe", L"--VERSION", L"--Help", L"-H", L"/h", L"-?", L"/help"}, false, false},
        {{L"--help"}, false, false},
    };
    for (const auto& c : cases) {
        const CommandLine parsed = ParseCommandLine(c.argv);
        EXPECT_EQ(parsed.version, c.version) << ToNarrow(c.argv.back());
        EXPECT_EQ(parsed.help, c.help) << ToNarrow(c.argv.back());
    }
}

}  // namespace

namespace {

// On the console the launcher was started from, as at a command prompt: the test program
// gives itself a console (its own output stays on its standard handles) and starts the
// launcher with no standard handles, then reads what appeared on the console's screen.
class OwnConsole {
public:
    // A process can have only one console, so the old one is left before the new one is made.
    // AllocConsole may point the standard handles at the new console; putting the saved ones back
    // last keeps the test's own output where it went before.
    OwnConsole() {
        for (int i = 0; i < 3; ++i) {
            saved_[i] = GetStdHandle(kWhich[i]);
            SetStdHandle(kWhich[i], nullptr);
        }
        FreeConsole();
        ok_ = AllocConsole() != FALSE;
        // CONOUT$ opens the console's active screen buffer wherever standard output points. Rows
        // needs the read access.
        screen_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
        for (int i = 0; i < 3; ++i)
            SetStdHandle(kWhich[i], saved_[i]);
    }
    // Mirrors the constructor: the handles are cleared while the console is given up and restored
    // at the very end.
    ~OwnConsole() {
        if (screen_ != INVALID_HANDLE_VALUE)
            CloseHandle(screen_);
        for (int i = 0; i < 3; ++i)
            SetStdHandle(kWhich[i], nullptr);
        FreeConsole();
        for (int i = 0; i < 3; ++i)
            SetStdHandle(kWhich[i], saved_[i]);
    }
    bool ok() const { return ok_ && screen_ != INVALID_HANDLE_VALUE; }

    // The screen's rows from the first to the cursor's, each without its trailing blanks.
    std::vector<std::wstring> Rows() const {
        std::vector<std::wstring> rows;
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (!GetConsoleScreenBufferInfo(screen_, &info))
            return rows;
        // The cursor's row is included, so a fresh console with the cursor at the top gives one
        // empty row, not none.
        for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
            std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
            DWORD read = 0;
            ReadConsoleOutputCharacterW(screen_, row.data(), static_cast<DWORD>(row.size()), COORD{0, y},
                                        &read);
            row.resize(read);
            // For a blank row find_last_not_of returns npos, and npos + 1 is 0, so the whole row
            // is erased.
            row.erase(row.find_last_not_of(L' ') + 1);
            rows.push_back(row);
        }
        return rows;
    }

private:
    static constexpr DWORD kWhich[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE saved_[3] = {};
    HANDLE screen_ = INVALID_HANDLE_VALUE;
    bool ok_ = false;
};

TEST(LauncherInfoOption, PrintsOnTheConsoleItWasStartedFrom) {
    OwnConsole console;
    ASSERT_TRUE(console.ok());
    struct Case {
        std::wstring option;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"--version", L"Corvane " + kVersion},
        {L"--help", ReadmeCommandLine()},
    };
    for (const Case& c : cases) {
        // Counts the cursor's row too, so index before - 1 is the row on which the launcher's
        // output will start.
        const std::size_t before = console.Rows().size();
        // No standard handles, as from a command prompt (given none, Wine would hand on this
        // program's own).
        std::wstring command_line = QuoteArgument(BuiltProgram(L"corvane.exe")) + L" " + c.option;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        PROCESS_INFORMATION info{};
        ASSERT_TRUE(StartProcess([&] {
            return CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  &startup, &info) != FALSE;
        }));
        CloseHandle(info.hThread);
        // The result is kept instead of asserted at once: a failed ASSERT leaves the function, and
        // a hung launcher must be terminated and its handle closed before that.
        const bool ended = WaitForSingleObject(info.hProcess, 30000) == WAIT_OBJECT_0;
        DWORD code = 99;
        GetExitCodeProcess(info.hProcess, &code);
        if (!ended)
            TerminateProcess(info.hProcess, 99);
        CloseHandle(info.hProcess);
        ASSERT_TRUE(ended) << ToNarrow(c.option);
        EXPECT_EQ(code, 0u) << ToNarrow(c.option);
        const std::vector<std::wstring> rows = console.Rows();
        std::wstring shown;
        // Joins the rows from the old cursor row up to, but not including, the new one. With
        // before at 1 and one line printed there are two rows, and only row 0 is taken. A line
        // wider than the console would wrap and count as two rows.
        for (std::size_t i = before - 1; i + 1 < rows.size(); ++i)
            shown += rows[i] + L"\r\n";
        EXPECT_EQ(shown, c.expected + L"\r\n") << ToNarrow(c.option);
    }
}

}  // namespace
