#include "translations/edit_translate_api.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <thread>

#include "storage/safe_file.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace rr {
namespace {

const std::string kLanguages = R"({"arabic":{"name":"العربية","dir":"rtl","lang":"ar"},)"
                               R"("french":{"name":"Français","dir":"ltr","lang":"fr"},)"
                               R"("japanese":{"name":"日本語","dir":"ltr","lang":"ja"},)"
                               R"("persian":{"name":"فارسی","dir":"rtl","lang":"fa"},)"
                               R"("spanish":{"name":"Español","dir":"ltr","lang":"es"},)"
                               R"("turkish":{"name":"Türkçe","dir":"ltr","lang":"tr"}})";

struct EditorCase {
    const char* key;
    const char* code;
    const char* dir;
    std::string ui;  // the "ui" object, dumped
};

const std::vector<EditorCase> kEditorCases = {
    {"persian", "fa", "rtl",
     "{\"title\":\"ویرایشگر ترجمه\u200Cها\",\"subtitle\":\"مدیریت ترجمه\u200Cهای سامانه رولت\","
     "\"key\":\"نام کلید\",\"translation\":\"متن ترجمه\",\"save\":\"ذخیره نهایی تغییرات\","
     "\"success\":\"\u2705 ترجمه\u200Cها با موفقیت ذخیره شدند.\","
     "\"error\":\"\u274C خطا در ذخیره فایل.\",\"empty\":\"هیچ کلیدی برای این زبان یافت نشد.\"}"},
    {"arabic", "ar", "rtl",
     "{\"title\":\"محرر الترجمات\",\"subtitle\":\"إدارة ترجمات نظام الروليت\","
     "\"key\":\"اسم المفتاح\",\"translation\":\"النص المترجم\","
     "\"save\":\"حفظ التغييرات النهائية\",\"success\":\"\u2705 تم حفظ الترجمات بنجاح.\","
     "\"error\":\"\u274C خطأ في حفظ الملف.\",\"empty\":\"لم يتم العثور على أي مفتاح لهذه "
     "اللغة.\"}"},
    {"french", "fr", "ltr",
     "{\"title\":\"Éditeur de traductions\","
     "\"subtitle\":\"Gestion des traductions du système de roulette\","
     "\"key\":\"Nom de la clé\",\"translation\":\"Texte traduit\","
     "\"save\":\"Enregistrer les modifications finales\","
     "\"success\":\"\u2705 Traductions enregistrées avec succès.\","
     "\"error\":\"\u274C Erreur lors de l'enregistrement du fichier.\","
     "\"empty\":\"Aucune clé trouvée pour cette langue.\"}"},
    {"japanese", "ja", "ltr",
     "{\"title\":\"翻訳エディター\",\"subtitle\":\"ルーレットシステムの翻訳管理\","
     "\"key\":\"キー名\",\"translation\":\"翻訳テキスト\",\"save\":\"最終変更を保存\","
     "\"success\":\"\u2705 翻訳が正常に保存されました。\","
     "\"error\":\"\u274C ファイルの保存中にエラーが発生しました。\","
     "\"empty\":\"この言語のキーが見つかりません。\"}"},
    {"spanish", "es", "ltr",
     "{\"title\":\"Editor de traducciones\","
     "\"subtitle\":\"Gestión de traducciones del sistema de ruleta\","
     "\"key\":\"Nombre de clave\",\"translation\":\"Texto traducido\","
     "\"save\":\"Guardar cambios finales\",\"success\":\"\u2705 Traducciones guardadas con "
     "éxito.\","
     "\"error\":\"\u274C Error al guardar el archivo.\","
     "\"empty\":\"No se encontraron claves para este idioma.\"}"},
    {"turkish", "tr", "ltr",
     "{\"title\":\"Çeviri Düzenleyici\",\"subtitle\":\"Rulet sistemi çeviri yönetimi\","
     "\"key\":\"Anahtar Adı\",\"translation\":\"Çeviri Metni\",\"save\":\"Değişiklikleri Kaydet\","
     "\"success\":\"\u2705 Çeviriler başarıyla kaydedildi.\","
     "\"error\":\"\u274C Dosya kaydedilirken hata oluştu.\","
     "\"empty\":\"Bu dil için anahtar bulunamadı.\"}"},
};

std::string editor_data(const EditorCase& language, const std::string& translations) {
    return std::string(R"({"status":"success","lang_key":")") + language.key +
           R"(","lang_code":")" + language.code + R"(","lang_dir":")" + language.dir +
           R"(","ui":)" + language.ui + R"(,"translations":)" + translations + R"(,"languages":)" +
           kLanguages + "}";
}

class EditTranslateApiTest : public ::testing::Test {
  protected:
    EditTranslateApiTest() : paths_(make_app_paths(base_.path())), site_(paths_), api_(site_) {}

    const fs::path& languages() const { return paths_.languages_dir; }

    void write_dictionary(const std::string& key, const std::string& bytes) const {
        fs::create_directories(languages());
        std::ofstream(languages() / (key + ".json"), std::ios::binary) << bytes;
    }

    TempDir base_;
    AppPaths paths_;
    Site site_;
    EditTranslateApi api_;
};

TEST_F(EditTranslateApiTest, OperationNamesAreExactlyThePublicOperations) {
    EXPECT_EQ(api_.host_object().operations,
              (std::vector<std::string>{"get_languages", "get_editor_data", "save_translations"}));
}

TEST_F(EditTranslateApiTest, GetLanguages) {
    EXPECT_EQ(api_.get_languages().dump(),
              R"({"status":"success","languages":)" + kLanguages + "}");
    EXPECT_EQ(api_.host_object().call("get_languages", json::array()), api_.get_languages());
}

TEST_F(EditTranslateApiTest, EditorDataForEachLanguageCarriesItsTextsAndDictionary) {
    for (const EditorCase& language : kEditorCases) {
        SCOPED_TRACE(language.key);
        EXPECT_EQ(api_.get_editor_data(language.key).dump(), editor_data(language, "{}"));
        write_dictionary(language.key, R"({"b": "2", "a": 1})");
        EXPECT_EQ(api_.host_object().call("get_editor_data", {language.key}).dump(),
                  editor_data(language, R"({"b":"2","a":1})"));
    }
}

TEST_F(EditTranslateApiTest, EditorDataFallsBackToPersian) {
    const std::string persian = editor_data(kEditorCases[0], "{}");
    EXPECT_EQ(api_.get_editor_data().dump(), persian);
    EXPECT_EQ(api_.host_object().call("get_editor_data", json::array()).dump(), persian);
    for (const json& key : {json("english"), json("klingon"), json(""), json("Persian"), json(),
                            json(3), json::array({"french"})}) {
        EXPECT_EQ(api_.host_object().call("get_editor_data", json::array({key})).dump(), persian)
            << key.dump();
    }
}

TEST_F(EditTranslateApiTest, RefusalsWriteNothing) {
    const std::string invalid_language = R"({"status":"error","message":"Invalid language."})";
    const std::string invalid_data = R"({"status":"error","message":"Invalid data."})";
    const std::vector<std::tuple<json, json, std::string>> cases = {
        {"english", json::object(), invalid_language},
        {"klingon", json::object(), invalid_language},
        {json(), json::object(), invalid_language},
        {json(4), json::object(), invalid_language},
        {"english", json::array(), invalid_language},  // the language is checked first
        {"french", json::array({"a"}), invalid_data},
        {"french", "text", invalid_data},
        {"french", json(), invalid_data},
        {"french", 12, invalid_data},
    };
    for (const auto& [key, translations, reply] : cases) {
        EXPECT_EQ(api_.save_translations(key, translations).dump(), reply)
            << key.dump() << " " << translations.dump();
    }
    EXPECT_FALSE(fs::exists(languages()));
}

TEST_F(EditTranslateApiTest, SaveCleansTheDictionary) {
    struct Case {
        const char* name;
        json translations;
        std::string clean;
    };
    const std::vector<Case> cases = {
        {"blanks around names trimmed",
         {{"  title \t", "x"}, {"\u3000\u00A0key\u001F", "y"}},
         R"({"title":"x","key":"y"})"},
        {"blank names dropped",
         {{"", "x"}, {" \n ", "y"}, {"\u2028", "z"}, {"a", "b"}},
         R"({"a":"b"})"},
        {"zero-width characters are no white space",
         {{"\u200Bk\u200C", "v"}},
         "{\"\u200Bk\u200C\":\"v\"}"},
        {"values kept as they are", {{"a", "  v  "}, {"b", ""}}, R"({"a":"  v  ","b":""})"},
        {"null becomes empty text", {{"a", nullptr}}, R"({"a":""})"},
        {"other values in their textual form",
         {{"i", 42}, {"f", 2.5}, {"t", true}, {"l", {1, "x"}}, {"o", {{"k", 1}}}},
         R"({"i":"42","f":"2.5","t":"true","l":"[1,\"x\"]","o":"{\"k\":1}"})"},
        {"repeated clean name keeps first place, later value",
         {{"a", "1"}, {"b", "2"}, {" a ", "3"}},
         R"({"a":"3","b":"2"})"},
        {"empty object", json::object(), "{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string reply =
            R"({"status":"success","message":"✅ Traductions enregistrées avec succès.",)"
            R"("translations":)" +
            c.clean + "}";
        EXPECT_EQ(api_.host_object().call("save_translations", {"french", c.translations}).dump(),
                  reply);
        EXPECT_EQ(site_.dictionaries().load("french").dictionary.dump(), c.clean);
    }
}

TEST_F(EditTranslateApiTest, SaveReplacesTheWholeFile) {
    write_dictionary("persian", R"({"old": "x", "title": "y"})");
    api_.save_translations("persian", {{"title", "عنوان"}});
    EXPECT_EQ(read_whole_file(languages() / "persian.json").value(),
              std::string("{") + kLineEnd + R"(  "title": "عنوان")" + kLineEnd + "}");
}

TEST_F(EditTranslateApiTest, SaveRepliesInTheLanguageOfTheDictionary) {
    // Saved from another window: to this one, the file removed below is no newer file.
    EXPECT_EQ(EditTranslateApi(site_).save_translations("japanese", {{"k", "v"}}).dump(),
              R"({"status":"success","message":"✅ 翻訳が正常に保存されました。",)"
              R"("translations":{"k":"v"}})");
    // A file where the languages folder belongs makes every save fail.
    fs::remove_all(languages());
    std::ofstream(languages()) << "not a folder";
    for (const EditorCase& language : kEditorCases) {
        const json reply = api_.save_translations(language.key, {{"k", "v"}});
        EXPECT_EQ(reply.dump(), R"({"status":"error","message":)" +
                                    json::parse(language.ui)["error"].dump() + "}");
    }
    EXPECT_EQ(api_.save_translations("japanese", {{"k", "v"}})["message"],
              "❌ ファイルの保存中にエラーが発生しました。");
}

TEST_F(EditTranslateApiTest, AnyFailureOfASaveAnswersTheLanguagesErrorReply) {
    // A value that cannot be written as text: its list holds bytes that are not UTF-8, which no
    // page can send but a call from elsewhere in the program can.
    const json unwritable = {{"title", json::array({"\xff"})}};
    json reply;
    ASSERT_NO_THROW(reply = api_.save_translations("japanese", unwritable));
    EXPECT_EQ(reply.dump(),
              R"({"status":"error","message":"❌ ファイルの保存中にエラーが発生しました。"})");
    EXPECT_FALSE(fs::exists(languages() / "japanese.json"));
}

// What an editor answers for a save over a file saved in another window since it loaded it.
const std::string kFrenchConflict =
    R"({"status":"error","message":"Cette langue a été enregistrée dans une autre fenêtre )"
    R"(depuis que vous l’avez ouverte ici. La recharger (les lignes que vous avez modifiées )"
    R"(sont conservées) ou l’écraser avec votre version ?"})";

TEST_F(EditTranslateApiTest, ASaveOverAFileAnotherEditorSavedSinceTheLoadIsRefused) {
    write_dictionary("french", R"({"title": "Titre"})");
    EditTranslateApi other(site_);
    ASSERT_EQ(api_.get_editor_data("french")["status"], "success");
    ASSERT_EQ(other.get_editor_data("french")["status"], "success");

    ASSERT_EQ(other.save_translations("french", {{"title", "de l'autre"}})["status"], "success");
    EXPECT_EQ(api_.save_translations("french", {{"title", "le mien"}}).dump(), kFrenchConflict);
    EXPECT_EQ(site_.dictionaries().load("french").dictionary, json({{"title", "de l'autre"}}));

    // The other editor's own save is no newer file to it; a load shows the newer file, after
    // which a save goes ahead; so does one of a language this editor never loaded.
    EXPECT_EQ(other.save_translations("french", {{"title", "encore"}})["status"], "success");
    ASSERT_EQ(api_.get_editor_data("french")["translations"], json({{"title", "encore"}}));
    EXPECT_EQ(api_.save_translations("french", {{"title", "le mien"}})["status"], "success");
    EXPECT_EQ(api_.save_translations("spanish", {{"title", "mío"}})["status"], "success");
    // A file written by another program since the load is newer too.
    write_dictionary("french", R"({"title": "ailleurs"})");
    EXPECT_EQ(api_.save_translations("french", {{"title", "le mien"}}).dump(), kFrenchConflict);
}

TEST_F(EditTranslateApiTest, OfTwoEditorsSavingAtOnceOverOneLoadOneSavesAndTheOtherIsRefused) {
    // Both load the same file, then save together: the check and the save are one step under
    // the file's lock, so the second save meets the first one's file and no save is lost.
    EditTranslateApi other(site_);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(api_.get_editor_data("french")["status"], "success");
        ASSERT_EQ(other.get_editor_data("french")["status"], "success");
        // A future, not std::barrier: MinGW's libstdc++ 12 can lose the wake-up std::barrier
        // waits for, and the test then hangs under Wine.
        std::promise<void> go;
        const std::shared_future<void> started = go.get_future().share();
        json replies[2];
        std::thread first([&] {
            started.wait();
            replies[0] = api_.save_translations("french", {{"from", "first"}});
        });
        std::thread second([&] {
            started.wait();
            replies[1] = other.save_translations("french", {{"from", "second"}});
        });
        go.set_value();
        first.join();
        second.join();
        const int winner = replies[0]["status"] == "success" ? 0 : 1;
        ASSERT_EQ(replies[winner]["status"], "success");
        EXPECT_EQ(replies[1 - winner].dump(), kFrenchConflict);
        EXPECT_EQ(site_.dictionaries().load("french").dictionary,
                  json({{"from", winner == 0 ? "first" : "second"}}));
    }
}

TEST_F(EditTranslateApiTest, CallByNameRefusesWrongArityAndUnknownNames) {
    const std::vector<std::pair<const char*, json>> cases = {
        {"get_languages", {1}},
        {"get_editor_data", {"french", "extra"}},
        {"save_translations", json::array()},
        {"save_translations", {"french"}},
        {"save_translations", {"french", json::object(), 1}},
        {"get_languages", json::object()},
        {"unknown", json::array()},
        {"operation_names", json::array()},
        {"call", json::array()},
    };
    for (const auto& [name, args] : cases) {
        try {
            api_.host_object().call(name, args);
            ADD_FAILURE() << name << " " << args.dump() << " did not fail";
        } catch (const CallError& error) {
            EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
        }
    }
    EXPECT_FALSE(fs::exists(languages()));
}

}  // namespace
}  // namespace rr
