// The layout check and picture of an open window in the follow-up and birthday tests: every
// visible control lies inside the window, each one-line label, check box and button caption fits
// its control, and the window is saved as a PNG under build/screenshots/ for a person to look at.
#pragma once

#include "platform/forms/wcontrol.h"
#include "platform/forms/wform.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace followuptest {

// The point size of the program's large font.
inline constexpr int kLargePointSize = 10;

inline void ExpectWholeAndSave(WForm& window, const std::string& file)
{
    const WRect client = window.GetClientRect();
    for (WControl* control : window.GetControls()) {
        if (!control->IsVisible())
            continue;
        const WRect r = control->GetRect();
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= client.width && r.y + r.height <= client.height)
            << control->GetName() << " lies outside the window in " << file;
        const QWidget* widget = control->GetWidget();
        const std::string caption = control->GetText();
        if (!widget || caption.empty() || caption.find('\n') != std::string::npos)
            continue;
        // A label that wraps its words takes more lines instead of being cut.
        if (const auto* label = qobject_cast<const QLabel*>(widget); label && label->wordWrap())
            continue;
        int room = widget->width();
        if (dynamic_cast<WCheckBox*>(control))
            room -= 20;  // the box before the caption
        else if (dynamic_cast<WCommandButton*>(control))
            room -= 6;  // the button's frame
        else if (!dynamic_cast<WLabel*>(control))
            continue;
        EXPECT_LE(QFontMetrics(widget->font()).horizontalAdvance(QString::fromStdString(caption)), room)
            << control->GetName() << " \"" << caption << "\" is cut off in " << file;
    }
    QWidget* widget = window.GetWidget();
    ASSERT_NE(widget, nullptr);
    const QPixmap picture = widget->grab();
    ASSERT_FALSE(picture.isNull());
    const std::string folder = std::string(RUR_TEST_BIN_DIR) + "../screenshots/";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(picture.save(QString::fromStdString(folder + file), "PNG")) << file;
}

}  // namespace followuptest
