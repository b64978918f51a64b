/*
 * Pins down the exact text of the launch preview: changed variables, then the command line, then
 * the log files. The first tests pass hand-made plans and a base environment to LaunchPreviewText,
 * so they check the wording and order alone. The last one passes a manifest instead, and the text
 * then compares against the variables of the running test process.
 */
#include <gtest/gtest.h>

#include "launch/compose.h"
#include "launch/preview.h"
#include "launch_test_util.h"

namespace {

const std::wstring kRoot = L"C:\\games\\lantern";

// Leaves the refusal and both log paths empty, so a test sees just the parts it sets itself.
LaunchPlan Plan(const EnvironmentMap& environment) {
    LaunchPlan plan;
    plan.exe = L"C:\\g\\game.exe";
    plan.command_line = L"\"C:\\g\\game.exe\" --x";
    plan.environment = environment;
    return plan;
}

TEST(LaunchPreviewText, WithoutChangesTheFirstLineIsTheCommandLine) {
    const EnvironmentMap base{{L"A", L"1"}, {L"B", L"2"}};
    EXPECT_EQ(LaunchPreviewText(Plan(base), base), L"\"C:\\g\\game.exe\" --x");
}

TEST(LaunchPreviewText, ListsNewAndChangedVariablesThenRemovedOnes) {
    // "Changed" and "CHANGED" are one variable with a new value, while CASE is listed because
    // "Value" and "value" differ. KEEP is equal on both sides and is left out.
    const EnvironmentMap base{
        {L"KEEP", L"same"}, {L"Changed", L"old"}, {L"GONE", L"x"}, {L"ALSO_GONE", L"y"}, {L"CASE", L"Value"}};
    const EnvironmentMap planned{
        {L"KEEP", L"same"}, {L"CHANGED", L"new"}, {L"ADDED", L""}, {L"case", L"value"}};
    // Plan order first (names case-insensitive, values exact), then the base's removed names.
    EXPECT_EQ(LaunchPreviewText(Plan(planned), base),
              L"ADDED=  case=value  CHANGED=new  -ALSO_GONE  -GONE  \r\n\"C:\\g\\game.exe\" --x");
}

TEST(LaunchPreviewText, LogLinesComeStderrFirst) {
    struct Case {
        const wchar_t* stdout_path;
        const wchar_t* stderr_path;
        const wchar_t* tail;
    };
    const Case cases[] = {
        {L"", L"", L""},
        {L"C:\\g\\out.log", L"", L"\r\nstdout > C:\\g\\out.log"},
        {L"", L"C:\\g\\err.log", L"\r\nstderr > C:\\g\\err.log"},
        {L"C:\\g\\out.log", L"C:\\g\\err.log", L"\r\nstderr > C:\\g\\err.log\r\nstdout > C:\\g\\out.log"},
        {L"C:\\g\\both.log", L"C:\\g\\both.log", L"\r\nstderr > C:\\g\\both.log\r\nstdout > C:\\g\\both.log"},
    };
    for (const Case& c : cases) {
        LaunchPlan plan = Plan({});
        plan.stdout_path = c.stdout_path;
        plan.stderr_path = c.stderr_path;
        // Comparing the whole text also shows that an empty path adds no line and that a shared
        // file is still named for both streams.
        EXPECT_EQ(LaunchPreviewText(plan, {}), plan.command_line + c.tail)
            << c.stdout_path << L"|" << c.stderr_path;
    }
}

TEST(LaunchPreviewText, ShowsWhatPlayWouldRunForTheCurrentValues) {
    // These two exist in the process before the launch. The first is removed by a setting with an
    // empty value, and the second gets the value it already has, so it does not appear.
    ScopedVariable vsync(L"CORVANE_T_PREVIEW_VSYNC", std::wstring(L"1"));
    ScopedVariable same(L"CORVANE_T_PREVIEW_SAME", std::wstring(L"as before"));
    Manifest manifest = TestManifest(kRoot);
    manifest.env.push_back({L"CORVANE_T_PREVIEW_SAME", L"as before"});
    manifest.env.push_back({L"CORVANE_T_PREVIEW_NEW", L"{root}"});
    manifest.settings.push_back(
        TestSetting(L"vsync", SettingType::Bool, L"CORVANE_T_PREVIEW_VSYNC", L"", L""));
    manifest.settings.push_back(TestSetting(L"scale", SettingType::Int, L"", L"--scale={value}", L"3"));
    // The user's --scale takes the place of the setting's --scale=3, which is missing from the
    // expected line. The two spaces before it remain because [game] args is empty.
    manifest.user_values.extra_args = L"--scale=2";
    manifest.stdout_log = L"logs\\game.log";
    manifest.stderr_log = L"logs\\game.log";

    EXPECT_EQ(LaunchPreviewText(manifest, L"-- \"a b\""),
              L"CORVANE_T_PREVIEW_NEW=" + kRoot + L"  -CORVANE_T_PREVIEW_VSYNC  \r\n\"" + kRoot +
                  L"\\game.exe\"  --scale=2 -- \"a b\"\r\nstderr > " + kRoot +
                  L"\\logs\\game.log\r\nstdout > " + kRoot + L"\\logs\\game.log");
}

}  // namespace
