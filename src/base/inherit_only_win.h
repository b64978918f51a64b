#pragma once
// Limits what a child process inherits to its own standard handles. Inheriting every
// inheritable handle would also hand it the launcher's own, such as the pipe that
// `corvane --play | more` or a CI job reading `corvane --setup` writes to, and the reader
// would then wait for the child (or whatever it leaves running) instead of the launcher.

#include <windows.h>

#include <cstddef>
#include <vector>

class InheritOnly {
public:
    InheritOnly() = default;
    InheritOnly(const InheritOnly&) = delete;
    InheritOnly& operator=(const InheritOnly&) = delete;
    ~InheritOnly();

    // Builds the list of `startup`'s standard handles. False when it cannot be built; the
    // child then inherits as without it.
    bool Limit(const STARTUPINFOW& startup);
    // For STARTUPINFOEXW's lpAttributeList (with EXTENDED_STARTUPINFO_PRESENT).
    LPPROC_THREAD_ATTRIBUTE_LIST List() const { return list_; }

private:
    std::vector<HANDLE> handles_;  // the list points into this
    std::vector<std::byte> buffer_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};
