// Arbitrary bytes as a dictionary file: a load answers an object, whatever the bytes, and what it
// answers saves over the file as loaded and loads back unchanged. Checked against the input parsed
// here on its own: a JSON object loads whole, anything else as {}, and a load leaves the file as it
// was.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "site_state/dictionary_files.h"
#include "storage/safe_file.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& languages = scratch_dir();
    empty_folder(languages);
    const std::string input = bytes_of(data, size);
    require(rr::write_whole_file_atomically(languages / "persian.json", input).ok(),
            "cannot write input");
    date_back(languages / "persian.json");

    rr::SaveListeners listeners;
    rr::DictionaryFiles dictionaries(languages, listeners);
    const rr::DictionaryLoad loaded = dictionaries.load("persian");
    require(loaded.dictionary.is_object(), "the dictionary is not an object");
    require(loaded.dictionary == json_object_of(input).value_or(rr::json::object()),
            "the load answers other than the file's object");
    require(rr::read_whole_file(languages / "persian.json").value() == input,
            "a load changed the file");

    require(dictionaries.save("persian", loaded.dictionary, loaded.version).ok(),
            "a loaded dictionary does not save over its file");
    require(dictionaries.load("persian").dictionary == loaded.dictionary,
            "the saved dictionary loads back differently");
    return 0;
}
