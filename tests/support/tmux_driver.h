// A tmux server of a test's own, for driving a real program on a terminal:
// start a pane at a fixed size, send keys, read the pane back, and wait for
// the screen a key should lead to. Calls only the tmux program.
#pragma once

#include <functional>
#include <string>
#include <vector>

class TmuxDriver {
public:
    // `name` starts the server's socket name; the process id and a serial
    // number make each started server's socket unique, so that no test meets a
    // server another test (or an earlier start of its own) is still closing.
    explicit TmuxDriver(std::string name);
    ~TmuxDriver();  // kills the server, whatever the test's outcome
    TmuxDriver(const TmuxDriver &) = delete;
    TmuxDriver &operator=(const TmuxDriver &) = delete;

    // Starts a new server with one detached pane of 80 x rows running
    // `command` through the shell; the status line is off before the pane is
    // made, so the program never sees the pane change its size. A server
    // started before is killed first. False when the pane is not there.
    bool start(const std::string &command, int rows = 25);
    // Kills the server, waits until it no longer answers and removes its socket.
    void stop();

    // tmux with its arguments, on this server; what it writes to standard output.
    std::string tmux(std::vector<std::string> args) const;
    // send-keys to the pane: key names separated by blanks ("Right Right Enter").
    void keys(const std::string &names) const;
    // capture-pane of the pane with the flags given ("-p", "-p -e -N").
    std::string pane(const std::string &flags = "-p") const;

    // Polls the pane (captured with `flags`) until `done` holds for it, and
    // returns that pane in `last`; false, with the last pane seen, when it
    // never does within a limit that only a broken run reaches.
    bool wait_until(const std::function<bool(const std::string &)> &done, std::string *last = nullptr,
                    const std::string &flags = "-p") const;
    // wait_until the pane holds `text`.
    bool wait_for(const std::string &text) const;

    const std::string &socket() const { return socket_; }

private:
    std::string name_;
    std::string socket_;
    std::string socket_path_;  // the socket file, removed once the server is gone
    int serial_ = 0;
    bool running_ = false;
};
