#pragma once
// The window's command, notification and worker-message handlers.

#include <windows.h>

#include <string>

#include "app/app_messages.h"

struct MainWindow;

// Shows a page, after what the page does when shown (the saves listed again, the launch
// preview written).
void ShowWindowPage(MainWindow& w, int index);
// WM_APP_PAGE_EVENT: the window tells the pages that care.
void OnPageEvent(MainWindow& w, PageEvent event);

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
