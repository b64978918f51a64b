// FileSha1 through CNG: known digests, chunk boundaries, files that cannot be read.
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/handles_win.h"
#include "setup/sha1_win.h"
#include "support/ini_fixture.h"
#include "support/pe_fixture.h"

namespace {

// Checks FileSha1 against known digests around its chunk size, and against files that cannot be
// opened or cannot be read to the end. Pattern gives the same bytes for the same size every time,
// so the digests can be written as constants, and the one for three chunks and a bit serves again
// after the lock test. A failure must give an empty text and, when the caller passes an error
// string, a message with the path and the system's reason. Failures part way come from a pipe
// whose server goes away and from a locked byte range.
std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    // The values repeat every 251 bytes, which does not divide 1 << 20, so neighbouring chunks
    // differ and a swapped or repeated chunk changes the digest. Index 35 gives 245 and index 36
    // gives 252 % 251 = 1.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 % 251);
    return bytes;
}

struct Sha1Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::wstring digest;
};

TEST(FileSha1, KnownDigestsInLowerCaseHex) {
    IniTempFolder folder;
    // 1 << 20 is 1048576 bytes, a file that ends exactly on a chunk's edge. (3 << 20) + 5 is
    // 3145733 bytes: three full chunks and a last one of 5.
    const std::vector<Sha1Case> cases = {
        {"empty", {}, L"da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", {'a', 'b', 'c'}, L"a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"exactly one read chunk", Pattern(1 << 20), L"b64be9880471e302ce3c2f619919e22b0ac5bfcb"},
        {"three chunks and a bit", Pattern((3 << 20) + 5), L"3b184d71515a1c570b1b83cd7e2b0b2c1dba3524"},
    };
    for (const Sha1Case& c : cases) {
        const std::wstring path = folder.PathOf(L"file.bin");
        ASSERT_TRUE(WriteBinaryFile(path, c.bytes)) << c.name;
        EXPECT_EQ(FileSha1(path), c.digest) << c.name;
    }
}

TEST(FileSha1, AFileThatCannotBeOpenedGivesAnEmptyText) {
    IniTempFolder folder;
    EXPECT_EQ(FileSha1(folder.PathOf(L"missing.bin")), L"");
    // CreateFileW refuses a folder unless it is asked for backup semantics, so this too is a
    // failed open.
    EXPECT_EQ(FileSha1(folder.path()), L"");  // a folder

    const std::wstring locked = folder.PathOf(L"locked.bin");
    ASSERT_TRUE(WriteBinaryFile(locked, {1, 2, 3}));
    // Share mode 0 shuts out every other open while this handle lives, even one that only reads.
    OwnedHandle writer(CreateFileW(locked.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(writer.Valid());
    EXPECT_EQ(FileSha1(locked), L"");
}

TEST(FileSha1, ReadsAFileOthersHaveOpenForReading) {
    IniTempFolder folder;
    const std::wstring path = folder.PathOf(L"shared.bin");
    ASSERT_TRUE(WriteBinaryFile(path, {'a', 'b', 'c'}));
    // This handle shares reading only. FileSha1 gets in only if it asks for no write access and
    // itself shares reading with the handle already open.
    OwnedHandle reader(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(reader.Valid());
    EXPECT_EQ(FileSha1(path), L"a9993e364706816aba3e25717850c26c9cd0d89d");
}

// Opening and reading are both reading: either failure says so with the system's reason.
TEST(FileSha1, AFileThatCannotBeOpenedSaysWhy) {
    IniTempFolder folder;
    const std::wstring missing = folder.PathOf(L"missing.bin");
    std::wstring error;
    EXPECT_EQ(FileSha1(missing, &error), L"");
    EXPECT_EQ(error, L"Could not read " + missing + L": " + SystemErrorText(ERROR_FILE_NOT_FOUND));
}

// A read that fails part way gives no digest: the pipe's writer goes away after a few bytes,
// so a ReadFile fails (the pipe has been ended) where a file's end would read 0 bytes.
TEST(FileSha1, AReadThatFailsPartWaySaysWhy) {
    // The process id keeps test programs running at the same time from meeting on one pipe name.
    const std::wstring pipe = L"\\\\.\\pipe\\corvane-sha1-" + std::to_wstring(GetCurrentProcessId());
    OwnedHandle server(CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                        4096, 4096, 0, nullptr));
    ASSERT_TRUE(server.Valid());
    // ConnectNamedPipe waits for a client, and the client is FileSha1 on the main thread, so the
    // server side needs its own thread. If the client comes first, the call returns at once and
    // the write works just the same.
    std::thread writer([&] {
        ConnectNamedPipe(server.Get(), nullptr);
        DWORD done = 0;
        WriteFile(server.Get(), "abc", 3, &done, nullptr);
        // Returns only when the client has read the three bytes, so the pipe closes after a read
        // that succeeded.
        FlushFileBuffers(server.Get());
        server.Reset();
    });
    std::wstring error;
    const std::wstring hash = FileSha1(pipe, &error);
    // Joined before the checks: the thread uses server by reference, and destroying a thread that
    // was not joined ends the program.
    writer.join();
    EXPECT_EQ(hash, L"");
    EXPECT_EQ(error, L"Could not read " + pipe + L": " + SystemErrorText(ERROR_BROKEN_PIPE));
}

// Another program holds an exclusive lock on the second megabyte. (Wine does not keep a read
// out of a locked range; Windows does.)
TEST(FileSha1, ALockedRangeSaysWhy) {
    IniTempFolder folder;
    const std::wstring locked = folder.PathOf(L"locked.bin");
    ASSERT_TRUE(WriteBinaryFile(locked, Pattern((3 << 20) + 5)));
    OwnedHandle holder(CreateFileW(locked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder.Valid());
    // LockFileEx takes the start of the range from here: bytes 1048576 to 2097151 are locked, so
    // the first chunk can be read and the second cannot.
    OVERLAPPED region{};
    region.Offset = 1 << 20;
    ASSERT_TRUE(LockFileEx(holder.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1 << 20, 0,
                           &region));
    // A second handle is needed, because the lock does not keep out the handle that holds it.
    OwnedHandle probe(CreateFileW(locked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER at{};
    at.QuadPart = 1 << 20;
    char byte = 0;
    DWORD got = 0;
    SetFilePointerEx(probe.Get(), at, nullptr, FILE_BEGIN);
    if (ReadFile(probe.Get(), &byte, 1, &got, nullptr))
        GTEST_SKIP() << "this system does not keep reads out of a locked range";
    std::wstring error;
    EXPECT_EQ(FileSha1(locked, &error), L"");
    EXPECT_EQ(error, L"Could not read " + locked + L": " + SystemErrorText(ERROR_LOCK_VIOLATION));
    // The unlock must name the same range as the lock. The full digest afterwards shows that the
    // lock alone caused the failure.
    UnlockFileEx(holder.Get(), 0, 1 << 20, 0, &region);
    EXPECT_EQ(FileSha1(locked), L"3b184d71515a1c570b1b83cd7e2b0b2c1dba3524");
}

}  // namespace
