// A headless Chromium over the DevTools protocol on a pipe: the process, the
// messages (JSON with a NUL after each), and the few commands the tests use.
#include "tests/support/chromium_driver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Passed to poll() in receive(), so it bounds each wait for more bytes and starts anew after every
// read; a large reply that arrives in pieces may take longer in total.
constexpr int REPLY_LIMIT_MS = 30000;  // one protocol reply; only a hung browser takes this long
// wait_for, on the clock: only a broken run reaches it, however loaded the
// machine (a page of the site loads in milliseconds when it is not).
constexpr auto WAIT_LIMIT = std::chrono::seconds(30);
// The pause between two tries, both in wait_for() and while the destructor waits for the process
// to exit.
constexpr int WAIT_STEP_MS = 5;
// The property a document is marked with before the page is asked to leave
// it; a document without this mark (or with an older one) is a new one.
constexpr const char *LEFT_MARK = "document.__helpkitLeft";

// ---- JSON, as much as the protocol's replies need -------------------------

struct Json {
    // A JSON null is read as NONE too, so it cannot be told from a member that is not there.
    enum Kind { NONE, BOOLEAN, NUMBER, STRING, ARRAY, OBJECT } kind = NONE;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members;

    // A missing key, or a value that is not an object, gives the shared empty value instead of
    // failing, so lookups can be chained: json["error"]["message"].text is "" when either is
    // absent. With duplicate keys the first one wins. The reference points into this object and
    // lives no longer than it does.
    const Json &operator[](const std::string &key) const {
        static const Json none;
        for (const auto &[name, value] : members)
            if (name == key) return value;
        return none;
    }
    bool has(const std::string &key) const { return (*this)[key].kind != NONE; }
};

// Appends one code point as UTF-8, in one to four bytes by its size. U+00E9 takes the second
// branch: 0xE9 >> 6 is 3, giving 0xC3, and the low six bits 0x29 give 0xA9.
void json_utf8(std::string &out, unsigned c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// A recursive-descent reader with one position that moves forward only. It keeps a reference to
// the text, so the string must outlive the reader and stay unchanged while it reads.
struct JsonReader {
    const std::string &s;
    size_t at = 0;

    void blanks() {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\n' || s[at] == '\r' || s[at] == '\t')) ++at;
    }
    bool hex4(unsigned &v) {
        if (at + 4 > s.size()) return false;
        v = static_cast<unsigned>(std::stoul(s.substr(at, 4), nullptr, 16));
        at += 4;
        return true;
    }
    // Expects `at` on the opening quote, with the caller having checked that a character is there,
    // and leaves it just past the closing one. Bytes that are not escapes are copied as they
    // stand, so UTF-8 text passes through.
    bool string(std::string &out) {
        if (s[at++] != '"') return false;
        while (at < s.size() && s[at] != '"') {
            char c = s[at++];
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (at >= s.size()) return false;
            char e = s[at++];
            unsigned u = 0;
            switch (e) {
            case 'n': out.push_back('\n'); break;
            case 't': out.push_back('\t'); break;
            case 'r': out.push_back('\r'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'u':
                if (!hex4(u)) return false;
                if (u >= 0xD800 && u < 0xDC00 && at + 6 <= s.size() && s[at] == '\\' && s[at + 1] == 'u') {
                    at += 2;
                    unsigned low = 0;
                    if (!hex4(low)) return false;
                    u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                }
                json_utf8(out, u);
                break;
            // The quote, the backslash and the slash stand for themselves after a backslash.
            default: out.push_back(e);
            }
        }
        // The loop also stops at the end of the text; only a closing quote found there makes this
        // true, and the increment steps over it.
        return at++ < s.size();
    }
    // Reads one value of any kind and calls itself for the contents of arrays and objects. It
    // appends to `v`, which must therefore be a fresh Json. Text after the value is left unread
    // and is no error.
    bool value(Json &v) {
        blanks();
        if (at >= s.size()) return false;
        char c = s[at];
        if (c == '"') {
            v.kind = Json::STRING;
            return string(v.text);
        }
        if (c == '{' || c == '[') {
            v.kind = c == '{' ? Json::OBJECT : Json::ARRAY;
            char end = c == '{' ? '}' : ']';
            ++at;
            blanks();
            // An empty container has to be caught before the loop, which expects a value (or a
            // key) first and would reject the closing bracket.
            if (at < s.size() && s[at] == end) return ++at, true;
            while (true) {
                Json item;
                std::string key;
                if (v.kind == Json::OBJECT) {
                    blanks();
                    if (at >= s.size() || !string(key)) return false;
                    blanks();
                    if (at >= s.size() || s[at++] != ':') return false;
                }
                if (!value(item)) return false;
                if (v.kind == Json::OBJECT)
                    v.members.emplace_back(key, std::move(item));
                else
                    v.items.push_back(std::move(item));
                blanks();
                if (at >= s.size()) return false;
                if (s[at] == end) return ++at, true;
                if (s[at++] != ',') return false;
            }
        }
        for (const char *word : {"true", "false", "null"})
            if (s.compare(at, std::strlen(word), word) == 0) {
                at += std::strlen(word);
                v.kind = word[0] == 'n' ? Json::NONE : Json::BOOLEAN;
                v.boolean = word[0] == 't';
                return true;
            }
        size_t used = 0;
        v.kind = Json::NUMBER;
        // At most 32 characters are copied for the conversion, not the rest of a possibly long
        // message; stod stops at the first character that is no part of the number, and `used`
        // moves the position there.
        v.number = std::stod(s.substr(at, 32), &used);
        at += used;
        return used > 0;
    }
};

std::string json_quote(const std::string &text) {
    std::string out = "\"";
    for (char ch : text) {
        // Without the cast, the bytes of UTF-8 text from 0x80 up would be negative where char is
        // signed, and would pass the test for control characters below.
        auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(ch);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out.push_back(ch);
        }
    }
    return out + "\"";
}

// Collects six bits per character and gives out a byte as soon as eight are there. "TW" is 19 and
// 22: 12 bits of value 1238, of which the upper eight are 77, "M", and four wait for the next
// character. Padding and other foreign characters are skipped, and bits left at the end are
// dropped.
std::string base64_decode(const std::string &in) {
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    for (char c : in) {
        int v = c >= 'A' && c <= 'Z'   ? c - 'A'
                : c >= 'a' && c <= 'z' ? c - 'a' + 26
                : c >= '0' && c <= '9' ? c - '0' + 52
                : c == '+'             ? 62
                : c == '/'             ? 63
                                       : -1;
        if (v < 0) continue;
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    return out;
}

// Moves a descriptor out of the way of 3 and 4, which the child gets its
// pipe ends on.
int high_fd(int fd) {
    // Gives the lowest free descriptor from 10 up, marked close-on-exec. The browser thus inherits
    // only the copies that dup2 makes on 3 and 4, as dup2 does not carry the mark over.
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return moved;
}

}  // namespace

// Defined here and only declared in the header, which keeps Json out of the header.
struct ChromiumDriver::Reply {
    Json result;
};

// Starts the process, then creates a page and attaches to it; both commands go to the browser
// itself because there is no session yet. session_ is what started() looks at, so each failure on
// the way leaves it empty with the reason in error_. The destructor runs after an early return
// from here too, and works from pid_ and the two descriptors as far as they were set.
ChromiumDriver::ChromiumDriver(const std::string &profile_dir, int width, int height) {
    ::signal(SIGPIPE, SIG_IGN);  // a browser that died must fail a write, not end the test
    int commands[2], replies[2];
    if (::pipe(commands) != 0 || ::pipe(replies) != 0) {
        error_ = "pipe failed";
        return;
    }
    // Must come before the fork: pipe() may have handed out 3 or 4 itself, and the child's first
    // dup2 would then overwrite an end that the second still needs.
    for (int *fd : {&commands[0], &commands[1], &replies[0], &replies[1]}) *fd = high_fd(*fd);
    std::vector<std::string> args = {
        "chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--user-data-dir=" + profile_dir, "--remote-debugging-pipe", "--hide-scrollbars",
        "--window-size=" + std::to_string(width) + "," + std::to_string(height)};
    if (::geteuid() == 0) args.push_back("--no-sandbox");
    args.push_back("about:blank");
    ::mkdir(profile_dir.c_str(), 0700);
    std::string log = profile_dir + "/chromium.log";
    pid_ = ::fork();
    if (pid_ == 0) {
        ::setsid();
        ::dup2(commands[0], 3);
        ::dup2(replies[1], 4);
        // The browser gets an empty input and writes to the log, so it neither takes the test's
        // input nor mixes its messages into the test's output.
        int null_in = ::open("/dev/null", O_RDONLY);
        int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(null_in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        std::vector<char *> argv;
        for (std::string &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execvp("chromium", argv.data());
        // Reached only when exec failed. The message goes to the log, since descriptor 2 already
        // points there, and _exit leaves without running the exit handlers copied from the test
        // process.
        std::perror("chromium");
        ::_exit(127);
    }
    ::close(commands[0]);
    ::close(replies[1]);
    // With the child's ends closed in this process, a read reports the end of the pipe once the
    // browser is gone, instead of waiting on a writer that is the test itself. The members are set
    // before the fork is checked, so the destructor closes them in either case.
    to_browser_ = commands[1];
    from_browser_ = replies[0];
    if (pid_ < 0) {
        error_ = "fork failed";
        return;
    }
    Reply target, attached;
    if (!call("Target.createTarget", "{\"url\":\"about:blank\"}", target, false)) return;
    std::string id = target.result["targetId"].text;
    // "flatten" makes the page's session share this pipe, with messages told apart by a top-level
    // sessionId, which is the form call() writes.
    if (!call("Target.attachToTarget", "{\"targetId\":" + json_quote(id) + ",\"flatten\":true}",
              attached, false))
        return;
    session_ = attached.result["sessionId"].text;
    if (session_.empty()) {
        error_ = "no session for the page";
        return;
    }
    // The page's own size, whatever the window around it takes.
    Reply sized, focused;
    // Both commands need the session just stored. The first one that fails ends the chain, and
    // session_ is cleared again so that a half-prepared page does not count as started.
    if (!call("Emulation.setDeviceMetricsOverride",
              "{\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) +
                  ",\"deviceScaleFactor\":1,\"mobile\":false}",
              sized) ||
        // The page has the focus from the start, as a window a user looks at
        // does: a focused link shows :focus however late the browser's own
        // window would get it.
        !call("Emulation.setFocusEmulationEnabled", "{\"enabled\":true}", focused))
        session_.clear();
}

ChromiumDriver::~ChromiumDriver() {
    if (pid_ > 0) {
        // Written directly and not through call(), which would wait for a reply. The result of the
        // write does not matter: a browser that has already died is simply collected by the wait
        // below.
        std::string close = "{\"id\":" + std::to_string(next_id_++) + ",\"method\":\"Browser.close\"}";
        close.push_back('\0');
        [[maybe_unused]] ssize_t n = ::write(to_browser_, close.data(), close.size());
        int status;
        bool gone = false;
        // WNOHANG returns at once, with 0 while the process still runs. 5000 / 5 gives up to 1000
        // tries, about five seconds, before the process group is killed.
        for (int waited = 0; waited < 5000 && !gone; waited += WAIT_STEP_MS) {
            gone = ::waitpid(pid_, &status, WNOHANG) == pid_;
            if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(WAIT_STEP_MS));
        }
        if (!gone) {
            ::kill(-pid_, SIGKILL);  // the browser's own process group, started above
            ::waitpid(pid_, &status, 0);
        }
    }
    if (to_browser_ >= 0) ::close(to_browser_);
    if (from_browser_ >= 0) ::close(from_browser_);
}

// Hands out one message without its NUL. A read may bring several messages or part of one: from
// "A\0B\0C" the first call gives A, the next gives B without reading, and C stays in pending_
// until its NUL arrives.
bool ChromiumDriver::receive(std::string &message) {
    while (true) {
        size_t end = pending_.find('\0');
        if (end != std::string::npos) {
            message = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return true;
        }
        pollfd p{from_browser_, POLLIN, 0};
        if (::poll(&p, 1, REPLY_LIMIT_MS) <= 0) {
            error_ = "no reply from the browser";
            return false;
        }
        char buffer[65536];
        ssize_t n = ::read(from_browser_, buffer, sizeof buffer);
        if (n <= 0) {
            error_ = "the browser closed its pipe (see chromium.log in its profile)";
            return false;
        }
        pending_.append(buffer, static_cast<size_t>(n));
    }
}

// Sends one command and reads until the reply with its id comes, so one command is under way at a
// time. `params` goes in unquoted and must already be valid JSON; json_quote is for the strings
// inside it. On false the reason is in error_.
bool ChromiumDriver::call(const std::string &method, const std::string &params, Reply &reply,
                          bool to_page) {
    int id = next_id_++;
    std::string message = "{\"id\":" + std::to_string(id) + ",\"method\":" + json_quote(method) +
                          ",\"params\":" + params;
    if (to_page) message += ",\"sessionId\":" + json_quote(session_);
    message += "}";
    message.push_back('\0');
    if (::write(to_browser_, message.data(), message.size()) != static_cast<ssize_t>(message.size())) {
        error_ = "cannot write to the browser";
        return false;
    }
    std::string text;
    while (receive(text)) {
        // A new value and reader for each message, because value() adds to what it is given and
        // the reader starts at position 0.
        Json json;
        JsonReader reader{text};
        // Events carry no id and are dropped here, as is a late reply to an earlier command that
        // was given up.
        if (!reader.value(json) || json["id"].kind != Json::NUMBER ||
            static_cast<int>(json["id"].number) != id)
            continue;  // an event, or the reply to something else
        if (json.has("error")) {
            error_ = method + ": " + json["error"]["message"].text;
            return false;
        }
        reply.result = json["result"];
        return true;
    }
    return false;
}

bool ChromiumDriver::navigate(const std::string &url) {
    return leave([&] {
        Reply reply;
        if (!call("Page.navigate", "{\"url\":" + json_quote(url) + "}", reply)) return false;
        // A load that fails, such as a missing file, is still a successful reply to the command;
        // only errorText tells of it.
        if (reply.result.has("errorText")) {
            error_ = url + ": " + reply.result["errorText"].text;
            return false;
        }
        return true;
    }, url);
}

bool ChromiumDriver::follow(const std::string &expression, const std::string &url) {
    return leave([&] {
        // The page may already be leaving when the reply would come: what the
        // expression gave does not matter, only where the page gets to.
        evaluate(expression);
        return true;
    }, url);
}

bool ChromiumDriver::leave(const std::function<bool()> &go, const std::string &url) {
    // Until the old document is replaced it may well be complete and at the
    // same address (a link to its own page, a reload): only a document that
    // lacks this mark is the one the page went to.
    std::string mark = std::to_string(++left_);
    // An assignment has the assigned value as its result, so the script answers with the mark
    // itself, "3" for the third call, and anything else means that it was not set.
    if (evaluate(std::string(LEFT_MARK) + " = " + mark) != mark) {
        error_ = "cannot mark the page before leaving it: " + error_;
        return false;
    }
    if (!go()) return false;
    // In a new document the property is undefined, which differs from the number. The address is
    // compared as text with location.href, so `url` must be spelled as the browser reports it,
    // with its escapes and any trailing slash.
    return wait_for(std::string(LEFT_MARK) + " !== " + mark + " && document.readyState === 'complete' && " +
                    "location.href === " + json_quote(url));
}

std::string ChromiumDriver::evaluate(const std::string &expression) {
    Reply reply;
    // The expression is put in parentheses, so it must be a single expression and not statements.
    // await resolves a promise and leaves other values alone, and String() makes text of the
    // result: 1 + 1 gives "2", a missing value "undefined".
    std::string wrapped = "(async () => String(await (" + expression + ")))()";
    if (!call("Runtime.evaluate",
              "{\"expression\":" + json_quote(wrapped) + ",\"returnByValue\":true,\"awaitPromise\":true}",
              reply))
        return "";
    // A script that throws also counts as a successful reply. A thrown Error has a description;
    // for a thrown plain value there may be none, and the general text is used.
    if (reply.result.has("exceptionDetails")) {
        const Json &details = reply.result["exceptionDetails"];
        error_ = details["exception"]["description"].text;
        if (error_.empty()) error_ = details["text"].text;
        return "";
    }
    return reply.result["result"]["value"].text;
}

bool ChromiumDriver::wait_for(const std::string &expression) {
    // The steady clock is not moved by changes to the system time. The limit is checked after a
    // try, so the expression is evaluated at least once.
    auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
    for (;;) {
        // While a page is replaced the script may find no document to run in:
        // that is asked again like a false.
        if (evaluate(expression) == "true") return true;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(WAIT_STEP_MS));
    }
    error_ = "never true: " + expression + (error_.empty() ? "" : " (" + error_ + ")");
    return false;
}

std::string ChromiumDriver::screenshot() {
    Reply reply;
    if (!call("Page.captureScreenshot", "{\"format\":\"png\"}", reply)) return "";
    // The protocol sends the image as base64 text inside the JSON reply.
    return base64_decode(reply.result["data"].text);
}
