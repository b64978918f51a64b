#pragma once

// The binding editor: a click on a binding box captures a key, a right-click opens the
// binding menu, and every change is reported in the status line.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "input/bindings.h"

// The key setting being edited.
struct BindingTarget {
    std::wstring label;
    std::wstring default_value;     // stored form
    std::wstring* value = nullptr;  // the setting's value, changed in place
    HWND box = nullptr;             // its binding box
    int pad_index = -1;             // its place on the gamepad picture, or -1
};

// What the editor needs from the window that holds the boxes.
struct BindingHost {
    HWND main_window = nullptr;  // owns the menu and the capture dialog
    KeyScheme scheme = KeyScheme::xbox;
    int dpi = 96;
    HFONT font = nullptr;
    std::function<void(int pad_index)> set_pad_highlight;
    // The value changed: show it on its box (and whatever else shows it).
    std::function<void()> value_changed;
    std::function<void(const std::wstring& text)> set_status;
    // Every other key setting, in manifest order.
    std::vector<BindingView> others;
    // How a key is captured; the key capture dialog unless replaced.
    std::function<const KeyInfo*(const std::wstring& label)> capture;
    // How the menu is shown; TrackPopupMenu unless replaced. Returns the chosen id or 0.
    std::function<unsigned(HMENU menu, POINT at)> track;
};

// Click: captures a key; add false replaces the binding with it, add true appends it.
void EditBinding(BindingTarget& target, const BindingHost& host, bool add);
// Right-click (or the keyboard's menu key) at `position`, the WM_CONTEXTMENU lParam.
void ShowBindingMenu(BindingTarget& target, const BindingHost& host, LPARAM position);
// Shows the new value and writes the status line; `captured` names the key just captured.
void ReportBindingChange(const BindingTarget& target, const BindingHost& host, const KeyInfo* captured);

// Where the menu opens: the mouse position, or the box's bottom-left corner when the menu
// was asked for from the keyboard (position -1).
POINT BindingMenuPoint(LPARAM position, HWND box);

struct MenuDeleter {
    void operator()(HMENU menu) const { DestroyMenu(menu); }
};
using OwnedMenu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>;
// The popup menu for a binding with this value and default.
OwnedMenu BuildBindingMenu(const std::wstring& value, const std::wstring& default_value);
