// The five pages of the extended search as a person sees them, in German and English and
// (the address page) in the large font: pictures under build/screenshots/, and on every page
// each control inside the page, none covering another and every caption whole.
#include "extended_search_fixture.h"

#include "platform/forms/wapplication.h"
#include "platform/forms/wtabcontrol.h"

#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <filesystem>

using namespace exttest;

namespace {

// The comparisons are strict, so controls that only touch do not overlap: one from x 0 with width
// 10 and one starting at x 10 fail the test 10 < 0 + 10. Both axes must intersect for a hit.
bool Overlaps(const WRect& a, const WRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The faults of one page: controls outside it, controls on top of each other, cut captions.
std::vector<std::string> LayoutFaults(SearchExtended2Page& page)
{
    std::vector<std::string> faults;
    const WRect area = page.GetClientRect();
    // Hidden controls are left out before anything is measured, so they count neither as outside
    // the page nor as covering another.
    std::vector<WControl*> shown;
    for (WControl* control : page.GetControls())
        if (control->IsVisible())
            shown.push_back(control);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const WRect a = shown[i]->GetRect();
        const std::string name = shown[i]->GetName();
        if (a.x < 0 || a.y < 0 || a.x + a.width > area.width || a.y + a.height > area.height)
            faults.push_back(name + " lies outside the page");
        // Starting behind i compares a pair once and keeps a control from being compared with
        // itself, so an overlap gives one fault, not two.
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            if (Overlaps(a, shown[j]->GetRect()))
                faults.push_back(name + " and " + shown[j]->GetName() + " overlap");
        QWidget* widget = shown[i]->GetWidget();
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            // A wrapping label grows downwards, so the height it needs at its present width is
            // compared; a label on one line is cut at the side, so its wanted width counts and its
            // height is not looked at.
            const bool fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                                : label->sizeHint().width() <= label->width();
            if (!fits)
                faults.push_back(name + " is cut: " + label->text().toStdString());
        } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            // The size hint of a check box includes the box beside the caption, so this compares
            // the whole control and not the text alone.
            if (check->sizeHint().width() > check->width())
                faults.push_back(name + " is cut: " + check->text().toStdString());
        }
    }
    return faults;
}

void SavePicture(SearchExtended2& dialog, const std::string& file)
{
    // Outstanding layout and paint events run first, otherwise the grab could show the dialog
    // before its last change.
    ProcessPendingEvents();
    const QPixmap picture = dialog.GetWidget()->grab();
    ASSERT_FALSE(picture.isNull());
    // The folder is joined on without a separator, so the macro's value has to end with a slash.
    const std::string folder = std::string(RUR_TEST_BIN_DIR) + "../screenshots/";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(picture.save(QString::fromStdString(folder + file)));
}

}  // namespace

// The parameter is the language: true runs the test in German, false in English.
class ExtendedSearchLayoutTest : public ExtendedSearchTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ExtendedSearchLayoutTest, EveryPageShowsEachControlWholeAndApart)
{
    // The fixture's text lookup reads german_ at each call, so it has to be set before the dialog
    // opens and fetches its captions. The search page itself was already opened in SetUp.
    german_ = GetParam();
    const std::string language = german_ ? "de" : "en";
    RunDialog([&](SearchExtended2& dialog) {
        EXPECT_EQ(dialog.GetText(), GetUiText("searchext2_caption"));
        for (int tab = 0; tab < 5; ++tab) {
            // SavePicture grabs the whole dialog, so the tab has to be in front, with its events
            // handled, before its page is measured and the picture taken.
            dialog.tabctrl->SetSelected(tab);
            ProcessPendingEvents();
            EXPECT_EQ(dialog.tabctrl->GetTabText(tab), GetUiText(extsearch::kTabTextTags[tab]));
            // ADD_FAILURE does not stop the test, so one run reports the faults of all tabs and
            // still saves their pictures.
            for (const std::string& fault : LayoutFaults(*dialog.GetPage(tab)))
                ADD_FAILURE() << language << " tab " << tab << ": " << fault;
            SavePicture(dialog, "extended_search_" + std::to_string(tab) + "_" + language + ".png");
        }
        if (german_) {
            // The large font of the program's view menu.
            dialog.SetFont("10.MS Sans Serif");
            // The pages get the font one by one in addition to the dialog, though only the address
            // page is measured and pictured afterwards.
            for (int tab = 0; tab < 5; ++tab)
                dialog.GetPage(tab)->SetFont("10.MS Sans Serif");
            dialog.tabctrl->SetSelected(0);
            ProcessPendingEvents();
            for (const std::string& fault : LayoutFaults(*dialog.GetPage(0)))
                ADD_FAILURE() << "large font: " << fault;
            SavePicture(dialog, "extended_search_0_de_large.png");
        }
        // The dialog does not become smaller than its minimum.
        WRect small = dialog.GetRect();
        // A request for 300 by 200 has to end at the minimum size or above; the events run before
        // the rectangle is read back.
        small.width = 300;
        small.height = 200;
        dialog.SetRect(small);
        ProcessPendingEvents();
        EXPECT_GE(dialog.GetRect().width, SearchExtended2::kMinWidth);
        EXPECT_GE(dialog.GetRect().height, SearchExtended2::kMinHeight);
        TestDriver::Click(dialog.btn_searchext2_close);
    });
}

// The generator replaces the numeric suffix of the test names with the language, so a failure
// shows at once which one is affected.
INSTANTIATE_TEST_SUITE_P(Languages, ExtendedSearchLayoutTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "German" : "English"; });
