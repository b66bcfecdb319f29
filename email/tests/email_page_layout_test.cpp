// The e-mail page as a person sees it, in German and English and in the normal and the large
// font: a sample mail selected with its text, its address lists resolved to persons and its
// attachment icons; every control inside the page, none covering another, every caption shown
// whole. Pictures go to build/screenshots/ for a person to look at.
#include "email/tests/email_page_fixture.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

namespace {

using emailtest::EmailPageTest;
using emailtest::pump;

// Runs one layout check for four pairs of language and font size. The fixture has already built a
// German page in the normal font, so a case changes just what differs, sizes the page again, and
// reloads the address to fill it. The test then compares the rectangles of the visible controls
// with the page and with one another, measures the label texts, and saves a picture named after
// the case.
struct LayoutCase {
    int language;   // 7 German, 9 English
    int pointSize;  // 8 normal, 10 large
};

// Serves as both test name and picture name, so it must differ per case and keep to letters,
// digits and underscores: {9, 10} gives "en_large", {7, 8} gives "de".
std::string caseName(const LayoutCase& c)
{
    return std::string(c.language == 7 ? "de" : "en") + (c.pointSize == 10 ? "_large" : "");
}

// GoogleTest finds this by the argument's type and prints the name in its messages instead of the
// raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* out)
{
    *out << caseName(c);
}

class EmailPageLayoutTest : public EmailPageTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(EmailPageLayoutTest, SampleMailShowsEveryControlApartAndWhole)
{
    const LayoutCase& c = GetParam();
    if (c.language != 7) {
        services_->language = c.language;
        loadTexts(c.language);
        page_->UpdateGrid(c.language);
    }
    if (c.pointSize != 8)
        page_->SetFont(std::to_string(c.pointSize) + ".MS Sans Serif");
    // Has to follow SetFont, because dialog units are converted to pixels by the page's font.
    page_->SetRect(page_->DialogToPixels({0, 0, 524, 290}));  // the page's design size in its font
    selectAddress(100);
    // selectAddress does not wait for the company name, so it needs a wait of its own.
    ASSERT_TRUE(emailtest::pumpUntil([this] { return !text("lbl_email_company_value").empty(); }));
    showRow(0);
    list("lb_email_to")->PickEntry(0);
    pump();
    ASSERT_FALSE(text("tb_email_textascii").empty());
    // The two entries are offer.txt and the subfolder sub of mail 2.
    ASSERT_EQ(dynamic_cast<WListView*>(page_->FindControl("lv_attachments"))->GetCount(), 2);

    const WRect area = page_->GetClientRect();
    std::vector<WControl*> shown;
    for (WControl* control : page_->GetControls())
        if (control->IsVisible())
            shown.push_back(control);
    // The fixed number catches a control that is missing or hidden, which the loop below would
    // pass over.
    EXPECT_EQ(shown.size(), 17u);
    EXPECT_FALSE(text("tb_email_subject").empty()) << "the shown mail's subject is shown above its text";
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const WRect a = shown[i]->GetRect();
        const std::string name = shown[i]->GetName();
        EXPECT_TRUE(a.width > 0 && a.height > 0 && a.x >= 0 && a.y >= 0 && a.x + a.width <= area.width &&
                    a.y + a.height <= area.height)
            << name << " lies outside the page";
        // Starting at i + 1 tests each pair once and no control against itself.
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const WRect b = shown[j]->GetRect();
            // Strict comparisons let neighbours touch: with a from 0 to 10 and b starting at 10,
            // b.x < a.x + a.width is 10 < 10, so there is no overlap.
            const bool overlap = a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
            EXPECT_FALSE(overlap) << name << " " << a.x << "," << a.y << " " << a.width << "x" << a.height << " and "
                                  << shown[j]->GetName() << " " << b.x << "," << b.y << " " << b.width << "x" << b.height
                                  << " overlap";
        }
        // Text is measured for labels alone, in the label's own font; other controls and empty
        // labels skip this part.
        if (auto* label = qobject_cast<QLabel*>(shown[i]->GetWidget()); label && !label->text().isEmpty()) {
            const QFontMetrics metrics(label->font());
            EXPECT_GE(label->width(), metrics.horizontalAdvance(label->text()))
                << name << " \"" << label->text().toStdString() << "\" is cut off";
            EXPECT_GE(label->height(), metrics.height()) << name << " is cut at the bottom";
        }
    }

    const std::string folder = std::string(RUR_TEST_BIN_DIR) + "../screenshots/";
    std::filesystem::create_directories(folder);
    const QPixmap picture = page_->GetWidget()->grab();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(QString::fromStdString(folder + "email_page_" + caseName(c) + ".png")));
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndFonts, EmailPageLayoutTest,
                         ::testing::Values(LayoutCase{7, 8}, LayoutCase{9, 8}, LayoutCase{7, 10}, LayoutCase{9, 10}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return caseName(info.param); });

}  // namespace
