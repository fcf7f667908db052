#include "translations/language_catalogue.h"

#include <algorithm>

namespace rr {

// The rows come from site/data/language-catalogue.json, which the pages read too. Defined
// constexpr so that other modules' static initialisers can rely on the tables; a table whose
// length differs from the declared one does not compile.
namespace {
constexpr LanguageMeta kDisplayLanguages[] = {
#include "data/display_languages.inc"
};
constexpr EditLanguage kEditLanguages[] = {
#include "data/edit_languages.inc"
};
}  // namespace

constexpr std::array<LanguageMeta, 7> LANGUAGES_META = std::to_array(kDisplayLanguages);

constexpr std::array<std::string_view, 7> ALLOWED_LANGS = [] {
    std::array<std::string_view, 7> keys{};
    std::transform(LANGUAGES_META.begin(), LANGUAGES_META.end(), keys.begin(),
                   [](const LanguageMeta& language) { return language.key; });
    return keys;
}();

constexpr std::array<EditLanguage, 6> EDIT_LANGUAGES = std::to_array(kEditLanguages);

namespace {

template <typename Entry, size_t N>
const Entry* find_by_key(const std::array<Entry, N>& catalogue, std::string_view key) {
    const auto found = std::find_if(catalogue.begin(), catalogue.end(),
                                    [key](const Entry& entry) { return entry.key == key; });
    return found == catalogue.end() ? nullptr : &*found;
}

template <typename Entry, size_t N>
json catalogue_json(const std::array<Entry, N>& catalogue) {
    json languages = json::object();
    for (const Entry& entry : catalogue) {
        languages[std::string(entry.key)] = {
            {"name", entry.name}, {"dir", entry.dir}, {"lang", entry.lang}};
    }
    return languages;
}

}  // namespace

const LanguageMeta* find_display_language(std::string_view key) {
    return find_by_key(LANGUAGES_META, key);
}

const EditLanguage* find_edit_language(std::string_view key) {
    return find_by_key(EDIT_LANGUAGES, key);
}

json display_languages_json() {
    return catalogue_json(LANGUAGES_META);
}

json edit_languages_json() {
    return catalogue_json(EDIT_LANGUAGES);
}

}  // namespace rr
