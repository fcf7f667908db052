#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "storage/app_paths.h"
#include "storage/json_text.h"
#include "storage/operation_table.h"

namespace rr {

// The translation editor page's host object. It holds no state but where the dictionary files
// live: every call starts from what is on disk, so several editor windows can each have one.
class EditTranslateApi {
  public:
    explicit EditTranslateApi(const AppPaths& paths);

    // Exactly the operations a page may call.
    static std::vector<std::string> operation_names();

    // Calls an operation by name with a JSON array of arguments. Throws CallError for an unknown
    // name or a wrong number of arguments.
    json call(const std::string& op, const json& args) const;

    // {"status": "success", "languages": {key: {"name", "dir", "lang"}, ...}}.
    json get_languages() const;

    // The editor's texts and the dictionary of `lang_key`; Persian for a key that is not editable.
    json get_editor_data(const std::string& lang_key = "persian") const;

    // Saves the cleaned `translations` as the whole dictionary of `lang_key`.
    json save_translations(const json& lang_key, const json& translations) const;

  private:
    // The call-by-name table; `api` may be null when only the names are wanted.
    static OperationTable operations(const EditTranslateApi* api);

    std::filesystem::path languages_dir_;
};

}  // namespace rr
