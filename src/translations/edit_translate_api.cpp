#include "translations/edit_translate_api.h"

#include <exception>

#include "text/text_cleaning.h"
#include "translations/editor_texts.h"
#include "translations/language_catalogue.h"

namespace rr {

namespace {

json error_reply(std::string_view message) {
    return {{"status", "error"}, {"message", message}};
}

// The dictionary as it is saved: names trimmed of white space, blank names dropped, null as "",
// other non-texts in their textual form. A name that repeats after trimming keeps its first
// place and takes the later value.
json clean_dictionary(const json& translations) {
    json clean = json::object();
    for (const auto& [name, value] : translations.items()) {
        std::string key = trim_white_space(name);
        if (key.empty()) continue;
        clean[key] = value.is_null() ? std::string() : text_form(value);
    }
    return clean;
}

}  // namespace

EditTranslateApi::EditTranslateApi(Site& site)
    : site_(site),
      operations_({
          {"get_languages", 0, 0, [this](const json&) { return get_languages(); }},
          {"get_editor_data", 0, 1,
           [this](const json& args) {
               if (args.empty()) return get_editor_data();
               // A non-text argument is no catalogue key, and "" is none either.
               return get_editor_data(args[0].is_string() ? args[0].get<std::string>() : "");
           }},
          {"save_translations", 2, 0,
           [this](const json& args) { return save_translations(args[0], args[1]); }},
      }) {}

HostObject EditTranslateApi::host_object() const {
    return operations_.host_object();
}

json EditTranslateApi::get_languages() const {
    return {{"status", "success"}, {"languages", edit_languages_json()}};
}

json EditTranslateApi::get_editor_data(const std::string& lang_key) {
    const EditLanguage* language = find_edit_language(lang_key);
    if (!language) language = find_edit_language("persian");
    const std::string key(language->key);
    const MutexLock guard(mutex_);
    DictionaryLoad load = site_.dictionaries().load(key);
    loaded_versions_[key] = load.version;
    return {{"status", "success"},
            {"lang_key", key},
            {"lang_code", language->lang},
            {"lang_dir", language->dir},
            {"ui", editor_texts_json(find_editor_texts(key)->ui)},
            {"translations", std::move(load.dictionary)},
            {"languages", edit_languages_json()}};
}

json EditTranslateApi::save_translations(const json& lang_key, const json& translations) {
    if (!lang_key.is_string() || !find_edit_language(lang_key.get<std::string>()))
        return error_reply("Invalid language.");
    if (!translations.is_object()) return error_reply("Invalid data.");

    const std::string key = lang_key.get<std::string>();
    const EditorTextSet& texts = *find_editor_texts(key);
    // Any failure of the save, not only a failed write, answers the language's error reply.
    try {
        json clean = clean_dictionary(translations);
        const MutexLock guard(mutex_);
        const auto loaded = loaded_versions_.find(key);
        const Result<FileVersion> saved = site_.dictionaries().save(
            key, clean,
            loaded == loaded_versions_.end() ? std::nullopt : std::optional(loaded->second));
        if (saved.status().code() == Status::Code::stale) return error_reply(texts.page.conflict);
        if (!saved.ok()) return error_reply(texts.ui.error);
        loaded_versions_[key] = saved.value();
        return {{"status", "success"},
                {"message", texts.ui.success},
                {"translations", std::move(clean)}};
    } catch (const std::exception&) {
        return error_reply(texts.ui.error);
    }
}

}  // namespace rr
