#pragma once

#include <array>
#include <string_view>

#include "text/json_text.h"

namespace rr {

// A language in which the table can be shown; its name is given in Persian.
struct LanguageMeta {
    std::string_view key, name, dir, lang;
};

// The seven display languages, in the order the operator console lists them.
extern const std::array<LanguageMeta, 7> LANGUAGES_META;

// The keys of LANGUAGES_META in its order: a display language is valid exactly when it is one.
extern const std::array<std::string_view, 7> ALLOWED_LANGS;

// A language whose dictionary file the translation editor may change; its name is given in that
// language. English is built in and has no dictionary file.
struct EditLanguage {
    std::string_view key, name, file, dir, lang;
};

extern const std::array<EditLanguage, 6> EDIT_LANGUAGES;

// The catalogue entry for `key`, or nullptr when it is not a key of that catalogue.
const LanguageMeta* find_display_language(std::string_view key);
const EditLanguage* find_edit_language(std::string_view key);

// The catalogues as JSON objects from key to {"name", "dir", "lang"}, in catalogue order.
json display_languages_json();
json edit_languages_json();

}  // namespace rr
