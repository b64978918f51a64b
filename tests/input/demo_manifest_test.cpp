// The demo game project in examples/demo must load and compose the launch it is meant to show
// off; a broken demo is the first thing a new game project would trip over.

#include <windows.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "input/keys.h"
#include "launch/compose.h"
#include "manifest/manifest.h"
#include "manifest/paths.h"
#include "manifest/user_settings.h"
#include "support/ini_fixture.h"
#include "support/test_paths.h"

namespace {

class DemoManifest : public testing::Test {
protected:
    void SetUp() override {
        std::wstring error;
        ASSERT_TRUE(LoadManifest(SourcePath(L"examples/demo/launcher.ini"), manifest_, error))
            << std::string(error.begin(), error.end());
        // Start from a player who has saved nothing, whatever lies beside the manifest.
        manifest_.user_settings = user_folder_.PathOf(L"launcher.user.ini");
        LoadUserSettings(manifest_);
        ResolveAllFilters(manifest_);
    }

    const SettingDef* Setting(const std::wstring& name) const {
        for (const SettingDef& s : manifest_.settings) {
            if (s.name == name)
                return &s;
        }
        return nullptr;
    }

    bool Exists(const std::wstring& manifest_path) const {
        const std::wstring path = ResolvePath(manifest_.root, ExpandPlaceholders(manifest_, manifest_path));
        return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    IniTempFolder user_folder_;
    Manifest manifest_;
};

TEST_F(DemoManifest, ShowsEveryKindOfSetting) {
    EXPECT_EQ(manifest_.title, L"Lanternfall");
    EXPECT_EQ(manifest_.groups, (std::vector<std::wstring>{L"Graphics", L"Gameplay", L"Controls"}));
    EXPECT_EQ(manifest_.key_scheme, KeyScheme::xbox);
    EXPECT_TRUE(manifest_.setup.present);
    EXPECT_TRUE(manifest_.saves.present);

    std::set<SettingType> types;
    for (const SettingDef& s : manifest_.settings)
        types.insert(s.type);
    EXPECT_EQ(types.size(), 5u);

    // The manifest overrides one schema block and drops another.
    ASSERT_NE(Setting(L"resolution"), nullptr);
    EXPECT_EQ(Setting(L"resolution")->value, L"1920x1080");
    EXPECT_EQ(Setting(L"widescreen"), nullptr);
    // The presentation list follows the renderer's default.
    ASSERT_NE(Setting(L"present_mode"), nullptr);
    EXPECT_EQ(Setting(L"present_mode")->value, L"mailbox");
}

TEST_F(DemoManifest, PadPositionsAreKnownAndUsedOnce) {
    std::set<int> used;
    int placed = 0;
    for (const SettingDef& s : manifest_.settings) {
        if (s.type != SettingType::Key || s.pad.empty())
            continue;
        const int index = FindPadElement(s.pad);
        EXPECT_GE(index, 0) << std::string(s.pad.begin(), s.pad.end());
        EXPECT_TRUE(used.insert(index).second)
            << "pad position used twice: " << std::string(s.pad.begin(), s.pad.end());
        ++placed;
    }
    EXPECT_GE(placed, 10);
}

TEST_F(DemoManifest, SetsTheGameUpFromItsDisc) {
    const SetupSpec& setup = manifest_.setup;
    EXPECT_EQ(setup.game_dir, L"game");
    EXPECT_EQ(setup.game_check, L"default.xbe");
    EXPECT_EQ(setup.game_sha1.size(), 40u);
    ASSERT_EQ(setup.checks.size(), 2u);
    EXPECT_FALSE(setup.checks[0].exists.empty()) << "a check by path";
    EXPECT_FALSE(setup.checks[1].command.empty()) << "a check by command";
    ASSERT_EQ(setup.steps.size(), 2u);
    for (const SetupStep& step : setup.steps) {
        EXPECT_FALSE(step.progress.empty()) << std::string(step.label.begin(), step.label.end());
        // Every script a step or check calls ships with the demo.
        const std::wstring script = step.command.substr(5, step.command.find(L".cmd") - 1);
        EXPECT_TRUE(Exists(script)) << std::string(script.begin(), script.end());
    }
    EXPECT_EQ(setup.steps[0].count_pattern, L"unpacked *");
    EXPECT_EQ(setup.steps[0].count_total, 4) << "the media files on the disc";
    EXPECT_EQ(setup.steps[1].success, L"Build succeeded");
    // Until the setup has run, the game is not there: bin\ and data\ are made by the steps.
    EXPECT_EQ(setup.done_when, (std::vector<std::wstring>{L"bin\\demo-game.exe", L"data\\lanternfall.pak",
                                                          L"game\\default.xbe"}));
}

TEST_F(DemoManifest, ShippedFilesArePresent) {
    // What the setup brings in and builds comes from the disc folder and the tools.
    EXPECT_TRUE(Exists(L"disc\\media\\lanternfall.pak"));
    EXPECT_TRUE(Exists(L"tools\\selftest.cmd"));
    EXPECT_TRUE(Exists(L"art\\title.png"));
    EXPECT_FALSE(Exists(L"disc\\default.xbe")) << "the demo disc writer makes it";
    // Xbox 360 saves: a folder each, and its header beside the others.
    EXPECT_EQ(manifest_.saves.format, L"xbox360");
    EXPECT_EQ(manifest_.saves.name_setting, L"player_name");
    for (const wchar_t* save : {L"SLOT01", L"SLOT02", L"SLOT03"}) {
        EXPECT_TRUE(Exists(manifest_.saves.dir + L"\\00000001\\" + save + L"\\progress.dat"));
        EXPECT_TRUE(Exists(manifest_.saves.dir + L"\\Headers\\00000001\\" + save + L".header"));
    }
    EXPECT_TRUE(Exists(L"schema\\graphics.ini"));
    EXPECT_TRUE(Exists(manifest_.background));
}

TEST_F(DemoManifest, ComposesTheLaunchItDescribes) {
    const LaunchPlan plan = ComposeLaunch(manifest_, L"");
    EXPECT_EQ(plan.exe, manifest_.root + L"\\bin\\demo-game.exe");
    EXPECT_EQ(plan.workdir, manifest_.root + L"\\bin");
    EXPECT_EQ(plan.stdout_path, manifest_.root + L"\\logs\\lanternfall.log");

    const struct {
        const wchar_t* argument;
    } arguments[] = {
        {L" --resolution 1920 1080"},
        {L" --difficulty=normal"},
        {L" --exit 0"},
        {L" --key-zoom-in=numpadadd,equals"},  // xbox names of Num + and =
        {L" --key-camera=grave"},
        {L" --overlay-key=F12"},  // Print Screen has no xbox name
        {L" --env LANTERN_KEY_UP"},
    };
    for (const auto& a : arguments) {
        EXPECT_NE(plan.command_line.find(a.argument), std::wstring::npos)
            << std::string(a.argument, a.argument + wcslen(a.argument));
    }
    // Off by default: the fixed switch and the empty frame limit pass nothing.
    EXPECT_EQ(plan.command_line.find(L"--fullscreen"), std::wstring::npos);
    EXPECT_EQ(plan.command_line.find(L"--fps-limit"), std::wstring::npos);
    EXPECT_EQ(plan.command_line.find(L"--stderr"), std::wstring::npos);

    const struct {
        const wchar_t* name;
        std::wstring value;
    } variables[] = {
        {L"LANTERN_VSYNC", L"1"},
        {L"LANTERN_RENDERER", L"vulkan"},
        {L"LANTERN_PRESENT", L"mailbox"},
        {L"LANTERN_SCALE", L"2"},
        {L"LANTERN_TEXT_LANG", L"en"},
        {L"LANTERN_VOICE_LANG", L"en"},
        {L"LANTERN_SUBTITLES", L"always"},
        {L"LANTERN_KEY_UP", L"W,Up"},
        {L"LANTERN_DATA", manifest_.root + L"\\data"},
        {L"LANTERN_SHADER_CACHE", manifest_.root + L"\\cache"},
    };
    for (const auto& v : variables) {
        auto it = plan.environment.find(v.name);
        ASSERT_NE(it, plan.environment.end()) << std::string(v.name, v.name + wcslen(v.name));
        EXPECT_EQ(it->second, v.value) << std::string(v.name, v.name + wcslen(v.name));
    }
    EXPECT_EQ(plan.environment.count(L"LANTERN_WIDESCREEN"), 0u);
}

}  // namespace
