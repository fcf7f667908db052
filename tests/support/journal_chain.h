#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "site_state/table_journal.h"
#include "storage/safe_file.h"
#include "storage/sha256.h"

namespace rr {

// Where the chain of the day files breaks: walking the days oldest first, every entry line must
// carry the SHA-256 of the entry line before it as "prev" (the first of all none); a day's first
// entry, that of the last line of the newest earlier day file with a lower "seq" (lines with a
// higher one were written there later, after a clock set back). Lines that are no entry and
// byte-for-byte repeats are skipped, as a reader skips them. Answers "day:n" of the first entry
// whose link does not match (n counts the day's entry lines from 0), or "".
inline std::string first_break(const std::filesystem::path& folder) {
    std::vector<std::string> days = journal_days(folder);
    // The (seq, hash) of every line of the days walked, day by day.
    std::vector<std::vector<std::pair<json, std::string>>> walked;
    for (auto day = days.rbegin(); day != days.rend(); ++day) {
        const std::string text = read_whole_file(folder / (*day + ".jsonl")).value();
        std::vector<std::pair<json, std::string>> lines;
        std::string last_line;
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            start = end + 1;
            const std::vector<json> entry = parse_journal_lines(line);
            if (entry.empty() || line == last_line) continue;
            last_line = line;
            std::optional<std::string> before;
            if (!lines.empty()) before = lines.back().second;
            for (auto earlier = walked.rbegin(); !before && earlier != walked.rend(); ++earlier)
                for (auto other = earlier->rbegin(); !before && other != earlier->rend(); ++other)
                    if (other->first < entry[0]["seq"]) before = other->second;
            const json prev = entry[0].value("prev", json(nullptr));
            if (prev != (before ? json(*before) : json(nullptr)))
                return *day + ":" + std::to_string(lines.size());
            lines.emplace_back(entry[0]["seq"], sha256_hex(line));
        }
        walked.push_back(std::move(lines));
    }
    return "";
}

}  // namespace rr
