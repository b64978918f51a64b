/*
 * Builds a LaunchPlan from the manifest, the setting values and the user's extras, without
 * starting anything. The environment is layered: the base map, the manifest's env lines, the
 * settings in order, then the user's extra environment, each able to override what came before.
 * The command line runs from the executable through the manifest's and the settings' arguments to
 * the user's own. Origins records alongside which source made each part, and RefusalOf reads that
 * record at the end to name the one to blame.
 */
#include "launch/compose.h"

#include <windows.h>

#include <cwchar>
#include <cwctype>
#include <vector>

#include "base/text.h"
#include "input/keys.h"
#include "manifest/ini.h"
#include "manifest/manifest.h"
#include "manifest/paths.h"

// Compares lowered characters over the shared length, then lets the shorter name come first, so
// "PATH" sorts before "PATHEXT". Neither of "Path" and "PATH" is less than the other, which makes
// them one key in the maps.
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

// Where each part of the plan came from, so that a part Windows cannot take is refused naming
// the manifest line or the option that made it.
struct Origins {
    struct Origin {
        std::wstring source;  // "[setting.Scale] env=", "the extra environment", ...
        bool cut = false;     // its %NAME% expansion went past what the platform expands
    };
    std::map<std::wstring, Origin, NoCaseLess> variables;  // by variable name
    struct Part {
        std::wstring source;
        std::size_t length = 0;
        bool cut = false;
    };
    std::vector<Part> command_line;

    // Writes the value and its source together, so the record describes the value now in the map.
    // A later Set replaces the earlier source and its cut flag: a value cut in one layer causes no
    // refusal once another layer overrides it.
    void Set(EnvironmentMap& environment, const std::wstring& name, std::wstring value, std::wstring source,
             bool cut) {
        environment[name] = std::move(value);
        variables[name] = {std::move(source), cut};
    }
    // Dropping the source too keeps RefusalOf from blaming a variable that is no longer in the
    // plan.
    void Remove(EnvironmentMap& environment, const std::wstring& name) {
        environment.erase(name);
        variables.erase(name);
    }
};

std::wstring SettingSource(const SettingDef& setting, const wchar_t* key) {
    return L"[setting." + setting.name + L"] " + key + L"=";
}

// A setting's env= is either one variable name or a list of NAME=template assignments.
void ApplySettingEnvironment(const Manifest& manifest, const SettingDef& setting, const std::wstring& value,
                             EnvironmentMap& environment, Origins& origins) {
    const std::wstring source = SettingSource(setting, L"env");
    if (setting.env.find(L'=') == std::wstring::npos) {
        if (value.empty()) {
            origins.Remove(environment, setting.env);
        } else {
            bool cut = false;
            std::wstring expanded = ExpandPlaceholders(manifest, value, &cut);
            origins.Set(environment, setting.env, std::move(expanded), source, cut);
        }
        return;
    }
    // For env "W={width};H={height}" and the value "1280x720" this sets W=1280 and H=720; an empty
    // value removes both W and H. A piece without "=" is skipped.
    for (const std::wstring& piece : Split(setting.env, L';')) {
        const std::size_t eq = piece.find(L'=');
        if (eq == std::wstring::npos)
            continue;
        const std::wstring name = Trim(piece.substr(0, eq));
        if (value.empty()) {
            origins.Remove(environment, name);
        } else {
            bool cut = false;
            std::wstring expanded =
                ExpandPlaceholders(manifest, FillTemplate(Trim(piece.substr(eq + 1)), value), &cut);
            origins.Set(environment, name, std::move(expanded), source, cut);
        }
    }
}

// "NAME=value;NAME=" as the user typed it; an empty value removes the variable. Nothing is
// expanded: this is the user's last word over everything else.
void ApplyUserEnvironment(const std::wstring& extra_env, EnvironmentMap& environment, Origins& origins) {
    for (const std::wstring& raw : Split(extra_env, L';')) {
        const std::wstring piece = Trim(raw);
        const std::size_t eq = piece.find(L'=');
        if (eq == std::wstring::npos || eq == 0)
            continue;
        const std::wstring name = Trim(piece.substr(0, eq));
        const std::wstring value = Trim(piece.substr(eq + 1));
        if (value.empty()) {
            origins.Remove(environment, name);
        } else {
            origins.Set(environment, name, value, L"the extra environment", false);
        }
    }
}

// The first part Windows could not take: a variable too long (or cut in its expansion), then
// a command line too long, blamed on its cut part or else on its longest part.
std::wstring RefusalOf(const LaunchPlan& plan, const Origins& origins) {
    // Only variables set by the plan are in this map, so a value inherited from the base
    // environment is not judged. A value of 32,767 characters passes and one of 32,768 is refused;
    // with several offenders the first in name order is reported.
    for (const auto& [name, origin] : origins.variables) {
        const auto value = plan.environment.find(name);
        if (origin.cut || (value != plan.environment.end() && value->second.size() > kMaxEnvironmentValue)) {
            return origin.source + L" makes the environment variable " + name +
                   L" longer than Windows allows (32,767 characters)";
        }
    }
    const Origins::Part* longest = nullptr;
    for (const Origins::Part& part : origins.command_line) {
        if (part.cut)
            return part.source +
                   L" makes the game's command line longer than Windows allows (32,766 characters)";
        if (!longest || part.length > longest->length)
            longest = &part;
    }
    if (plan.command_line.size() > kMaxCommandLine && longest) {
        return L"The game's command line would be " + std::to_wstring(plan.command_line.size()) +
               L" characters long, longer than Windows allows (32,766); the longest part comes from " +
               longest->source;
    }
    return {};
}

}  // namespace

std::wstring FillTemplate(const std::wstring& arg_template, const std::wstring& value) {
    std::wstring text = arg_template;
    const std::size_t x = value.find_first_of(L"xX");
    if (x != std::wstring::npos) {
        // With "1920x1080", {width} becomes 1920 and {height} becomes 1080. A value without an x
        // leaves both placeholders in the text as they are.
        ReplaceAll(text, L"{width}", Trim(value.substr(0, x)));
        ReplaceAll(text, L"{height}", Trim(value.substr(x + 1)));
    }
    // Filled last, so text that comes in with the whole value is not searched for {width} or
    // {height}.
    ReplaceAll(text, L"{value}", value);
    return text;
}

std::wstring OptionKey(const std::wstring& arg_template) {
    // So "--scale={value}" yields "--scale=", and a bare "--fullscreen" yields itself.
    const std::size_t eq = arg_template.find(L'=');
    return eq == std::wstring::npos ? arg_template : arg_template.substr(0, eq + 1);
}

EnvironmentMap CurrentEnvironment() {
    EnvironmentMap environment;
    wchar_t* block = GetEnvironmentStringsW();
    if (!block)
        return environment;
    // The block is a run of zero-terminated entries closed by an empty one, which ends the loop.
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
    // The zeros are stored in the string itself, so size() covers them: A=1 alone gives five
    // characters, the three visible ones, its own zero and the closing one.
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
    Origins origins;
    // One flag serves several expansions and is reset before each, so that a cut in one part is
    // not charged to the next.
    bool cut = false;
    plan.exe = ResolvePath(manifest.root, ExpandPlaceholders(manifest, manifest.exe, &cut));
    origins.command_line.push_back({L"[game] exe=", plan.exe.size(), cut});
    plan.workdir = ResolvedPath(manifest, manifest.workdir);
    if (!manifest.stdout_log.empty())
        plan.stdout_path = ResolvedPath(manifest, manifest.stdout_log);
    if (!manifest.stderr_log.empty())
        plan.stderr_path = ResolvedPath(manifest, manifest.stderr_log);

    plan.environment = base;
    for (const IniEntry& line : manifest.env) {
        cut = false;
        std::wstring value = ExpandPlaceholders(manifest, line.value, &cut);
        origins.Set(plan.environment, line.key, std::move(value), L"[env] " + line.key + L"=", cut);
    }

    // Joined before the settings are walked because each setting's option is looked up in it. It
    // is not expanded, hence the false cut flag.
    const std::wstring tail = Trim(manifest.user_values.extra_args + L" " + passthrough);
    origins.command_line.push_back({L"the extra arguments", tail.size(), false});
    cut = false;
    std::wstring args = ExpandPlaceholders(manifest, manifest.args, &cut);
    origins.command_line.push_back({L"[game] args=", args.size(), cut});

    for (const SettingDef& setting : manifest.settings) {
        if (setting.launch_none)
            continue;
        const std::wstring value =
            setting.type == SettingType::Key ? GameKeys(setting.value, manifest.key_scheme) : setting.value;
        // Runs before the argument checks: an empty value must still remove its variables, and an
        // option the user typed drops only the setting's argument, not its environment.
        if (!setting.env.empty())
            ApplySettingEnvironment(manifest, setting, value, plan.environment, origins);
        if (setting.arg.empty() || value.empty())
            continue;
        // The user's own extra arguments win over the setting's argument for the same option.
        if (tail.find(OptionKey(setting.arg)) != std::wstring::npos)
            continue;
        cut = false;
        const std::wstring arg = ExpandPlaceholders(manifest, FillTemplate(setting.arg, value), &cut);
        origins.command_line.push_back({SettingSource(setting, L"arg"), arg.size(), cut});
        args += L' ';
        args += arg;
    }

    ApplyUserEnvironment(manifest.user_values.extra_env, plan.environment, origins);

    // The quotes keep a path with spaces in one piece. With args "-w" and tail "-x" the result is
    // "C:\g\a.exe" -w -x; the outer Trim drops the trailing spaces when both are empty.
    plan.command_line = Trim(L"\"" + plan.exe + L"\" " + Trim(args) + L" " + tail);
    plan.refusal = RefusalOf(plan, origins);
    return plan;
}
