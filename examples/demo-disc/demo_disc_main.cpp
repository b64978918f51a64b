// demo-disc: writes the demo game project's disc image.
//   demo-disc <disc folder> <title image> <image file to write>
// scripts/demo runs it as  demo-disc examples\demo\disc examples\demo\art\title.png <stage>\lanternfall.iso
#include <windows.h>

#include <cstdio>
#include <string>

#include "support/demo_disc.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        fwprintf(stderr, L"usage: demo-disc <disc folder> <title image> <image file to write>\n");
        return 2;
    }
    std::wstring error;
    if (!WriteDemoDisc(argv[1], argv[2], argv[3], error)) {
        fwprintf(stderr, L"demo-disc: %ls\n", error.c_str());
        return 1;
    }
    wprintf(L"demo-disc: wrote %ls\n", argv[3]);
    return 0;
}
