// The POP3 port rules of the mailbox page.
#include "email/settings/core/pop3_port.h"

#include <cctype>
#include <charconv>
#include <cstdint>

namespace emailsettings {

std::string TrimBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

Pop3PortCheck CheckPop3Port(std::string_view port)
{
    Pop3PortCheck check;
    if (port.empty()) {
        check.valid = true;
        check.stored = "110";
        return check;
    }
    std::size_t at = 0;
    while (at < port.size() && std::isspace(static_cast<unsigned char>(port[at])))
        ++at;
    bool negative = false;
    if (at < port.size() && (port[at] == '+' || port[at] == '-'))
        negative = port[at++] == '-';
    std::uint64_t number = 0;
    const char* begin = port.data() + at;
    const char* end = port.data() + port.size();
    const auto [stop, error] = std::from_chars(begin, end, number);
    if (begin == end || error != std::errc() || stop != end)
        return check;
    // A minus sign turns the number, taken as unsigned, into a huge one: only zero stays small.
    if (negative && number != 0)
        return check;
    if (number < 1 || number > 65535)
        return check;
    check.valid = true;
    check.askEncrypted = number == 995;
    check.stored = std::to_string(number);
    return check;
}

}  // namespace emailsettings
