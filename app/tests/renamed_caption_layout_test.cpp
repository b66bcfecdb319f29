// Long renamed field captions on every page that shows them, in German and English and in the
// normal and the large font: each caption is shown whole (wrapped where its column has no room
// for one line) and covered by no other control, the boxes of a column keep one left edge, and
// the boxes of short content (post code, country code, date) keep the width their content
// needs. Pictures of each page are written to the test's picture folder for a person to look at.
#include "app/contact.h"
#include "app/tests/contact_fixture.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtabcontrol.h"
#include "search/export_report.h"
#include "search/extended/search_extended2.h"
#include "search/extended/search_extended2_page.h"
#include "search/search_form.h"
#include "tests/support/screenshot_folder.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using testsupport::ContactTest;

namespace {

struct Rename {
    const char* caption;
    const char* newCaption;
};

// Captions renamed to about the longest the rename dialog takes (30 characters), with umlauts.
const std::vector<Rename> kGermanRenames = {
    {"Kundennr.", "Kundennummer beim Lieferanten"},
    {"Telefon 1", "Durchwahl Geschäftsführung"},
    {"Rang", "Stellung im Unternehmen"},
    {"Art", "Gesprächsart beim Kunden"},
    {"2. Adresszeile", "Zusatz zur Anschrift"},
    {"Freies Feld 1", "Kundennummer beim Händler"},
};
const std::vector<Rename> kEnglishRenames = {
    {"Phone 1", "Direct line of the management"},
    {"Phone 2", "Home phone"},
};

// One address in Munich with its contact person and a history entry, for the pages to show.
const char* const kRecords =
    "insert into address (addressid, userid, groupid, customerno, companyname, street, zip_street, city, ccodeid, "
    "datecreated, datechanged) values (1, 1, 1, 'K-4711', 'Alpha Handel', 'Marienplatz 8', '80331', 'München', 1, "
    "'2026-12-15 18:26:55.283', '2026-12-15 18:26:55.283');"
    "insert into person (personid, addressid, defaultperson, firstname, surname, phone1, birthdate) "
    "values (11, 1, 1, 'Anna', 'Ant', '089 1234567', '1970-12-31');"
    "insert into report (reportid, addressid, personid, typeid, userid, datecreated, datechanged, reporttext) "
    "values (21, 1, 11, 1, 1, '2026-12-15 18:30:00.000', '2026-12-15 18:30:00.000', 'Angebot besprochen')";

struct LayoutCase {
    int language;   // 7 German, 9 English
    int pointSize;  // 8 normal, 10 large
};

std::string caseName(const LayoutCase& c)
{
    return std::string(c.language == 7 ? "de" : "en") + (c.pointSize == 10 ? "_large" : "_normal");
}

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << caseName(c); }

void pump()
{
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
}

// Boxes that begin at one left edge on a page, and the boxes of short content on it with the
// text each must show whole.
struct PageColumns {
    std::vector<std::vector<const char*>> columns;
    std::vector<std::pair<const char*, const char*>> contents;
};

const PageColumns kAddressPage{
    {{"tb_address_customerno", "tb_address_companyname", "tb_address_addressline2", "cb_address_title",
      "tb_address_firstname", "tb_address_saluttext", "tb_address_pobox", "tb_address_street", "tb_address_ZIP",
      "cb_address_LKZ", "tb_address_vatno"},
     {"tb_address_phone1", "tb_address_phone2", "tb_address_fax", "tb_address_mobile", "tb_address_email",
      "tb_address_www", "cb_address_type", "cb_address_category", "ch_address_headquarter",
      "cb_address_companysize", "cb_address_branch", "cb_address_interest1", "cb_address_interest2", "cb_address_abc",
      "cb_address_area"}},
    {{"tb_address_ZIP", "80331"}, {"cb_address_LKZ", nullptr}},
};
const PageColumns kPersonPage{
    {{"cb_person_title", "tb_person_firstname", "tb_person_addressline2", "tb_person_saluttext", "tb_person_birthdate"},
     {"tb_person_phone1", "tb_person_phone2", "tb_person_fax", "tb_person_mobile", "tb_person_email",
      "tb_person_freefield1", "cb_person_rang", "cb_person_func", "cb_person_freeselection1"}},
    {{"tb_person_birthdate", "31.12.1970"}},
};
const PageColumns kSearchPage{
    {{"tb_search_company", "tb_search_surname", "cb_search_LKZ"},
     {"tb_search_street", "tb_search_customerno", "tb_search_email", "tb_search_phone"}},
    {{"tb_search_zip", "80331"}, {"cb_search_LKZ", nullptr}},
};
const PageColumns kHistoryPage{{{"cb_report_type", "tb_report_owner"}}, {}};
const PageColumns kExtendedAddressPage{
    {{"tb_searchext2addr_customerno", "tb_searchext2addr_company", "tb_searchext2addr_street", "tb_searchext2addr_zip",
      "cb_searchext2addr_lkz", "tb_searchext2addr_county", "tb_searchext2addr_vatno", "tb_searchext2addr_www"}},
    {{"tb_searchext2addr_zip", "80331"}, {"cb_searchext2addr_lkz", nullptr}},
};
const PageColumns kNoColumns{};

std::string place(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// The widest entry of a list.
QString widestEntry(const QComboBox* combo)
{
    const QFontMetrics metrics(combo->font());
    QString widest;
    for (int i = 0; i < combo->count(); ++i)
        if (metrics.horizontalAdvance(combo->itemText(i)) > metrics.horizontalAdvance(widest))
            widest = combo->itemText(i);
    return widest;
}

// The room a list shows its chosen entry in, beside its arrow.
int shownWidth(const QComboBox* combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
}

class RenamedCaptionLayoutTest : public ContactTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    // Renames the captions as the rename dialog saves them and starts the program anew in the
    // case's language and font size.
    void startRenamed()
    {
        const LayoutCase& c = GetParam();
        execute(kRecords);
        std::vector<std::pair<std::string, std::string>> captions;
        for (const Rename& rename : renames_())
            captions.emplace_back(rename.caption, rename.newCaption);
        restartWithRenames(c.language, captions);
        if (HasFatalFailure())
            return;
        if (c.pointSize != 8) {
            ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::LargeFont)));
        }
        pump();
    }

    const std::vector<Rename>& renames_() const
    {
        return GetParam().language == 7 ? kGermanRenames : kEnglishRenames;
    }

    // How many of the renamed captions the form shows: each must be whole.
    int renamedCaptionsOn(WForm& form) const
    {
        int found = 0;
        for (WControl* control : form.GetControls()) {
            auto* label = qobject_cast<QLabel*>(control->GetWidget());
            if (!label || !control->IsVisible())
                continue;
            for (const Rename& rename : renames_())
                if (label->text().contains(QString::fromUtf8(rename.newCaption)))
                    ++found;
        }
        return found;
    }

    // Every caption of the form whole inside its label and covered by no other control; the
    // columns' boxes in line; the short-content boxes wide enough for their content.
    static void expectLaidOut(WForm& form, const PageColumns& page, const std::string& where)
    {
        std::vector<WControl*> shown;
        for (WControl* control : form.GetControls())
            if (control->IsVisible() && !dynamic_cast<WFrame*>(control) && control->GetRect().width > 1)
                shown.push_back(control);
        for (WControl* control : shown) {
            auto* label = qobject_cast<QLabel*>(control->GetWidget());
            if (!label || label->text().isEmpty())
                continue;
            const std::string what = where + " " + control->GetName() + " \"" + label->text().toStdString() + "\"";
            const QRect inside = label->contentsRect();
            const int flags = label->alignment().toInt() | (label->wordWrap() ? Qt::TextWordWrap : 0);
            const QRect text = QFontMetrics(label->font()).boundingRect(inside, flags, label->text());
            EXPECT_LE(text.width(), inside.width()) << what << " is cut at the right";
            // Every line of the caption stands inside the label.
            const QFontMetrics metrics(label->font());
            const int lines = std::max(1, (text.height() + metrics.lineSpacing() / 2) / metrics.lineSpacing());
            EXPECT_LE((lines - 1) * metrics.lineSpacing() + metrics.ascent(), inside.height())
                << what << " shows " << inside.height() / metrics.lineSpacing() << " of its " << lines << " lines";
            for (WControl* other : shown)
                if (other != control && other->GetWidget()->geometry().intersects(label->geometry()))
                    ADD_FAILURE() << what << " is covered by " << other->GetName() << " (" << place(label->geometry())
                                  << " and " << place(other->GetWidget()->geometry()) << ")";
        }
        for (const auto& column : page.columns) {
            WControl* first = form.FindControl(column.front());
            ASSERT_NE(first, nullptr) << column.front();
            for (const char* name : column) {
                WControl* box = form.FindControl(name);
                ASSERT_NE(box, nullptr) << name;
                EXPECT_EQ(box->GetWidget()->geometry().left(), first->GetWidget()->geometry().left())
                    << where << " " << name << " is out of line with " << column.front();
            }
        }
        for (const auto& [name, content] : page.contents) {
            WControl* box = form.FindControl(name);
            ASSERT_NE(box, nullptr) << name;
            if (auto* combo = qobject_cast<QComboBox*>(box->GetWidget())) {
                const QString widest = widestEntry(combo);
                ASSERT_FALSE(widest.isEmpty()) << name << " has no entries";
                EXPECT_GE(shownWidth(combo), QFontMetrics(combo->font()).horizontalAdvance(widest))
                    << where << " " << name << " cannot show \"" << widest.toStdString() << "\"";
            } else if (auto* edit = qobject_cast<QLineEdit*>(box->GetWidget())) {
                const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
                EXPECT_GE(edit->width() - 2 * frame - 4, QFontMetrics(edit->font()).horizontalAdvance(content))
                    << where << " " << name << " cannot show \"" << content << "\"";
            }
        }
    }

    static void savePicture(WForm& form, const std::string& name)
    {
        const QPixmap picture = form.GetWidget()->grab();
        ASSERT_FALSE(picture.isNull());
        EXPECT_TRUE(picture.save(QString::fromStdString(testsupport::screenshotFolder() + name + ".png")));
    }

    void checkPage(int page, const PageColumns& columns, const char* name)
    {
        ASSERT_TRUE(contact_->GetTabControl()->SetSelected(page));
        pump();
        TestDriver::Reset();
        WForm* form = contact_->GetPageForm(page);
        ASSERT_NE(form, nullptr);
        expectLaidOut(*form, columns, name);
        savePicture(*contact_, std::string("renamed_") + name + "_" + caseName(GetParam()));
    }
};

TEST_P(RenamedCaptionLayoutTest, RenamedCaptionsShowWholeWithBoxesInLineAndWideEnough)
{
    startRenamed();
    if (HasFatalFailure())
        return;
    const bool german = GetParam().language == 7;
    // The search finds the addresses, so the record pages show one.
    auto* search = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(TestDriver::Click(search->btn_search_search));
    pump();

    checkPage(PAGE_SEARCH, kSearchPage, "search_page");
    checkPage(PAGE_ADDRESS, kAddressPage, "address_page");
    checkPage(PAGE_PERSON, kPersonPage, "person_page");
    checkPage(PAGE_REPORT, kHistoryPage, "history_page");
    EXPECT_GE(renamedCaptionsOn(*contact_->GetPageForm(PAGE_ADDRESS)), 2);
    EXPECT_GE(renamedCaptionsOn(*contact_->GetPageForm(PAGE_PERSON)), german ? 3 : 1);
    if (german) {
        EXPECT_GE(renamedCaptionsOn(*contact_->GetPageForm(PAGE_SEARCH)), 1);
        EXPECT_GE(renamedCaptionsOn(*contact_->GetPageForm(PAGE_REPORT)), 1);
    }

    // The extended search, each of its pages.
    ASSERT_TRUE(contact_->GetTabControl()->SetSelected(PAGE_SEARCH));
    pump();
    int pages = 0;
    int renamed = 0;
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* extended = dynamic_cast<SearchExtended2*>(dialog);
        ASSERT_NE(extended, nullptr);
        for (int i = 0; i < 5; ++i) {
            extended->tabctrl->SetSelected(i);
            pump();
            SearchExtended2Page* page = extended->GetPage(i);
            ASSERT_NE(page, nullptr);
            ++pages;
            renamed += renamedCaptionsOn(*page);
            const std::string name = "extended_search_" + std::to_string(i + 1);
            expectLaidOut(*page, i == 0 ? kExtendedAddressPage : kNoColumns, name);
            savePicture(*extended, "renamed_" + name + "_" + caseName(GetParam()));
        }
        extended->EndDialog(0);
    });
    ASSERT_TRUE(TestDriver::Click(search->btn_search_extended));
    EXPECT_EQ(pages, 5);
    if (german) {
        EXPECT_GE(renamed, 4);
    }

    if (!german)
        return;
    // The history export's question names the renamed type.
    bool asked = false;
    TestDriver::QueueFileDialogAnswer({{program_ + "export.txt"}, 3});
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* report = dynamic_cast<ExportReport*>(dialog);
        ASSERT_NE(report, nullptr);
        asked = true;
        EXPECT_EQ(renamedCaptionsOn(*report), 1);
        expectLaidOut(*report, kNoColumns, "export_report");
        savePicture(*report, "renamed_export_report_" + caseName(GetParam()));
        TestDriver::Click(report->btn_exportreport_cancel);
    });
    contact_->ExecuteCommand(MenuId(MenuCommand::ExportSerialLetterText));
    pump();
    EXPECT_TRUE(asked);
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndFontSizes, RenamedCaptionLayoutTest,
                         ::testing::Values(LayoutCase{7, 8}, LayoutCase{9, 8}, LayoutCase{7, 10}, LayoutCase{9, 10}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return caseName(info.param); });

}  // namespace
