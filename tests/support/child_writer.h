// A whole-file writer (win::AtomicFileWriter) in a process of its own, for tests of what a writer
// leaves when it is killed while it writes and of what stays while it still writes: it opens the
// target, writes a mebibyte and says so through a pipe, then waits until it is told to commit or
// is killed. No step waits on time: each is an event of the pipe or of the child's end.
#pragma once

#include "platform/win/files.h"

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// Becomes the account, with the group as its only group (in a child process of a test running
// as root); false when it cannot.
inline bool becomeAccount(uid_t account, gid_t group)
{
    return ::setgroups(1, &group) == 0 && ::setresgid(group, group, group) == 0 &&
           ::setresuid(account, account, account) == 0;
}

class ChildWriter {
public:
    // `become`, when given, runs in the child first (becomeAccount); the writer fails without it.
    explicit ChildWriter(const std::string& target, bool (*become)() = nullptr) : target_(target)
    {
        int ready[2], go[2];
        if (::pipe(ready) != 0)
            return;
        if (::pipe(go) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            win::AtomicFileWriter file;
            const bool written = (!become || become()) && file.open(target) && file.write(content());
            (void)!::write(ready[1], written ? "x" : "-", 1);
            char byte = 0;
            const bool told = ::read(go[0], &byte, 1) == 1;
            ::_exit(told && file.commit() ? 0 : 1);
        }
        ::close(ready[1]);
        ::close(go[0]);
        go_ = go[1];
        char byte = 0;
        writing_ = pid_ > 0 && ::read(ready[0], &byte, 1) == 1 && byte == 'x';
        ::close(ready[0]);
    }
    ~ChildWriter()
    {
        if (pid_ > 0 && !ended_)
            kill();
        if (go_ >= 0)
            ::close(go_);
    }
    ChildWriter(const ChildWriter&) = delete;
    ChildWriter& operator=(const ChildWriter&) = delete;

    // The mebibyte every such writer writes.
    static std::string content() { return std::string(1 << 20, 'x'); }

    // Whether it has opened the target and written, and now waits.
    bool writing() const { return writing_; }
    void kill()
    {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        ended_ = true;
    }
    // Lets the writer commit; true when it put its file in place.
    bool commit()
    {
        (void)!::write(go_, "x", 1);
        int status = 0;
        ended_ = ::waitpid(pid_, &status, 0) == pid_;
        return ended_ && WIFEXITED(status) && WEXITSTATUS(status) == 0 && written() == content();
    }

private:
    std::string written() const
    {
        std::ifstream in(target_, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string target_;
    pid_t pid_ = -1;
    int go_ = -1;
    bool writing_ = false;
    bool ended_ = false;
};

}  // namespace testsupport
