// The address page as a person sees it: a sample address in German and in English, saved as
// pictures beside the test programs, every control of each more-fields panel inside the page
// and none covering another; and the window-free tables behind the panels and popup menus.
#include "address_page_fixture.h"

#include "records/address/address_page_fields.h"

#include <QPixmap>
#include <QWidget>

#include <set>

using namespace addresstest;

namespace {

// The comparisons are strict, so controls that only share an edge pass: with a at x 0 and width 10
// and b at x 10, the test b.x < a.x + a.width is 10 < 10, which is false.
bool overlaps(const WRect& a, const WRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

class AddressPageLayoutTest : public AddressPageTest {
protected:
    // The visible controls of the page, except the frame that borders the more-fields area.
    std::vector<WControl*> visibleControls()
    {
        // The frame is left out because it surrounds the panel's controls and would count as
        // covering each of them.
        std::vector<WControl*> shown;
        for (WControl* control : page_.GetControls())
            if (control->IsVisible() && control->GetName() != "frm_address_morefields")
                shown.push_back(control);
        return shown;
    }

    void expectNoOverlap(int panel)
    {
        // The panel is switched and pending events are handled before any rectangle is read, so
        // the visible set and its geometry belong to this panel.
        page_.ShowMoreFields(panel);
        pump();
        const WRect page = page_.GetClientRect();
        const std::vector<WControl*> shown = visibleControls();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const WRect a = shown[i]->GetRect();
            EXPECT_GT(a.width, 0) << shown[i]->GetName();
            EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= page.width && a.y + a.height <= page.height)
                << shown[i]->GetName() << " lies outside the page in panel " << panel;
            // Starting at i + 1 compares each pair once and no control with itself: three controls
            // give the pairs 0-1, 0-2 and 1-2.
            for (std::size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(overlaps(a, shown[j]->GetRect()))
                    << shown[i]->GetName() << " and " << shown[j]->GetName() << " overlap in panel " << panel;
        }
    }

    // Goes back to panel 1 first, because the loop of the calling test leaves its last panel open.
    // The file name is appended to the folder constant without a separator. A failed ASSERT here
    // leaves only this helper, not the test that called it.
    void saveScreenshot(const std::string& file)
    {
        page_.ShowMoreFields(1);
        pump();
        QWidget* widget = page_.GetWidget();
        ASSERT_NE(widget, nullptr);
        const QPixmap picture = widget->grab();
        ASSERT_FALSE(picture.isNull());
        EXPECT_TRUE(picture.save(QString::fromStdString(std::string(RUR_TEST_BIN_DIR) + file)));
    }
};

TEST_F(AddressPageLayoutTest, GermanPageShowsEveryControlApart)
{
    for (int panel = 1; panel <= addresspage::kMoreFieldsPanelCount; ++panel)
        expectNoOverlap(panel);
    EXPECT_EQ(control<WLabel>("lbl_address_companyname")->GetText(), messages_.GetMessage("address_companyname"));
    // The loop has left the last panel open, and this is that panel's caption. It has to be
    // checked before saveScreenshot, which switches to panel 1.
    EXPECT_EQ(control<WLabel>("lbl_address_morefields")->GetText(), messages_.GetMessage("address_addfield2"));
    saveScreenshot("address_page_de.png");
}

TEST_F(AddressPageLayoutTest, EnglishPageShowsEveryControlApart)
{
    // The message texts are loaded before the page is told to update, since the labels are
    // compared with what messages_ now returns.
    services_->language = 9;
    loadTexts(9);
    page_.UpdateLanguageText(9);
    for (int panel = 1; panel <= addresspage::kMoreFieldsPanelCount; ++panel)
        expectNoOverlap(panel);
    EXPECT_EQ(control<WLabel>("lbl_address_companyname")->GetText(), messages_.GetMessage("address_companyname"));
    // The comparison above would also hold if label and lookup both gave the placeholder for an
    // unknown tag, so this makes sure that a real text was found.
    EXPECT_NE(messages_.GetMessage("address_companyname"), "???: address_companyname");
    saveScreenshot("address_page_en.png");
}

TEST_F(AddressPageLayoutTest, MoreFieldsPanelShowsOnlyItsOwnControlsAndIsRemembered)
{
    page_.ShowMoreFields(3);
    for (int panel = 1; panel <= addresspage::kMoreFieldsPanelCount; ++panel)
        for (const char* name : addresspage::PanelControls(panel))
            EXPECT_EQ(page_.FindControl(name)->IsVisible(), panel == 3) << name;
    EXPECT_EQ(control<WLabel>("lbl_address_morefields")->GetText(), messages_.GetMessage("address_ccard"));

    // A number without a panel is accepted: the caption becomes empty and the controls of panel 3,
    // shown until now, are hidden as well.
    page_.ShowMoreFields(7);
    EXPECT_EQ(control<WLabel>("lbl_address_morefields")->GetText(), "");
    for (int panel = 1; panel <= addresspage::kMoreFieldsPanelCount; ++panel)
        for (const char* name : addresspage::PanelControls(panel))
            EXPECT_FALSE(page_.FindControl(name)->IsVisible()) << name;

    // The last panel chosen, not the earlier 3 or 7, must be in the settings once the page is
    // destroyed. It is stored as text, hence "2".
    page_.ShowMoreFields(2);
    page_.Destroy();
    EXPECT_EQ(win::RegistryKey(win::Hive::CurrentUser, services_->GetSettingsKey()).text("MoreFieldsSetting"), "2");
}

TEST(AddressPageFields, PanelsHoldEveryPanelControlOnce)
{
    // The set holds std::string, so names are compared by their text and not by pointer. A name
    // listed twice, in one panel or in two, makes insert return false.
    std::set<std::string> seen;
    for (int panel = 1; panel <= addresspage::kMoreFieldsPanelCount; ++panel)
        for (const char* name : addresspage::PanelControls(panel))
            EXPECT_TRUE(seen.insert(name).second) << name;
    // The total catches a control that was dropped from a panel, which the duplicate test alone
    // would not notice. Numbers outside the panels, 0 and 6, give empty results instead of
    // failing.
    EXPECT_EQ(seen.size(), 29u);
    EXPECT_TRUE(addresspage::PanelControls(0).empty());
    EXPECT_TRUE(addresspage::PanelControls(6).empty());
    EXPECT_EQ(addresspage::PanelCaptionTag(6), "");
}

TEST(AddressPageFields, ContextMenuFieldNumbers)
{
    struct Case {
        const char* control;
        int panel;
        int field;
    };
    // The same label can stand for different fields: lbl_address_morefields gives 40 in panel 4,
    // 41 in panel 5 and 0 in panel 2. A control that has no field number at all gives -1, which is
    // distinct from 0.
    const Case cases[] = {
        {"cb_address_interest1", 1, 5},    {"cb_address_interest2", 1, 5}, {"cb_address_headquarter", 1, 25},
        {"lbl_address_morefields", 4, 40}, {"lbl_address_morefields", 5, 41}, {"lbl_address_morefields", 2, 0},
        {"lbl_address_selfield3", 1, 36},  {"tb_address_companyname", 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(addresspage::ContextMenuField(c.control, c.panel), c.field) << c.control << " " << c.panel;
}

TEST(AddressPageFields, CaptionTagsAndSettingNumbers)
{
    // Labels and check boxes lose their prefix up to the first underscore; a text box has no
    // caption and gives an empty tag.
    EXPECT_EQ(addresspage::CaptionTag("lbl_address_WWW"), "address_WWW");
    EXPECT_EQ(addresspage::CaptionTag("ch_address_status_mailingonce"), "address_status_mailingonce");
    EXPECT_EQ(addresspage::CaptionTag("tb_address_city"), "");
    // Leading blanks and a sign are accepted and reading stops at the first character that is no
    // digit, so "  -2x" gives -2. Text without a number gives 0, and a number too large stops at
    // the largest 32-bit value.
    const std::pair<const char*, int> numbers[] = {{"3", 3}, {"  -2x", -2}, {"+7", 7}, {"abc", 0}, {"", 0},
                                                   {"99999999999", 2147483647}};
    for (const auto& [text, number] : numbers)
        EXPECT_EQ(addresspage::SettingNumber(text), number) << text;
}
