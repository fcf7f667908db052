#pragma once

#include <vector>

#include "site_state/table_file.h"
#include "text/json_text.h"

// The table history as the journal alone tells it: each entry applied in order the way its
// operation changed the table file, the newest kMaxHistoryRecords rounds kept.
inline rr::json rebuild_history(const std::vector<rr::json>& entries) {
    rr::json history = rr::json::array();
    for (const rr::json& entry : entries) {
        const std::string change = entry.at("change").get<std::string>();
        if (change == "round") {
            history.insert(history.begin(), rr::json{{"number", entry.at("number")},
                                                     {"token", entry.at("token")},
                                                     {"timestamp", entry.at("timestamp")}});
        } else if (change == "delete") {
            rr::json kept = rr::json::array();
            for (const rr::json& record : history)
                if (record.at("timestamp") != entry.at("timestamp")) kept.push_back(record);
            history = kept;
        } else if (change == "clear" || change == "kept_aside") {
            history = rr::json::array();
        }
        if (history.size() > rr::kMaxHistoryRecords) history.erase(history.end() - 1);
    }
    return history;
}
