// quz-scored: the score server. Receives the scores that Quz sends, keeps them in SQLite or PostgreSQL
// and shows the leaderboard on a web page.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/daily.h"
#include "server/board_reader.h"
#include "server/game_endpoint.h"
#include "server/game_store.h"
#include "server/leaderboard_site.h"
#include "server/operator_commands.h"
#include "server/replay_retention.h"
#include "server/reverify.h"
#include "server/score_receiver.h"
#include "server/score_store.h"
#include "server/server_log.h"
#include "server/server_metrics.h"
#include "server/state_marker.h"
#include "server/store_health.h"

namespace {

// More connections than descriptors cannot be open; take what the system allows.
void RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// A PostgreSQL password in --db is on the command line, which every local user can read in /proc.
bool LocationHoldsPassword(const std::string& location) {
    if (!IsPostgresLocation(location)) {
        return false;
    }
    size_t scheme = location.find("://");
    size_t at = location.find('@');
    size_t colon = scheme == std::string::npos ? std::string::npos : location.find(':', scheme + 3);
    bool inUserInfo = at != std::string::npos && colon != std::string::npos && colon < at;
    return inUserInfo || location.find("password=") != std::string::npos;
}

}  // namespace

// CLI11 reports a bad command line by an exception, which CLI11_PARSE catches and turns into the exit.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
    ReceiverOptions receiving;
    HttpOptions web;
    double requestTimeoutSeconds = 10.0;
    int idleTimeoutSeconds = 5;
    std::string database = "quz-scores.sqlite";
    std::string stateFolder;
    int readConnections = 4;
    int cacheMs = 1000;
    double readTimeoutSeconds = 5.0;
    GameEndpointOptions games;
    std::string today;
    bool reverify = false;
    double firstByteSeconds = 2.0;
    std::string keepReplays = "all";
    std::vector<std::string> hide;
    std::vector<std::string> unhide;
    std::vector<std::string> remove;
    bool listHidden = false;

    CLI::App app{"quz-scored: receives the scores that Quz sends, stores them and serves the leaderboard."};
    // The last of a repeated option wins, so /etc/default/quz-scored can override the unit's --db.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.set_version_flag("--version", "quz-scored " QUZ_VERSION);
    app.add_option("--port", receiving.port, "TCP port for the game's scores (0: any free port)")
        ->capture_default_str();
    app.add_option("--bind", receiving.bindAddress, "Address to receive scores on (:: for IPv6 too)")
        ->capture_default_str();
    app.add_option("--http-port", web.port, "TCP port of the leaderboard page (0: any free port)")
        ->capture_default_str();
    app.add_option("--http-bind", web.bindAddress, "Address of the leaderboard page")->capture_default_str();
    app.add_option("--db", database,
                   "SQLite file, or postgresql://user:password@host:port/database for PostgreSQL")
        ->capture_default_str();
    app.add_option("--state-dir", stateFolder,
                   "Folder for the note of the last database used (default: the SQLite file's folder, or "
                   "the working folder for PostgreSQL)");
    app.add_option("--read-connections", readConnections, "Database connections of the web side")
        ->capture_default_str()
        ->check(CLI::Range(1, 64));
    app.add_option("--cache-ms", cacheMs, "Milliseconds a rendered leaderboard is served again (0: never)")
        ->capture_default_str()
        ->check(CLI::Range(0, 60000));
    app.add_option("--max-connections", receiving.maxConnections, "Score connections open at once")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000000));
    app.add_option("--per-address-connections", receiving.perAddressConnections,
                   "Score connections being read at once from one address (IPv6: one /64; 0: no limit)")
        ->capture_default_str()
        ->check(CLI::Range(0, 1000000));
    app.add_option("--first-byte-timeout", firstByteSeconds,
                   "Seconds a sender has for the first byte of its message, from its connection on")
        ->capture_default_str()
        ->check(CLI::Range(0.05, 3600.0));
    app.add_option("--read-timeout", readTimeoutSeconds,
                   "Seconds a sender has for its whole message, from its connection on")
        ->capture_default_str()
        ->check(CLI::Range(0.05, 3600.0));
    app.add_option("--rate-limit", receiving.ratePerMinute,
                   "Messages per minute from one address (IPv6: one /64), in bursts of as many (0: no limit)")
        ->capture_default_str()
        ->check(CLI::Range(0, 100000000));
    app.add_option("--http-threads", web.threads, "Threads answering web requests")
        ->capture_default_str()
        ->check(CLI::Range(1, 256));
    app.add_option("--http-max-connections", web.maxConnections, "Web connections open at once")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000000));
    app.add_option("--http-per-address", web.perAddressConnections,
                   "Web connections open at once from one address (IPv6: one /64)")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000000));
    app.add_option("--http-request-timeout", requestTimeoutSeconds,
                   "Seconds a web client has for a whole request, from its connection or its last answer")
        ->capture_default_str()
        ->check(CLI::Range(0.05, 3600.0));
    app.add_option("--http-idle-timeout", idleTimeoutSeconds,
                   "Seconds of silence after which a web connection is closed")
        ->capture_default_str()
        ->check(CLI::Range(1, 3600));
    app.add_option("--trusted-proxy", web.trustedProxy,
                   "Address of a reverse proxy whose X-Forwarded-For names the web client");
    app.add_option("--client-tag", receiving.expected.clientTag, "Client tag the game's messages carry")
        ->capture_default_str();
    app.add_option("--credential", receiving.expected.credential, "Credential the game's messages carry")
        ->capture_default_str();
    app.add_option("--game-name", receiving.expected.gameName, "Game name the game's messages carry")
        ->capture_default_str();
    app.add_option("--verify-threads", games.verifyThreads, "Threads re-playing the games sent with replays")
        ->capture_default_str()
        ->check(CLI::Range(1, 256));
    app.add_option("--verify-queue", games.verifyQueue,
                   "Games waiting for a verification thread before the server answers busy (503)")
        ->capture_default_str()
        ->check(CLI::Range(1, 100000));
    app.add_option("--today", today,
                   "Test aid: the UTC date (YYYY-MM-DD) taken as today for the board of the day");
    app.add_flag("--reverify", reverify,
                 "Re-play every stored game under this server's rules, print the ones that differ, and exit "
                 "(status 1 when any stored verified game no longer holds)");
    app.add_option("--keep-replays", keepReplays,
                   "Replays kept: all, or the number of the best games of each board (a day's board, or one "
                   "mode's verified games of one UTC day) whose replays are kept; the others' are emptied")
        ->capture_default_str();
    // Repeatable: each one is done.
    const char* subjectHelp = " (name:NAME, identity:NUMBER or game:ID; repeatable), then exit";
    app.add_option("--hide", hide,
                   std::string("Keep every row of a player's name, a machine or one game out of every page "
                               "and answer, without deleting them") +
                       subjectHelp)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--unhide", unhide, std::string("Show what --hide hid again") + subjectHelp)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option(
           "--delete", remove,
           std::string("Delete every row of a player's name, a machine or one game for good") + subjectHelp)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_flag("--list-hidden", listHidden, "List what is hidden, then exit");
    CLI11_PARSE(app, argc, argv);
    ReplayRetention retention;
    OperatorRequest commands;
    commands.list = listHidden;
    std::string problem;
    bool understood = ParseReplayRetention(keepReplays, &retention, &problem);
    for (auto [texts, subjects] :
         {std::pair{&hide, &commands.hide}, {&unhide, &commands.unhide}, {&remove, &commands.remove}}) {
        for (const std::string& text : *texts) {
            Subject subject;
            understood = understood && ParseSubject(text, &subject, &problem);
            subjects->push_back(subject);
        }
    }
    if (!understood) {
        LogLine("%s", problem.c_str());
        return 2;
    }
    if (!today.empty()) {
        quz::core::CivilDate date;
        if (!quz::core::ParseIsoDate(today, &date)) {
            LogLine("--today %s is not a date (YYYY-MM-DD)", today.c_str());
            return 2;
        }
        games.todayDays = quz::core::DaysFromCivil(date);
    }
    receiving.readTimeout = std::chrono::milliseconds(std::llround(readTimeoutSeconds * 1000.0));
    receiving.firstByteTimeout = std::chrono::milliseconds(std::llround(firstByteSeconds * 1000.0));
    web.requestTimeout = std::chrono::milliseconds(std::llround(requestTimeoutSeconds * 1000.0));
    web.idleTimeout = std::chrono::seconds(idleTimeoutSeconds);

    // Signals are taken by one thread with sigwait: every other thread starts with them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    RaiseDescriptorLimit();
    if (LocationHoldsPassword(database)) {
        LogLine(
            "warning: the database password is on the command line, where every local user can read it; "
            "give it in a libpq password file (PGPASSFILE) or as PGPASSWORD in an environment file instead");
    }

    // The writer first: it creates or upgrades the schema and proves it can write, or the server does
    // not start (a server that answers but cannot keep a score loses every score sent to it).
    std::string error;
    // A command on a database that is not there would make an empty one and act on it: most likely a
    // mistyped --db, or none given where the service's is meant.
    if ((commands.Any() || reverify) && !IsPostgresLocation(database) &&
        access(database.c_str(), F_OK) != 0) {
        LogLine("no database at %s (give the server's --db)", database.c_str());
        return 1;
    }
    std::unique_ptr<ScoreStore> writer = OpenScoreStore(database, &error);
    if (writer != nullptr && commands.Any() && writer->Opening().foundVersion == 0) {
        LogLine(
            "the database held no schema: it is not the one a server stores into (give the server's --db)");
        return 1;
    }
    if (writer != nullptr && commands.Any()) {
        // The writer has brought the schema up to date; the running servers need not stop.
        std::unique_ptr<SqlRunner> db = OpenSqlRunner(database, &error);
        if (db == nullptr) {
            LogLine("cannot open the database: %s", error.c_str());
            return 1;
        }
        return RunOperatorCommands(*db, commands, stdout);
    }
    BoardReader boards;
    boards.SetCacheTime(std::chrono::milliseconds(cacheMs));
    if (writer == nullptr || !boards.Open(database, readConnections, &error)) {
        LogLine("cannot open the database: %s", error.c_str());
        return 1;
    }
    if (writer->Opening().foundVersion > 0 && writer->Opening().foundVersion < kSchemaVersion) {
        LogLine("database upgraded from schema version %d to %d", writer->Opening().foundVersion,
                kSchemaVersion);
    }
    CheckStateMarker(stateFolder.empty() ? DefaultStateFolder(database) : stateFolder, database,
                     writer->Opening());
    // The games have connections of their own: the receiver's writer belongs to its thread.
    std::unique_ptr<GameStore> gameWriter = OpenGameStore(database, &error);
    std::unique_ptr<GameStore> gameReader = gameWriter != nullptr ? OpenGameStore(database, &error) : nullptr;
    if (gameReader == nullptr) {
        LogLine("cannot open the database for games: %s", error.c_str());
        return 1;
    }
    gameWriter->SetRetention(retention);
    int64_t pruned = 0;
    if (!reverify && !gameWriter->PruneReplays(&pruned)) {
        LogLine("cannot apply --keep-replays: %s", gameWriter->LastError().c_str());
        return 1;
    }
    if (pruned > 0) {
        LogLine("--keep-replays %s: emptied the replays of %lld game%s outside the best of their boards",
                keepReplays.c_str(), static_cast<long long>(pruned), pruned == 1 ? "" : "s");
    }
    if (reverify) {
        ReverifyCounts counts;
        if (!Reverify(*gameWriter, stdout, &counts)) {
            return 1;
        }
        return counts.mismatches == 0 ? 0 : 1;
    }
    ServerStats stats;
    RefusalLog refusals;
    StoreHealth health;
    ScoreReceiver receiver(receiving, writer.get(), &stats, &refusals, &health);
    MetricRegistry metrics;
    LeaderboardSite site(web, &boards, &stats, &health, &metrics);
    // A waiting submission holds a web thread: half of them at most, so the page always has some.
    games.maxWaiting = std::max(1, web.threads / 2);
    GameEndpoint endpoint(games, gameWriter.get(), gameReader.get());
    endpoint.Register(site.Http());
    endpoint.RegisterMetrics(metrics);
    site.SetDailyScores([&endpoint](const HttpRequest& request) { return endpoint.DailyScores(request); });
    site.SetGames(&endpoint);
    RegisterServerMetrics(&metrics, &stats, &receiver, &site.Http());
    RegisterStoreMetrics(&metrics, &health);
    if (!receiver.Listen(&error) || !site.Listen(&error)) {
        LogLine("%s", error.c_str());
        return 1;
    }
    std::string where = IsPostgresLocation(database) ? std::string("PostgreSQL") : "SQLite file " + database;
    LogLine("listening for scores on %s:%u and for the web on %s:%u; database: %s",
            receiving.bindAddress.c_str(), receiver.Port(), web.bindAddress.c_str(), site.Port(),
            where.c_str());

    std::atomic<bool> runEnded{false};
    std::thread signalThread([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        if (!runEnded.load()) {
            LogLine("stopping on %s", received == SIGINT ? "SIGINT" : "SIGTERM");
        }
        receiver.Stop();
    });
    receiver.Run();
    site.Stop();
    endpoint.Stop();
    // Run also ends on a fatal error; the signal thread is then released by a signal of our own.
    runEnded.store(true);
    kill(getpid(), SIGTERM);
    signalThread.join();
    LogLine("stopped: %llu scores stored, %llu refused, %llu lost",
            static_cast<unsigned long long>(stats.stored.load()),
            static_cast<unsigned long long>(stats.RefusedTotal()),
            static_cast<unsigned long long>(stats.lost.load()));
    return stats.lost.load() == 0 ? 0 : 1;
}
