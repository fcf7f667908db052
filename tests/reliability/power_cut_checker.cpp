// Loads site folders as the program does at its start, for the power-cut test: reads one folder
// path per line from standard input and answers, per folder, one line of JSON with what the
// program's own loaders make of it:
//
//   {"table": the loaded table state or null, "table_problem": text, "kept_aside": bool,
//    "dictionaries": {key: {"file": "missing" | "loads" | "broken", "data": the loaded object}},
//    "journal": [every entry of the day files, oldest day first, in file order],
//    "journal_writing": bool, "journal_problem": text, "pending": [entries still pending]}
//
// The start steps come first, as in main: temporary files of ended processes removed, entries an
// earlier run left pending written to the journal. Each folder is changed by its load.

#include <algorithm>
#include <iostream>
#include <string>

#include "site_state/site.h"
#include "storage/safe_file.h"
#include "storage/stale_temp_files.h"
#include "translations/language_catalogue.h"

namespace fs = std::filesystem;

namespace {

rr::json journal_text_entries(const fs::path& file) {
    const rr::Result<std::string> read = rr::read_whole_file(file);
    rr::json entries = rr::json::array();
    if (read.ok())
        for (rr::json& entry : rr::parse_journal_lines(read.value())) entries.push_back(entry);
    return entries;
}

std::string dictionary_file_state(const fs::path& file) {
    const rr::Result<std::string> read = rr::read_whole_file(file);
    if (read.status().code() == rr::Status::Code::not_found) return "missing";
    try {
        if (read.ok() && rr::parse_json_text(read.value()).is_object()) return "loads";
    } catch (const rr::json::exception&) {
    }
    return "broken";
}

rr::json load_site(const fs::path& folder) {
    rr::AppPaths paths;
    paths.site_dir = folder;
    paths.table_dir = folder;
    paths.json_file = folder / "velmoran.json";
    paths.languages_dir = folder / "languages";
    rr::Site site(paths);
    for (const fs::path& dir : {paths.table_dir, paths.languages_dir})
        rr::remove_stale_temp_files(dir);
    const rr::TableJournal::Health health = site.journal().health();

    rr::json answer = rr::json::object();
    const rr::Result<rr::TableLoad> table = site.table_file().load();
    answer["table"] = table.ok() ? table.value().data : rr::json(nullptr);
    answer["table_problem"] = table.ok() ? "" : table.status().message();
    answer["kept_aside"] = table.ok() && table.value().kept_aside.has_value();

    rr::json dictionaries = rr::json::object();
    for (const rr::EditLanguage& language : rr::kEditLanguages) {
        const std::string key(language.key);
        dictionaries[key] = {
            {"file", dictionary_file_state(paths.languages_dir / fs::path(language.file))},
            {"data", site.dictionaries().load(key).dictionary}};
    }
    answer["dictionaries"] = std::move(dictionaries);

    rr::json journal = rr::json::array();
    std::vector<std::string> days = rr::journal_days(site.journal().folder());
    std::reverse(days.begin(), days.end());
    for (const std::string& day : days)
        for (rr::json& entry : journal_text_entries(site.journal().folder() / (day + ".jsonl")))
            journal.push_back(std::move(entry));
    answer["journal"] = std::move(journal);
    answer["journal_writing"] = health.writing;
    answer["journal_problem"] = health.problem;
    answer["pending"] = journal_text_entries(folder / "journal-pending.jsonl");
    return answer;
}

}  // namespace

int main() {
    std::string folder;
    while (std::getline(std::cin, folder)) {
        rr::json answer;
        try {
            answer = load_site(folder);
        } catch (const std::exception& e) {
            answer = {{"exception", e.what()}};
        }
        std::cout << answer.dump(-1, ' ', false, rr::json::error_handler_t::replace) << std::endl;
    }
    return 0;
}
