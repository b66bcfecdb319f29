// Whether an address and person name the current record, on a database made from the address
// schema: person 0 names the address's default person on either side, another person of the
// same address is another record, and an address without a default person names none.
#include "base/core/default_person.h"
#include "base/testsupport/services_stand_in.h"

#include "base/text/tests/test_folders.h"
#include "platform/data/wtransaction.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The services with a current person of their own.
class CurrentRecordServices : public admintest::ServicesStandIn {
public:
    using ServicesStandIn::ServicesStandIn;
    bool SetPersonId(int id) override
    {
        personId = id;
        return true;
    }
    int GetPersonId() const override { return personId; }
    int personId = 0;
};

class CurrentRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file_ = folder_.file("address.db");
        testfolders::makeAddressDatabase(file_);
        // Alpha (1) with Ant, its default person, and Bee; Beta (2) with Cat; Gamma (3) with Dan,
        // no default person.
        testfolders::runStatements(file_, "insert into address (addressid) values (1), (2), (3);"
                                          "insert into person (personid, addressid, defaultperson) values "
                                          "(11, 1, 1), (12, 1, 0), (21, 2, 1), (31, 3, 0)");
        connection_.SetDatabaseFile(file_);
        ASSERT_TRUE(connection_.Connect());
    }

    testfolders::TempFolder folder_;
    std::string file_;
    WTransaction connection_;
};

TEST_F(CurrentRecordTest, PersonZeroNamesTheDefaultPersonOfTheAddress)
{
    struct Case {
        int currentAddress, currentPerson;
        int address, person;
        bool current;
    };
    const Case cases[] = {
        {1, 12, 1, 0, false},  // Bee shown, the address named without a person: Ant, another one
        {1, 11, 1, 0, true},   // Ant shown, the same
        {1, 0, 1, 11, true},   // no person chosen is Ant
        {1, 0, 1, 12, false},  // ... and not Bee
        {1, 0, 1, 0, true},
        {1, 12, 1, 12, true},
        {1, 11, 1, 12, false},
        {1, 11, 2, 0, false},  // another address
        {1, 0, 2, 21, false},
        {3, 0, 3, 0, true},    // Gamma has no default person: none named on either side
        {3, 0, 3, 31, false},
        {0, 0, 0, 0, true},
    };
    CurrentRecordServices services(connection_);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.currentAddress) + "/" + std::to_string(c.currentPerson) + " named " +
                     std::to_string(c.address) + "/" + std::to_string(c.person));
        services.SetAddressId(c.currentAddress);
        services.SetPersonId(c.currentPerson);
        EXPECT_EQ(services.IsCurrentRecord(c.address, c.person), c.current);
    }
    EXPECT_EQ(DefaultPersonId(connection_, 1), 11);
    EXPECT_EQ(DefaultPersonId(connection_, 3), 0);
    EXPECT_EQ(DefaultPersonId(connection_, 9), 0);
}

}  // namespace
