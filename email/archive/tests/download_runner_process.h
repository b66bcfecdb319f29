// One run of the download program (email_archive_download_runner) on a program folder: its event
// lines are read from a pipe and its debug log is appended to a file. A test running as root may
// start it as another account (through setpriv, with the account's user and group ids and the
// group as its only one) with environment values of its own, such as the account's registry folder.
// And the fixture of the tests that start it: the tests' POP3 server, the archive settings with
// the password stored protected and attachments stored, the stores closed for the program.
#pragma once

#include "email/archive/email_download.h"
#include "email/archive/tests/dovecot_server.h"
#include "email/pop3/tests/test_certificates.h"
#include "email/store/tests/email_store_fixture.h"
#include "tests/support/shared_account.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace emailtest {

struct RunnerAccount {
    uid_t uid;
    gid_t gid;
    // Values that replace those of the test's environment, or are added to it.
    std::map<std::string, std::string> environment;
};

class DownloadRunner {
public:
    DownloadRunner(const std::string& programFolder, const std::string& logFile,
                   const std::optional<RunnerAccount>& account = std::nullopt)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0600);
        std::vector<std::string> args;
        if (account)
            args = testsupport::asAccount(account->uid, account->gid, account->environment);
        args.push_back(RUR_TEST_BIN_DIR "email_archive_download_runner");
        args.push_back(programFolder);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~DownloadRunner()
    {
        Kill();
        if (out_ >= 0)
            ::close(out_);
    }
    DownloadRunner(const DownloadRunner&) = delete;
    DownloadRunner& operator=(const DownloadRunner&) = delete;

    bool Started() const { return pid_ > 0; }
    // Reads event lines until the line is seen (true) or the program's output ends (false).
    bool WaitFor(const std::string& line)
    {
        std::string got;
        while (NextLine(got))
            if (got == line)
                return true;
        return false;
    }
    bool NextLine(std::string& line)
    {
        for (;;) {
            const auto end = buffer_.find('\n');
            if (end != std::string::npos) {
                line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                lines_.push_back(line);
                return true;
            }
            char chunk[512];
            const ssize_t n = ::read(out_, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }
    // Kills the program; true when it was still running, not ended on its own.
    bool Kill()
    {
        if (pid_ <= 0)
            return false;
        const bool running = ::waitpid(pid_, nullptr, WNOHANG) == 0;
        if (running) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
        return running;
    }
    // Waits for the program's own end; its exit code, or -1.
    int Wait()
    {
        std::string line;
        while (NextLine(line)) {
        }
        int status = 0;
        const pid_t ended = ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
    std::vector<std::string> lines_;
};

class DownloadProgramTest : public EmailStoreTest {
protected:
    static constexpr const char* kPassword = "dove-geheim";

    void SetUp() override
    {
        if (!pop3test::DovecotServer::Installed())
            GTEST_SKIP() << "dovecot is not installed (Debian package dovecot-pop3d); the real-server tests are skipped";
        EmailStoreTest::SetUp();
        const pop3test::TlsIdentity identity = pop3test::makeIdentity("IP:127.0.0.1");
        server_ = std::make_unique<pop3test::DovecotServer>(dir_.path() + "dovecot/", kPassword, identity.certificate,
                                                            identity.key);
        ASSERT_TRUE(server_->Running()) << server_->Log();
        ASSERT_EQ(win::regCreateKey(win::Hive::LocalMachine, key_.path()), win::RegStatus::Ok);
        for (const auto& [name, value] : pop3test::ArchiveSettings(server_->PlainPort()))
            key_.setText(name, value);
        storeAttachmentsIn(attachmentFolder_ + "/");
        {
            emailarchive::EmailDownload settings(*services_, {});
            ASSERT_TRUE(settings.SetProtectedPassword("EmailArchive_POP3Password", kPassword));
        }
        // The program opens the stores itself.
        win::regCloseStores();
    }
    void TearDown() override
    {
        server_.reset();
        if (!IsSkipped())
            EmailStoreTest::TearDown();
    }
    std::string programFolder() const { return dir_.path() + "program/"; }
    std::string logFile() const { return dir_.path() + "runner.log"; }

    win::RegistryKey key_{win::Hive::LocalMachine, "Software\\RUR\\rur.rorov"};
    std::unique_ptr<pop3test::DovecotServer> server_;
};

}  // namespace emailtest
