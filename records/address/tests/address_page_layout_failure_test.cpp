// A layout whose database components fail: each failure asks whether to end the program
// (No being the default), and the page goes on without the failed component.
#include "address_page_fixture.h"

#include "platform/forms/wmessagebox.h"

using namespace addresstest;

namespace {

class AddressPageLayoutFailureTest : public AddressPageTest {
protected:
    // A lost lookup table, the main window's address types not registered and its post-code
    // connection missing.
    void beforePageCreated() override
    {
        exec("DROP TABLE AREA");
        types_.SetName("Test::types");
        zipcityConnection_.SetName("Test::zipcity");
    }
};

TEST_F(AddressPageLayoutFailureTest, EachFailureAsksWhetherToEndAndThePageGoesOn)
{
    const std::vector<TestDriver::MessageBoxRecord> boxes = TestDriver::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].caption, "Query Warning");
    EXPECT_EQ(boxes[0].text,
              "Query cannot find transaction 'Contact::transaction_zipcity'. Do you wish to exit the program?");
    EXPECT_EQ(boxes[1].caption, "Query AutoOpen Warning");
    EXPECT_EQ(boxes[1].text.rfind("Automatic open of query failed. AddressForm::query_address_area", 0), 0u)
        << boxes[1].text;
    EXPECT_EQ(boxes[2].caption, "Database Components Warning");
    EXPECT_EQ(boxes[2].text, "Cannot find component 'Contact::query_types'. Do you wish to exit the program?");
    const std::string question = "Do you wish to exit the program?";
    for (const TestDriver::MessageBoxRecord& box : boxes) {
        EXPECT_EQ(box.text.substr(box.text.size() - question.size()), question);
        EXPECT_EQ(box.flags, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
        EXPECT_EQ(box.answer, IDNO);
    }

    // Without the failed components the page shows the address with the other lists.
    EXPECT_EQ(control<WTextBox>("tb_address_companyname")->GetText(), "Holzbau Fink GmbH");
    EXPECT_EQ(control<WComboBox>("cb_address_branch")->GetText(), "Holzbau");
    EXPECT_EQ(control<WComboBox>("cb_address_LKZ")->GetText(), "A");
    EXPECT_EQ(control<WComboBox>("cb_address_area")->GetCount(), 0);
}

}  // namespace
