/*
 * Starts one headless Chromium and talks to it in JSON over a pair of pipes. `call` numbers each
 * command, writes it and reads until the reply with that number comes; events read on the way are
 * queued in `events_`, where `wait_event` looks before it reads the pipe itself. The page helpers
 * are built on these two, so messages are read only while one of them waits, and nothing runs in
 * the background. The constructor has to get as far as `session_` before a command can be
 * addressed to the tab, so check `ok()` before using the rest.
 */
#include "devtools.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "support/run_program.h"

namespace webtest {
namespace {

using Clock = std::chrono::steady_clock;

std::string on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    // `<=` lets `at` reach the size, where a trailing colon leaves one last empty entry; the step
    // past `end` then ends the loop.
    for (std::size_t at = 0; at <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', at), dirs.size());
        const std::string candidate = dirs.substr(at, end - at) + "/" + name;
        // An empty entry, as in "/bin::/usr/bin", has `end == at` and is skipped; its candidate
        // would otherwise be a file in the root directory.
        if (end > at && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return "";
}

struct KeyCode {
    const char* key;
    const char* code;
    int vk;
};
// `press` looks here before it treats a key as a character. These keys are sent without "text", so
// each one must have its virtual key code in the table.
constexpr KeyCode named[] = {
    {"Enter", "Enter", 13},
    {"Escape", "Escape", 27},
    {"Tab", "Tab", 9},
    {"Backspace", "Backspace", 8},
    {"ArrowLeft", "ArrowLeft", 37},
    {"ArrowUp", "ArrowUp", 38},
    {"ArrowRight", "ArrowRight", 39},
    {"ArrowDown", "ArrowDown", 40},
    {"PageUp", "PageUp", 33},
    {"PageDown", "PageDown", 34},
    {"End", "End", 35},
    {"Home", "Home", 36},
    {"Insert", "Insert", 45},
    {"Delete", "Delete", 46},
    {"F1", "F1", 112},
    {"F2", "F2", 113},
    {"F3", "F3", 114},
    {"F4", "F4", 115},
    {"F5", "F5", 116},
    {"F6", "F6", 117},
    {"F7", "F7", 118},
    {"F8", "F8", 119},
    {"F9", "F9", 120},
    {"F10", "F10", 121},
};

// The code and key code of a typed character as a US keyboard has it (enough for the tests).
Json character_key(const std::string& c) {
    // The "text" is what makes a key press insert a character. A character of several UTF-8 bytes,
    // such as é, skips the branches below and goes without a code or key code, as does
    // punctuation.
    Json k{{"key", c}, {"text", c}, {"unmodifiedText", c}};
    if (c.size() == 1) {
        const char ch = c[0];
        if (ch >= 'a' && ch <= 'z') {
            k["code"] = std::string("Key") + static_cast<char>(ch - 'a' + 'A');
            // Virtual key codes of letters are those of the capitals: 'b' gives 98 - 97 + 65 = 66
            // with code "KeyB", the same as 'B'.
            k["windowsVirtualKeyCode"] = ch - 'a' + 'A';
        } else if (ch >= 'A' && ch <= 'Z') {
            k["code"] = std::string("Key") + ch;
            k["windowsVirtualKeyCode"] = static_cast<int>(ch);
        } else if (ch >= '0' && ch <= '9') {
            k["code"] = std::string("Digit") + ch;
            k["windowsVirtualKeyCode"] = static_cast<int>(ch);
        } else if (ch == ' ') {
            k["code"] = "Space";
            k["windowsVirtualKeyCode"] = 32;
        }
    }
    return k;
}

}  // namespace

std::string find_chromium() {
    // A variable set to an empty string counts as unset. Any other value is returned as it stands,
    // without looking for the file.
    if (const char* set = std::getenv("TALVEX_CHROMIUM"); set != nullptr && *set != '\0')
        return set;
    for (const char* name : {"chromium", "chromium-browser"})
        if (std::string found = on_path(name); !found.empty()) return found;
    return "";
}

// A step that fails returns early and leaves `pid_` or `session_` unset, which is what `ok()`
// looks at. Once the fork has happened the destructor ends the process even when the tab never
// came up.
Browser::Browser(int width, int height, const std::vector<std::string>& flags) {
    const std::string chromium = find_chromium();
    if (chromium.empty()) return;
    profile_ = support::make_temp_dir();
    int to[2], from[2];
    // Close-on-exec keeps the tests' own ends out of Chromium. The copies made in the child with
    // F_DUPFD and dup2 do not inherit the flag, so descriptors 3 and 4 survive the exec.
    if (::pipe2(to, O_CLOEXEC) != 0 || ::pipe2(from, O_CLOEXEC) != 0) return;
    std::vector<std::string> args{
        chromium,
        "--headless",
        "--remote-debugging-pipe",
        "--user-data-dir=" + profile_,
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--disable-extensions",
        "--mute-audio",
        "--hide-scrollbars",
        "--force-device-scale-factor=1",
        "--window-size=" + std::to_string(width) + "," + std::to_string(height),
    };
    // The caller's flags follow the fixed ones, and the start page stays last.
    args.insert(args.end(), flags.begin(), flags.end());
    args.push_back("about:blank");
    // Chromium will not start as root with its sandbox; users are not root.
    if (::geteuid() == 0) args.insert(args.begin() + 1, "--no-sandbox");
    pid_ = ::fork();
    if (pid_ == 0) {
        // Out of the way first: either end may already be descriptor 3 or 4.
        const int in = ::fcntl(to[0], F_DUPFD, 10), out = ::fcntl(from[1], F_DUPFD, 10);
        ::dup2(in, 3);
        ::dup2(out, 4);
        // The browser's own messages are kept out of the test's output; the protocol needs only 3
        // and 4.
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        // The pointers refer to the strings in `args`, which must stay unchanged until the exec.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(chromium.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(to[0]);
    ::close(from[1]);
    // The child's ends are closed in this process, so a read returns 0 once no process holds the
    // other end, and `read_message` gives up at once instead of waiting out its limit.
    to_ = to[1];
    from_ = from[0];
    // Sent to the browser, since there is no tab session to address yet.
    const Json created = call("Target.createTarget", {{"url", "about:blank"}}, true);
    if (!created.contains("targetId")) return;
    target_ = created["targetId"];
    // With "flatten", the tab's commands travel on this same pipe and are told apart by the
    // "sessionId" that `call` adds.
    const Json attached =
        call("Target.attachToTarget", {{"targetId", target_}, {"flatten", true}}, true);
    if (!attached.contains("sessionId")) return;
    session_ = attached["sessionId"];
    // Page events are sent only after this; `navigate` depends on the load event.
    call("Page.enable");
    call("Runtime.enable");
    // --window-size sets the window; this fixes the page's own area to exactly the size asked for.
    resize(width, height);
}

// Asks the browser to close first and kills it only after a grace period. The profile goes last,
// when the browser no longer writes to it.
Browser::~Browser() {
    if (pid_ <= 0) return;
    if (to_ >= 0) {
        call("Browser.close", Json::object(), true);
        ::close(to_);
    }
    // `waitpid` returns 0 while the browser runs, so this waits at most 200 x 10 ms = 2 s and
    // stops early once it has exited.
    for (int i = 0; i < 200 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    if (from_ >= 0) ::close(from_);
    std::error_code ec;
    // The overload with an error code does not throw when a file cannot be removed, which matters
    // in a destructor.
    std::filesystem::remove_all(profile_, ec);
}

// Returns the next whole message, or nullopt at the time limit, at the end of the pipe or on a
// read error. Bytes after the NUL stay in `buffer_` for the next call, so a message already
// buffered is returned even with no time left.
std::optional<Json> Browser::read_message(std::chrono::milliseconds limit) {
    const auto until = Clock::now() + limit;
    for (;;) {
        const std::size_t end = buffer_.find('\0');
        if (end != std::string::npos) {
            // Parsing without exceptions turns malformed text into a discarded value. It contains
            // neither "id" nor "method", so the callers pass over it.
            Json m = Json::parse(buffer_.substr(0, end), nullptr, false);
            buffer_.erase(0, end + 1);
            return m;
        }
        // Worked out anew in each round, so a message arriving in many pieces cannot stretch the
        // limit.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        pollfd p{from_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return std::nullopt;
        // A message longer than 64 KiB, as a screenshot can be, is gathered over several rounds.
        char buf[1 << 16];
        const ssize_t n = ::read(from_, buf, sizeof buf);
        if (n <= 0) return std::nullopt;
        buffer_.append(buf, static_cast<std::size_t>(n));
    }
}

// Blocks until the reply comes, so commands go out strictly one after another. The 30 s count for
// each message read, not for the whole call: a steady flow of events can make it longer.
Json Browser::call(const std::string& method, Json params, bool to_browser) {
    const int id = next_id_++;
    Json m{{"id", id}, {"method", method}, {"params", std::move(params)}};
    if (!to_browser && !session_.empty()) m["sessionId"] = session_;
    // The NUL is added as a string of length one; the literal "\0" would convert to an empty
    // string and the message would never end.
    const std::string bytes = m.dump() + std::string(1, '\0');
    // A pipe may take only part of a long command, so writing goes on from where it stopped.
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(to_, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return Json{{"error", "the browser is gone"}};
        done += static_cast<std::size_t>(n);
    }
    while (auto r = read_message(std::chrono::seconds(30))) {
        if (r->contains("id") && (*r)["id"] == id)
            return r->contains("result") ? (*r)["result"] : Json{{"error", (*r)["error"]}};
        // Events have a "method" and no matching "id". A reply to some other command has neither
        // and is dropped.
        if (r->contains("method")) events_.push_back(std::move(*r));
    }
    return Json{{"error", "no answer to " + method}};
}

// An event that came before this call also counts, so an old one of the same name is returned
// first. Events of other names stay queued in their order.
std::optional<Json> Browser::wait_event(const std::string& method,
                                        std::chrono::milliseconds limit) {
    const auto until = Clock::now() + limit;
    for (;;) {
        for (auto it = events_.begin(); it != events_.end(); ++it)
            if ((*it)["method"] == method) {
                // Taken out before the erase, which destroys the element `it` points to.
                Json e = (*it)["params"];
                events_.erase(it);
                return e;
            }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0) return std::nullopt;
        auto m = read_message(left);
        if (!m) return std::nullopt;
        // Queued even when it is the one wanted; the next round's search finds it.
        if (m->contains("method")) events_.push_back(std::move(*m));
    }
}

Json Browser::eval(const std::string& expression) {
    const Json r =
        call("Runtime.evaluate",
             {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}});
    // An error object from `call`, or a result without a value such as `undefined`, comes back as
    // null.
    if (!r.contains("result") || !r["result"].contains("value")) return nullptr;
    return r["result"]["value"];
}

// The expression is tried at least once, even with a limit of zero. An evaluation under way is not
// cut short, so the wait can overrun the limit.
bool Browser::wait_until(const std::string& expression, std::chrono::milliseconds limit) {
    const auto until = Clock::now() + limit;
    do {
        // `!!` turns any truthy value into `true`: a `querySelector` that finds an element counts
        // as met, one that gives null does not.
        if (eval("!!(" + expression + ")") == true) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (Clock::now() < until);
    return false;
}

void Browser::navigate(const std::string& url) {
    call("Page.navigate", {{"url", url}});
    // The load event may already have been read while `call` waited for its reply; then it is in
    // the queue. The result is not looked at, so after 10 s without the event the test simply goes
    // on.
    wait_event("Page.loadEventFired");
}

void Browser::press(const std::string& key, int modifiers) {
    // Stays null unless the table has the key, which is how the character case is recognised
    // below.
    Json down;
    for (const KeyCode& k : named)
        if (key == k.key)
            down = {{"type", "rawKeyDown"},
                    {"key", k.key},
                    {"code", k.code},
                    {"windowsVirtualKeyCode", k.vk}};
    if (down.is_null()) {
        down = character_key(key);
        // With Ctrl held (bit 2) the key must not type its character, so the text is dropped and
        // the event becomes a raw key press.
        down["type"] = (modifiers & 2) != 0 ? "rawKeyDown" : "keyDown";
        if ((modifiers & 2) != 0) down.erase("text");
    }
    down["modifiers"] = modifiers;
    // The release repeats key, code and modifiers, but carries no text, as only the press types.
    Json up = down;
    up["type"] = "keyUp";
    up.erase("text");
    call("Input.dispatchKeyEvent", down);
    call("Input.dispatchKeyEvent", up);
}

// Goes byte by byte, so the text must be ASCII; a longer UTF-8 character has to go to `press`
// whole. Shift is set for capitals only.
void Browser::type(const std::string& text) {
    for (char c : text) {
        const bool upper = c >= 'A' && c <= 'Z';
        press(std::string(1, c), upper ? 8 : 0);
    }
}

std::string Browser::canvas_png() {
    const Json r = eval(
        "(() => { const r = document.getElementById('screen').getBoundingClientRect();"
        " return [r.x, r.y, r.width, r.height]; })()");
    // The clip is the canvas's rectangle in CSS pixels. At scale 1 and device scale 1 each becomes
    // one pixel of the PNG, which the pixel comparison needs.
    const Json shot = call(
        "Page.captureScreenshot",
        {{"format", "png"},
         {"clip", {{"x", r[0]}, {"y", r[1]}, {"width", r[2]}, {"height", r[3]}, {"scale", 1}}}});
    if (!shot.contains("data")) return "";
    // base64
    static const std::string digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : shot["data"].get<std::string>()) {
        const std::size_t d = digits.find(c);
        // The padding '=' is no digit and is skipped; the bits left over at the end are never
        // written.
        if (d == std::string::npos) continue;
        // Each digit adds 6 bits, and a byte leaves when 8 are there. "TW" is 19 and 22: 19 x 64 +
        // 22 = 1238 with 12 bits, and 1238 >> 4 = 77, the letter M. Older bits shifted off the top
        // are already written.
        value = (value << 6) | static_cast<unsigned>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((value >> bits) & 0xFF));
        }
    }
    return out;
}

void Browser::resize(int width, int height) {
    call("Emulation.setDeviceMetricsOverride",
         {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}});
}

// Sent to the browser, as the tab's session ends with the tab. Clearing `session_` makes `ok()`
// false from here on.
void Browser::close_tab() {
    call("Target.closeTarget", {{"targetId", target_}}, true);
    session_.clear();
}

}  // namespace webtest
