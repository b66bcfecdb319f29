// Fixture of the settings tests: the registry in a folder of the test's own, the services
// stand-in with its product key created, and that key.
#pragma once

#include "base/testsupport/services_stand_in.h"
#include "base/testsupport/temp_dir.h"
#include "platform/data/wtransaction.h"

#include <gtest/gtest.h>

namespace toolsettingstest {

class ProductKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::useSystemFolders(dir_);
        ASSERT_EQ(key().create(), win::RegStatus::Ok);
    }
    win::RegistryKey key() const { return win::RegistryKey(services_.GetRegistryRoot(), services_.GetProductKey()); }

    testsupport::TempDir dir_;
    WTransaction transaction_;
    admintest::ServicesStandIn services_{transaction_};
};

}  // namespace toolsettingstest
