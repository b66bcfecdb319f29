// The person page as a person sees it: a sample person in German and in English, saved as
// pictures beside the test programs, every visible control inside the page and none covering
// another, and each label with the text of its language.
#include "person_page_fixture.h"

#include "platform/forms/wgrid.h"

#include <QPixmap>
#include <QWidget>

using namespace persontest;

namespace {

bool overlaps(const WRect& a, const WRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

class PersonPageLayoutTest : public PersonPageTest {
protected:
    void expectEveryControlApart()
    {
        pump();
        const WRect page = page_->GetClientRect();
        std::vector<WControl*> shown;
        for (WControl* control : page_->GetControls())
            if (control->IsVisible())
                shown.push_back(control);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const WRect a = shown[i]->GetRect();
            EXPECT_GT(a.width, 0) << shown[i]->GetName();
            EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= page.width && a.y + a.height <= page.height)
                << shown[i]->GetName() << " lies outside the page";
            for (std::size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(overlaps(a, shown[j]->GetRect()))
                    << shown[i]->GetName() << " and " << shown[j]->GetName() << " overlap";
        }
    }

    void saveScreenshot(const std::string& file)
    {
        page_->GotSelected();
        addresstest::pumpUntil([this] { return !control<WLabel>("lbl_person_company_value")->GetText().empty(); });
        QWidget* widget = page_->GetWidget();
        ASSERT_NE(widget, nullptr);
        const QPixmap picture = widget->grab();
        ASSERT_FALSE(picture.isNull());
        std::filesystem::create_directories(std::string(RUR_TEST_BIN_DIR) + "../screenshots");
        EXPECT_TRUE(picture.save(QString::fromStdString(std::string(RUR_TEST_BIN_DIR) + "../screenshots/" + file)));
    }
};

TEST_F(PersonPageLayoutTest, GermanPageShowsEveryControlApart)
{
    expectEveryControlApart();
    EXPECT_EQ(control<WLabel>("lbl_person_firstname")->GetText(), messages_.GetMessage("person_firstname"));
    EXPECT_EQ(control<WLabel>("lbl_person_firstname")->GetText(), "Vorname");
    saveScreenshot("person_page_de.png");
}

TEST_F(PersonPageLayoutTest, EnglishPageShowsEveryControlApart)
{
    services_->language = 9;
    loadTexts(9);
    page_->UpdateLanguageText(9);
    select(kCompany, 201);
    expectEveryControlApart();
    EXPECT_EQ(control<WLabel>("lbl_person_firstname")->GetText(), "First name");
    // The grid shows the columns of the English list, each with its value, under the headings
    // the other grids give them.
    auto* grid = control<WGrid>("grid_person");
    ASSERT_EQ(grid->GetColumnCount(), 5);
    EXPECT_EQ(grid->GetColumnTitle(1), "First name");
    EXPECT_EQ(grid->GetColumnTitle(4), "E-mail");
    EXPECT_EQ(grid->GetCell(0, 1), "Anna");
    saveScreenshot("person_page_en.png");
}
