/*
 * Checks which failed starts StartProcess makes again, using a callable that plays back a list of
 * error codes in place of a real start. ERROR_INTERNAL_ERROR leads to another attempt, up to three
 * in all. The other errors in the table end it at once and must still be readable through
 * GetLastError.
 */
#include "base/process_start_win.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

// A stand-in for CreateProcessW that answers with the given errors, one a call (0: started).
struct ScriptedStart {
    std::vector<DWORD> answers;
    std::size_t calls = 0;
    bool operator()() {
        // A call beyond the list makes at() throw, so the test fails instead of reading past the
        // end.
        const DWORD answer = answers.at(calls++);
        SetLastError(answer);
        return answer == 0;
    }
};

TEST(StartProcess, OnlyAStartWineLostIsMadeAgain) {
    struct Case {
        const char* name;
        std::vector<DWORD> answers;
        bool started;
        std::size_t calls;
        DWORD last_error;  // when not started
    };
    // The 0 after a final failure is there to catch an attempt too many: that one would count as
    // started.
    const Case cases[] = {
        {"started at once", {0}, true, 1, 0},
        {"lost once, then started", {ERROR_INTERNAL_ERROR, 0}, true, 2, 0},
        {"lost twice, then started", {ERROR_INTERNAL_ERROR, ERROR_INTERNAL_ERROR, 0}, true, 3, 0},
        {"lost every time: tried three times",
         {ERROR_INTERNAL_ERROR, ERROR_INTERNAL_ERROR, ERROR_INTERNAL_ERROR, 0},
         false,
         3,
         ERROR_INTERNAL_ERROR},
        {"a missing program is not tried again", {ERROR_FILE_NOT_FOUND, 0}, false, 1, ERROR_FILE_NOT_FOUND},
        {"a missing folder is not tried again", {ERROR_DIRECTORY, 0}, false, 1, ERROR_DIRECTORY},
        {"lost, then a real failure",
         {ERROR_INTERNAL_ERROR, ERROR_ACCESS_DENIED, 0},
         false,
         2,
         ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        ScriptedStart start{c.answers};
        // The calls are counted in this object, so StartProcess has to call it and not a copy.
        EXPECT_EQ(StartProcess(start), c.started) << c.name;
        EXPECT_EQ(start.calls, c.calls) << c.name;
        if (!c.started) {
            EXPECT_EQ(GetLastError(), c.last_error) << c.name;
        }
    }
}

}  // namespace
