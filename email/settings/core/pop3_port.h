// The mailbox page's rules for the POP3 port: blanks trimmed, a whole number from 1 to 65535
// (leading zeros and a plus sign allowed), an empty port meaning 110, and 995 meaning an
// encrypted connection the user must confirm.
#pragma once

#include <string>
#include <string_view>

namespace emailsettings {

// The text without leading and trailing blanks (the space character only).
std::string TrimBlanks(std::string_view text);

struct Pop3PortCheck {
    bool valid = false;
    bool askEncrypted = false;  // 995: the user is asked before it is kept
    std::string stored;         // what is kept when valid: the number without blanks or leading zeros
};

// Checks a port already trimmed of blanks.
Pop3PortCheck CheckPop3Port(std::string_view port);

}  // namespace emailsettings
