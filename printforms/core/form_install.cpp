// Registering the form printer's folder for the main program.
#include "printforms/core/form_install.h"

#include "printforms/core/form_registry.h"
#include "platform/win/registry.h"

#include <sys/stat.h>
#include <unistd.h>

namespace formcore {

namespace {

bool holdsProgram(const std::string& folder)
{
    if (folder.empty())
        return false;
    const std::string program = folder + (folder.back() == '/' ? "" : "/") + kFormProgramName;
    struct stat info{};
    return ::stat(program.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(program.c_str(), X_OK) == 0;
}

}  // namespace

RegisterResult RegisterFormPrinter(const std::string& programFolder)
{
    std::string folder = programFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const win::RegistryKey key(win::Hive::LocalMachine, kFormRegistryKey);
    if (const std::optional<std::string> present = key.text(kAppPathValue); present && holdsProgram(*present))
        return RegisterResult::Kept;
    if (win::regSetValue(win::Hive::LocalMachine, kFormRegistryKey, kAppPathValue, win::RegValue::ofText(folder)) !=
        win::RegStatus::Ok)
        return RegisterResult::Failed;
    return RegisterResult::Written;
}

}  // namespace formcore
