#include "storage/save_listener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/append_file.h"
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
    SaveListener first([&](const std::filesystem::path& saved) {
        EXPECT_EQ(saved, file);
        seen_first.push_back(read_whole_file(file).value());
    });
    {
        SaveListener second([&](const std::filesystem::path&) { ++told_second; });
        ASSERT_TRUE(write_whole_file_atomically(file, "one").ok());
    }
    ASSERT_TRUE(write_whole_file_atomically(file, "two").ok());
    ASSERT_FALSE(write_whole_file_atomically(temp.path() / "no folder" / "f.json", "three").ok());
    EXPECT_EQ(seen_first, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(told_second, 1);
}

TEST(SaveListener, ToldOfEachLineAppended) {
    TempDir temp;
    const auto file = temp.path() / "journal.jsonl";
    std::vector<std::string> seen;
    SaveListener listener([&](const std::filesystem::path& appended) {
        EXPECT_EQ(appended, file);
        seen.push_back(read_whole_file(file).value());
    });
    ASSERT_TRUE(append_line_durably(file, "a").ok());
    ASSERT_TRUE(append_line_durably(file, "b").ok());
    ASSERT_FALSE(append_line_durably(temp.path() / "no folder" / "f.jsonl", "c").ok());
    EXPECT_EQ(seen, (std::vector<std::string>{"a\n", "a\nb\n"}));
}

}  // namespace
}  // namespace rr
