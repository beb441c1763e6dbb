// A soak: 20 sessions at once, each typing its own walk between the suite menu and another
// program for TALVEX_WEB_SOAK_SECONDS (10 by default; bench/web.sh runs a minute), each
// seeing only its own screens; then every session's processes gone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "web_client.h"

using namespace std::chrono_literals;

namespace {

constexpr int session_count = 20;

int soak_seconds() {
    const char* s = std::getenv("TALVEX_WEB_SOAK_SECONDS");
    return s != nullptr && std::atoi(s) > 0 ? std::atoi(s) : 10;
}

struct Walk {
    std::vector<std::string> there;  // keys from HUB-MAIN to the other program
    std::string program;             // its title
    std::vector<std::string> back;   // keys back to HUB-MAIN
    std::string never;               // the title of the other walk's program
};

const Walk walks[] = {
    {{"1", "Enter"}, "TALVEX - KX-MAN", {"2"}, "LIFEMENU"},
    {{"2", "Enter"}, "TALVEX - LIFEMENU", {"F2"}, "KX-MAN"},
};

struct Result {
    int rounds = 0, updates = 0;
    std::string failure;
};

// Reads until a title holds `title`; a title naming `never` or the end of the session is a
// failure.
bool reach(webtest::Session& s, const std::string& title, const std::string& never, Result& r) {
    while (auto m = s.read(20s)) {
        if (m->binary) {
            ++r.updates;
            continue;
        }
        if (m->bytes.find(never) != std::string::npos) {
            r.failure = "saw another session's screen: " + m->bytes;
            return false;
        }
        if (m->bytes.find(title) != std::string::npos) return true;
    }
    r.failure = "the session ended or stalled waiting for " + title;
    return false;
}

void run_session(webtest::Session& s, const Walk& w, std::chrono::steady_clock::time_point until,
                 Result& r) {
    if (!reach(s, "TALVEX - HUB-MAIN", w.never, r)) return;
    while (std::chrono::steady_clock::now() < until) {
        for (const auto& k : w.there) s.key(k);
        if (!reach(s, w.program, w.never, r)) return;
        for (const auto& k : w.back) s.key(k);
        if (!reach(s, "TALVEX - HUB-MAIN", w.never, r)) return;
        ++r.rounds;
    }
}

}  // namespace

TEST(WebSoak, TwentySessionsEachSeeTheirOwnScreensAndLeaveNothingBehind) {
    auto server = webtest::start_server({"--sessions", std::to_string(session_count)});
    ASSERT_TRUE(server);
    std::vector<std::unique_ptr<webtest::Session>> sessions;
    for (int i = 0; i < session_count; ++i) {
        sessions.push_back(webtest::Session::open(server->port, server->token));
        ASSERT_TRUE(sessions.back()) << "session " << i;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(soak_seconds());
    std::vector<Result> results(session_count);
    std::vector<std::thread> threads;
    for (int i = 0; i < session_count; ++i)
        threads.emplace_back(run_session, std::ref(*sessions[static_cast<std::size_t>(i)]),
                             std::cref(walks[i % 2]), until,
                             std::ref(results[static_cast<std::size_t>(i)]));
    for (auto& t : threads) t.join();
    const auto leaders = webtest::session_leaders(server->pid);
    EXPECT_EQ(leaders.size(), static_cast<std::size_t>(session_count));
    int rounds = 0;
    for (int i = 0; i < session_count; ++i) {
        const Result& r = results[static_cast<std::size_t>(i)];
        EXPECT_EQ(r.failure, "") << "session " << i;
        EXPECT_GT(r.rounds, 0) << "session " << i;
        EXPECT_GT(r.updates, 0) << "session " << i;
        rounds += r.rounds;
    }
    std::cout << session_count << " sessions, " << rounds << " walks there and back in "
              << soak_seconds() << " s\n";

    for (auto& s : sessions) s->close();
    const auto gone = [&] {
        for (pid_t l : leaders)
            if (webtest::group_alive(l)) return false;
        return true;
    };
    for (int i = 0; i < 500 && !gone(); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(gone());
    EXPECT_TRUE(webtest::session_leaders(server->pid).empty());
    EXPECT_TRUE(server->stop());
}
