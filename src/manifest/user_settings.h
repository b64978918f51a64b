#pragma once

#include <functional>
#include <string>
#include <vector>

#include "manifest/manifest.h"

// Every setting's value and the launcher options from the user settings file; a missing
// file or key gives the defaults. A file that is there but cannot be read (another program
// holds it, no right to read it) gives the defaults too, and user_values.unreadable says why.
void LoadUserSettings(Manifest& manifest);

// Every write of the user settings file goes through here: the file is copied to its ".tmp"
// name, the values are written into the copy, and the copy replaces the file. So a write
// that fails (a full disk, a read-only or held file) leaves the file as it was, and is told
// once as "Could not write <file>: <the system's reason>". Empty text when it was written.
struct UserSettingsWrite {
    std::wstring section;
    std::wstring key;
    std::wstring value;
};
std::wstring WriteUserSettings(const std::wstring& file, const std::vector<UserSettingsWrite>& writes);
// For tests: called with the ".tmp" copy once the values are written into it; a nonzero
// result is taken as the error code of that write (a full disk). Empty: no fault.
void SetUserSettingsWriteFault(std::function<unsigned long(const std::wstring& temp)> fault);

// Writes every setting's value under [settings] and the four [launcher] options. False, with
// `error` saying why, when the file could not be written, so the caller never claims a save
// that did not happen.
bool SaveUserSettings(const Manifest& manifest, std::wstring& error);
bool SaveUserSettings(const Manifest& manifest);
// One value, such as [setup] source= or the profile name; the message of WriteUserSettings.
std::wstring StoreUserSetting(const Manifest& manifest, const std::wstring& section, const std::wstring& key,
                              const std::wstring& value);
// Stores the background choice ("" game art, "none", or an image path), writes it at once,
// then calls the background-changed handler so the window can reload its art and lay out.
// Returns the message of a failed write, or empty text.
std::wstring SetBackgroundChoice(Manifest& manifest, const std::wstring& value);
// The window installs this; an empty function clears it. Called after the choice is written.
void SetBackgroundChangedHandler(std::function<void(Manifest&)> handler);
// True while a path of setup.done_when is missing; false when the game has no setup.
bool IsSetupNeeded(const Manifest& manifest);

// While one lives, IsSetupNeeded looks at the files once and then gives the same answer again,
// on this thread: for a stretch in which nothing can set the game up, such as building the
// window, which asks from several places.
class SetupNeededOnce {
public:
    SetupNeededOnce();
    ~SetupNeededOnce();
    SetupNeededOnce(const SetupNeededOnce&) = delete;
    SetupNeededOnce& operator=(const SetupNeededOnce&) = delete;
};
