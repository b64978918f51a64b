#pragma once
// The shell's file open dialog, as every chooser of the window uses it.

#include <windows.h>

#include <functional>
#include <string>

struct IFileOpenDialog;

// Shows the dialog over `owner` once `prepare` has set its options and texts (false from it
// shows nothing). The chosen file system path, or empty when none was chosen.
std::wstring PickPath(HWND owner, const std::function<bool(IFileOpenDialog* dialog)>& prepare);
