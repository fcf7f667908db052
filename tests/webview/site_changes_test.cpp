#include "webview/site_changes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <fstream>
#include <thread>

#include "storage/append_file.h"
#include "storage/safe_file.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

class SiteChangesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(site() / "languages");
        fs::create_directories(site() / "journal");
    }

    fs::path site() const { return dir_.path() / "site"; }

    // Runs the event loop until `calls` passes `before`, for at most a few seconds (the file
    // system's notification arrives on its own time); answers the calls then.
    int calls_after(int before) {
        QElapsedTimer waited;
        waited.start();
        while (calls <= before && waited.elapsed() < 5000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        settle();
        return calls;
    }

    // Whatever a change sets off has arrived.
    static void settle() {
        for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    static void write_in_place(const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }

    static void replace_by_rename(const fs::path& file, const std::string& text) {
        const fs::path temp = file.string() + ".new";
        write_in_place(temp, text);
        fs::rename(temp, file);
    }

    // A save or an append of the program's own: its site's listeners are told.
    void save(const fs::path& file) {
        ASSERT_TRUE(rr::write_whole_file_atomically(file, "{}").ok());
        saves_.tell(file);
    }
    void append(const fs::path& file) {
        ASSERT_TRUE(rr::append_line_durably(file, "{}").ok());
        saves_.tell(file);
    }

    TempDir dir_;
    rr::SaveListeners saves_;
    int calls = 0;
    std::vector<std::vector<std::string>> told;
};

using Files = std::vector<std::string>;

TEST_F(SiteChangesTest, SavesOfTheProgramNameTheirFilesOnceABurst) {
    rr::SiteChanges changes(site(), saves_, [this](const Files& files) {
        ++calls;
        told.push_back(files);
    });
    // On the GUI thread (a page's call): told once the call has returned and the event loop runs,
    // the table file and the journal in one call.
    save(site() / "velmoran.json");
    append(site() / "journal" / "day.jsonl");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(calls_after(0), 1);
    // From another thread: one call for the burst, when the GUI thread runs.
    std::thread saver([this] {
        for (int i = 0; i < 20; ++i) save(site() / "velmoran.json");
        append(site() / "journal" / "day.jsonl");
        // Outside the site: no page can read it.
        save(dir_.path() / "elsewhere.json");
    });
    saver.join();
    // The platform's notifications of these saves tell nothing more.
    EXPECT_EQ(calls_after(1), 2);
    EXPECT_EQ(told, (std::vector<Files>{{"velmoran.json", "journal/day.jsonl"},
                                        {"velmoran.json", "journal/day.jsonl"}}));
}

TEST_F(SiteChangesTest, WritersOutsideTheProgramAreNoticedAgainAndAgain) {
    write_in_place(site() / "velmoran.json", "{}");
    write_in_place(site() / "languages" / "persian.json", "{}");
    rr::SiteChanges changes(site(), saves_, [this](const Files& files) {
        ++calls;
        told.push_back(files);
    });
    struct Write {
        const char* what;
        std::function<void()> write;
        const char* file;
    };
    const std::vector<Write> writes = {
        {"table file written in place",
         [&] { write_in_place(site() / "velmoran.json", "{\"a\":1}"); }, "velmoran.json"},
        {"table file replaced", [&] { replace_by_rename(site() / "velmoran.json", "{\"a\":2}"); },
         "velmoran.json"},
        // Only the file's identity tells this one: a save within one tick of a clock as coarse
        // as Windows', of the same size.
        {"table file replaced with the same size and time",
         [&] {
             const fs::path file = site() / "velmoran.json";
             const auto time = fs::last_write_time(file);
             replace_by_rename(file, "{\"a\":3}");
             fs::last_write_time(file, time);
         },
         "velmoran.json"},
        {"table file replaced again",
         [&] { replace_by_rename(site() / "velmoran.json", "{\"a\":33}"); }, "velmoran.json"},
        {"table file written in place after",
         [&] { write_in_place(site() / "velmoran.json", "{}"); }, "velmoran.json"},
        {"dictionary written in place",
         [&] { write_in_place(site() / "languages" / "persian.json", "{\"x\":\"y\"}"); },
         "languages/persian.json"},
        {"dictionary added", [&] { write_in_place(site() / "languages" / "french.json", "{}"); },
         "languages/french.json"},
        {"new dictionary written in place",
         [&] { write_in_place(site() / "languages" / "french.json", "{\"x\":\"y\"}"); },
         "languages/french.json"},
        {"table file removed", [&] { fs::remove(site() / "velmoran.json"); }, "velmoran.json"},
    };
    for (const auto& [what, write, file] : writes) {
        SCOPED_TRACE(what);
        settle();
        const int before = calls;
        told.clear();
        write();
        EXPECT_GT(calls_after(before), before);
        Files all;
        for (const Files& files : told) all.insert(all.end(), files.begin(), files.end());
        EXPECT_NE(std::find(all.begin(), all.end(), file), all.end());
    }
}

}  // namespace
