// A headless Chromium of a test's own, driven over the DevTools protocol on
// a pipe (no network port): load a page, run a script in it and read back
// its result, take a screenshot. Calls only the chromium program (Debian
// package chromium) and POSIX process and pipe calls.
#pragma once

#include <functional>
#include <string>

class ChromiumDriver {
public:
    // Starts chromium --headless with a fresh profile in `profile_dir` (made
    // here; its chromium.log holds what the browser printed) and opens one
    // page (about:blank) of the size given in CSS pixels. As root it
    // also passes --no-sandbox, which Chromium needs there. started() tells
    // whether it came up; error() why not.
    ChromiumDriver(const std::string &profile_dir, int width, int height);
    ~ChromiumDriver();  // closes the browser and waits for it
    ChromiumDriver(const ChromiumDriver &) = delete;
    ChromiumDriver &operator=(const ChromiumDriver &) = delete;

    bool started() const { return !session_.empty(); }
    const std::string &error() const { return error_; }

    // Loads the URL and waits until a new document is complete there (the
    // one shown before does not count, even at the same address). False, with
    // the reason in error(), when the browser could not load it (a file that
    // is not there, for one).
    bool navigate(const std::string &url);

    // Runs `expression` in the page (a link's click(), history.back()) and
    // waits, as navigate() does, until a document other than the one it ran
    // in is complete at `url`.
    bool follow(const std::string &expression, const std::string &url);

    // Runs a script expression in the page and returns its value as text
    // (String() of it); a promise is waited for. A script that throws, or a
    // page that is gone, gives "" and the reason in error().
    std::string evaluate(const std::string &expression);

    // Polls `expression` until it gives "true"; false after a limit on the
    // clock that only a broken run reaches.
    bool wait_for(const std::string &expression);

    // The page as the browser shows it, as PNG bytes ("" on failure).
    std::string screenshot();

private:
    struct Reply;
    // Sends one command (params a JSON object text) to the page's session
    // and waits for its reply.
    bool call(const std::string &method, const std::string &params, Reply &reply,
              bool to_page = true);
    bool receive(std::string &message);
    // Marks the document shown, runs `go` and waits for an unmarked
    // document complete at `url`.
    bool leave(const std::function<bool()> &go, const std::string &url);

    int pid_ = -1;
    int to_browser_ = -1;
    int from_browser_ = -1;
    int next_id_ = 1;
    int left_ = 0;  // the last mark leave() put on a document
    std::string session_;
    std::string error_;
    std::string pending_;  // bytes read past the last message
};
