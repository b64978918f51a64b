#pragma once

#include <string>
#include <vector>

#include "input/keys.h"
#include "manifest/ini.h"
#include "manifest/settings.h"

struct SetupCheck {
    std::wstring label;
    std::wstring exists;
    std::wstring command;
    std::wstring hint;
    std::wstring install;
};

// A marker in a step's output and the fraction of the step it stands for (0..1).
struct ProgressMarker {
    std::wstring marker;
    double fraction = 0;
};

struct SetupStep {
    std::wstring label;
    std::wstring command;
    std::wstring workdir = L"{root}";
    std::wstring skip_if;
    std::wstring success;
    std::vector<ProgressMarker> progress;
    std::wstring count_pattern;    // whole-line pattern with * and ?; empty when not given
    std::int32_t count_total = 0;  // at least 1 when count_pattern is set
    double weight = 1;
};

struct SetupSpec {
    bool present = false;
    std::wstring intro;
    std::wstring game_dir;
    std::wstring game_check;
    std::wstring game_sha1;   // lower case
    std::wstring game_label;  // "Your copy of the game" when present and not given
    std::wstring log;         // "setup.log" when present and not given
    double game_weight = 1;
    std::vector<std::wstring> done_when;
    std::vector<SetupCheck> checks;
    std::vector<SetupStep> steps;
};

struct SavesSpec {
    bool present = false;
    std::wstring format;        // "xbox" or "xbox360"
    std::wstring dir;           // unexpanded
    std::wstring name_setting;  // names a text setting, or empty
};

// The launcher options kept in the user settings file.
struct UserSettings {
    std::wstring extra_args;
    std::wstring extra_env;
    std::wstring setup_source;
    std::wstring background;  // empty: game art; "none": no background; else an image path
    bool show_console = true;
    bool close_on_launch = false;
    // The file held a [launcher] line when it was loaded: the user has saved or played before.
    bool launcher_values_stored = false;
    // Why the file could not be read when it was loaded ("Cannot open <file>: <reason>"), so
    // the values are the defaults and not the player's; empty when it was read or is absent.
    std::wstring unreadable;
};

struct Manifest {
    std::wstring path;                // absolute path of launcher.ini
    std::wstring root;                // its folder: the value of {root}
    std::vector<std::wstring> files;  // launcher.ini and every schema file it inherits
    std::wstring user_settings;       // absolute path of the user settings file
    std::wstring title;
    std::wstring subtitle;
    std::wstring exe;  // as written, unexpanded
    std::wstring workdir;
    std::wstring args;
    std::wstring stdout_log;
    std::wstring stderr_log;
    std::wstring log;
    bool console = true;
    std::vector<IniEntry> env;      // [env] lines: key = variable name, quotes kept
    std::vector<IniEntry> require;  // [require] lines: key = path, value = hint
    std::vector<SettingDef> settings;
    std::vector<std::wstring> groups;
    KeyScheme key_scheme = KeyScheme::xbox;
    SetupSpec setup;
    SavesSpec saves;
    std::wstring background;  // "|"-separated candidates; empty for none
    std::wstring logo;
    UserSettings user_values;  // filled by LoadUserSettings
};

// Fills `out` from the manifest at `path` and its inheritance chain. On failure `error` holds
// the one message to show and `out` is partly filled.
bool LoadManifest(const std::wstring& path, Manifest& out, std::wstring& error);

// Full paths of the files that contribute setting blocks, farthest ancestor first, `file`
// itself last. The manifest is depth 0; depth 9 means a loop or a chain that is too long.
bool InheritanceChain(const std::wstring& file, int depth, std::vector<std::wstring>& chain,
                      std::wstring& error);

// Setting blocks of the chain merged by name (without regard to letter case), in order of
// first definition. Fails only on a bad [keys] names=; updates `key_scheme` on the way.
bool MergeSettingBlocks(const std::vector<std::wstring>& chain, std::vector<RawSetting>& settings,
                        KeyScheme& key_scheme, std::wstring& error);
