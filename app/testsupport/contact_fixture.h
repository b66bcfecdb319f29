// Test support: a main window Contact constructed in this process on a program directory,
// registry and runtime folder of the test's own, for tests of the services every form uses.
#pragma once

#include "app/contact.h"
#include "app/testsupport/temp_dir.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace testsupport {

class ContactTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("RUR_UNATTENDED", "1", 1);
        useSystemFolders(dir_);
        program_ = dir_.path() + "program/";
        std::filesystem::copy(RUR_PROGRAM_DIR_BUILT "Database", program_ + "Database",
                              std::filesystem::copy_options::recursive);
        writeFile(program_ + "manual.pdf", "%PDF-1.4\n");
        writeFile(program_ + "anleit.pdf", "%PDF-1.4\n");
        EnsureGuiApplication();
        TestDriver::Reset();
        contact_ = std::make_unique<Contact>();
    }

    void TearDown() override
    {
        contact_.reset();
        TestDriver::Reset();
    }

    // Ends the main window (writing the whole log) and returns the log's content.
    std::string logAfterEnd()
    {
        contact_.reset();
        return readFile(program_ + "logs/DEBUG.LOG");
    }

    TempDir dir_;
    std::string program_;
    std::unique_ptr<Contact> contact_;
};

}  // namespace testsupport
