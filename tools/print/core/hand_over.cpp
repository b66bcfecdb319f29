// The hand-over values in the registry store.
#include "tools/print/core/hand_over.h"

#include "history/followup/core/birthday_periods.h"
#include "platform/win/registry.h"

namespace printcore {

// Two programs share values through one registry key under the current user, and the functions
// here keep no state of their own. A run's values are first built as an ordered list of name and
// value pairs, then written in that order, and afterwards single values are read back by name.
// Numbers travel as decimal text.
std::vector<std::pair<std::string, std::string>> HandOverValues(const std::string& reportPath,
                                                                const std::string& dataPath, std::uint32_t recordCount)
{
    // Progress and record number are set as well, so what an earlier run left in them is
    // overwritten.
    return {{kTargetFileName, reportPath}, {kSourceFileName, dataPath}, {"crptHideWord", "Yes"},
            {"crptCloseWord", "Yes"},      {kProgress, ""},             {kRecordNum, "0"},
            {kRecordCount, std::to_string(recordCount)}};
}

bool WriteHandOver(const std::vector<std::pair<std::string, std::string>>& values)
{
    const win::RegistryKey key(win::Hive::CurrentUser, kHandOverKey);
    if (key.create() != win::RegStatus::Ok)
        return false;
    // The first failed write ends the loop; values already written stay in the key.
    for (const auto& [name, value] : values)
        if (key.setText(name, value) != win::RegStatus::Ok)
            return false;
    return true;
}

std::string ReadHandOver(const std::string& name)
{
    return win::RegistryKey(win::Hive::CurrentUser, kHandOverKey).text(name).value_or("");
}

std::string WrittenReportPath(const std::string& handed)
{
    const std::string written = ReadHandOver(kTargetFileName);
    return written.empty() ? handed : written;
}

long HandOverNumber(const std::string& text)
{
    return followup::ReadAtoi(text);
}

}  // namespace printcore
