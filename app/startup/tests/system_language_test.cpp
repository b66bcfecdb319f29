// The system's default language id from the locale variables of the environment.
#include "app/startup/system_language.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Runs a table of environments through systemDefaultLanguageId. Each row sets or unsets all three
// variables, so neither the shell's own locale nor the previous row can decide a result.
TEST(SystemLanguageTest, GermanOnlyForADeLocaleOfTheFirstSetVariable)
{
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        std::uint16_t expected;
    };
    // Null means unset and "" means set but empty. In the row with "C", LC_ALL decides although
    // both variables after it are German.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, startup::kLanguageEnglish},
        {nullptr, nullptr, "de_DE.UTF-8", startup::kLanguageGerman},
        {nullptr, nullptr, "de", startup::kLanguageGerman},
        {nullptr, nullptr, "de_AT@euro", startup::kLanguageGerman},
        {nullptr, nullptr, "en_US.UTF-8", startup::kLanguageEnglish},
        {nullptr, nullptr, "dex", startup::kLanguageEnglish},
        {nullptr, "de_CH.UTF-8", "en_GB.UTF-8", startup::kLanguageGerman},
        {"C", "de_DE.UTF-8", "de_DE.UTF-8", startup::kLanguageEnglish},
        {"", "", "de_DE", startup::kLanguageGerman},  // empty variables do not count
    };
    for (const Case& c : cases) {
        // Unset needs a call of its own, since setenv takes a string; its last argument 1
        // overwrites an existing value.
        auto set = [](const char* name, const char* value) {
            if (value)
                ::setenv(name, value, 1);
            else
                ::unsetenv(name);
        };
        set("LC_ALL", c.lcAll);
        set("LC_MESSAGES", c.lcMessages);
        set("LANG", c.lang);
        EXPECT_EQ(startup::systemDefaultLanguageId(), c.expected)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}
