// Registering the form printer's folder for the main program.
#include "printforms/core/form_install.h"

#include "printforms/core/form_registry.h"
#include "platform/win/files.h"
#include "platform/win/registry.h"

namespace formcore {

namespace {

bool holdsProgram(const std::string& folder)
{
    // The test for an empty folder comes first because back() needs at least one character.
    return !folder.empty() && win::isExecutableFile(folder + (folder.back() == '/' ? "" : "/") + kFormProgramName);
}

}  // namespace

RegisterResult RegisterFormPrinter(const std::string& programFolder)
{
    std::string folder = programFolder;
    // Stops at one character, so the root "/" is kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const win::RegistryKey key(win::Hive::LocalMachine, kFormRegistryKey);
    // The registered folder is examined before the given one: a working entry gives Kept even when
    // programFolder holds no program, and nothing is written then.
    if (const std::optional<std::string> present = key.text(kAppPathValue); present && holdsProgram(*present))
        return RegisterResult::Kept;
    if (!holdsProgram(folder))
        return RegisterResult::NotShipped;
    if (win::regSetValue(win::Hive::LocalMachine, kFormRegistryKey, kAppPathValue, win::RegValue::ofText(folder)) !=
        win::RegStatus::Ok)
        return RegisterResult::Failed;
    return RegisterResult::Written;
}

}  // namespace formcore
