#include "translations/editor_texts.h"

#include <algorithm>

namespace rr {

const EditorTextSet* find_editor_texts(std::string_view lang_key) {
    const auto found =
        std::find_if(kUiStrings.begin(), kUiStrings.end(),
                     [lang_key](const EditorTextSet& set) { return set.language == lang_key; });
    return found == kUiStrings.end() ? nullptr : &*found;
}

json editor_texts_json(const EditorTexts& texts) {
    return {{"title", texts.title}, {"subtitle", texts.subtitle},
            {"key", texts.key},     {"translation", texts.translation},
            {"save", texts.save},   {"success", texts.success},
            {"error", texts.error}, {"empty", texts.empty}};
}

}  // namespace rr
