// The keys a person types around the question that asks before a text that cannot be stored is
// dropped, in a real window on an X server. A text is kept on the address page while its journal
// refuses it; in the search page's list "E" jumps to the row of Epsilon, which asks. A letter typed
// ahead of the question and a plain letter typed into it answer nothing: the text stays in its box
// and the list on the record shown. Enter stays; Alt and the letter of "Verwerfen" drops the text
// and goes on to Epsilon. With the journal writable again the next record stores a text kept; once
// the program has ended the database holds the text exactly when it was kept. Runs under xvfb-run (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/tests/journal_refusal_fixture.h"
#include "app/tests/shown_boxes.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wtextbox.h"

#include <QKeySequence>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>

using testsupport::JournalRefusalXvfbTest;
using testsupport::RefusedJournal;
using testsupport::ShownBoxes;

namespace {

// A third address of Berlin whose list row starts with E.
constexpr const char* kEpsilon =
    "insert into address (addressid, userid, groupid, companyname, city, customerno, typeid, statusnew, "
    "ccardvalid, info, datechanged) values (3, 1, 1, 'Epsilon', 'Berlin', 'K-300', 1001, 0, '0125', "
    "'Info E', '2020-01-03 10:00:00');"
    "insert into person (personid, addressid, defaultperson, refid, surname) values (31, 3, 1, 1003, 'Eve')";

// The key of the letter a button's caption marks ("&Verwerfen": V).
Qt::Key letterOf(const std::string& caption)
{
    return static_cast<Qt::Key>(QKeySequence::mnemonic(QString::fromStdString(caption))[0].key());
}

struct KeysCase {
    const char* name;
    bool typedAhead;   // "v" typed right after the "E", before the question shows
    bool plainLetter;  // "v" typed into the question once it is shown
    bool altDiscard;   // the answer by Alt and the letter of "Verwerfen"; else by Enter
};

using QuestionKeysTest = JournalRefusalXvfbTest;

TEST_F(QuestionKeysTest, LettersTypedIntoTheListNeverAnswerTheQuestionTheyRaise)
{
    const KeysCase cases[] = {
        {"E and v typed ahead, then Enter", true, false, false},
        {"E, a plain v into the question, then Enter", false, true, false},
        {"E and v typed ahead, a plain v, then Alt and the letter of discard", true, true, true},
    };
    for (const KeysCase& c : cases) {
        SCOPED_TRACE(c.name);
        begin(PAGE_ADDRESS, kEpsilon);
        WControl* box = control(PAGE_ADDRESS, "tb_address_customerno");
        auto* list = dynamic_cast<WGrid*>(control(PAGE_SEARCH, "grid_search_address"));
        ASSERT_NE(list, nullptr);
        const int alpha = rowShowing(list, "Alpha");
        const int epsilon = rowShowing(list, "Epsilon");
        ASSERT_GE(alpha, 0);
        ASSERT_GE(epsilon, 0);

        typeAtEnd(box, "Z7");
        {
            const RefusedJournal refused(journalFolder());
            ShownBoxes boxes;
            clickInto(control(PAGE_ADDRESS, "tb_address_companyname"));
            ASSERT_EQ(boxes.Shown().size(), 1u) << listed(boxes.Shown());
            boxes.Clear();
            clickTab(PAGE_SEARCH);
            clickRow(list, alpha);
            ASSERT_TRUE(boxes.Shown().empty()) << "the row of the record shown asks nothing";

            boxes.AnswerByEnter();
            const Qt::Key discard = letterOf(GetUiText("contact_leave_discard"));
            boxes.TypeIntoNext(
                [&c](QWindow* question) {
                    if (c.typedAhead)
                        QTest::keyClick(question, Qt::Key_V);
                },
                [&c, discard](QWindow* question) {
                    if (c.plainLetter)
                        QTest::keyClick(question, Qt::Key_V);
                    if (c.altDiscard)
                        QTest::keyClick(question, discard, Qt::AltModifier);
                    return c.altDiscard;
                });
            press(Qt::Key_E);
            ASSERT_EQ(boxes.Shown().size(), 1u) << "one question, nothing else:\n" << listed(boxes.Shown());
            EXPECT_TRUE(isQuestion(boxes.Shown()[0])) << boxes.Shown()[0].text;
        }
        const bool stay = !c.altDiscard;
        EXPECT_EQ(contact_->GetAddressId(), stay ? 1 : 3);
        EXPECT_EQ(list->GetCurrentRow(), stay ? alpha : epsilon);
        EXPECT_EQ(highlightedRow(list), stay ? alpha : epsilon);
        if (stay) {
            EXPECT_EQ(box->GetText(), "K-100Z7") << "the text stays in its box";
            // With the right to write back, the next record stores it on the way.
            ShownBoxes none;
            press(Qt::Key_F8);
            EXPECT_NE(contact_->GetAddressId(), 1);
            EXPECT_TRUE(none.Shown().empty()) << listed(none.Shown());
        }
        contact_.reset();
        EXPECT_EQ(value("select customerno from address where addressid = 1"), stay ? "K-100Z7" : "K-100");
    }
}

}  // namespace
