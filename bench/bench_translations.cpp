// Dictionary saves as the translation editor makes them: every save is flushed to disk, so these
// measure the whole path from the page's object to a durable file.
#include <benchmark/benchmark.h>

#include "site_state/site.h"
#include "temp_dir.h"
#include "translations/edit_translate_api.h"

namespace rr {
namespace {

constexpr int kKeys = 1000;

json dictionary_of(int keys) {
    json dictionary = json::object();
    for (int i = 0; i < keys; ++i)
        dictionary["  label_" + std::to_string(i) + " "] =
            "ترجمه\u200Cها شماره " + std::to_string(i);
    return dictionary;
}

void BM_SaveTranslations(benchmark::State& state) {
    TempDir base;
    Site site(make_app_paths(base.path()));
    EditTranslateApi api(site);
    const json lang_key = "persian";
    const json translations = dictionary_of(kKeys);
    // As the page does: each save then checks the file against the version last loaded or saved.
    (void)api.get_editor_data("persian");
    for (auto _ : state) benchmark::DoNotOptimize(api.save_translations(lang_key, translations));
}
BENCHMARK(BM_SaveTranslations)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveDictionaryFile(benchmark::State& state) {
    TempDir base;
    Site site(make_app_paths(base.path()));
    const json dictionary = dictionary_of(kKeys);
    for (auto _ : state)
        if (!site.dictionaries().save("persian", dictionary).ok()) {
            state.SkipWithError("the save failed");
            break;
        }
}
BENCHMARK(BM_SaveDictionaryFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadTranslations(benchmark::State& state) {
    TempDir base;
    Site site(make_app_paths(base.path()));
    (void)site.dictionaries().save("persian", dictionary_of(kKeys));
    for (auto _ : state) benchmark::DoNotOptimize(site.dictionaries().load("persian"));
}
BENCHMARK(BM_LoadTranslations)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rr
