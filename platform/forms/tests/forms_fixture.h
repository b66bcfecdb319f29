// Shared set-up of the window-library tests: the GUI application, a clean test driver, and a
// temporary folder per test for registries, databases and pictures.
#pragma once

#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("RUR_UNATTENDED", "1", 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        EnsureGuiApplication();
        TestDriver::Reset();
        dir_ = temp_.directory();
        setenv("RUR_REGISTRY_DIR", (dir_ / "registry").c_str(), 1);
        setenv("RUR_RUNTIME_DIR", (dir_ / "runtime").c_str(), 1);
        setenv("RUR_PROGRAM_DIR", (dir_ / "program").c_str(), 1);
        std::filesystem::create_directories(dir_ / "registry");
    }
    void TearDown() override {
        ProcessPendingEvents();
        TestDriver::Reset();
    }
    const std::filesystem::path& dir() const { return dir_; }

private:
    testsupport::TempDir temp_;
    std::filesystem::path dir_;
};
