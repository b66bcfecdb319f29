// The benchmark data: names, streets and cities drawn from short German and English lists.
#include "bench/search_data.h"

#include "bench/sqlite_insert.h"
#include "data/tools/db_build.h"

#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

namespace benchdata {

namespace {

// Builds the benchmark's SQLite database file and fills it with made-up address data.
// MakeAddressDatabaseFile drives the work: it creates the tables under a temporary name, has a
// Generator insert its rows through GenerateAddressData, collects statistics and renames the
// finished file. The generator writes lookup rows first, then groups and users, then addresses
// with their persons, history and follow-ups, because later rows carry the ids of earlier ones.
// Its random choices come from one seeded engine, so the order of the draws is part of the result.
struct City {
    const char* name;
    // Text, so that the leading zero of "04109" and codes such as "EC1A 1BB" survive.
    const char* zip;
    int country;  // COUNTRYCODE.CCODEID
};

// Countries 1 to 3 get German spellings and the others English ones, so a new city's country id
// also decides its street, phone and company form. With 24 equally likely cities, a search for
// Berlin finds about 417 of 10000 addresses.
const std::vector<City> kCities = {
    {"Berlin", "10115", 1},   {"Hamburg", "20095", 1},   {"München", "80331", 1},    {"Köln", "50667", 1},
    {"Frankfurt am Main", "60311", 1}, {"Stuttgart", "70173", 1}, {"Düsseldorf", "40213", 1}, {"Leipzig", "04109", 1},
    {"Nürnberg", "90402", 1}, {"Bremen", "28195", 1},    {"Wien", "1010", 2},        {"Graz", "8010", 2},
    {"Linz", "4020", 2},      {"Salzburg", "5020", 2},   {"Zürich", "8001", 3},      {"Basel", "4051", 3},
    {"Bern", "3011", 3},      {"London", "EC1A 1BB", 4}, {"Manchester", "M1 1AE", 4}, {"Birmingham", "B1 1AA", 4},
    {"Edinburgh", "EH1 1YZ", 4}, {"New York", "10001", 5}, {"Boston", "02108", 5},   {"Chicago", "60601", 5},
};

// The mix decides how many hits the searches get: six of the 60 names (Müller, Meyer, Meier,
// Mayer, Maier, Miller) match "M*er", about a tenth of the persons, and only Schmidt starts with
// "Schm". Names with an apostrophe are passed as bound values and need no escaping.
const std::vector<const char*> kSurnames = {
    "Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker", "Schulz", "Hoffmann",
    "Schäfer", "Koch", "Bauer", "Richter", "Klein", "Wolf", "Schröder", "Neumann", "Schwarz", "Zimmermann",
    "Braun", "Krüger", "Hofmann", "Hartmann", "Lange", "Meier", "Mayer", "Maier", "Huber", "Gruber",
    "Smith", "Jones", "Taylor", "Brown", "Williams", "Wilson", "Johnson", "Davies", "Robinson", "Wright",
    "Thompson", "Evans", "Walker", "White", "Roberts", "Green", "Hall", "Wood", "Jackson", "Clarke",
    "O'Brien", "O'Connor", "McDonald", "Miller", "Moore", "Baker", "Parker", "Turner", "Hughes", "Edwards",
};

const std::vector<const char*> kFirstNames = {
    "Anna", "Maria", "Ursula", "Monika", "Petra", "Sabine", "Julia", "Katharina", "Stefanie", "Jürgen",
    "Hans", "Klaus", "Peter", "Michael", "Thomas", "Andreas", "Stefan", "Jörg", "Lukas", "Felix",
    "James", "John", "Robert", "David", "William", "Richard", "Mary", "Patricia", "Jennifer", "Elizabeth",
    "Sarah", "Emma", "Olivia", "Oliver", "George", "Harry", "Sophie", "Charlotte", "Jack", "Emily",
};

const std::vector<const char*> kCompanyWords = {
    "Maschinenbau", "Elektrotechnik", "Logistik", "Bau", "Software", "Handel", "Druckerei", "Metallbau",
    "Consulting", "Engineering", "Trading", "Systems", "Solutions", "Holdings", "Foods", "Services",
    "Immobilien", "Versicherungen", "Medizintechnik", "Autohaus", "Textil", "Brauerei", "Bäckerei", "Optik",
};

const std::vector<const char*> kGermanForms = {"GmbH", "AG", "KG", "GmbH & Co. KG", "OHG", "e.K."};
const std::vector<const char*> kEnglishForms = {"Ltd", "Inc.", "plc", "LLC", "& Sons", "Group"};

const std::vector<const char*> kGermanStreets = {
    "Hauptstraße", "Bahnhofstraße", "Gartenstraße", "Schulstraße", "Dorfstraße", "Bergstraße", "Lindenstraße",
    "Kirchweg", "Am Markt", "Goethestraße", "Schillerplatz", "Industriestraße",
};
const std::vector<const char*> kEnglishStreets = {
    "High Street", "Station Road", "Church Lane", "Park Avenue", "Main Street", "Victoria Road", "Mill Lane",
    "King Street", "Queens Road", "Market Square", "Broadway", "Elm Street",
};

const std::vector<const char*> kReportTexts = {
    "Telefonat: Angebot besprochen, Rückruf vereinbart.",
    "Besuch beim Kunden, neue Maschine vorgeführt.",
    "E-Mail mit Preisliste verschickt.",
    "Phone call about the renewal of the contract.",
    "Meeting at the trade fair, interested in our new range.",
    "Sent the quotation by mail.",
};
const std::vector<const char*> kFollowUpTexts = {
    "Angebot nachfassen", "Rückruf", "Termin vereinbaren", "Follow up on the quotation", "Call back",
    "Send brochure",
};

class Generator {
public:
    // The handle is borrowed and stays the caller's to close; the options are copied.
    Generator(sqlite3* db, const GeneratorOptions& options) : db_(db), options_(options), random_(options.seed) {}

    // Stops at the first step that fails and leaves its reason in error. Undoing the rows already
    // written is left to the transaction around the call.
    bool run(std::string& error)
    {
        return lookups(error) && owners(error) && addresses(error);
    }

private:
    // The list must not be empty, since size() - 1 would wrap around to a huge upper bound. Each
    // call advances the shared engine, so adding or removing one pick changes the data generated
    // after it.
    template <class T>
    const T& pick(const std::vector<T>& list) { return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(random_)]; }
    // Both ends are included, so number(0, 4) == 0 holds one time in five. low must not exceed
    // high.
    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // Month and day are both taken from dayOfYear by remainder, which spreads the dates but
    // doesn't follow the calendar: 100 gives month 1 + 4 and day 1 + 16. With 540 minutes in 2024
    // the text is "2024-05-17 09:00:00.000". Days end at 28, so the date exists in each month.
    std::string timestamp(int year, int dayOfYear, int minutes)
    {
        const int month = 1 + (dayOfYear % 12);
        const int day = 1 + (dayOfYear % 28);
        char text[64];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:00.000", year, month, day, (minutes / 60) % 24,
                      minutes % 60);
        return text;
    }

    bool exec(const char* sql, std::string& error)
    {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK)
            return true;
        // SQLite allocates the message, so it is copied before being freed; it can be null, hence
        // the fallback text.
        error = message ? message : "failed";
        sqlite3_free(message);
        return false;
    }

    // The ids must cover what addresses() draws later: address types up to 6, interest groups up
    // to 5, report types 1 to 4, and countries 4 and 5 for the British and American cities.
    bool lookups(std::string& error)
    {
        // The generated lists take the place of the shipped starter set.
        return exec("DELETE FROM ADDRESSTYPE WHERE TYPEID > 0; DELETE FROM REPORTTYPE WHERE TYPEID > 0;"
                    "INSERT INTO COUNTRYCODE VALUES (4, 'GB', 'United Kingdom'), (5, 'USA', 'United States');"
                    "INSERT INTO ADDRESSTYPE VALUES (1, 'Kunde'), (2, 'Lieferant'), (3, 'Interessent'),"
                    " (4, 'Customer'), (5, 'Supplier'), (6, 'Prospect');"
                    "INSERT INTO INTERESTGROUP VALUES (1, 'Maschinen'), (2, 'Software'), (3, 'Service'),"
                    " (4, 'Training'), (5, 'Spare parts');"
                    "INSERT INTO REPORTTYPE VALUES (1, 'Telefonat'), (2, 'Besuch'), (3, 'E-Mail'), (4, 'Letter');",
                    error);
    }

    // With eight users and four groups, each group gets two members: users 3 and 7 both fall into
    // group 5. addresses() repeats the formula 2 + user % kGroups, so an address belongs to its
    // owner's group.
    bool owners(std::string& error)
    {
        Insert group(db_, "INSERT INTO KONTAKTGROUP (GROUPID, GROUPNAME) VALUES (?, ?)");
        for (int g = 2; g < 2 + kGroups; ++g) {
            if (!group.bind(1, g).bind(2, "Vertrieb " + std::to_string(g)).run(error))
                return false;
        }
        Insert user(db_, "INSERT INTO KONTAKTUSER (USERID, USERNAME, RIGHTOWNREAD, RIGHTOWNEDIT, RIGHTGROUPREAD)"
                         " VALUES (?, ?, 1, 1, 1)");
        Insert member(db_, "INSERT INTO GROUP_USER_REL (GROUPID, USERID, PRIMGROUP) VALUES (?, ?, 0)");
        for (int u = 2; u < 2 + kUsers; ++u) {
            if (!user.bind(1, u).bind(2, std::string(pick(kFirstNames))).run(error) ||
                !member.bind(1, 2 + (u % kGroups)).bind(2, u).run(error))
                return false;
        }
        return true;
    }

    // Half of the results start with the surname, which is what lets the "Schm" search find
    // companies: about one address in 120. One in four is empty, and addresses() then leaves out
    // the web address as well.
    std::string companyName(bool german, const std::string& surname)
    {
        switch (number(0, 3)) {
        case 0: return surname + " " + pick(kCompanyWords) + " " + (german ? pick(kGermanForms) : pick(kEnglishForms));
        case 1: return std::string(pick(kCompanyWords)) + " " + surname + " " + (german ? pick(kGermanForms) : pick(kEnglishForms));
        case 2: return surname + " & " + pick(kSurnames) + " " + (german ? pick(kGermanForms) : pick(kEnglishForms));
        default: return {};  // a private address
        }
    }

    bool addresses(std::string& error)
    {
        // The four statements are prepared once and run again for each row. The numbers given to
        // bind() are positions in the column lists, so a column added in the middle shifts those
        // after it.
        Insert address(db_,
                       "INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, DATECREATED, DATECHANGED, CUSTOMERNO, "
                       "COMPANYNAME, ADDRESSLINE2, STREET, ZIP_STREET, CITY, CCODEID, TYPEID, INTERESTGROUPID1, "
                       "INTERESTGROUPID2, STATUSNEW, STATUSACTIVE, WWW) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        Insert person(db_, "INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, FIRSTNAME, SURNAME, PHONE1, "
                           "MOBILE, EMAIL, BIRTHDATE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        Insert report(db_, "INSERT INTO REPORT (REPORTID, ADDRESSID, PERSONID, TYPEID, USERID, DATECREATED, "
                           "DATECHANGED, REPORTTEXT) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        Insert followUp(db_, "INSERT INTO NEXTACTIONS (ACTIONID, ADDRESSID, RYTHM, IMPORTANCE, KONTAKTUSER, "
                             "DATEACTION, DATECREATED, DATEDONE, ACTIONTEXT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // These counters run on across all addresses, which keeps the ids unique over the whole
        // table.
        std::int64_t personId = 1, reportId = 1, actionId = 1;
        for (int a = 1; a <= options_.addresses; ++a) {
            const City& city = pick(kCities);
            const bool german = city.country <= 3;
            const std::string familyName = pick(kSurnames);
            // Owners go round in turn instead of being drawn: address 1 belongs to user 3 and
            // group 5, address 8 to user 2 and group 4. Each user thus owns an eighth of the
            // addresses, give or take one.
            const int user = 2 + (a % kUsers);
            const std::string created = timestamp(2015 + number(0, 9), number(0, 364), number(0, 1439));
            const std::string company = companyName(german, familyName);
            // Positions 8, 15 and 18 are left out here because they may be null; the branches
            // below fill them before the row is run.
            address.bind(1, a).bind(2, user).bind(3, 2 + (user % kGroups)).bind(4, created).bind(5, created)
                .bind(6, std::to_string(10000 + a)).bind(7, company)
                .bind(9, std::string(german ? pick(kGermanStreets) : pick(kEnglishStreets)) + " " + std::to_string(number(1, 180)))
                .bind(10, city.zip).bind(11, city.name).bind(12, city.country).bind(13, number(0, 6))
                .bind(14, number(0, 5)).bind(16, number(0, 1)).bind(17, number(0, 1));
            // Optional columns are bound in both branches. SQLite keeps bindings when a statement
            // is reset, so a skipped one could carry over the previous address's value.
            if (number(0, 4) == 0)
                address.bind(8, german ? "z. Hd. Einkauf" : "Purchasing department");
            else
                address.bindNull(8);
            if (number(0, 2) == 0)
                address.bindNull(15);
            else
                address.bind(15, number(1, 5));
            if (company.empty())
                address.bindNull(18);
            else
                address.bind(18, "www.example-" + std::to_string(a) + (german ? ".de" : ".com"));
            if (!address.run(error))
                return false;

            // Addresses count from 1, so the default crowdedAddress of 0 matches none.
            const bool crowded = a == options_.crowdedAddress;
            const int persons = crowded ? options_.crowdedPersons : options_.personsPerAddress;
            const int entries = crowded ? options_.crowdedHistory : options_.historyPerAddress;
            // The persons of an address have consecutive ids, so remembering the first is enough
            // to pick one for a history entry: with two persons each, address 3 has persons 5 and
            // 6.
            std::int64_t firstPerson = personId;
            for (int p = 0; p < persons; ++p, ++personId) {
                // The first person always bears the family name used for the company; each further
                // one keeps it about half the time and otherwise draws from the whole list.
                const std::string surname = (p == 0 || number(0, 1)) ? familyName : std::string(pick(kSurnames));
                const std::string first = pick(kFirstNames);
                char birth[48];
                std::snprintf(birth, sizeof birth, "%04d-%02d-%02d", 1950 + number(0, 50), number(1, 12), number(1, 28));
                person.bind(1, personId).bind(2, a).bind(3, p == 0 ? 1 : 0).bind(4, first).bind(5, surname)
                    .bind(6, (german ? "+49 " : "+44 ") + std::to_string(number(100, 999)) + " " + std::to_string(number(100000, 999999)))
                    .bind(7, (german ? "0171 " : "07700 ") + std::to_string(number(100000, 999999)))
                    .bind(8, first + "." + std::to_string(personId) + "@example.org").bind(9, birth);
                if (!person.run(error))
                    return false;
            }
            // Without persons there is nobody to attach an entry to, and number(0, -1) would be an
            // invalid range, so such an address gets no history.
            for (int h = 0; h < entries && persons > 0; ++h, ++reportId) {
                // 480 to 1080 minutes puts the entries between 08:00 and 18:00.
                const std::string when = timestamp(2020 + number(0, 4), number(0, 364), number(480, 1080));
                if (!report.bind(1, reportId).bind(2, a).bind(3, firstPerson + number(0, persons - 1))
                         .bind(4, number(1, 4)).bind(5, user).bind(6, when).bind(7, when).bind(8, std::string(pick(kReportTexts)))
                         .run(error))
                    return false;
            }
            for (int f = 0; f < options_.followUpsPerAddress; ++f, ++actionId) {
                const std::string when = timestamp(2024 + number(0, 1), number(0, 364), 540);
                followUp.bind(1, actionId).bind(2, a).bind(3, number(1, 5)).bind(4, number(1, 3)).bind(5, user)
                    .bind(6, when).bind(7, created).bind(9, std::string(pick(kFollowUpTexts)));
                // About a third of the follow-ups are done, on the very date they were planned
                // for; the rest stay open with a null DATEDONE.
                if (number(0, 2) == 0)
                    followUp.bind(8, when);
                else
                    followUp.bindNull(8);
                if (!followUp.run(error))
                    return false;
            }
        }
        return true;
    }

    sqlite3* db_;
    GeneratorOptions options_;
    // Seeded once from the options and shared by all draws. How a distribution maps its numbers to
    // a range is up to the standard library, so another library may give different data for the
    // same seed.
    std::mt19937 random_;
};

}  // namespace

bool CreateAddressDatabase(const std::string& path, std::string_view schemaSql, std::string_view seedSql,
                           std::string& error)
{
    std::error_code ignored;  // a missing old file is fine
    // SQLite would open an existing file as it is, and the scripts would then run against the old
    // tables.
    std::filesystem::remove(path, ignored);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the reason and has to be
        // closed; closing a null handle does nothing.
        error = db ? sqlite3_errmsg(db) : "cannot open " + path;
        sqlite3_close(db);
        return false;
    }
    // The schema must come first, as the seed fills its tables; a failure there skips the seed.
    const bool ok = dbsource::executeScript(db, schemaSql, error) && dbsource::executeScript(db, seedSql, error);
    sqlite3_close(db);
    return ok;
}

// Expects a freshly seeded database, because the generated ids start at fixed values: addresses
// and persons at 1, users and groups at 2.
bool GenerateAddressData(sqlite3* db, const GeneratorOptions& options, std::string& error)
{
    Generator generator(db, options);
    return RunInTransaction(db, [&generator](std::string& reason) { return generator.run(reason); }, error);
}

std::string ReadSource(const std::string& relative)
{
    // No separator is added between the directory and the relative path. Binary mode keeps line
    // ends as they are; a file that can't be opened yields an empty string.
    std::ifstream in(std::string(RUR_SOURCE_DIR) + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool MakeAddressDatabaseFile(const std::string& path, const GeneratorOptions& options, std::string& error,
                             const std::function<bool(sqlite3*, std::string&)>& extra)
{
    // A leftover of this name from an interrupted run is removed by CreateAddressDatabase.
    const std::string building = path + ".building";
    if (!CreateAddressDatabase(building, ReadSource("data/schema/address.sql"), ReadSource("data/schema/seed.sql"),
                               error))
        return false;
    sqlite3* db = nullptr;
    if (sqlite3_open(building.c_str(), &db) != SQLITE_OK) {
        error = "cannot open " + building;
        sqlite3_close(db);
        return false;
    }
    // extra runs only after the generated rows are in, outside their transaction.
    bool made = GenerateAddressData(db, options, error) && (!extra || extra(db, error));
    // Comes last so that the planner's statistics also count the rows added by extra. The error
    // text is read from the connection, so this has to happen before it is closed.
    if (made && sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        made = false;
    }
    // Closed before the rename, since Windows refuses to move a file that SQLite still holds open.
    sqlite3_close(db);
    std::error_code failed;
    if (made)
        std::filesystem::rename(building, path, failed);
    if (made && failed) {
        error = "cannot rename " + building + ": " + failed.message();
        made = false;
    }
    // Also reached after a failed rename, whose message is already in error, so failed can be
    // reused and its new value ignored.
    if (!made)
        std::filesystem::remove(building, failed);
    return made;
}

}  // namespace benchdata
