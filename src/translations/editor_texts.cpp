#include "translations/editor_texts.h"

#include <algorithm>

namespace rr {

// The sets come from the "ui" texts of site/data/editor-texts.json, which the pages read too; a
// table whose length differs from the declared one does not compile.
namespace {
constexpr EditorTextSet kEditorTexts[] = {
#include "data/editor_texts.inc"
};
}  // namespace

constexpr std::array<EditorTextSet, 6> UI_STRINGS = std::to_array(kEditorTexts);

const EditorTexts* find_editor_texts(std::string_view lang_key) {
    const auto found =
        std::find_if(UI_STRINGS.begin(), UI_STRINGS.end(),
                     [lang_key](const EditorTextSet& set) { return set.lang_key == lang_key; });
    return found == UI_STRINGS.end() ? nullptr : &found->texts;
}

json editor_texts_json(const EditorTexts& texts) {
    return {{"title", texts.title}, {"subtitle", texts.subtitle},
            {"key", texts.key},     {"translation", texts.translation},
            {"save", texts.save},   {"success", texts.success},
            {"error", texts.error}, {"empty", texts.empty}};
}

}  // namespace rr
