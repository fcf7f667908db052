#include "table/console_labels.h"

namespace rr {

const std::array<ConsoleLabel, 24> CONSOLE_LABELS = {{
    {"empty", "no_history_recorded", "No data recorded yet."},
    {"errorPrefix", "server_error_prefix", "Server error: "},
    {"confirmClear", "confirm_delete", "Are you sure?"},
    {"deleteRoundLabel", "delete_round_label", "Delete"},
    {"confirmDeleteRound", "confirm_delete_round", "Delete this round? This cannot be undone."},
    {"messageSentSuccess", "message_sent_success", "Message sent successfully."},
    {"settingsSavedSuccess", "settings_saved_success", "Settings saved successfully."},
    {"yesLabel", "yes_label", "Yes"},
    {"noLabel", "no_label", "No"},
    {"okLabel", "ok_label", "OK"},
    {"start_button", "start_button", "START"},
    {"no_more_bet_button", "no_more_bet_button", "NO MORE BET"},
    {"max_token_label", "max_token_label", "Specify the maximum token for this round:"},
    {"max_token_placeholder", "max_token_placeholder", "e.g., 50,000"},
    {"instant_panel_subtitle", "instant_panel_subtitle", "Instant Roulette Table Results Panel"},
    {"clear_all_history", "clear_all_history", "\U0001F5D1\uFE0F Clear All Game History"},
    {"table_rounds_history", "table_rounds_history", "Table Rounds History:"},
    {"message_box_label", "message_box_label", "Send a message to the display:"},
    {"message_placeholder", "message_placeholder", "Type your message here..."},
    {"submit_message_button", "submit_message_button", "Submit"},
    {"casino_name_label", "casino_name_label", "Table / Casino Name:"},
    {"settings_language_label", "settings_language_label", "Display Language:"},
    {"submit_settings_button", "submit_settings_button", "Save Settings"},
    {"app_designer", "app_designer", "Application Designer: Korvanis"},
}};

}  // namespace rr
