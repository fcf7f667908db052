#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include "text/json_text.h"

namespace rr {

// A language in which the table can be shown; its name is given in Persian.
struct LanguageMeta {
    std::string_view key, name, dir, lang;
};

// The catalogues come from site/data/language-catalogue.json, which the pages read too
// (cmake/data_table.cmake); their lengths are the data's. Constant, so that other modules' static
// initialisers can rely on them.

// The display languages, in the order the operator console lists them.
inline constexpr auto kLanguagesMeta = std::to_array<LanguageMeta>({
#include "data/display_languages.inc"
});

// The keys of kLanguagesMeta in its order: a display language is valid exactly when it is one.
inline constexpr auto kAllowedLangs = [] {
    std::array<std::string_view, kLanguagesMeta.size()> keys{};
    std::transform(kLanguagesMeta.begin(), kLanguagesMeta.end(), keys.begin(),
                   [](const LanguageMeta& language) { return language.key; });
    return keys;
}();

// A language whose dictionary file the translation editor may change; its name is given in that
// language. English is built in and has no dictionary file.
struct EditLanguage {
    std::string_view key, name, file, dir, lang;
};

inline constexpr auto kEditLanguages = std::to_array<EditLanguage>({
#include "data/edit_languages.inc"
});

// The catalogue entry for `key`, or nullptr when it is not a key of that catalogue.
const LanguageMeta* find_display_language(std::string_view key);
const EditLanguage* find_edit_language(std::string_view key);

// The catalogues as JSON objects from key to {"name", "dir", "lang"}, in catalogue order.
json display_languages_json();
json edit_languages_json();

}  // namespace rr
