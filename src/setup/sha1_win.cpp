/*
 * Computes a file's SHA-1 with CNG, reading it in chunks. FileSha1 opens the file, then the
 * provider and the hash, feeds every chunk to the hash and writes the digest as hexadecimal text.
 * Each failure goes through one lambda that sets the error and returns an empty text, and the
 * local objects close their handles on every way out.
 */
#include "setup/sha1_win.h"

#include <windows.h>

#include <bcrypt.h>

#include <cwchar>
#include <vector>

#include "base/errors.h"
#include "base/handles_win.h"

namespace {

class AlgorithmProvider {
public:
    AlgorithmProvider() {
        if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&handle_, BCRYPT_SHA1_ALGORITHM, nullptr, 0)))
            handle_ = nullptr;
    }
    ~AlgorithmProvider() {
        if (handle_)
            BCryptCloseAlgorithmProvider(handle_, 0);
    }
    AlgorithmProvider(const AlgorithmProvider&) = delete;
    AlgorithmProvider& operator=(const AlgorithmProvider&) = delete;
    BCRYPT_ALG_HANDLE Get() const { return handle_; }

private:
    BCRYPT_ALG_HANDLE handle_ = nullptr;
};

// Owns one hash in progress. A null algorithm leaves the handle null too, so testing Get() here
// covers a failure of the provider as well.
class Hash {
public:
    explicit Hash(BCRYPT_ALG_HANDLE algorithm) {
        if (!algorithm || !BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &handle_, nullptr, 0, nullptr, 0, 0)))
            handle_ = nullptr;
    }
    ~Hash() {
        if (handle_)
            BCryptDestroyHash(handle_);
    }
    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;
    BCRYPT_HASH_HANDLE Get() const { return handle_; }

private:
    BCRYPT_HASH_HANDLE handle_ = nullptr;
};

// 1,048,576 bytes, so memory use stays the same however large the file is.
constexpr DWORD kChunk = 1 << 20;

}  // namespace

std::wstring FileSha1(const std::wstring& path, std::wstring* error) {
    auto fail = [&](const std::wstring& why) {
        if (error)
            *error = why;
        return std::wstring();
    };
    auto cannot_read = [&] {
        // Read before the message is built, since the calls that build it could change the
        // thread's last error.
        const DWORD code = GetLastError();
        return fail(L"Could not read " + path + L": " + SystemErrorText(code));
    };
    const std::wstring cannot_hash = L"Could not compute the SHA-1 of " + path;
    OwnedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.Valid())
        return cannot_read();
    // Declared before the hash so that it is destroyed after it: the provider must stay open while
    // a hash made from it exists.
    AlgorithmProvider algorithm;
    Hash hash(algorithm.Get());
    if (!hash.Get())
        return fail(cannot_hash);

    std::vector<unsigned char> buffer(kChunk);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), buffer.data(), kChunk, &read, nullptr))
            return cannot_read();
        // ReadFile reports the end of a file as success with 0 bytes. An empty file stops here on
        // the first pass and gets the digest of no data.
        if (read == 0)
            break;
        if (!BCRYPT_SUCCESS(BCryptHashData(hash.Get(), buffer.data(), read, 0)))
            return fail(cannot_hash);
    }
    unsigned char digest[20];
    if (!BCRYPT_SUCCESS(BCryptFinishHash(hash.Get(), digest, sizeof digest, 0)))
        return fail(cannot_hash);
    std::wstring text;
    for (unsigned char byte : digest) {
        // Two digits and the terminating null. The 02 keeps leading zeros, so byte 10 becomes "0a"
        // and 20 bytes always give 40 digits.
        wchar_t pair[3];
        std::swprintf(pair, 3, L"%02x", byte);
        text += pair;
    }
    return text;
}
