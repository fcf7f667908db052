#include "table/user_api.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>

#include "site_state/table_file.h"
#include "site_state/table_journal.h"
#include "storage/utf8_path.h"
#include "table/console_labels.h"
#include "table/whole_number.h"
#include "text/text_cleaning.h"
#include "translations/language_catalogue.h"

namespace rr {

namespace {

json success() {
    return json{{"status", "success"}};
}

json error_reply(const std::string& message) {
    return json{{"status", "error"}, {"message", message}};
}

// Writes to the journal that a load kept the table file aside.
void journal_kept_aside(const TableLoad& load, Site& site, std::optional<int> screen) {
    if (load.kept_aside)
        site.journal().record(
            json{{"change", "kept_aside"}, {"file", utf8_from_path(load.kept_aside->filename())}},
            screen);
}

// Runs one load, change and save of the table file, with the change's journal entry written
// ahead of the save while the table file is locked. `change` edits the loaded state, describes
// the change in its journal entry and answers the success reply. A file that could not be read,
// a change that failed or a save that failed turns into an error reply, so the croupier never
// sees success for a change not made; the journal then says the change was not saved. The
// journal never changes the reply: an entry it cannot take waits and the console shows that.
template <typename Change>
json change_table(Site& site, std::optional<int> screen, Change&& change) {
    json entry = json::object();
    json reply;
    std::optional<std::uint64_t> ticket;
    const Status status = site.table_file().change(
        [&](TableLoad& load) -> Status {
            journal_kept_aside(load, site, screen);
            Result<json> answer = change(load.data, entry);
            if (!answer.ok()) return answer.status();
            reply = std::move(answer).value();
            return {};
        },
        {.record = [&] { ticket = site.journal().record(entry, screen); },
         .not_saved =
             [&](const std::string& reason) {
                 if (ticket) site.journal().withdraw(*ticket, reason);
             }});
    return status.ok() ? reply : error_reply(status.message());
}

// Answers any failure of an operation as an error reply carrying its text.
template <typename Operation>
json guarded(Operation&& operation) {
    try {
        return operation();
    } catch (const std::exception& e) {
        return error_reply(e.what());
    }
}

int64_t current_unix_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The language argument of update_table_settings: a text trimmed of white space; null, false,
// zero and empty containers count as empty; any other value is refused.
std::string language_argument(const json& value) {
    if (value.is_string()) return trim_white_space(value.get<std::string>());
    const bool falsy = value.is_null() || (value.is_boolean() && !value.get<bool>()) ||
                       (value.is_number() && value.get<double>() == 0.0) ||
                       ((value.is_array() || value.is_object()) && value.empty());
    if (falsy) return "";
    throw std::invalid_argument("Language must be text, not " + value.dump());
}

}  // namespace

UserApi::UserApi(Site& site, std::optional<int> screen)
    : site_(site),
      screen_(screen),
      operations_({
          {"get_initial_data", 0, 0, [this](const json&) { return get_initial_data(); }},
          {"submit_spin", 1, 1,
           [this](const json& a) {
               return a.size() > 1 ? submit_spin(a[0], a[1]) : submit_spin(a[0]);
           }},
          {"clear_history", 0, 0, [this](const json&) { return clear_history(); }},
          {"delete_spin", 1, 0, [this](const json& a) { return delete_spin(a[0]); }},
          {"set_level", 1, 0, [this](const json& a) { return set_level(a[0]); }},
          {"save_message", 1, 0, [this](const json& a) { return save_message(a[0]); }},
          {"update_table_settings", 2, 0,
           [this](const json& a) { return update_table_settings(a[0], a[1]); }},
          {"journal_days", 0, 0, [this](const json&) { return journal_days(); }},
          {"journal_health", 0, 0, [this](const json&) { return journal_health(); }},
      }) {}

HostObject UserApi::host_object() const {
    return operations_.host_object();
}

json UserApi::get_initial_data() const {
    // A file that cannot be read now, or a load that fails in any other way, shows the defaults.
    json state = get_default_data();
    try {
        const Result<TableLoad> load = site_.table_file().load(
            [&](const TableLoad& loaded) { journal_kept_aside(loaded, site_, screen_); });
        if (load.ok()) state = load.value().data;
    } catch (const std::exception&) {
    }

    const json& stored_language = state.at("UserLanguage");
    const LanguageMeta* language = nullptr;
    if (stored_language.is_string())
        language = find_display_language(stored_language.get<std::string>());
    if (!language) language = find_display_language("english");

    const json dictionary = site_.dictionaries().load(std::string(language->key)).dictionary;
    json labels = json::object();
    for (const ConsoleLabel& label : kConsoleLabels) {
        const std::string key(label.dictionary_key);
        labels[std::string(label.member)] =
            dictionary.contains(key) ? dictionary[key] : json(std::string(label.english));
    }

    json reply = success();
    reply["user_name"] = state.at("UserName");
    reply["user_language"] = language->key;
    reply["message"] = state.at("Message");
    reply["history"] = state.at("Data");
    reply["level_wheel"] = state.at("LevelWheel");
    reply["lang_code"] = language->lang;
    reply["lang_dir"] = language->dir;
    reply["languages"] = display_languages_json();
    reply["lang_dict"] = std::move(labels);
    reply["red_numbers"] = kRedNumbers;
    return reply;
}

json UserApi::submit_spin(const json& number, const json& token) const {
    return guarded([&] {
        const int64_t winning = to_whole_number(number);
        std::string cleaned = sanitize_string(token);
        if (cleaned.empty()) cleaned = "0";
        return change_table(site_, screen_, [&](json& state, json& entry) {
            json history = json::array();
            history.push_back(json{
                {"number", winning}, {"token", cleaned}, {"timestamp", current_unix_seconds()}});
            entry["change"] = "round";
            for (const auto& [name, value] : history[0].items()) entry[name] = value;
            for (const json& record : state["Data"]) {
                if (history.size() == kMaxHistoryRecords) break;
                history.push_back(record);
            }
            state["Data"] = history;
            state["LevelWheel"] = WheelLevel::winning_number;
            json reply = success();
            reply["history"] = std::move(history);
            return reply;
        });
    });
}

json UserApi::clear_history() const {
    return guarded([&] {
        return change_table(site_, screen_, [](json& state, json& entry) {
            entry["change"] = "clear";
            entry["removed"] = state["Data"];
            state["Data"] = json::array();
            return success();
        });
    });
}

json UserApi::delete_spin(const json& timestamp) const {
    return guarded([&] {
        const int64_t doomed = to_whole_number(timestamp);
        return change_table(site_, screen_, [&](json& state, json& entry) -> Result<json> {
            json kept = json::array();
            json removed = json::array();
            for (const json& record : state["Data"]) {
                if (!record.is_object())
                    return Status::invalid_argument("A round record is not an object: " +
                                                    record.dump());
                const json stamp = record.contains("timestamp") ? record["timestamp"] : json(0);
                (to_whole_number(stamp) != doomed ? kept : removed).push_back(record);
            }
            state["Data"] = kept;
            entry["change"] = "delete";
            entry["timestamp"] = doomed;
            entry["removed"] = std::move(removed);
            json reply = success();
            reply["history"] = std::move(kept);
            return reply;
        });
    });
}

json UserApi::set_level(const json& level) const {
    return guarded([&] {
        const int64_t wanted = to_whole_number(level);
        if (wanted != static_cast<int64_t>(WheelLevel::place_bets) &&
            wanted != static_cast<int64_t>(WheelLevel::no_more_bets))
            return error_reply("Invalid level.");
        return change_table(site_, screen_, [&](json& state, json& entry) {
            state["LevelWheel"] = wanted;
            entry["change"] = "level";
            entry["level"] = wanted;
            return success();
        });
    });
}

json UserApi::save_message(const json& message) const {
    return guarded([&] {
        return change_table(site_, screen_, [&](json& state, json& entry) {
            state["Message"] = message.is_null() ? json("") : message;
            entry["change"] = "message";
            entry["message"] = state["Message"];
            return success();
        });
    });
}

json UserApi::update_table_settings(const json& user_name, const json& user_lang) const {
    return guarded([&] {
        const std::string name = sanitize_string(user_name);
        const std::string language = language_argument(user_lang);
        if (name.empty()) return error_reply("Table name cannot be empty.");
        if (!find_display_language(language)) return error_reply("Invalid language.");
        return change_table(site_, screen_, [&](json& state, json& entry) {
            state["UserName"] = name;
            state["UserLanguage"] = language;
            entry["change"] = "settings";
            entry["name"] = name;
            entry["language"] = language;
            json reply = success();
            reply["user_name"] = name;
            reply["user_lang"] = language;
            return reply;
        });
    });
}

json UserApi::journal_days() const {
    json reply = success();
    reply["days"] = rr::journal_days(site_.journal().folder());
    return reply;
}

json UserApi::journal_health() const {
    const TableJournal::Health health = site_.journal().health();
    json reply = success();
    reply["writing"] = health.writing;
    reply["problem"] = health.problem;
    reply["waiting"] = health.waiting;
    return reply;
}

}  // namespace rr
