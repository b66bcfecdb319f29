// A fresh installation is ready for daily work: new addresses get the shipped default country
// with no setting made by hand (a default the user removed on purpose stays removed), and the
// address page offers the shipped salutations and titles.
#include "app/contact.h"
#include "app/tests/contact_fixture.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wlists.h"
#include "platform/win/registry.h"
#include "records/address/address_form.h"
#include "search/search_form.h"

#include <gtest/gtest.h>

using testsupport::ContactTest;

namespace {

class StarterDataRoadTest : public ContactTest {};

TEST_F(StarterDataRoadTest, ANewAddressGetsTheShippedDefaultCountryAndTheShippedLists)
{
    createLoggedIn();
    contact_->Show();
    ProcessPendingEvents();
    const win::RegistryKey product(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov");
    EXPECT_EQ(product.text("DefaultCountryCode"), std::optional<std::string>("1"));

    auto* search = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(TestDriver::Click(search->btn_search_newaddress));
    ProcessPendingEvents();
    const int created = contact_->GetAddressId();
    ASSERT_GT(created, 0);
    EXPECT_EQ(value("select c.code from address a join countrycode c on c.ccodeid = a.ccodeid where a.addressid = " +
                    std::to_string(created)),
              "D");

    // The address page offers the shipped salutations of both languages and the titles.
    auto* address = dynamic_cast<AddressForm*>(contact_->GetContactPage(PAGE_ADDRESS));
    ASSERT_NE(address, nullptr);
    auto* salutation = dynamic_cast<WComboBox*>(address->FindControl("cb_address_salutation"));
    auto* title = dynamic_cast<WComboBox*>(address->FindControl("cb_address_title"));
    ASSERT_NE(salutation, nullptr);
    ASSERT_NE(title, nullptr);
    for (const char* text : {"Herr", "Frau", "Firma", "Mr", "Ms", "Company"})
        EXPECT_GE(salutation->FindText(text), 0) << text;
    EXPECT_GE(title->FindText("Dr."), 0);

    // A country removed as the default on purpose stays removed at the next start.
    contact_.reset();
    ASSERT_EQ(product.setText("DefaultCountryCode", ""), win::RegStatus::Ok);
    contact_ = std::make_unique<Contact>();
    createLoggedIn();
    EXPECT_EQ(product.text("DefaultCountryCode"), std::optional<std::string>(""));
}

}  // namespace
