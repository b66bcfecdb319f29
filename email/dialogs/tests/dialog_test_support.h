// Support of the mail archive's dialog tests: the UI texts of the built message database put in
// place for GetUiText, and the picture of a running dialog with the check that every control is
// visible, inside the window and apart from the others.
#pragma once

#include "base/text/db_message.h"
#include "base/ui/ui_text.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wform.h"
#include "tests/support/screenshot_folder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>

#include <filesystem>
#include <string>
#include <vector>

namespace emailtest {

class BuiltUiTexts {
public:
    ~BuiltUiTexts() { SetUiTextLookup(nullptr); }
    // Loads the texts of the language and makes them GetUiText's.
    void Load(int language)
    {
        connection_.SetDatabaseFile(RUR_PROGRAM_DIR_BUILT "Database/Message.DB");
        connection_.SetAccessMode(WTransaction::AccessMode::ReadOnly);
        if (!connection_.IsConnected()) {
            ASSERT_TRUE(connection_.Connect());
        }
        messages_.SetTransaction(&connection_);
        messages_.UpdateMessages(language);
        SetUiTextLookup([this](const std::string& tag) { return messages_.GetMessage(tag); });
    }
    std::string Get(const std::string& tag) { return messages_.GetMessage(tag); }

private:
    WTransaction connection_;
    apptext::DBMessage messages_;
};

inline bool overlaps(const WRect& a, const WRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Checks the controls of the shown dialog and saves its picture into the tests' pictures folder.
inline void CheckControlsAndSavePicture(WDialog* dialog, const std::string& file)
{
    QCoreApplication::processEvents();
    const WRect client = dialog->GetClientRect();
    const std::vector<WControl*> controls = dialog->GetControls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const WRect r = controls[i]->GetRect();
        EXPECT_TRUE(controls[i]->IsVisible()) << controls[i]->GetName();
        EXPECT_TRUE(r.width > 0 && r.x >= 0 && r.y >= 0 && r.x + r.width <= client.width &&
                    r.y + r.height <= client.height)
            << controls[i]->GetName() << " in " << file;
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            EXPECT_FALSE(overlaps(r, controls[j]->GetRect())) << controls[i]->GetName() << " and "
                                                              << controls[j]->GetName();
        }
    }
    const std::string& folder = testsupport::screenshotFolder();
    const QPixmap picture = dialog->GetWidget()->grab();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(QString::fromStdString(folder + file)));
}

}  // namespace emailtest
