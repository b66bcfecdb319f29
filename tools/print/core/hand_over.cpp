// The hand-over values in the registry store.
#include "tools/print/core/hand_over.h"

#include "platform/win/registry.h"

#include <cctype>

namespace printcore {

std::vector<std::pair<std::string, std::string>> HandOverValues(const std::string& reportPath,
                                                                const std::string& dataPath, std::uint32_t recordCount)
{
    return {{kTargetFileName, reportPath}, {kSourceFileName, dataPath}, {"crptHideWord", "Yes"},
            {"crptCloseWord", "Yes"},      {kProgress, ""},             {kRecordNum, "0"},
            {kRecordCount, std::to_string(recordCount)}};
}

bool WriteHandOver(const std::vector<std::pair<std::string, std::string>>& values)
{
    const win::RegistryKey key(win::Hive::CurrentUser, kHandOverKey);
    if (key.create() != win::RegStatus::Ok)
        return false;
    for (const auto& [name, value] : values)
        if (key.setText(name, value) != win::RegStatus::Ok)
            return false;
    return true;
}

std::string ReadHandOver(const std::string& name)
{
    return win::RegistryKey(win::Hive::CurrentUser, kHandOverKey).text(name).value_or("");
}

long HandOverNumber(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        if (value > 100000000)
            break;  // far beyond any record count; no overflow
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

}  // namespace printcore
