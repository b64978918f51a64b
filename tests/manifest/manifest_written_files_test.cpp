// The files the launcher writes (its logs and the user settings file) must never be a file it
// was loaded from, however the manifest spells them; and a device is never a schema.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "manifest/manifest.h"
#include "support/ini_fixture.h"

namespace {

const std::wstring kNeverWritten =
    L" (the launcher never writes its manifest or the schema files it inherits)";
const std::wstring kSchemaHint =
    L"\n\n(the launcher submodule may not be checked out: git submodule update --init)";

TEST(ManifestWrittenFiles, LogsAndUserSettingsMustNotNameAFileOfTheChain) {
    const struct {
        const char* lines;        // after [game] exe= and inherit=schemas\base.ini
        const wchar_t* expected;  // empty: loads
    } cases[] = {
        {"[setup]\nlog=launcher.ini\n", L"[setup] log= would overwrite %DIR%\\launcher.ini"},
        {"[setup]\nlog={root}\\LAUNCHER.INI\n", L"[setup] log= would overwrite %DIR%\\launcher.ini"},
        {"[step.b]\ncommand=make\n[setup]\nlog=schemas\\base.ini\n",
         L"[setup] log= would overwrite %DIR%\\schemas\\base.ini"},
        {"stdout_log=launcher.ini\n", L"[game] stdout_log= would overwrite %DIR%\\launcher.ini"},
        {"stderr_log=Launcher.Ini\n", L"[game] stderr_log= would overwrite %DIR%\\launcher.ini"},
        {"stdout_log=logs\\..\\schemas\\BASE.ini\n",
         L"[game] stdout_log= would overwrite %DIR%\\schemas\\base.ini"},
        // The rotation moves the old log over its ".prev" name.
        {"stderr_log=schemas\\old.ini\n", L"[game] stderr_log= would overwrite %DIR%\\schemas\\old.prev.ini"},
        {"user_settings=launcher.ini.\n", L"[game] user_settings= would overwrite %DIR%\\launcher.ini"},
        {"user_settings=launcher.ini  \n", L"[game] user_settings= would overwrite %DIR%\\launcher.ini"},
        {"user_settings=.\\schemas\\base.ini\n",
         L"[game] user_settings= would overwrite %DIR%\\schemas\\base.ini"},
        // Another name of the same file.
        {"stdout_log=alias.ini\n", L"[game] stdout_log= would overwrite %DIR%\\launcher.ini"},
        // Neighbours are fine, and [game] log= is only opened, never written.
        {"stdout_log=launcher.log\nstderr_log=launcher.ini.log\nuser_settings=launcher.user.ini\n", L""},
        {"log=launcher.ini\n", L""},
    };
    IniTempFolder folder;
    folder.Write(L"schemas\\base.ini", "[schema]\ninherit=old.prev.ini\n");
    folder.Write(L"schemas\\old.prev.ini", "[setting.x]\nenv=X\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const std::wstring path = folder.Write(
            L"launcher.ini", std::string("[game]\nexe=g.exe\ninherit=schemas\\base.ini\n") + c.lines);
        DeleteFileW(folder.PathOf(L"alias.ini").c_str());
        ASSERT_TRUE(CreateHardLinkW(folder.PathOf(L"alias.ini").c_str(), path.c_str(), nullptr));
        Manifest m;
        std::wstring error;
        const bool loaded = LoadManifest(path, m, error);
        const std::wstring expected(c.expected);
        if (expected.empty()) {
            EXPECT_TRUE(loaded) << std::string(error.begin(), error.end());
        } else {
            EXPECT_FALSE(loaded);
            EXPECT_EQ(error, WithFolder(expected, folder) + kNeverWritten);
        }
    }
}

// Saving goes through the user settings path + ".tmp" first.
TEST(ManifestWrittenFiles, UserSettingsTempNameMustNotNameASchema) {
    IniTempFolder folder;
    folder.Write(L"base.tmp", "[setting.x]\nenv=X\n");
    const std::wstring path =
        folder.Write(L"launcher.ini", "[game]\nexe=g.exe\ninherit=base.tmp\nuser_settings=base\n");
    Manifest m;
    std::wstring error;
    EXPECT_FALSE(LoadManifest(path, m, error));
    EXPECT_EQ(error,
              WithFolder(L"[game] user_settings= would overwrite %DIR%\\base.tmp", folder) + kNeverWritten);
}

// Device names are the same device in every folder; none of them is a schema file.
TEST(ManifestWrittenFiles, DeviceNamesAsInheritAreNotFound) {
    IniTempFolder folder;
    for (const char* name : {"CON", "NUL", "con.ini", "Aux", "COM1", "lpt1.txt", "PRN"}) {
        SCOPED_TRACE(name);
        const std::wstring path =
            folder.Write(L"launcher.ini", std::string("[game]\nexe=g.exe\ninherit=") + name + "\n");
        Manifest m;
        std::wstring error;
        EXPECT_FALSE(LoadManifest(path, m, error));
        EXPECT_EQ(error.rfind(L"Schema not found: ", 0), 0u) << std::string(error.begin(), error.end());
        EXPECT_NE(error.find(kSchemaHint), std::wstring::npos);
    }
}

}  // namespace
