// Immediate field saving: when a change is written, the exact statements for address and person
// columns, and that those statements store the typed value in a real address database.
#include "records/address/core/field_save.h"

#include "address_test_support.h"

#include <gtest/gtest.h>

#include <set>

using namespace addresscore;
using addresstest::rows;
using addresstest::value;

namespace {

// Checks the saving of single fields in two stages. The plain tests compare the generated SQL word
// for word and the decision whether a change is written at all. The fixture tests then run such
// statements against a freshly created address database and read the columns back. In both, a
// binding names the column and whether it belongs to the person, and a target carries the address
// id and the person id. The last test compares the table of saving controls with the columns the
// database really has.
struct TextCase {
    const char* what;
    FieldBinding binding;
    std::string typed;
    // The statements in the order they must run; an empty list means that nothing may be written.
    std::vector<std::string> expected;
};

TEST(FieldSave, TextBoxStatementsForAddressAndPersonColumns) {
    const SaveTarget target{50331649, 50331650};
    // An address column and the change date fit into one update. A person column needs a second
    // statement, because the change date is in the address table. The doubled backslash in the
    // expected texts puts the characters \x27 into the SQL itself, where they stand for the
    // apostrophe. The typed street is split into two literals because the A of "Arc" would
    // otherwise be read as a further digit of the hex escape before it.
    const std::vector<TextCase> cases = {
        {"apostrophe", {"companyname", false}, "O'Brien & Co",
         {"update address set companyname = 'O\\x27Brien & Co', datechanged = now() where addressid = 50331649"}},
        {"typographic apostrophe and backslash", {"street", false}, "Rue d\xE2\x80\x99" "Arc \\ 5",
         {"update address set street = 'Rue d\\x27Arc \\x5C 5', datechanged = now() where addressid = 50331649"}},
        {"euro sign", {"info", false}, "5 \xE2\x82\xAC", {"update address set info = '5 EUR', datechanged = now() where addressid = 50331649"}},
        {"person column", {"firstname", true}, "Ann'a",
         {"update person set firstname = 'Ann\\x27a' where personid = 50331650",
          "update address set datechanged = now() where addressid = 50331649"}},
        {"empty text", {"city", false}, "", {"update address set city = '', datechanged = now() where addressid = 50331649"}},
        {"column that is no identifier", {"city = 'x' --", false}, "Bonn", {}},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(TextFieldStatements(c.binding, c.typed, target), c.expected) << c.what;
}

TEST(FieldSave, SurnameStatementsCarryTheSalutationBetweenPersonAndChangeDate) {
    // The salutation is handed in as a finished statement and is passed on unchanged; the target
    // is address 7 and person 9.
    const auto statements = TextFieldStatements({"surname", true}, "Meier", {7, 9},
                                                std::string("update person set saluttext = 'x' where personid = 9"));
    EXPECT_EQ(statements, (std::vector<std::string>{"update person set surname = 'Meier' where personid = 9",
                                                    "update person set saluttext = 'x' where personid = 9",
                                                    "update address set datechanged = now() where addressid = 7"}));
}

TEST(FieldSave, TextIsWrittenOnlyWhenItChangesTheStoredValue) {
    struct Case {
        const char* stored;
        const char* now;
        // No value means that nothing is written, while an empty text is a real value that clears
        // the column.
        std::optional<std::string> written;
    };
    const std::vector<Case> cases = {
        {"Meier", "Meier", std::nullopt},
        {"Meier", "  Meier ", std::nullopt},       // blanks typed around an unchanged text
        {" Meier ", " Meier ", std::nullopt},      // stored with blanks and left as it is
        {" Meier ", " Meier x", "Meier x"},        // changed: written trimmed
        {"meier", "Meier", "Meier"},               // a change of case is a change
        {"", "   ", std::nullopt},
        {"Bonn", "", ""},                          // clearing a box writes the empty text
        {"x", "\tx", "\tx"},                       // only the space character is trimmed
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChangedTextValue(c.stored, c.now), c.written) << '"' << c.stored << "\" -> \"" << c.now << '"';
    // A box that writes its text without the line ends around it.
    EXPECT_EQ(ChangedFromStored("anrufen", "anrufen\r\n", "anrufen"), std::nullopt);
    // The arguments are the stored text, the text in the box and the text that would be written.
    // Here the last differs from the stored one, but the box still shows exactly what was stored,
    // so merely leaving it must not write.
    EXPECT_EQ(ChangedFromStored("anrufen\r\n", "anrufen\r\n", "anrufen"), std::nullopt);
    // Only when both the box and the text to write differ from the stored text is there a change,
    // and the form without the line end is the one written.
    EXPECT_EQ(ChangedFromStored("anrufen", "faxen\n", "faxen"), "faxen");
}

TEST(FieldSave, ComboAndCheckBoxStatements) {
    const SaveTarget target{7, 9};
    // Every entry is a value wherever it stands; only the empty entry (id 0) and no selection
    // stand for none.
    struct Choice {
        const char* what;
        // The position in the list, -1 for no selection. It does not decide about NULL for a real
        // entry: id 0 gives NULL at position 0 as well as at 3.
        int index;
        std::int64_t id;
        const char* sql;
    };
    const Choice choices[] = {
        {"the first entry, a rank sorted before the empty one", 0, 12, "12"},
        {"the empty entry first", 0, 0, "NULL"},
        {"the empty entry further down", 3, 0, "NULL"},
        {"an entry further down", 3, 17, "17"},
        {"no selection", -1, 0, "NULL"},
    };
    for (const Choice& c : choices) {
        EXPECT_EQ(ComboSelection(c.index, c.id).sql, c.sql) << c.what;
        // The id must agree with the SQL text: 0 goes with NULL, and 12 or 17 come back unchanged.
        EXPECT_EQ(ComboSelection(c.index, c.id).id, std::string(c.sql) == "NULL" ? 0 : c.id) << c.what;
    }

    EXPECT_EQ(ValueFieldStatements({"ccodeid", false}, ComboSelection(2, 0).sql, target),
              std::vector<std::string>{"update address set ccodeid = NULL, datechanged = now() where addressid = 7"});
    // A value in a person column gives the same three-part order as a surname: the column, the
    // salutation, then the change date of the address.
    EXPECT_EQ(ValueFieldStatements({"titleid", true}, "4", target,
                                   std::string("update person set saluttext = '' where personid = 9")),
              (std::vector<std::string>{"update person set titleid = 4 where personid = 9",
                                        "update person set saluttext = '' where personid = 9",
                                        "update address set datechanged = now() where addressid = 7"}));
    // The column name goes into the statement in the case in which the binding gives it.
    EXPECT_EQ(ValueFieldStatements({"STATUSNEW", false}, CheckBoxValue(false), target),
              std::vector<std::string>{"update address set STATUSNEW = 0, datechanged = now() where addressid = 7"});
    EXPECT_EQ(ValueFieldStatements({"private", false}, CheckBoxValue(true), target),
              std::vector<std::string>{"update address set private = 1, datechanged = now() where addressid = 7"});
    // Only NULL and whole numbers are written unquoted.
    EXPECT_TRUE(ValueFieldStatements({"typeid", false}, "1; delete from address", target).empty());
    // An empty value is refused here, whereas an empty typed text is written as ''. Without a
    // value the update would not be valid SQL.
    EXPECT_TRUE(ValueFieldStatements({"typeid", false}, "", target).empty());
}

TEST(FieldSave, SalutationIsWrittenOnlyWhenItChangesAndNotEmptiedBySurname) {
    struct Case {
        const char* computed;
        const char* shown;
        // What triggered the new computation. It matters when the computed text is empty: after a
        // surname change the shown salutation stays, after a change of title or salutation it is
        // cleared.
        SalutationCause cause;
        std::optional<std::string> statement;
    };
    // The comparison is exact, so "Dear Madam" against "dear madam" is a change and is written.
    const std::vector<Case> cases = {
        {"Dear Sir", "Dear Sir", SalutationCause::Surname, std::nullopt},
        {"", "Dear Sir", SalutationCause::Surname, std::nullopt},
        {"", "Dear Sir", SalutationCause::TitleOrSalutation, "update person set saluttext = '' where personid = 9"},
        {"Sehr geehrter Herr O'Neill", "", SalutationCause::Surname,
         "update person set saluttext = 'Sehr geehrter Herr O\\x27Neill' where personid = 9"},
        {"Dear Madam", "dear madam", SalutationCause::TitleOrSalutation,
         "update person set saluttext = 'Dear Madam' where personid = 9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SalutationStatement(c.computed, c.shown, c.cause, 9), c.statement) << c.computed;
}

// Gives each test its own database file with address 7, its person 9 and title 1. The change date
// starts in 2001, so that a renewed one can be told from it.
class FieldSaveDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        addresstest::createAddressDatabase(folder.path() + "address.db");
        db.SetDatabaseFile(folder.path() + "address.db");
        ASSERT_TRUE(db.Connect());
        ASSERT_EQ(addresstest::runScript(db,
                                         "INSERT INTO ADDRESS (ADDRESSID, USERID, DATECHANGED) VALUES (7, 1, '2001-01-01 00:00:00.000');"
                                         "INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON) VALUES (9, 7, 1);"
                                         "INSERT INTO TITLE (TITLEID, TITLETEXT, TITLETEXTADDR) VALUES (1, 'Dr.', 'Dr.');"),
                  "");
    }
    // Runs the statements in order and stops at the first that fails; those before it are not
    // undone here.
    bool write(const std::vector<std::string>& statements) {
        WQuery query(&db);
        for (const std::string& sql : statements)
            if (!query.Execute(sql))
                return false;
        // An empty list counts as a failure, so a refused column or value cannot pass for a
        // successful write.
        return !statements.empty();
    }

    // Declared before the connection and therefore destroyed after it, so the folder outlives the
    // connection to the file inside it.
    addresstest::TempFolder folder;
    WTransaction db;
};

TEST_F(FieldSaveDatabase, StatementsStoreTheTypedTextsAndRenewTheChangeDate) {
    const SaveTarget target{7, 9};
    ASSERT_TRUE(write(TextFieldStatements({"companyname", false}, "O'Brien \\ 5 \xE2\x82\xAC", target)));
    // The escapes for apostrophe and backslash come back as the typed characters; only the euro
    // sign stays replaced by EUR.
    EXPECT_EQ(value(db, "select companyname from address where addressid = 7"), "O'Brien \\ 5 EUR");
    // The date texts begin with the year and have fixed places, so comparing them as text compares
    // the times.
    EXPECT_GT(value(db, "select datechanged from address where addressid = 7"), "2001-01-01 00:00:00.000");

    // Puts the old date back; otherwise the date renewed by the first write would satisfy the
    // check after the person write.
    ASSERT_EQ(addresstest::runScript(db, "UPDATE ADDRESS SET DATECHANGED = '2001-01-01 00:00:00.000'"), "");
    ASSERT_TRUE(write(TextFieldStatements({"firstname", true}, "D'Arcy", target)));
    EXPECT_EQ(value(db, "select firstname from person where personid = 9"), "D'Arcy");
    EXPECT_GT(value(db, "select datechanged from address where addressid = 7"), "2001-01-01 00:00:00.000");

    // Stores a 1 first, so that the NULL read below must come from the second write and not from a
    // column that was never filled.
    ASSERT_TRUE(write(ValueFieldStatements({"ccodeid", false}, "1", target)));
    ASSERT_TRUE(write(ValueFieldStatements({"ccodeid", false}, ComboSelection(0, 0).sql, target)));
    EXPECT_EQ(value(db, "select ccodeid from address where addressid = 7"), "<null>");
}

TEST_F(FieldSaveDatabase, RecomputedSalutationUsesTheTitleForLetters) {
    // Title id 1 is looked up in the database and gives the "Dr." between salutation and surname.
    // The shown salutation is empty, so the computed one counts as a change.
    const auto change = RecomputeSalutation(&db, 1, "Herr", "Meier", "", SalutationCause::Surname, 9);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->text, "Sehr geehrter Herr Dr. Meier");
    ASSERT_TRUE(write({change->statement}));
    EXPECT_EQ(value(db, "select saluttext from person where personid = 9"), "Sehr geehrter Herr Dr. Meier");
    // Unchanged, and a salutation the rule does not know after a surname change: nothing.
    EXPECT_FALSE(RecomputeSalutation(&db, 1, "Herr", "Meier", "Sehr geehrter Herr Dr. Meier",
                                     SalutationCause::Surname, 9));
    EXPECT_FALSE(RecomputeSalutation(&db, 0, "Firma", "Meier", "x", SalutationCause::Surname, 9));
}

TEST_F(FieldSaveDatabase, EverySavingControlNamesAColumnOfItsTable) {
    std::set<std::string> addressColumns, personColumns;
    for (const std::string& row : rows(db, "select upper(name) from pragma_table_info('ADDRESS')"))
        addressColumns.insert(row);
    for (const std::string& row : rows(db, "select upper(name) from pragma_table_info('PERSON')"))
        personColumns.insert(row);

    // Indexed by the numeric value of the control kind, so these values must lie between 0 and 2;
    // a further kind needs a larger array.
    int counts[3] = {0, 0, 0};
    for (const AddressPageField& field : AddressPageFields()) {
        ++counts[static_cast<int>(field.kind)];
        // Both sides are compared in upper case, because bindings may spell a column in either
        // case.
        std::string column = field.column;
        for (char& c : column)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const auto& columns = field.person ? personColumns : addressColumns;
        EXPECT_TRUE(columns.count(column)) << field.control << " saves " << field.column;
        // Compares addresses, not contents: the lookup must return this very entry. Two entries
        // with the same control name would fail here, as the lookup can return only one of them.
        EXPECT_EQ(FindAddressPageField(field.control), &field);
    }
    // The exact counts catch a control dropped from the table by accident; adding or removing one
    // on purpose means changing them too.
    EXPECT_EQ(counts[static_cast<int>(ControlKind::TextBox)], 28);
    EXPECT_EQ(counts[static_cast<int>(ControlKind::ComboBox)], 16);
    EXPECT_EQ(counts[static_cast<int>(ControlKind::CheckBox)], 5);
    EXPECT_EQ(FindAddressPageField("tb_address_owner"), nullptr);
    EXPECT_TRUE(BindingFromTexts("1", "surname").person);
    // Only the text "1" is shown to mark a person column; "01" does not, although it is the same
    // number.
    EXPECT_FALSE(BindingFromTexts("01", "surname").person);
}

}  // namespace
