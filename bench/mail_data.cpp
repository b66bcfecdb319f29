// The generated mail archive: subjects and texts from short German and English lists, dates
// spread over five years, each mail with its sender, recipient and sometimes copy recipients.
#include "bench/mail_data.h"

#include "bench/sqlite_insert.h"

#include <cstdio>
#include <random>
#include <vector>

namespace benchdata {

namespace {

// Fills the mail tables of a SQLite database with rows drawn from a seeded random engine. The
// steps run in a fixed order: header fields, address rows for the busy and the shared address,
// strangers, then the mails, which link to the address ids gathered before. A step that fails
// stops the rest and hands its reason up through the error string, and one transaction spans the
// whole run.
const std::vector<const char*> kSubjects = {
    "Angebot Nr. 4711", "Re: Liefertermin", "Rechnung März", "Einladung zur Messe", "AW: Reklamation",
    "Quotation for spare parts", "Re: Meeting next week", "Invoice overdue", "Order confirmation",
    "Fwd: Price list 2024", "Wartungsvertrag", "Newsletter",
};
// The number of entries in both lists sets the range of the draws in mails(), so adding one
// changes the generated data even with an unchanged seed.
const std::vector<const char*> kTexts = {
    "Sehr geehrte Damen und Herren,\r\nanbei das gewünschte Angebot.\r\nMit freundlichen Grüßen",
    "Hallo,\r\nder Liefertermin verschiebt sich um eine Woche.\r\nGruß",
    "Dear Sir or Madam,\r\nplease find our quotation attached.\r\nKind regards",
    "Hi,\r\ncan we meet on Tuesday at ten?\r\nBest",
};

// Numbers mail addresses and mails itself, both from 1, without looking at ids the tables already
// hold. The address lists start empty and are filled once, so an object is good for one run.
class MailGenerator {
public:
    MailGenerator(sqlite3* db, const MailArchiveOptions& options) : db_(db), options_(options), random_(options.seed) {}

    bool run(std::string& error)
    {
        // The order decides the address ids: with 50 busy and 3 shared persons, the busy ones get
        // 1 to 50, the shared ones 51 to 53, and the strangers start at 54.
        if (!headerFields(error) || !addressesOf(options_.busyAddress, busy_, error) ||
            !addressesOf(options_.sharedAddress, shared_, error) || !strangers(error))
            return false;
        return mails(error);
    }

private:
    struct Address {
        std::int64_t id;
        std::string text;
    };

    // Both bounds are included, so a draw of an index passes size - 1, and low must not be above
    // high. Each call advances random_, so an extra draw shifts the ones after it.
    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    bool headerFields(std::string& error)
    {
        Insert field(db_, "INSERT INTO EmailHeaderField (EmailHeaderFieldID, HeaderField) VALUES (?, ?)");
        return field.bind(1, kFromField).bind(2, std::string("FROM")).run(error) &&
               field.bind(1, kToField).bind(2, std::string("TO")).run(error) &&
               field.bind(1, kCcField).bind(2, std::string("CC")).run(error);
    }

    // The id moves on only after the insert has succeeded, so the ids stay without gaps. The row
    // holds the text in lower case, the list keeps it as given.
    bool add(const std::string& text, std::vector<Address>& to, std::string& error)
    {
        if (!address_.bind(1, nextAddress_).bind(2, text).run(error))
            return false;
        to.push_back({nextAddress_++, text});
        return true;
    }

    // The EmailAdr rows of the persons of one address.
    bool addressesOf(int addressId, std::vector<Address>& to, std::string& error)
    {
        // 0 leaves the list empty and still succeeds; mails() then skips that group. Another id
        // without a usable mail address is an error.
        if (addressId == 0)
            return true;
        sqlite3_stmt* persons = nullptr;
        // A NULL EMAIL does not pass the comparison with '' either, so the loop below gets rows
        // with a text.
        if (sqlite3_prepare_v2(db_, "SELECT EMAIL FROM PERSON WHERE ADDRESSID = ? AND EMAIL <> '' ORDER BY PERSONID",
                               -1, &persons, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            return false;
        }
        sqlite3_bind_int(persons, 1, addressId);
        // Copied because SQLite's text pointers end with the next step or finalize; this way the
        // query is also closed before the inserts start.
        std::vector<std::string> texts;
        while (sqlite3_step(persons) == SQLITE_ROW)
            texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(persons, 0)));
        sqlite3_finalize(persons);
        for (const std::string& text : texts)
            if (!add(text, to, error))
                return false;
        if (to.empty())
            error = "address " + std::to_string(addressId) + " has no person with a mail address";
        return !to.empty();
    }

    bool strangers(std::string& error)
    {
        // The strangers spread over 37 domains: number 40 becomes contact40@mail-3.example.com.
        for (int s = 0; s < options_.strangers; ++s)
            if (!add("contact" + std::to_string(s) + "@mail-" + std::to_string(s % 37) + ".example.com", others_, error))
                return false;
        if (others_.empty())
            error = "a mail archive needs strangers";
        return !others_.empty();
    }

    bool mails(std::string& error)
    {
        Insert mail(db_, "INSERT INTO email (emailid, createdate, text_ascii, text_html, messageid, subject) "
                         "VALUES (?, ?, ?, '', ?, ?)");
        Insert relation(db_, "INSERT INTO EmailAdrRel (EmailID, EmailAdrID, EmailHeaderFieldID) VALUES (?, ?, ?)");
        for (int m = 1; m <= options_.mails; ++m) {
            char date[32];
            // Days stop at 28 so that each month has them. The zero-padded fields make the text
            // order the same as the time order, and the 23 characters fit the buffer.
            std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:%02d.000", 2020 + number(0, 4), number(1, 12),
                          number(1, 28), number(7, 19), number(0, 59), number(0, 59));
            const std::string subject = kSubjects[static_cast<std::size_t>(number(0, static_cast<int>(kSubjects.size()) - 1))];
            const std::string text = kTexts[static_cast<std::size_t>(number(0, static_cast<int>(kTexts.size()) - 1))];
            if (!mail.bind(1, m).bind(2, std::string(date)).bind(3, text)
                     .bind(4, "<" + std::to_string(m) + "@bench.example>").bind(5, subject).run(error))
                return false;
            // strangers() has refused an empty list, so the upper bound of this draw is at least
            // 0.
            const Address& stranger = others_[static_cast<std::size_t>(number(0, static_cast<int>(others_.size()) - 1))];
            // Both ends start as the stranger, then a busy person replaces one: the sender of odd
            // mails, the recipient of even ones. With 50 persons, mail 51 goes out from index 1,
            // as mail 1 did.
            std::int64_t from = stranger.id, to = stranger.id;
            if (!busy_.empty()) {
                const Address& own = busy_[static_cast<std::size_t>(m) % busy_.size()];
                (m % 2 ? from : to) = own.id;
            }
            if (!relation.bind(1, m).bind(2, from).bind(3, kFromField).run(error) ||
                !relation.bind(1, m).bind(2, to).bind(3, kToField).run(error))
                return false;
            // The shared persons take turns: with 3 of them, mail 4 has index 1 as its copy
            // recipient.
            if (m <= options_.sharedMails && !shared_.empty() &&
                !relation.bind(1, m).bind(2, shared_[static_cast<std::size_t>(m) % shared_.size()].id).bind(3, kCcField).run(error))
                return false;
            // About one mail in five gets a further copy recipient, who may be the stranger
            // already on the mail.
            if (number(0, 4) == 0) {
                const Address& copy = others_[static_cast<std::size_t>(number(0, static_cast<int>(others_.size()) - 1))];
                if (!relation.bind(1, m).bind(2, copy.id).bind(3, kCcField).run(error))
                    return false;
            }
        }
        return true;
    }

    sqlite3* db_;
    MailArchiveOptions options_;
    std::mt19937 random_;
    // Built from db_ before the constructor's body runs, so db_ has to stay declared above it.
    Insert address_{db_, "INSERT INTO EmailAdr (EmailAdrID, Adresse) VALUES (?, lower(?))"};
    std::int64_t nextAddress_ = 1;
    std::vector<Address> busy_, shared_, others_;
};

}  // namespace

bool GenerateMailArchive(sqlite3* db, const MailArchiveOptions& options, std::string& error)
{
    MailGenerator generator(db, options);
    return RunInTransaction(db, [&generator](std::string& reason) { return generator.run(reason); }, error);
}

}  // namespace benchdata
