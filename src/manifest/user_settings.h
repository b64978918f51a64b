#pragma once

#include <functional>
#include <string>

#include "manifest/manifest.h"

// Every setting's value and the launcher options from the user settings file; a missing
// file or key gives the defaults.
void LoadUserSettings(Manifest& manifest);
// Writes every setting's value under [settings] and the four [launcher] options. False when
// any of them could not be written, so the caller never claims a save that did not happen.
bool SaveUserSettings(const Manifest& manifest);
// What the status line says when the user settings file could not be written.
std::wstring SaveFailedText(const std::wstring& file);
// Stores the background choice ("" game art, "none", or an image path), writes it at once,
// then calls the background-changed handler so the window can reload its art and lay out.
void SetBackgroundChoice(Manifest& manifest, const std::wstring& value);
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
