#include <windows.h>
// After windows.h, whose types bcrypt.h uses.
#include <bcrypt.h>

#include <limits>
#include <stdexcept>

#include "storage/sha256.h"

namespace rr {

namespace {

// The algorithm provider, opened once: opening it is the costly step, and a provider handle
// may be used from several threads at once.
BCRYPT_ALG_HANDLE sha256_provider() {
    static const BCRYPT_ALG_HANDLE provider = [] {
        BCRYPT_ALG_HANDLE opened = nullptr;
        if (!BCRYPT_SUCCESS(
                BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
            throw std::runtime_error("CNG has no SHA-256 provider");
        return opened;
    }();
    return provider;
}

struct HashHandle {
    BCRYPT_HASH_HANDLE value = nullptr;
    ~HashHandle() {
        if (value) BCryptDestroyHash(value);
    }
};

}  // namespace

Sha256Digest sha256(std::string_view bytes) {
    Sha256Digest digest{};
    HashHandle hash;
    // BCryptHashData takes no const input, but does not write to it.
    auto* input = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data()));
    if (bytes.size() > std::numeric_limits<ULONG>::max() ||
        !BCRYPT_SUCCESS(
            BCryptCreateHash(sha256_provider(), &hash.value, nullptr, 0, nullptr, 0, 0)) ||
        !BCRYPT_SUCCESS(BCryptHashData(hash.value, input, static_cast<ULONG>(bytes.size()), 0)) ||
        !BCRYPT_SUCCESS(
            BCryptFinishHash(hash.value, digest.data(), static_cast<ULONG>(digest.size()), 0)))
        throw std::runtime_error("CNG could not hash with SHA-256");
    return digest;
}

}  // namespace rr
