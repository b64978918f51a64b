/*
 * Loads a launcher manifest from its INI file into a Manifest and stops at the first problem,
 * leaving one message in `error`. LoadManifest reads [game] first, then BuildChain follows the
 * inherit= lines up to the farthest ancestor, and MergeChain lays the setting blocks over each
 * other from that ancestor down to the manifest. The merged blocks become SettingDefs, and only
 * then are the setup and saves sections read, from the manifest alone. The order matters: later
 * steps use fields that earlier ones filled, and CheckWrittenFiles comes last because it needs
 * both the expanded log paths and the finished chain.
 */
#include "manifest/manifest.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "base/files.h"
#include "base/text.h"
#include "manifest/paths.h"

namespace {

// Depths 0 to 8 are accepted, so a chain holds at most nine files, the manifest included. No list
// of visited files is kept; this limit is what ends a loop of inherit= lines.
constexpr int kMaxChainDepth = 9;

bool SameTextIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return ToLower(a) == ToLower(b);
}

// Weights only count when positive; anything else (including text that is no number) is 0.
double ReadWeight(const std::wstring& text) {
    // NaN compares false with everything, so the test below turns it into 0 as well.
    double weight = ParseDouble(text);
    return weight > 0 ? weight : 0;
}

// Removes one enclosing pair at most. A lone quote stays, and so do single quotes, which IniValue
// would have removed.
std::wstring StripDoubleQuotes(const std::wstring& value) {
    if (value.size() > 1 && value.front() == L'"' && value.back() == L'"')
        return value.substr(1, value.size() - 2);
    return value;
}

// Turns "Compiling=40|Linking=90" into the markers Compiling at 0.4 and Linking at 0.9. Pieces
// without '=' or without a marker text are skipped, not reported.
std::vector<ProgressMarker> ParseProgressMarkers(const std::wstring& text) {
    std::vector<ProgressMarker> markers;
    if (text.empty())
        return markers;
    for (const std::wstring& piece : Split(text, L'|')) {
        // The last '=' splits the piece, so a marker may contain one: "a=b=50" gives the marker
        // "a=b" at 0.5.
        std::size_t equals = piece.rfind(L'=');
        if (equals == std::wstring::npos)
            continue;
        std::wstring marker = Trim(piece.substr(0, equals));
        if (marker.empty())
            continue;
        double percent = ParseDouble(piece.substr(equals + 1));
        // NaN would pass both range checks, so it needs its own test to keep the fraction within
        // 0..1.
        if (std::isnan(percent) || percent < 0)
            percent = 0;
        if (percent > 100)
            percent = 100;
        markers.push_back({marker, percent / 100});
    }
    return markers;
}

// Expects "pattern|total", such as "Building *|120". With any other number of pieces, or a blank
// pattern, the step keeps its empty pattern and total of 0, which means no counting.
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
    // Zero and negative totals become 1, which keeps the rule that a step with a pattern has a
    // total of at least 1.
    if (step.count_total < 2)
        step.count_total = 1;
}

// `name` is the section name after "check." and serves as the label when label= is absent. No key
// is required, so reading a check cannot fail.
SetupCheck ReadCheck(const std::wstring& file, const std::wstring& section, const std::wstring& name) {
    const IniKeys keys = ReadIniKeys(file, section);
    SetupCheck check;
    check.label = IniValue(keys, L"label", name);
    check.exists = IniValue(keys, L"exists", L"");
    check.command = IniValue(keys, L"command", L"");
    check.hint = IniValue(keys, L"hint", L"");
    check.install = IniValue(keys, L"install", L"");
    return check;
}

// Fills `step` from one [step.*] section; command= is the one key it must have. The paths and the
// command are stored unexpanded, placeholders included.
bool ReadStep(const std::wstring& file, const std::wstring& section, const std::wstring& name,
              SetupStep& step, std::wstring& error) {
    const IniKeys keys = ReadIniKeys(file, section);
    step.label = IniValue(keys, L"label", name);
    step.command = IniValue(keys, L"command", L"");
    step.workdir = IniValue(keys, L"workdir", L"{root}");
    step.skip_if = IniValue(keys, L"skip_if", L"");
    step.success = IniValue(keys, L"success", L"");
    step.progress = ParseProgressMarkers(IniValue(keys, L"progress", L""));
    ParseProgressCount(IniValue(keys, L"progress_count", L""), step);
    // An absent weight= counts as 1, but weight=0 or a negative number counts as 0.
    step.weight = ReadWeight(IniValue(keys, L"weight", L"1"));
    if (step.command.empty()) {
        error = L"[" + section + L"] needs command=";
        return false;
    }
    return true;
}

// Collects checks and steps in the order of their sections. The [setup] section is merely noted
// here; ReadSetup reads its values afterwards, once it is known whether there are steps.
bool ReadSetupSections(Manifest& m, const std::vector<std::wstring>& sections, std::wstring& error) {
    for (const std::wstring& section : sections) {
        std::wstring lower = ToLower(section);
        if (lower == L"setup") {
            m.setup.present = true;
        } else if (StartsWith(lower, L"check.")) {
            // 6 is the length of "check.", as 5 is that of "step." below. The name is cut from the
            // original section text, not the lower-cased copy, so a label taken from it keeps its
            // letter case.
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

// Without a usable done_when= the list is built from the manifest: the exe, each [require] path,
// and the game's check file when both its folder and name are given. It therefore needs m.exe,
// m.require and those two setup fields to be filled already. Nothing is expanded here.
std::vector<std::wstring> DoneWhen(const Manifest& m, const std::wstring& text) {
    // Empty pieces name nothing; a list of nothing but empty pieces is the same as no list,
    // so that "|" cannot count an unbuilt game as set up.
    std::vector<std::wstring> paths;
    for (const std::wstring& piece : Split(text, L'|')) {
        std::wstring path = Trim(piece);
        if (!path.empty())
            paths.push_back(path);
    }
    if (!paths.empty())
        return paths;
    paths.push_back(m.exe);
    for (const IniEntry& line : m.require)
        paths.push_back(line.key);
    if (!m.setup.game_dir.empty() && !m.setup.game_check.empty())
        paths.push_back(m.setup.game_dir + L"\\" + m.setup.game_check);
    return paths;
}

void ReadSetup(Manifest& m) {
    // A [step.*] section is enough to turn setup on without a [setup] section; [check.*] sections
    // alone are not.
    if (!m.setup.present && m.setup.steps.empty()) {
        m.setup.present = false;
        return;
    }
    SetupSpec& setup = m.setup;
    setup.present = true;
    const IniKeys keys = ReadIniKeys(m.path, L"setup");
    setup.intro = IniValue(keys, L"intro", L"");
    setup.game_dir = IniValue(keys, L"game_dir", L"");
    setup.game_check = IniValue(keys, L"game_check", L"");
    setup.game_sha1 = ToLower(IniValue(keys, L"game_sha1", L""));
    setup.game_label = IniValue(keys, L"game_label", L"Your copy of the game");
    setup.log = IniValue(keys, L"log", L"setup.log");
    setup.game_weight = ReadWeight(IniValue(keys, L"game_weight", L"1"));
    // Has to follow game_dir and game_check above, since DoneWhen reads both from `m`.
    setup.done_when = DoneWhen(m, IniValue(keys, L"done_when", L""));
}

// The section is optional, but once it exists a bad value fails the whole load. The name_setting=
// lookup goes through m.settings, so the settings must have been built before this call.
bool ReadSaves(Manifest& m, const std::vector<std::wstring>& sections, std::wstring& error) {
    bool has_saves = false;
    for (const std::wstring& section : sections)
        if (ToLower(section) == L"saves")
            has_saves = true;
    if (!has_saves)
        return true;

    SavesSpec& saves = m.saves;
    saves.present = true;
    const IniKeys keys = ReadIniKeys(m.path, L"saves");
    saves.format = ToLower(IniValue(keys, L"format", L"xbox"));
    saves.dir = IniValue(keys, L"dir", L"");
    // The value is already lower-cased, so "Xbox360" passes. An absent format= means xbox, while
    // an empty one is refused.
    if (saves.format != L"xbox" && saves.format != L"xbox360") {
        error = L"[saves] format= must be xbox or xbox360";
        return false;
    }
    if (saves.dir.empty()) {
        error = L"[saves] needs dir=";
        return false;
    }
    saves.name_setting = IniValue(keys, L"name_setting", L"");
    if (saves.name_setting.empty())
        return true;
    for (const SettingDef& setting : m.settings)
        if (setting.type == SettingType::Text && SameTextIgnoringCase(setting.name, saves.name_setting))
            return true;
    error = L"[saves] name_setting=" + saves.name_setting + L" is not a [setting.*] of type=text";
    return false;
}

// Art paths: an absent key gives the game's own art, an empty value or "none" gives nothing.
std::wstring ReadArtPath(const IniKeys& game, const std::wstring& key, const std::wstring& fallback) {
    std::wstring value = IniValue(game, key, kAbsentMarker);
    if (value == kAbsentMarker)
        value = fallback;
    // Only the whole value counts: in "a.png|none" the word stays in the list as a candidate.
    if (ToLower(value) == L"none")
        value.clear();
    return value;
}

// A file without names= leaves `key_scheme` as it was. Called from the farthest ancestor to the
// manifest, this lets the nearest file that names a scheme win: a schema's velmark holds until a
// later file says xbox.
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

// Setting blocks as they accumulate over the chain, found by their lower-cased name. A removed
// block leaves a gap (so no other block moves) that is closed once every file is merged.
struct BlockMerge {
    std::vector<RawSetting> blocks;
    // Runs parallel to `blocks`: both grow together, and the same index means the same block.
    std::vector<bool> removed;
    // Holds indexes into `blocks`, for blocks that are not removed. Indexes stay valid because
    // nothing is ever erased from the middle.
    std::unordered_map<std::wstring, std::size_t> by_name;

    // Lays a block over an earlier one of the same name, key by key. If the ancestor has label=A
    // and default=1 and the manifest has default=2, the result is label=A and default=2. The name
    // and source stay those of the first definition.
    void Merge(RawSetting block) {
        const std::wstring name = ToLower(block.name);
        auto found = by_name.find(name);
        auto remove = block.entries.find(L"remove");
        // A block with remove=1 does nothing else: its other keys are dropped, and removing a name
        // that is not there is no error.
        if (remove != block.entries.end() && remove->second == L"1") {
            if (found != by_name.end()) {
                removed[found->second] = true;
                // Forgetting the name lets a later file define the setting afresh. That block goes
                // to the end of the list and takes nothing from the removed one.
                by_name.erase(found);
            }
            return;
        }
        if (found == by_name.end()) {
            by_name.emplace(name, blocks.size());
            blocks.push_back(std::move(block));
            removed.push_back(false);
            return;
        }
        RawSetting& merged = blocks[found->second];
        for (auto& [key, value] : block.entries)
            merged.entries[key] = std::move(value);
    }

    // Moves the surviving blocks out in order of first definition, so the object is spent
    // afterwards. Each survivor has one entry in `by_name`, which makes its size the exact count
    // to reserve.
    std::vector<RawSetting> Take() {
        std::vector<RawSetting> kept;
        kept.reserve(by_name.size());
        for (std::size_t i = 0; i < blocks.size(); ++i)
            if (!removed[i])
                kept.push_back(std::move(blocks[i]));
        return kept;
    }
};

// CON, NUL, COM1 and the other reserved names (with any extension) name a device in every
// folder, and the path rules turn them into \\.\NAME. A device is no schema file, whether or
// not it answers like a file (CON does, NUL may not).
bool IsDeviceName(const std::wstring& path) {
    const std::wstring full = FullPath(path);
    // The search starts at 4, just past the "\\.\" prefix: "\\.\NUL" is a device name, while
    // "\\.\pipe\x" has a further separator and is not.
    return StartsWith(full, L"\\\\.\\") && full.find_first_of(L"\\/", 4) == std::wstring::npos;
}

// The chain of `file` (depth 0), whose [game] section the caller has already read.
std::wstring ParentOf(const std::wstring& file, const IniKeys* game) {
    // inherit= in [game] comes first; the one in [schema] is tried only when that is missing or
    // empty. A null `game` means the section has not been read yet.
    std::wstring parent =
        game ? IniValue(*game, L"inherit", L"") : ReadIniString(file, L"game", L"inherit", L"");
    if (parent.empty())
        parent = ReadIniString(file, L"schema", L"inherit", L"");
    return parent;
}

bool BuildChain(const std::wstring& file, int depth, const IniKeys* game, std::vector<std::wstring>& chain,
                std::wstring& error);

// The launcher writes its logs (the game's are rotated to a ".prev" name first) and the user
// settings file (through a ".tmp" copy); none of these may be a file of the chain it was loaded
// from, whatever the spelling.
bool CheckWrittenFiles(const Manifest& m, const std::vector<std::wstring>& chain, std::wstring& error) {
    struct Written {
        const wchar_t* setting;
        std::wstring path;
        std::vector<std::wstring> also;  // names the launcher moves or copies over
    };
    std::vector<Written> written;
    for (const auto& [setting, text] :
         {std::pair{L"[game] stdout_log=", &m.stdout_log}, std::pair{L"[game] stderr_log=", &m.stderr_log}}) {
        if (text->empty())
            continue;
        const std::wstring path = ResolvePath(m.root, ExpandPlaceholders(m, *text));
        written.push_back({setting, path, {PreviousLogName(path)}});
    }
    // Without setup the log name is empty and would resolve to the root folder, so it is left out.
    if (m.setup.present)
        written.push_back({L"[setup] log=", ResolvePath(m.root, ExpandPlaceholders(m, m.setup.log)), {}});
    written.push_back({L"[game] user_settings=", m.user_settings, {TempNameOf(m.user_settings)}});

    // Each file of the chain is looked at once: its full name, and what the file system calls it.
    struct ChainFile {
        std::wstring lower_full_path;
        FileIdentity identity;
        bool identified = false;
    };
    std::vector<ChainFile> files;
    for (const std::wstring& file : chain) {
        ChainFile known;
        known.lower_full_path = ToLower(FullPath(file));
        known.identified = IdentityOf(file, known.identity);
        files.push_back(known);
    }
    for (const Written& w : written) {
        std::vector<std::wstring> paths = w.also;
        // The moved or copied names are checked like the main one: with game.log as the log, a
        // schema file called game.prev.log is refused too.
        paths.insert(paths.begin(), w.path);
        for (const std::wstring& path : paths) {
            const std::wstring lower = ToLower(FullPath(path));
            FileIdentity identity;
            const bool identified = IdentityOf(path, identity);
            for (std::size_t i = 0; i < files.size(); ++i) {
                // The name comparison also covers files that do not exist yet. The identity
                // catches hard links and short names, but counts only if both files could be
                // opened; otherwise two default identities would look equal.
                const bool same = lower == files[i].lower_full_path ||
                                  (identified && files[i].identified && identity == files[i].identity);
                if (same) {
                    error = std::wstring(w.setting) + L" would overwrite " + chain[i] +
                            L" (the launcher never writes its manifest or the schema files it inherits)";
                    return false;
                }
            }
        }
    }
    return true;
}

}  // namespace

// Appends to `chain` without clearing it, so callers start with an empty one.
bool InheritanceChain(const std::wstring& file, int depth, std::vector<std::wstring>& chain,
                      std::wstring& error) {
    return BuildChain(file, depth, nullptr, chain, error);
}

namespace {

// Recurses into the parent before adding the file itself, which puts the farthest ancestor first:
// launcher.ini inheriting game.ini inheriting base.ini gives base, game, launcher. Any failure
// comes before the first file is added.
bool BuildChain(const std::wstring& file, int depth, const IniKeys* game, std::vector<std::wstring>& chain,
                std::wstring& error) {
    if (depth >= kMaxChainDepth) {
        error = L"inherit= nests too deep (a loop?) at " + file;
        return false;
    }
    if (!IsFile(file) || IsDeviceName(file)) {
        error = L"Schema not found: " + file +
                L"\n\n(the launcher submodule may not be checked out: git submodule update --init)";
        return false;
    }
    std::wstring parent = ParentOf(file, game);
    if (!parent.empty()) {
        // A relative inherit= is taken from the folder of the file that contains it, not from the
        // manifest's. The caller's `game` keys belong to the manifest alone, so the parent gets
        // null.
        if (!BuildChain(ResolvePath(DirectoryOf(file), parent), depth + 1, nullptr, chain, error))
            return false;
    }
    chain.push_back(FullPath(file));
    return true;
}

// Reads the key naming and every setting block of each chain file; `manifest_sections` are the
// section names of the chain's last file, the manifest itself, which the caller already has.
bool MergeChain(const std::vector<std::wstring>& chain, const std::vector<std::wstring>* manifest_sections,
                std::vector<RawSetting>& settings, KeyScheme& key_scheme, std::wstring& error) {
    const std::wstring prefix = L"setting.";
    BlockMerge merge;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const std::wstring& file = chain[i];
        if (!ReadKeyScheme(file, key_scheme, error))
            return false;
        const bool last = i + 1 == chain.size();
        // Left empty for the manifest when its section names were passed in, which saves reading
        // them again.
        const std::vector<std::wstring> sections =
            last && manifest_sections ? std::vector<std::wstring>() : ReadIniSectionNames(file);
        for (const std::wstring& section : last&& manifest_sections ? *manifest_sections : sections) {
            if (!StartsWith(ToLower(section), prefix))
                continue;
            RawSetting block;
            block.name = section.substr(prefix.size());
            block.source = file;
            for (const IniEntry& line : ReadIniSection(file, section))
                block.entries[ToLower(line.key)] = StripDoubleQuotes(line.value);
            merge.Merge(std::move(block));
        }
    }
    settings = merge.Take();
    return true;
}

}  // namespace

// With null for the section names, the last file's are read from disk like those of the others.
bool MergeSettingBlocks(const std::vector<std::wstring>& chain, std::vector<RawSetting>& settings,
                        KeyScheme& key_scheme, std::wstring& error) {
    return MergeChain(chain, nullptr, settings, key_scheme, error);
}

bool LoadManifest(const std::wstring& path, Manifest& out, std::wstring& error) {
    // Clears what an earlier load left behind, since the steps below append to the lists.
    out = Manifest{};
    Manifest& m = out;
    // Made absolute before any read: the profile functions look for a bare file name in the
    // Windows folder. The root, and with it every relative path, derives from this too.
    m.path = FullPath(path);
    m.root = DirectoryOf(m.path);

    const IniKeys game = ReadIniKeys(m.path, L"game");
    m.title = IniValue(game, L"title", L"Recompiled game");
    m.subtitle = IniValue(game, L"subtitle", L"");
    m.exe = IniValue(game, L"exe", L"");
    if (m.exe.empty()) {
        error = L"[game] exe= is missing in " + m.path;
        return false;
    }

    m.workdir = IniValue(game, L"workdir", L"{root}");
    m.args = IniValue(game, L"args", L"");
    m.stdout_log = IniValue(game, L"stdout_log", L"");
    m.stderr_log = IniValue(game, L"stderr_log", L"");
    // Falls back to stderr_log, or to stdout_log when that is empty. An explicit empty log= stays
    // empty.
    m.log = IniValue(game, L"log", m.stderr_log.empty() ? m.stdout_log : m.stderr_log);
    // Anything but exactly "0" keeps the console on, even an empty value.
    m.console = IniValue(game, L"console", L"1") != L"0";
    // An empty user_settings= would resolve to the manifest's folder itself, where no
    // value could ever be stored: keep the usual file name instead.
    std::wstring user_settings = IniValue(game, L"user_settings", L"launcher.user.ini");
    if (user_settings.empty())
        user_settings = L"launcher.user.ini";
    m.user_settings = ResolvePath(m.root, user_settings);

    m.background = ReadArtPath(game, L"background", L"{game_dir}\\nxeart|{game_dir}\\default.xbe");
    m.logo = ReadArtPath(game, L"logo", L"{game_dir}\\default.xbe");

    m.env = ReadIniSection(m.path, L"env");
    m.require = ReadIniSection(m.path, L"require");

    std::vector<std::wstring> chain;
    if (!BuildChain(m.path, 0, &game, chain, error))
        return false;
    const std::vector<std::wstring> sections = ReadIniSectionNames(m.path);
    std::vector<RawSetting> raw_settings;
    if (!MergeChain(chain, &sections, raw_settings, m.key_scheme, error))
        return false;

    std::unordered_set<std::wstring> known_groups;
    m.settings.reserve(raw_settings.size());
    for (const RawSetting& raw : raw_settings) {
        SettingDef def;
        if (!BuildSettingDef(raw, def, error))
            return false;
        // insert reports true only for a group not seen before, so groups are listed once each, in
        // order of first appearance. Letter case counts here.
        if (known_groups.insert(def.group).second)
            m.groups.push_back(def.group);
        m.settings.push_back(std::move(def));
    }
    // Runs before ReadSaves, so name_setting= is checked against the settings as this call leaves
    // them.
    if (!ApplyLoadTimeFilters(m, error))
        return false;

    if (!ReadSetupSections(m, sections, error))
        return false;
    ReadSetup(m);
    if (!ReadSaves(m, sections, error))
        return false;
    // Needs setup to be read: a log path may use {game_dir}, and the setup log is checked only
    // when setup is present.
    if (!CheckWrittenFiles(m, chain, error))
        return false;
    // Set only on success; after a failed load the list is empty.
    m.files = std::move(chain);
    return true;
}
