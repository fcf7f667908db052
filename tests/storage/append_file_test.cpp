#include "storage/append_file.h"

#include <gtest/gtest.h>

#include "storage/safe_file.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace rr {
namespace {

TEST(AppendFile, AppendsLinesAndEndsACutLastLineFirst) {
    struct Case {
        const char* name;
        std::optional<std::string> before;  // none: no file yet
        std::string after;
    };
    const Case cases[] = {
        {"new file", std::nullopt, "{\"a\":1}\n"},
        {"empty file", "", "{\"a\":1}\n"},
        {"whole lines", "x\ny\n", "x\ny\n{\"a\":1}\n"},
        {"cut last line", "x\n{\"se", "x\n{\"se\n{\"a\":1}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.path() / "day.jsonl";
        if (c.before) {
            ASSERT_FALSE(write_whole_file_atomically(file, *c.before));
        }
        EXPECT_EQ(append_line_durably(file, "{\"a\":1}"), std::nullopt);
        EXPECT_EQ(read_whole_file(file).bytes, c.after);
    }
}

TEST(AppendFile, FailsWithAReasonWhereNoFileCanBe) {
    TempDir dir;
    const auto why = append_line_durably(dir.path() / "missing" / "day.jsonl", "x");
    ASSERT_TRUE(why);
    EXPECT_NE(why->find("cannot open journal file"), std::string::npos) << *why;
    EXPECT_TRUE(append_line_durably(dir.path(), "x"));  // a folder
}

TEST(AppendFile, TailReadsTheLastBytes) {
    TempDir dir;
    const fs::path file = dir.path() / "f";
    EXPECT_EQ(read_file_tail(file, 4).status, ReadStatus::missing);
    ASSERT_FALSE(write_whole_file_atomically(file, "0123456789"));
    EXPECT_EQ(read_file_tail(file, 4).bytes, "6789");
    EXPECT_EQ(read_file_tail(file, 40).bytes, "0123456789");
    EXPECT_EQ(read_file_tail(dir.path(), 4).status, ReadStatus::unreadable);
}

}  // namespace
}  // namespace rr
