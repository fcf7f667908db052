#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "site_state/table_journal.h"
#include "storage/safe_file.h"
#include "storage/sha256.h"

namespace rr {

// Where the chain of the day files breaks: walking the days oldest first, every entry line must
// carry the SHA-256 of the entry line before it as "prev" (the first of all none). Lines that
// are no entry and byte-for-byte repeats are skipped, as a reader skips them. Answers "day:n"
// of the first entry whose link does not match (n counts the day's entry lines from 0), or "".
inline std::string first_break(const std::filesystem::path& folder) {
    std::vector<std::string> days = journal_days(folder);
    std::optional<std::string> before;
    for (auto day = days.rbegin(); day != days.rend(); ++day) {
        const std::string text = read_whole_file(folder / (*day + ".jsonl")).value();
        size_t index = 0;
        std::string last_line;
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            start = end + 1;
            const std::vector<json> entry = parse_journal_lines(line);
            if (entry.empty() || line == last_line) continue;
            last_line = line;
            const json prev = entry[0].value("prev", json(nullptr));
            if (prev != (before ? json(*before) : json(nullptr)))
                return *day + ":" + std::to_string(index);
            before = sha256_hex(line);
            ++index;
        }
    }
    return "";
}

}  // namespace rr
