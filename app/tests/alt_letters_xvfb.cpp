// Alt and a letter that no menu and no control of the main window takes, pressed in a real window
// on an X server: it is never typed, neither into the customer number's box nor as a search of the
// result list; the letters the menu bar marks still open their menus. Leaving the box then stores
// nothing: once the program has ended the database holds the number as it was. Runs under
// xvfb-run (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/tests/shown_boxes.h"
#include "app/tests/xvfb_contact_fixture.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wkeyletters.h"

#include <QAction>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <set>
#include <string>

using testsupport::ShownBoxes;
using testsupport::XvfbContactTest;

namespace {

class AltLettersTest : public XvfbContactTest {
protected:
    // The letters the menu bar's titles mark, upper case.
    std::set<char> menuLetters()
    {
        std::set<char> letters;
        for (QAction* title : contact_->GetMenu()->GetMenuBar()->actions())
            if (const QString letter = wkeys::KeyLetterOf(title->text()); !letter.isEmpty())
                letters.insert(static_cast<char>(letter.toUpper().at(0).unicode()));
        return letters;
    }
};

TEST_F(AltLettersTest, AnAltLetterNothingTakesIsNeverTyped)
{
    // A third address of Berlin whose list row starts with Q.
    startOnAlpha("insert into address (addressid, userid, groupid, companyname, city, customerno, typeid) "
                 "values (3, 1, 1, 'Quelle', 'Berlin', 'K-300', 1001)");
    const std::set<char> taken = menuLetters();
    ASSERT_FALSE(taken.empty());
    for (char letter : {'Q', 'X'})
        ASSERT_FALSE(taken.contains(letter)) << letter << " is a letter of the menu bar";

    ShownBoxes boxes;
    ASSERT_TRUE(contact_->GetTabControl()->SetSelected(PAGE_ADDRESS));
    WControl* number = control(PAGE_ADDRESS, "tb_address_customerno");
    typeAtEnd(number, "");
    const Qt::KeyboardModifiers withAlt[] = {Qt::AltModifier, Qt::AltModifier | Qt::ShiftModifier};
    for (Qt::KeyboardModifiers modifiers : withAlt)
        for (Qt::Key key : {Qt::Key_Q, Qt::Key_X})
            press(key, modifiers);
    EXPECT_EQ(number->GetText(), "K-100");
    EXPECT_TRUE(hasFocus(number));

    // The result list does not search for the letter either: Quelle's row is not chosen.
    auto* list = dynamic_cast<WGrid*>(control(PAGE_SEARCH, "grid_search_address"));
    ASSERT_NE(list, nullptr);
    clickTab(PAGE_SEARCH);
    const int row = list->GetCurrentRow();
    clickRow(list, row);
    press(Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(list->GetCurrentRow(), row);
    EXPECT_EQ(contact_->GetAddressId(), 1);

    // A letter of the menu bar still opens its menu.
    const char menu = *taken.begin();
    press(static_cast<Qt::Key>(menu), Qt::AltModifier);
    escape(openPopup());
    EXPECT_TRUE(boxes.Shown().empty());

    contact_.reset();
    EXPECT_EQ(value("select customerno from address where addressid = 1"), "K-100");
}

}  // namespace
