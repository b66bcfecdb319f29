// Hostile input through the whole import: a thousand mutated copies each of a mail file and an
// Outlook message, and a mail nested a hundred thousand multiparts deep, each imported or
// refused with a log line or box, never a crash or hang; afterwards every stored mail is whole,
// nothing lies outside the attachment folder's mail folders and nothing remains in download/.
#include "email/archive/email_download.h"
#include "email/msgfile/tests/msg_fixture.h"
#include "email/store/tests/email_store_fixture.h"

#include <random>
#include <set>

using emailtest::EmailStoreTest;

namespace {

// Each test writes a damaged or extreme file under mutated/ and loads it through one
// EmailDownload. The two mutation tests keep that object for a thousand rounds, so whatever a
// refused file leaves behind meets the next one. Random damage comes from mutate, importOrRefuse
// accepts either result but wants a trace of a refusal, and expectNothingHalf checks database and
// folders once at the end. The refusal check compares counts of log lines and of boxes, and boxes
// are counted through the hook set in SetUp, so the hooks must be filled before a test builds its
// download.
std::string fixture(const std::string& name) { return std::string(RUR_SOURCE_DIR) + "email/mime/tests/data/" + name; }

// One random change of the kind that breaks parsers: bytes flipped, a range cut out or doubled,
// the end cut off, or a structural token put in.
std::string mutate(std::string text, std::mt19937& random)
{
    // Gives an index from 0 to size - 1, and 0 for size 0, where size - 1 would wrap round to the
    // largest size_t.
    auto at = [&](std::size_t size) { return std::uniform_int_distribution<std::size_t>(0, size ? size - 1 : 0)(random); };
    // The tokens with a zero byte or a repeated byte are built by count; a plain literal "\0"
    // would turn into an empty string.
    static const std::string tokens[] = {"\r\n--outer\r\n", "\r\n--inner--\r\n", "Content-Type: multipart/mixed; boundary=\"\"\r\n",
                                         "=?utf-8?B?", "=?x?Q?=FF", std::string(1, '\0'), "\r\n\r\n", "filename*0*=''%",
                                         "Content-Transfer-Encoding: base64\r\n", std::string(4, '\xFF')};
    const int changes = 1 + static_cast<int>(at(4));
    // Makes one to four changes, each on the result of the one before. A cut at position 0 empties
    // the text and ends the loop, as at(text.size()) would then name a byte that isn't there.
    for (int i = 0; i < changes && !text.empty(); ++i) {
        const std::size_t from = at(text.size());
        // One to 64 bytes, clipped to what is left: in a text of 100 bytes with from at 90, at
        // most 10. This keeps from + k inside the text in the overwriting case.
        const std::size_t length = std::min<std::size_t>(text.size() - from, 1 + at(64));
        switch (at(5)) {
        case 0:
            for (std::size_t k = 0; k < length && k < 8; ++k)
                text[from + k] = static_cast<char>(random());
            break;
        case 1:
            text.erase(from, length);
            break;
        case 2:
            text.insert(from, text.substr(from, length));
            break;
        case 3:
            // Keeps only the bytes before from, so the cut can fall inside a header, a boundary
            // line or a base64 block.
            text.resize(from);
            break;
        default:
            text.insert(from, tokens[at(std::size(tokens))]);
            break;
        }
    }
    return text;
}

class HostileInputTest : public EmailStoreTest {
protected:
    void SetUp() override
    {
        EmailStoreTest::SetUp();
        storeAttachmentsIn(attachmentFolder_);
        // Counts the boxes instead of showing them; importOrRefuse needs only to know that one
        // appeared.
        hooks_.showMessage = [this](const std::string&, const std::string&) { ++boxes_; };
    }

    // Imports the file; a refused file must have said why.
    void importOrRefuse(emailarchive::EmailDownload& download, const std::string& path)
    {
        // Both counts are taken before the import, since log and boxes_ keep growing over all
        // rounds and only a rise during this call proves that this file was explained.
        const std::size_t linesBefore = logCount();
        const int boxesBefore = boxes_;
        if (!download.LoadFromFile({path})) {
            EXPECT_TRUE(logCount() > linesBefore || boxes_ > boxesBefore) << "refused silently: " << path;
        }
    }

    std::size_t logCount()
    {
        std::lock_guard lock(services_->logLock);
        return services_->log.size();
    }

    // Every stored mail is whole; only mail folders of stored mails lie in the attachment folder.
    void expectNothingHalf(const emailarchive::EmailDownload& download)
    {
        // Counts address links whose mail or address row is missing, which a save broken off
        // between its inserts would leave.
        EXPECT_EQ(rows("select count(*) from EmailAdrRel where EmailID not in (select emailid from email) or EmailAdrID "
                       "not in (select EmailAdrID from EmailAdr)"),
                  std::vector<std::string>{"0"});
        const std::vector<std::string> ids = rows("select emailid from email");
        for (const auto& entry : std::filesystem::directory_iterator(attachmentFolder_)) {
            // is_directory follows symbolic links, so a link to a folder has to be ruled out
            // separately. A .saving- record left in the attachment folder fails here too, being a
            // plain file.
            EXPECT_TRUE(entry.is_directory() && !entry.is_symlink()) << entry.path();
            // A mail's folder is named after its emailid in decimal, so a folder without a
            // matching row belongs to a mail that was never stored.
            EXPECT_NE(std::find(ids.begin(), ids.end(), entry.path().filename().string()), ids.end()) << entry.path();
            for (const auto& file : std::filesystem::directory_iterator(entry.path()))
                EXPECT_TRUE(file.is_regular_file()) << file.path();
        }
        std::error_code error;
        // A download folder that was never made is as good as an empty one; is_empty is asked only
        // when it exists.
        EXPECT_TRUE(!std::filesystem::exists(download.DownloadFolder(), error) ||
                    std::filesystem::is_empty(download.DownloadFolder(), error));
        std::set<std::string> top;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
            top.insert(entry.path().filename().string());
        // The comparison is exact, so one stray name fails it. From attachments/<id>/, the name
        // ../../x.pdf would lead to x.pdf in this directory. Each test must create mutated/
        // itself, or the set is one short.
        EXPECT_EQ(top, (std::set<std::string>{"attachments", "mutated", "program", "registry", "runtime"}));
    }

    emailarchive::DownloadHooks hooks_;
    int boxes_ = 0;
};

TEST_F(HostileInputTest, MutatedMailFilesImportOrFailWithAReason)
{
    // The fixed seed repeats the same damage on every run with the same standard library, so a
    // failing round can be reproduced.
    std::mt19937 random(20240305);
    const std::string original = emailtest::readFile(fixture("multipart.eml")) + emailtest::readFile(fixture("hostile_names.eml"));
    std::filesystem::create_directories(dir_.path() + "mutated");
    const std::string path = dir_.path() + "mutated/mail.eml";
    emailarchive::EmailDownload download(*services_, hooks_);
    int stored = 0;
    for (int i = 0; i < 1000; ++i) {
        std::string text = mutate(original, random);
        const std::size_t id = text.find("<m1@x.de>");
        if (id != std::string::npos)
            text.replace(id, 9, "<m1-" + std::to_string(i) + "@x.de>");
        emailtest::writeFile(path, text);
        const std::string before = rows("select count(*) from email").at(0);
        importOrRefuse(download, path);
        stored += rows("select count(*) from email").at(0) != before;
    }
    // Guards the test itself: if nearly every copy were refused early, the checks on stored mails
    // would prove little.
    EXPECT_GT(stored, 100);
    expectNothingHalf(download);
}

TEST_F(HostileInputTest, MutatedOutlookMessagesImportOrFailWithAReason)
{
    msgtest::MsgFixture message;
    message.strings = {{0x0037, "Angebot"}, {0x0C1F, "kunde@firma.de"}, {0x0E04, "archiv@x.de"}, {0x1000, "Text\r\n"}};
    message.html = std::string("<p>Text</p>");
    message.creationFileTime = 133541226150000000ull;
    // Names that climb out of the folder, name the parent folder itself or are missing, so that
    // copies with their names intact also try the choice of file name.
    message.attachments = {{"../../x.pdf", "", std::string(3000, 'p'), false}, {"..", "", "zwei", false},
                           {"", "", "ohne", false}};
    std::filesystem::create_directories(dir_.path() + "mutated");
    const std::string path = dir_.path() + "mutated/nachricht.msg";
    ASSERT_TRUE(msgtest::WriteMsgFixture(path, message));
    // Read back once, so every round damages the intact file and the damage doesn't pile up.
    const std::string original = emailtest::readFile(path);
    std::mt19937 random(1601);
    emailarchive::EmailDownload download(*services_, hooks_);
    for (int i = 0; i < 1000; ++i) {
        std::string bytes = original;
        // Mostly bytes flipped in place, so the compound file's structure is hit, not only its end.
        const int flips = 1 + static_cast<int>(random() % 16);
        for (int k = 0; k < flips; ++k)
            bytes[random() % bytes.size()] = static_cast<char>(random());
        // Every tenth copy, a hundred in all, also gets changes that can move or cut bytes, which
        // shifts everything behind them.
        if (i % 10 == 0)
            bytes = mutate(std::move(bytes), random);
        emailtest::writeFile(path, bytes);
        importOrRefuse(download, path);
    }
    expectNothingHalf(download);
}

TEST_F(HostileInputTest, AMailNestedAHundredThousandMultipartsDeepEndsInTime)
{
    std::string mail = "From: tief@x.de\r\nMessage-ID: <tief@x.de>\r\nMIME-Version: 1.0\r\n";
    constexpr int kDepth = 100000;
    // Each level's header stands in the body of the level above, right after that level's opening
    // boundary. A parser calling itself once per level would need a hundred thousand nested calls,
    // and one rescanning the rest at each level would read the roughly 7 MB over and over.
    for (int i = 0; i < kDepth; ++i)
        mail += "Content-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\r\n\r\n--b" + std::to_string(i) + "\r\n";
    mail += "Content-Type: text/plain\r\n\r\ninnen\r\n";
    // Closes from the innermost level outwards, so the boundaries nest properly and depth is the
    // only unusual thing about the mail.
    for (int i = kDepth - 1; i >= 0; --i)
        mail += "--b" + std::to_string(i) + "--\r\n";
    std::filesystem::create_directories(dir_.path() + "mutated");
    emailtest::writeFile(dir_.path() + "mutated/tief.eml", mail);
    emailarchive::EmailDownload download(*services_, hooks_);
    importOrRefuse(download, dir_.path() + "mutated/tief.eml");
    expectNothingHalf(download);
}

}  // namespace
