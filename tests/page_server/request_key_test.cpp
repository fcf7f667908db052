/*
 * Draws many request keys to check their form and distinctness, then checks that comparison
 * accepts only an exact, case-sensitive match.
 */
#include "page_server/request_key.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(RequestKey, EveryKeyIs128BitsOfItsOwn) {
    std::set<std::string> keys;
    for (int i = 0; i < 1000; ++i) {
        const std::string key = rr::make_request_key();
        // 32 hex digits at 4 bits each make 128 bits.
        ASSERT_EQ(key.size(), 32u);
        EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
        keys.insert(key);
    }
    // The set drops duplicates, so a single repeat would leave 999.
    EXPECT_EQ(keys.size(), 1000u);
}

TEST(RequestKey, OnlyTheKeyItselfIsTheKey) {
    const std::string key = "0123456789abcdef0123456789abcdef";
    EXPECT_TRUE(rr::is_request_key(key, key));
    // Wrong lengths are 0, 31 and 33; the rest have 32 characters, with changes at either end to
    // catch a comparison that skips one.
    for (const std::string& given :
         {std::string(), std::string("0123456789abcdef0123456789abcde"), key + "0",
          std::string("0123456789ABCDEF0123456789ABCDEF"),
          std::string("1123456789abcdef0123456789abcdef"),
          std::string("0123456789abcdef0123456789abcdee"), std::string(32, '\0')}) {
        SCOPED_TRACE(given);
        EXPECT_FALSE(rr::is_request_key(given, key));
    }
}

}  // namespace
