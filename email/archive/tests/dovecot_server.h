// A real POP3 server for tests: dovecot started by the test as an unprivileged process (a test
// running as root drops to "nobody" with setpriv first) with its configuration, base and state
// folders, log, password file and Maildir in a folder of the test, listening on 127.0.0.1 with
// a plain and an implicit-TLS listener whose certificate the test provides. Stopped by its pid.
#pragma once

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace pop3test {

inline constexpr const char* kDovecotProgram = "/usr/sbin/dovecot";

// The archive settings (values of the product key) that download from the server on the port as
// its user "archiv" over the existing network, accepting mails from kunde@x.de.
inline std::vector<std::pair<std::string, std::string>> ArchiveSettings(int port)
{
    return {{"EmailArchive_Activated", "1"},
            {"EmailArchive_UseExistingNetwork", "1"},
            {"EmailArchive_POP3Username", "archiv"},
            {"EmailArchive_POP3Server", "127.0.0.1"},
            {"EmailArchive_POP3Port", std::to_string(port)},
            {"EmailArchive_SenderCount", "1"},
            {"EmailArchive_SenderAddress_00", "kunde@x.de"}};
}

class DovecotServer {
public:
    // folder: a folder of the test that the server may own; certificate and key in PEM.
    DovecotServer(const std::string& folder, const std::string& password, const std::string& certificate,
                  const std::string& key)
        : folder_(folder)
    {
        if (!Installed())
            return;
        namespace fs = std::filesystem;
        for (const char* sub : {"run", "state", "home/archiv/Maildir/new", "home/archiv/Maildir/cur",
                                "home/archiv/Maildir/tmp"})
            fs::create_directories(folder_ + sub);
        write("server.pem", certificate, 0600);
        write("server.key", key, 0600);
        write("passwd", "archiv:{PLAIN}" + password + "\n", 0600);
        uid_t uid = ::geteuid();
        gid_t gid = ::getegid();
        std::string user = userName(uid);
        std::string group = groupName(gid);
        if (uid == 0) {
            // The server never runs as root.
            const passwd* nobody = ::getpwnam("nobody");
            if (nobody == nullptr)
                return;
            uid = nobody->pw_uid;
            gid = nobody->pw_gid;
            user = "nobody";
            group = groupName(gid);
        }
        uid_ = uid;
        gid_ = gid;
        if (::geteuid() == 0) {
            // Every folder above the server's own must let it through.
            for (fs::path up = fs::path(folder_).parent_path().parent_path(); up.has_relative_path(); up = up.parent_path())
                ::chmod(up.c_str(), statMode(up) | S_IXOTH);
        }
        // A port found free may be taken by another program before the server listens on it: the
        // server then ends, and is started again on other ports.
        for (int attempt = 0; attempt < 5 && pid_ <= 0; ++attempt) {
            plainPort_ = freePort();
            do
                tlsPort_ = freePort();
            while (tlsPort_ == plainPort_);
            write("dovecot.conf", configuration(user, group), 0600);
            write("dovecot.log", "", 0600);
            if (::geteuid() == 0)
                ownTree();
            start();
        }
    }
    ~DovecotServer() { stop(); }
    DovecotServer(const DovecotServer&) = delete;
    DovecotServer& operator=(const DovecotServer&) = delete;

    static bool Installed() { return ::access(kDovecotProgram, X_OK) == 0; }
    bool Running() const { return pid_ > 0; }
    int PlainPort() const { return plainPort_; }
    int TlsPort() const { return tlsPort_; }

    // Delivers one mail into the mailbox as the server's user. The server lists new mails in the
    // order of their names (the time they arrived first); the names begin with a number of fixed
    // width that grows with each delivery, so the mailbox holds the mails in delivery order.
    void Deliver(const std::string& mail)
    {
        static std::atomic<int> counter{0};
        const std::string name =
            std::to_string(1000000000 + ++counter) + "." + std::to_string(::getpid()) + ".test";
        const std::string temporary = folder_ + "home/archiv/Maildir/tmp/" + name;
        {
            std::ofstream out(temporary, std::ios::binary);
            out << mail;
        }
        ::chown(temporary.c_str(), uid_, gid_);
        std::filesystem::rename(temporary, folder_ + "home/archiv/Maildir/new/" + name);
    }
    // Mails still in the mailbox.
    int MailCount() const
    {
        int count = 0;
        std::error_code error;
        for (const char* sub : {"new", "cur"})
            for (const auto& entry :
                 std::filesystem::directory_iterator(folder_ + "home/archiv/Maildir/" + sub, error)) {
                (void)entry;
                ++count;
            }
        return count;
    }
    std::string Log() const
    {
        std::ifstream in(folder_ + "dovecot.log");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    static std::string userName(uid_t uid)
    {
        const passwd* entry = ::getpwuid(uid);
        return entry ? entry->pw_name : std::to_string(uid);
    }
    static std::string groupName(gid_t gid)
    {
        const group* entry = ::getgrgid(gid);
        return entry ? entry->gr_name : std::to_string(gid);
    }
    static mode_t statMode(const std::filesystem::path& path)
    {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0700;
    }
    static int freePort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        ::close(fd);
        return port;
    }
    void write(const std::string& name, const std::string& content, mode_t mode)
    {
        const std::string path = folder_ + name;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        ::chmod(path.c_str(), mode);
    }
    void ownTree()
    {
        ::chown(folder_.c_str(), uid_, gid_);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_))
            ::chown(entry.path().c_str(), uid_, gid_);
    }
    std::string configuration(const std::string& user, const std::string& group) const
    {
        std::ostringstream c;
        c << "base_dir = " << folder_ << "run\n"
          << "state_dir = " << folder_ << "state\n"
          << "log_path = " << folder_ << "dovecot.log\n"
          << "protocols = pop3\nlisten = 127.0.0.1\n"
          << "ssl = yes\nssl_cert = <" << folder_ << "server.pem\nssl_key = <" << folder_ << "server.key\n"
          << "ssl_min_protocol = TLSv1.2\n"
          << "disable_plaintext_auth = no\nauth_mechanisms = plain\nauth_failure_delay = 0\n"
          << "default_internal_user = " << user << "\ndefault_internal_group = " << group << "\n"
          << "default_login_user = " << user << "\n"
          << "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u " << folder_ << "passwd\n}\n"
          << "userdb {\n  driver = static\n  args = uid=" << uid_ << " gid=" << gid_ << " home=" << folder_
          << "home/%u\n}\n"
          << "mail_location = maildir:~/Maildir\n"
          << "pop3_uidl_format = %08Xu%08Xv\n"
          << "service pop3-login {\n  chroot =\n  inet_listener pop3 {\n    port = " << plainPort_
          << "\n  }\n  inet_listener pop3s {\n    port = " << tlsPort_ << "\n    ssl = yes\n  }\n}\n"
          << "service anvil {\n  chroot =\n}\n"
          << "service imap-urlauth-login {\n  chroot =\n}\n";
        return c.str();
    }
    void start()
    {
        const std::string config = folder_ + "dovecot.conf";
        std::vector<std::string> args;
        if (::geteuid() == 0)
            args = {"/usr/bin/setpriv", "--reuid=" + std::to_string(uid_), "--regid=" + std::to_string(gid_),
                    "--clear-groups", kDovecotProgram, "-F", "-c", config};
        else
            args = {kDovecotProgram, "-F", "-c", config};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            return;
        // Ready once the server has logged its start, which it does only after both listeners are
        // bound, and they take connections (a listener of another program on a port does not
        // count); a server that ended is not waited for.
        for (int attempt = 0; attempt < 1500; ++attempt) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
                return;
            if (Log().find("starting up") != std::string::npos && accepts(plainPort_) && accepts(tlsPort_))
                break;
            ::poll(nullptr, 0, 20);
        }
        pid_ = pid;
    }
    static bool accepts(int port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return ok;
    }
    void stop()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    std::string folder_;
    int plainPort_ = 0, tlsPort_ = 0;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    pid_t pid_ = -1;
};

}  // namespace pop3test
