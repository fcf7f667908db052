#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/mutex.h"
#include "storage/save_listener.h"
#include "storage/status.h"
#include "text/json_text.h"

namespace rr {

// The journal of a table file: every change an operation accepted, kept for good in JSON Lines
// files, one per local day (`journal/<YYYY-MM-DD>.jsonl` beside the table file). An entry is
// the change's members behind a sequence number that never repeats ("seq"), the local time
// with its UTC offset ("time") and the screen of the console that made it ("screen", null when
// no console did), and last the link of the chain, "prev": the SHA-256 of the entry line before it
// (in its own file, or the last of the newest earlier day's file for a day's first entry; the
// first entry of all has none), so that an edit, removal or insertion breaks the chain from there
// on. The program only ever appends to these files. A site has one journal, shared by every
// console's API object so that their sequence numbers never meet; it tells the site's save
// listeners of every entry it appends and of every entry that has to wait.
class TableJournal {
  public:
    // The clock an entry's time and day are read from: the system's, or a test's.
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    TableJournal(std::filesystem::path folder, SaveListeners& listeners,
                 Clock clock = std::chrono::system_clock::now);
    TableJournal(const TableJournal&) = delete;
    TableJournal& operator=(const TableJournal&) = delete;

    // Appends an entry for `change` (an object whose first member is "change") and flushes it to
    // disk. An entry that cannot be written waits, in memory and at once durably in the pending
    // file (see close), and is written, in order, before the next one or at the next health
    // check. Answers the entry's ticket for withdraw.
    std::uint64_t record(const json& change, std::optional<int> screen) EXCLUDES(mutex_);

    // The change of the entry recorded under `ticket` was not saved after all. An entry still
    // waiting is dropped; one already written is followed by a "not_saved" entry that names its
    // sequence number ("entry") and the reason, since the journal is never changed.
    void withdraw(std::uint64_t ticket, const std::string& reason) EXCLUDES(mutex_);

    struct Health {
        bool writing = true;  // false while entries wait for the journal to take them
        std::string problem;  // why the last write failed, while entries wait
        std::size_t waiting = 0;
    };
    // Tries the waiting entries again and answers how writing stands.
    Health health() EXCLUDES(mutex_);

    // At the start of the program: writes the entries an earlier run kept in the pending file (see
    // close), in order, so that they reach the journal before the first change of this run and
    // even when none comes. Those that cannot be written yet wait as any entry does.
    void write_kept_entries() EXCLUDES(mutex_);

    // At the end of the program (its exit paths call it): tries the waiting entries once more.
    // Those that still cannot be written stay in the pending file beside the table file
    // (`journal-pending.jsonl`), kept there since they began to wait, which the journal of the
    // next start writes first, in order, before any entry of its own.
    void close() EXCLUDES(mutex_);

    const std::filesystem::path& folder() const { return folder_; }

  private:
    struct Waiting {
        std::string day;
        std::string line;  // "seq" null, no "prev": both are given when it is written
        std::uint64_t ticket = 0;
    };
    // The hash of the last line written and the day file it went to.
    struct Link {
        std::string day;
        std::string hash;
    };
    std::uint64_t enqueue(std::string day, std::string line) REQUIRES(mutex_);
    void write_waiting() REQUIRES(mutex_);
    void write_waiting_now() REQUIRES(mutex_);
    // Tries the entries that wait, or may wait in a pending file not yet looked at.
    void retry_waiting() REQUIRES(mutex_);
    Status find_last_sequence() REQUIRES(mutex_);
    Result<std::optional<std::string>> link_before(const std::string& day) REQUIRES(mutex_);
    void take_pending() REQUIRES(mutex_);
    void keep_pending() REQUIRES(mutex_);
    std::filesystem::path pending_file() const;

    Mutex mutex_;
    const std::filesystem::path folder_;
    SaveListeners& listeners_;
    const Clock clock_;
    // Known once the folder has been read.
    std::optional<std::int64_t> last_sequence_ GUARDED_BY(mutex_);
    std::deque<Waiting> waiting_ GUARDED_BY(mutex_);
    std::string problem_ GUARDED_BY(mutex_);
    std::optional<Link> last_link_ GUARDED_BY(mutex_);
    std::uint64_t next_ticket_ GUARDED_BY(mutex_) = 1;
    // The ticket and line of the entry written last.
    std::uint64_t last_written_ticket_ GUARDED_BY(mutex_) = 0;
    std::string last_written_line_ GUARDED_BY(mutex_);
    // The last entry appended to a pending file whose earlier entries could not be read.
    std::uint64_t kept_ticket_ GUARDED_BY(mutex_) = 0;
    // The pending file of an earlier run has been looked at.
    bool pending_taken_ GUARDED_BY(mutex_) = false;
    // It was there, or this run wrote it: it goes once its entries are written.
    bool pending_exists_ GUARDED_BY(mutex_) = false;
    // It holds exactly the entries waiting now.
    bool pending_current_ GUARDED_BY(mutex_) = true;
};

// The journal entries in the text of a journal file, in file order; lines that are not JSON
// objects (a last line cut by a crash) are skipped.
std::vector<json> parse_journal_lines(const std::string& text);

// The days that have a journal file, newest first ("YYYY-MM-DD").
std::vector<std::string> journal_days(const std::filesystem::path& folder);

}  // namespace rr
