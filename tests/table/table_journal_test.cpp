#include "site_state/table_journal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>

#include "journal_chain.h"
#include "journal_rebuild.h"
#include "site_state/site.h"
#include "site_state/table_file.h"
#include "storage/append_file.h"
#include "storage/environment.h"
#include "storage/safe_file.h"
#include "storage/sha256.h"
#include "storage/utf8_path.h"
#include "table/user_api.h"
#include "temp_dir.h"
#include "unconvertible_name.h"

namespace fs = std::filesystem;

namespace rr {
namespace {

class JournalTest : public ::testing::Test {
  protected:
    // Every entry of every day file, oldest day first.
    std::vector<json> entries() const {
        std::vector<json> all;
        std::vector<std::string> days = journal_days(journal_dir);
        for (auto day = days.rbegin(); day != days.rend(); ++day) {
            const Result<std::string> read = read_whole_file(journal_dir / (*day + ".jsonl"));
            for (json& entry : parse_journal_lines(read.value())) all.push_back(std::move(entry));
        }
        return all;
    }
    json table() const { return parse_json_text(read_whole_file(paths.json_file).value()); }

    TempDir temp;
    AppPaths paths = [this] {
        fs::create_directories(temp.path() / "_internal" / "roulette");
        return make_app_paths(temp.path());
    }();
    fs::path journal_dir = paths.json_file.parent_path() / "journal";
    Site site{paths};
    UserApi console{site, 2};
    SaveListeners listeners;
};

TEST_F(JournalTest, EachAcceptedChangeIsOneEntryWithSequenceTimeAndScreen) {
    ASSERT_EQ(console.submit_spin(17, "1,500 ﷼")["status"], "success");
    const json recorded = table()["Data"][0];
    ASSERT_EQ(console.delete_spin(recorded["timestamp"])["status"], "success");
    ASSERT_EQ(console.submit_spin(0, "20")["status"], "success");
    ASSERT_EQ(console.clear_history()["status"], "success");
    ASSERT_EQ(console.set_level(1)["status"], "success");
    ASSERT_EQ(console.save_message("پیام, \"quoted\"")["status"], "success");
    ASSERT_EQ(console.update_table_settings("میز ۱", "persian")["status"], "success");
    // Refused changes are not journalled.
    ASSERT_EQ(console.set_level(5)["status"], "error");
    ASSERT_EQ(console.update_table_settings("", "persian")["status"], "error");
    ASSERT_EQ(UserApi(site).set_level(2)["status"], "success");  // no console window

    const std::vector<json> all = entries();
    ASSERT_EQ(all.size(), 8u);
    const json zero = {{"number", 0}, {"token", "20"}, {"timestamp", all[2]["timestamp"]}};
    const json expected_changes[] = {
        {{"change", "round"},
         {"number", 17},
         {"token", "1,500 ﷼"},
         {"timestamp", recorded["timestamp"]}},
        {{"change", "delete"}, {"timestamp", recorded["timestamp"]}, {"removed", {recorded}}},
        {{"change", "round"}, {"number", 0}, {"token", "20"}, {"timestamp", zero["timestamp"]}},
        {{"change", "clear"}, {"removed", {zero}}},
        {{"change", "level"}, {"level", 1}},
        {{"change", "message"}, {"message", "پیام, \"quoted\""}},
        {{"change", "settings"}, {"name", "میز ۱"}, {"language", "persian"}},
        {{"change", "level"}, {"level", 2}},
    };
    const std::regex local_time(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d)");
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        std::vector<std::string> names;
        for (const auto& [name, value] : all[i].items()) names.push_back(name);
        ASSERT_GE(names.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
                  (std::vector<std::string>{"seq", "time", "screen", "change"}));
        EXPECT_EQ(all[i]["seq"], static_cast<int64_t>(i + 1));
        const std::string time = all[i]["time"].get<std::string>();
        EXPECT_TRUE(std::regex_match(time, local_time)) << time;
        EXPECT_TRUE(fs::exists(journal_dir / (time.substr(0, 10) + ".jsonl")));
        EXPECT_EQ(all[i]["screen"], i + 1 < all.size() ? json(2) : json(nullptr));
        // The link comes last; the first entry of all has none.
        EXPECT_EQ(names.back() == "prev", i > 0);
        json change = all[i];
        for (const char* name : {"seq", "time", "screen", "prev"}) change.erase(name);
        EXPECT_EQ(change, expected_changes[i]);
    }
}

TEST_F(JournalTest, AFileKeptAsideIsJournalled) {
    ASSERT_TRUE(write_whole_file_atomically(paths.json_file, "{ not json").ok());
    ASSERT_EQ(console.get_initial_data()["status"], "success");
    const std::vector<json> all = entries();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]["change"], "kept_aside");
    const std::string kept = all[0]["file"].get<std::string>();
    EXPECT_TRUE(kept.starts_with("velmoran.json.corrupt-")) << kept;
    EXPECT_TRUE(fs::exists(paths.json_file.parent_path() / kept));
}

TEST_F(JournalTest, RebuiltFromTheJournalTheHistoryEqualsTheTableFile) {
    std::mt19937 random(7);
    ASSERT_EQ(console.get_initial_data()["status"], "success");  // makes the file
    // First past the cut to the newest rounds, then rounds, deletions and clears mixed. A
    // deletion removes every round of its second.
    for (int i = 0; i < 300; ++i) {
        if (i == 120) {
            ASSERT_EQ(table()["Data"].size(), kMaxHistoryRecords);
        }
        const int pick = i < 120 ? 99 : std::uniform_int_distribution<int>(0, 99)(random);
        const json history = table()["Data"];
        if (pick < 3) {
            ASSERT_EQ(console.clear_history()["status"], "success");
        } else if (pick < 15 && !history.empty()) {
            const size_t at = std::uniform_int_distribution<size_t>(0, history.size() - 1)(random);
            ASSERT_EQ(console.delete_spin(history[at]["timestamp"])["status"], "success");
        } else {
            ASSERT_EQ(console.submit_spin(i % 37, std::to_string(i))["status"], "success");
        }
        ASSERT_EQ(rebuild_history(entries()), table()["Data"]) << "after step " << i;
    }
}

TEST_F(JournalTest, SequenceGoesOnAfterARestartAndACutLastLine) {
    TableJournal first(journal_dir, listeners);
    first.record({{"change", "level"}, {"level", 1}}, 1);
    first.record({{"change", "level"}, {"level", 2}}, 1);
    const std::string day = journal_days(journal_dir).at(0);
    const fs::path file = journal_dir / (day + ".jsonl");
    // A crash in the middle of the next line.
    {
        std::string cut = read_whole_file(file).value() + "{\"seq\":3,\"time\":\"20";
        ASSERT_TRUE(write_whole_file_atomically(file, cut).ok());
    }
    TableJournal restarted(journal_dir, listeners);
    restarted.record({{"change", "level"}, {"level", 1}}, 2);
    EXPECT_TRUE(restarted.health().writing);
    const std::vector<json> all = parse_journal_lines(read_whole_file(file).value());
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2]["seq"], 3);
    EXPECT_EQ(all[2]["screen"], 2);
}

TEST_F(JournalTest, AnUnwritableJournalLeavesRepliesAloneAndCatchesUpLater) {
    // A file where the folder should be: nothing can be appended.
    ASSERT_TRUE(write_whole_file_atomically(journal_dir, "in the way").ok());
    const json reply = console.submit_spin(5, "10");
    EXPECT_EQ(reply["status"], "success");
    EXPECT_EQ(reply["history"][0]["number"], 5);
    EXPECT_EQ(console.set_level(1), json({{"status", "success"}}));
    EXPECT_EQ(table()["LevelWheel"], 1);
    // Kept durably at once, not only when the program ends.
    const fs::path pending = paths.json_file.parent_path() / "journal-pending.jsonl";
    EXPECT_EQ(parse_journal_lines(read_whole_file(pending).value()).size(), 2u);

    json health = console.journal_health();
    EXPECT_EQ(health["writing"], false);
    EXPECT_EQ(health["waiting"], 2);
    EXPECT_NE(health["problem"], "");
    // The journal names its folder once, in its own words; the path the file error carries is
    // not said again.
    const std::string problem = health["problem"];
    const std::string folder = utf8_from_path(journal_dir);
    EXPECT_EQ(problem.rfind("cannot create " + folder + ": ", 0), 0u) << problem;
    EXPECT_EQ(problem.find(folder, problem.find(folder) + 1), std::string::npos) << problem;

    fs::remove(journal_dir);
    health = console.host_object().call("journal_health", json::array());
    EXPECT_EQ(health,
              json({{"status", "success"}, {"writing", true}, {"problem", ""}, {"waiting", 0}}));
    const std::vector<json> all = entries();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]["number"], 5);
    EXPECT_EQ(all[1]["level"], 1);
    EXPECT_EQ(all[1]["seq"], 2);
    EXPECT_FALSE(fs::exists(pending));
    EXPECT_EQ(console.host_object().call("journal_days", json::array())["days"],
              json::array({all[0]["time"].get<std::string>().substr(0, 10)}));
}

TEST_F(JournalTest, EntriesStillWaitingAtCloseAreKeptForTheNextStartAndLeadIt) {
    const fs::path pending = paths.json_file.parent_path() / "journal-pending.jsonl";
    ASSERT_TRUE(write_whole_file_atomically(journal_dir, "in the way").ok());
    {
        TableJournal closing(journal_dir, listeners);
        closing.record({{"change", "level"}, {"level", 1}}, 0);
        closing.record({{"change", "level"}, {"level", 2}}, 1);
        ASSERT_EQ(closing.health().waiting, 2u);
        closing.close();
    }
    ASSERT_TRUE(fs::exists(pending));

    // Still not writable at the next start: the entries stay pending, nothing is doubled.
    {
        TableJournal blocked(journal_dir, listeners);
        blocked.record({{"change", "level"}, {"level", 1}}, 2);
        EXPECT_EQ(blocked.health().waiting, 3u);
        blocked.close();
    }
    fs::remove(journal_dir);

    TableJournal restarted(journal_dir, listeners);
    restarted.record({{"change", "message"}, {"message", "new"}}, 0);
    EXPECT_TRUE(restarted.health().writing);
    const std::vector<json> all = entries();
    ASSERT_EQ(all.size(), 4u);
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i]["seq"], i + 1);
    EXPECT_EQ(all[0]["level"], 1);
    EXPECT_EQ(all[0]["screen"], 0);
    EXPECT_EQ(all[1]["level"], 2);
    EXPECT_EQ(all[2]["screen"], 2);
    EXPECT_EQ(all[3]["message"], "new");
    EXPECT_FALSE(fs::exists(pending));
}

// At start the program has the entries an earlier run kept written at once, without waiting
// for a change of its own.
TEST_F(JournalTest, KeptEntriesAreWrittenAtStartWithoutAnEntryOfTheirOwn) {
    const fs::path pending = paths.json_file.parent_path() / "journal-pending.jsonl";
    ASSERT_TRUE(write_whole_file_atomically(journal_dir, "in the way").ok());
    {
        TableJournal closing(journal_dir, listeners);
        closing.record({{"change", "level"}, {"level", 1}}, 0);
        closing.close();
    }
    ASSERT_TRUE(fs::exists(pending));

    // Still blocked: they stay kept, and wait in this run too.
    {
        TableJournal blocked(journal_dir, listeners);
        blocked.write_kept_entries();
        EXPECT_TRUE(fs::exists(pending));
        EXPECT_EQ(blocked.health().waiting, 1u);
    }
    fs::remove(journal_dir);

    TableJournal restarted(journal_dir, listeners);
    restarted.write_kept_entries();
    const std::vector<json> all = entries();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]["seq"], 1);
    EXPECT_EQ(all[0]["level"], 1);
    EXPECT_FALSE(fs::exists(pending));
}

TEST_F(JournalTest, ClosingTriesTheWaitingEntriesOnceMore) {
    ASSERT_TRUE(write_whole_file_atomically(journal_dir, "in the way").ok());
    TableJournal closing(journal_dir, listeners);
    closing.record({{"change", "level"}, {"level", 1}}, 0);
    fs::remove(journal_dir);
    closing.close();
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_FALSE(fs::exists(paths.json_file.parent_path() / "journal-pending.jsonl"));
}

TEST_F(JournalTest, APendingEntryAlreadyInTheJournalIsNotWrittenTwice) {
    // A program that ended after appending its pending entries but before removing their file.
    TableJournal first(journal_dir, listeners);
    first.record({{"change", "level"}, {"level", 1}}, 0);
    const std::string day = journal_days(journal_dir).at(0);
    const std::string line = read_whole_file(journal_dir / (day + ".jsonl")).value();
    const std::string pending_line = "{\"seq\":null" + line.substr(line.find(','));
    ASSERT_TRUE(write_whole_file_atomically(paths.json_file.parent_path() / "journal-pending.jsonl",
                                            pending_line)
                    .ok());
    TableJournal restarted(journal_dir, listeners);
    restarted.record({{"change", "level"}, {"level", 2}}, 0);
    const std::vector<json> all = entries();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1]["level"], 2);
    EXPECT_FALSE(fs::exists(paths.json_file.parent_path() / "journal-pending.jsonl"));
}

#ifdef _WIN32
TEST_F(JournalTest, ANameUtf8CannotCarryInTheJournalFolderIsSkipped) {
    fs::create_directories(journal_dir);
    if (!make_unconvertible_name(journal_dir, L"2026-01-0", L".jsonl"))
        GTEST_SKIP() << "this file system holds no name with an unpaired surrogate";
    // The journal reads its folder for the next sequence number after the table is saved: a
    // throw there would answer a saved round as failed, and the croupier would record it again.
    const json reply = console.submit_spin(5, "10");
    EXPECT_EQ(reply["status"], "success");
    EXPECT_EQ(table()["Data"].size(), 1u);
    EXPECT_EQ(entries().size(), 1u);
    EXPECT_TRUE(console.journal_health()["writing"]);
}
#endif

std::chrono::system_clock::time_point day_at_noon(int day) {
    using namespace std::chrono;
    return sys_days{2026y / January / 1} + days{day - 1} + hours{12};
}

// The chain runs over lines, days (also days with none between), a restart, a line cut by a
// crash and the entries of a pending file; an edit, removal or insertion breaks it at the entry
// after the change, and a later day's first entry sees an edit of the day before.
TEST(JournalChain, EachEntryLinksTheOneBeforeAndAnEditBreaksTheLink) {
    TempDir temp;
    const fs::path folder = temp.path() / "journal";
    const fs::path pending = temp.path() / "journal-pending.jsonl";
    SaveListeners listeners;
    std::chrono::system_clock::time_point now = day_at_noon(1);
    const auto clock = [&now] { return now; };
    const auto level = [](int value) { return json{{"change", "level"}, {"level", value}}; };
    {
        TableJournal journal(folder, listeners, clock);
        journal.record(level(1), 1);
        journal.record(level(2), 1);
        now = day_at_noon(2);
        journal.record(level(3), 1);
    }
    {
        // A restart at the next day: the link is read from the files.
        now = day_at_noon(4);
        TableJournal journal(folder, listeners, clock);
        journal.record(level(4), 1);
        journal.record(level(5), 1);
    }
    // A crash cut the last line: the next entry links the last whole one.
    const fs::path day4 = folder / "2026-01-04.jsonl";
    ASSERT_TRUE(append_line_durably(day4, "{\"seq\":6,\"time\":\"2026-01").ok());
    {
        TableJournal journal(folder, listeners, clock);
        journal.record(level(6), 1);
    }
    // Entries that waited in a pending file get their links when written.
    const fs::path aside = temp.path() / "aside";
    fs::rename(folder, aside);
    ASSERT_TRUE(write_whole_file_atomically(folder, "in the way").ok());
    {
        TableJournal journal(folder, listeners, clock);
        journal.record(level(7), 2);
        journal.record(level(8), 2);
        journal.close();
    }
    ASSERT_TRUE(fs::exists(pending));
    fs::remove(folder);
    fs::rename(aside, folder);
    {
        TableJournal journal(folder, listeners, clock);
        journal.record(level(9), 2);
    }
    EXPECT_FALSE(fs::exists(pending));
    ASSERT_EQ(first_break(folder), "");
    const std::vector<json> day4_entries = parse_journal_lines(read_whole_file(day4).value());
    ASSERT_EQ(day4_entries.size(), 6u);
    EXPECT_EQ(day4_entries.back()["level"], 9);
    EXPECT_EQ(
        parse_journal_lines(read_whole_file(folder / "2026-01-01.jsonl").value())[0].count("prev"),
        0u);

    struct Edit {
        const char* name;
        const char* day;
        std::function<std::string(const std::string&)> edit;
        const char* breaks_at;
    };
    const auto lines_of = [](const std::string& text) {
        std::vector<std::string> lines;
        for (size_t start = 0; start < text.size();) {
            const size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    };
    const auto join = [](const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + '\n';
        return text;
    };
    const Edit edits[] = {
        {"a number changed", "2026-01-04",
         [&](const std::string& text) {
             std::vector<std::string> lines = lines_of(text);
             lines[1].replace(lines[1].find("\"level\":5"), 9, "\"level\":7");
             return join(lines);
         },
         "2026-01-04:2"},
        {"a line removed", "2026-01-04",
         [&](const std::string& text) {
             std::vector<std::string> lines = lines_of(text);
             lines.erase(lines.begin() + 1);
             return join(lines);
         },
         "2026-01-04:1"},
        {"a line inserted", "2026-01-04",
         [&](const std::string& text) {
             std::vector<std::string> lines = lines_of(text);
             lines.insert(lines.begin() + 1, lines[0].substr(0, lines[0].size() - 1) + " }");
             return join(lines);
         },
         "2026-01-04:1"},
        {"the last line of the day before changed", "2026-01-02",
         [&](const std::string& text) {
             std::string edited = text;
             edited.replace(edited.find("\"level\":3"), 9, "\"level\":4");
             return edited;
         },
         "2026-01-04:0"},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        const fs::path file = folder / (std::string(edit.day) + ".jsonl");
        const std::string original = read_whole_file(file).value();
        ASSERT_TRUE(write_whole_file_atomically(file, edit.edit(original)).ok());
        EXPECT_EQ(first_break(folder), edit.breaks_at);
        ASSERT_TRUE(write_whole_file_atomically(file, original).ok());
    }
}

// A change whose table file could not be put in place after its entry was written: the reply
// is an error and the journal says the change was not saved, naming its entry; an entry that
// was still waiting is dropped instead, from the pending file too.
TEST_F(JournalTest, AChangeNotSavedAfterItsEntryIsMarkedNotSaved) {
    ASSERT_EQ(console.submit_spin(3, "5")["status"], "success");
    const std::string before = read_whole_file(paths.json_file).value();
    // Once the entry is appended, a folder takes the table file's name: the rename fails.
    bool block = true;
    const SaveListener blocker(site.listeners(), [&](const fs::path& file) {
        if (!block || file.parent_path() != journal_dir) return;
        block = false;
        fs::rename(paths.json_file, paths.json_file.string() + ".saved");
        fs::create_directories(paths.json_file / "in the way");
    });
    const json reply = console.submit_spin(4, "5");
    EXPECT_EQ(reply["status"], "error");
    fs::remove_all(paths.json_file);
    fs::rename(paths.json_file.string() + ".saved", paths.json_file);
    EXPECT_EQ(read_whole_file(paths.json_file).value(), before);
    std::vector<json> all = entries();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1]["number"], 4);
    EXPECT_EQ(all[2]["change"], "not_saved");
    EXPECT_EQ(all[2]["entry"], all[1]["seq"]);
    EXPECT_EQ(all[2]["screen"], 2);
    EXPECT_NE(all[2]["reason"], "");
    EXPECT_EQ(all[2]["reason"].get<std::string>().find(utf8_from_path(temp.path())),
              std::string::npos)
        << all[2]["reason"];
    EXPECT_EQ(first_break(journal_dir), "");

    // The same with the journal blocked: the waiting entry goes, and the pending file with it.
    const fs::path aside = temp.path() / "aside";
    fs::rename(journal_dir, aside);
    ASSERT_TRUE(write_whole_file_atomically(journal_dir, "in the way").ok());
    const SaveListener pending_blocker(site.listeners(), [&](const fs::path& file) {
        if (file.filename() != "journal-pending.jsonl" || !fs::is_regular_file(paths.json_file))
            return;
        fs::rename(paths.json_file, paths.json_file.string() + ".saved");
        fs::create_directories(paths.json_file / "in the way");
    });
    EXPECT_EQ(console.submit_spin(5, "5")["status"], "error");
    fs::remove_all(paths.json_file);
    fs::rename(paths.json_file.string() + ".saved", paths.json_file);
    EXPECT_EQ(console.journal_health()["waiting"], 0);
    EXPECT_FALSE(fs::exists(paths.json_file.parent_path() / "journal-pending.jsonl"));
    fs::remove(journal_dir);
    fs::rename(aside, journal_dir);
    EXPECT_EQ(entries().size(), 3u);
}

// The zone TZ names while it lives; the one before comes back after.
class ZoneInForce {
  public:
    explicit ZoneInForce(const char* zone) : before_(get()) { set(zone); }
    ~ZoneInForce() { set(before_ ? before_->c_str() : nullptr); }
    ZoneInForce(const ZoneInForce&) = delete;
    ZoneInForce& operator=(const ZoneInForce&) = delete;

  private:
    static std::optional<std::string> get() {
        const auto zone = rr::path_from_environment("TZ");
        if (!zone) return std::nullopt;
        return zone->string();
    }
    static void set(const char* zone) {
#ifdef _WIN32
        _putenv_s("TZ", zone ? zone : "");
        _tzset();
#else
        if (zone)
            setenv("TZ", zone, 1);
        else
            unsetenv("TZ");
        tzset();
#endif
    }
    std::optional<std::string> before_;
};

std::chrono::system_clock::time_point utc(int year, unsigned month, unsigned day, int hour,
                                          int minute, int second, int millis = 0) {
    using namespace std::chrono;
    return sys_days{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}} +
           hours{hour} + minutes{minute} + seconds{second} + milliseconds{millis};
}

// An entry recorded at a moment of the clock: the day file it must go to and its time.
struct Moment {
    std::chrono::system_clock::time_point clock;
    std::string day;
    std::string time;
};

struct ClockCase {
    const char* name;
    const char* zone;
    bool needs_zone_rules;  // a zone with daylight-saving rules, named as the zone database does
    std::vector<Moment> moments;
};

// Midnight, the two daylight-saving changes and a clock set back over midnight: each entry goes to
// the file of its local date with its local time and the offset in force then, the sequence
// numbers follow the order of recording in every file and across them, also after a restart,
// and the chain is whole.
TEST(JournalClock, EntriesGoToTheirLocalDayAndKeepTheirOrderWhateverTheClockDoes) {
    const ClockCase cases[] = {
        {"midnight east of UTC",
         "JST-9",
         false,
         {{utc(2026, 1, 1, 14, 59, 59, 900), "2026-01-01", "2026-01-01T23:59:59.900+09:00"},
          {utc(2026, 1, 1, 15, 0, 0, 100), "2026-01-02", "2026-01-02T00:00:00.100+09:00"}}},
        {"midnight west of UTC",
         "EST5",
         false,
         {{utc(2026, 1, 2, 4, 59, 59, 900), "2026-01-01", "2026-01-01T23:59:59.900-05:00"},
          {utc(2026, 1, 2, 5, 0, 0, 100), "2026-01-02", "2026-01-02T00:00:00.100-05:00"}}},
        {"clock set back over midnight",
         "JST-9",
         false,
         {{utc(2026, 1, 1, 15, 5, 0), "2026-01-02", "2026-01-02T00:05:00.000+09:00"},
          {utc(2026, 1, 1, 14, 55, 0), "2026-01-01", "2026-01-01T23:55:00.000+09:00"},
          {utc(2026, 1, 1, 14, 58, 0), "2026-01-01", "2026-01-01T23:58:00.000+09:00"},
          {utc(2026, 1, 1, 15, 10, 0), "2026-01-02", "2026-01-02T00:10:00.000+09:00"}}},
        {"clocks go forward",
         "Europe/Berlin",
         true,
         {{utc(2026, 3, 28, 23, 0, 0), "2026-03-29", "2026-03-29T00:00:00.000+01:00"},
          {utc(2026, 3, 29, 0, 59, 59, 999), "2026-03-29", "2026-03-29T01:59:59.999+01:00"},
          {utc(2026, 3, 29, 1, 0, 0), "2026-03-29", "2026-03-29T03:00:00.000+02:00"},
          {utc(2026, 3, 29, 21, 59, 59), "2026-03-29", "2026-03-29T23:59:59.000+02:00"},
          {utc(2026, 3, 29, 22, 0, 0), "2026-03-30", "2026-03-30T00:00:00.000+02:00"}}},
        {"clocks go back: the hour repeated reads apart by its offset",
         "Europe/Berlin",
         true,
         {{utc(2026, 10, 24, 22, 30, 0), "2026-10-25", "2026-10-25T00:30:00.000+02:00"},
          {utc(2026, 10, 25, 0, 30, 0), "2026-10-25", "2026-10-25T02:30:00.000+02:00"},
          {utc(2026, 10, 25, 1, 30, 0), "2026-10-25", "2026-10-25T02:30:00.000+01:00"},
          {utc(2026, 10, 25, 22, 59, 0), "2026-10-25", "2026-10-25T23:59:00.000+01:00"},
          {utc(2026, 10, 25, 23, 0, 0), "2026-10-26", "2026-10-26T00:00:00.000+01:00"}}},
    };
    for (const ClockCase& clock_case : cases) {
        SCOPED_TRACE(clock_case.name);
#ifdef _WIN32
        // Windows' C runtime knows no zone database: TZ gives it an offset and US rules only.
        if (clock_case.needs_zone_rules) continue;
#endif
        const ZoneInForce zone(clock_case.zone);
        TempDir temp;
        const fs::path folder = temp.path() / "journal";
        SaveListeners listeners;
        std::chrono::system_clock::time_point now;
        const auto clock = [&now] { return now; };
        std::vector<Moment> expected = clock_case.moments;
        {
            TableJournal journal(folder, listeners, clock);
            for (const Moment& moment : expected) {
                now = moment.clock;
                journal.record({{"change", "level"}, {"level", 1}}, 0);
            }
        }
        // A restart goes on from the highest number, whatever day file holds it.
        expected.push_back(expected.front());
        now = expected.back().clock;
        TableJournal(folder, listeners, clock).record({{"change", "level"}, {"level", 2}}, 0);

        std::map<std::int64_t, std::pair<std::string, std::string>> written;  // seq: day, time
        std::set<std::string> days;
        for (const std::string& day : journal_days(folder)) {
            std::int64_t before = 0;
            for (const json& entry :
                 parse_journal_lines(read_whole_file(folder / (day + ".jsonl")).value())) {
                const std::int64_t seq = entry["seq"].get<std::int64_t>();
                EXPECT_GT(seq, before) << day;  // each file in the order of recording
                before = seq;
                written[seq] = {day, entry["time"].get<std::string>()};
            }
            days.insert(day);
        }
        ASSERT_EQ(written.size(), expected.size());
        std::set<std::string> expected_days;
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            const auto at = written.find(static_cast<std::int64_t>(i + 1));
            ASSERT_NE(at, written.end());
            EXPECT_EQ(at->second.first, expected[i].day);
            EXPECT_EQ(at->second.second, expected[i].time);
            expected_days.insert(expected[i].day);
        }
        EXPECT_EQ(days, expected_days);
        // The chain holds whatever the clock did: an entry written into an earlier day's file
        // links that file's last line.
        EXPECT_EQ(first_break(folder), "");
    }
}

TEST(JournalLines, OnlyWholeObjectLinesAreEntries) {
    const std::vector<json> entries =
        parse_journal_lines("{\"seq\":1}\n\n[1]\nnot json\n{\"seq\":2}\n{\"seq\":3,\"ti");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1]["seq"], 2);
}

}  // namespace
}  // namespace rr
