/*
 * Runs one modal file open dialog; a failed call gives the same empty string as a cancel, so
 * callers have one case to test.
 */
#include "app/file_dialog.h"

#include <shobjidl.h>

#include "base/com_win.h"

std::wstring PickPath(HWND owner, const std::function<bool(IFileOpenDialog* dialog)>& prepare) {
    ComRef<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(dialog.Put()))) ||
        !prepare(dialog.Get()))
        return {};
    if (FAILED(dialog->Show(owner)))
        return {};  // cancelled
    ComRef<IShellItem> item;
    if (FAILED(dialog->GetResult(item.Put())))
        return {};
    wchar_t* path = nullptr;
    // Fails for an item that has no file system path, such as a virtual folder.
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path)
        return {};
    std::wstring result = path;
    CoTaskMemFree(path);
    return result;
}
