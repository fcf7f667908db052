#include "storage/durable_folders.h"

#include <gtest/gtest.h>

#include <fstream>

#include "temp_dir.h"

namespace fs = std::filesystem;

namespace rr {
namespace {

// That each new folder's name reaches the disk only a power cut shows
// (reliability.test_power_cut); here, what is made and what is refused.
TEST(DurableFolders, MakesEveryMissingFolderKeepsOneThereAndRefusesAFileInTheWay) {
    TempDir dir;
    const fs::path nested = dir.path() / "a" / "b" / "c";
    ASSERT_TRUE(create_folders_durably(nested).ok());
    EXPECT_TRUE(fs::is_directory(nested));

    std::ofstream(nested / "kept") << "x";
    ASSERT_TRUE(create_folders_durably(nested).ok());
    EXPECT_TRUE(fs::exists(nested / "kept"));

    std::ofstream(dir.path() / "file") << "x";
    const Status refused = create_folders_durably(dir.path() / "file" / "below");
    EXPECT_EQ(refused.code(), Status::Code::io_error);
    EXPECT_FALSE(create_folders_durably(dir.path() / "file").ok());
}

}  // namespace
}  // namespace rr
