#pragma once
// The window's command, notification and worker-message handlers.

#include <windows.h>

#include <string>

// WM_COMMAND; false means default processing.
bool OnCommand(WPARAM wparam, LPARAM lparam);
// WM_NOTIFY; false means default processing, else `result` is the answer.
bool OnNotify(LPARAM lparam, LRESULT& result);
// WM_CONTEXTMENU; false means default processing.
bool OnContextMenu(HWND target, LPARAM position);

void SaveCommand();
void ResetCommand();
void OpenLogCommand();
void OpenFolderCommand();
void CancelSetupCommand();

void AppendSetupLog(const std::wstring& text);
// Appends to a read-only log edit, first dropping its older half when it holds more than
// 4,000,000 characters.
void AppendBoundedLog(HWND log, const std::wstring& text);
void OnSetupDone(bool success, const std::wstring& message);
