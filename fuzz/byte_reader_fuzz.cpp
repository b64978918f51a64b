// The byte reader itself: the input is both a program of reads and the bytes they read, so
// every read width, seek and skip meets every kind of end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/byte_reader.h"

// Runs a list of operations against one ByteReader and aborts as soon as the reader breaks a rule.
// The first byte sets the split: with 10 bytes and a first byte of 13, 13 % 10 gives 3 operations
// and leaves 6 bytes to read, and a lone byte leaves both spans empty. Position and flag are taken
// before each operation, so the checks after it can compare old state with new. Seek, Skip and
// Bytes are exempt from the must-advance check. The two free functions then read at offsets
// derived from the sum, which can lie past the end.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::size_t program = data[0] % (size);
    std::span<const std::uint8_t> ops(data + 1, program);
    std::span<const std::uint8_t> bytes(data + 1 + program, size - 1 - program);
    ByteReader reader(bytes);
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const bool was_ok = reader.Ok();
        const std::size_t before = reader.Position();
        const std::uint8_t op = ops[i];
        switch (op % 12) {
            case 0:
                sum += reader.U8();
                break;
            case 1:
                sum += reader.U16LE();
                break;
            case 2:
                sum += reader.U24LE();
                break;
            case 3:
                sum += reader.U32LE();
                break;
            case 4:
                sum += reader.U64LE();
                break;
            case 5:
                sum += reader.U16BE();
                break;
            case 6:
                sum += reader.U24BE();
                break;
            case 7:
                sum += reader.U32BE();
                break;
            case 8:
                sum += reader.U64BE();
                break;
            case 9:
                // The operation byte is also the argument: 21 seeks to 21, while 9 is shifted by
                // 16 bits to 589824, so targets range from near the start to far past the end.
                reader.Seek(static_cast<std::uint64_t>(op) << (op % 7 * 8));
                break;
            case 10:
                reader.Skip(op % 2 ? op : ~std::uint64_t{0} - op);
                break;
            case 11: {
                auto span = reader.Bytes(op / 12);
                for (std::uint8_t b : span)
                    sum += b;
                break;
            }
        }
        // The invariants every parser relies on.
        if (reader.Position() > reader.Size())
            std::abort();
        if (!was_ok && reader.Ok())
            std::abort();  // the flag is sticky
        if (reader.Ok() && op % 12 < 9 && reader.Position() <= before)
            std::abort();  // a successful read advances
    }
    bool ok = true;
    sum += U32LEAt(bytes, sum % (bytes.size() + 8), ok);
    sum += U16BEAt(bytes, sum % (bytes.size() + 4), ok);
    return static_cast<int>(sum & 0);
}
