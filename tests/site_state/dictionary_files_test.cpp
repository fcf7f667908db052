/*
 * Drives a dictionary store inside temporary folders and checks what its loads answer, what its
 * saves leave on disk and which listeners they tell. Most tests put raw bytes into the languages
 * folder, load or save by language key, then compare the answer or the bytes. The fixture's short
 * load and save drop the file version, so the tests of stale saves call the store directly and
 * hand back the version of an earlier load. Where a test needs another folder or another set of
 * listeners, it builds a second store. Two tests run loads and saves against a writer working at
 * the same time, to show that half-written content is not taken for a dictionary.
 */
#include "site_state/dictionary_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#ifdef _WIN32
#include "held_open.h"
#else
#include "file_size_limit.h"
#endif
#include "in_place_writer.h"
#include "storage/safe_file.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace rr {
namespace {

// The order of the members matters: the initializer of dictionaries_ uses the folder of site_ and
// listeners_, so both must be declared above it. The languages folder is not made here, which lets
// tests check that a call left it missing.
class DictionaryFilesTest : public ::testing::Test {
  protected:
    fs::path languages() const { return site_.path() / "languages"; }

    // Makes the folder first, because an output stream does not create directories. Binary mode
    // keeps line ends as given on Windows, and the unnamed stream closes at the end of its
    // statement, so the bytes are in the file before the next load.
    void write_file(const std::string& name, const std::string& bytes) const {
        fs::create_directories(languages());
        std::ofstream(languages() / name, std::ios::binary) << bytes;
    }

    // Uses EXPECT because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    std::string file_bytes(const std::string& name) const {
        const Result<std::string> read = read_whole_file(languages() / name);
        EXPECT_TRUE(read.ok()) << name;
        return read.value();
    }

    json load(const std::string& lang_key) { return dictionaries_.load(lang_key).dictionary; }
    // Passes no version, so the check for a newer file does not apply and the save may replace a
    // file this test never loaded.
    Status save(const std::string& lang_key, const json& data) {
        return dictionaries_.save(lang_key, data).status();
    }

    TempDir site_;
    SaveListeners listeners_;
    DictionaryFiles dictionaries_{languages(), listeners_};
};

// Dictionary files elsewhere, with listeners of their own.
struct OtherDictionaries {
    explicit OtherDictionaries(const fs::path& languages) : files(languages, listeners) {}
    Status save(const std::string& lang_key, const json& data) {
        return files.save(lang_key, data).status();
    }
    // Must stay above files: members are built in the order they are declared, and files is given
    // the listeners.
    SaveListeners listeners;
    DictionaryFiles files;
};

TEST_F(DictionaryFilesTest, EnglishAndEmptyKeyAreNeverRead) {
    // Both files exist and hold good dictionaries, so an empty answer shows that the key was
    // refused, not that nothing was found. The empty key would lead to ".json".
    write_file("english.json", R"({"title": "English"})");
    write_file(".json", R"({"title": "none"})");
    EXPECT_EQ(load("english"), json::object());
    EXPECT_EQ(load(""), json::object());
}

TEST_F(DictionaryFilesTest, LoadReadsAnyPlainKeyButNoOtherPath) {
    write_file("persian.json", R"({"title": "عنوان"})");
    write_file("german.json", R"({"title": "Titel"})");
    // Lies one level above the languages folder, where "../velmoran" would reach it. It holds a
    // good object, so following that key would give a non-empty answer and fail the check.
    std::ofstream(site_.path() / "velmoran.json") << R"({"UserName": "Table 1"})";
    EXPECT_EQ(load("persian"), json({{"title", "عنوان"}}));
    EXPECT_EQ(load("german"), json({{"title", "Titel"}}));
    // The backslash and drive forms are tried on every platform. On Windows "c:persian" is a path
    // relative to the current folder of drive c, so joining it would leave the languages folder.
    for (const char* key : {"../velmoran", "..\\velmoran", "sub/persian", "c:persian"})
        EXPECT_EQ(load(key), json::object()) << key;
}

TEST_F(DictionaryFilesTest, NoLanguagesDirectoryReadsEmpty) {
    EXPECT_EQ(load("persian"), json::object());
    // A load that finds nothing must not make the folder as a side effect.
    EXPECT_FALSE(fs::exists(languages()));
}

TEST_F(DictionaryFilesTest, FileThatIsNoDictionaryReadsEmpty) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"array", R"(["a", "b"])"},
        {"text", R"("title")"},
        {"null", "null"},
        {"empty file", ""},
        {"malformed", R"({"title": )"},
        {"invalid UTF-8", "{\"title\": \"\xff\"}"},
        {"lone surrogate", R"({"title": "\ud800"})"},
    };
    for (const auto& [name, bytes] : cases) {
        // Opening the file for writing truncates it, so nothing of the previous case is left
        // behind.
        write_file("french.json", bytes);
        EXPECT_EQ(load("french"), json::object()) << name;
    }
}

TEST_F(DictionaryFilesTest, DirectoryInPlaceOfFileReadsEmpty) {
    // The name exists but cannot be read as a file, which is a different failure from a missing
    // file and must give the same empty answer.
    fs::create_directories(languages() / "arabic.json");
    EXPECT_EQ(load("arabic"), json::object());
}

TEST_F(DictionaryFilesTest, LoadAcceptsByteOrderMarkAndKeepsFileOrderAndValues) {
    // Three leading bytes form the byte order mark. The member "z" comes twice: it keeps its first
    // place but takes the later value, so the order is z, a, n, l with z as "yeni". Values that
    // are not strings stay as they are.
    write_file(
        "turkish.json",
        "\xEF\xBB\xBF{\"z\": \"son\", \"a\": 1, \"n\": null, \"z\": \"yeni\", \"l\": [true]}");
    const json expected = json::parse(R"({"z": "yeni", "a": 1, "n": null, "l": [true]})");
    // Comparing the texts makes the order of the members count as well as their values.
    EXPECT_EQ(load("turkish").dump(), expected.dump());
}

TEST_F(DictionaryFilesTest, FileOfAPlainKeyOtherThanEnglish) {
    // No file has been written here, so the path follows from the key alone and does not say that
    // the file exists.
    for (const char* key : {"persian", "german"})
        EXPECT_EQ(dictionaries_.file_of(key), languages() / (std::string(key) + ".json"));
    for (const char* key : {"english", "", "../persian", "c:persian"})
        EXPECT_EQ(dictionaries_.file_of(key), std::nullopt) << key;
}

TEST_F(DictionaryFilesTest, SaveOfALanguageWithoutFileWritesNothing) {
    for (const char* key : {"english", "", "../persian"})
        EXPECT_FALSE(save(key, json::object()).ok()) << key;
    // The key is refused before the folder is made, since a save of an accepted key does create
    // it.
    EXPECT_FALSE(fs::exists(languages()));
}

TEST_F(DictionaryFilesTest, ASaveIsToldToTheListenersOfItsOwnSiteAlone) {
    TempDir elsewhere;
    OtherDictionaries other(elsewhere.path() / "languages");
    std::vector<fs::path> told_here;
    std::vector<fs::path> told_there;
    // Both listeners are named objects because a temporary would be destroyed at the end of its
    // statement, before the saves below.
    const SaveListener here(listeners_, [&](const fs::path& file) { told_here.push_back(file); });
    const SaveListener there(other.listeners,
                             [&](const fs::path& file) { told_there.push_back(file); });
    ASSERT_TRUE(save("french", {{"title", "Titre"}}).ok());
    // A refused save tells nobody, so the list below still holds the one file of the save that
    // succeeded.
    ASSERT_FALSE(save("english", json::object()).ok());
    EXPECT_EQ(told_here, std::vector<fs::path>{languages() / "french.json"});
    EXPECT_TRUE(told_there.empty());
}

TEST_F(DictionaryFilesTest, FirstSaveCreatesLanguagesDirectory) {
    // Neither "missing" nor "languages" exists, so the save has to make the whole chain of
    // folders.
    const fs::path deep = site_.path() / "missing" / "languages";
    OtherDictionaries other(deep);
    ASSERT_TRUE(other.save("spanish", json::object()).ok());
    EXPECT_EQ(read_whole_file(deep / "spanish.json").value(), "{}");
}

TEST_F(DictionaryFilesTest, SaveWritesJsonTextFormToTheByte) {
    const json data = {{"title", "Título"},
                       {"quote", "a \"b\" \\ c/d"},
                       {"controls", "\n\t\x01\x7f"},
                       {"nested", {{"empty", json::object()}}},
                       {"list", {1, json::array()}}};
    ASSERT_TRUE(save("spanish", data).ok());
    const std::string nl = kLineEnd;
    EXPECT_EQ(file_bytes("spanish.json"),
              "{" + nl + R"(  "title": "Título",)" + nl + R"(  "quote": "a \"b\" \\ c/d",)" + nl +
                  R"(  "controls": "\n\t\u0001)" + "\x7f\"," + nl + R"(  "nested": {)" + nl +
                  R"(    "empty": {})" + nl + "  }," + nl + R"(  "list": [)" + nl + "    1," + nl +
                  "    []" + nl + "  ]" + nl + "}");
}

TEST_F(DictionaryFilesTest, SaveReplacesWholeFile) {
    write_file("japanese.json", R"({"old": "古い", "kept?": "no"})");
    ASSERT_TRUE(save("japanese", {{"new", "新しい"}}).ok());
    EXPECT_EQ(load("japanese"), json({{"new", "新しい"}}));
    // One entry in the folder means that neither a temporary file nor a copy of the old dictionary
    // stayed behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(languages()), fs::directory_iterator()), 1);
}

TEST_F(DictionaryFilesTest, ASaveOverAFileSavedSinceItsLoadIsRefusedAndWritesNothing) {
    // What was loaded, and what another writer did before the save.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"saved over",
         [&] {
             ASSERT_TRUE(save("french", {{"title", "autre"}}).ok());
         }},
        {"written by another program", [&] { write_file("french.json", R"({"title": "x"})"); }},
        {"removed", [&] { fs::remove(languages() / "french.json"); }},
    };
    // Each round starts with a save that gives no version, so it succeeds whatever the round
    // before did to the file, even after its removal.
    for (const auto& [name, change] : cases) {
        ASSERT_TRUE(save("french", {{"title", "Titre"}}).ok());
        const DictionaryLoad loaded = dictionaries_.load("french");
        change();
        // Taken after the change, so that an equal version later shows the refused save left the
        // other writer's result alone. In the "removed" case this means the file was not made
        // again.
        const FileVersion before = version_of(languages() / "french.json");
        int told = 0;
        // Added after the change, because the change of the first case is itself a save and would
        // otherwise be counted.
        const SaveListener listener(listeners_, [&](const fs::path&) { ++told; });
        const Result<FileVersion> saved =
            dictionaries_.save("french", {{"title", "mine"}}, loaded.version);
        EXPECT_EQ(saved.status().code(), Status::Code::stale) << name;
        EXPECT_EQ(version_of(languages() / "french.json"), before) << name;
        EXPECT_EQ(told, 0) << name;
    }
    // A file that was missing at the load and has been made since is newer too.
    fs::remove(languages() / "spanish.json");
    const DictionaryLoad none = dictionaries_.load("spanish");
    // Missing is a version too: giving it back asks that the file still be missing, so the save
    // further down is stale once another save has made the file.
    EXPECT_FALSE(none.version.regular);
    ASSERT_TRUE(save("spanish", {{"title", "Nuevo"}}).ok());
    EXPECT_EQ(dictionaries_.save("spanish", json::object(), none.version).status().code(),
              Status::Code::stale);
}

TEST_F(DictionaryFilesTest, ASaveOverTheFileAsLoadedAnswersTheVersionItWrote) {
    write_file("french.json", R"({"title": "Titre"})");
    const DictionaryLoad loaded = dictionaries_.load("french");
    // The version of a load matches the file on disk, and so does the one a save answers. A caller
    // can therefore chain saves, passing each answer to the next, without loading in between.
    EXPECT_EQ(loaded.version, version_of(languages() / "french.json"));
    const Result<FileVersion> saved = dictionaries_.save("french", {{"a", "b"}}, loaded.version);
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.value(), version_of(languages() / "french.json"));
    EXPECT_EQ(dictionaries_.load("french").version, saved.value());
    // The next save from the version it answered goes ahead too.
    EXPECT_TRUE(dictionaries_.save("french", {{"a", "c"}}, saved.value()).ok());
    // A missing file loaded as missing is saved as a new one.
    const DictionaryLoad none = dictionaries_.load("spanish");
    EXPECT_TRUE(dictionaries_.save("spanish", json::object(), none.version).ok());
}

// Names beside `file` that start with its name and ".corrupt-", with their bytes.
std::vector<std::pair<std::string, std::string>> kept_aside(const fs::path& file) {
    // The folder of the file must exist, as the directory iterator throws otherwise. Matching
    // "persian.json" finds names such as "persian.json.corrupt-1700000000" and passes over the
    // file itself.
    std::vector<std::pair<std::string, std::string>> found;
    const std::string prefix = file.filename().string() + ".corrupt-";
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        const std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix that does not scan the whole name.
        if (name.rfind(prefix, 0) == 0)
            found.emplace_back(name, read_whole_file(entry.path()).value());
    }
    return found;
}

TEST_F(DictionaryFilesTest, SaveOverFileThatDoesNotLoadKeepsItsBytesAside) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"malformed", R"({"title": "عنوان", )"},
        {"invalid UTF-8", "{\"title\": \"\xff\"}"},
        {"array", R"(["title"])"},
        {"empty file", ""},
    };
    for (const auto& [name, bytes] : cases) {
        // A fresh folder for each case lets the check below ask for exactly one kept file.
        TempDir folder;
        const fs::path dir = folder.path() / "languages";
        fs::create_directories(dir);
        std::ofstream(dir / "persian.json", std::ios::binary) << bytes;
        OtherDictionaries other(dir);
        ASSERT_TRUE(other.save("persian", {{"title", "جدید"}}).ok()) << name;
        EXPECT_EQ(other.files.load("persian").dictionary, json({{"title", "جدید"}})) << name;
        const auto kept = kept_aside(dir / "persian.json");
        ASSERT_EQ(kept.size(), 1u) << name;
        // The kept file holds the old bytes unchanged, and even an empty file is kept.
        EXPECT_EQ(kept[0].second, bytes) << name;
    }
}

TEST_F(DictionaryFilesTest, AFileRewrittenInPlaceByAnotherProgramIsReadWholeAndNeverKeptAside) {
    const std::string content = R"({"title": "عنوان", "yes_label": "بله", "no_label": "خیر"})";
    write_file("persian.json", content);
    InPlaceWriter writer(languages() / "persian.json", content);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    // Runs for at least 1.5 seconds and for at least five rewrites, so that a slow machine still
    // has loads that overlap a rewrite.
    while (std::chrono::steady_clock::now() < until || writer.rewrites() < 5) {
        // Empty only when the file was still being written at every try.
        const json loaded = load("persian");
        if (!loaded.empty()) {
            // This is the last member of the content, so a dictionary cut short but taken as whole
            // would lack it.
            EXPECT_EQ(loaded.value("no_label", ""), "خیر");
        }
    }
    // Saves meanwhile replace the file, which the other program then rewrites again; none
    // keeps its half-written content aside.
    for (int i = 0; i < 10; ++i) {
        (void)save("persian", {{"title", "جدید"}});
        // The pauses spread the ten saves over about 350 milliseconds, so they fall at different
        // points of the rewrites.
        std::this_thread::sleep_for(std::chrono::milliseconds(35));
    }
    EXPECT_TRUE(kept_aside(languages() / "persian.json").empty());
}

TEST_F(DictionaryFilesTest, SaveOverGoodOrMissingFileKeepsNothingAside) {
    write_file("french.json", R"({"title": "Titre"})");
    ASSERT_TRUE(save("french", {{"title", "Nouveau"}}).ok());
    // No Spanish file exists before this save, so there is nothing to keep.
    ASSERT_TRUE(save("spanish", {{"title", "Nuevo"}}).ok());
    EXPECT_TRUE(kept_aside(languages() / "french.json").empty());
    EXPECT_TRUE(kept_aside(languages() / "spanish.json").empty());
}

TEST_F(DictionaryFilesTest, FileThatDoesNotLoadAndCannotBeKeptAsideIsNotReplaced) {
    write_file("arabic.json", "not a dictionary");
    // Every name the file could be kept under in the next seconds is taken.
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // Takes the plain name and the endings -1 to -99 for three seconds, 300 names in all. The save
    // must start within that time, or it would find a free name.
    for (auto second = now; second < now + 3; ++second) {
        for (int n = 0; n < 100; ++n) {
            std::string name = "arabic.json.corrupt-" + std::to_string(second);
            if (n) name += '-' + std::to_string(n);
            write_file(name, "");
        }
    }
    // The save fails rather than lose content it could not keep, so the old bytes must still be
    // there.
    EXPECT_FALSE(save("arabic", {{"title", "عنوان"}}).ok());
    EXPECT_EQ(file_bytes("arabic.json"), "not a dictionary");
}

TEST_F(DictionaryFilesTest, FailedSaveAnswersFalseAndKeepsOldFile) {
    write_file("persian.json", R"({"title": "قدیم"})");
    const std::string before = file_bytes("persian.json");

    // A string that is not valid UTF-8 has no JSON text form, so this save fails because of its
    // data. The one below fails because of the file.
    EXPECT_FALSE(save("persian", {{"bad", "\xff"}}).ok());
    {
#ifdef _WIN32
        // Other programs may still read the file while it is held this way, but not write, delete
        // or replace it.
        HeldOpen holder(languages() / "persian.json", FILE_SHARE_READ);
        ASSERT_TRUE(holder.held());
#else
        // Four bytes are fewer than the new dictionary needs, so writing it fails partway.
        FileSizeLimit limit(4);
#endif
        EXPECT_FALSE(save("persian", {{"title", "جدید"}}).ok());
    }
    // Read after the block has ended, when the hold or the limit no longer affects the file.
    EXPECT_EQ(file_bytes("persian.json"), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(languages()), fs::directory_iterator()), 1);
}

TEST_F(DictionaryFilesTest, LanguagesDirectoryThatCannotBeCreatedAnswersFalse) {
    // A plain file takes the folder's name, so the folder cannot be created, nor can one below it.
    std::ofstream(languages()) << "a file where the folder belongs";
    EXPECT_FALSE(save("french", {{"a", "b"}}).ok());
    OtherDictionaries deeper(languages() / "deeper");
    EXPECT_FALSE(deeper.save("french", {{"a", "b"}}).ok());
}

TEST_F(DictionaryFilesTest, ConcurrentSavesAndLoadsNeverSeeAPartialFile) {
    json short_dictionary = json::object();
    json long_dictionary = json::object();
    // With 50 short entries against 2000 longer ones, the two dictionaries differ in keys, values
    // and size. A cut or mixed file could equal neither.
    for (int i = 0; i < 50; ++i) short_dictionary["key " + std::to_string(i)] = "petit";
    for (int i = 0; i < 2000; ++i)
        long_dictionary["key " + std::to_string(i)] = "grand texte traduit";
    ASSERT_TRUE(save("french", short_dictionary).ok());

    std::atomic<bool> saves_ok{true};
    std::atomic<int> bad_loads{0};
    std::vector<std::thread> threads;
    for (int writer = 0; writer < 2; ++writer) {
        threads.emplace_back([&, writer] {
            for (int i = 0; i < 40; ++i) {
                // The writers are one step apart: at i = 0 writer 0 saves the short dictionary and
                // writer 1 the long one, and they swap at each step.
                const json& data = (i + writer) % 2 ? long_dictionary : short_dictionary;
                if (!save("french", data).ok()) saves_ok = false;
            }
        });
    }
    for (int reader = 0; reader < 2; ++reader) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                const json loaded = load("french");
                // An empty answer counts as bad too, so a load must find a whole file even while a
                // save is replacing it.
                if (loaded != short_dictionary && loaded != long_dictionary) ++bad_loads;
            }
        });
    }
    // The threads use local variables by reference, so they must end before the results are read
    // and the variables go away.
    for (auto& thread : threads) thread.join();

    EXPECT_TRUE(saves_ok);
    EXPECT_EQ(bad_loads, 0);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(languages()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace rr
