#pragma once
// Where a test finds the programs of its build and the repository's files, as Windows paths.
//
// Every executable of the build (corvane.exe, demo-game.exe, demo-game-gui.exe, the
// <subsystem>_tests.exe programs) is written to the top of the build folder, so
//     BuiltProgram(L"corvane.exe")  ->  Z:\work\main\build-me\corvane.exe   (under Wine)
// The folders are the ones CMake configured, baked in at compile time; under Wine a Linux
// path /a/b becomes Z:\a\b (drive Z: is the Linux root). On Windows they are used as they are,
// with backslashes. None of them ends with a backslash.

#include <string>

// The build folder (CMAKE_BINARY_DIR).
std::wstring BuildDir();

// The repository's top folder (CMAKE_SOURCE_DIR): for files committed under tests/ or examples/.
std::wstring SourceDir();

// BuildDir() + "\" + name, for a program the build produces.
std::wstring BuiltProgram(const std::wstring& name);

// SourceDir() + "\" + relative, with any "/" in `relative` turned into "\".
std::wstring SourcePath(const std::wstring& relative);

// A Linux or Windows path as Windows sees it: a leading "/" gets "Z:", every "/" becomes "\".
std::wstring ToWindowsPath(const std::string& path);
