// A small client of the DevTools protocol over Chromium's --remote-debugging-pipe (JSON messages
// ended by a NUL byte on descriptors 3 and 4), for the web display's tests in a real browser:
// one headless Chromium with one tab.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace webtest {

using Json = nlohmann::json;

// The browser to use: TALVEX_CHROMIUM, else chromium (or chromium-browser) on PATH; "" when none.
std::string find_chromium();

class Browser {
  public:
    // Starts headless Chromium with a tab of `width` x `height` CSS pixels (device scale 1),
    // with `flags` added to its command line. `ok()` is false when it could not start.
    Browser(int width, int height, const std::vector<std::string>& flags = {});
    ~Browser();
    bool ok() const { return pid_ > 0 && !session_.empty(); }

    // A command to the tab (or to the browser with `to_browser`); its result, or an "error"
    // object. Events that come meanwhile are kept for `wait_event`.
    Json call(const std::string& method, Json params = Json::object(), bool to_browser = false);
    // The next event of that name (waiting up to `limit`), or nullopt.
    std::optional<Json> wait_event(const std::string& method,
                                   std::chrono::milliseconds limit = std::chrono::seconds(10));

    // The value of a JavaScript expression in the page (promises awaited).
    Json eval(const std::string& expression);
    // Waits until the expression is true in the page.
    bool wait_until(const std::string& expression,
                    std::chrono::milliseconds limit = std::chrono::seconds(10));
    void navigate(const std::string& url);
    // A key pressed and released in the page, as a keyboard makes it: `key` as KeyboardEvent.key
    // names it ("a", "Enter", "F3", "ArrowLeft"), modifiers as the protocol counts them (1 Alt,
    // 2 Ctrl, 4 Meta, 8 Shift).
    void press(const std::string& key, int modifiers = 0);
    void type(const std::string& text);
    // A PNG of the canvas, as the screen shows it (CSS pixels of device scale 1).
    std::string canvas_png();
    void resize(int width, int height);
    // Closes the tab, as the user closes it.
    void close_tab();

  private:
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    std::string profile_;
    std::string target_, session_;
    int next_id_ = 1;
    std::string buffer_;
    std::deque<Json> events_;
    std::optional<Json> read_message(std::chrono::milliseconds limit);
};

}  // namespace webtest
