#include "translations/language_catalogue.h"

#include <gtest/gtest.h>

namespace rr {
namespace {

TEST(LanguageCatalogue, DisplayLanguagesInOrderWithPersianNames) {
    EXPECT_EQ(display_languages_json().dump(),
              R"({"english":{"name":"انگلیسی","dir":"ltr","lang":"en"},)"
              R"("persian":{"name":"فارسی","dir":"rtl","lang":"fa"},)"
              R"("arabic":{"name":"عربی","dir":"rtl","lang":"ar"},)"
              R"("french":{"name":"فرانسوی","dir":"ltr","lang":"fr"},)"
              R"("spanish":{"name":"اسپانیایی","dir":"ltr","lang":"es"},)"
              R"("japanese":{"name":"ژاپنی","dir":"ltr","lang":"ja"},)"
              R"("turkish":{"name":"ترکی","dir":"ltr","lang":"tr"}})");
}

TEST(LanguageCatalogue, AllowedLangsAreTheDisplayKeysInOrder) {
    const std::array<std::string_view, 7> expected = {"english", "persian",  "arabic", "french",
                                                      "spanish", "japanese", "turkish"};
    EXPECT_EQ(kAllowedLangs, expected);
}

TEST(LanguageCatalogue, EditLanguagesInOrderWithOwnNamesAndFiles) {
    EXPECT_EQ(edit_languages_json().dump(),
              R"({"arabic":{"name":"العربية","dir":"rtl","lang":"ar"},)"
              R"("french":{"name":"Français","dir":"ltr","lang":"fr"},)"
              R"("japanese":{"name":"日本語","dir":"ltr","lang":"ja"},)"
              R"("persian":{"name":"فارسی","dir":"rtl","lang":"fa"},)"
              R"("spanish":{"name":"Español","dir":"ltr","lang":"es"},)"
              R"("turkish":{"name":"Türkçe","dir":"ltr","lang":"tr"}})");
    for (const EditLanguage& language : kEditLanguages)
        EXPECT_EQ(language.file, std::string(language.key) + ".json");
}

TEST(LanguageCatalogue, LookupIsExactByKey) {
    ASSERT_NE(find_display_language("english"), nullptr);
    EXPECT_EQ(find_display_language("japanese")->lang, "ja");
    EXPECT_EQ(find_edit_language("english"), nullptr);
    EXPECT_EQ(find_edit_language("turkish")->name, "Türkçe");
    for (std::string_view key : {"", "Persian", "persian ", "fa", "german"}) {
        EXPECT_EQ(find_display_language(key), nullptr) << key;
        EXPECT_EQ(find_edit_language(key), nullptr) << key;
    }
}

}  // namespace
}  // namespace rr
