/*
 * Turns a child's three standard handles into a process attribute list. Limit collects the
 * handles, asks for the list's size, builds it in buffer_, and sets list_ only once both API calls
 * have succeeded, so the destructor never deletes a list that was not initialized.
 */
#include "base/inherit_only_win.h"

#include <algorithm>

InheritOnly::~InheritOnly() {
    if (list_)
        DeleteProcThreadAttributeList(list_);
}

bool InheritOnly::Limit(const STARTUPINFOW& startup) {
    for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
        // The list must not name a handle twice, nor anything that is not a handle.
        if (handle && handle != INVALID_HANDLE_VALUE &&
            std::find(handles_.begin(), handles_.end(), handle) == handles_.end()) {
            handles_.push_back(handle);
        }
    }
    SIZE_T size = 0;
    // With a null list this call is expected to fail; it only writes the needed byte count to
    // size.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    if (handles_.empty() || size == 0)
        return false;
    buffer_.resize(size);
    const auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size))
        return false;
    if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                   handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
        DeleteProcThreadAttributeList(list);
        return false;
    }
    list_ = list;
    return true;
}
