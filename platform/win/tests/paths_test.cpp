// Tests of the program, registry and runtime directories: which variable wins, the trailing
// '/', and private runtime folders made on demand.
#include "platform/win/paths.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Sets or unsets environment variables for one test and puts the old values back afterwards.
class ScopedEnvironment {
public:
    ~ScopedEnvironment()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    void set(const std::string& name, const std::optional<std::string>& value)
    {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class Paths : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = temp_.directory();
    }

    static unsigned modeOf(const std::string& path)
    {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }

    testsupport::TempDir temp_;
    std::string dir_;
};

TEST_F(Paths, ProgramDirectoryIsTheExecutablesFolderUnlessOverridden)
{
    ScopedEnvironment env;
    env.set("RUR_PROGRAM_DIR", std::nullopt);
    const std::string own = win::programDirectory();
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own.back(), '/');
    EXPECT_TRUE(fs::equivalent(own, RUR_TEST_BIN_DIR)) << own;

    for (const auto& [given, expected] : {std::pair{"/opt/rur", "/opt/rur/"}, std::pair{"/opt/rur/", "/opt/rur/"}, std::pair{"relative/dir", "relative/dir/"}}) {
        env.set("RUR_PROGRAM_DIR", std::string(given));
        EXPECT_EQ(win::programDirectory(), expected) << given;
    }
    env.set("RUR_PROGRAM_DIR", std::string());  // empty counts as unset
    EXPECT_EQ(win::programDirectory(), own);
}

TEST_F(Paths, RegistryDirectoryFollowsTheFirstVariableSet)
{
    struct Case {
        std::optional<std::string> registry;
        std::optional<std::string> config;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"/srv/reg", "/home/u/.cfg", "/srv/reg/"},
        {"/srv/reg/", std::nullopt, "/srv/reg/"},
        {std::nullopt, "/home/u/.cfg", "/home/u/.cfg/rur/"},
        {"", "/home/u/.cfg/", "/home/u/.cfg/rur/"},
        {std::nullopt, std::nullopt, dir_ + "/.config/rur/"},
        {std::nullopt, "", dir_ + "/.config/rur/"},
    };
    ScopedEnvironment env;
    env.set("HOME", dir_);
    for (const Case& c : cases) {
        env.set("RUR_REGISTRY_DIR", c.registry);
        env.set("XDG_CONFIG_HOME", c.config);
        EXPECT_EQ(win::registryDirectory(), c.expected) << c.registry.value_or("(unset)") << " " << c.config.value_or("(unset)");
    }
    // Asking does not make the folder; the registry store does on first use.
    EXPECT_FALSE(fs::exists(dir_ + "/.config"));
}

TEST_F(Paths, RuntimeDirectoryIsMadePrivateOnDemand)
{
    ScopedEnvironment env;
    const std::string own = dir_ + "/own/runtime";
    env.set("RUR_RUNTIME_DIR", own);
    env.set("XDG_RUNTIME_DIR", dir_ + "/xdg");
    EXPECT_EQ(win::runtimeDirectory(), own + "/");
    EXPECT_TRUE(fs::is_directory(own));
    EXPECT_EQ(modeOf(own), 0700u);

    // A folder that is already there keeps the mode its owner gave it.
    const std::string shared = dir_ + "/shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms(0755));
    env.set("RUR_RUNTIME_DIR", shared + "/");
    EXPECT_EQ(win::runtimeDirectory(), shared + "/");
    EXPECT_EQ(modeOf(shared), 0755u);

    env.set("RUR_RUNTIME_DIR", std::nullopt);
    fs::create_directory(dir_ + "/xdg");
    EXPECT_EQ(win::runtimeDirectory(), dir_ + "/xdg/rur/");
    EXPECT_EQ(modeOf(dir_ + "/xdg/rur"), 0700u);
    // Our own folder there is made private again when something opened it up.
    fs::permissions(dir_ + "/xdg/rur", fs::perms(0777));
    win::runtimeDirectory();
    EXPECT_EQ(modeOf(dir_ + "/xdg/rur"), 0700u);
}

// Every missing folder above the runtime folder is made private as well, also under umask 000,
// which would leave a folder made with the umask's mode open to everyone.
TEST_F(Paths, MissingParentsOfTheRuntimeFolderArePrivateWhateverTheUmask)
{
    const struct {
        const char* variable;
        std::string value;
        std::vector<std::string> made;  // the folders made, from the outermost
    } cases[] = {
        {"RUR_RUNTIME_DIR", dir_ + "/own/deeper/runtime", {dir_ + "/own", dir_ + "/own/deeper", dir_ + "/own/deeper/runtime"}},
        {"XDG_RUNTIME_DIR", dir_ + "/xdg/user", {dir_ + "/xdg", dir_ + "/xdg/user", dir_ + "/xdg/user/rur"}},
    };
    const mode_t previous = ::umask(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        ScopedEnvironment env;
        env.set("RUR_RUNTIME_DIR", std::nullopt);
        env.set(c.variable, c.value);
        EXPECT_EQ(win::runtimeDirectory(), c.made.back() + "/");
        for (const std::string& folder : c.made)
            EXPECT_EQ(modeOf(folder), 0700u) << folder;
    }
    ::umask(previous);
}

TEST_F(Paths, RuntimeDirectoryDefaultsToAPrivateFolderInTmp)
{
    ScopedEnvironment env;
    env.set("RUR_RUNTIME_DIR", std::nullopt);
    env.set("XDG_RUNTIME_DIR", std::nullopt);
    env.set("HOME", dir_);
    const std::string expected = "/tmp/rur-" + std::to_string(getuid()) + "/";
    EXPECT_EQ(win::runtimeDirectory(), expected);
    struct stat st {};
    ASSERT_EQ(lstat(expected.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
