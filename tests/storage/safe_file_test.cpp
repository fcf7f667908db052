#include "storage/safe_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "temp_dir.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "file_size_limit.h"
#endif

namespace fs = std::filesystem;

namespace rr {
namespace {

TEST(SafeFile, ReadTellsMissingUnreadableAndOk) {
    TempDir temp;
    EXPECT_EQ(read_whole_file(temp.path() / "none").status, ReadStatus::missing);
    EXPECT_EQ(read_whole_file(temp.path()).status, ReadStatus::unreadable);
    ASSERT_FALSE(write_whole_file_atomically(temp.path() / "f", std::string("a\0b", 3)));
    const FileRead read = read_whole_file(temp.path() / "f");
    EXPECT_EQ(read.status, ReadStatus::ok);
    EXPECT_EQ(read.bytes, std::string("a\0b", 3));
}

// A full disk and a killed writer, made for real with POSIX calls; the Windows forms of a failed
// save are in windows_files_test.cpp.
#ifndef _WIN32
TEST(SafeFile, FailedWriteKeepsOldContentAndLeavesNoTemporaryFile) {
    TempDir temp;
    const fs::path file = temp.path() / "table.json";
    ASSERT_FALSE(write_whole_file_atomically(file, "old"));
    {
        FileSizeLimit limit(10);
        const auto error = write_whole_file_atomically(file, std::string(100, 'x'));
        ASSERT_TRUE(error);
        EXPECT_NE(error->find("cannot write"), std::string::npos) << *error;
    }
    EXPECT_EQ(read_whole_file(file).bytes, "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1);
}

TEST(SafeFile, WriterKilledAtRandomMomentsLeavesOldOrNewContent) {
    TempDir temp;
    const fs::path file = temp.path() / "table.json";
    const std::string first(200000, 'a');
    const std::string second(300000, 'b');
    ASSERT_FALSE(write_whole_file_atomically(file, first));

    std::mt19937 random(12345);
    for (int round = 0; round < 25; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i) write_whole_file_atomically(file, i % 2 ? first : second);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        const FileRead read = read_whole_file(file);
        ASSERT_EQ(read.status, ReadStatus::ok);
        ASSERT_TRUE(read.bytes == first || read.bytes == second) << "cut file after kill " << round;
    }
}

#endif

TEST(SafeFile, KeepAsideMovesTheFileToAFreshNameBesideIt) {
    TempDir temp;
    const fs::path file = temp.path() / "velmoran.json";
    ASSERT_FALSE(write_whole_file_atomically(file, "first"));
    const auto first = keep_aside(file);
    ASSERT_FALSE(write_whole_file_atomically(file, "second"));
    const auto second = keep_aside(file);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(first->parent_path(), temp.path());
    EXPECT_EQ(read_whole_file(*first).bytes, "first");
    EXPECT_EQ(read_whole_file(*second).bytes, "second");
}

}  // namespace
}  // namespace rr
