/*
 * Checks appending a line to a file and reading back a file's last bytes. Files are prepared by a
 * whole-file write, then changed or read by the call under test and compared byte for byte, and
 * both calls are also tried where no file can be opened.
 */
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
    // In the last case the file ends in the middle of a line. A line end goes in first, so the
    // broken piece stays a line of its own and the new entry remains readable.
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
            ASSERT_TRUE(write_whole_file_atomically(file, *c.before).ok());
        }
        EXPECT_TRUE(append_line_durably(file, "{\"a\":1}").ok());
        EXPECT_EQ(read_whole_file(file).value(), c.after);
    }
}

TEST(AppendFile, FailsWithAReasonWhereNoFileCanBe) {
    TempDir dir;
    const Status why = append_line_durably(dir.path() / "missing" / "day.jsonl", "x");
    ASSERT_FALSE(why.ok());
    EXPECT_NE(why.message().find("cannot open journal file"), std::string::npos) << why.message();
    EXPECT_FALSE(append_line_durably(dir.path(), "x").ok());  // a folder
}

TEST(AppendFile, TailReadsTheLastBytes) {
    TempDir dir;
    const fs::path file = dir.path() / "f";
    EXPECT_EQ(read_file_tail(file, 4).status().code(), Status::Code::not_found);
    ASSERT_TRUE(write_whole_file_atomically(file, "0123456789").ok());
    EXPECT_EQ(read_file_tail(file, 4).value(), "6789");
    // Asking for more bytes than the file has gives the whole file, not an error.
    EXPECT_EQ(read_file_tail(file, 40).value(), "0123456789");
    EXPECT_EQ(read_file_tail(dir.path(), 4).status().code(), Status::Code::io_error);
}

}  // namespace
}  // namespace rr
