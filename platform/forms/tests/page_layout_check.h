// A check for layout tests of pages and dialogs: every control of a form shown, inside the
// form, apart from the others, and wide (or, wrapping, high) enough for its whole caption;
// and the folder the layout tests write their pictures into, with the writing of a picture.
#pragma once

#include "platform/forms/wcontrol.h"
#include "platform/forms/wform.h"
#include "tests/support/screenshot_folder.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace formstest {

// The test program's folder for pictures (tests/support/screenshot_folder.h).
inline std::string screenshotFolder()
{
    return testsupport::screenshotFolder();
}

// Writes a picture of the form into that folder as <name>.png, for a person to look at.
inline void saveScreenshot(WForm* form, const std::string& name)
{
    std::filesystem::create_directories(screenshotFolder());
    const QPixmap picture = form->GetWidget()->grab();
    ASSERT_FALSE(picture.isNull());
    const std::string file = screenshotFolder() + name + ".png";
    EXPECT_TRUE(picture.save(QString::fromStdString(file))) << file;
}

// The width a one-line caption needs in the widget's font, with the indicator of a check box
// or option button.
inline int neededWidth(const QAbstractButton* button)
{
    const int text = QFontMetrics(button->font()).horizontalAdvance(QString(button->text()).remove('&'));
    if (button->inherits("QPushButton"))
        return text + 8;
    QStyleOptionButton option;
    option.initFrom(button);
    const bool radio = button->inherits("QRadioButton");
    const QStyle* style = button->style();
    return text + style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, &option, button) +
           style->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing, &option, button);
}

// Every control of the page shown, inside the page, apart from the others, its caption whole.
inline void checkPage(WForm& page, const std::string& where)
{
    const WRect client = page.GetClientRect();
    const std::vector<WControl*> controls = page.GetControls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        WControl* control = controls[i];
        const WRect r = control->GetRect();
        const std::string name = where + " " + control->GetName();
        EXPECT_TRUE(control->IsVisible()) << name;
        EXPECT_TRUE(r.width > 0 && r.x >= 0 && r.y >= 0 && r.x + r.width <= client.width &&
                    r.y + r.height <= client.height)
            << name;
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const WRect o = controls[j]->GetRect();
            EXPECT_FALSE(r.x < o.x + o.width && o.x < r.x + r.width && r.y < o.y + o.height && o.y < r.y + r.height)
                << name << " and " << controls[j]->GetName();
        }
        QWidget* widget = control->GetWidget();
        if (const auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_FALSE(label->text().isEmpty()) << name;
            if (label->wordWrap())
                EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name;
            else
                EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(QString(label->text()).remove('&')), label->width())
                    << name;
        } else if (const auto* button = qobject_cast<QAbstractButton*>(widget)) {
            EXPECT_FALSE(button->text().isEmpty()) << name;
            EXPECT_LE(neededWidth(button), button->width()) << name;
        }
    }
}

}  // namespace formstest
