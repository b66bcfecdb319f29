// Forms built from a control table: names, ids, tab order and pixel places from dialog
// units; the resize rule (also after many resizes); fonts and dialog-unit arithmetic.
#include "demo_form.h"
#include "forms_fixture.h"

#include "platform/forms/wfont.h"
#include "platform/forms/wgeometry.h"
#include "platform/forms/wtabcontrol.h"

#include <QApplication>
#include <QWidget>

namespace {

using FormsLayout = FormsTest;

// Builds the demo form, then walks the same control table and checks that each entry produced a
// control with the entry's id, name and place. The expected places are worked out from the form's
// own base units, so the result does not depend on the font found on the machine.
TEST_F(FormsLayout, TableBuildsNamedControlsAtTheirDialogUnitPlaces) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    EXPECT_EQ(form.createCalls, 1);
    WDialogBaseUnits units = form.GetBaseUnits();
    // With base units of zero every expected rectangle would shrink to zeros and the comparisons
    // below would prove little, so the test stops here.
    ASSERT_GT(units.averageWidth, 0);
    ASSERT_GT(units.height, 0);

    auto table = DemoForm::Table(form);
    // The loop below looks up table entries only; equal sizes rule out further controls that no
    // entry asked for.
    ASSERT_EQ(form.GetControls().size(), table.size());
    for (const auto& entry : table) {
        WControl* control = form.FindControl(entry.id);
        ASSERT_NE(control, nullptr) << entry.slot.GetName();
        EXPECT_EQ(control->GetName(), entry.slot.GetName());
        EXPECT_EQ(control->GetWidget()->objectName().toStdString(), control->GetName());
        WRect expected = DialogRectToPixels(entry.rect, units);
        WRect actual = control->GetRect();
        if (dynamic_cast<WComboBox*>(control)) {
            // The requested height is the open list's; the closed box is one line high.
            EXPECT_EQ((WRect{actual.x, actual.y, actual.width, expected.height}), expected);
            EXPECT_LT(actual.height, expected.height);
        } else {
            EXPECT_EQ(actual, expected) << control->GetName();
        }
        EXPECT_EQ(control->GetWidget()->parentWidget(), form.GetClientWidget());
    }
    // Lookup by name must give the very object that was stored in the form's member through the
    // entry's slot.
    EXPECT_EQ(form.FindControl("tb_city"), form.tb_city);
    EXPECT_EQ(form.tb_name->GetBindingTexts().column, "name");
    EXPECT_EQ(form.tb_city->GetBindingTexts().personMark, "1");
    EXPECT_EQ(form.tb_name->GetTextLimit(), 20);
    EXPECT_EQ(form.btn_ok->GetText(), "&OK");
    EXPECT_EQ(form.GetDefaultButton(), form.btn_ok);
    EXPECT_EQ(form.tb_info->GetFont().GetDescription().face, "Arial");
}

// Two steps: the control list is shown to be sorted by id, then Qt's focus chain is shown to meet
// the widgets in that list's order. Together they prove that Tab follows the ids.
TEST_F(FormsLayout, TabOrderFollowsDialogIds) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    std::vector<QWidget*> widgets;
    for (WControl* c : form.GetControls()) widgets.push_back(c->GetWidget());
    std::vector<int> ids;
    for (WControl* c : form.GetControls()) ids.push_back(c->GetId());
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    // Walking the focus chain from the first control meets the others in id order.
    std::vector<QWidget*> met;
    // The chain also runs through widgets that are not in the list, such as the form's own, so
    // those are skipped, and a widget met twice is recorded once.
    for (QWidget* w = widgets.front(); met.size() < widgets.size(); w = w->nextInFocusChain()) {
        if (std::find(widgets.begin(), widgets.end(), w) != widgets.end() &&
            std::find(met.begin(), met.end(), w) == met.end())
            met.push_back(w);
        // The focus chain is a ring, so being back at the first control after meeting others means
        // a full round. The size check keeps the very first step, where met holds just that
        // control, from ending the walk.
        if (met.size() > 1 && w == widgets.front()) break;
    }
    EXPECT_EQ(met, widgets);
}

TEST_F(FormsLayout, DestroyRaisesDestroyFreesControlsAndEmptiesMembers) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    int destroyed = 0;
    // Handlers run before the controls are freed, so they can still use the form's members; the
    // members become null only afterwards, as checked below.
    form.AddEventHandler(WEvent::Destroy, &form, [&](WObject*, WObject*, WEventData*) {
        EXPECT_NE(form.tb_name, nullptr);  // still there while the handlers run
        ++destroyed;
        return false;
    });
    EXPECT_TRUE(form.Destroy());
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(form.tb_name, nullptr);
    EXPECT_EQ(form.btn_ok, nullptr);
    EXPECT_TRUE(form.GetControls().empty());
    EXPECT_FALSE(form.IsCreated());
    // A form that is no longer created has nothing to destroy, and Destroy reports that with
    // false.
    EXPECT_FALSE(form.Destroy());
}

TEST_F(FormsLayout, CloseCanBeRefusedByAHandler) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    bool refuse = true;
    // Returning true from the Close handler stops the close: Close gives false and the form stays
    // created. The flag is captured by reference, so the same handler lets the second Close
    // through.
    form.AddEventHandler(WEvent::Close, &form, [&](WObject*, WObject*, WEventData*) { return refuse; });
    EXPECT_FALSE(form.Close());
    EXPECT_TRUE(form.IsCreated());
    refuse = false;
    EXPECT_TRUE(form.Close());
    EXPECT_FALSE(form.IsCreated());
}

TEST(FormsResizeRule, MovesAndGrowsByPercentagesOfTheChange) {
    const WRect original{10, 20, 100, 30};
    struct Case {
        WResizeRule rule;
        int dx, dy;
        WRect expected;
    };
    // A rule holds percentages for x, y, width and height; x and width take their share of dx, y
    // and height theirs of dy. For {25, 25, 25, 0} with dx 100 and dy 40, x is 10 + 25 = 35, y is
    // 20 + 10 = 30, width is 100 + 25 = 125 and height stays 30.
    const std::vector<Case> cases = {
        {{0, 0, 0, 0}, 200, 100, original},
        {{0, 0, 100, 0}, 200, 100, {10, 20, 300, 30}},
        {{100, 0, 0, 0}, 200, 100, {210, 20, 100, 30}},
        {{50, 0, 50, 0}, 200, 100, {110, 20, 200, 30}},
        {{25, 25, 25, 0}, 100, 40, {35, 30, 125, 30}},
        {{0, 100, 0, 100}, 0, 60, {10, 80, 100, 90}},
        {{0, 0, 100, 100}, -150, -50, {10, 20, 0, 0}},  // never below zero
    };
    for (const auto& c : cases) EXPECT_EQ(ApplyResizeRule(original, c.rule, c.dx, c.dy), c.expected);
}

TEST_F(FormsLayout, ResizingTheFormAppliesTheRulesWithoutDrift) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    WRect client = form.GetClientRect();
    WRect name = form.tb_name->GetRect(), country = form.cb_country->GetRect(), ok = form.btn_ok->GetRect();
    WRect label = form.lbl_name->GetRect();
    int sizeEvents = 0;
    form.AddEventHandler(WEvent::Size, &form, [&](WObject*, WObject*, WEventData*) { return ++sizeEvents, false; });

    form.SetClientSize(client.width + 101, client.height + 51);
    EXPECT_EQ(form.GetClientRect().width, client.width + 101);
    EXPECT_GT(sizeEvents, 0);
    EXPECT_EQ(form.tb_name->GetRect(), (WRect{name.x, name.y, name.width + 101, name.height}));
    // Half of 101 is 50.5, and both the left edge and the width take 50: each share is rounded
    // down on its own.
    EXPECT_EQ(form.cb_country->GetRect(), (WRect{country.x + 50, country.y, country.width + 50, country.height}));
    EXPECT_EQ(form.btn_ok->GetRect(), (WRect{ok.x + 101, ok.y + 51, ok.width, ok.height}));
    EXPECT_EQ(form.lbl_name->GetRect(), label);

    // Odd steps whose percentages do not divide evenly, then back to the start.
    for (int i = 0; i < 200; ++i) form.SetClientSize(client.width + (i * 37) % 113, client.height + (i * 11) % 29);
    form.SetClientSize(client.width, client.height);
    EXPECT_EQ(form.tb_name->GetRect(), name);
    EXPECT_EQ(form.cb_country->GetRect(), country);
    EXPECT_EQ(form.btn_ok->GetRect(), ok);
}

TEST_F(FormsLayout, AFormOfFixedSizeTakesTheClientSizeItIsGivenAndKeepsItFixed) {
    WForm form;
    form.SetFormResource({"Fixed", {0, 0, 120, 80}, "8.MS Sans Serif", false, false});
    ASSERT_TRUE(form.Create());
    const WRect client = form.GetClientRect();
    // Qt keeps a widget's size within its minimum and maximum, so for a fixed form both limits
    // have to move along with the new client size; with the old limits the height could not grow
    // by 60.
    form.SetClientSize(client.width, client.height + 60);
    EXPECT_EQ(form.GetClientRect().height, client.height + 60);
    EXPECT_EQ(form.GetWidget()->minimumSize(), form.GetWidget()->maximumSize()) << "the user still cannot size it";
}

TEST(FormsDialogUnits, ConvertWithTheFontsAverageCharacterSize) {
    const WDialogBaseUnits units{6, 13};
    struct Case {
        WRect dialog, pixels;
    };
    // Horizontal values are multiplied by 6 / 4 and vertical ones by 13 / 8, then rounded to the
    // nearest pixel: 119 * 13 / 8 = 193.375 gives 193, while 55 * 6 / 4 = 82.5 gives 83.
    const std::vector<Case> cases = {
        {{0, 0, 4, 8}, {0, 0, 6, 13}},
        {{55, 119, 533, 328}, {83, 193, 800, 533}},  // 82.5 and 799.5 round up
        {{1, 1, 1, 1}, {2, 2, 2, 2}},                // 1.5 and 1.625 round to 2
        {{-4, -8, 0, 0}, {-6, -13, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(DialogRectToPixels(c.dialog, units), c.pixels);
}

TEST(FormsFontText, ParsesSizeFaceAndWeight) {
    struct Case {
        std::string text;
        std::optional<WFontDescription> expected;
    };
    // The text is a size, a face and optional style words, separated by dots; the style words
    // count in either case. No size, a size of zero or one that is not a number, and an empty face
    // all give no description.
    const std::vector<Case> cases = {
        {"8.MS Sans Serif", WFontDescription{8, "MS Sans Serif", false, false}},
        {"8.MS Sans Serif.Bold", WFontDescription{8, "MS Sans Serif", true, false}},
        {"10.Arial.bold.Italic", WFontDescription{10, "Arial", true, true}},
        {"8.Arial", WFontDescription{8, "Arial", false, false}},
        {"Arial", std::nullopt},
        {"0.Arial", std::nullopt},
        {"x.Arial", std::nullopt},
        {"8.", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseFontText(c.text), c.expected) << c.text;
}

TEST_F(FormsLayout, UnknownFaceFallsBackToTheSystemFontAtTheGivenSize) {
    WFont font("9.No Such Face Anywhere.Bold");
    ASSERT_TRUE(font.IsValid());
    QFont q = font.ToQFont();
    // QFont::family returns the name that was asked for, not the font Qt matched, so this holds
    // only if ToQFont itself replaced the unknown face. Size and weight must survive the
    // replacement.
    EXPECT_NE(q.family().toStdString(), "No Such Face Anywhere");
    EXPECT_EQ(q.pointSize(), 9);
    EXPECT_TRUE(q.bold());
}

}  // namespace

namespace {

// A tab page with a single field that grows with the page's full change in width. It counts its
// Destroy events, so a test can tell that the page was taken down exactly once though nobody
// called Destroy on it.
class PageForm : public WModelessDialog {
public:
    WTextBox* tb_field = nullptr;
    int destroyed = 0;
    PageForm() {
        SetFormResource({"", {0, 0, 150, 80}});
        AddEventHandler(WEvent::Create, this, &PageForm::CreateChildren);
        AddEventHandler(WEvent::Destroy, this, &PageForm::DestroyChildren);
    }
    bool CreateChildren(WObject*, WEventData*) {
        CreateControls(this, {{.slot = W_MEMBER(tb_field), .id = 101, .rect = {5, 5, 140, 12}, .resize = {0, 0, 100, 0}}});
        return false;
    }
    bool DestroyChildren(WObject*, WEventData*) {
        ++destroyed;
        return false;
    }
};

// A form whose tab control takes the full change in both directions and holds two pages. The pages
// are members of the form object, so they can still be examined after their windows are gone.
class TabbedForm : public WForm {
public:
    WTabControl* tabctrl = nullptr;
    PageForm search, address;
    TabbedForm() {
        SetFormResource({"Tabs", {0, 0, 200, 120}});
        AddEventHandler(WEvent::Create, this, &TabbedForm::CreateChildren);
    }
    bool CreateChildren(WObject*, WEventData*) {
        // This has to come first: it fills tabctrl, which the pages need as their parent. The tabs
        // are inserted next, so that indexes 0 and 1 exist when the pages are attached to them.
        CreateControls(this, {{.slot = W_MEMBER(tabctrl), .id = 104, .rect = {0, 5, 195, 110}, .resize = {0, 0, 100, 100}}});
        search.Create(tabctrl);
        address.Create(tabctrl);
        tabctrl->InsertTab(0, "Search");
        tabctrl->InsertTab(1, "Address");
        tabctrl->SetPage(0, &search);
        tabctrl->SetPage(1, &address);
        return false;
    }
};

TEST_F(FormsLayout, TabPagesFollowTheTabControlAndGoWithTheirParent) {
    TabbedForm form;
    ASSERT_TRUE(form.Create());
    std::vector<int> selections;
    // Added after Create, so the list records only selections made by the test, not those that may
    // happen while the tabs are built.
    form.tabctrl->AddEventHandler(WEvent::SelectionChanged, &form, [&](WObject*, WObject* source, WEventData*) {
        selections.push_back(static_cast<WTabControl*>(source)->GetSelected());
        return false;
    });
    EXPECT_EQ(form.tabctrl->GetTabCount(), 2);
    EXPECT_EQ(form.tabctrl->GetPage(1), &form.address);
    EXPECT_EQ(form.tabctrl->GetTabText(1), "Address");
    EXPECT_TRUE(form.tabctrl->SetSelected(1));
    EXPECT_EQ(selections, std::vector<int>{1});
    // With two tabs the valid indexes are 0 and 1, so 2 is refused.
    EXPECT_FALSE(form.tabctrl->SetSelected(2));

    // Lets pending layout work finish before the field is measured; the width read next is the
    // base for the comparison after the resize.
    ProcessPendingEvents();
    int fieldWidth = form.address.tb_field->GetRect().width;
    WRect client = form.GetClientRect();
    form.SetClientSize(client.width + 60, client.height + 30);
    ProcessPendingEvents();
    EXPECT_EQ(form.tabctrl->GetRect().width, DialogXToPixels(195, form.GetBaseUnits()) + 60);
    // The 60 pixels pass from the form to the tab control, on to the page, and by the page's own
    // resize rule to the field.
    EXPECT_EQ(form.address.tb_field->GetRect().width, fieldWidth + 60);

    EXPECT_TRUE(form.Destroy());
    EXPECT_EQ(form.search.destroyed, 1);
    EXPECT_EQ(form.address.destroyed, 1);
    EXPECT_FALSE(form.address.IsCreated());
    EXPECT_EQ(form.address.tb_field, nullptr);
}

TEST_F(FormsLayout, OnlyTheSelectedTabsPageIsVisible) {
    TabbedForm form;
    ASSERT_TRUE(form.Create());
    QWidget* window = form.GetWidget();
    // isVisibleTo tells whether the page would be seen if the window were shown, so the answer
    // does not depend on the form being on screen.
    auto visible = [window](PageForm& page) { return page.GetWidget()->isVisibleTo(window); };
    ASSERT_EQ(form.tabctrl->GetSelected(), 0);
    EXPECT_TRUE(visible(form.search));
    EXPECT_FALSE(visible(form.address));

    EXPECT_TRUE(form.tabctrl->SetSelected(1));
    EXPECT_FALSE(visible(form.search));
    EXPECT_TRUE(visible(form.address));

    // Attaching again, to the unselected and to the selected tab, keeps the rule.
    form.search.GetWidget()->show();
    EXPECT_TRUE(form.tabctrl->SetPage(0, &form.search));
    EXPECT_FALSE(visible(form.search));
    form.address.GetWidget()->hide();
    EXPECT_TRUE(form.tabctrl->SetPage(1, &form.address));
    EXPECT_TRUE(visible(form.address));
    // Attaching a page to tab 0 again must not move the selection there.
    EXPECT_EQ(form.tabctrl->GetSelected(), 1);
}

}  // namespace
