#pragma once
// The window's command, notification and worker-message handlers.

#include <windows.h>

#include <string>

struct MainWindow;

// WM_COMMAND; false means default processing.
bool OnCommand(MainWindow& w, WPARAM wparam, LPARAM lparam);
// WM_NOTIFY; false means default processing, else `result` is the answer.
bool OnNotify(MainWindow& w, LPARAM lparam, LRESULT& result);
// WM_CONTEXTMENU; false means default processing.
bool OnContextMenu(MainWindow& w, HWND target, LPARAM position);

void SaveCommand(MainWindow& w);
void ResetCommand(MainWindow& w);
void OpenLogCommand(MainWindow& w);
void OpenFolderCommand(MainWindow& w);
void CancelSetupCommand(MainWindow& w);

void AppendSetupLog(MainWindow& w, const std::wstring& text);
// Appends to a read-only log edit, first dropping its older half when it holds more than
// 4,000,000 characters.
void AppendBoundedLog(HWND log, const std::wstring& text);
void OnSetupDone(MainWindow& w, bool success, const std::wstring& message);
