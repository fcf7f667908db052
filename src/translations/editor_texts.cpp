#include "translations/editor_texts.h"

#include <algorithm>

namespace rr {

// The Persian texts join "ترجمه" to its plural ending with a zero-width non-joiner (U+200C).
constexpr std::array<EditorTextSet, 6> UI_STRINGS = {{
    {"persian",
     {"ویرایشگر ترجمه\u200Cها", "مدیریت ترجمه\u200Cهای سامانه رولت", "نام کلید", "متن ترجمه",
      "ذخیره نهایی تغییرات", "\u2705 ترجمه\u200Cها با موفقیت ذخیره شدند.",
      "\u274C خطا در ذخیره فایل.", "هیچ کلیدی برای این زبان یافت نشد."}},
    {"arabic",
     {"محرر الترجمات", "إدارة ترجمات نظام الروليت", "اسم المفتاح", "النص المترجم",
      "حفظ التغييرات النهائية", "\u2705 تم حفظ الترجمات بنجاح.", "\u274C خطأ في حفظ الملف.",
      "لم يتم العثور على أي مفتاح لهذه اللغة."}},
    {"french",
     {"Éditeur de traductions", "Gestion des traductions du système de roulette", "Nom de la clé",
      "Texte traduit", "Enregistrer les modifications finales",
      "\u2705 Traductions enregistrées avec succès.",
      "\u274C Erreur lors de l'enregistrement du fichier.",
      "Aucune clé trouvée pour cette langue."}},
    {"japanese",
     {"翻訳エディター", "ルーレットシステムの翻訳管理", "キー名", "翻訳テキスト", "最終変更を保存",
      "\u2705 翻訳が正常に保存されました。", "\u274C ファイルの保存中にエラーが発生しました。",
      "この言語のキーが見つかりません。"}},
    {"spanish",
     {"Editor de traducciones", "Gestión de traducciones del sistema de ruleta", "Nombre de clave",
      "Texto traducido", "Guardar cambios finales", "\u2705 Traducciones guardadas con éxito.",
      "\u274C Error al guardar el archivo.", "No se encontraron claves para este idioma."}},
    {"turkish",
     {"Çeviri Düzenleyici", "Rulet sistemi çeviri yönetimi", "Anahtar Adı", "Çeviri Metni",
      "Değişiklikleri Kaydet", "\u2705 Çeviriler başarıyla kaydedildi.",
      "\u274C Dosya kaydedilirken hata oluştu.", "Bu dil için anahtar bulunamadı."}},
}};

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
