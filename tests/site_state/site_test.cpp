#include "site_state/site.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "storage/safe_file.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace rr {
namespace {

// Two sites in one process, as two programs would each have one: a save or a journal entry of
// one is told to its own listeners alone, and neither waits for the other's lock.
class TwoSites : public ::testing::Test {
  protected:
    static AppPaths paths_in(const TempDir& dir) {
        fs::create_directories(dir.path() / "_internal" / "roulette");
        return make_app_paths(dir.path());
    }

    static Status set_message(Site& site, const std::string& message) {
        return site.table_file().change([&](TableLoad& load) {
            load.data["Message"] = message;
            return Status();
        });
    }

    TempDir first_dir;
    TempDir second_dir;
    Site first{paths_in(first_dir)};
    Site second{paths_in(second_dir)};
};

// What a listener learns: the file told and its content at that moment.
struct Told {
    fs::path file;
    std::string content;
    bool operator==(const Told&) const = default;
};

TEST_F(TwoSites, SavesAndJournalEntriesAreToldToTheirOwnSiteOnceInPlace) {
    std::vector<Told> told_first;
    std::vector<Told> told_second;
    const SaveListener first_listener(first.listeners(), [&](const fs::path& file) {
        told_first.push_back({file, read_whole_file(file).value()});
    });
    const SaveListener second_listener(second.listeners(), [&](const fs::path& file) {
        told_second.push_back({file, read_whole_file(file).value()});
    });

    const fs::path table = first.paths().json_file;
    ASSERT_TRUE(first.table_file().load().ok());  // makes the file: a save
    ASSERT_TRUE(set_message(first, "first").ok());
    first.journal().record({{"change", "message"}, {"message", "first"}}, 1);
    ASSERT_EQ(told_first.size(), 3u);
    EXPECT_EQ(told_first[0].file, table);
    EXPECT_EQ(parse_json_text(told_first[0].content)["Message"], "");
    EXPECT_EQ(told_first[1].file, table);
    EXPECT_EQ(parse_json_text(told_first[1].content)["Message"], "first");
    const fs::path day_file =
        first.journal().folder() / (journal_days(first.journal().folder()).at(0) + ".jsonl");
    EXPECT_EQ(told_first[2].file, day_file);
    EXPECT_EQ(parse_journal_lines(told_first[2].content).size(), 1u);
    EXPECT_TRUE(told_second.empty());

    // A save that fails tells nobody.
    fs::remove(table);
    fs::create_directory(table);
    told_first.clear();
    EXPECT_FALSE(set_message(first, "lost").ok());
    EXPECT_TRUE(told_first.empty());

    // The second site's journal counts on its own.
    second.journal().record({{"change", "level"}, {"level", 1}}, std::nullopt);
    ASSERT_EQ(told_second.size(), 1u);
    EXPECT_EQ(parse_journal_lines(told_second[0].content).at(0)["seq"], 1);
    EXPECT_TRUE(told_first.empty());
}

TEST_F(TwoSites, AChangeOfOneSiteKeepsTheOtherSiteWaitingForNothing) {
    ASSERT_TRUE(
        first.table_file()
            .change([&](TableLoad&) {
                // The first site's table lock is held here.
                auto other =
                    std::async(std::launch::async, [&] { return set_message(second, "second"); });
                EXPECT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
                return other.get();
            })
            .ok());
    EXPECT_EQ(parse_json_text(read_whole_file(second.paths().json_file).value())["Message"],
              "second");
}

TEST_F(TwoSites, DictionaryLocksAreTheSiteOwnAndOnePerFile) {
    // A listener runs while the saved file's lock is held: a load of another file of the same
    // site and a save of the same file of the other site go ahead meanwhile. (A save of the same
    // site would wait for its listeners, which are busy here.)
    bool others_done = false;
    const SaveListener listener(first.listeners(), [&](const fs::path&) {
        auto others = std::async(std::launch::async, [&] {
            (void)first.dictionaries().load("spanish");
            return second.dictionaries().save("french", json::object()).ok();
        });
        others_done =
            others.wait_for(std::chrono::seconds(10)) == std::future_status::ready && others.get();
    });
    ASSERT_TRUE(first.dictionaries().save("french", json::object()).ok());
    EXPECT_TRUE(others_done);
}

}  // namespace
}  // namespace rr
