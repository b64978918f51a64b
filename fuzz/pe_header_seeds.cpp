// Writes the pe_header target's seed corpus from the test fixture's images:
//   <build>-native/fuzz/pe_header_seeds fuzz/corpus/pe_header
// Console and GUI subsystems, 32- and 64-bit optional headers, and a PE header placed right
// after the DOS header.
#include <string>

#include "support/pe_fixture.h"

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const std::string folder = argv[1];
    struct Seed {
        const char* name;
        std::uint16_t subsystem;
        PeKind kind;
        std::uint32_t pe_offset;
    };
    const Seed seeds[] = {
        {"console-pe32plus", kSubsystemWindowsConsole, PeKind::Pe32Plus, 0x80},
        {"gui-pe32plus", kSubsystemWindowsGui, PeKind::Pe32Plus, 0x80},
        {"console-pe32", kSubsystemWindowsConsole, PeKind::Pe32, 0x80},
        {"gui-pe32", kSubsystemWindowsGui, PeKind::Pe32, 0x80},
        {"console-offset64", kSubsystemWindowsConsole, PeKind::Pe32Plus, 64},
    };
    for (const Seed& seed : seeds) {
        const std::string path = folder + "/" + seed.name;
        if (!WriteBinaryFile(std::wstring(path.begin(), path.end()),
                             MinimalPeImage(seed.subsystem, seed.kind, seed.pe_offset)))
            return 1;
    }
    return 0;
}
