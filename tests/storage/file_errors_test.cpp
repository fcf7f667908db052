#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "storage/append_file.h"
#include "storage/durable_folders.h"
#include "storage/safe_file.h"
#include "storage/utf8_path.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace rr {
namespace {

// Every failure of the file code names the file it met before the reason, so that a message read
// far from the call says which file; the reason alone, which replies carry, names none.
TEST(FileErrors, NameTheirFileBeforeTheReason) {
    TempDir temp;
    const fs::path folder = temp.path() / "folder";
    const fs::path plain = temp.path() / "plain";
    fs::create_directory(folder);
    ASSERT_TRUE(write_whole_file_atomically(plain, "x").ok());
    struct Case {
        const char* name;
        std::function<Status()> fail;
        fs::path named;  // the file the message names, or the start of its name
    };
    const Case cases[] = {
        {"read of a missing file",
         [&] { return read_whole_file(temp.path() / "missing").status(); },
         temp.path() / "missing"},
        {"read of a folder", [&] { return read_whole_file(folder).status(); }, folder},
        {"write into a missing folder",
         [&] { return write_whole_file_atomically(temp.path() / "none" / "table.json", "x"); },
         temp.path() / "none" / "table.json"},  // its temporary file, table.json.tmp-...
        {"append to a folder", [&] { return append_line_durably(folder, "x"); }, folder},
        {"folder under a file", [&] { return create_folders_durably(plain / "sub"); }, plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Status failed = c.fail();
        ASSERT_FALSE(failed.ok());
        const std::string named = utf8_from_path(c.named);
        EXPECT_EQ(failed.message().rfind(named, 0), 0u) << failed.message();
        EXPECT_FALSE(failed.reason().empty());
        EXPECT_EQ(failed.reason().find(utf8_from_path(temp.path())), std::string::npos)
            << failed.reason();
    }
}

}  // namespace
}  // namespace rr
