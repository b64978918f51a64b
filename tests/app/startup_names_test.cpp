/*
 * Checks MutexName and WindowTitle against a table of game titles. In the mutex name the backslash
 * after Local stays and those of the title become underscores, since Windows reads a backslash
 * there as the end of a namespace prefix; the window title keeps the game title unchanged.
 */
#include <string>

#include <gtest/gtest.h>

#include "app/startup.h"

namespace {

struct NameCase {
    std::wstring title;
    std::wstring mutex;
    std::wstring window;
};

TEST(StartupNames, MutexAndWindowTitle) {
    const NameCase cases[] = {
        {L"Lanternfall", L"Local\\Corvane.Lanternfall", L"Lanternfall \u2013 Corvane"},
        {L"A\\B\\\\C", L"Local\\Corvane.A_B__C", L"A\\B\\\\C \u2013 Corvane"},
        {L"\\lead", L"Local\\Corvane._lead", L"\\lead \u2013 Corvane"},
        {L"trail\\", L"Local\\Corvane.trail_", L"trail\\ \u2013 Corvane"},
        {L"", L"Local\\Corvane.", L" \u2013 Corvane"},
        {L"Spaced / Title: 2", L"Local\\Corvane.Spaced / Title: 2", L"Spaced / Title: 2 \u2013 Corvane"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.title));
        EXPECT_EQ(MutexName(c.title), c.mutex);
        EXPECT_EQ(WindowTitle(c.title), c.window);
    }
}

TEST(StartupNames, OnlyTheNamespaceBackslashSurvives) {
    // Gives Local\Corvane.x_y_z: the prefix takes six characters, so the search from index 6
    // starts right behind its backslash.
    const std::wstring name = MutexName(L"x\\y\\z");
    EXPECT_EQ(name.substr(0, 6), L"Local\\");
    EXPECT_EQ(name.find(L'\\', 6), std::wstring::npos);
}

}  // namespace
