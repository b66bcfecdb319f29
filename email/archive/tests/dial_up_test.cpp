// The dial-up connection: a machine without pppd (no entries, the text "hras_failloadrasapi"
// and its log lines), the entry limit and over-long values, the PPP peers as phone book with a
// stand-in pppd and poff (arguments, the password on standard input only, the interface that
// comes up and goes, a refused name, a failed dial's text), and a download over a scripted
// dial-up service against a scripted POP3 server: the existing network never dials, a failed
// dial ends the run with the service's text, a failed hang-up is logged, posted as a box and
// shown as a status line.
#include "base/testsupport/temp_dir.h"
#include "email/archive/email_download.h"
#include "email/archive/ppp_dial_up.h"
#include "email/archive/tests/download_receiver.h"
#include "email/archive/tests/scripted_dial_up.h"
#include "email/pop3/tests/fake_pop3_server.h"
#include "email/store/tests/email_store_fixture.h"

#include "platform/win/tests/manual_clock.h"

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

using emailtest::EmailStoreTest;
using emailtest::ScriptedDialUp;

namespace {

// The brackets mark text that came through this lookup: an expected "[hras_valuetoolong]" can
// match only if the class asked for the tag instead of writing a text of its own.
std::string uiText(const std::string& tag) { return "[" + tag + "]"; }

// The PPP side of a machine in a folder of the test: peers, stand-ins of pppd and poff that
// record their arguments (and pppd its standard input), and the interface folder in which the
// stand-in pppd brings up "ppp0" and poff takes it down again. The peer "besetzt" fails to
// connect with pppd's words; poff fails while the file "poff.fails" exists.
class StandInPpp {
public:
    explicit StandInPpp(std::string folder) : folder_(std::move(folder))
    {
        // The hidden file and the one ending in a tilde are real files that must not become phone
        // book entries. The names are written unsorted, while the list is expected in alphabetical
        // order.
        for (const char* peer : {"provider", "firma", ".versteckt", "firma~", "besetzt"})
            testsupport::writeFile(folder_ + "peers/" + peer, "/dev/ttyS0 115200\n");
        // An ordinary network interface is there from the start, yet InterfacesUp is expected to
        // be empty until ppp0 appears, so eth0 must never count as a dialled line.
        std::filesystem::create_directories(folder_ + "net/eth0");
        testsupport::writeFile(folder_ + "net/eth0/flags", "0x1003\n");
        // The second argument is the peer, because the call starts "call <peer>". "cat" reads
        // until the end of the input, so the caller has to close standard input or the script
        // hangs here. "besetzt" prints two lines and exits with 8; the tests expect the second as
        // the error. The endless loop sleeps in the background and waits for it, because a shell
        // runs a trap only after a foreground command has ended, whereas "wait" is interrupted at
        // once.
        program("pppd", "printf '%s\\n' \"$@\" > \"$here/pppd.args\"\ncat > \"$here/pppd.stdin\"\n"
                        "if [ \"$2\" = besetzt ]; then echo 'Serial connection established.'; "
                        "echo 'Connect script failed'; exit 8; fi\n"
                        // Peers that never connect: each tells the test on the pipe "events" that it
                        // is ready and each signal it gets; "langsam" ends on SIGTERM, "stur" stays.
                        "if [ \"$2\" = langsam ] || [ \"$2\" = stur ]; then exec 3> \"$here/events\"\n"
                        "  if [ \"$2\" = langsam ]; then trap 'echo TERM >> \"$here/pppd.signals\"; echo TERM >&3; exit 5' TERM\n"
                        "  else trap 'echo TERM >> \"$here/pppd.signals\"; echo TERM >&3' TERM; fi\n"
                        "  echo ready >&3\n"
                        "  while :; do sleep 1 & wait $!; done\n"
                        "fi\n"
                        "mkdir -p \"$here/net/ppp0\" && echo 0x1091 > \"$here/net/ppp0/flags\"\n"
                        "echo 'local  IP address 10.64.64.64'\n");
        // The failure comes before the removal, so a failed hang-up leaves ppp0 in the interface
        // folder. The message goes to standard output, where the caller has to pick it up for its
        // report.
        program("poff", "printf '%s\\n' \"$@\" > \"$here/poff.args\"\n"
                        "if [ -e \"$here/poff.fails\" ]; then echo 'No pppd is running.'; exit 1; fi\n"
                        "rm -r \"$here/net/ppp0\"\n");
    }
    // The time-outs are not set here and keep the defaults of the struct; the test of the ended
    // dials sets its own on the returned copy.
    emailarchive::PppPaths paths() const
    {
        return {.peersFolder = folder_ + "peers", .pppd = folder_ + "pppd", .poff = folder_ + "poff",
                .interfaces = folder_ + "net"};
    }
    std::string read(const std::string& name) const { return testsupport::readFile(folder_ + name); }
    bool exists(const std::string& name) const { return std::filesystem::exists(folder_ + name); }
    // The content is empty because only the presence of the file counts: as the switch
    // "poff.fails", or as a further peer such as "peers/stur".
    void make(const std::string& name) const { testsupport::writeFile(folder_ + name, ""); }

private:
    // Each script finds its folder from its own path, so the recordings land beside it without an
    // environment variable or a fixed location. The body can rely on $here being set.
    void program(const std::string& name, const std::string& body) const
    {
        // The file is written as plain text first and needs the execute bits afterwards, or it
        // could not be started as a program.
        testsupport::writeFile(folder_ + name, "#!/bin/sh\nhere=$(dirname \"$0\")\n" + body);
        ::chmod((folder_ + name).c_str(), 0755);
    }
    std::string folder_;
};

class DialUpTest : public EmailStoreTest {
protected:
    // Log lines go to the services of the fixture, where logHas finds them, and hang-up errors are
    // collected in hangUpReports. Both lambdas capture the fixture, so the returned object must
    // not be used after the test.
    emailarchive::HRasDial dial(emailarchive::DialUpBackend& backend)
    {
        return emailarchive::HRasDial(
            backend, [this](std::string_view text, int level) { services_->WriteDebugLog(text, level); }, uiText,
            [this](const std::string& error) { hangUpReports.push_back(error); });
    }
    // One element for each reported hang-up, in order. Comparing the whole vector therefore also
    // proves that nothing was reported twice.
    std::vector<std::string> hangUpReports;
};

TEST_F(DialUpTest, WithoutPppdTheListIsEmptyAndDiallingFailsWithItsText)
{
    StandInPpp machine(dir_.sub("ppp"));
    emailarchive::PppPaths paths = machine.paths();
    // Only the program is missing; the folder of peers is still filled. An empty list therefore
    // comes from the absent pppd and not from an empty phone book.
    paths.pppd = dir_.path() + "no/pppd";
    emailarchive::PppDialUp none(paths);
    emailarchive::HRasDial ras = dial(none);
    EXPECT_TRUE(ras.GetEntries().empty());
    ras.SetEntry("Firma", "anwahl", "dialgeheim");
    EXPECT_FALSE(ras.SetConnected(true));
    EXPECT_EQ(ras.ErrorText(), "[hras_failloadrasapi]");
    EXPECT_FALSE(ras.IsConnected());
    // The digit in front is the log level handed over with the text, so the check covers the level
    // as well as the words.
    EXPECT_TRUE(services_->logHas("2 HRasDial::LoadRasAPI32 - failed to load RasApi32.DLL"));
    EXPECT_TRUE(services_->logHas("2 HRasDial::SetConnected (true) - connection failed"));
    // Hanging up a line never dialled asks nothing of the platform.
    EXPECT_TRUE(ras.SetConnected(false));
    // The password was set before the failed dial, so this covers the error path, where values are
    // easily logged by accident.
    EXPECT_FALSE(services_->logHas("dialgeheim"));
}

TEST_F(DialUpTest, ThePppPeersAreThePhoneBookAndADialBringsUpTheirInterface)
{
    StandInPpp machine(dir_.sub("ppp"));
    emailarchive::PppDialUp ppp(machine.paths());
    emailarchive::HRasDial ras = dial(ppp);
    // Five peer files exist and three are listed: ".versteckt" and "firma~" are left out.
    EXPECT_EQ(ras.GetEntries(), (std::vector<std::string>{"besetzt", "firma", "provider"}));
    EXPECT_TRUE(ppp.InterfacesUp().empty());

    // The space in the password would split it into two words if it ever passed through a shell
    // unquoted; it has to arrive as one unchanged value.
    ras.SetEntry("firma", "anwahl", "dial geheim");
    ASSERT_TRUE(ras.SetConnected(true)) << ras.ErrorText();
    // The recording has one argument per line, so this fixes their number and order as well.
    // "updetach" lets pppd go to the background once the link is up, which ends the wait of the
    // caller. "passwordfd 0" names descriptor 0, standard input, as the source of the password,
    // which keeps it out of the process list.
    EXPECT_EQ(machine.read("pppd.args"),
              "call\nfirma\nupdetach\nuser\nanwahl\nplugin\npasswordfd.so\npasswordfd\n0\n");
    // The comparison is exact, so a line break added after the password would fail here.
    EXPECT_EQ(machine.read("pppd.stdin"), "dial geheim") << "the password only on standard input";
    EXPECT_EQ(ppp.InterfacesUp(), std::set<std::string>{"ppp0"});
    ASSERT_TRUE(ras.SetConnected(false));
    // poff gets the name of the peer, so that it ends this connection and not whichever pppd
    // happens to run.
    EXPECT_EQ(machine.read("poff.args"), "firma\n");
    EXPECT_TRUE(ppp.InterfacesUp().empty());
    EXPECT_TRUE(hangUpReports.empty());

    // A failed hang-up is reported with poff's words.
    ASSERT_TRUE(ras.SetConnected(true));
    machine.make("poff.fails");
    EXPECT_TRUE(ras.SetConnected(false));
    EXPECT_EQ(hangUpReports, std::vector<std::string>{"No pppd is running."});
    EXPECT_FALSE(services_->logHas("dial geheim"));
}

TEST_F(DialUpTest, APppDialFailsWithPppdsWordsAndANameOutsideThePhoneBookIsNotDialled)
{
    StandInPpp machine(dir_.sub("ppp"));
    emailarchive::PppDialUp ppp(machine.paths());
    emailarchive::HRasDial ras = dial(ppp);
    ras.SetEntry("besetzt", "anwahl", "geheim");
    EXPECT_FALSE(ras.SetConnected(true));
    EXPECT_EQ(ras.ErrorText(), "Connect script failed");
    EXPECT_FALSE(ras.IsConnected());
    EXPECT_TRUE(ppp.InterfacesUp().empty());
    // The first three names lead to files that exist, "../peers/firma" even to a valid peer by a
    // detour, so checking for the file alone would let them pass. "fremd" has no file at all.
    for (const char* name : {"../peers/firma", ".versteckt", "firma~", "fremd"}) {
        // The dial of "besetzt" above did reach pppd and left its arguments behind. Without the
        // removal, the check that no such file exists would fail at the first name. Removing a
        // file that is not there is no error.
        std::filesystem::remove(dir_.sub("ppp") + "pppd.args");
        ras.SetEntry(name, "anwahl", "geheim");
        EXPECT_FALSE(ras.SetConnected(true)) << name;
        EXPECT_NE(ras.ErrorText().find("No dial-up entry"), std::string::npos) << ras.ErrorText();
        EXPECT_FALSE(machine.exists("pppd.args")) << name << " reached pppd";
    }
}

// The lines the stand-in pppd writes on its pipe, one at a time. The wait is bounded only against
// a hang; an empty line means the writer went away without one.
class EventPipe {
public:
    // Has to be built after the folder exists and before the dial starts. The script opens the
    // pipe for writing, which blocks until a reader is there, and without the pipe it would create
    // an ordinary file of that name.
    explicit EventPipe(const std::string& path)
    {
        ::mkfifo(path.c_str(), 0600);
        // Non-blocking, because opening a pipe for reading would otherwise wait for a writer that
        // starts only later. Close-on-exec keeps the started pppd from inheriting the reading end.
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    ~EventPipe() { ::close(fd_); }
    // Returns the first complete line and keeps the rest for the next call. If one read brings
    // "ready\nTERM\n", this call returns "ready" and the next returns "TERM" without touching the
    // pipe.
    std::string next()
    {
        // Real time, not the manual clock of the test: the script is a real process and needs real
        // time to start.
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (buffer_.find('\n') == std::string::npos && std::chrono::steady_clock::now() < bound) {
            // Each wait lasts at most a second, so the loop gets back to its bound even when
            // nothing is written.
            pollfd wait{fd_, POLLIN, 0};
            ::poll(&wait, 1, 1000);
            char bytes[64];
            // Zero bytes alone do not mean the end: a read also gives zero while no writer has
            // opened the pipe yet. Only together with a hang-up reported by poll has a writer been
            // there and gone. A negative result means there is nothing to read at the moment, and
            // the loop goes on.
            const ssize_t n = ::read(fd_, bytes, sizeof bytes);
            if (n > 0)
                buffer_.append(bytes, static_cast<std::size_t>(n));
            else if (n == 0 && (wait.revents & POLLHUP) != 0)
                break;
        }
        // Looked up again because the loop can also end by its bound or by the hang-up. A
        // remainder without a line break is then not returned as a line.
        const std::size_t end = buffer_.find('\n');
        if (end == std::string::npos)
            return {};
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
    }

private:
    int fd_ = -1;
    std::string buffer_;
};

// A dial that is cancelled or takes too long is ended as poff ends pppd: SIGTERM, so pppd can
// hang up and remove its lock file; only a pppd that stays after the end time-out is killed.
TEST_F(DialUpTest, AnEndedDialAsksPppdToEndAndForcesItOnlyWhenItStays)
{
    // Two ways to end a dial, crossed with two kinds of peer, give four cases. They differ only in
    // which event starts the end and in whether SIGTERM is enough.
    struct Case {
        const char* peer;
        bool cancelled;  // else the dial time-out runs out
        bool stays;
    };
    const std::vector<Case> cases = {
        {"langsam", true, false}, {"stur", true, true}, {"langsam", false, false}, {"stur", false, true}};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.peer) + (c.cancelled ? " cancelled" : " timed out"));
        // A new folder for each case, as the script appends to "pppd.signals"; a shared one would
        // add up the signals of all cases.
        StandInPpp machine(dir_.sub("ppp" + std::to_string(++run)));
        // The peer needs its file, or the name would be refused as unknown before pppd is started.
        machine.make(std::string("peers/") + c.peer);
        emailarchive::PppPaths paths = machine.paths();
        // Both times pass only on the manual clock, so the minute and the ten seconds cost no real
        // waiting.
        paths.dialTimeoutMs = 60000;
        paths.endTimeoutMs = 10000;
        wintest::ManualClock clock;
        emailarchive::PppDialUp ppp(paths, clock);
        net::CancelToken cancel;
        EventPipe events(dir_.sub("ppp" + std::to_string(run)) + "events");
        std::string error;
        // Starts as true, so the false expected below can only come from the return value of Dial.
        bool dialled = true;
        // Dial blocks until pppd has ended, so it needs a thread of its own while the test plays
        // the user and the clock. The thread writes "dialled" and "error", which may therefore be
        // read only after the join.
        std::thread dialling([&] { dialled = ppp.Dial(c.peer, "anwahl", "geheim", &cancel, error); });
        // The script reports ready after it has set its trap. A signal sent earlier would end the
        // shell by default, and no TERM would be recorded.
        EXPECT_EQ(events.next(), "ready");
        if (c.cancelled)
            cancel.Cancel();
        else
            clock.Advance(std::chrono::milliseconds(paths.dialTimeoutMs));
        EXPECT_EQ(events.next(), "TERM");
        // A pppd that stays is killed once the end time-out has run out, not before.
        if (c.stays)
            clock.Advance(std::chrono::milliseconds(paths.endTimeoutMs));
        // For "langsam" the clock was not moved after the signal, so returning here shows that a
        // pppd which obeys is not waited for until the end time-out.
        dialling.join();
        EXPECT_FALSE(dialled);
        EXPECT_EQ(error.starts_with(c.cancelled ? "The dial was cancelled" : "pppd did not end within"), true) << error;
        // Exactly one SIGTERM, even for the peer that stays: the kill that ends it cannot be
        // trapped and leaves no line.
        EXPECT_EQ(machine.read("pppd.signals"), "TERM\n");
    }
}

TEST_F(DialUpTest, EntriesUpToTheLimitAreListedAndMoreGiveAnEmptyList)
{
    // The limit itself is still allowed and one more is not. The count over the limit has to come
    // last, because the log is not cleared between the rounds and its message would be found in
    // every later one.
    for (const std::size_t count : {std::size_t{0}, std::size_t{3}, emailarchive::HRasDial::kMaxEntries,
                                    emailarchive::HRasDial::kMaxEntries + 1}) {
        SCOPED_TRACE(count);
        ScriptedDialUp backend;
        for (std::size_t i = 0; i < count; ++i)
            backend.entries.push_back("Eintrag " + std::to_string(i));
        emailarchive::HRasDial ras = dial(backend);
        const bool tooMany = count > emailarchive::HRasDial::kMaxEntries;
        // Too many entries give no list at all, not one cut off at the limit.
        EXPECT_EQ(ras.GetEntries(), tooMany ? std::vector<std::string>{} : backend.entries);
        EXPECT_EQ(services_->logHas("1 HRasDial::GetRasConnections - no support for systems with > 100 connections"),
                  tooMany);
    }
}

TEST_F(DialUpTest, AValueLongerThanTheDialTakesIsRefusedWithoutDialling)
{
    // One character over the limit and exactly the limit. Each of the three values is tried too
    // long by itself, so a missing check on any one of them shows up; the last case proves that
    // the limit itself still dials.
    const std::string tooLong(emailarchive::HRasDial::kMaxValueLength + 1, 'x');
    const std::string fits(emailarchive::HRasDial::kMaxValueLength, 'y');
    struct Case {
        std::string entry, user, password;
        bool dials;
    } cases[] = {{tooLong, "u", "p", false}, {"e", tooLong, "p", false}, {"e", "u", tooLong, false}, {fits, fits, fits, true}};
    for (const Case& c : cases) {
        // A new backend for each case, so its call list counts the dials of this case alone.
        ScriptedDialUp backend;
        emailarchive::HRasDial ras = dial(backend);
        ras.SetEntry(c.entry, c.user, c.password);
        EXPECT_EQ(ras.SetConnected(true), c.dials);
        EXPECT_EQ(backend.Calls().size(), c.dials ? 1u : 0u);
        if (!c.dials) {
            EXPECT_EQ(ras.ErrorText(), "[hras_valuetoolong]");
        }
    }
    // A refused value must not show up in the log either, as the overlong one may be the password.
    EXPECT_FALSE(services_->logHas(tooLong));
}

TEST_F(DialUpTest, AFailedHangUpStillEndsTheConnectionAndIsReported)
{
    ScriptedDialUp backend;
    backend.hangUpSucceeds = false;
    emailarchive::HRasDial ras = dial(backend);
    ras.SetEntry("Firma", "anwahl", "dialgeheim");
    ASSERT_TRUE(ras.SetConnected(true));
    // A second request while connected succeeds without dialling: the call list below holds a
    // single dial.
    EXPECT_TRUE(ras.SetConnected(true)) << "already connected";
    // The return value tells that the connection counts as ended, not that the hang-up worked.
    // Keeping it open after a failure would make the next request to connect return at once
    // without dialling.
    EXPECT_TRUE(ras.SetConnected(false));
    EXPECT_FALSE(ras.IsConnected());
    EXPECT_EQ(hangUpReports, std::vector<std::string>{backend.hangUpError});
    EXPECT_EQ(backend.Calls(), (std::vector<std::string>{"dial Firma anwahl", "hangup"}));
    EXPECT_TRUE(services_->logHas("2 HRasDial::SetConnected (false) - hangup failed: " + backend.hangUpError));
    EXPECT_TRUE(services_->logHas("4 HRasDial::SetConnected (true) - connected to Firma - OK"));
}

// Runs of the download over the scripted dial-up service against a scripted POP3 server.
class FakePop3DialUpRun : public EmailStoreTest {
protected:
    void SetUp() override
    {
        // The base class comes first, as the services used by the download come from it.
        EmailStoreTest::SetUp();
        ASSERT_EQ(win::regCreateKey(win::Hive::LocalMachine, key_.path()), win::RegStatus::Ok);
        // The handler uses server_ although it is still being assigned here; it runs only when a
        // client connects, which no test does before the set-up is done.
        server_ = std::make_unique<pop3test::FakePop3Server>(
            [this](pop3test::Session& s, int) { pop3test::ServeMailbox(s, *server_, box_, boxLock_); });
        // These settings make a run dial: archiving on, the existing network off, a connection
        // named. The password of the dial-up is left out, so each test that checks it sets it
        // itself.
        for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
                 {"EmailArchive_Activated", "1"},
                 {"EmailArchive_UseExistingNetwork", "0"},
                 {"EmailArchive_RASConnection", "Firma"},
                 {"EmailArchive_RASUsername", "anwahl"},
                 {"EmailArchive_POP3Username", "archiv"},
                 {"EmailArchive_POP3Password", "geheim"},
                 {"EmailArchive_POP3Server", "127.0.0.1"},
                 {"EmailArchive_POP3Port", std::to_string(server_->port())},
                 {"EmailArchive_SenderCount", "1"},
                 {"EmailArchive_SenderAddress_00", "kunde@x.de"}})
            key_.setText(name, value);
        // Tags are returned unchanged, so the expected status lines are the tags themselves,
        // followed by a space and any detail.
        hooks_.uiText = [](const std::string& tag) { return tag; };
        hooks_.windowCaption = [] { return std::string("Hauptfenster"); };
        // The lock is needed because the download runs on a thread of its own and may report from
        // there.
        hooks_.postMessage = [this](const std::string& caption, const std::string& text) {
            std::lock_guard lock(mutex_);
            boxes_.push_back(caption + ": " + text);
        };
        hooks_.dialUp = &backend_;
    }
    void TearDown() override
    {
        // Stops the server while the mailbox and its lock, which its sessions use, still exist.
        server_.reset();
        EmailStoreTest::TearDown();
    }

    win::RegistryKey key_{win::Hive::LocalMachine, "Software\\RUR\\rur.rorov"};
    pop3test::Mailbox box_;
    // Two separate locks: boxLock_ guards the mailbox shared with the server sessions, mutex_
    // guards the collected message boxes.
    std::mutex boxLock_, mutex_;
    std::unique_ptr<pop3test::FakePop3Server> server_;
    ScriptedDialUp backend_;
    emailarchive::DownloadHooks hooks_;
    std::vector<std::string> boxes_;
};

TEST_F(FakePop3DialUpRun, DialsOnlyWithoutTheExistingNetworkAndReportsEachOutcome)
{
    struct Case {
        const char* name;
        bool existingNetwork, dialSucceeds, hangUpSucceeds;
        std::vector<std::string> calls;
        std::string line;  // a status line the run must show
        int status;
        std::vector<std::string> boxes;
    };
    // In the first case the dial would succeed if it were asked; the empty call list shows that it
    // is not. A failed hang-up leaves the status at OK, since the mails were already fetched, and
    // is the only outcome that posts a box.
    const Case cases[] = {
        {"existing network", true, true, true, {}, "emaildownload_openbox emaildownload_nomails",
         emailarchive::kStatusOk, {}},
        {"dialled and hung up", false, true, true, {"dial Firma anwahl", "hangup"}, "emaildownload_msg_hangup",
         emailarchive::kStatusOk, {}},
        {"dial fails", false, false, true, {"dial Firma anwahl"},
         "emaildownload_msg_dialfailed " + backend_.dialError, emailarchive::kStatusFailed, {}},
        {"hang-up fails", false, true, false, {"dial Firma anwahl", "hangup"},
         "emaildownload_msg_hangupfailed " + backend_.hangUpError, emailarchive::kStatusOk,
         {"Hauptfenster: hras_hangupmanual"}},
    };
    ASSERT_EQ(key_.setText("EmailArchive_RASPassword", "dialgeheim"), win::RegStatus::Ok);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A local backend for each run starts with an empty call list. The expected texts come
        // from the member backend_, which works because both carry the same default error texts.
        ScriptedDialUp backend;
        backend.dialSucceeds = c.dialSucceeds;
        backend.hangUpSucceeds = c.hangUpSucceeds;
        hooks_.dialUp = &backend;
        boxes_.clear();
        key_.setText("EmailArchive_UseExistingNetwork", c.existingNetwork ? "1" : "0");
        // The server keeps its commands over all runs, so only the growth during this run tells
        // whether it was reached.
        const std::size_t commandsBefore = server_->commands().size();
        emailarchive::EmailDownload download(*services_, hooks_);
        const std::vector<std::string> lines = emailtest::RunToEnd(download);
        EXPECT_EQ(backend.Calls(), c.calls);
        EXPECT_TRUE(emailtest::HasLine(lines, c.line)) << c.line;
        EXPECT_EQ(download.GetStatus(), c.status);
        EXPECT_EQ(boxes_, c.boxes);
        // A failed dial never reaches the server.
        EXPECT_EQ(server_->commands().size() > commandsBefore, c.dialSucceeds);
        // Without a call there is no password to compare. Otherwise exactly one must have been
        // handed over, the one from the registry.
        if (!c.calls.empty()) {
            EXPECT_EQ(backend.Passwords(), std::vector<std::string>{"dialgeheim"});
        }
    }
    EXPECT_TRUE(services_->logHas("2 HRasDial::SetConnected (false) - hangup failed: " + backend_.hangUpError));
    EXPECT_TRUE(services_->logHas("2 HRasDial::SetConnected (true) - connection failed: " + backend_.dialError));
    EXPECT_FALSE(services_->logHas("dialgeheim"));
}

TEST_F(FakePop3DialUpRun, AFailedPppDialShowsPppdsWordsInTheStatusLines)
{
    StandInPpp machine(dir_.sub("ppp"));
    emailarchive::PppDialUp ppp(machine.paths());
    hooks_.dialUp = &ppp;
    key_.setText("EmailArchive_RASConnection", "besetzt");
    ASSERT_EQ(key_.setText("EmailArchive_RASPassword", "dialgeheim"), win::RegStatus::Ok);
    emailarchive::EmailDownload download(*services_, hooks_);
    const std::vector<std::string> lines = emailtest::RunToEnd(download);
    EXPECT_TRUE(emailtest::HasLine(lines, "emaildownload_msg_dialfailed Connect script failed"));
    EXPECT_EQ(download.GetStatus(), emailarchive::kStatusFailed);
    EXPECT_TRUE(server_->commands().empty());
    EXPECT_EQ(machine.read("pppd.stdin"), "dialgeheim");
}

TEST_F(FakePop3DialUpRun, AStopWithATimeOutEndsASlowDialWithoutKillingTheThread)
{
    backend_.slowDial = true;
    backend_.dialSucceeds = false;
    emailarchive::EmailDownload download(*services_, hooks_);
    ASSERT_TRUE(download.Start(false));
    // Without this wait the stop could come before the dial has begun, and the test would no
    // longer cover a stop in the middle of one.
    ASSERT_TRUE(backend_.WaitDialling());
    EXPECT_TRUE(download.Stop(std::chrono::milliseconds(1000)));
    EXPECT_FALSE(download.IsRunning());
    EXPECT_EQ(download.GetStatus(), emailarchive::kStatusFailed);
    // A dial that never connected has nothing to hang up, so the call list ends with the dial.
    EXPECT_EQ(backend_.Calls(), std::vector<std::string>{"dial Firma anwahl"});
    EXPECT_TRUE(server_->commands().empty());
    // The log line shows that the thread came to its own end and was joined within the time-out.
    EXPECT_TRUE(services_->logHas("thread ended and waited for"));
}

}  // namespace
