#pragma once

#include <filesystem>
#include <string>

// The names of the program's folders and of the files in the site directory: the one place that
// knows them. Paths resolved for one installation are in app_paths.h.

namespace rr {

// The site directory is <program folder>/_internal/roulette.
inline constexpr char kInternalFolder[] = "_internal";
inline constexpr char kSiteFolder[] = "roulette";

// The pages, the icon and the folders of the pages' own files, shipped with the program.
inline constexpr char kConsolePage[] = "user.html";
inline constexpr char kDisplayPage[] = "monitor.html";
inline constexpr char kEditorPage[] = "edittranslate.html";
inline constexpr char kIconFile[] = "chip.ico";
inline constexpr char kScriptsFolder[] = "js";
inline constexpr char kStylesFolder[] = "css";
inline constexpr char kDataFolder[] = "data";
inline constexpr char kFontsFolder[] = "fonts";

// The table's files: the table data file, the dictionaries, the journal beside the table file
// and the remote window's page, which the program writes at every start.
inline constexpr char kTableFile[] = "velmoran.json";
inline constexpr char kDictionariesFolder[] = "languages";
inline constexpr char kDictionaryExtension[] = ".json";
inline constexpr char kJournalFolder[] = "journal";
inline constexpr char kJournalDayExtension[] = ".jsonl";
// Journal entries still waiting for their day file, beside the journal folder.
inline constexpr char kJournalPendingFile[] = "journal-pending.jsonl";
inline constexpr char kLauncherPage[] = "launcher.html";

// The single-instance lock, in the folder of the table's files (app_paths.h: table_dir).
inline constexpr char kInstanceLockFile[] = "roulette-remote.lock";
// Written and removed at start to check that a table folder named by IT can be written.
inline constexpr char kWriteCheckFile[] = "roulette-remote.write-check";

// The journal folder of a table data file: beside it.
inline std::filesystem::path journal_folder_of(const std::filesystem::path& table_file) {
    return table_file.parent_path() / kJournalFolder;
}

// The file that holds a journal's pending entries: beside its folder.
inline std::filesystem::path journal_pending_file_of(const std::filesystem::path& journal_folder) {
    return journal_folder.parent_path() / kJournalPendingFile;
}

// The day file of `day` (YYYY-MM-DD) in a journal folder.
inline std::filesystem::path journal_day_file(const std::filesystem::path& journal_folder,
                                              const std::string& day) {
    return journal_folder / (day + kJournalDayExtension);
}

}  // namespace rr
