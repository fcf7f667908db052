#include "webview/site_changes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <fstream>
#include <thread>

#include "storage/append_file.h"
#include "storage/safe_file.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

class SiteChangesTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(site() / "languages"); }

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

    TempDir dir_;
    int calls = 0;
};

TEST_F(SiteChangesTest, SavesOfTheProgramFromAnyThreadCostOneCallABurst) {
    rr::SiteChanges changes(site(), [this] { ++calls; });
    std::thread saver([this] {
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(rr::write_whole_file_atomically(dir_.path() / "elsewhere.json", "{}").ok());
        }
    });
    saver.join();
    // Saved outside the site: only the program's own telling calls, once for all twenty.
    EXPECT_EQ(calls_after(0), 1);
    ASSERT_TRUE(rr::append_line_durably(dir_.path() / "elsewhere.jsonl", "{}").ok());
    EXPECT_EQ(calls_after(1), 2);
}

TEST_F(SiteChangesTest, WritersOutsideTheProgramAreNoticedAgainAndAgain) {
    write_in_place(site() / "velmoran.json", "{}");
    write_in_place(site() / "languages" / "persian.json", "{}");
    rr::SiteChanges changes(site(), [this] { ++calls; });
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"table file written in place",
         [&] { write_in_place(site() / "velmoran.json", "{\"a\":1}"); }},
        {"table file replaced", [&] { replace_by_rename(site() / "velmoran.json", "{\"a\":2}"); }},
        {"table file replaced again",
         [&] { replace_by_rename(site() / "velmoran.json", "{\"a\":3}"); }},
        {"table file written in place after",
         [&] { write_in_place(site() / "velmoran.json", "{}"); }},
        {"dictionary written in place",
         [&] { write_in_place(site() / "languages" / "persian.json", "{\"x\":\"y\"}"); }},
        {"dictionary added", [&] { write_in_place(site() / "languages" / "french.json", "{}"); }},
        {"new dictionary written in place",
         [&] { write_in_place(site() / "languages" / "french.json", "{\"x\":\"y\"}"); }},
        {"journal folder made", [&] { fs::create_directories(site() / "journal"); }},
        {"table file removed", [&] { fs::remove(site() / "velmoran.json"); }},
    };
    for (const auto& [what, write] : writes) {
        SCOPED_TRACE(what);
        settle();
        const int before = calls;
        write();
        EXPECT_GT(calls_after(before), before);
    }
}

}  // namespace
