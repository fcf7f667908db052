/*
 * Checks how a table file is loaded, repaired, cut, reset and changed, by comparing the answered
 * data with the bytes left on disk. Each test puts a text in place, loads it and looks at three
 * things: the answer, the file and any copies kept beside it. The line between the cases is what
 * matters here: content that is no table is kept aside and replaced by defaults, a table with
 * wrong members is repaired in the answer alone, and a file that cannot be read is left untouched.
 */
#include "site_state/table_file.h"

#include <gtest/gtest.h>

#include <chrono>

#include "in_place_writer.h"
#include "line_ends.h"
#include "storage/safe_file.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace rr {
namespace {

// Declaration order matters: file is made from temp, and table_file from file and listeners. No
// file exists at first, so a test without put starts from a missing table.
class TableFileTest : public ::testing::Test {
  protected:
    void put(const std::string& text) { ASSERT_TRUE(write_whole_file_atomically(file, text).ok()); }
    std::string on_disk() const { return read_whole_file(file).value(); }
    std::vector<fs::path> kept_aside() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(temp.path()))
            if (entry.path().filename().string().starts_with("velmoran.json.corrupt-"))
                found.push_back(entry.path());
        return found;
    }
    static json rounds(size_t count) {
        json history = json::array();
        // Newest first, with timestamps counting down from 1000, so a test can tell from the
        // timestamp which records were kept. Numbers stay between 0 and 36.
        for (size_t i = 0; i < count; ++i)
            history.push_back({{"number", i % 37}, {"token", "0"}, {"timestamp", 1000 - i}});
        return history;
    }

    TempDir temp;
    fs::path file = temp.path() / "velmoran.json";
    SaveListeners listeners;
    TableFile table_file{file, listeners};
};

// Compared byte for byte, so it fixes the order of the members, the indent and the missing line
// end after the brace as well as the values.
const std::string kDefaultText = with_platform_line_ends(
    "{\n  \"UserMonitor\": \"\",\n  \"UserAdmin\": \"\",\n  \"UserName\": \"Table 1\",\n"
    "  \"UserLanguage\": \"english\",\n  \"Data\": [],\n  \"LevelWheel\": 0,\n"
    "  \"Message\": \"\"\n}");

TEST_F(TableFileTest, NoFileCreatesTheDefaultsInOrder) {
    const Result<TableLoad> load = table_file.load();
    ASSERT_TRUE(load.ok());
    EXPECT_EQ(to_json_text(load.value().data), kDefaultText);
    EXPECT_EQ(on_disk(), kDefaultText);
}

TEST_F(TableFileTest, ContentThatIsNotATableIsKeptAsideAndReplacedByDefaults) {
    // The brackets balance, so the text is well-formed JSON and its depth of 100000 arrays is what
    // gets it refused. It must be turned down like the other bad contents, without exhausting the
    // stack.
    const std::string too_deep =
        "{\"Data\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    for (const std::string& bad :
         {std::string("[1, 2]"), std::string("\"text\""), std::string("{\"UserName\": "),
          std::string("\xff\xfe{}"), std::string(), too_deep}) {
        put(bad);
        const Result<TableLoad> load = table_file.load();
        ASSERT_TRUE(load.ok());
        EXPECT_EQ(to_json_text(load.value().data), kDefaultText) << bad.substr(0, 20);
        EXPECT_EQ(on_disk(), kDefaultText);
        const auto aside = kept_aside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(read_whole_file(aside[0]).value(), bad);
        // Removed so that the next case again finds exactly one kept file.
        fs::remove(aside[0]);
    }
}

TEST_F(TableFileTest, AFileRewrittenInPlaceByAnotherProgramIsNeverResetOrKeptAside) {
    json table = get_default_data();
    table["UserName"] = "Casino Velmoran";
    table["Data"] = rounds(40);
    const std::string content = to_json_text(table);
    put(content);
    {
        // The inner block ends the writer's life before the final checks, so they look at a file
        // that no longer changes.
        InPlaceWriter writer(file, content);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        int loads = 0;
        // Both conditions must be met: 1.5 seconds have passed and five rewrites are done, however
        // slow the machine is.
        while (std::chrono::steady_clock::now() < until || writer.rewrites() < 5) {
            const Result<TableLoad> load = table_file.load();
            // A load may find the file still being written (and answer that it cannot be read
            // now), but it never takes the moment's content for the table's.
            if (load.ok()) {
                // Defaults would carry the name "Table 1", so this catches a load that reset the
                // table because of half-written content.
                EXPECT_EQ(load.value().data["UserName"], "Casino Velmoran") << "load " << loads;
                EXPECT_FALSE(load.value().kept_aside);
            }
            ++loads;
        }
    }
    EXPECT_TRUE(kept_aside().empty());
    EXPECT_EQ(on_disk(), content);
}

TEST_F(TableFileTest, RepairsOnlyTheAnswerAndKeepsExtraMembersInPlace) {
    const std::string stored = "{\n  \"Extra\": [1],\n  \"UserName\": \"Royal\",\n  \"Data\": 5\n}";
    put(stored);
    const Result<TableLoad> load = table_file.load();
    // "Data" was a number and becomes an empty list in its old place, the unknown "Extra" stays
    // first, and the missing members follow at the end in the order of the defaults.
    EXPECT_EQ(load.value().data.dump(),
              R"({"Extra":[1],"UserName":"Royal","Data":[],"UserMonitor":"","UserAdmin":"",)"
              R"("UserLanguage":"english","LevelWheel":0,"Message":""})");
    // A repair is not saved, unlike the cut of a long history.
    EXPECT_EQ(on_disk(), stored);
}

TEST_F(TableFileTest, RepeatedMemberKeepsFirstPlaceWithLaterValueAndByteOrderMarkIsAccepted) {
    put("\xEF\xBB\xBF{\"UserName\": \"a\", \"Message\": 1, \"UserName\": \"b\"}");
    const Result<TableLoad> load = table_file.load();
    EXPECT_EQ(load.value().data.begin().key(), "UserName");
    EXPECT_EQ(load.value().data["UserName"], "b");
    EXPECT_TRUE(kept_aside().empty());
}

TEST_F(TableFileTest, HistoryLongerThanTheLimitIsCutToTheNewestAndSavedAtOnce) {
    json state = get_default_data();
    state["Data"] = rounds(150);
    put(to_json_text(state));
    const Result<TableLoad> load = table_file.load();
    ASSERT_EQ(load.value().data["Data"].size(), kMaxHistoryRecords);
    // Records 0 to 99 stay and the 50 oldest go, so the last timestamp is 1000 - 99 = 901.
    EXPECT_EQ(load.value().data["Data"][0]["timestamp"], 1000);
    EXPECT_EQ(load.value().data["Data"][99]["timestamp"], 901);
    EXPECT_EQ(on_disk(), to_json_text(load.value().data));
}

TEST_F(TableFileTest, HistoryAtTheLimitIsNotRewritten) {
    json state = get_default_data();
    // Exactly 100 records are not over the limit, so there is nothing to cut and no reason to
    // save.
    state["Data"] = rounds(100);
    const std::string compact = state.dump();  // a layout the writer would change
    put(compact);
    EXPECT_EQ(table_file.load().value().data["Data"].size(), 100u);
    EXPECT_EQ(on_disk(), compact);
}

TEST_F(TableFileTest, FileThatExistsButCannotBeReadIsLeftUntouched) {
    fs::create_directory(file);  // exists, cannot be read as a file
    const Result<TableLoad> load = table_file.load();
    // The failure must be told rather than answered with defaults, since a caller could then save
    // those over a table that still exists.
    EXPECT_EQ(load.status().code(), Status::Code::io_error);
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_TRUE(kept_aside().empty());
}

TEST_F(TableFileTest, ChangeAnswersAFailureWithReasonWhenItCannotSave) {
    const auto set_defaults = [](TableLoad& load) {
        load.data = get_default_data();
        return Status();
    };
    // Its folder does not exist, so nothing can be written there. The same change succeeds on the
    // fixture's file below, which shows that the place is at fault and not the change.
    const Status failed =
        TableFile(temp.path() / "missing-folder" / "velmoran.json", listeners).change(set_defaults);
    EXPECT_FALSE(failed.ok());
    EXPECT_FALSE(failed.message().empty());
    EXPECT_TRUE(table_file.change(set_defaults).ok());
    EXPECT_EQ(on_disk(), kDefaultText);
}

}  // namespace
}  // namespace rr
