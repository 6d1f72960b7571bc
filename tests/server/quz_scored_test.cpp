// quz-scored as an operator runs it: its web answers (page, JSON, health) with their checks of the
// query, its refusals to start, and a clean stop on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "server_support.h"

namespace {

nlohmann::json Json(uint16_t port, const std::string& path, int* status) {
    std::string body;
    *status = HttpGet(port, path, &body);
    return nlohmann::json::parse(body, nullptr, false);
}

}  // namespace

TEST(QuzScored, ServesTheLeaderboardAsPageAndJsonAndReportsItsHealth) {
    TempFolder folder;
    ServerProcess server;
    ASSERT_TRUE(server.Start(folder.Path() + "/scores.sqlite")) << server.Log();
    for (auto [name, score] : {std::pair{"ANNA", 300}, {"BOB", 500}, {"ANNA", 900}, {"CLEM", 100}}) {
        ASSERT_EQ(SendToServer(server.ScorePort(), Wire(GameText(name, score))), SendOutcome::kClosed);
    }
    ASSERT_EQ(SendToServer(server.ScorePort(), Wire(GameText("HARDY", 7000, 5, "HARD"))),
              SendOutcome::kClosed);

    int status = 0;
    nlohmann::json all = Json(server.WebPort(), "/api/scores", &status);
    EXPECT_EQ(status, 200);
    ASSERT_EQ(all["scores"].size(), 3u) << all.dump();
    EXPECT_EQ(all["scores"][0]["name"], "ANNA");
    EXPECT_EQ(all["scores"][0]["score"], 900);
    EXPECT_EQ(all["scores"][1]["name"], "BOB");
    EXPECT_EQ(all["period"], "all");
    nlohmann::json top = Json(server.WebPort(), "/api/scores?period=today&limit=1", &status);
    ASSERT_EQ(top["scores"].size(), 1u);
    EXPECT_EQ(top["scores"][0]["score"], 900);
    nlohmann::json hard = Json(server.WebPort(), "/api/scores?period=week&mode=HARD", &status);
    ASSERT_EQ(hard["scores"].size(), 1u);
    EXPECT_EQ(hard["scores"][0]["name"], "HARDY");
    for (const char* bad : {"/api/scores?period=year", "/api/scores?limit=0", "/api/scores?limit=101",
                            "/api/scores?limit=ten", "/api/scores?mode=", "/api/scores?mode=%01"}) {
        nlohmann::json error = Json(server.WebPort(), bad, &status);
        EXPECT_EQ(status, 400) << bad;
        EXPECT_TRUE(error.contains("error")) << bad;
    }

    std::string page;
    // The message scores are the unverified board; the page opens on the board of the day.
    EXPECT_EQ(HttpGet(server.WebPort(), "/", &page, "en-US,en;q=0.9"), 200);
    EXPECT_NE(page.find("Nobody has played this day"), std::string::npos);
    EXPECT_EQ(HttpGet(server.WebPort(), "/?board=unverified&period=all", &page, "en-US,en;q=0.9"), 200);
    EXPECT_NE(page.find("All time"), std::string::npos);
    EXPECT_NE(page.find(">ANNA<"), std::string::npos);
    EXPECT_EQ(page.find("HARDY"), std::string::npos);
    EXPECT_EQ(HttpGet(server.WebPort(), "/?period=today", &page, "fr-FR,fr;q=0.9,en;q=0.5"), 200);
    EXPECT_NE(page.find("Aujourd"), std::string::npos);
    EXPECT_EQ(HttpGet(server.WebPort(), "/?period=never", &page), 400);
    EXPECT_EQ(HttpGet(server.WebPort(), "/nothing-here", &page), 404);

    nlohmann::json health = Json(server.WebPort(), "/healthz", &status);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(health["status"], "ok");
    EXPECT_EQ(health["database"], "sqlite");
    EXPECT_EQ(health["stored"], 5);
    EXPECT_EQ(health["scores_in_database"], 5);

    EXPECT_EQ(server.Signal(SIGTERM), 0);
    EXPECT_NE(server.Log().find("stopped: 5 scores stored, 0 refused, 0 lost"), std::string::npos)
        << server.Log();
}

TEST(QuzScored, SaysWhyItCannotStartAndExitsWithAFailure) {
    TempFolder folder;
    ServerProcess noDatabase;
    EXPECT_FALSE(noDatabase.Start("/nonexistent-folder/x/scores.sqlite"));
    EXPECT_NE(noDatabase.Log().find("cannot open the database"), std::string::npos) << noDatabase.Log();

    // A password on the command line is readable by every local user: the server says so.
    ServerProcess passwordShown;
    EXPECT_FALSE(passwordShown.Start("postgresql://quz:secret@127.0.0.1:1/quz?connect_timeout=2"));
    EXPECT_NE(passwordShown.Log().find("password is on the command line"), std::string::npos)
        << passwordShown.Log();
    EXPECT_EQ(passwordShown.Log().find("secret"), std::string::npos) << passwordShown.Log();

    ServerProcess first;
    ASSERT_TRUE(first.Start(folder.Path() + "/a.sqlite"));
    ServerProcess second;
    EXPECT_FALSE(second.Start(folder.Path() + "/b.sqlite", {"--port", std::to_string(first.ScorePort())}));
    EXPECT_NE(second.Log().find("cannot listen"), std::string::npos) << second.Log();

    int exitStatus = -1;
    std::string help = CommandOutput(std::string(QUZ_SCORED) + " --help", &exitStatus);
    EXPECT_EQ(exitStatus, 0);
    for (const char* option :
         {"--port", "--http-port", "--db", "--max-connections", "--read-timeout", "--rate-limit"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    CommandOutput(std::string(QUZ_SCORED) + " --read-timeout 0 2>&1", &exitStatus);
    EXPECT_NE(exitStatus, 0);
}
