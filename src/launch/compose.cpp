#include "launch/compose.h"

#include <windows.h>

#include <cwchar>
#include <cwctype>

#include "base/text.h"
#include "input/keys.h"
#include "manifest/ini.h"
#include "manifest/manifest.h"
#include "manifest/paths.h"

bool NoCaseLess::operator()(const std::wstring& a, const std::wstring& b) const {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const wint_t ca = std::towlower(a[i]);
        const wint_t cb = std::towlower(b[i]);
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

namespace {

std::wstring ResolvedPath(const Manifest& manifest, const std::wstring& text) {
    return ResolvePath(manifest.root, ExpandPlaceholders(manifest, text));
}

// A setting's env= is either one variable name or a list of NAME=template assignments.
void ApplySettingEnvironment(const Manifest& manifest, const SettingDef& setting, const std::wstring& value,
                             EnvironmentMap& environment) {
    if (setting.env.find(L'=') == std::wstring::npos) {
        if (value.empty()) {
            environment.erase(setting.env);
        } else {
            environment[setting.env] = ExpandPlaceholders(manifest, value);
        }
        return;
    }
    for (const std::wstring& piece : Split(setting.env, L';')) {
        const std::size_t eq = piece.find(L'=');
        if (eq == std::wstring::npos)
            continue;
        const std::wstring name = Trim(piece.substr(0, eq));
        if (value.empty()) {
            environment.erase(name);
        } else {
            environment[name] = ExpandPlaceholders(manifest, FillTemplate(Trim(piece.substr(eq + 1)), value));
        }
    }
}

// "NAME=value;NAME=" as the user typed it; an empty value removes the variable. Nothing is
// expanded: this is the user's last word over everything else.
void ApplyUserEnvironment(const std::wstring& extra_env, EnvironmentMap& environment) {
    for (const std::wstring& raw : Split(extra_env, L';')) {
        const std::wstring piece = Trim(raw);
        const std::size_t eq = piece.find(L'=');
        if (eq == std::wstring::npos || eq == 0)
            continue;
        const std::wstring name = Trim(piece.substr(0, eq));
        const std::wstring value = Trim(piece.substr(eq + 1));
        if (value.empty()) {
            environment.erase(name);
        } else {
            environment[name] = value;
        }
    }
}

}  // namespace

std::wstring FillTemplate(const std::wstring& arg_template, const std::wstring& value) {
    std::wstring text = arg_template;
    const std::size_t x = value.find_first_of(L"xX");
    if (x != std::wstring::npos) {
        ReplaceAll(text, L"{width}", Trim(value.substr(0, x)));
        ReplaceAll(text, L"{height}", Trim(value.substr(x + 1)));
    }
    ReplaceAll(text, L"{value}", value);
    return text;
}

std::wstring OptionKey(const std::wstring& arg_template) {
    const std::size_t eq = arg_template.find(L'=');
    return eq == std::wstring::npos ? arg_template : arg_template.substr(0, eq + 1);
}

EnvironmentMap CurrentEnvironment() {
    EnvironmentMap environment;
    wchar_t* block = GetEnvironmentStringsW();
    if (!block)
        return environment;
    for (const wchar_t* entry = block; *entry; entry += std::wcslen(entry) + 1) {
        const std::wstring text(entry);
        if (text.size() <= 1)
            continue;
        // Searching from the second character keeps the leading "=" of entries like "=C:=C:\x".
        const std::size_t eq = text.find(L'=', 1);
        if (eq == std::wstring::npos)
            continue;
        environment[text.substr(0, eq)] = text.substr(eq + 1);
    }
    FreeEnvironmentStringsW(block);
    return environment;
}

std::wstring EnvironmentBlock(const EnvironmentMap& environment) {
    std::wstring block;
    for (const auto& [name, value] : environment) {
        block += name;
        block += L'=';
        block += value;
        block += L'\0';
    }
    block += L'\0';
    return block;
}

LaunchPlan ComposeLaunch(const Manifest& manifest, const std::wstring& passthrough) {
    return ComposeLaunch(manifest, passthrough, CurrentEnvironment());
}

LaunchPlan ComposeLaunch(const Manifest& manifest, const std::wstring& passthrough,
                         const EnvironmentMap& base) {
    LaunchPlan plan;
    plan.exe = ResolvedPath(manifest, manifest.exe);
    plan.workdir = ResolvedPath(manifest, manifest.workdir);
    if (!manifest.stdout_log.empty())
        plan.stdout_path = ResolvedPath(manifest, manifest.stdout_log);
    if (!manifest.stderr_log.empty())
        plan.stderr_path = ResolvedPath(manifest, manifest.stderr_log);

    plan.environment = base;
    for (const IniEntry& line : manifest.env) {
        plan.environment[line.key] = ExpandPlaceholders(manifest, line.value);
    }

    const std::wstring tail = Trim(manifest.user_values.extra_args + L" " + passthrough);
    std::wstring args = ExpandPlaceholders(manifest, manifest.args);

    for (const SettingDef& setting : manifest.settings) {
        if (setting.launch_none)
            continue;
        const std::wstring value =
            setting.type == SettingType::Key ? GameKeys(setting.value, manifest.key_scheme) : setting.value;
        if (!setting.env.empty())
            ApplySettingEnvironment(manifest, setting, value, plan.environment);
        if (setting.arg.empty() || value.empty())
            continue;
        // The user's own extra arguments win over the setting's argument for the same option.
        if (tail.find(OptionKey(setting.arg)) != std::wstring::npos)
            continue;
        args += L' ';
        args += ExpandPlaceholders(manifest, FillTemplate(setting.arg, value));
    }

    ApplyUserEnvironment(manifest.user_values.extra_env, plan.environment);

    plan.command_line = Trim(L"\"" + plan.exe + L"\" " + Trim(args) + L" " + tail);
    return plan;
}
