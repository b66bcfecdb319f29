// Field-caption renames on a fresh installation: every field of the built-in tables, renamed in
// either language and saved as the rename dialog saves it, shows its new caption after the next
// start in every UI text the table names (page labels, grid headings, the column names of the
// serial-letter export), and on the address page, the search grid and the person list's headings.
#include "app/contact.h"
#include "app/tests/contact_fixture.h"
#include "base/text/field_rename_tables.h"
#include "base/ui/ui_text.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/wcontrol.h"
#include "records/address/address_form.h"
#include "search/search_form.h"
#include "tools/settings/core/field_rename.h"
#include "tools/settings/rename_db_field.h"

#include "tests/support/screenshot_folder.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

using testsupport::ContactTest;

namespace {

class FieldRenameRoadTest : public ContactTest, public ::testing::WithParamInterface<int> {
protected:
    // A new caption per group that no table holds: "Neufeld A", "Neufeld B", ...
    static std::string newCaption(std::size_t group)
    {
        return std::string("Neufeld ") + static_cast<char>('A' + group % 26) + (group >= 26 ? "x" : "");
    }

    // The column heading of the search grid for the column name.
    static std::optional<std::string> heading(WGrid* grid, const std::string& wanted)
    {
        for (int c = 0; c < grid->GetColumnCount(); ++c)
            if (grid->GetColumnTitle(c) == wanted)
                return wanted;
        return std::nullopt;
    }
};

TEST_P(FieldRenameRoadTest, EveryRenamedFieldShowsItsNewCaptionAfterTheNextStart)
{
    const int language = GetParam();
    // Every field renamed in the language the user switched to; the program starts anew in it.
    toolsettings::FieldRenames renames(language);
    const auto& groups = renames.Groups();
    ASSERT_FALSE(groups.empty());
    std::vector<std::pair<std::string, std::string>> captions;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        ASSERT_EQ(renames.CheckNewName(newCaption(g)), toolsettings::NameCheck::Ok) << newCaption(g);
        ASSERT_TRUE(renames.SetNewName(groups[g].caption, newCaption(g))) << groups[g].caption;
        captions.emplace_back(groups[g].caption, newCaption(g));
    }
    restartWithRenames(language, captions);
    if (HasFatalFailure())
        return;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (std::size_t e = 0; e < groups[g].entries.size(); ++e) {
            const auto& entry = groups[g].entries[e];
            const std::string text = GetUiText(entry.tag);
            EXPECT_NE(text.find(renames.EntryNewText(g, e)), std::string::npos)
                << groups[g].caption << ": " << entry.tag << " = " << text;
        }
    }

    // The telephone field on the page and in the grid, as the user sees them.
    const std::string phone = newCaption(0);
    auto* address = dynamic_cast<AddressForm*>(contact_->GetContactPage(PAGE_ADDRESS));
    ASSERT_NE(address, nullptr);
    auto* label = dynamic_cast<WLabel*>(address->FindControl("lbl_address_phone1"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText().rfind(phone, 0), 0u) << label->GetText();
    auto* search = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(TestDriver::Click(search->btn_search_search));
    ProcessPendingEvents();
    EXPECT_TRUE(heading(search->grid_search_address, phone).has_value());
}

// A field renamed to a longer caption, and the label beside its box on a page.
struct LabelCase {
    int language;
    const char* caption;
    const char* newCaption;
    int page;
    const char* label;
    const char* box;
    const char* neighbour;  // a box of the same column that stays in line, or none
};

class RenamedLabelTest : public ContactTest, public ::testing::WithParamInterface<LabelCase> {};

// The label shows the new caption whole, beside its box.
TEST_P(RenamedLabelTest, ARenamedCaptionFitsItsLabelBesideItsBox)
{
    const LabelCase& c = GetParam();
    restartWithRenames(c.language, {{c.caption, c.newCaption}});
    if (HasFatalFailure())
        return;
    TestDriver::QueueMessageBoxAnswer(IDNO);  // the address page offers no new address
    ASSERT_TRUE(contact_->GetTabControl()->SetSelected(c.page));
    ProcessPendingEvents();
    WForm* page = contact_->GetPageForm(c.page);
    ASSERT_NE(page, nullptr);
    WControl* label = page->FindControl(c.label);
    WControl* box = page->FindControl(c.box);
    ASSERT_TRUE(label && box);
    auto* shown = qobject_cast<QLabel*>(label->GetWidget());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text().toStdString().rfind(c.newCaption, 0), 0u) << shown->text().toStdString();
    // Whole, on one line or wrapped onto more.
    const QRect inside = shown->contentsRect();
    const QRect text = QFontMetrics(shown->font())
                           .boundingRect(inside, shown->alignment().toInt() | (shown->wordWrap() ? Qt::TextWordWrap : 0),
                                         shown->text());
    EXPECT_LE(text.width(), inside.width());
    EXPECT_LE(text.height(), inside.height());
    EXPECT_LE(shown->geometry().right(), box->GetWidget()->geometry().left());
    if (c.neighbour) {
        const WControl* neighbour = page->FindControl(c.neighbour);
        ASSERT_NE(neighbour, nullptr);
        EXPECT_EQ(box->GetWidget()->geometry().left(), neighbour->GetWidget()->geometry().left()) << "out of line";
    }
    contact_->GetWidget()->grab().save(QString::fromStdString(testsupport::screenshotFolder() + "renamed_label_" +
                                                              std::to_string(c.language) + "_" + c.box + ".png"));
}

INSTANTIATE_TEST_SUITE_P(
    BothLanguages, RenamedLabelTest,
    ::testing::Values(LabelCase{7, "Kundennr.", "Kunden-Nummer", PAGE_SEARCH, "lbl_search_customerno",
                                "tb_search_customerno", "tb_search_street"},
                      LabelCase{7, "Kundennr.", "Kundennummer beim Lieferanten", PAGE_SEARCH,
                                "lbl_search_customerno", "tb_search_customerno", "tb_search_email"},
                      LabelCase{9, "Phone 1", "Main switchboard", PAGE_ADDRESS, "lbl_address_phone1",
                                "tb_address_phone1", nullptr}),
    [](const ::testing::TestParamInfo<LabelCase>& info) {
        return std::to_string(info.param.language) + "_" + std::to_string(std::string(info.param.newCaption).size());
    });

// A renamed caption heads its column of the person and history lists as it was typed, umlauts
// and blanks included, and the column keeps its values.
struct HeadingCase {
    int language;
    const char* caption;
    const char* newCaption;
    int page;             // the page of the list
    const char* grid;     // the list's name
    const char* value;    // what the column shows for the person or history entry
    const char* picture;  // the file name of the window's picture
};

class RenamedHeadingTest : public ContactTest, public ::testing::WithParamInterface<HeadingCase> {};

TEST_P(RenamedHeadingTest, TheListIsHeadedByTheNewCaption)
{
    const HeadingCase& c = GetParam();
    execute("INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME, CITY) VALUES (100, 1, 1, 'Holzbau Fink', 'Bonn');"
            "INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, FIRSTNAME, SURNAME, PHONE1, MOBILE) "
            "VALUES (200, 100, 1, 'Martin', 'Fink', '0228 4711', '0171 4712');"
            "INSERT INTO REPORT (REPORTID, ADDRESSID, PERSONID, TYPEID, USERID, DATECREATED, REPORTTEXT) "
            "VALUES (300, 100, 200, 1001, 1, '2026-03-02 10:00:00', 'Angebot besprochen')");
    ASSERT_NO_FATAL_FAILURE(restartWithRenames(c.language, {{c.caption, c.newCaption}}));
    ASSERT_NE(findFirstOfCity("Bonn"), nullptr);
    ASSERT_EQ(contact_->GetAddressId(), 100);
    ASSERT_TRUE(contact_->GetTabControl()->SetSelected(c.page));
    ProcessPendingEvents();
    auto* grid = dynamic_cast<WGrid*>(contact_->GetPageForm(c.page)->FindControl(c.grid));
    ASSERT_NE(grid, nullptr);
    std::vector<std::string> headings;
    int column = -1;
    for (int i = 0; i < grid->GetColumnCount(); ++i) {
        headings.push_back(grid->GetColumnTitle(i));
        if (headings.back() == c.newCaption)
            column = i;
    }
    ASSERT_NE(column, -1) << ::testing::PrintToString(headings);
    EXPECT_EQ(grid->GetCell(0, column), c.value);
    const std::string picture = testsupport::screenshotFolder() + "renamed_heading_" + c.picture + ".png";
    contact_->GetWidget()->grab().save(QString::fromStdString(picture));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, RenamedHeadingTest,
                         ::testing::Values(HeadingCase{7, "Telefon 1", "Telefon Büro", PAGE_PERSON, "grid_person",
                                                       "0228 4711", "phone_de"},
                                           HeadingCase{7, "Mobil", "Handy (privat)", PAGE_PERSON, "grid_person",
                                                       "0171 4712", "mobile_de"},
                                           HeadingCase{9, "Phone 1", "Phone Zürich", PAGE_PERSON, "grid_person",
                                                       "0228 4711", "phone_en"},
                                           HeadingCase{7, "Art", "Gesprächsart", PAGE_REPORT, "grid_report",
                                                       "Telefonat", "type_de"}),
                         [](const ::testing::TestParamInfo<HeadingCase>& info) {
                             return std::string(info.param.picture);
                         });

// A field chosen in the rename dialog offers its old caption for typing over.
TEST_P(FieldRenameRoadTest, WhatTheUserTypesReplacesTheOldCaption)
{
    const int language = GetParam();
    createLoggedIn();
    ASSERT_TRUE(TestDriver::ChooseMenuCommand(
        contact_.get(), MenuId(language == 7 ? MenuCommand::German : MenuCommand::English)));
    contact_->Show();
    ProcessPendingEvents();
    std::string offered;
    std::string typed;
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* rename = dynamic_cast<RenameDbField*>(dialog);
        ASSERT_NE(rename, nullptr);
        ASSERT_TRUE(TestDriver::PickComboEntry(rename->cb_rename_qorfields, 0));
        offered = rename->tb_rename_newname->GetText();
        rename->GetWidget()->grab().save(QString::fromStdString(
            testsupport::screenshotFolder() + "rename_dialog_" + std::to_string(language) + ".png"));
        QWidget* box = rename->tb_rename_newname->GetWidget();
        for (const char c : std::string("Zentrale")) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
            QCoreApplication::sendEvent(box, &press);
        }
        typed = rename->tb_rename_newname->GetText();
        TestDriver::Click(rename->btn_rename_cancel);
    });
    ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::RenameFieldNames)));
    EXPECT_FALSE(offered.empty());
    EXPECT_EQ(typed, "Zentrale");
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, FieldRenameRoadTest, ::testing::Values(7, 9));

}  // namespace
