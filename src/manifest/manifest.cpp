#include "manifest/manifest.h"

#include <windows.h>

#include <cmath>

#include "base/files.h"
#include "base/text.h"
#include "manifest/paths.h"

namespace {

constexpr int kMaxChainDepth = 9;

bool SameTextIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return ToLower(a) == ToLower(b);
}

// Weights only count when positive; anything else (including text that is no number) is 0.
double ReadWeight(const std::wstring& text) {
    double weight = ParseDouble(text);
    return weight > 0 ? weight : 0;
}

std::wstring StripDoubleQuotes(const std::wstring& value) {
    if (value.size() > 1 && value.front() == L'"' && value.back() == L'"')
        return value.substr(1, value.size() - 2);
    return value;
}

std::vector<ProgressMarker> ParseProgressMarkers(const std::wstring& text) {
    std::vector<ProgressMarker> markers;
    if (text.empty())
        return markers;
    for (const std::wstring& piece : Split(text, L'|')) {
        std::size_t equals = piece.rfind(L'=');
        if (equals == std::wstring::npos)
            continue;
        std::wstring marker = Trim(piece.substr(0, equals));
        if (marker.empty())
            continue;
        double percent = ParseDouble(piece.substr(equals + 1));
        if (std::isnan(percent) || percent < 0)
            percent = 0;
        if (percent > 100)
            percent = 100;
        markers.push_back({marker, percent / 100});
    }
    return markers;
}

void ParseProgressCount(const std::wstring& text, SetupStep& step) {
    if (text.empty())
        return;
    std::vector<std::wstring> pieces = Split(text, L'|');
    if (pieces.size() != 2)
        return;
    std::wstring pattern = Trim(pieces[0]);
    if (pattern.empty())
        return;
    step.count_pattern = pattern;
    step.count_total = ParseInt32(pieces[1]);
    if (step.count_total < 2)
        step.count_total = 1;
}

SetupCheck ReadCheck(const std::wstring& file, const std::wstring& section, const std::wstring& name) {
    SetupCheck check;
    check.label = ReadIniString(file, section, L"label", name);
    check.exists = ReadIniString(file, section, L"exists", L"");
    check.command = ReadIniString(file, section, L"command", L"");
    check.hint = ReadIniString(file, section, L"hint", L"");
    check.install = ReadIniString(file, section, L"install", L"");
    return check;
}

bool ReadStep(const std::wstring& file, const std::wstring& section, const std::wstring& name,
              SetupStep& step, std::wstring& error) {
    step.label = ReadIniString(file, section, L"label", name);
    step.command = ReadIniString(file, section, L"command", L"");
    step.workdir = ReadIniString(file, section, L"workdir", L"{root}");
    step.skip_if = ReadIniString(file, section, L"skip_if", L"");
    step.success = ReadIniString(file, section, L"success", L"");
    step.progress = ParseProgressMarkers(ReadIniString(file, section, L"progress", L""));
    ParseProgressCount(ReadIniString(file, section, L"progress_count", L""), step);
    step.weight = ReadWeight(ReadIniString(file, section, L"weight", L"1"));
    if (step.command.empty()) {
        error = L"[" + section + L"] needs command=";
        return false;
    }
    return true;
}

bool ReadSetupSections(Manifest& m, std::wstring& error) {
    for (const std::wstring& section : ReadIniSectionNames(m.path)) {
        std::wstring lower = ToLower(section);
        if (lower == L"setup") {
            m.setup.present = true;
        } else if (StartsWith(lower, L"check.")) {
            m.setup.checks.push_back(ReadCheck(m.path, section, section.substr(6)));
        } else if (StartsWith(lower, L"step.")) {
            SetupStep step;
            if (!ReadStep(m.path, section, section.substr(5), step, error))
                return false;
            m.setup.steps.push_back(std::move(step));
        }
    }
    return true;
}

std::vector<std::wstring> DoneWhen(const Manifest& m, const std::wstring& text) {
    std::vector<std::wstring> paths;
    if (!text.empty()) {
        for (const std::wstring& piece : Split(text, L'|')) {
            std::wstring path = Trim(piece);
            if (!path.empty())
                paths.push_back(path);
        }
        return paths;
    }
    paths.push_back(m.exe);
    for (const IniEntry& line : m.require)
        paths.push_back(line.key);
    if (!m.setup.game_dir.empty() && !m.setup.game_check.empty())
        paths.push_back(m.setup.game_dir + L"\\" + m.setup.game_check);
    return paths;
}

void ReadSetup(Manifest& m) {
    if (!m.setup.present && m.setup.steps.empty()) {
        m.setup.present = false;
        return;
    }
    SetupSpec& setup = m.setup;
    setup.present = true;
    setup.intro = ReadIniString(m.path, L"setup", L"intro", L"");
    setup.game_dir = ReadIniString(m.path, L"setup", L"game_dir", L"");
    setup.game_check = ReadIniString(m.path, L"setup", L"game_check", L"");
    setup.game_sha1 = ToLower(ReadIniString(m.path, L"setup", L"game_sha1", L""));
    setup.game_label = ReadIniString(m.path, L"setup", L"game_label", L"Your copy of the game");
    setup.log = ReadIniString(m.path, L"setup", L"log", L"setup.log");
    setup.game_weight = ReadWeight(ReadIniString(m.path, L"setup", L"game_weight", L"1"));
    setup.done_when = DoneWhen(m, ReadIniString(m.path, L"setup", L"done_when", L""));
}

bool ReadSaves(Manifest& m, std::wstring& error) {
    bool has_saves = false;
    for (const std::wstring& section : ReadIniSectionNames(m.path))
        if (ToLower(section) == L"saves")
            has_saves = true;
    if (!has_saves)
        return true;

    SavesSpec& saves = m.saves;
    saves.present = true;
    saves.format = ToLower(ReadIniString(m.path, L"saves", L"format", L"xbox"));
    saves.dir = ReadIniString(m.path, L"saves", L"dir", L"");
    if (saves.format != L"xbox" && saves.format != L"xbox360") {
        error = L"[saves] format= must be xbox or xbox360";
        return false;
    }
    if (saves.dir.empty()) {
        error = L"[saves] needs dir=";
        return false;
    }
    saves.name_setting = ReadIniString(m.path, L"saves", L"name_setting", L"");
    if (saves.name_setting.empty())
        return true;
    for (const SettingDef& setting : m.settings)
        if (setting.type == SettingType::Text && SameTextIgnoringCase(setting.name, saves.name_setting))
            return true;
    error = L"[saves] name_setting=" + saves.name_setting + L" is not a [setting.*] of type=text";
    return false;
}

// Art paths: an absent key gives the game's own art, an empty value or "none" gives nothing.
std::wstring ReadArtPath(const std::wstring& file, const std::wstring& key, const std::wstring& fallback) {
    std::wstring value = ReadIniString(file, L"game", key, kAbsentMarker);
    if (value == kAbsentMarker)
        value = fallback;
    if (ToLower(value) == L"none")
        value.clear();
    return value;
}

bool ReadKeyScheme(const std::wstring& file, KeyScheme& key_scheme, std::wstring& error) {
    std::wstring names = ToLower(ReadIniString(file, L"keys", L"names", L""));
    if (names.empty())
        return true;
    if (names == L"xbox") {
        key_scheme = KeyScheme::xbox;
    } else if (names == L"velmark") {
        key_scheme = KeyScheme::velmark;
    } else {
        error = L"[keys] names= must be xbox or velmark (in " + file + L")";
        return false;
    }
    return true;
}

void MergeBlock(std::vector<RawSetting>& settings, RawSetting block) {
    auto found = settings.end();
    for (auto it = settings.begin(); it != settings.end(); ++it)
        if (SameTextIgnoringCase(it->name, block.name)) {
            found = it;
            break;
        }
    auto remove = block.entries.find(L"remove");
    if (remove != block.entries.end() && remove->second == L"1") {
        if (found != settings.end())
            settings.erase(found);
        return;
    }
    if (found == settings.end()) {
        settings.push_back(std::move(block));
        return;
    }
    for (auto& [key, value] : block.entries)
        found->entries[key] = std::move(value);
}

}  // namespace

bool InheritanceChain(const std::wstring& file, int depth, std::vector<std::wstring>& chain,
                      std::wstring& error) {
    if (depth >= kMaxChainDepth) {
        error = L"inherit= nests too deep (a loop?) at " + file;
        return false;
    }
    if (!IsFile(file)) {
        error = L"Schema not found: " + file +
                L"\n\n(the launcher submodule may not be checked out: git submodule update --init)";
        return false;
    }
    std::wstring parent = ReadIniString(file, L"game", L"inherit", L"");
    if (parent.empty())
        parent = ReadIniString(file, L"schema", L"inherit", L"");
    if (!parent.empty()) {
        if (!InheritanceChain(ResolvePath(DirectoryOf(file), parent), depth + 1, chain, error))
            return false;
    }
    chain.push_back(FullPath(file));
    return true;
}

bool MergeSettingBlocks(const std::vector<std::wstring>& chain, std::vector<RawSetting>& settings,
                        KeyScheme& key_scheme, std::wstring& error) {
    const std::wstring prefix = L"setting.";
    for (const std::wstring& file : chain) {
        if (!ReadKeyScheme(file, key_scheme, error))
            return false;
        for (const std::wstring& section : ReadIniSectionNames(file)) {
            if (!StartsWith(ToLower(section), prefix))
                continue;
            RawSetting block;
            block.name = section.substr(prefix.size());
            block.source = file;
            for (const IniEntry& line : ReadIniSection(file, section))
                block.entries[ToLower(line.key)] = StripDoubleQuotes(line.value);
            MergeBlock(settings, std::move(block));
        }
    }
    return true;
}

bool LoadManifest(const std::wstring& path, Manifest& out, std::wstring& error) {
    out = Manifest{};
    Manifest& m = out;
    m.path = FullPath(path);
    m.root = DirectoryOf(m.path);

    m.title = ReadIniString(m.path, L"game", L"title", L"Recompiled game");
    m.subtitle = ReadIniString(m.path, L"game", L"subtitle", L"");
    m.exe = ReadIniString(m.path, L"game", L"exe", L"");
    if (m.exe.empty()) {
        error = L"[game] exe= is missing in " + m.path;
        return false;
    }

    m.workdir = ReadIniString(m.path, L"game", L"workdir", L"{root}");
    m.args = ReadIniString(m.path, L"game", L"args", L"");
    m.stdout_log = ReadIniString(m.path, L"game", L"stdout_log", L"");
    m.stderr_log = ReadIniString(m.path, L"game", L"stderr_log", L"");
    m.log = ReadIniString(m.path, L"game", L"log", m.stderr_log.empty() ? m.stdout_log : m.stderr_log);
    m.console = ReadIniString(m.path, L"game", L"console", L"1") != L"0";
    // An empty user_settings= would resolve to the manifest's folder itself, where no
    // value could ever be stored: keep the usual file name instead.
    std::wstring user_settings = ReadIniString(m.path, L"game", L"user_settings", L"launcher.user.ini");
    if (user_settings.empty())
        user_settings = L"launcher.user.ini";
    m.user_settings = ResolvePath(m.root, user_settings);

    m.background = ReadArtPath(m.path, L"background", L"{game_dir}\\nxeart|{game_dir}\\default.xbe");
    m.logo = ReadArtPath(m.path, L"logo", L"{game_dir}\\default.xbe");

    m.env = ReadIniSection(m.path, L"env");
    m.require = ReadIniSection(m.path, L"require");

    std::vector<std::wstring> chain;
    if (!InheritanceChain(m.path, 0, chain, error))
        return false;
    std::vector<RawSetting> raw_settings;
    if (!MergeSettingBlocks(chain, raw_settings, m.key_scheme, error))
        return false;

    for (const RawSetting& raw : raw_settings) {
        SettingDef def;
        if (!BuildSettingDef(raw, def, error))
            return false;
        bool known_group = false;
        for (const std::wstring& group : m.groups)
            if (group == def.group)
                known_group = true;
        if (!known_group)
            m.groups.push_back(def.group);
        m.settings.push_back(std::move(def));
    }
    if (!ApplyLoadTimeFilters(m, error))
        return false;

    if (!ReadSetupSections(m, error))
        return false;
    ReadSetup(m);
    return ReadSaves(m, error);
}
