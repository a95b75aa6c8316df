// Deck file: the temporary file the deck is written into, its rename over the
// deck's name, and the signal handlers that remove it when a signal ends the
// run part way.
#include "compiler/deck_file.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "compiler/console.h"
#include "decklib/deck_format.h"
#include "decklib/result_code.h"
#include "deckwrite/store.h"

namespace {

// The signals that end a run part way and remove the temporary file first.
constexpr int CAUGHT[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int CAUGHT_COUNT = sizeof CAUGHT / sizeof CAUGHT[0];

constexpr size_t NAME_MAX_BYTES = 255;  // longest file name a directory takes
constexpr size_t SUFFIX_LENGTH = 6;
constexpr int CREATE_TRIES = 100;

std::string temp_path;  // "" when there is none
std::string deck_path;  // the name it is renamed to
// temp_path for the signal handler while the file is there, else null.
const char *volatile signal_path = nullptr;

struct sigaction previous[CAUGHT_COUNT];
bool caught[CAUGHT_COUNT];

void deck_file_on_signal(int sig) {
    if (const char *path = signal_path) ::unlink(path);
    console_interrupted();
    // End as the signal ends a program, with its default action, now.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
}

sigset_t deck_file_caught_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : CAUGHT) sigaddset(&set, sig);
    return set;
}

// Holds the caught signals back; the old mask goes to `old`.
void deck_file_hold_signals(sigset_t &old) {
    sigset_t set = deck_file_caught_set();
    sigprocmask(SIG_BLOCK, &set, &old);
}

void deck_file_release_signals(const sigset_t &old) { sigprocmask(SIG_SETMASK, &old, nullptr); }

// A signal the program was started with ignored stays ignored (a run in the
// background of a shell without job control ignores SIGINT).
void deck_file_catch_signals() {
    struct sigaction ours {};
    ours.sa_handler = deck_file_on_signal;
    ours.sa_mask = deck_file_caught_set();
    for (int i = 0; i < CAUGHT_COUNT; i++) {
        sigaction(CAUGHT[i], nullptr, &previous[i]);
        caught[i] = previous[i].sa_handler != SIG_IGN;
        if (caught[i]) sigaction(CAUGHT[i], &ours, nullptr);
    }
}

void deck_file_restore_signals() {
    for (int i = 0; i < CAUGHT_COUNT; i++) {
        if (caught[i]) sigaction(CAUGHT[i], &previous[i], nullptr);
        caught[i] = false;
    }
}

// A value that differs from run to run and from try to try (splitmix64 over
// the process id, the clock and the try).
uint64_t deck_file_mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// ".<deck name>-XXXXXX" in the deck's directory, the deck name shortened
// when the whole would be longer than a file name may be.
std::string deck_file_temp_name(const std::string &deck_name, uint64_t random) {
    static const char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    size_t slash = deck_name.rfind('/');
    size_t base_at = slash == std::string::npos ? 0 : slash + 1;
    std::string base = deck_name.substr(base_at);
    const size_t room = NAME_MAX_BYTES - 2 - SUFFIX_LENGTH;  // the dot and the dash
    if (base.size() > room) base.resize(room);
    std::string name = deck_name.substr(0, base_at) + "." + base + "-";
    for (size_t i = 0; i < SUFFIX_LENGTH; i++, random /= sizeof DIGITS - 1)
        name += DIGITS[random % (sizeof DIGITS - 1)];
    return name;
}

// Opens the store on a new file of a fresh name. Returns 0, or the code of
// the last try with nothing left behind.
int16_t deck_file_open_new(RecordStore &store, const std::string &deck_name) {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const uint64_t seed = (static_cast<uint64_t>(::getpid()) << 32) ^ static_cast<uint64_t>(now.tv_nsec) ^
                          (static_cast<uint64_t>(now.tv_sec) << 20);
    int16_t rc = RC_OPEN;
    for (int attempt = 0; attempt < CREATE_TRIES; attempt++) {
        temp_path = deck_file_temp_name(deck_name, deck_file_mix(seed + static_cast<uint64_t>(attempt)));
        rc = store_open(store, temp_path, OPEN_NEW);
        if (rc == RC_OK) return RC_OK;
        const int why = errno;
        if (store.file.open) {  // created, but its first header would not go in
            uf_close(store.file);
            ::unlink(temp_path.c_str());
            break;
        }
        if (why != EEXIST) break;
    }
    temp_path.clear();
    return rc;
}

// Whether the name leads to a regular file whose store header reads as a
// finished deck's. Opened without waiting, so a FIFO is only looked at.
bool deck_file_holds_deck(const std::string &name) {
    int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    uint8_t bytes[STORE_HEADER_SIZE];
    bool deck = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                ::pread(fd, bytes, sizeof bytes, 0) == static_cast<ssize_t>(sizeof bytes);
    ::close(fd);
    if (!deck) return false;
    StoreHeader header;
    deck_get_store_header(bytes, header);
    return deck_check_format(header) == RC_OK;
}

}  // namespace

int16_t deck_file_create(RecordStore &store, const std::string &deck_name) {
    deck_file_release();
    struct stat st;
    if (::lstat(deck_name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return RC_OPEN;
    sigset_t old;
    deck_file_hold_signals(old);
    deck_file_catch_signals();
    int16_t rc = deck_file_open_new(store, deck_name);
    if (rc == RC_OK) {
        deck_path = deck_name;
        signal_path = temp_path.c_str();
    } else {
        deck_file_restore_signals();
    }
    deck_file_release_signals(old);
    return rc;
}

const std::string &deck_file_temp_path() { return temp_path; }

int16_t deck_file_install() {
    if (temp_path.empty()) return RC_IO;
    sigset_t old;
    deck_file_hold_signals(old);
    int16_t rc = ::rename(temp_path.c_str(), deck_path.c_str()) == 0 ? RC_OK : RC_IO;
    signal_path = nullptr;
    if (rc != RC_OK) ::unlink(temp_path.c_str());
    temp_path.clear();
    deck_file_release_signals(old);
    return rc;
}

void deck_file_discard() {
    if (temp_path.empty()) return;
    sigset_t old;
    deck_file_hold_signals(old);
    signal_path = nullptr;
    ::unlink(temp_path.c_str());
    temp_path.clear();
    deck_file_release_signals(old);
}

void deck_file_release() {
    deck_file_discard();
    deck_file_restore_signals();
}

void deck_file_remove_stale(const std::string &deck_name) {
    if (deck_file_holds_deck(deck_name)) ::unlink(deck_name.c_str());
}
