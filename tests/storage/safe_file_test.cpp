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
    EXPECT_EQ(read_whole_file(temp.path() / "none").status().code(), Status::Code::not_found);
    EXPECT_EQ(read_whole_file(temp.path()).status().code(), Status::Code::io_error);
    ASSERT_TRUE(write_whole_file_atomically(temp.path() / "f", std::string("a\0b", 3)).ok());
    const Result<std::string> read = read_whole_file(temp.path() / "f");
    EXPECT_TRUE(read.ok());
    EXPECT_EQ(read.value(), std::string("a\0b", 3));
}

// A full disk and a killed writer, made for real with POSIX calls; the Windows forms of a failed
// save are in windows_files_test.cpp.
#ifndef _WIN32
TEST(SafeFile, FailedWriteKeepsOldContentAndLeavesNoTemporaryFile) {
    TempDir temp;
    const fs::path file = temp.path() / "table.json";
    ASSERT_TRUE(write_whole_file_atomically(file, "old").ok());
    {
        FileSizeLimit limit(10);
        const Status error = write_whole_file_atomically(file, std::string(100, 'x'));
        ASSERT_FALSE(error.ok());
        EXPECT_NE(error.message().find("cannot write"), std::string::npos) << error.message();
    }
    EXPECT_EQ(read_whole_file(file).value(), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1);
}

TEST(SafeFile, WriterKilledAtRandomMomentsLeavesOldOrNewContent) {
    TempDir temp;
    const fs::path file = temp.path() / "table.json";
    const std::string first(200000, 'a');
    const std::string second(300000, 'b');
    ASSERT_TRUE(write_whole_file_atomically(file, first).ok());

    std::mt19937 random(12345);
    for (int round = 0; round < 25; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i) (void)write_whole_file_atomically(file, i % 2 ? first : second);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        const Result<std::string> read = read_whole_file(file);
        ASSERT_TRUE(read.ok());
        ASSERT_TRUE(read.value() == first || read.value() == second)
            << "cut file after kill " << round;
    }
}

#endif

TEST(SafeFile, KeepAsideMovesTheFileToAFreshNameBesideIt) {
    TempDir temp;
    const fs::path file = temp.path() / "velmoran.json";
    ASSERT_TRUE(write_whole_file_atomically(file, "first").ok());
    const auto first = keep_aside(file);
    ASSERT_TRUE(write_whole_file_atomically(file, "second").ok());
    const auto second = keep_aside(file);
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_NE(first.value(), second.value());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(first.value().parent_path(), temp.path());
    EXPECT_EQ(read_whole_file(first.value()).value(), "first");
    EXPECT_EQ(read_whole_file(second.value()).value(), "second");
}

}  // namespace
}  // namespace rr
