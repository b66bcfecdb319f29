// Renders the demo form without a screen and writes it as a PNG beside the test programs, so
// a person can look at a form made by the layer; checks the picture and the placement.
#include "demo_form.h"
#include "forms_fixture.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <set>

namespace {

using FormsRender = FormsTest;

TEST_F(FormsRender, DemoFormRendersToAPngWithControlsSpreadOut) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    form.tb_name->SetText("Müller & Söhne GmbH");
    form.tb_city->SetText("Köln");
    form.cb_country->AddItem("D", "1");
    form.cb_country->AddItem("A", "2");
    form.cb_country->SelectValue("1");
    form.ch_private->SetChecked(true);
    form.tb_valid->SetText("1205");
    form.tb_info->SetText("Rendered offscreen by the window layer.\r\nSecond line.");
    ProcessPendingEvents();

    QPixmap picture = form.GetWidget()->grab();
    ASSERT_FALSE(picture.isNull());
    const std::string path = std::string(RUR_TEST_BIN_DIR) + "forms_demo.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(path), "PNG"));

    QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    WRect client = form.GetClientRect();
    EXPECT_EQ(image.width(), client.width);
    EXPECT_GE(image.height(), client.height);
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 4u);  // text, frames and backgrounds, not one flat colour

    std::set<std::pair<int, int>> corners;
    for (WControl* control : form.GetControls()) {
        WRect r = control->GetRect();
        EXPECT_GT(r.width, 0) << control->GetName();
        EXPECT_GT(r.height, 0) << control->GetName();
        EXPECT_LE(r.x + r.width, client.width) << control->GetName();
        EXPECT_LE(r.y + r.height, client.height) << control->GetName();
        corners.insert({r.x, r.y});
    }
    EXPECT_EQ(corners.size(), form.GetControls().size());
}

}  // namespace
