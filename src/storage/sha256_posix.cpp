#include "storage/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace rr {

Sha256Digest sha256(std::string_view bytes) {
    Sha256Digest digest{};
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1 ||
        size != digest.size())
        throw std::runtime_error("libcrypto could not hash with SHA-256");
    return digest;
}

}  // namespace rr
