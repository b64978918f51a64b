#pragma once
// Starting the game process: refusals, log files with the previous run kept under a ".prev"
// name, the game's standard handles and console, and process creation.

#include <windows.h>

#include <string>

#include "manifest/paths.h"  // PreviousLogName

struct Manifest;

// Returns the game's process handle (the caller closes it), or null with `error` set to the
// text to show. Never waits for the game.
HANDLE StartGame(const Manifest& manifest, const std::wstring& passthrough, std::wstring& error);

// Process id of another running process whose image is `exe_path` (compared as absolute
// paths without regard to letter case), or 0.
DWORD FindRunningInstance(const std::wstring& exe_path);

// Creates the log's last folder level when missing, moves an existing log to its previous-run
// name and creates the log afresh. The handle is inheritable; INVALID_HANDLE_VALUE on failure.
HANDLE OpenLogForWriting(const std::wstring& path);

// True for a Windows executable of the console subsystem; false for anything else or on error.
bool IsConsoleProgram(const std::wstring& exe_path);
