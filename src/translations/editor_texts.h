#pragma once

#include <array>
#include <string_view>

#include "text/json_text.h"

namespace rr {

// The translation editor's own interface texts in one language, in the order the page shows them.
struct EditorTexts {
    std::string_view title, subtitle, key, translation, save, success, error, empty;
};

// Of the texts the page keeps for itself, the one its host answers too: the question put when
// the language was saved in another window since the page loaded it.
struct EditorPageTexts {
    std::string_view conflict;
};

// An editable language's texts; the members are named as in site/data/editor-texts.json.
struct EditorTextSet {
    std::string_view language;
    EditorTexts ui;
    EditorPageTexts page;
};

// One set per editable language, from the texts of site/data/editor-texts.json, which the
// pages read too (cmake/data_table.cmake); there is no English set.
inline constexpr auto kUiStrings = std::to_array<EditorTextSet>({
#include "data/editor_texts.inc"
});

// The texts for an editable language, or nullptr for any other key.
const EditorTextSet* find_editor_texts(std::string_view lang_key);

// The texts as the page's "ui" object, members in the order of EditorTexts.
json editor_texts_json(const EditorTexts& texts);

}  // namespace rr
