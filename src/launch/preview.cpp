#include "launch/preview.h"

std::wstring LaunchPreviewText(const LaunchPlan& plan, const EnvironmentMap& base) {
    std::wstring changes;
    for (const auto& [name, value] : plan.environment) {
        const auto found = base.find(name);
        if (found != base.end() && found->second == value)
            continue;
        changes += name + L"=" + value + L"  ";
    }
    for (const auto& entry : base) {
        if (plan.environment.find(entry.first) == plan.environment.end())
            changes += L"-" + entry.first + L"  ";
    }

    std::wstring text = plan.command_line;
    if (!changes.empty())
        text = changes + L"\r\n" + text;
    if (!plan.stderr_path.empty())
        text += L"\r\nstderr > " + plan.stderr_path;
    if (!plan.stdout_path.empty())
        text += L"\r\nstdout > " + plan.stdout_path;
    // Play refuses such a plan: the preview says so first instead of showing it as runnable.
    if (!plan.refusal.empty())
        text = L"Play refuses this: " + plan.refusal + L"\r\n" + text;
    return text;
}

std::wstring LaunchPreviewText(const Manifest& manifest, const std::wstring& passthrough) {
    // One reading of the environment serves as the plan's start and as what it is compared with.
    const EnvironmentMap base = CurrentEnvironment();
    return LaunchPreviewText(ComposeLaunch(manifest, passthrough, base), base);
}
