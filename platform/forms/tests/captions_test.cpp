// Captions and the form's font: controls that size themselves to their caption keep that size
// through text changes, font changes and resizes of their form; a new form font changes the
// dialog unit and with it every control's place and the window's size; a menu bar keeps every
// title in view after a font change.
#include "demo_form.h"
#include "forms_fixture.h"

#include "platform/forms/wmenu.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenuBar>
#include <QToolButton>

namespace {

using FormsCaptions = FormsTest;

// Two self-sizing captions made empty, as generated pages make them before the texts of the
// language are set, each with a resize rule that moves it.
class CaptionForm : public WForm {
public:
    WLabel* lbl_phone = nullptr;
    WCheckBox* ch_status = nullptr;
    WTextBox* tb_phone = nullptr;

    CaptionForm() {
        SetFormResource({"Captions", {0, 0, 200, 60}, "8.MS Sans Serif", false, true});
        AddEventHandler(WEvent::Create, this, [](WObject* self, WObject*, WEventData*) {
            auto* f = static_cast<CaptionForm*>(self);
            CreateControls(f, {
                {.slot = W_MEMBER(f->lbl_phone), .id = 101, .rect = {4, 6, 40, 8}, .style = WStyle::AutoSize,
                 .resize = {50, 0, 0, 0}},
                {.slot = W_MEMBER(f->tb_phone), .id = 102, .rect = {60, 4, 80, 12}, .resize = {50, 0, 50, 0}},
                {.slot = W_MEMBER(f->ch_status), .id = 103, .rect = {4, 24, 30, 10},
                 .style = WStyle::AutoSize | WStyle::Checked, .font = "8.MS Sans Serif.Bold",
                 .resize = {100, 0, 0, 0}},
            });
            return false;
        });
    }
};

int captionWidth(const WControl* control) { return control->GetWidget()->sizeHint().width(); }

TEST_F(FormsCaptions, SelfSizingCaptionsKeepTheirCaptionsSizeThroughTextFontAndResizes) {
    CaptionForm form;
    ASSERT_TRUE(form.Create());
    const WRect client = form.GetClientRect();
    const WRect label = form.lbl_phone->GetRect(), box = form.ch_status->GetRect();

    const struct {
        const char* label;
        const char* box;
        const char* font;
        int dx;
    } steps[] = {
        {"Telefon 1:", "Allgemeines Mailing", "8.MS Sans Serif", 40},
        {"Phone 1:", "New address", "8.MS Sans Serif", 90},
        {"Telefonnummer geschäftlich:", "Einmaliges Mailing", "12.MS Sans Serif", 10},
        {"Fax:", "Mailing once", "8.MS Sans Serif", 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.label);
        form.lbl_phone->SetText(step.label);
        form.ch_status->SetText(step.box);
        form.lbl_phone->SetFont(step.font);
        form.SetClientSize(client.width + step.dx + 1, client.height);
        form.SetClientSize(client.width + step.dx, client.height);
        EXPECT_EQ(form.lbl_phone->GetRect().width, captionWidth(form.lbl_phone));
        EXPECT_GE(form.lbl_phone->GetRect().width,
                  QFontMetrics(form.lbl_phone->GetWidget()->font()).horizontalAdvance(QString::fromUtf8(step.label)));
        EXPECT_EQ(form.ch_status->GetRect().width, captionWidth(form.ch_status));
        // The rule still moves them from where they were made.
        EXPECT_EQ(form.lbl_phone->GetRect().x, label.x + step.dx / 2);
        EXPECT_EQ(form.ch_status->GetRect().x, box.x + step.dx);
    }
}

TEST_F(FormsCaptions, DialogUnitsFollowTheFormsFont) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    const WDialogBaseUnits normal = form.GetBaseUnits();
    const auto table = DemoForm::Table(form);
    std::vector<WRect> before;
    for (const auto& entry : table) before.push_back(form.FindControl(entry.id)->GetRect());
    const WRect client = form.GetClientRect();
    // Whatever the user added to the window stays added.
    form.SetClientSize(client.width + 30, client.height + 20);

    ASSERT_TRUE(form.SetFont("12.MS Sans Serif"));
    const WDialogBaseUnits large = form.GetBaseUnits();
    EXPECT_EQ(large.averageWidth, BaseUnitsOfFont(WFont("12.MS Sans Serif").ToQFont()).averageWidth);
    EXPECT_GT(large.averageWidth, normal.averageWidth);
    EXPECT_GT(large.height, normal.height);
    const WRect design = DialogRectToPixels(form.GetFormResource().dialogRect, large);
    EXPECT_EQ(form.GetClientRect().width, design.width + client.width + 30 - DialogXToPixels(220, normal));
    // The fixed controls stand at their dialog-unit places in the new unit; the OK button
    // keeps its distance from the grown corner.
    EXPECT_EQ(form.lbl_name->GetRect(), DialogRectToPixels({7, 9, 40, 8}, large));
    EXPECT_EQ(form.ch_private->GetRect(), DialogRectToPixels({50, 40, 80, 10}, large));
    const WRect ok = DialogRectToPixels({110, 110, 50, 14}, large);
    EXPECT_EQ(form.btn_ok->GetRect(), (WRect{ok.x + 30, ok.y + 20, ok.width, ok.height}));
    // A control with a font of its own takes the new size in its own face.
    EXPECT_EQ(form.tb_info->GetFont().GetDescription().pointSize, 12);
    EXPECT_EQ(form.tb_info->GetFont().GetDescription().face, "Arial");

    ASSERT_TRUE(form.SetFont("8.MS Sans Serif"));
    EXPECT_EQ(form.GetBaseUnits().averageWidth, normal.averageWidth);
    form.SetClientSize(client.width, client.height);
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(form.FindControl(table[i].id)->GetRect(), before[i]) << table[i].slot.GetName();
    EXPECT_EQ(form.tb_info->GetFont().GetDescription().pointSize, 8);
}

TEST_F(FormsCaptions, MenuBarShowsEveryTitleAfterAFontChange) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    WMenu menu;
    ASSERT_TRUE(menu.Create({WMenuEntry::Popup(1, "&Datei"), WMenuEntry::Item(2, 1001, "A&bmelden"),
                             WMenuEntry::Popup(1, "&Kontakte"), WMenuEntry::Item(2, 1002, "&Neu"),
                             WMenuEntry::Popup(1, "&Anzeige"), WMenuEntry::Item(2, 1003, "&Englisch")}));
    form.SetMenu(&menu);
    form.GetWidget()->show();
    ProcessPendingEvents();
    for (const char* font : {"14.MS Sans Serif", "8.MS Sans Serif", "12.MS Sans Serif"}) {
        SCOPED_TRACE(font);
        form.SetFont(font);
        ProcessPendingEvents();
        QMenuBar* bar = menu.GetMenuBar();
        for (QAction* title : bar->actions())
            EXPECT_TRUE(bar->rect().contains(bar->actionGeometry(title))) << title->text().toStdString();
        for (const QToolButton* extension : bar->findChildren<QToolButton*>()) EXPECT_FALSE(extension->isVisible());
        EXPECT_EQ(form.GetClientWidget()->y(), bar->height());
    }
    form.SetMenu(nullptr);
}

}  // namespace
