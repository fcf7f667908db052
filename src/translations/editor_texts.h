#pragma once

#include <array>
#include <string_view>

#include "text/json_text.h"

namespace rr {

// The translation editor's own interface texts in one language, in the order the page shows them.
struct EditorTexts {
    std::string_view title, subtitle, key, translation, save, success, error, empty;
};

struct EditorTextSet {
    std::string_view lang_key;
    EditorTexts texts;
};

// One set per editable language; there is no English set.
extern const std::array<EditorTextSet, 6> UI_STRINGS;

// The texts for an editable language, or nullptr for any other key.
const EditorTexts* find_editor_texts(std::string_view lang_key);

// The texts as the page's "ui" object, members in the order of EditorTexts.
json editor_texts_json(const EditorTexts& texts);

}  // namespace rr
