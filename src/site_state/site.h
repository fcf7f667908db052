#pragma once

#include "site_state/dictionary_files.h"
#include "site_state/table_file.h"
#include "site_state/table_journal.h"
#include "storage/app_paths.h"
#include "storage/save_listener.h"

namespace rr {

// What everyone working on one site directory shares: its paths, the table data file with its
// lock, the table's journal, the dictionary files with their locks and the listeners told of every
// save. `main` owns the program's one Site and hands it to the page APIs and the page server;
// two sites share no lock, journal or listener.
class Site {
  public:
    explicit Site(AppPaths paths);
    Site(const Site&) = delete;
    Site& operator=(const Site&) = delete;

    const AppPaths& paths() const { return paths_; }
    SaveListeners& listeners() { return listeners_; }
    TableFile& table_file() { return table_file_; }
    // The journal folder lies beside the table file (`journal/`).
    TableJournal& journal() { return journal_; }

    // The dictionaries lie in the languages directory.
    DictionaryFiles& dictionaries() { return dictionaries_; }

  private:
    const AppPaths paths_;
    SaveListeners listeners_;
    TableFile table_file_;
    TableJournal journal_;
    DictionaryFiles dictionaries_;
};

}  // namespace rr
