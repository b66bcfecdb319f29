// Pictures of windows for a person to look at: written to build/screenshots/ (or to the folder
// RUR_SCREENSHOT_DIR names) as <name>.png.
#pragma once

#include "platform/forms/wform.h"

#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

inline std::string screenshotFolder()
{
    if (const char* folder = std::getenv("RUR_SCREENSHOT_DIR"); folder && *folder)
        return std::string(folder) + "/";
    return std::string(RUR_TEST_BIN_DIR) + "../screenshots/";
}

inline void saveScreenshot(WForm* form, const std::string& name)
{
    std::filesystem::create_directories(screenshotFolder());
    const QPixmap picture = form->GetWidget()->grab();
    ASSERT_FALSE(picture.isNull());
    const std::string file = screenshotFolder() + name + ".png";
    EXPECT_TRUE(picture.save(QString::fromStdString(file))) << file;
}

}  // namespace testsupport
