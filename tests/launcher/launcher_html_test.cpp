/*
 * Checks the launcher page as text, then the functions that put it on disk. No browser runs it:
 * structure and script order are judged by where pieces stand in the document. The text tests
 * mostly share one copy made with plain line feeds, while the file tests compare with the document
 * made with rr::kLineEnd, which is what gets written. The two writing functions differ on failure:
 * one throws, the other hands the page back.
 */
#include "launcher/launcher_html.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "storage/safe_file.h"
#include "temp_dir.h"
#include "text/json_text.h"

namespace {

// Made with "\n" whatever the platform, so that pieces spanning several lines can be searched for
// as they are written here.
const std::string kDocument = rr::launcher_html_document("\n");

// Joins the first four groups of each match with bars, so a button for user, screen 1, Admin, A
// becomes "user|1|Admin|A". A group the pattern does not have leaves an empty field.
std::vector<std::string> all_matches(const std::string& text, const std::regex& pattern) {
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        found.push_back((*it)[1].str() + "|" + (*it)[2].str() + "|" + (*it)[3].str() + "|" +
                        (*it)[4].str());
    }
    return found;
}

TEST(LauncherHtml, KeysInDocumentOrderWithKindScreenTooltipAndLabel) {
    // The pattern covers the whole tag, so a button with other or reordered attributes is missing
    // from the list and the comparison fails. The two channels differ in order: T, R, A on screen
    // 0 and T, A, R on screen 1.
    const std::regex key(
        R"re(<button class="key app-btn" data-file="(\w+)" data-screen="(\d)" title="(\w+)">(\w)</button>)re");
    EXPECT_EQ(all_matches(kDocument, key),
              (std::vector<std::string>{"edittranslate|0|Translation|T", "monitor|0|Roulette|R",
                                        "user|0|Admin|A", "edittranslate|1|Translation|T",
                                        "user|1|Admin|A", "monitor|1|Roulette|R"}));
}

TEST(LauncherHtml, PanelChannelsAndLampsNestInOrder) {
    const std::vector<std::string> in_order = {R"(<div id="remote" class="remote">)",
                                               R"(<div id="controls" class="controls">)",
                                               R"(<div id="channel-0" class="channel">)",
                                               R"(<span id="led-0" class="led"></span>)",
                                               R"(<div class="row">)",
                                               R"(<div id="channel-1" class="channel">)",
                                               R"(<span id="led-1" class="led"></span>)",
                                               R"(<div class="row">)",
                                               "<script type=\"module\">",
                                               "</script>\n</body>\n</html>"};
    // Each search starts where the last match ended. That is what makes the second "row" in the
    // list match the second channel's row and not the first one again.
    size_t at = 0;
    for (const auto& piece : in_order) {
        const size_t found = kDocument.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece;
        at = found + piece.size();
    }
}

// Checks only that each piece is present, not which rule it belongs to.
TEST(LauncherHtml, HeadAndStyleTokens) {
    for (const char* piece : {
             "<meta charset=\"UTF-8\">",
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0, "
             "maximum-scale=1.0, user-scalable=no\">",
             "--bezel-1: #2b2d33;",
             "--bezel-2: #16171b;",
             "--key-fg: #e7e8ea;",
             "--accent: #ff8a1f;",
             "--led-off: #3a1414;",
             "--led-on: #22e06a;",
             "--led-glow: rgba(34, 224, 106, 0.75);",
             "font-family: -apple-system, \"Segoe UI\", Tahoma, sans-serif;",
             "touch-action: manipulation;",
             "padding: 14px 10px 12px;",
             "linear-gradient(160deg, var(--bezel-1), var(--bezel-2) 85%)",
             "linear-gradient(160deg, #4a4d56, #2c2e34 90%)",
             "linear-gradient(160deg, #53565f, #32343b 90%)",
             "linear-gradient(160deg, #ffb35c, var(--accent) 85%)",
             "transform: translateY(1px) scale(0.94);",
             "opacity: 0.25;",
             "box-shadow: 0 0 5px 1px var(--led-glow);",
             "transition: background 0.25s, box-shadow 0.25s;",
             "transition: transform 0.12s, box-shadow 0.12s, background 0.15s, color 0.15s;",
         }) {
        EXPECT_NE(kDocument.find(piece), std::string::npos) << piece;
    }
    // The first and the last occurrence are the same, so there is no second style block.
    EXPECT_EQ(kDocument.find("<style>"), kDocument.rfind("<style>"));
}

// The script starts at once if the host object is already there, and otherwise waits for an event.
// The hook has to be set before either: a reset that finds no hook is skipped silently, and the
// key would stay lit.
TEST(LauncherHtml, ScriptSetsResetHookBeforeWaitingForTheBridge) {
    const size_t hook = kDocument.find("window[RESET_KEY_HOOK] = function (file, screen)");
    const size_t start = kDocument.find("if (window[HOST_OBJECT]) {");
    const size_t wait = kDocument.find("window.addEventListener(HOST_READY_EVENT, init");
    ASSERT_NE(hook, std::string::npos);
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(wait, std::string::npos);
    EXPECT_LT(hook, start);
    EXPECT_LT(start, wait);
}

TEST(LauncherHtml, LineEndsAndNothingAfterTheClosingTag) {
    const std::string crlf = rr::launcher_html_document("\r\n");
    // 7 is the length of "</html>", so not even a line end may follow the tag.
    EXPECT_EQ(crlf.rfind("</html>"), crlf.size() - 7);
    // The first line feed belongs to the first CR LF pair: after the 15 characters of the doctype,
    // CR is at 15 and LF at 16. The equal counts below extend the check to the rest of the page.
    EXPECT_EQ(crlf.find("\n"), crlf.find("\r\n") + 1);
    EXPECT_EQ(std::count(crlf.begin(), crlf.end(), '\n'),
              std::count(crlf.begin(), crlf.end(), '\r'));
    EXPECT_EQ(std::count(kDocument.begin(), kDocument.end(), '\r'), 0);
    EXPECT_TRUE(kDocument.starts_with("<!DOCTYPE html>\n"));
}

TEST(LauncherHtml, CreateMakesTheSiteDirectoryAndReplacesTheFile) {
    TempDir dir;
    // Neither of the two levels exists yet, so both have to be created.
    const auto site = dir.path() / "_internal" / "roulette";
    const auto written = rr::create_launcher_html(site);
    EXPECT_EQ(written, site / "launcher.html");
    EXPECT_EQ(rr::read_whole_file(written).value(), rr::launcher_html_document(rr::kLineEnd));

    // Puts other content in the file first; comparing all bytes afterwards shows that nothing of
    // it is left.
    ASSERT_TRUE(rr::write_whole_file_atomically(written, "old page, longer than nothing").ok());
    rr::create_launcher_html(site);
    const std::string bytes = rr::read_whole_file(written).value();
    EXPECT_EQ(bytes, rr::launcher_html_document(rr::kLineEnd));
    // These three bytes are the UTF-8 byte order mark, which the page must not begin with.
    EXPECT_FALSE(bytes.starts_with("\xEF\xBB\xBF"));
}

TEST(LauncherHtml, CreateFailureIsNotSwallowed) {
    TempDir dir;
    // A regular file stands where a parent directory is needed, so the site directory cannot be
    // created.
    std::ofstream(dir.path() / "file") << "x";
    EXPECT_ANY_THROW(rr::create_launcher_html(dir.path() / "file" / "site"));
}

// Where the page cannot be written, the write answers the page for the page server to answer
// from memory, and throws nothing; where it can, it answers nothing.
TEST(LauncherHtml, WriteAnswersThePageWhereItCannotBeWritten) {
    TempDir dir;
    std::ofstream(dir.path() / "file") << "x";
    const auto in_the_way = dir.path() / "in the way";
    // A directory that is not empty takes the page's own name, so the site directory exists and
    // only the file cannot be put in place.
    std::filesystem::create_directories(in_the_way / "launcher.html" / "kept");
    for (const auto& site : {dir.path() / "file" / "site", in_the_way}) {
        SCOPED_TRACE(site.string());
        EXPECT_EQ(rr::write_launcher_html(site), rr::launcher_html_document(rr::kLineEnd));
    }
    // The failed write must not have cleared away what stood in its place.
    EXPECT_TRUE(std::filesystem::exists(in_the_way / "launcher.html" / "kept"));
    const auto site = dir.path() / "site";
    EXPECT_EQ(rr::write_launcher_html(site), std::nullopt);
    EXPECT_EQ(rr::read_whole_file(site / "launcher.html").value(),
              rr::launcher_html_document(rr::kLineEnd));
}

}  // namespace
