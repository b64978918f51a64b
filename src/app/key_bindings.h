#pragma once
// The window's side of the binding editor and the gamepad widget: which setting a box
// belongs to, what the editor and the widget read from the window state, and what a
// change refreshes.

#include <windows.h>

struct MainWindow;

struct SettingDef;

// A click on a key setting's binding box (add false) or "Add another key…" (add true).
void EditBinding(MainWindow& w, SettingDef& setting, bool add);
// WM_CONTEXTMENU on a key setting's binding box.
void ShowBindingMenu(MainWindow& w, SettingDef& setting, LPARAM position);
