#include "storage/save_listener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/safe_file.h"
#include "temp_dir.h"

namespace rr {
namespace {

// Every living listener learns of each save once the new content is in place; a failed save
// tells none, and an ended listener is told nothing more.
TEST(SaveListener, ToldOfEachSaveOnceItsContentIsInPlace) {
    TempDir temp;
    const auto file = temp.path() / "table.json";
    std::vector<std::string> seen_first;
    int told_second = 0;
    SaveListener first([&] { seen_first.push_back(read_whole_file(file).bytes); });
    {
        SaveListener second([&] { ++told_second; });
        ASSERT_FALSE(write_whole_file_atomically(file, "one"));
    }
    ASSERT_FALSE(write_whole_file_atomically(file, "two"));
    ASSERT_TRUE(write_whole_file_atomically(temp.path() / "no folder" / "f.json", "three"));
    EXPECT_EQ(seen_first, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(told_second, 1);
}

}  // namespace
}  // namespace rr
