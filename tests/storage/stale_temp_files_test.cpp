#include "storage/stale_temp_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "temp_dir.h"

// The ended and the running writer are made with POSIX calls, so these cases run on Linux only;
// the Windows build compiles the same code with OpenProcess as its check of a running writer.
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace rr {
namespace {

// The id of a process that has ended.
std::string ended_process_id() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return std::to_string(child);
}

TEST(StaleTempFiles, OnlyLeftoversOfEndedWritersAreRemoved) {
    TempDir temp;
    const std::string ended = ended_process_id();
    const std::string own = std::to_string(getpid());
    const std::string running = std::to_string(getppid());
    struct Case {
        std::string name;
        bool removed;
    };
    const Case cases[] = {
        {"velmoran.json.tmp-" + ended + "-3", true},
        {"persian.json.tmp-" + own + "-1", true},  // an earlier process with this id
        {"velmoran.json.tmp-" + running + "-2", false},
        {"velmoran.json", false},
        {"velmoran.json.corrupt-1765000000", false},
        {"notes.tmp-12", false},
        {"notes.tmp-" + ended + "-3.bak", false},
        {"notes.tmp-" + ended + "-", false},
        {".tmp-" + ended + "-1", false},
    };
    for (const Case& c : cases) std::ofstream(temp.path() / c.name) << "{";
    fs::create_directory(temp.path() / ("folder.tmp-" + ended + "-4"));
    fs::create_directories(temp.path() / "below");
    std::ofstream(temp.path() / "below" / ("velmoran.json.tmp-" + ended + "-5")) << "{";

    remove_stale_temp_files(temp.path());

    for (const Case& c : cases) EXPECT_EQ(fs::exists(temp.path() / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_directory(temp.path() / ("folder.tmp-" + ended + "-4")));
    EXPECT_TRUE(fs::exists(temp.path() / "below" / ("velmoran.json.tmp-" + ended + "-5")));
    // A languages folder that does not exist yet.
    EXPECT_NO_THROW(remove_stale_temp_files(temp.path() / "missing"));
}

}  // namespace
}  // namespace rr

#endif
