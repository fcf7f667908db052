// The translation editor's own texts beyond the eight its host answers, in each of the six
// languages it speaks. Classic script, global `rrEditorTexts`.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.rrEditorTexts = factory();
})(typeof self !== 'undefined' ? self : this, function () {
  'use strict';

  return Object.freeze({
    persian: {
      filter: 'جستجو در کلیدها و متن‌ها…',
      add: '＋ افزودن کلید',
      remove: 'حذف',
      unsaved: '● تغییرات ذخیره نشده',
      discard: 'تغییرات ذخیره نشده از بین می‌روند. ادامه می‌دهید؟',
      missing: 'ترجمه نشده',
      english: 'انگلیسی:',
      duplicate: 'کلید تکراری',
      yes: 'بله',
      no: 'خیر',
      close: 'بستن',
    },
    arabic: {
      filter: 'ابحث في المفاتيح والنصوص…',
      add: '＋ إضافة مفتاح',
      remove: 'حذف',
      unsaved: '● تغييرات غير محفوظة',
      discard: 'ستفقد التغييرات غير المحفوظة. هل تريد المتابعة؟',
      missing: 'غير مترجم',
      english: 'بالإنجليزية:',
      duplicate: 'مفتاح مكرر',
      yes: 'نعم',
      no: 'لا',
      close: 'إغلاق',
    },
    french: {
      filter: 'Filtrer par clé ou par texte…',
      add: '＋ Ajouter une clé',
      remove: 'Supprimer',
      unsaved: '● Modifications non enregistrées',
      discard: 'Les modifications non enregistrées seront perdues. Continuer ?',
      missing: 'Non traduit',
      english: 'Anglais :',
      duplicate: 'Clé en double',
      yes: 'Oui',
      no: 'Non',
      close: 'Fermer',
    },
    japanese: {
      filter: 'キーまたはテキストで絞り込み…',
      add: '＋ キーを追加',
      remove: '削除',
      unsaved: '● 未保存の変更があります',
      discard: '未保存の変更は失われます。続行しますか？',
      missing: '未翻訳',
      english: '英語：',
      duplicate: 'キーが重複しています',
      yes: 'はい',
      no: 'いいえ',
      close: '閉じる',
    },
    spanish: {
      filter: 'Filtrar por clave o texto…',
      add: '＋ Añadir clave',
      remove: 'Eliminar',
      unsaved: '● Cambios sin guardar',
      discard: 'Se perderán los cambios sin guardar. ¿Continuar?',
      missing: 'Sin traducir',
      english: 'Inglés:',
      duplicate: 'Clave duplicada',
      yes: 'Sí',
      no: 'No',
      close: 'Cerrar',
    },
    turkish: {
      filter: 'Anahtar veya metne göre filtrele…',
      add: '＋ Anahtar ekle',
      remove: 'Sil',
      unsaved: '● Kaydedilmemiş değişiklikler',
      discard: 'Kaydedilmemiş değişiklikler kaybolacak. Devam edilsin mi?',
      missing: 'Çevrilmemiş',
      english: 'İngilizce:',
      duplicate: 'Yinelenen anahtar',
      yes: 'Evet',
      no: 'Hayır',
      close: 'Kapat',
    },
  });
});
