#include "storage/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace rr {
namespace {

struct Vector {
    const char* name;
    std::string message;
    const char* digest;
};

// The test vectors of FIPS 180-2 (appendix B) and the empty message.
TEST(Sha256, KnownVectorsHashToTheirDigests) {
    const Vector vectors[] = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"a million a", std::string(1'000'000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // Bytes beyond ASCII and a zero byte are hashed as they are (the digest from coreutils).
        {"zero byte and UTF-8", std::string("\0\xd9\xbe", 3),
         "be49501b23c12fbf710f194d342158b7e5dd9ab1fc900d2a82324d1cb5816a67"},
    };
    for (const Vector& vector : vectors) {
        SCOPED_TRACE(vector.name);
        EXPECT_EQ(sha256_hex(vector.message), vector.digest);
    }
}

}  // namespace
}  // namespace rr
