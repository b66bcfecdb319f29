// Test support for the main window's mail download from a real POP3 server: the tests' dovecot
// server started in a folder of the test, and the installation's archive settings that download
// from it.
#pragma once

#include "email/archive/tests/dovecot_server.h"
#include "email/pop3/tests/test_certificates.h"
#include "platform/win/registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace testsupport {

// Starts the server in `folder` (the caller skips the test when DovecotServer::Installed is
// false) and stores the archive settings of the installation for it, with its password and the
// automatic download of the start on or off.
inline std::unique_ptr<pop3test::DovecotServer> StartArchiveServer(const std::string& folder, bool automatic)
{
    const std::string password = "dove-geheim";
    const pop3test::TlsIdentity identity = pop3test::makeIdentity("IP:127.0.0.1");
    auto server = std::make_unique<pop3test::DovecotServer>(folder, password, identity.certificate, identity.key);
    EXPECT_TRUE(server->Running()) << server->Log();
    const win::RegistryKey key(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov");
    EXPECT_EQ(win::regCreateKey(win::Hive::LocalMachine, key.path()), win::RegStatus::Ok);
    for (const auto& [name, value] : pop3test::ArchiveSettings(server->PlainPort()))
        key.setText(name, value);
    key.setText("EmailArchive_POP3Password", password);
    key.setText("EmailArchive_DownloadAutomatic", automatic ? "1" : "0");
    return server;
}

}  // namespace testsupport
