#include "site_state/table_journal.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <map>
#include <system_error>

#include "storage/append_file.h"
#include "storage/durable_folders.h"
#include "storage/safe_file.h"
#include "storage/sha256.h"
#include "storage/site_layout.h"
#include "storage/utf8_path.h"

namespace fs = std::filesystem;

namespace rr {

namespace {

// Enough to hold the last entry of a day file, whatever it removed.
constexpr std::size_t kTailBytes = 64 * 1024;

// How a waiting entry's line begins: its sequence number is given when it is written.
constexpr std::string_view kNoSequence = "{\"seq\":null";

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto year_of_era = static_cast<unsigned>(year - era * 400);
    const unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

struct LocalTime {
    std::string day;   // YYYY-MM-DD
    std::string text;  // YYYY-MM-DDTHH:MM:SS.mmm+HH:MM
};

// The local calendar day and time of `now` in the zone in force (the system's, or TZ's), with
// the offset that zone has at that moment, so that a time repeated when the clocks go back reads
// apart from the first.
LocalTime local_time_of(std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    // The offset is what the local calendar time is ahead of UTC.
    const std::int64_t as_if_utc =
        days_from_civil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                        static_cast<unsigned>(local.tm_mday)) *
            86400 +
        local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    const std::int64_t offset_minutes = (as_if_utc - static_cast<std::int64_t>(seconds)) / 60;
    const std::int64_t offset = offset_minutes < 0 ? -offset_minutes : offset_minutes;

    char day[48];
    std::snprintf(day, sizeof day, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    char text[112];
    std::snprintf(text, sizeof text, "%sT%02d:%02d:%02d.%03d%c%02d:%02d", day, local.tm_hour,
                  local.tm_min, local.tm_sec, static_cast<int>(millis),
                  offset_minutes < 0 ? '-' : '+', static_cast<int>(offset / 60),
                  static_cast<int>(offset % 60));
    return {day, text};
}

bool is_day_name(const std::string& name) {
    if (name.size() != 10 || name[4] != '-' || name[7] != '-') return false;
    for (const size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

// The highest sequence number in a journal text, if it holds one.
std::optional<std::int64_t> last_sequence_in(const std::string& text) {
    std::optional<std::int64_t> highest;
    for (const json& entry : parse_journal_lines(text)) {
        const auto found = entry.find("seq");
        if (found != entry.end() && found->is_number_integer())
            highest = std::max(highest.value_or(0), found->get<std::int64_t>());
    }
    return highest;
}

}  // namespace

std::vector<json> parse_journal_lines(const std::string& text) {
    std::vector<json> entries;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        try {
            json entry = json::parse(text.begin() + static_cast<std::ptrdiff_t>(start),
                                     text.begin() + static_cast<std::ptrdiff_t>(end));
            if (entry.is_object()) entries.push_back(std::move(entry));
        } catch (const json::exception&) {
            // A line cut by a crash, or one that was never an entry.
        }
        start = end + 1;
    }
    return entries;
}

std::vector<std::string> journal_days(const fs::path& folder) {
    std::vector<std::string> days;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path name = it->path().filename();
        if (name.extension() != kJournalDayExtension) continue;
        const auto day = utf8_name_of(name.stem());
        if (day && is_day_name(*day)) days.push_back(*day);
    }
    std::sort(days.rbegin(), days.rend());
    return days;
}

TableJournal::TableJournal(fs::path folder, SaveListeners& listeners, Clock clock)
    : folder_(std::move(folder)), listeners_(listeners), clock_(std::move(clock)) {}

namespace {

// The text of an entry line from its first member on, "seq", "prev" and the closing brace left
// out: what tells an entry apart whatever number and link it was given.
std::string_view entry_body(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    const size_t comma = line.find(',');
    if (comma == std::string_view::npos || line.back() != '}') return {};
    line = line.substr(comma, line.size() - comma - 1);
    constexpr std::string_view kLink = ",\"prev\":\"";
    constexpr size_t kLinkSize = kLink.size() + 64 + 1;
    if (line.size() >= kLinkSize && line.substr(line.size() - kLinkSize, kLink.size()) == kLink &&
        line.back() == '"')
        line.remove_suffix(kLinkSize);
    return line;
}

// The last line of `text` that is an entry (a whole JSON object), without its line end. A tail
// cut from a longer file may begin in the middle of a line: that first piece is no candidate.
std::optional<std::string_view> last_entry_line(std::string_view text, bool starts_cut) {
    size_t end = text.size();
    while (end > 0) {
        const size_t newline = end == 0 ? std::string_view::npos : text.rfind('\n', end - 1);
        const size_t start = newline == std::string_view::npos ? 0 : newline + 1;
        if (start == 0 && starts_cut) break;
        const std::string_view line = text.substr(start, end - start);
        if (!line.empty() && !parse_journal_lines(std::string(line)).empty()) return line;
        if (start == 0) break;
        end = start - 1;
    }
    return std::nullopt;
}

// The hash of the last entry line of a day file; none when the file is missing or holds no
// entry.
Result<std::optional<std::string>> last_entry_hash(const fs::path& file) {
    Result<std::string> read = read_file_tail(file, kTailBytes);
    if (read.status().code() == Status::Code::not_found) return std::optional<std::string>();
    bool cut = read.ok() && read.value().size() == kTailBytes;
    std::optional<std::string_view> line;
    if (read.ok()) line = last_entry_line(read.value(), cut);
    if (read.ok() && !line && cut) {
        read = read_whole_file(file);
        if (read.ok()) line = last_entry_line(read.value(), false);
    }
    if (!read.ok())
        return Status::io_error("cannot read " + utf8_from_path(file.filename()) +
                                " for the hash of its last entry");
    if (!line) return std::optional<std::string>();
    return std::optional<std::string>(sha256_hex(*line));
}

}  // namespace

fs::path TableJournal::pending_file() const {
    return journal_pending_file_of(folder_);
}

// Puts the entries an earlier run left pending in front of those waiting now, leaving out any
// that already stand in its day file (that run ended between writing them and removing the
// file). The file itself goes once they are all written.
void TableJournal::take_pending() {
    const Result<std::string> read = read_whole_file(pending_file());
    if (read.status().code() == Status::Code::not_found) {
        pending_taken_ = true;
        return;
    }
    if (!read.ok()) {
        problem_ = "cannot read " + utf8_name_of(pending_file().filename()).value_or("") + ": " +
                   read.status().reason();
        return;
    }
    pending_exists_ = true;
    std::deque<Waiting> pending;
    std::map<std::string, std::string> day_tails;
    for (const json& entry : parse_journal_lines(read.value())) {
        const auto time = entry.find("time");
        if (time == entry.end() || !time->is_string() || time->get<std::string>().size() < 10)
            continue;
        const std::string day = time->get<std::string>().substr(0, 10);
        if (!is_day_name(day)) continue;
        json waiting = entry;
        waiting.erase("prev");
        std::string line = waiting.dump(-1, ' ', false, json::error_handler_t::replace);
        line = std::string(kNoSequence) + line.substr(line.find(','));
        auto tail = day_tails.find(day);
        if (tail == day_tails.end()) {
            Result<std::string> text = read_file_tail(journal_day_file(folder_, day), kTailBytes);
            tail = day_tails.emplace(day, text.ok() ? std::move(text).value() : "").first;
        }
        bool written = false;
        for (size_t start = 0; start < tail->second.size() && !written;) {
            size_t end = tail->second.find('\n', start);
            if (end == std::string::npos) end = tail->second.size();
            written = entry_body(std::string_view(tail->second).substr(start, end - start)) ==
                      entry_body(line);
            start = end + 1;
        }
        if (!written) pending.push_back({day, std::move(line), 0});
    }
    waiting_.insert(waiting_.begin(), pending.begin(), pending.end());
    pending_taken_ = true;
}

// Reads the last entries of every day file for the highest sequence number given so far; the
// whole file only when its tail holds none.
Status TableJournal::find_last_sequence() {
    std::int64_t highest = 0;
    for (const std::string& day : journal_days(folder_)) {
        const fs::path file = journal_day_file(folder_, day);
        Result<std::string> read = read_file_tail(file, kTailBytes);
        std::optional<std::int64_t> last;
        if (read.ok()) last = last_sequence_in(read.value());
        if (read.ok() && !last && read.value().size() == kTailBytes) {
            read = read_whole_file(file);
            if (read.ok()) last = last_sequence_in(read.value());
        }
        if (read.status().code() == Status::Code::io_error)
            return Status::io_error("cannot read " + utf8_from_path(file.filename()) +
                                    " for its sequence numbers");
        highest = std::max(highest, last.value_or(0));
    }
    last_sequence_ = highest;
    return {};
}

std::uint64_t TableJournal::record(const json& change, std::optional<int> screen) {
    MutexLock lock(mutex_);
    const LocalTime now = local_time_of(clock_());
    // The sequence number is given when the entry is written, so it follows the file's order.
    json entry = json::object();
    entry["seq"] = nullptr;
    entry["time"] = now.text;
    entry["screen"] = screen ? json(*screen) : json(nullptr);
    for (const auto& [name, value] : change.items()) entry[name] = value;
    return enqueue(now.day, entry.dump(-1, ' ', false, json::error_handler_t::replace));
}

std::uint64_t TableJournal::enqueue(std::string day, std::string line) {
    const std::uint64_t ticket = next_ticket_++;
    waiting_.push_back({std::move(day), std::move(line), ticket});
    pending_current_ = false;
    write_waiting();
    // A written entry told the listeners as it was appended; one that waits is kept durably at
    // once, and is news as well, for the consoles that show the journal's state.
    if (!waiting_.empty()) {
        keep_pending();
        listeners_.tell(folder_);
    }
    return ticket;
}

void TableJournal::withdraw(std::uint64_t ticket, const std::string& reason) {
    MutexLock lock(mutex_);
    const auto waiting = std::find_if(waiting_.begin(), waiting_.end(),
                                      [&](const Waiting& entry) { return entry.ticket == ticket; });
    if (waiting != waiting_.end()) {
        waiting_.erase(waiting);
        pending_current_ = false;
        keep_pending();
        return;
    }
    if (ticket != last_written_ticket_ || !last_sequence_) return;
    const json withdrawn = parse_journal_lines(last_written_line_).at(0);
    json entry = json::object();
    entry["seq"] = nullptr;
    entry["time"] = local_time_of(clock_()).text;
    entry["screen"] = withdrawn.value("screen", json(nullptr));
    entry["change"] = "not_saved";
    entry["entry"] = *last_sequence_;
    entry["reason"] = reason;
    (void)enqueue(entry["time"].get<std::string>().substr(0, 10),
                  entry.dump(-1, ' ', false, json::error_handler_t::replace));
}

// Never throws: an entry that cannot be written for any reason waits.
void TableJournal::write_waiting() {
    try {
        write_waiting_now();
    } catch (const std::exception& e) {
        problem_ = e.what();
    }
}

// The link of an entry for `day`: the hash of the line written last when it went to the same
// day file, which is what the chain needs while the clock runs forward; otherwise read from the
// files, the day's own last entry or else the last of the newest earlier day's.
Result<std::optional<std::string>> TableJournal::link_before(const std::string& day) {
    if (last_link_ && last_link_->day == day) return std::optional<std::string>(last_link_->hash);
    for (const std::string& other : journal_days(folder_)) {
        if (other > day) continue;
        Result<std::optional<std::string>> hash = last_entry_hash(journal_day_file(folder_, other));
        if (!hash.ok() || hash.value()) return hash;
    }
    return std::optional<std::string>();
}

void TableJournal::write_waiting_now() {
    if (!pending_taken_) {
        take_pending();
        if (!pending_taken_) return;
    }
    if (Status made = create_folders_durably(folder_); !made.ok()) {
        problem_ = "cannot create " + utf8_name_of(folder_).value_or("the journal folder") + ": " +
                   made.reason();
        return;
    }
    std::error_code error;
    if (!last_sequence_) {
        if (Status found = find_last_sequence(); !found.ok()) {
            problem_ = found.reason();
            return;
        }
    }
    while (!waiting_.empty()) {
        Waiting& next = waiting_.front();
        const Result<std::optional<std::string>> link = link_before(next.day);
        if (!link.ok()) {
            problem_ = link.status().reason();
            return;
        }
        // Filled in only now: "seq":null is the text's first member, "prev" its last.
        std::string line = "{\"seq\":" + std::to_string(*last_sequence_ + 1) +
                           next.line.substr(kNoSequence.size());
        if (link.value()) {
            line.pop_back();
            line += ",\"prev\":\"" + *link.value() + "\"}";
        }
        Link written{next.day, sha256_hex(line)};
        const fs::path day_file = journal_day_file(folder_, next.day);
        if (Status appended = append_line_durably(day_file, line); !appended.ok()) {
            problem_ = appended.reason();
            return;
        }
        listeners_.tell(day_file);
        ++*last_sequence_;
        last_link_ = std::move(written);
        last_written_ticket_ = next.ticket;
        last_written_line_ = std::move(line);
        waiting_.pop_front();
        pending_current_ = false;
    }
    problem_.clear();
    keep_pending();
}

// Keeps the entries waiting now in the pending file, durably, and removes the file once none
// waits, so that a power cut loses no entry that could not be written.
void TableJournal::keep_pending() {
    if (pending_current_) return;
    std::error_code error;
    if (waiting_.empty()) {
        if (pending_exists_ && !fs::remove(pending_file(), error) && error) return;
        pending_exists_ = false;
        pending_current_ = true;
        return;
    }
    if (pending_taken_) {
        // Replaced whole: the entries taken from it at the start are among those waiting.
        std::string text;
        for (const Waiting& entry : waiting_) text += entry.line + '\n';
        if (write_whole_file_atomically(pending_file(), text).ok()) {
            pending_exists_ = true;
            pending_current_ = true;
            listeners_.tell(pending_file());
        }
        return;
    }
    // Its earlier entries could not be read: the new ones are added after them.
    for (const Waiting& entry : waiting_) {
        if (entry.ticket <= kept_ticket_) continue;
        if (!append_line_durably(pending_file(), entry.line).ok()) return;
        kept_ticket_ = entry.ticket;
        listeners_.tell(pending_file());
    }
    pending_current_ = true;
}

void TableJournal::retry_waiting() {
    if (!waiting_.empty() || !pending_taken_) {
        write_waiting();
        keep_pending();
    }
}

TableJournal::Health TableJournal::health() {
    MutexLock lock(mutex_);
    retry_waiting();
    return {waiting_.empty(), problem_, waiting_.size()};
}

void TableJournal::write_kept_entries() {
    MutexLock lock(mutex_);
    retry_waiting();
}

void TableJournal::close() {
    MutexLock lock(mutex_);
    write_waiting();
    keep_pending();
}

}  // namespace rr
