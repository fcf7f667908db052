// What only Windows does with files: sharing modes that decide whether a save may rename over
// a file or move it aside while someone reads it, wide paths, and CR LF line ends.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <system_error>
#include <thread>

#include "held_open.h"
#include "storage/platform_files.h"
#include "storage/safe_file.h"
#include "storage/stale_temp_files.h"
#include "storage/utf8_path.h"
#include "temp_dir.h"
#include "text/json_text.h"
#include "unconvertible_name.h"

namespace fs = std::filesystem;

namespace rr {
namespace {

using namespace std::chrono_literals;

// Reads the file again and again with the program's own read, until destroyed.
class BusyReader {
  public:
    explicit BusyReader(fs::path file)
        : thread_([this, file = std::move(file)] {
              while (!done_) {
                  if (read_whole_file(file).ok()) ++reads_;
              }
          }) {}
    ~BusyReader() {
        done_ = true;
        thread_.join();
    }
    int reads() const { return reads_; }

  private:
    std::atomic<bool> done_{false};
    std::atomic<int> reads_{0};
    std::thread thread_;
};

// Lets go of a held file after a while, on a thread of its own.
std::thread release_later(HeldOpen& holder, std::chrono::milliseconds after) {
    return std::thread([&holder, after] {
        std::this_thread::sleep_for(after);
        holder.release();
    });
}

TEST(WindowsFiles, ReadsShareDeleteSoAFileCanBeMovedAsideWhileItIsRead) {
    TempDir temp;
    const fs::path file = temp.path() / "velmoran.json";
    for (int round = 0; round < 30; ++round) {
        ASSERT_TRUE(write_whole_file_atomically(file, "{\"UserName\": ").ok());
        BusyReader reader(file);
        while (reader.reads() == 0) std::this_thread::yield();
        const auto aside = keep_aside(file);
        ASSERT_TRUE(aside.ok()) << "round " << round;
        EXPECT_EQ(read_whole_file(aside.value()).value(), "{\"UserName\": ");
    }
}

TEST(WindowsFiles, SavesAndKeepAsideWaitForAProgramThatHoldsTheFileWithoutSharing) {
    TempDir temp;
    const fs::path file = temp.path() / "velmoran.json";
    ASSERT_TRUE(write_whole_file_atomically(file, "old").ok());
    {
        HeldOpen holder(file, FILE_SHARE_READ);
        ASSERT_TRUE(holder.held());
        std::thread releaser = release_later(holder, 300ms);
        EXPECT_TRUE(write_whole_file_atomically(file, "new").ok());
        releaser.join();
    }
    EXPECT_EQ(read_whole_file(file).value(), "new");
    {
        HeldOpen holder(file, FILE_SHARE_READ);
        ASSERT_TRUE(holder.held());
        std::thread releaser = release_later(holder, 300ms);
        const auto aside = keep_aside(file);
        releaser.join();
        ASSERT_TRUE(aside.ok());
        EXPECT_EQ(read_whole_file(aside.value()).value(), "new");
    }
}

TEST(WindowsFiles, ASaveThatCannotReplaceKeepsTheOldContentAndLeavesNoTemporaryFile) {
    TempDir temp;
    const fs::path file = temp.path() / "velmoran.json";
    ASSERT_TRUE(write_whole_file_atomically(file, "old").ok());
    HeldOpen holder(file, FILE_SHARE_READ);  // held for longer than a save waits
    const Status error = write_whole_file_atomically(file, "new");
    ASSERT_FALSE(error.ok());
    EXPECT_NE(error.message().find("cannot replace file"), std::string::npos) << error.message();
    holder.release();
    EXPECT_EQ(read_whole_file(file).value(), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1);
}

// A save's rename is flushed with its folder: the folder opens for writing with backup semantics
// and flushes, also while a reader holds a file in it and in a folder with a non-ASCII name.
TEST(WindowsFiles, TheFolderOfARenameIsFlushed) {
    TempDir temp;
    const fs::path folder = temp.path() / path_from_utf8("رولت 日本 é");
    fs::create_directories(folder);
    const fs::path file = folder / "velmoran.json";
    ASSERT_TRUE(write_whole_file_atomically(file, "{}").ok());
    HeldOpen reader(file, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_TRUE(reader.held());
    const Status flushed = platform::sync_folder_of(file);
    EXPECT_TRUE(flushed.ok()) << flushed.message();
    const Status missing = platform::sync_folder_of(temp.path() / "no folder" / "x.json");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.message().find("cannot open folder"), std::string::npos);
}

TEST(WindowsFiles, ReadTellsMissingFromUnreadable) {
    TempDir temp;
    const fs::path file = temp.path() / "velmoran.json";
    EXPECT_EQ(read_whole_file(temp.path() / "no folder" / "x.json").status().code(),
              Status::Code::not_found);
    ASSERT_TRUE(write_whole_file_atomically(file, "{}").ok());
    HeldOpen exclusive(file, 0);  // another program that shares nothing
    ASSERT_TRUE(exclusive.held());
    EXPECT_EQ(read_whole_file(file).status().code(), Status::Code::io_error);
}

TEST(WindowsFiles, WidePathsInAFolderWithNonAsciiName) {
    TempDir temp;
    const fs::path folder = temp.path() / path_from_utf8("رولت 日本 é");
    fs::create_directories(folder);
    const fs::path file = folder / path_from_utf8("فایل.json");
    ASSERT_TRUE(write_whole_file_atomically(file, "داده").ok());
    EXPECT_EQ(read_whole_file(file).value(), "داده");
    const auto aside = keep_aside(file);
    ASSERT_TRUE(aside.ok());
    EXPECT_EQ(aside.value().parent_path(), folder);
    EXPECT_EQ(read_whole_file(aside.value()).value(), "داده");
}

TEST(WindowsFiles, ANameWithAnUnpairedSurrogateHasNoUtf8TextAndThrowsNothing) {
    const fs::path name(std::wstring(L"2026-01-0") + wchar_t(0xDC00) + L".jsonl");
    EXPECT_THROW((void)utf8_from_path(name), std::system_error);
    EXPECT_EQ(utf8_name_of(name), std::nullopt);
    EXPECT_EQ(utf8_name_of(name.parent_path() / L"2026-01-01.jsonl"), "2026-01-01.jsonl");
}

// Wine keeps file names as UTF-8 and so cannot hold such a name: there the cases below skip,
// and the one above shows the conversion they rest on.
TEST(WindowsFiles, ANameUtf8CannotCarryIsSkippedWhenLookingForLeftovers) {
    TempDir temp;
    if (!make_unconvertible_name(temp.path(), L"velmoran.json.tmp-", L"-1"))
        GTEST_SKIP() << "this file system holds no name with an unpaired surrogate";
    const fs::path leftover =
        temp.path() / ("velmoran.json.tmp-" + std::to_string(GetCurrentProcessId()) + "-7");
    ASSERT_TRUE(write_whole_file_atomically(temp.path() / "velmoran.json", "{}").ok());
    std::ofstream(leftover) << "{";
    ASSERT_NO_THROW(remove_stale_temp_files(temp.path()));
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(fs::exists(temp.path() / "velmoran.json"));
}

TEST(WindowsFiles, TextFormHasCarriageReturnLineFeed) {
    TempDir temp;
    const fs::path file = temp.path() / "velmoran.json";
    ASSERT_TRUE(
        write_whole_file_atomically(file, to_json_text(json{{"a", 1}, {"b", "x\ny"}})).ok());
    EXPECT_EQ(read_whole_file(file).value(), "{\r\n  \"a\": 1,\r\n  \"b\": \"x\\ny\"\r\n}");
}

}  // namespace
}  // namespace rr
