#pragma once

#include <map>
#include <string>

#include "base/mutex.h"
#include "page_calls/host_object.h"
#include "page_calls/operation_table.h"
#include "site_state/site.h"
#include "storage/file_version.h"
#include "text/json_text.h"

namespace rr {

// The translation editor page's host object. Every call starts from what is on disk, so several
// editor windows can each have one. It keeps one thing of its window's page: the version of each
// language's file as the page last loaded or saved it, so that a save over a file another window
// saved since is refused rather than losing that window's save.
class EditTranslateApi {
  public:
    explicit EditTranslateApi(Site& site);
    EditTranslateApi(const EditTranslateApi&) = delete;
    EditTranslateApi& operator=(const EditTranslateApi&) = delete;

    // The operations offered to the editor's page, callable by name with a JSON argument array.
    HostObject host_object() const;

    // {"status": "success", "languages": {key: {"name", "dir", "lang"}, ...}}.
    json get_languages() const;

    // The editor's texts and the dictionary of `lang_key`; Persian for a key that is not editable.
    json get_editor_data(const std::string& lang_key = "persian") EXCLUDES(mutex_);

    // Saves the cleaned `translations` as the whole dictionary of `lang_key`. When the file has
    // been saved since this object last loaded or saved that language, nothing is written and
    // the answer is the error reply whose message is the language's conflict question, the one
    // the page asks when it finds the newer file itself.
    json save_translations(const json& lang_key, const json& translations) EXCLUDES(mutex_);

  private:
    Site& site_;
    OperationTable operations_;
    // Held through each load and save, so that the version kept is the one of the last of them.
    Mutex mutex_;
    std::map<std::string, FileVersion> loaded_versions_ GUARDED_BY(mutex_);
};

}  // namespace rr
