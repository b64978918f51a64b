// --check and --print-launch through the real launcher executable: what a game project's
// build script sees.
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "cli_run.h"
#include "launch/preview.h"
#include "manifest/manifest.h"
#include "manifest/settings.h"
#include "manifest/user_settings.h"
#include "support/ini_fixture.h"
#include "support/test_paths.h"

namespace {

// Loading appends this to its "Schema not found" error. The comparison below is exact, so the two
// leading breaks must arrive as bare \n, not as \r\n.
const std::wstring kSchemaHint =
    L"\n\n(the launcher submodule may not be checked out: git submodule update --init)";

// Splits at \r\n only. A final break adds no empty last line, but an empty line in the middle is
// kept: "a\r\n\r\nb\r\n" gives "a", "" and "b".
std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    // Text left after the last break is a line too; with start at the very end there is none.
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// What the launcher itself would show for the manifest: loaded with the user's values, as
// --print-launch does it.
std::wstring PreviewInProcess(const std::wstring& manifest_path, const std::wstring& passthrough) {
    // The order matters: the user's values go into a manifest that is already loaded, and filters
    // are resolved before the preview text is made from it.
    Manifest manifest;
    std::wstring error;
    // A failed load comes back as text, so the caller's comparison fails and shows the reason.
    if (!LoadManifest(manifest_path, manifest, error))
        return L"load failed: " + error;
    LoadUserSettings(manifest);
    ResolveAllFilters(manifest);
    return LaunchPreviewText(manifest, passthrough);
}

// A copy of the demo project, so a test can give it stored settings.
std::wstring CopyDemo(const IniTempFolder& folder) {
    // Copying one folder onto another copies its contents, so launcher.ini lands directly in the
    // temporary folder. This overload throws on failure, which ends the test there.
    std::filesystem::copy(
        std::filesystem::path(SourcePath(L"examples/demo")), std::filesystem::path(folder.path()),
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    return folder.PathOf(L"launcher.ini");
}

// Every game project shipped under examples/ must load as it is: a manifest there that
// --check refuses is a broken example for the people who copy it.
TEST(LauncherCheck, SaysOkForEveryManifestUnderExamples) {
    // Counts the manifests found, because a loop that met none would otherwise pass without
    // checking anything.
    int checked = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(SourcePath(L"examples")))) {
        // Only the exact name launcher.ini is checked; other files beside a manifest are passed
        // over.
        if (!entry.is_regular_file() || entry.path().filename() != L"launcher.ini")
            continue;
        const std::wstring path = entry.path().wstring();
        const LauncherRun run = RunLauncher({L"--check", L"--manifest", path});
        ASSERT_TRUE(run.started) << std::string(path.begin(), path.end());
        EXPECT_EQ(run.output, L"OK\r\n") << std::string(path.begin(), path.end());
        EXPECT_EQ(run.exit_code, 0) << std::string(path.begin(), path.end());
        ++checked;
    }
    EXPECT_GE(checked, 1) << "examples/ holds the demo project";
}

// Names the demo by its path, so it fails if the demo moves, where the walk above is content with
// a manifest anywhere under examples/.
TEST(LauncherCheck, SaysOkForTheDemoManifest) {
    const LauncherRun run =
        RunLauncher({L"--check", L"--manifest", SourcePath(L"examples/demo/launcher.ini")});
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, L"OK\r\n");
}

// RunLauncher captures standard output and sends standard error to the null device, so a match
// also shows that the error is printed to standard output.
TEST(LauncherCheck, PrintsTheLoadingErrorOfABrokenManifest) {
    IniTempFolder folder;
    struct Case {
        const char* name;
        std::string text;  // empty: no file at all
        std::wstring expected;
    };
    // The same spelling goes on the command line and into the expected texts, as the errors quote
    // the manifest's path.
    const std::wstring path = folder.PathOf(L"launcher.ini");
    // A manifest file that does not exist gives the same error as one without exe=. A relative
    // schema path is reported in full, resolved against the manifest's folder.
    const Case cases[] = {
        {"no file", "", L"[game] exe= is missing in " + path},
        {"no exe", "[game]\ntitle=Broken\n", L"[game] exe= is missing in " + path},
        {"bad key naming", "[game]\nexe=game.exe\n[keys]\nnames=qwerty\n",
         L"[keys] names= must be xbox or velmark (in " + path + L")"},
        {"setting that reaches nothing", "[game]\nexe=game.exe\n[setting.scale]\ntype=int\n",
         L"[setting.scale] needs env=, arg= or launch=none (from " + path + L")"},
        {"missing schema", "[game]\nexe=game.exe\ninherit=schema\\missing.ini\n",
         L"Schema not found: " + folder.PathOf(L"schema\\missing.ini") + kSchemaHint},
        {"step without command", "[game]\nexe=game.exe\n[Step.Build]\nlabel=Build\n",
         L"[Step.Build] needs command="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one path, so the file of the case before must go, or "no file" would
        // depend on its place in the table. On the first pass there is nothing to delete, which
        // does no harm.
        DeleteFileW(path.c_str());
        if (!c.text.empty())
            folder.Write(L"launcher.ini", c.text);
        // Both options load the manifest first, so they must fail with the same text and exit
        // code.
        for (const wchar_t* option : {L"--check", L"--print-launch"}) {
            const LauncherRun run = RunLauncher({option, L"--manifest", path});
            ASSERT_TRUE(run.started);
            EXPECT_EQ(run.exit_code, 1) << option;
            EXPECT_EQ(run.output, c.expected + L"\r\n") << option;
        }
    }
}

// Checks the output twice: against the preview made in this process, then against literal text,
// since the first check alone would pass if both were wrong in the same way.
TEST(LauncherPrintLaunch, ShowsWhatPlayRunsForTheDemo) {
    const std::wstring demo = SourcePath(L"examples/demo");
    const std::wstring manifest = demo + L"\\launcher.ini";
    // What follows "--" is meant for the game. The launcher receives these as separate arguments
    // and has to quote them again: say "hi" must come out as "say \"hi\"".
    const LauncherRun run = RunLauncher(
        {L"--print-launch", L"--manifest", manifest, L"--", L"--flag", L"two words", L"say \"hi\""});
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exit_code, 0);
    // The launcher ends its output with a line break that the preview text does not have.
    EXPECT_EQ(WithoutFinalLineBreak(run.output),
              PreviewInProcess(manifest, L"--flag \"two words\" \"say \\\"hi\\\"\""));

    const std::vector<std::wstring> lines = Lines(run.output);
    // One line each for the environment changes, the command line, stderr and stdout. The indexes
    // below rely on this count, so a wrong one stops the test.
    ASSERT_EQ(lines.size(), 4u) << run.output;
    const std::wstring changes = lines[0];
    // The two spaces after each value pin its end: LANTERN_VSYNC=10 would not match.
    for (const std::wstring& change :
         {L"LANTERN_DATA=" + demo + L"\\data  ", std::wstring(L"LANTERN_VSYNC=1  "),
          std::wstring(L"LANTERN_TEXT_LANG=en  "), std::wstring(L"LANTERN_VOICE_LANG=en  "),
          std::wstring(L"LANTERN_PLAYER=Keeper  ")}) {
        EXPECT_NE(changes.find(change), std::wstring::npos) << change;
    }
    // Searches for the bare name, so the variable may not show up with a value or as a removal.
    EXPECT_EQ(changes.find(L"LANTERN_WIDESCREEN"), std::wstring::npos) << "the manifest removes that setting";
    // The program's full path comes first, in quotes, followed by the manifest's own arguments.
    const std::wstring head = L"\"" + demo + L"\\bin\\demo-game.exe\" --data \"" + demo + L"\\data\" ";
    EXPECT_EQ(lines[1].substr(0, head.size()), head);
    // The schema's resolution (as the manifest overrides its default), then the manifest's own.
    const std::size_t resolution = lines[1].find(L" --resolution 1920 1080 ");
    const std::size_t difficulty = lines[1].find(L" --difficulty=normal ");
    ASSERT_NE(resolution, std::wstring::npos);
    ASSERT_NE(difficulty, std::wstring::npos);
    EXPECT_LT(resolution, difficulty);
    const std::wstring tail = L" --flag \"two words\" \"say \\\"hi\\\"\"";
    // Without this check a shorter line would make the subtraction below wrap around, and substr
    // would throw.
    ASSERT_GT(lines[1].size(), tail.size());
    EXPECT_EQ(lines[1].substr(lines[1].size() - tail.size()), tail);
    EXPECT_EQ(lines[2], L"stderr > " + demo + L"\\logs\\lanternfall-errors.log");
    EXPECT_EQ(lines[3], L"stdout > " + demo + L"\\logs\\lanternfall.log");
}

// Works on a copy, so that the user settings file is not written into the examples folder of the
// source tree.
TEST(LauncherPrintLaunch, UsesTheStoredSettings) {
    IniTempFolder folder;
    const std::wstring manifest = CopyDemo(folder);
    // The [launcher] lines contradict the [settings] lines on purpose: difficulty=storm meets
    // --difficulty=calm, and "LANTERN_PLAYER=" with nothing after it removes the variable.
    folder.Write(L"launcher.user.ini",
                 "[settings]\ndifficulty=storm\nplayer_name=Ada\n"
                 "[launcher]\nextra_args=--difficulty=calm\nextra_env=LANTERN_SEED=99;LANTERN_PLAYER=\n");
    const LauncherRun run = RunLauncher({L"--print-launch", L"--manifest", manifest});
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(WithoutFinalLineBreak(run.output), PreviewInProcess(manifest, L""));

    const std::vector<std::wstring> lines = Lines(run.output);
    ASSERT_EQ(lines.size(), 4u) << run.output;
    EXPECT_NE(lines[0].find(L"LANTERN_SEED=99  "), std::wstring::npos);
    EXPECT_EQ(lines[0].find(L"LANTERN_PLAYER"), std::wstring::npos)
        << "removed by the user's extra environment";
    // The user's own --difficulty= wins over the setting's argument.
    EXPECT_EQ(lines[1].find(L"--difficulty=storm"), std::wstring::npos);
    // No arguments are passed after "--" here, so the user's extra arguments are the last thing on
    // the line.
    const std::wstring tail = L" --difficulty=calm";
    EXPECT_EQ(lines[1].substr(lines[1].size() - tail.size()), tail);
}

// Neither option pretends all is well: user settings that cannot be read (another program
// holds the file without sharing) and a launch Windows would refuse fail like a broken manifest.
TEST(LauncherCheck, FailsNamingWhatPlayCouldNotUse) {
    IniTempFolder folder;
    const std::wstring path = folder.PathOf(L"launcher.ini");
    const std::wstring user = folder.PathOf(L"launcher.user.ini");
    // The 40,000 characters exceed both limits by themselves. The expected command line length is
    // the program's path, 2 quotes, 1 space and those 40,000: a path of 30 characters gives 40033.
    const struct {
        const char* name;
        std::string manifest;
        bool hold_user_settings;
        std::wstring expected;
    } cases[] = {
        {"held user settings", "[game]\nexe=game.exe\n", true,
         L"Cannot open " + user + L": " + SystemErrorText(ERROR_SHARING_VIOLATION)},
        {"environment value too long", "[game]\nexe=game.exe\n[env]\nLONG=" + std::string(40000, 'v') + "\n",
         false,
         L"[env] LONG= makes the environment variable LONG longer than Windows allows (32,767 characters)"},
        {"command line too long", "[game]\nexe=game.exe\nargs=" + std::string(40000, 'a') + "\n", false,
         L"The game's command line would be " +
             std::to_wstring(folder.PathOf(L"game.exe").size() + 2 + 1 + 40000) +
             L" characters long, longer than Windows allows (32,766); the longest part comes from [game] "
             L"args="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write(L"launcher.ini", c.manifest);
        // Written for each case, because the exclusive open below uses OPEN_EXISTING and needs the
        // file to be there.
        folder.Write(L"launcher.user.ini", "[settings]\n");
        // A share mode of 0 makes other opens of the file fail with ERROR_SHARING_VIOLATION while
        // the handle lives, so it stays open across both runs.
        HANDLE held = c.hold_user_settings
                          ? CreateFileW(user.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr)
                          : INVALID_HANDLE_VALUE;
        for (const wchar_t* option : {L"--check", L"--print-launch"}) {
            const LauncherRun run = RunLauncher({option, L"--manifest", path});
            ASSERT_TRUE(run.started);
            EXPECT_EQ(run.exit_code, 1) << option;
            EXPECT_EQ(run.output, c.expected + L"\r\n") << option;
        }
        // Must be closed before the next case writes the same file again, and before the folder is
        // removed.
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
    }
}

}  // namespace
