#pragma once
// The window's side of the binding editor (part of the settings page): what the editor reads
// from the window state, and what a change refreshes. The gamepad widget is made by the
// settings page (pages/settings_page.cpp).

#include <windows.h>

struct MainWindow;

struct SettingDef;

// A click on a key setting's binding box (add false) or "Add another key…" (add true).
void EditBinding(MainWindow& w, SettingDef& setting, bool add);
// WM_CONTEXTMENU on a key setting's binding box.
void ShowBindingMenu(MainWindow& w, SettingDef& setting, LPARAM position);
