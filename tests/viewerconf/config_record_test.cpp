// Configuration record: the block's byte layout, the block search, loading and
// saving through executables and batch files (a block past 4 GiB, a save under
// a file size limit), the output check, the record comparison, and the open of
// a file to read a configuration from (a regular file only, never waiting).
#include "viewerconf/config_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/test_files.h"
#include "viewerconf/batch.h"

namespace {

using Bytes = std::vector<uint8_t>;

const std::string MARKER = "%(@#@)";

FILE *file_with(const Bytes &bytes) {
    FILE *f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

Bytes file_bytes(FILE *f) {
    Bytes bytes;
    std::rewind(f);
    int c;
    while ((c = std::getc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    return bytes;
}

Bytes encoded(const ConfigRecord &r) {
    Bytes bytes(CONFIG_RECORD_SIZE);
    record_encode(r, bytes.data());
    return bytes;
}

// n filler bytes that hold no part of the marker.
Bytes filler(size_t n, uint8_t seed = 0) {
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>('a' + (i + seed) % 26);
    return bytes;
}

Bytes operator+(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }

// A block different from the default in every field, the carried ones included.
ConfigRecord odd_record() {
    ConfigRecord r = default_record;
    std::memcpy(r.product, "OtherViewer", 12);
    for (int i = 0; i < CONFIG_COLOR_COUNT; ++i) {
        r.colors[i] = static_cast<uint8_t>(0x41 + i);
        r.mono_colors[i] = static_cast<uint8_t>(0x81 + i);
    }
    r.style = 0x4902;
    r.mono_style = 0x1234;
    r.color_mode = 3;
    r.mouse_mode = 1;
    r.snow_mode = 7;
    r.hotkey_mask = 0x0104;
    r.hotkey_scan = 30;
    r.reserved[0] = 0x5A;
    r.reserved[1] = 0xA5;
    r.history = 60;
    r.context_mode = 1;
    r.card_number = -2;
    std::strcpy(r.deck_name, "other.dck");
    std::strcpy(r.context, "START");
    return r;
}

// A load, save or check with standard output watched: the library says all it
// has to say through its result and prints nothing itself.
RecordResult quietly(const std::function<RecordResult()> &run) {
    ::testing::internal::CaptureStdout();
    RecordResult result = run();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    return result;
}

RecordResult load(FILE *f, FileKind kind, ConfigRecord &r, std::string &viewer) {
    return quietly([&] { return record_load(f, kind, r, viewer); });
}

RecordResult load(FILE *f, FileKind kind, ConfigRecord &r) {
    std::string viewer = BATCH_DEFAULT_VIEWER;
    return load(f, kind, r, viewer);
}

RecordResult save(FILE *f, FileKind kind, ConfigRecord &r, const std::string &viewer = BATCH_DEFAULT_VIEWER) {
    return quietly([&] { return record_save(f, kind, r, viewer); });
}

RecordResult check(FILE *f, FileKind kind, const ConfigRecord &r) {
    return quietly([&] { return record_check_output(f, kind, r, BATCH_DEFAULT_VIEWER); });
}

TEST(ConfigRecordTest, DefaultBlockLayout) {
    const Bytes block(default_block, default_block + CONFIG_RECORD_SIZE);
    const Bytes head = text(MARKER) + Bytes{0} + text("Lanternleaf") + Bytes{0} +
                       Bytes{0x1F, 0x17, 0x1B, 0x70, 0x1F, 0x1F, 0x70, 0x01, 0x27} +
                       Bytes{0x0F, 0x07, 0x07, 0x70, 0x0F, 0x0F, 0x70, 0x01, 0x27} +
                       Bytes{0, 0, 3, 0, 0, 0, 8, 0, 52, 0, 0x00, 0xC2, 25, 0, 2, 0, 0, 0};
    ASSERT_EQ(head.size(), 55u);
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 55), head);
    EXPECT_EQ(Bytes(block.begin() + 55, block.end()), Bytes(160, 0));
    // The record is the same block, field by field.
    EXPECT_EQ(encoded(default_record), block);
    EXPECT_EQ(default_record.style, 0x2701);
    EXPECT_EQ(default_record.hotkey_scan, 52);
    EXPECT_EQ(default_record.history, 25);
}

TEST(ConfigRecordTest, EveryByteSurvivesDecodeAndEncode) {
    Bytes block(CONFIG_RECORD_SIZE);
    for (int i = 0; i < CONFIG_RECORD_SIZE; ++i) block[i] = static_cast<uint8_t>(i * 7 + 3);
    ConfigRecord r;
    record_decode(block.data(), r);
    EXPECT_EQ(encoded(r), block);
    // Words are little-endian at their offsets; signed ones keep their sign.
    block[CFG_OFF_CARD_NUMBER] = 0xFE;
    block[CFG_OFF_CARD_NUMBER + 1] = 0xFF;
    block[CFG_OFF_STYLE] = 0x34;
    block[CFG_OFF_STYLE + 1] = 0x92;
    record_decode(block.data(), r);
    EXPECT_EQ(r.card_number, -2);
    EXPECT_EQ(r.style, 0x9234);
    EXPECT_EQ(r.colors[0], block[CFG_OFF_COLORS]);
    EXPECT_EQ(r.deck_name[0], static_cast<char>(block[CFG_OFF_DECK_NAME]));
}

TEST(ConfigRecordTest, FindBlock) {
    struct Case {
        const char *id;
        Bytes file;
        uint32_t offset;
    } cases[] = {
        {"plain", filler(100) + text(MARKER) + filler(300), 100},
        {"after a percent sign", filler(50) + text("%" + MARKER) + filler(10), 51},
        {"after its own first bytes", filler(50) + text("%(@#" + MARKER) + filler(10), 54},
        {"after a near miss", filler(9) + text("%(@#@(" + MARKER), 15},
        {"first of two", filler(20) + text(MARKER) + filler(30) + text(MARKER), 20},
        {"at offset 0 counts as none", text(MARKER) + filler(300), 0},
        {"none", filler(5000), 0},
        {"cut short at the end", filler(10) + text("%(@#@"), 0},
        {"across a 4096-byte buffer", filler(4093) + text(MARKER) + filler(10), 4093},
        {"across an 8192-byte buffer", filler(8190) + text(MARKER), 8190},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        FILE *f = file_with(c.file);
        EXPECT_EQ(record_find_block(f), c.offset);
        std::fclose(f);
    }
    // A small stream buffer puts buffer boundaries inside the marker.
    for (size_t at = 9; at < 17; ++at) {
        SCOPED_TRACE(at);
        FILE *f = std::tmpfile();
        char buffer[8];
        std::setvbuf(f, buffer, _IOFBF, sizeof buffer);
        Bytes bytes = filler(at) + text(MARKER) + filler(4);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::rewind(f);
        EXPECT_EQ(record_find_block(f), at);
        std::fclose(f);
    }
}

// The search reads in chunks: a marker that straddles two chunks, at every
// place it can, is found like one inside a chunk, also at the real chunk size.
TEST(ConfigRecordTest, FindBlockAcrossChunkBorders) {
    for (size_t chunk : {size_t{1}, size_t{2}, size_t{5}, size_t{6}, size_t{7}, size_t{13}}) {
        for (size_t at = 1; at < 3 * chunk + 8; ++at) {
            SCOPED_TRACE(testing::Message() << "chunk " << chunk << ", marker at " << at);
            // A near miss just before the marker, so that a partial match is carried too.
            Bytes bytes = filler(at > 5 ? at - 5 : at) + (at > 5 ? text("%(@#@") : Bytes{}) + text(MARKER) + filler(3);
            FILE *f = file_with(bytes);
            EXPECT_EQ(record_find_block(f, chunk), at);
            std::fclose(f);
        }
    }
    for (size_t back = 1; back < CONFIG_MARKER_SIZE; ++back) {
        SCOPED_TRACE(back);
        const size_t at = 2 * FIND_BLOCK_CHUNK - back;
        FILE *f = file_with(filler(at) + text(MARKER) + filler(100));
        EXPECT_EQ(record_find_block(f), at);
        std::fclose(f);
    }
    // The search starts at the stream's position, counts from there and leaves
    // the stream there.
    FILE *f = file_with(filler(40) + text(MARKER) + filler(10) + text(MARKER) + filler(10));
    ASSERT_EQ(std::fseek(f, 41, SEEK_SET), 0);
    EXPECT_EQ(record_find_block(f), 15u);
    EXPECT_EQ(std::ftell(f), 41);
    std::fclose(f);
    // A stream in memory has no descriptor: it is read through the stream.
    Bytes memory = filler(3000) + text(MARKER) + filler(10);
    FILE *m = fmemopen(memory.data(), memory.size(), "rb");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(record_find_block(m, 7), 3000u);
    std::fclose(m);
}

TEST(ConfigRecordTest, LoadFromExecutable) {
    const ConfigRecord odd = odd_record();
    struct Case {
        const char *id;
        Bytes file;
        bool ok;
        const char *message;
    } cases[] = {
        {"inside", filler(600) + encoded(odd) + filler(600), true, ""},
        {"last 215 bytes of the file", filler(600) + encoded(odd), true, ""},
        {"first of two", filler(64) + encoded(odd) + filler(8) + encoded(default_record), true, ""},
        {"product not tested", [&] {
             Bytes b = encoded(odd);
             std::fill(b.begin() + 7, b.begin() + 19, 0xEE);
             return filler(64) + b;
         }(), true, ""},
        {"one byte short", [&] {
             Bytes b = encoded(odd);
             b.pop_back();
             return filler(600) + b;
         }(), false,
         "Error reading configuration data from EXE file.\n"},
        {"no marker", filler(2000), false, "Can't find configuration data in EXE input file"},
        {"marker at offset 0", encoded(odd) + filler(100), false,
         "Can't find configuration data in EXE input file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        FILE *f = file_with(c.file);
        ConfigRecord r = default_record;
        const RecordResult result = load(f, FILE_EXE, r);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.ok, c.ok);
        if (c.ok) {
            size_t at = c.file.size() > 800 ? 600 : 64;
            EXPECT_EQ(encoded(r), Bytes(c.file.begin() + at, c.file.begin() + at + CONFIG_RECORD_SIZE));
        }
        std::fclose(f);
    }
}

TEST(ConfigRecordTest, SaveIntoExecutableChangesOnlyTheBlock) {
    const Bytes before = filler(1000, 3) + encoded(default_record) + filler(77, 5) +
                         encoded(default_record) + filler(500, 9);
    FILE *f = file_with(before);
    ConfigRecord r = odd_record();
    r.style = 0x0001;  // lacks the fixed bits
    const RecordResult result = save(f, FILE_EXE, r);
    EXPECT_EQ(result.message, "EXE output file successfully updated\n");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(r.style, 0x1701);
    const Bytes after = file_bytes(f);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(Bytes(after.begin() + 1000, after.begin() + 1215), encoded(r));
    for (size_t i = 0; i < after.size(); ++i) {
        if (i >= 1000 && i < 1215) continue;
        ASSERT_EQ(after[i], before[i]) << "byte " << i;
    }
    std::fclose(f);
}

TEST(ConfigRecordTest, SaveFailures) {
    // No marker, or a marker with less than a whole block behind it: nothing is
    // written and the file keeps its length.
    const Bytes block = encoded(default_record);
    const Bytes cut_block(block.begin(), block.begin() + CONFIG_RECORD_SIZE - 1);
    for (const Bytes &before : {filler(3000), filler(40) + cut_block}) {
        SCOPED_TRACE(before.size());
        FILE *f = file_with(before);
        ConfigRecord r = default_record;
        const RecordResult result = save(f, FILE_EXE, r);
        EXPECT_EQ(result.message, "Error: couldn't find configuration data in EXE output file\n");
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(file_bytes(f), before);
        std::fclose(f);
    }
    {
        // A stream that cannot be written: the write does not complete, and
        // nothing of the block was changed.
        char path[] = "/tmp/cfgrecordXXXXXX";
        int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        const Bytes image = filler(40) + encoded(default_record);
        ASSERT_EQ(write(fd, image.data(), image.size()), static_cast<ssize_t>(image.size()));
        close(fd);
        FILE *f = std::fopen(path, "rb");
        ConfigRecord r = odd_record();
        const RecordResult result = save(f, FILE_EXE, r);
        EXPECT_EQ(result.message, "Error writing configuration data to EXE file.\nEXE file unchanged.\n");
        EXPECT_FALSE(result.ok);
        std::fclose(f);
        std::remove(path);
    }
}

// The bytes of a file at a 64-bit offset.
Bytes bytes_at(const std::string &path, uint64_t offset, size_t n) {
    Bytes bytes(n);
    int fd = ::open(path.c_str(), O_RDONLY);
    ssize_t got = ::pread(fd, bytes.data(), n, static_cast<off_t>(offset));
    ::close(fd);
    bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return bytes;
}

// A block past 4 GiB is found, read and written where it is; the bytes where
// its offset cut to 32 bits would point stay as they were.
TEST(ConfigRecordTest, BlockPastFourGibInASparseFile) {
    test_files::WorkDir dir("viewcfg_sparse");
    const std::string path = dir / "big.exe";
    const uint64_t at = (uint64_t{1} << 32) + 1000;
    const Bytes low = filler(4096), block = encoded(odd_record()), tail = filler(100, 7);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, low.data(), low.size(), 0), static_cast<ssize_t>(low.size()));
    ASSERT_EQ(::pwrite(fd, block.data(), block.size(), static_cast<off_t>(at)), CONFIG_RECORD_SIZE);
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(at + CONFIG_RECORD_SIZE)), 100);
    ::close(fd);
    const uint64_t size = at + CONFIG_RECORD_SIZE + 100;

    FILE *f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(record_find_block(f), at);
    ConfigRecord r;
    RecordResult result = load(f, FILE_EXE, r);
    EXPECT_EQ(result.message, "");
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(encoded(r), block);
    r = default_record;
    result = save(f, FILE_EXE, r);
    EXPECT_EQ(result.message, "EXE output file successfully updated\n");
    EXPECT_TRUE(result.ok);
    std::fclose(f);

    EXPECT_EQ(bytes_at(path, at, CONFIG_RECORD_SIZE), encoded(r));
    EXPECT_EQ(bytes_at(path, 0, low.size()), low);
    EXPECT_EQ(bytes_at(path, at + CONFIG_RECORD_SIZE, 200), tail);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(static_cast<uint64_t>(st.st_size), size);
}

// Runs `save` in a child process under a file size limit of `limit` bytes and
// returns what it printed; *status is its result (0 saved, 1 not), or 128 + the
// signal that ended it. Standard output goes through a pipe, which no size
// limit covers.
std::string under_size_limit(rlim_t limit, const std::function<bool()> &save, int *status) {
    int out[2];
    if (::pipe(out) != 0) return "no pipe";
    std::fflush(stdout);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        struct rlimit rl = {limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        bool ok = save();
        std::fflush(stdout);
        _exit(ok ? 0 : 1);
    }
    ::close(out[1]);
    std::string printed;
    char buf[512];
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0) printed.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    *status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return printed;
}

// Saves the record into the file at path as the given kind and prints the
// message, as viewcfg does.
bool save_file(const std::string &path, FileKind kind) {
    FILE *f = std::fopen(path.c_str(), "r+b");
    if (!f) return false;
    ConfigRecord r = odd_record();
    r.context_mode = CONTEXT_CARD;
    const RecordResult result = record_save(f, kind, r, BATCH_DEFAULT_VIEWER);
    std::fputs(result.message.c_str(), stdout);
    return std::fclose(f) == 0 && result.ok;
}

// A save that a file size limit stops part way puts the old bytes back: the
// program is not ended by SIGXFSZ, the file is as it was, and the messages say so.
TEST(ConfigRecordTest, SaveUnderAFileSizeLimitKeepsTheOldBytes) {
    test_files::WorkDir dir("viewcfg_limit");
    const std::string exe = dir / "view.exe", bat = dir / "view.bat";
    const Bytes image = filler(1000) + encoded(default_record) + filler(285, 4);
    const std::string exe_failed = "Error writing configuration data to EXE file.\nEXE file unchanged.\n";
    const struct Case {
        const char *id;
        std::string path;
        FileKind kind;
        Bytes before;
        rlim_t limit;
        std::string printed;
    } cases[] = {
        {"block across the limit", exe, FILE_EXE, image, 1100, exe_failed},
        {"block right at the limit", exe, FILE_EXE, image, 1000, exe_failed},
        {"block one byte over the limit", exe, FILE_EXE, image, 1214, exe_failed},
        {"batch line across the limit", bat, FILE_BAT, text("old line\r\nsecond\r\n"), 40,
         "Error writing batch output file\n"},
        {"empty batch file, no room at all", bat, FILE_BAT, Bytes{}, 0, "Error writing batch output file\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        test_files::write_file(c.path, std::string(c.before.begin(), c.before.end()));
        int status = -1;
        const std::string path = c.path;
        const FileKind kind = c.kind;
        EXPECT_EQ(under_size_limit(c.limit, [&] { return save_file(path, kind); }, &status), c.printed);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(text(test_files::read_file(c.path)), c.before);
    }
    // With room enough the same saves succeed.
    int status = -1;
    test_files::write_file(exe, std::string(image.begin(), image.end()));
    EXPECT_EQ(under_size_limit(1215, [&] { return save_file(exe, FILE_EXE); }, &status),
              "EXE output file successfully updated\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(test_files::read_file(exe).size(), image.size());
    test_files::write_file(bat, "old line\r\nsecond\r\n");
    EXPECT_EQ(under_size_limit(200, [&] { return save_file(bat, FILE_BAT); }, &status),
              "Batch output file successfully written\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(test_files::read_file(bat).substr(0, 15), "cardview -m -a ");
}

// The output check before editing: an executable needs a whole block, a batch
// line the words that the editor cannot change.
TEST(ConfigRecordTest, CheckOutput) {
    const Bytes block = encoded(default_record);
    const std::string no_block = "Error: couldn't find configuration data in EXE output file\n";
    const struct Case {
        const char *id;
        Bytes file;
        const char *message;
    } cases[] = {
        {"whole block", filler(40) + block + filler(3), ""},
        {"no marker", filler(900), no_block.c_str()},
        {"block cut short", filler(40) + Bytes(block.begin(), block.end() - 1), no_block.c_str()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        FILE *f = file_with(c.file);
        const RecordResult result = check(f, FILE_EXE, default_record);
        EXPECT_EQ(result.ok, c.message[0] == '\0');
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(file_bytes(f), c.file);
        std::fclose(f);
    }
    // A batch line: the words as loaded, the context the viewer starts by
    // among them, are checked as the save checks them.
    const std::string unsafe = " holds white space, a control character or one of "
                               "& | < > ^ \" % ; ` $ ( ) ' \\ * ? [ ] ~ # ! { }\n";
    const struct {
        const char *id;
        void (*edit)(ConfigRecord &r);
        std::string message;
    } words[] = {
        {"all safe", [](ConfigRecord &r) { std::strcpy(r.context, "A;B"); }, ""},  // not started by context
        {"a context with ;", [](ConfigRecord &r) { r.context_mode = CONTEXT_STRING; std::strcpy(r.context, "A;B"); },
         "Batch output file not written: the context" + unsafe},
        {"a deck name with $", [](ConfigRecord &r) { std::strcpy(r.deck_name, "a$b.dck"); },
         "Batch output file not written: the deck name" + unsafe},
    };
    for (const auto &w : words) {
        SCOPED_TRACE(w.id);
        FILE *out = std::tmpfile();
        ConfigRecord r = default_record;
        w.edit(r);
        RecordResult result = check(out, FILE_BAT, r);
        EXPECT_EQ(result.ok, w.message.empty());
        EXPECT_EQ(result.message, w.message);
        EXPECT_EQ(file_bytes(out), Bytes{});
        std::fclose(out);
    }
}

TEST(ConfigRecordTest, ExecutableToExecutableCarriesEveryByte) {
    FILE *in = file_with(filler(300) + encoded(odd_record()) + filler(20));
    ConfigRecord r;
    ASSERT_TRUE(load(in, FILE_EXE, r).ok);
    std::fclose(in);

    FILE *out = file_with(filler(111) + encoded(default_record));
    ASSERT_TRUE(save(out, FILE_EXE, r).ok);
    ConfigRecord want = odd_record();
    want.style |= STYLE_FIXED;
    const Bytes after = file_bytes(out);
    EXPECT_EQ(Bytes(after.begin() + 111, after.end()), encoded(want));
    std::fclose(out);
}

TEST(ConfigRecordTest, BatchToExecutableCarriesTheDefaults) {
    FILE *in = std::tmpfile();
    std::fputs("view -m -a 1 2 3 4 5 6 7 8 -nm -s -k 30 4 -h 40 -c START -d 9 my.dck\r\n", in);
    std::rewind(in);
    ConfigRecord r;
    std::string viewer = "before";
    const RecordResult result = load(in, FILE_BAT, r, viewer);
    EXPECT_EQ(result.message, "");
    ASSERT_TRUE(result.ok);
    std::fclose(in);
    EXPECT_EQ(viewer, "view");

    FILE *out = file_with(filler(50) + encoded(odd_record()) + filler(50));
    ASSERT_TRUE(save(out, FILE_EXE, r, viewer).ok);
    const Bytes after = file_bytes(out);
    ConfigRecord saved;
    record_decode(after.data() + 50, saved);
    // Carried fields from the default block, the deck from the line.
    ConfigRecord want = default_record;
    want.style = 0x1701;
    want.colors = {2, 3, 4, 5, 6, 7, 8};
    want.color_mode = 3;
    want.mouse_mode = 0;
    want.snow_mode = 1;
    want.hotkey_scan = 30;
    want.hotkey_mask = 4;
    want.history = 40;
    want.context_mode = 1;
    want.card_number = 9;
    std::strcpy(want.context, "START");
    std::strcpy(want.deck_name, "my.dck");
    EXPECT_EQ(encoded(saved), encoded(want));
    std::fclose(out);
}

TEST(ConfigRecordTest, BatchLoadAndSaveMessages) {
    FILE *in = std::tmpfile();
    std::fputs("cardview -s -Q\n", in);
    std::rewind(in);
    ConfigRecord r;
    RecordResult result = load(in, FILE_BAT, r);
    EXPECT_EQ(result.message, "Invalid batch file format at argument 2\n");
    EXPECT_FALSE(result.ok);
    std::fclose(in);

    // Executable to batch file: the fixed style bits are set before the line is made.
    FILE *out = std::tmpfile();
    r = default_record;
    r.color_mode = 1;
    result = save(out, FILE_BAT, r, "myview");
    EXPECT_EQ(result.message, "Batch output file successfully written\n");
    EXPECT_TRUE(result.ok);
    const Bytes written = file_bytes(out);
    EXPECT_EQ(std::string(written.begin(), written.end()),
              "myview -a 8193 31 23 27 112 31 31 112 -mi -ns -k 52 8 -h 25 -r -d 0 %1\r\n");
    std::fclose(out);
}

TEST(ConfigRecordTest, RecordDiffersOverTheEditedFields) {
    struct Case {
        const char *id;
        void (*edit)(ConfigRecord &r);
        bool differs;
    } cases[] = {
        {"style", [](ConfigRecord &r) { r.style ^= 0x0800; }, true},
        {"last colour", [](ConfigRecord &r) { r.colors[6] ^= 1; }, true},
        {"color_mode", [](ConfigRecord &r) { r.color_mode = 1; }, true},
        {"mouse_mode", [](ConfigRecord &r) { r.mouse_mode = 0; }, true},
        {"snow_mode", [](ConfigRecord &r) { r.snow_mode = 1; }, true},
        {"history", [](ConfigRecord &r) { r.history = 26; }, true},
        {"hotkey_scan", [](ConfigRecord &r) { r.hotkey_scan = 1; }, true},
        {"hotkey_mask", [](ConfigRecord &r) { r.hotkey_mask = 4; }, true},
        {"card_number", [](ConfigRecord &r) { r.card_number = -1; }, true},
        {"context_mode", [](ConfigRecord &r) { r.context_mode = 0; }, true},
        {"context", [](ConfigRecord &r) { std::strcpy(r.context, "UNDEFINED"); }, true},
        {"bytes after the context's NUL", [](ConfigRecord &r) { r.context[50] = 'x'; }, false},
        {"deck_name", [](ConfigRecord &r) { std::strcpy(r.deck_name, "x.dck"); }, false},
        {"mono_colors", [](ConfigRecord &r) { r.mono_colors[0] = 0; }, false},
        {"mono_style", [](ConfigRecord &r) { r.mono_style = 0; }, false},
        {"reserved", [](ConfigRecord &r) { r.reserved[1] = 0; }, false},
        {"product and marker", [](ConfigRecord &r) { r.product[0] = 'X'; r.marker[6] = 'X'; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        ConfigRecord r = default_record;
        c.edit(r);
        EXPECT_EQ(record_differs(default_record, r), c.differs);
        EXPECT_EQ(record_differs(r, default_record), c.differs);
    }
}

// Only a regular file (a link to one too) is opened; anything else is refused
// at once with its reason, a FIFO without a writer included.
TEST(ConfigRecordTest, OpenReadTakesOnlyARegularFile) {
    test_files::WorkDir dir("record_open_read");
    test_files::write_file(dir / "view.bat", "cardview -h 9\n");
    ASSERT_EQ(symlink("view.bat", (dir / "link.bat").c_str()), 0);
    ASSERT_EQ(mkfifo((dir / "pipe.bat").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir / "dir.bat").c_str(), 0755), 0);
    const std::pair<std::string, std::string> cases[] = {
        {dir / "view.bat", ""},
        {dir / "link.bat", ""},
        {dir / "pipe.bat", "Not a regular file"},
        {"/dev/zero", "Not a regular file"},
        {dir / "dir.bat", "Is a directory"},
        {dir / "missing.bat", "No such file or directory"},
    };
    alarm(20);  // an open that waits ends the test rather than hanging it
    for (const auto &[path, reason] : cases) {
        std::string why;
        FILE *file = record_open_read(path, "r", why);
        EXPECT_EQ(file != nullptr, reason.empty()) << path;
        EXPECT_EQ(file ? "" : why, reason) << path;
        if (!file) continue;
        char line[32] = {};
        EXPECT_NE(std::fgets(line, sizeof line, file), nullptr);
        EXPECT_STREQ(line, "cardview -h 9\n");
        std::fclose(file);
    }
    alarm(0);
}

}  // namespace
