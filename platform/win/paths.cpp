// The program, registry and runtime directories. The environment is read at every call, so a
// test or a starting program can point them elsewhere at any time.
#include "platform/win/paths.h"

#include "platform/win/files.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace win {
namespace {

constexpr mode_t kPrivateMode = 0700;

std::string withSlash(std::string dir)
{
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

// The variable's value, or empty when it is unset or empty.
std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string homeDirectory()
{
    std::string home = environment("HOME");
    if (home.empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
            home = pw->pw_dir;
    }
    return home.empty() ? std::string("/") : home;
}

// Creates `dir` and its missing parents; the last level gets mode 0700, each missing parent the
// mode of a new folder (file_modes.h), whatever the umask.
void createPrivateDirectory(std::string dir)
{
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    createDirectories(parentDirectory(dir));
    // A directory that already exists keeps the mode its owner gave it; a failure shows later,
    // when the caller uses the directory.
    if (mkdir(dir.c_str(), kPrivateMode) == 0)
        chmod(dir.c_str(), kPrivateMode);  // the umask must not change what we asked for
}

// True when `dir` is a real directory (not a symbolic link) of this user that no one else can
// enter; it is made private when it is ours but too open.
bool isOwnPrivateDirectory(const std::string& dir)
{
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    if ((st.st_mode & 0777) != kPrivateMode && chmod(dir.c_str(), kPrivateMode) != 0)
        return false;
    return true;
}

}  // namespace

std::string programDirectory()
{
    if (std::string dir = environment("RUR_PROGRAM_DIR"); !dir.empty())
        return withSlash(std::move(dir));
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_parent_path())
        return withSlash(exe.parent_path().string());
    return withSlash(std::filesystem::current_path(ec).string());
}

std::string machineRegistryDirectory()
{
    return programDirectory() + kRegistryDir;
}

std::string registryDirectory()
{
    if (std::string dir = environment("RUR_REGISTRY_DIR"); !dir.empty())
        return withSlash(std::move(dir));
    if (std::string config = environment("XDG_CONFIG_HOME"); !config.empty())
        return withSlash(std::move(config)) + "rur/";
    return withSlash(homeDirectory()) + ".config/rur/";
}

std::string userDataDirectory()
{
    if (std::string data = environment("XDG_DATA_HOME"); !data.empty())
        return withSlash(std::move(data));
    return withSlash(homeDirectory()) + ".local/share/";
}

std::string runtimeDirectory()
{
    if (std::string dir = environment("RUR_RUNTIME_DIR"); !dir.empty()) {
        createPrivateDirectory(dir);
        return withSlash(std::move(dir));
    }
    if (std::string runtime = environment("XDG_RUNTIME_DIR"); !runtime.empty()) {
        const std::string dir = withSlash(std::move(runtime)) + "rur";
        createPrivateDirectory(dir);
        isOwnPrivateDirectory(dir);
        return dir + '/';
    }
    // /tmp is shared with every user: a folder someone else made there, or a link, must not
    // receive our named objects. Such a squatted name sends us to a private folder in the home.
    const std::string dir = "/tmp/rur-" + std::to_string(getuid());
    createPrivateDirectory(dir);
    if (isOwnPrivateDirectory(dir))
        return dir + '/';
    const std::string fallback = withSlash(homeDirectory()) + ".cache/rur-runtime";
    createPrivateDirectory(fallback);
    return fallback + '/';
}

}  // namespace win
