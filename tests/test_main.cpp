// The main of every test program. It first creates the file that CORVANE_MAIN_MARK names (when
// set): the Wine runner (cmake/wine-run.sh --marked) reads a failure without that file as a
// program Wine never started, which it may run again, and a failure with it as a test that ran.
// Once the tests have run it writes "ended" into the file: a program that exits without it was
// cut off (its Wine server gone, say), and the runner fails it whatever its exit code.
#include <windows.h>

#include <gtest/gtest.h>

#include "base/handles_win.h"

int main(int argc, char** argv) {
    wchar_t mark[1024];
    const DWORD length = GetEnvironmentVariableW(L"CORVANE_MAIN_MARK", mark, 1024);
    const bool marked = length > 0 && length < 1024;
    if (marked) {
        const OwnedHandle file(
            CreateFileW(mark, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (marked) {
        const OwnedHandle file(
            CreateFileW(mark, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        WriteFile(file.Get(), "ended\n", 6, &written, nullptr);
    }
    return result;
}
