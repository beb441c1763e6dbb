// talvex-web as a process on a loopback port: what it refuses (no token or a wrong one, another
// path, a foreign Origin, one session past the limit), a session's suite and its keys, the end
// of a session's process tree when its page goes, and a print job's download.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/run_program.h"
#include "web_client.h"

using namespace std::chrono_literals;

namespace {

// Reads the session's messages until a text message holds `text`; false when it closes first.
bool wait_for_text(webtest::Session& s, const std::string& text, std::string* seen = nullptr) {
    // Messages passed over are consumed, so a later wait does not see them again. `seen` gathers
    // the text ones, the match included, for checks and failure messages.
    while (auto m = s.read()) {
        if (seen != nullptr && !m->binary) *seen += m->bytes + "\n";
        if (!m->binary && m->bytes.find(text) != std::string::npos) return true;
    }
    return false;
}

// Waits up to 10 s for the condition.
template <class F>
bool eventually(F condition) {
    return webtest::eventually(condition, 10s);
}

// Each test gets a server of its own, so sessions of one test cannot fill the places of another.
class WebServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server = webtest::start_server({"--sessions", "2"});
        ASSERT_TRUE(server);
    }
    std::string with_token(const std::string& path) const {
        return path + "?token=" + server->token;
    }
    std::unique_ptr<webtest::WebServer> server;
};

TEST_F(WebServerTest, RefusesRequestsWithoutTheTokenAndOtherPaths) {
    // As long as the real token, so that the refusal cannot rest on the length alone.
    const std::string wrong(server->token.size(), 'f');
    struct Case {
        std::string target;
        int status;
    };
    // The token is judged before the path: "/etc/passwd" gives 403 without it and 404 with it, so
    // a caller without the token does not learn which paths exist.
    const Case cases[] = {
        {"/", 403},
        {"/?token=", 403},
        {"/?token=" + wrong, 403},
        {"/?token=" + server->token.substr(1), 403},
        {"/talvex.js", 403},
        {"/etc/passwd", 403},
        {with_token("/"), 200},
        {with_token("/talvex.js"), 200},
        {with_token("/talvex.css"), 200},
        {with_token("/index.html"), 404},
        {with_token("/etc/passwd"), 404},
        {with_token("/../../etc/passwd"), 404},
        {with_token("/%2e%2e/%2e%2e/etc/passwd"), 404},
        {with_token("/job/1/job-0001.png"), 404},  // no such session
        {with_token("/job/1/../../../../etc/passwd"), 404},
        {with_token("/session"), 404},  // a WebSocket only
    };
    for (const Case& c : cases)
        EXPECT_EQ(webtest::http_get(server->port, c.target).status, c.status) << c.target;
    // The method too is judged after the token: 405 with it, 403 without.
    EXPECT_EQ(webtest::http_get(server->port, with_token("/"), "POST").status, 405);
    EXPECT_EQ(webtest::http_get(server->port, "/", "POST").status, 403);

    const auto page = webtest::http_get(server->port, with_token("/"));
    // The page's link to its script has to carry the token, since "/talvex.js" alone is refused.
    EXPECT_NE(page.body.find("talvex.js?token=" + server->token), std::string::npos);
    EXPECT_EQ(page.content_type, "text/html; charset=utf-8");
    EXPECT_EQ(webtest::http_get(server->port, with_token("/talvex.js")).content_type,
              "text/javascript; charset=utf-8");
}

TEST_F(WebServerTest, RefusesWebSocketsWithoutTheTokenOrFromAnotherSite) {
    struct Case {
        std::string token, origin;
    };
    const std::string own = "http://127.0.0.1:" + std::to_string(server->port);
    // The first two cases have the right origin and a bad token, the others the right token and a
    // bad origin, so each check is tested by itself. The same host on another port is a foreign
    // origin too.
    const Case cases[] = {
        {"", own},
        {std::string(server->token.size(), '0'), own},
        {server->token, "http://evil.example"},
        {server->token, "http://127.0.0.1:1"},
        {server->token, "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(webtest::handshake_status(server->port, c.token, c.origin), 403) << c.origin;
    EXPECT_EQ(webtest::handshake_status(server->port, server->token, ""), 403);  // no Origin
    EXPECT_FALSE(webtest::Session::open(server->port, server->token, "http://evil.example"));
    // A refusal has to come before any program starts.
    EXPECT_TRUE(webtest::session_leaders(server->pid).empty());  // nothing was started
}

TEST_F(WebServerTest, ASessionRunsHubMainAndTakesKeys) {
    auto s = webtest::Session::open(server->port, server->token);
    ASSERT_TRUE(s);
    std::string seen;
    ASSERT_TRUE(wait_for_text(*s, "HUB-MAIN", &seen)) << seen;
    EXPECT_NE(seen.find("{\"session\":"), std::string::npos);
    EXPECT_NE(seen.find("Caps Lock"), std::string::npos);
    // Text messages may come before the first binary one, which is the screen update; the loop
    // skips them.
    auto m = s->read();
    while (m && !m->binary) m = s->read();
    ASSERT_TRUE(m);
    auto first = webtest::parse_update(m->bytes);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width, 640);
    EXPECT_EQ(first->height, 200);
    // `w` and `h` are the updated part, `width` and `height` the screen. A new page has nothing to
    // build on, so the first part must cover all 128000 pixels.
    EXPECT_EQ(first->w * first->h, 640 * 200);  // the first update is the whole screen

    s->key("2");
    s->key("Enter");
    EXPECT_TRUE(wait_for_text(*s, "TALVEX - LIFEMENU"));
    // The hand-over to LIFEMENU leaves one session leader, not a second beside HUB-MAIN's.
    EXPECT_EQ(webtest::session_leaders(server->pid).size(), 1u);
}

TEST_F(WebServerTest, KeysTypedAheadOfAHandOverReachTheNextProgram) {
    auto s = webtest::Session::open(server->port, server->token);
    ASSERT_TRUE(s);
    ASSERT_TRUE(wait_for_text(*s, "HUB-MAIN"));
    // All at once: HUB-MAIN takes the first two and hands over; LIFEMENU the next two.
    for (const char* k : {"2", "Enter", "2", "Enter"}) s->key(k);
    // No wait between the keys: those meant for LIFEMENU are sent without knowing whether it runs
    // yet, and reaching LIFEPLOT shows that none was lost.
    std::string seen;
    EXPECT_TRUE(wait_for_text(*s, "TALVEX - LIFEPLOT", &seen)) << seen;
}

TEST_F(WebServerTest, ClosingThePageEndsItsProcessTree) {
    auto s = webtest::Session::open(server->port, server->token);
    ASSERT_TRUE(s);
    ASSERT_TRUE(wait_for_text(*s, "HUB-MAIN"));
    s->key("2");
    s->key("Enter");
    ASSERT_TRUE(wait_for_text(*s, "LIFEMENU"));
    // Noted before the close, because the list is expected to be empty afterwards and the group
    // could no longer be looked up.
    const auto leaders = webtest::session_leaders(server->pid);
    ASSERT_EQ(leaders.size(), 1u);
    s->close();
    // Closing does not wait for the programs, so their end is polled for.
    EXPECT_TRUE(eventually([&] { return !webtest::group_alive(leaders[0]); }));
    EXPECT_TRUE(webtest::session_leaders(server->pid).empty());
}

TEST_F(WebServerTest, TheSuitesOwnEndClosesThePage) {
    auto s = webtest::Session::open(server->port, server->token);
    ASSERT_TRUE(s);
    ASSERT_TRUE(wait_for_text(*s, "HUB-MAIN"));
    // Read while the suite still runs; the check that there was exactly one follows once it has
    // ended.
    const auto leaders = webtest::session_leaders(server->pid);
    s->key("3");
    s->key("Enter");
    EXPECT_TRUE(wait_for_text(*s, "\"end\":\"The suite has ended.\""));
    // After the message of the end the server closes the connection, so there is nothing more to
    // read.
    EXPECT_FALSE(s->read());
    ASSERT_EQ(leaders.size(), 1u);
    EXPECT_TRUE(eventually([&] { return !webtest::group_alive(leaders[0]); }));
}

TEST_F(WebServerTest, OneSessionPastTheLimitIsRefusedWithAPageSayingSo) {
    auto a = webtest::Session::open(server->port, server->token);
    auto b = webtest::Session::open(server->port, server->token);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(wait_for_text(*a, "HUB-MAIN"));
    ASSERT_TRUE(wait_for_text(*b, "HUB-MAIN"));
    const std::string full = "All 2 sessions of this TALVEX server are in use.";
    auto c = webtest::Session::open(server->port, server->token);
    // The third WebSocket does open: the refusal comes as a text message the page can show, and
    // then the connection closes.
    ASSERT_TRUE(c);
    std::string seen;
    EXPECT_TRUE(wait_for_text(*c, "\"refused\":\"" + full, &seen)) << seen;
    EXPECT_FALSE(c->read());
    // A page loaded anew while the server is full gets the same sentence, with status 503.
    const auto page = webtest::http_get(server->port, with_token("/"));
    EXPECT_EQ(page.status, 503);
    EXPECT_NE(page.body.find(full), std::string::npos);
    // The refused session has started no program.
    EXPECT_EQ(webtest::session_leaders(server->pid).size(), 2u);

    // A place comes free when a page goes and its programs have ended.
    const auto leaders = webtest::session_leaders(server->pid);
    a->close();
    // Two waits, as the programs' end and the place coming free need not coincide; the status 200
    // shows that the server has counted the place free.
    ASSERT_TRUE(eventually([&] { return webtest::session_leaders(server->pid).size() == 1; }));
    ASSERT_TRUE(
        eventually([&] { return webtest::http_get(server->port, with_token("/")).status == 200; }));
    auto d = webtest::Session::open(server->port, server->token);
    ASSERT_TRUE(d);
    EXPECT_TRUE(wait_for_text(*d, "HUB-MAIN"));
}

TEST_F(WebServerTest, AStoppedServerLeavesNoProgramBehind) {
    auto a = webtest::Session::open(server->port, server->token);
    ASSERT_TRUE(a);
    ASSERT_TRUE(wait_for_text(*a, "HUB-MAIN"));
    const auto leaders = webtest::session_leaders(server->pid);
    ASSERT_EQ(leaders.size(), 1u);
    // No polling after this one: the programs must be gone by the time `stop` returns.
    EXPECT_TRUE(server->stop());
    EXPECT_FALSE(webtest::group_alive(leaders[0]));
}

TEST(WebServerStart, OneSessionOnlyIsSaidSo) {
    auto server = webtest::start_server({"--sessions", "1"});
    ASSERT_TRUE(server);
    auto a = webtest::Session::open(server->port, server->token);
    ASSERT_TRUE(a);
    ASSERT_TRUE(wait_for_text(*a, "HUB-MAIN"));
    const auto page = webtest::http_get(server->port, "/?token=" + server->token);
    EXPECT_EQ(page.status, 503);
    // With a limit of one the sentence is in the singular, unlike the "All 2 sessions" of the
    // larger limit.
    EXPECT_NE(page.body.find("The one session of this TALVEX server is in use. Close it, or try "
                             "again later."),
              std::string::npos)
        << page.body;
}

TEST(WebServerStart, BadArgumentsAndFoldersAreRefused) {
    const std::string bin = TALVEX_BIN_DIR;
    // Serves both as a folder that is no installation and as the place for the standard error of
    // each run.
    const std::string empty = support::make_temp_dir();
    struct Case {
        std::string arguments;
        int status;
        std::string message;
    };
    // Status 2 is for a command line that cannot be understood, 1 for a folder that cannot be
    // used. Port 99999 is above the highest, 65535.
    const Case cases[] = {
        {"--listen nowhere", 2, "--listen takes ADDRESS:PORT"},
        {"--listen 127.0.0.1:99999", 2, "--listen takes ADDRESS:PORT"},
        {"--sessions 0", 2, "--sessions takes a number"},
        {"--sessions", 2, "--sessions needs a value"},
        {"--frobnicate", 2, "unknown option"},
        {"a b", 2, "at most one folder"},
        {empty, 1, "is not a TALVEX installation"},
        {empty + "/missing", 1, "cannot open the folder"},
    };
    for (const Case& c : cases) {
        const std::string err = empty + "/err";
        // The shell splits the arguments, so "a b" arrives as two folders. `system` returns a wait
        // status, from which WEXITSTATUS takes the exit code.
        const int status = std::system(
            (bin + "/talvex-web " + c.arguments + " </dev/null >/dev/null 2>" + err).c_str());
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.arguments;
        EXPECT_NE(support::read_file(err).find(c.message), std::string::npos)
            << support::read_file(err);
    }
}

TEST(WebServerStart, ListeningBeyondLoopbackIsSaid) {
    auto loopback = webtest::start_server();
    ASSERT_TRUE(loopback);
    EXPECT_TRUE(loopback->url.starts_with("http://127.0.0.1:"));
    // Nothing at all on standard error, so the notice checked below belongs to the wider address
    // alone.
    EXPECT_EQ(support::read_file(loopback->err_file), "");
    // Only listening: nothing is sent to any address but loopback.
    auto all = webtest::start_server({}, "0.0.0.0:0");
    ASSERT_TRUE(all);
    EXPECT_NE(support::read_file(all->err_file).find("open to other machines"), std::string::npos);
}

}  // namespace
