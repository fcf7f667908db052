#include "table/user_api.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#ifdef _WIN32
#include "held_open.h"
#else
#include "file_size_limit.h"
#endif
#include "site_state/site.h"
#include "site_state/table_file.h"
#include "storage/safe_file.h"
#include "storage/save_listener.h"
#include "storage/utf8_path.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace rr {
namespace {

class UserApiTest : public ::testing::Test {
  protected:
    void store(const json& state) {
        ASSERT_TRUE(write_whole_file_atomically(paths.json_file, to_json_text(state)).ok());
    }
    json stored() const { return parse_json_text(read_whole_file(paths.json_file).value()); }
    std::string on_disk() const { return read_whole_file(paths.json_file).value(); }
    void dictionary(const std::string& key, const json& content) {
        fs::create_directories(paths.languages_dir);
        ASSERT_TRUE(write_whole_file_atomically(paths.languages_dir / (key + ".json"),
                                                to_json_text(content))
                        .ok());
    }
    static json round(int64_t number, const std::string& token, int64_t timestamp) {
        return {{"number", number}, {"token", token}, {"timestamp", timestamp}};
    }
    static int64_t now() {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    TempDir temp;
    AppPaths paths = [this] {
        fs::create_directories(temp.path() / "_internal" / "roulette");
        return make_app_paths(temp.path());
    }();
    Site site{paths};
    UserApi api{site};
};

const json kSuccess = {{"status", "success"}};
json error(const std::string& message) {
    return {{"status", "error"}, {"message", message}};
}

TEST_F(UserApiTest, InitialDataOnAFreshInstallationCreatesTheFileAndAnswersEnglish) {
    const json reply = api.get_initial_data();
    EXPECT_EQ(
        reply.dump(),
        R"({"status":"success","user_name":"Table 1","user_language":"english","message":"",)"
        R"("history":[],"level_wheel":0,"lang_code":"en","lang_dir":"ltr","languages":{)"
        R"("english":{"name":"انگلیسی","dir":"ltr","lang":"en"},)"
        R"("persian":{"name":"فارسی","dir":"rtl","lang":"fa"},)"
        R"("arabic":{"name":"عربی","dir":"rtl","lang":"ar"},)"
        R"("french":{"name":"فرانسوی","dir":"ltr","lang":"fr"},)"
        R"("spanish":{"name":"اسپانیایی","dir":"ltr","lang":"es"},)"
        R"("japanese":{"name":"ژاپنی","dir":"ltr","lang":"ja"},)"
        R"("turkish":{"name":"ترکی","dir":"ltr","lang":"tr"}},"lang_dict":{)"
        R"("empty":"No data recorded yet.","errorPrefix":"Server error: ",)"
        R"("confirmClear":"Are you sure?","deleteRoundLabel":"Delete",)"
        R"("confirmDeleteRound":"Delete this round? This cannot be undone.",)"
        R"("messageSentSuccess":"Message sent successfully.",)"
        R"("settingsSavedSuccess":"Settings saved successfully.","yesLabel":"Yes",)"
        R"("noLabel":"No","okLabel":"OK","start_button":"START",)"
        R"("no_more_bet_button":"NO MORE BET",)"
        R"("max_token_label":"Specify the maximum token for this round:",)"
        R"("max_token_placeholder":"e.g., 50,000",)"
        R"("instant_panel_subtitle":"Instant Roulette Table Results Panel",)"
        R"("clear_all_history":"🗑️ Clear All Game History",)"
        R"("table_rounds_history":"Table Rounds History:",)"
        R"("message_box_label":"Send a message to the display:",)"
        R"("message_placeholder":"Type your message here...","submit_message_button":"Submit",)"
        R"("casino_name_label":"Table / Casino Name:",)"
        R"("settings_language_label":"Display Language:",)"
        R"("submit_settings_button":"Save Settings",)"
        R"("app_designer":"Application Designer: Korvanis"},)"
        R"("red_numbers":[1,3,5,7,9,12,14,16,18,19,21,23,25,27,30,32,34,36]})");
    EXPECT_EQ(stored(), get_default_data());
    EXPECT_EQ(reply["lang_dict"]["clear_all_history"], "\U0001F5D1\uFE0F Clear All Game History");
}

TEST_F(UserApiTest, InitialDataTakesLabelsFromTheStoredLanguagesDictionary) {
    json state = get_default_data();
    state["UserLanguage"] = "persian";
    state["Data"] = json::array({round(7, "100", 5)});
    state["Message"] = json{{"any", "value"}};
    store(state);
    dictionary("persian", {{"no_label", ""}, {"start_button", "شروع"}, {"okLabel", "x"}});

    const json reply = api.get_initial_data();
    EXPECT_EQ(reply["user_language"], "persian");
    EXPECT_EQ(reply["lang_code"], "fa");
    EXPECT_EQ(reply["lang_dir"], "rtl");
    EXPECT_EQ(reply["history"], state["Data"]);
    EXPECT_EQ(reply["message"], state["Message"]);
    const json& labels = reply["lang_dict"];
    EXPECT_EQ(labels["start_button"], "شروع");
    EXPECT_EQ(labels["noLabel"], "");      // present, though empty
    EXPECT_EQ(labels["yesLabel"], "Yes");  // missing: English
    EXPECT_EQ(labels["okLabel"], "OK");    // reply member names are not dictionary keys
    EXPECT_EQ(labels.size(), 24u);
}

TEST_F(UserApiTest, InitialDataFallsBackToEnglishWithoutWritingBack) {
    dictionary("english", {{"start_button", "never read"}});
    dictionary("persian", {{"start_button", "شروع"}});
    for (const json& language :
         {json(" persian"), json("Persian"), json("klingon"), json(3), json("english")}) {
        json state = get_default_data();
        state["UserLanguage"] = language;
        store(state);
        const std::string before = on_disk();
        const json reply = api.get_initial_data();
        EXPECT_EQ(reply["user_language"], "english") << language;
        EXPECT_EQ(reply["lang_code"], "en");
        EXPECT_EQ(reply["lang_dir"], "ltr");
        EXPECT_EQ(reply["lang_dict"]["start_button"], "START");
        EXPECT_EQ(on_disk(), before);
    }
}

TEST_F(UserApiTest, SubmitSpinPutsTheRoundFirstAndSetsLevelThree) {
    const int64_t before = now();
    const struct {
        json number;
        json token;
        int64_t stored_number;
        std::string stored_token;
    } cases[] = {
        {17, "50,000", 17, "50,000"}, {"  \u06f3\u06f2 ", " 1000 ", 32, "1000"},
        {"40", "   ", 40, "0"},       {-1.7, nullptr, -1, "0"},
        {5, 2500, 5, "2500"},
    };
    for (const auto& c : cases) {
        const json reply = api.submit_spin(c.number, c.token);
        ASSERT_EQ(reply["status"], "success") << reply.dump();
        const json& first = reply["history"][0];
        EXPECT_EQ(first.dump(), round(c.stored_number, c.stored_token, first["timestamp"]).dump());
        EXPECT_GE(first["timestamp"].get<int64_t>(), before);
        EXPECT_LE(first["timestamp"].get<int64_t>(), now());
    }
    EXPECT_EQ(api.submit_spin(3)["history"][0]["token"], "0");

    const json state = stored();
    EXPECT_EQ(state["LevelWheel"], 3);
    EXPECT_EQ(state["Data"].size(), 6u);
    EXPECT_EQ(state["Data"][5]["number"], 17);
}

TEST_F(UserApiTest, SubmitSpinOnAFullHistoryDropsTheOldest) {
    json state = get_default_data();
    for (int i = 0; i < 100; ++i) state["Data"].push_back(round(i % 37, "1", 1000 - i));
    store(state);
    const json reply = api.submit_spin(9, "2");
    ASSERT_EQ(reply["history"].size(), 100u);
    EXPECT_EQ(reply["history"][0]["number"], 9);
    EXPECT_EQ(reply["history"][99]["timestamp"], 902);
    EXPECT_EQ(stored()["Data"], reply["history"]);
}

TEST_F(UserApiTest, RefusalsAndBadArgumentsLeaveTheFileUntouched) {
    const json replies[] = {
        api.submit_spin("2.9"),
        api.submit_spin(nullptr),
        api.delete_spin("soon"),
        api.set_level(3),
        api.set_level(0),
        api.set_level(0.5),
        api.update_table_settings("  ", "persian"),
        api.update_table_settings("Royal", "Persian"),
        api.update_table_settings("Royal", 5),
    };
    EXPECT_EQ(api.set_level(3), error("Invalid level."));
    for (const json& reply : replies) {
        EXPECT_EQ(reply["status"], "error");
        EXPECT_EQ(reply.size(), 2u);
        EXPECT_TRUE(reply["message"].is_string());
    }
    EXPECT_FALSE(fs::exists(paths.json_file));
}

TEST_F(UserApiTest, SetLevelAcceptsOneAndTwoInAnyWholeForm) {
    const struct {
        json level;
        int stored;
    } cases[] = {{1, 1}, {"2", 2}, {2.9, 2}, {" \u06f1", 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(api.set_level(c.level), kSuccess);
        EXPECT_EQ(stored()["LevelWheel"], c.stored);
    }
}

TEST_F(UserApiTest, DeleteSpinRemovesEveryRoundOfThatSecond) {
    json state = get_default_data();
    state["Data"] = json::array({round(1, "a", 50), round(2, "b", 60), round(3, "c", 50),
                                 json{{"number", 4}, {"token", "d"}}});
    state["LevelWheel"] = 2;
    store(state);

    json reply = api.delete_spin("50");
    EXPECT_EQ(
        reply.dump(),
        json({{"status", "success"},
              {"history", json::array({round(2, "b", 60), json{{"number", 4}, {"token", "d"}}})}})
            .dump());
    reply = api.delete_spin(0);  // rounds without a timestamp
    EXPECT_EQ(reply["history"], json::array({round(2, "b", 60)}));

    const std::string compact = stored().dump();
    store(parse_json_text(compact));
    ASSERT_TRUE(write_whole_file_atomically(paths.json_file, compact).ok());
    EXPECT_EQ(api.delete_spin(12345)["history"], json::array({round(2, "b", 60)}));
    EXPECT_NE(on_disk(), compact);  // written even when nothing matched
    EXPECT_EQ(stored()["LevelWheel"], 2);
}

TEST_F(UserApiTest, DeleteSpinSavesNothingWhenARoundDoesNotConvert) {
    const json bad_rounds[] = {{{"number", 1}, {"token", "a"}, {"timestamp", "x"}}, 5};
    for (const json& bad : bad_rounds) {
        json state = get_default_data();
        state["Data"] = json::array({round(2, "b", 50), bad});
        const std::string compact = state.dump();
        ASSERT_TRUE(write_whole_file_atomically(paths.json_file, compact).ok());
        const json reply = api.delete_spin(50);
        EXPECT_EQ(reply["status"], "error") << bad;
        EXPECT_EQ(on_disk(), compact);
    }
}

TEST_F(UserApiTest, ClearHistoryAndSaveMessageChangeOnlyTheirMember) {
    json state = get_default_data();
    state["UserName"] = "Royal";
    state["Data"] = json::array({round(1, "a", 50)});
    state["LevelWheel"] = 3;
    state["Message"] = "hello";
    state["Extra"] = 1;
    store(state);

    EXPECT_EQ(api.clear_history(), kSuccess);
    state["Data"] = json::array();
    EXPECT_EQ(stored(), state);

    const json messages[][2] = {
        {"  spaced  ", "  spaced  "}, {nullptr, ""}, {json{{"a", 1}}, json{{"a", 1}}}, {7, 7}};
    for (const auto& m : messages) {
        EXPECT_EQ(api.save_message(m[0]), kSuccess);
        state["Message"] = m[1];
        EXPECT_EQ(stored(), state);
    }
}

TEST_F(UserApiTest, UpdateTableSettings) {
    const struct {
        json name;
        json language;
        json reply;
    } cases[] = {
        {"  Royal  ",
         " persian\u3000",
         {{"status", "success"}, {"user_name", "Royal"}, {"user_lang", "persian"}}},
        {1234, "turkish", {{"status", "success"}, {"user_name", "1234"}, {"user_lang", "turkish"}}},
        {"", "persian", error("Table name cannot be empty.")},
        {nullptr, "klingon", error("Table name cannot be empty.")},
        {"Royal", "klingon", error("Invalid language.")},
        {"Royal", "PERSIAN", error("Invalid language.")},
        {"Royal", false, error("Invalid language.")},
        {"Royal", 0, error("Invalid language.")},
        {"Royal", json::array(), error("Invalid language.")},
        {"Royal", nullptr, error("Invalid language.")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(api.update_table_settings(c.name, c.language).dump(), c.reply.dump())
            << c.name << " " << c.language;
    }
    EXPECT_EQ(stored()["UserName"], "1234");
    EXPECT_EQ(stored()["UserLanguage"], "turkish");

    // A language that is neither text nor empty fails before the name is looked at.
    const json reply = api.update_table_settings("", 7);
    EXPECT_EQ(reply["status"], "error");
    EXPECT_NE(reply["message"], "Table name cannot be empty.");
}

TEST_F(UserApiTest, UnreadableFileIsNeverOverwritten) {
    fs::create_directory(paths.json_file);
    const json reply = api.submit_spin(5, "1");
    EXPECT_EQ(reply["status"], "error");
    EXPECT_NE(reply["message"].get<std::string>().find("could not be read"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(paths.json_file));
    EXPECT_EQ(api.get_initial_data()["user_name"], "Table 1");
}

TEST_F(UserApiTest, FailedSaveIsReportedAndTheFileKeepsItsLastGoodContent) {
    ASSERT_EQ(api.submit_spin(5, "1")["status"], "success");
    const std::string good = on_disk();
    json reply;
    {
#ifdef _WIN32
        HeldOpen holder(paths.json_file, FILE_SHARE_READ);  // another program blocks the replace
        ASSERT_TRUE(holder.held());
#else
        FileSizeLimit limit(good.size());  // a save with one more round cannot be written
#endif
        reply = api.submit_spin(6, "1");
    }
    EXPECT_EQ(reply["status"], "error");
    EXPECT_NE(reply["message"].get<std::string>().find("could not be saved"), std::string::npos)
        << reply.dump();
    // The reply names the file in its own words; the path the file error carries stays out.
    EXPECT_EQ(reply["message"].get<std::string>().find(utf8_from_path(paths.table_dir)),
              std::string::npos)
        << reply.dump();
    EXPECT_EQ(on_disk(), good);
}

TEST_F(UserApiTest, TwoWindowsRecordingAtOnceLoseNoRound) {
    UserApi other{site};
    std::atomic<bool> done{false};
    std::atomic<int> unparsable{0};
    std::thread reader([&] {
        while (!done) {
            const Result<std::string> read = read_whole_file(paths.json_file);
            if (!read.ok()) continue;
            try {
                parse_json_text(read.value());
            } catch (const json::exception&) {
                ++unparsable;
            }
        }
    });
    auto record = [](const UserApi& window, const std::string& prefix) {
        for (int i = 0; i < 50; ++i) {
            const json reply = window.submit_spin(i % 37, prefix + std::to_string(i));
            EXPECT_EQ(reply["status"], "success") << reply.dump();
        }
    };
    std::thread first(record, std::cref(api), "A");
    std::thread second(record, std::cref(other), "B");
    first.join();
    second.join();
    done = true;
    reader.join();

    std::set<std::string> tokens;
    const json state = stored();
    for (const json& r : state["Data"]) tokens.insert(r["token"].get<std::string>());
    EXPECT_EQ(tokens.size(), 100u);
    EXPECT_EQ(unparsable, 0);
}

TEST_F(UserApiTest, AReaderOfTheFileNeverMakesASaveFail) {
    // The display and the page server read the table file while the croupier records rounds.
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<int> unparsable{0};
    std::thread reader([&] {
        while (!done) {
            const Result<std::string> read = read_whole_file(paths.json_file);
            if (!read.ok()) continue;
            ++reads;
            try {
                parse_json_text(read.value());
            } catch (const json::exception&) {
                ++unparsable;
            }
        }
    });
    for (int i = 0; i < 200; ++i) {
        const json reply = api.submit_spin(i % 37, std::to_string(i));
        ASSERT_EQ(reply["status"], "success") << "round " << i << ": " << reply.dump();
    }
    done = true;
    reader.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(unparsable, 0);
    EXPECT_EQ(stored()["Data"][0]["token"], "199");
}

TEST_F(UserApiTest, AFailureAfterASaveNeverTurnsItIntoAFailedReply) {
    // Something told of every save fails: the saves have happened all the same.
    SaveListener failing(site.listeners(),
                         [](const fs::path&) { throw std::runtime_error("listener failed"); });
    json initial;
    ASSERT_NO_THROW(initial = api.get_initial_data());  // its load makes the file
    EXPECT_EQ(initial["status"], "success");
    EXPECT_EQ(initial["user_name"], "Table 1");
    // A round answered as failed would be submitted again and recorded twice.
    EXPECT_EQ(api.submit_spin(7, "10")["status"], "success");
    EXPECT_EQ(stored()["Data"].size(), 1u);
}

TEST_F(UserApiTest, CallByNameCoversExactlyThePublicOperations) {
    EXPECT_EQ(api.host_object().operations,
              (std::vector<std::string>{
                  "get_initial_data", "submit_spin", "clear_history", "delete_spin", "set_level",
                  "save_message", "update_table_settings", "journal_days", "journal_health"}));
    EXPECT_EQ(api.host_object().call("submit_spin", json::array({4}))["history"][0]["token"], "0");
    EXPECT_EQ(api.host_object().call("set_level", json::array({"2"})), kSuccess);
    EXPECT_EQ(api.host_object().call("get_initial_data", json::array())["level_wheel"], 2);
    EXPECT_THROW(api.host_object().call("set_level", json::array()), CallError);
    EXPECT_THROW(api.host_object().call("submit_spin", json::array({1, "2", 3})), CallError);
    EXPECT_THROW(api.host_object().call("read_json_data", json::array()), CallError);
}

}  // namespace
}  // namespace rr
