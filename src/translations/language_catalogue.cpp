#include "translations/language_catalogue.h"

#include <algorithm>

namespace rr {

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
    return find_by_key(kLanguagesMeta, key);
}

const EditLanguage* find_edit_language(std::string_view key) {
    return find_by_key(kEditLanguages, key);
}

json display_languages_json() {
    return catalogue_json(kLanguagesMeta);
}

json edit_languages_json() {
    return catalogue_json(kEditLanguages);
}

}  // namespace rr
