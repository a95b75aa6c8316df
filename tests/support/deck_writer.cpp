// The in-process compile: mkdeck_main over the card file's name in its
// directory, standard output and error captured.
#include "tests/support/deck_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "compiler/driver.h"

namespace deck_writer {

Written write_file(const std::string &dir, const std::string &name, const std::string &source,
                   const std::vector<std::string> &options) {
    Written w;
    test_files::write_file(dir + "/" + name + ".txt", source);
    std::vector<std::string> args{"mkdeck"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(name + ".txt");
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The program runs in the card file's directory: its messages name the
    // file as it was given, and the deck lands beside it.
    std::string cwd(4096, '\0');
    if (getcwd(cwd.data(), cwd.size()) == nullptr || chdir(dir.c_str()) != 0) {
        ADD_FAILURE() << "cannot compile in " << dir;
        return w;
    }
    cwd.resize(cwd.find('\0'));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    w.status = mkdeck_main(static_cast<int>(args.size()), argv.data());
    w.messages = testing::internal::GetCapturedStdout();
    w.messages += testing::internal::GetCapturedStderr();
    if (chdir(cwd.c_str()) != 0) ADD_FAILURE() << "cannot return to " << cwd;
    if (w.status == 0) w.path = dir + "/" + name + ".dck";
    return w;
}

std::string write_bytes(const std::string &source, const std::vector<std::string> &options,
                        std::string *messages) {
    test_files::WorkDir dir("deck_writer");
    Written w = write_file(dir.path, "deck", source, options);
    if (messages) *messages = w.messages;
    return w.path.empty() ? std::string() : test_files::read_file(w.path);
}

std::string compile(const test_files::WorkDir &dir, const std::string &name, const std::string &source,
                    std::string *log) {
    Written w = write_file(dir.path, name, source);
    if (log) *log = w.messages;
    return w.path;
}

}  // namespace deck_writer
