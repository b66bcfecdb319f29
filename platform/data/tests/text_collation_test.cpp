// The language order of texts: names with umlauts, ß and accents sorted by the collation
// LOCALE in an ORDER BY on a real database file through the data layer, and by CompareTexts,
// which the programs' own sorts use, in German and in English.
#include "platform/data/text_collation.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kGerman = 7;
constexpr int kEnglish = 9;

// Stored in no particular order, in a column that compares without case, as the address
// database's name columns do.
const std::vector<std::string> kStored = {"Zoë",   "Ärzte",   "Weiss",  "Zahn",  "Özkan",  "Muller",
                                          "Éclair", "Mueller", "Weiß",   "Eder",  "Müller", "Ångström"};

// What a reader expects in either language: Å and Ä with A, É with E, Ö with O, ß as ss; a
// letter with an accent right after the same letter without, so Muller before Müller and
// Weiss before Weiß; Mueller is spelled with an e and sorts before both.
const std::vector<std::string> kExpected = {"Ångström", "Ärzte", "Éclair", "Eder",  "Mueller", "Muller",
                                            "Müller",   "Özkan", "Weiss",  "Weiß",  "Zahn",    "Zoë"};

class TextCollation : public ConnectedDatabaseTest {
protected:
    void SetUp() override {
        std::string schema = "create table names (id integer primary key, name text collate nocase);";
        for (const std::string& name : kStored)
            schema += "insert into names (name) values ('" + name + "');";
        connectTo("names.db", schema.c_str());
    }
    void TearDown() override { data::SetTextCollationLanguage(kGerman); }

    std::vector<std::string> names(const std::string& sql) {
        std::vector<std::string> out;
        WQuery query(&connection_);
        EXPECT_TRUE(query.Open(sql)) << sql;
        for (query.MoveFirst(); query.IsOpen() && !query.IsEOF(); query.MoveNext())
            out.push_back(query.GetString(1));
        return out;
    }
};

TEST_F(TextCollation, OrderByLocaleSortsNamesAsAReaderOfTheLanguageExpects) {
    for (int language : {kGerman, kEnglish}) {
        data::SetTextCollationLanguage(language);
        EXPECT_EQ(data::GetTextCollationLanguage(), language);
        EXPECT_EQ(names("select name from names order by name collate LOCALE"), kExpected) << language;
        std::vector<std::string> descending(kExpected.rbegin(), kExpected.rend());
        EXPECT_EQ(names("SELECT NAME FROM DBA.NAMES ORDER BY NAME COLLATE LOCALE DESC"), descending) << language;
    }
}

TEST_F(TextCollation, TheColumnsOwnOrderAndIndexesStayAsTheyWere) {
    // Without the collation the stored NOCASE order applies: every accented capital after Z.
    const std::vector<std::string> nocase = names("select name from names order by name");
    EXPECT_EQ(nocase.front(), "Eder");
    EXPECT_EQ(nocase.back(), "Özkan");
    EXPECT_EQ(rawScalar(file_, "select sql from sqlite_master where name = 'names'"),
              "CREATE TABLE names (id integer primary key, name text collate nocase)");
}

TEST_F(TextCollation, ALanguageSwitchAppliesToTheNextSortOnAnOpenConnection) {
    data::SetTextCollationLanguage(kEnglish);
    const std::string sql = "select name from names order by name collate LOCALE";
    EXPECT_EQ(names(sql), kExpected);
    data::SetTextCollationLanguage(kGerman);
    EXPECT_EQ(data::GetTextCollationLanguage(), kGerman);
    EXPECT_EQ(names(sql), kExpected);  // the same statement again, from the connection's cache
    data::SetTextCollationLanguage(12);  // any language but German sorts as English
    EXPECT_EQ(data::GetTextCollationLanguage(), kEnglish);
}

TEST(CompareTexts, SortsAsTheDatabaseAndOnlyEqualTextsAreEqual) {
    for (int language : {kGerman, kEnglish}) {
        data::SetTextCollationLanguage(language);
        std::vector<std::string> sorted = kStored;
        std::sort(sorted.begin(), sorted.end(),
                  [](const std::string& a, const std::string& b) { return data::CompareTexts(a, b) < 0; });
        EXPECT_EQ(sorted, kExpected) << language;
    }
    EXPECT_EQ(data::CompareTexts("Weiß", "Weiß"), 0);
    EXPECT_LT(data::CompareTexts("müller", "Müller"), 0);  // case alone: lower case first
    EXPECT_LT(data::CompareTexts("", "A"), 0);
    // "é" written as e and a combining accent equals "é" for the reader; the bytes decide.
    EXPECT_NE(data::CompareTexts("Cafe\xCC\x81", "Caf\xC3\xA9"), 0);
    EXPECT_EQ(data::CompareTexts("Cafe\xCC\x81", "Caf\xC3\xA9"), -data::CompareTexts("Caf\xC3\xA9", "Cafe\xCC\x81"));
    // A byte that starts no UTF-8 character neither crashes nor compares equal to another text.
    EXPECT_NE(data::CompareTexts("Wei\xDF", "Weiss"), 0);
    data::SetTextCollationLanguage(kGerman);
}

}  // namespace
