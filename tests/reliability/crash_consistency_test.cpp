// Kills a writer that records rounds through the operator API with SIGKILL at random moments,
// and after each kill checks that the table data file parses and holds every acknowledged round,
// that the journal holds every round of the table file and every acknowledged one, that its
// chain is whole, and that the history rebuilt from the journal alone is the table file's.
//
// The short form records about 200 rounds; RR_CRASH_SAVES=N asks for at least N
// (docs/reliability.md).

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "journal_chain.h"
#include "journal_rebuild.h"
#include "site_state/table_file.h"
#include "site_state/table_journal.h"
#include "storage/safe_file.h"
#include "temp_dir.h"

extern char** environ;

namespace fs = std::filesystem;

namespace rr {
namespace {

constexpr int64_t kShortFormSaves = 200;

int64_t wanted_saves() {
    const char* text = std::getenv("RR_CRASH_SAVES");
    return text ? std::max<int64_t>(1, std::atoll(text)) : kShortFormSaves;
}

// A running writer and the read end of its output.
class Writer {
  public:
    Writer(const fs::path& site_dir, int64_t first_round) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        const std::string site = site_dir.string();
        const std::string first = std::to_string(first_round);
        char* argv[] = {const_cast<char*>(RR_CRASH_WRITER), const_cast<char*>(site.c_str()),
                        const_cast<char*>(first.c_str()), nullptr};
        const int failed = posix_spawn(&pid_, RR_CRASH_WRITER, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        out_ = fds[0];
        if (failed) {
            close(out_);
            throw std::runtime_error("cannot start " RR_CRASH_WRITER);
        }
    }
    ~Writer() {
        if (pid_ > 0) kill_and_reap();
        close(out_);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Reads until `count` more rounds are acknowledged or the output ends.
    void read_lines(size_t count) {
        const size_t wanted = acknowledged_.size() + count;
        while (acknowledged_.size() < wanted && read_some()) {
        }
    }

    // SIGKILLs the writer, then collects every line it finished before it died.
    void kill_and_reap() {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
        pid_ = -1;
        while (read_some()) {
        }
    }

    bool died_by_kill() const { return WIFSIGNALED(status_) && WTERMSIG(status_) == SIGKILL; }
    const std::vector<int64_t>& acknowledged() const { return acknowledged_; }

  private:
    bool read_some() {
        char buffer[4096];
        const ssize_t got = read(out_, buffer, sizeof buffer);
        if (got <= 0) return false;
        pending_.append(buffer, static_cast<size_t>(got));
        size_t end;
        while ((end = pending_.find('\n')) != std::string::npos) {
            acknowledged_.push_back(std::stoll(pending_.substr(0, end)));
            pending_.erase(0, end + 1);
        }
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int status_ = 0;
    std::string pending_;  // a line not yet ended: a reply the writer had not finished printing
    std::vector<int64_t> acknowledged_;
};

// The rounds recorded in the file, newest first; fails the test when the file is not a table.
std::vector<int64_t> rounds_on_disk(const fs::path& file) {
    const Result<std::string> read = read_whole_file(file);
    if (read.status().code() == Status::Code::not_found) return {};
    EXPECT_TRUE(read.ok());
    json table;
    try {
        table = parse_json_text(read.value());
    } catch (const json::exception& e) {
        ADD_FAILURE() << "the table file does not parse: " << e.what();
        return {};
    }
    std::vector<int64_t> rounds;
    if (!table.is_object() || !table["Data"].is_array()) {
        ADD_FAILURE() << "the table file holds no history";
        return rounds;
    }
    for (const json& record : table["Data"]) rounds.push_back(record.at("number").get<int64_t>());
    return rounds;
}

// Every entry of the journal's day files, in sequence order.
std::vector<json> journal_entries(const fs::path& site_dir) {
    std::vector<json> entries;
    const fs::path folder = site_dir / "journal";
    for (const std::string& day : journal_days(folder))
        for (json& entry : parse_journal_lines(read_whole_file(folder / (day + ".jsonl")).value()))
            entries.push_back(std::move(entry));
    std::sort(entries.begin(), entries.end(),
              [](const json& a, const json& b) { return a.at("seq") < b.at("seq"); });
    return entries;
}

// Checks the journal against the rounds acknowledged so far and the table file's history
// (newest first). The entry is written ahead of the table file, so a kill between the two leaves
// an entry for a round the table never got, never acknowledged, which the next writer records
// again: such entries, at most one per kill, are added to `cut_saves` (by sequence number) and
// left out of the checks that follow. Every round of the table file is in the journal.
void check_journal(const fs::path& site_dir, const std::set<int64_t>& acknowledged,
                   const std::vector<int64_t>& table_rounds, std::set<int64_t>& cut_saves) {
    EXPECT_EQ(first_break(site_dir / "journal"), "") << "the chain is broken";
    const int64_t newest = table_rounds.empty() ? -1 : table_rounds.front();
    std::vector<json> entries;
    size_t new_cut_saves = 0;
    for (json& entry : journal_entries(site_dir)) {
        const int64_t seq = entry.at("seq").get<int64_t>();
        const int64_t round = entry.at("number").get<int64_t>();
        if (!cut_saves.count(seq) && round > newest) {
            EXPECT_FALSE(acknowledged.count(round))
                << "acknowledged round " << round << " is not in the table file";
            cut_saves.insert(seq);
            ++new_cut_saves;
        }
        if (!cut_saves.count(seq)) entries.push_back(std::move(entry));
    }
    EXPECT_LE(new_cut_saves, 1u) << "more than one entry ahead of the table file";

    std::set<int64_t> journalled;
    int64_t last_seq = 0;
    for (const json& entry : entries) {
        EXPECT_GT(entry.at("seq").get<int64_t>(), last_seq) << "a sequence number repeats";
        last_seq = entry.at("seq").get<int64_t>();
        EXPECT_TRUE(journalled.insert(entry.at("number").get<int64_t>()).second)
            << "round " << entry.at("number") << " journalled twice";
    }
    for (int64_t round : acknowledged)
        if (!journalled.count(round))
            ADD_FAILURE() << "acknowledged round " << round << " is not in the journal";
    for (int64_t round : table_rounds)
        if (!journalled.count(round))
            ADD_FAILURE() << "round " << round << " of the table file is not in the journal";

    std::vector<int64_t> rebuilt;
    for (const json& record : rebuild_history(entries))
        rebuilt.push_back(record.at("number").get<int64_t>());
    EXPECT_EQ(rebuilt, table_rounds) << "the history rebuilt from the journal differs";
}

bool anything_kept_aside(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("velmoran.json.corrupt-")) return true;
    return false;
}

TEST(CrashConsistency, EveryAcknowledgedRoundSurvivesSigkill) {
    TempDir site;
    const fs::path file = site.path() / "velmoran.json";
    std::mt19937 random(std::random_device{}());
    const int64_t saves = wanted_saves();

    // Rounds are numbered 0, 1, 2, ... across all writers; each writer goes on from the file.
    int64_t recorded = 0;  // rounds 0 .. recorded-1 are in the file
    std::set<int64_t> acknowledged_rounds;
    std::set<int64_t> cut_saves;
    int kills = 0;
    while (recorded < saves) {
        Writer writer(site.path(), recorded);
        writer.read_lines(std::uniform_int_distribution<size_t>(0, 4)(random));
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
        writer.kill_and_reap();
        ASSERT_TRUE(writer.died_by_kill()) << "the writer ended before it was killed";
        ++kills;
        int64_t acknowledged = recorded;  // the writer's rounds recorded..acknowledged-1
        for (int64_t round : writer.acknowledged()) {
            ASSERT_EQ(round, acknowledged++) << "the writer skipped or repeated a round";
            acknowledged_rounds.insert(round);
        }

        const std::vector<int64_t> rounds = rounds_on_disk(file);
        ASSERT_FALSE(HasFailure()) << "after kill " << kills;
        ASSERT_FALSE(anything_kept_aside(site.path())) << "a load met a broken file";
        check_journal(site.path(), acknowledged_rounds, rounds, cut_saves);
        ASSERT_FALSE(HasFailure()) << "journal, after kill " << kills;
        // At most one round beyond the acknowledged ones: saved, but killed before replying.
        const int64_t newest = rounds.empty() ? -1 : rounds.front();
        ASSERT_GE(newest, acknowledged - 1) << "an acknowledged round is lost, kill " << kills;
        ASSERT_LE(newest, acknowledged) << "a round appeared that was never recorded";
        // The history is exactly the newest rounds, at most kMaxHistoryRecords of them.
        recorded = newest + 1;
        const auto expected_size = std::min<int64_t>(recorded, kMaxHistoryRecords);
        ASSERT_EQ(static_cast<int64_t>(rounds.size()), expected_size) << "after kill " << kills;
        for (size_t i = 0; i < rounds.size(); ++i)
            ASSERT_EQ(rounds[i], newest - static_cast<int64_t>(i)) << "after kill " << kills;
    }
    RecordProperty("kills", kills);
    RecordProperty("saves", static_cast<int>(recorded));
    RecordProperty("cut_saves", static_cast<int>(cut_saves.size()));
}

}  // namespace
}  // namespace rr
