#include "tests/support/test_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace test_files {

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool path_exists(const std::string &path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> dir_names(const std::string &dir) {
    std::vector<std::string> names;
    DIR *d = ::opendir(dir.c_str());
    if (!d) return names;
    while (const dirent *e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

WorkDir::WorkDir(const std::string &prefix) {
    std::string name = "/tmp/" + prefix + "XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();  // no directory to work in: nothing in the test could hold
    }
    path = name;
}

WorkDir::~WorkDir() {
    std::system(("chmod -R u+rwx '" + path + "' 2>/dev/null; rm -rf '" + path + "'").c_str());
}

ScratchFile::ScratchFile(const std::string &prefix, const std::string &bytes) {
    std::string name = "/tmp/" + prefix + "XXXXXX";
    fd = ::mkstemp(name.data());
    if (fd < 0) {
        std::perror("mkstemp");
        std::abort();  // no file to work on: nothing in the test could hold
    }
    path = name;
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        std::perror(path.c_str());
        std::abort();
    }
    ::lseek(fd, 0, SEEK_SET);
}

ScratchFile::~ScratchFile() {
    ::close(fd);
    ::unlink(path.c_str());
}

RunResult run_program(const std::string &dir, const std::string &program, const std::vector<std::string> &args,
                      const std::function<void()> &in_child) {
    std::string out_path = dir + "/.stdout", err_path = dir + "/.stderr";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();  // no controlling terminal: the console is not at hand
        if (::chdir(dir.c_str()) != 0) _exit(126);
        int in = ::open("/dev/null", O_RDONLY);
        int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0), ::dup2(out, 1), ::dup2(err, 2);
        if (in_child) in_child();
        std::vector<std::string> copy = args;
        std::string path = program;
        std::vector<char *> argv{path.data()};
        for (std::string &a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(path.c_str(), argv.data());
        _exit(127);
    }
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    RunResult r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.out = read_file(out_path);
    r.err = read_file(err_path);
    ::unlink(out_path.c_str());
    ::unlink(err_path.c_str());
    return r;
}

}  // namespace test_files
