#pragma once
// Moving values between the setting controls and the in-memory setting values and
// launcher options.

#include <windows.h>

#include <cstdint>
#include <string>

struct MainWindow;
struct PagePlan;

struct SettingDef;

// One setting's value to its row's control, and back; the list of a choice setting refilled
// from its current choices.
void ShowValue(MainWindow& w, const SettingDef& setting);
void ReadControl(MainWindow& w, SettingDef& setting);
void RefillChoices(MainWindow& w, const SettingDef& setting);
void LoadControls(MainWindow& w);
void ReadControls(MainWindow& w);

// What an int box stores for the text typed into it: the number clamped into [min, max]
// (no digits read as 0, beyond 64 bits saturating), or for a blank box the empty text when
// allowed, else the default.
std::wstring IntValueFromText(const std::wstring& text, std::int32_t min, std::int32_t max, bool allow_empty,
                              const std::wstring& default_value);

// The setting-change rule of the window's commands for ids 105, 106 and 1000 and up.
// Returns false when the notification is not one it acts on (default processing).
bool OnSettingCommand(MainWindow& w, int id, int code);

// The rows of the settings' pages (the gamepad picture with its binding boxes among them),
// into the window's plan (page_plan.h).
void PlanSettingRows(PagePlan& plan);

// Note text of a setting row: the help, and for an int setting with a bound, its range.
std::wstring SettingNoteText(const std::wstring& help, bool is_int, int min, int max);
