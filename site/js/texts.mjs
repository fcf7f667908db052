// Every dictionary key the console and the display read, with its English text, and the
// display languages' codes and directions. The translation editor offers the keys a
// dictionary lacks from this list.
import { readSiteData } from './site-data.mjs';

const [labels, catalogue] = await Promise.all([
  readSiteData('console-labels.json'),
  readSiteData('language-catalogue.json'),
]);

// Display languages: key -> language code and direction (the host's catalogue).
const LANGUAGES = Object.freeze(
  Object.fromEntries(catalogue.display.map(({ key, lang, dir }) => [key, { lang, dir }])));

// A stored language key counts only when it is exactly one of the display languages.
function languageInForce(key) {
  return typeof key === 'string' && Object.hasOwn(LANGUAGES, key) ? key : 'english';
}

// The console's labels as its host answers them: { member, dictionary_key, english }, the reply
// member that carries each, the dictionary key that may translate it and its English text.
const CONSOLE_LABELS = Object.freeze(labels);

// The console's labels from a dictionary, as its host answers them (get_initial_data's
// "lang_dict"): each member takes the dictionary's value of its key when it has one, of any kind,
// else its English text.
function consoleLabels(dictionary) {
  return Object.fromEntries(CONSOLE_LABELS.map(({ member, dictionary_key: key, english }) => (
    [member, Object.hasOwn(dictionary, key) ? dictionary[key] : english])));
}

// Texts of the pages themselves, read from the dictionary files over HTTP.
const PAGE_TEXTS = Object.freeze({
  // Operator console, beyond the labels its host answers.
  console_round_title: 'New Round',
  console_winning_number_label: 'Winning number (0–36):',
  console_record_button: 'Record Round',
  console_invalid_number: 'Enter a whole number from 0 to 36.',
  console_invalid_token: 'Enter the maximum token as a whole number, e.g. 50,000.',
  console_table_state_label: 'Table state:',
  console_settings_title: 'Table Settings',
  console_history_number: 'Number',
  console_history_token: 'Max token',
  console_history_time: 'Time',
  console_close_button: 'Close',
  console_table_unreadable: 'The table file (velmoran.json) cannot be read. Nothing will be changed until it can be read again.',
  // The console's round journal view.
  journal_open_button: 'Journal',
  journal_unwritable: 'The round journal cannot be written. Changes wait in memory and are written as soon as it works again:',
  journal_title: 'Round Journal',
  journal_day_label: 'Day:',
  journal_filter_label: 'Number:',
  journal_back_button: 'Back to the console',
  journal_column_seq: 'No.',
  journal_column_screen: 'Screen',
  journal_column_change: 'Change',
  journal_column_details: 'Details',
  journal_empty: 'No entries for this day.',
  journal_deletions: 'Deletions',
  journal_clears: 'Clears',
  journal_change_round: 'Round recorded',
  journal_change_delete: 'Round deleted',
  journal_change_clear: 'History cleared',
  journal_change_level: 'Level',
  journal_change_message: 'Message',
  journal_change_settings: 'Table settings',
  journal_change_kept_aside: 'Table file kept aside as corrupt',
  journal_change_not_saved: 'Change not saved',
  journal_marked_deleted: 'deleted',
  journal_marked_cleared: 'cleared',
  journal_marked_not_saved: 'not saved',
  journal_export_from: 'Export from:',
  journal_export_to: 'to:',
  journal_export_button: 'Export CSV',
  journal_exported: 'Saved to: ',
  journal_export_failed: 'The export could not be saved.',
  journal_chain_intact: 'chain intact',
  journal_chain_intact_hint: 'Every entry of this day follows the one before it, the first one the last entry of the day before.',
  journal_chain_broken: 'chain broken at No.',
  journal_chain_break_mark: 'chain broken',
  journal_chain_break_hint: 'This entry does not follow the one before it: one of them was changed, or an entry between them removed or inserted.',
  journal_chain_none: 'no chain',
  journal_chain_none_hint: 'This day was written before entries were chained: later edits cannot be seen.',
  journal_seal: 'Seal:',
  journal_clock_back: 'clock set back',
  journal_clock_back_hint: 'The time of this entry is earlier than that of the entry before it.',
  // Wheel levels, shown by the console and the display.
  state_waiting: 'Waiting for the next round',
  state_place_bets: 'Place your bets',
  state_no_more_bets: 'No more bets',
  state_winning_number: 'Winning number',
  // Table display.
  monitor_last_results: 'Last Results',
  monitor_no_results: 'No results yet',
  monitor_max_token: 'Maximum Token',
  monitor_hot_numbers: 'Hot Numbers',
  monitor_cold_numbers: 'Cold Numbers',
  monitor_statistics: 'Statistics',
  monitor_rounds: 'Rounds',
  monitor_red: 'Red',
  monitor_black: 'Black',
  monitor_zero: 'Zero',
  monitor_odd: 'Odd',
  monitor_even: 'Even',
  monitor_low: '1 to 18',
  monitor_high: '19 to 36',
  monitor_dozen_1: '1st 12',
  monitor_dozen_2: '2nd 12',
  monitor_dozen_3: '3rd 12',
  monitor_column_1: 'Column 1',
  monitor_column_2: 'Column 2',
  monitor_column_3: 'Column 3',
  // The console's wheel statistics.
  wheel_stats_open_button: 'Is the wheel fair?',
  wheel_stats_title: 'Wheel Statistics',
  wheel_stats_range_label: 'Rounds:',
  wheel_stats_range_last100: 'Last 100 rounds',
  wheel_stats_range_last500: 'Last 500 rounds',
  wheel_stats_range_last1000: 'Last 1,000 rounds',
  wheel_stats_range_day: 'One day',
  wheel_stats_range_all: 'Everything',
  wheel_stats_export_button: 'Export counts (CSV)',
  wheel_stats_back_button: 'Back to the journal',
  wheel_stats_no_rounds: 'No rounds in this range.',
  wheel_stats_no_bias: 'no sign of bias',
  wheel_stats_unusual: 'unusual: p < 0.01',
  wheel_stats_named_numbers: 'Numbers:',
  wheel_stats_named_sectors: 'Sectors:',
  wheel_stats_chi_square: 'Counts against a fair wheel (chi-square, 36 degrees of freedom):',
  wheel_stats_too_few: 'Fewer than {rounds} rounds: single numbers are not judged yet, only sectors.',
  wheel_stats_hottest: 'Furthest from a fair share:',
  wheel_stats_unreadable: 'Journal days that could not be read, their rounds left out',
  wheel_stats_sector: 'Sector',
  wheel_stats_seen: 'Seen',
  wheel_stats_fair: 'Fair wheel',
  wheel_stats_p: 'p-value',
  wheel_stats_count: 'Count',
  wheel_stats_sector_voisins: 'Neighbours of zero (voisins du zéro)',
  wheel_stats_sector_tiers: 'Third of the wheel (tiers du cylindre)',
  wheel_stats_sector_orphelins: 'Orphans (orphelins)',
  wheel_stats_sector_zero: 'Zero game (jeu zéro)',
  wheel_stats_sector_zero_half: 'Half of the wheel around zero',
  wheel_stats_sector_far_half: 'Half of the wheel across from zero',
  wheel_stats_streak: 'In a row',
  wheel_stats_longest: 'Longest',
  wheel_stats_streak_colour: 'One colour',
  wheel_stats_streak_parity: 'Odd or even',
  wheel_stats_streak_dozen: 'One dozen',
  wheel_stats_streak_repeat: 'One number',
  wheel_stats_print_button: 'Print (PDF)',
});

// The state text key of each wheel level; anything else reads as waiting.
const LEVEL_TEXT_KEYS = Object.freeze([
  'state_waiting', 'state_place_bets', 'state_no_more_bets', 'state_winning_number',
]);

function levelTextKey(level) {
  return LEVEL_TEXT_KEYS[level] ?? LEVEL_TEXT_KEYS[0];
}

// Every key a dictionary may translate for the console or display, in a stable order.
const KNOWN_TEXTS = Object.freeze([
  ...CONSOLE_LABELS.map(({ dictionary_key: key, english }) => ({ key, english })),
  ...Object.entries(PAGE_TEXTS).map(([key, english]) => ({ key, english })),
]);

const ENGLISH = new Map(KNOWN_TEXTS.map((t) => [t.key, t.english]));

// The dictionary's text for key when it holds a text there, else the English one.
function textOf(dict, key) {
  if (dict && typeof dict === 'object' && Object.hasOwn(dict, key) && typeof dict[key] === 'string') {
    return dict[key];
  }
  return ENGLISH.get(key) ?? key;
}

export { LANGUAGES, languageInForce, CONSOLE_LABELS, consoleLabels, KNOWN_TEXTS, levelTextKey, textOf };
