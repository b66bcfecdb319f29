// Fixtures of the list-editor tests: a new address database in a temporary folder (which is
// also the registry folder), the UI texts of the built message database in English, and the
// main window's services over the database with an administrator switch and real id drawing.
#pragma once

#include "base/testsupport/services_stand_in.h"
#include "base/ui/ui_text.h"
#include "records/address/core/tests/address_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace liststest {

class ListServices : public admintest::ServicesStandIn {
public:
    using admintest::ServicesStandIn::ServicesStandIn;

    bool CheckUserRight(int) override { return administrator; }
    unsigned GetNextId(const std::string& table, const std::string& column) override
    {
        const std::string next = addresstest::value(*GetTransaction(), "select coalesce(max(" + column + "), 0) + 1 from " + table);
        return static_cast<unsigned>(std::stoul(next));
    }

    bool administrator = true;
};

// The texts of the message database the build made, English or (german) German.
inline std::map<std::string, std::string> builtMessages(bool german = false)
{
    WTransaction messages;
    messages.SetDatabaseFile(std::string(RUR_PROGRAM_DIR_BUILT) + "Database/Message.DB");
    std::map<std::string, std::string> texts;
    if (!messages.Connect())
        return texts;
    WQuery query(&messages);
    if (query.Open(german ? "select tagname, deutsch from QK_message" : "select tagname, englisch from QK_message"))
        for (bool on = query.MoveFirst(); on; on = query.MoveNext())
            texts[query.GetString(1)] = query.GetString(2);
    return texts;
}

class ListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        addresstest::createAddressDatabase(folder.path() + "address.db");
        db.SetDatabaseFile(folder.path() + "address.db");
        ASSERT_TRUE(db.Connect());
        // The list tests count their own entries: the shipped starter set is taken out first.
        ASSERT_EQ(run("DELETE FROM ANREDE WHERE REFID > 1000; DELETE FROM TITLE WHERE TITLEID > 1000;"
                      "DELETE FROM REPORTTYPE WHERE TYPEID > 1000; DELETE FROM ADDRESSTYPE WHERE TYPEID > 1000;"
                      "DELETE FROM COUNTRYCODE WHERE CCODEID > 1000;"),
                  "");
        texts = builtMessages();
        ASSERT_FALSE(texts.empty());
        SetUiTextLookup([this](const std::string& tag) {
            const auto found = texts.find(tag);
            return found == texts.end() ? "???: " + tag : found->second;
        });
        services = std::make_unique<ListServices>(db);
    }
    void TearDown() override
    {
        services.reset();
        SetUiTextLookup({});
    }

    std::string run(const std::string& sql) { return addresstest::runScript(db, sql); }
    std::vector<std::string> rows(const std::string& sql) { return addresstest::rows(db, sql); }
    std::string value(const std::string& sql) { return addresstest::value(db, sql); }

    addresstest::TempFolder folder;
    WTransaction db;
    std::map<std::string, std::string> texts;
    std::unique_ptr<ListServices> services;
};

}  // namespace liststest
