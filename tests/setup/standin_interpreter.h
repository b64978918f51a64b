#pragma once
// A stand-in command interpreter for the folder-link tests: this test program, copied as
// corvane-comspec.exe and named by %ComSpec%, runs
//     corvane-comspec.exe /d [/v:off] /s /c "mklink /J "<link>" "<target>""
// the way the interpreter would for a junction: it expands %NAME% in the command once (and then
// !NAME!, when the registry's DelayedExpansion is 1 and /v:off is not given), makes
// <link> a folder holding copies of <target>'s files (Wine cannot make junctions; as a junction
// can, it is made also when <target> does not exist), prints the
// interpreter's line and exits 0. It fails (exit 1) when <link> already exists, or with the
// exit code in CORVANE_STANDIN_EXIT when that is set. Each call appends what it was given to
// interpreter-calls.txt beside it: the command text as received and the two link variables.

#include <string>
#include <vector>

// Copies this program into `folder` and makes %ComSpec% name it for as long as the object
// lives (then the old value comes back).
class StandinInterpreter {
public:
    explicit StandinInterpreter(const std::wstring& folder);
    ~StandinInterpreter();
    StandinInterpreter(const StandinInterpreter&) = delete;
    StandinInterpreter& operator=(const StandinInterpreter&) = delete;

    struct Call {
        std::wstring command;  // as the interpreter received it
        std::wstring link;     // %CORVANE_LINK% in its environment
        std::wstring target;   // %CORVANE_LINK_TARGET%
    };
    std::vector<Call> Calls() const;

private:
    std::wstring folder_;
    std::wstring old_comspec_;
};
