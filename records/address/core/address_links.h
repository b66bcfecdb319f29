// Mail and web links of an address: a "mailto:" or "http(s):" URL built from the text of the
// e-mail or web box. The page hands the URL to the desktop (never to a shell); a missing result
// means the text is no address and the page shows its message instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace addresscore {

// "mailto:" and the text, for a text of at least 4 characters with an "@" after its first
// character. Characters that would end the address part of the URL or are not allowed in it
// ("?", "&", "#", "%", blanks, controls, non-ASCII, ...) are percent-encoded, so the text can
// add no header, body or attachment to the message.
std::optional<std::string> MailtoUrl(std::string_view emailText);

// The web address with "http://" in front unless it already begins with "http://" or
// "https://" (any letter case), after blanks around it are removed; nullopt for fewer than 3
// characters. Blanks, controls, quotes, angle brackets and a "%" that starts no escape are
// percent-encoded; other characters (also non-ASCII ones of a domain name) stay as typed.
std::optional<std::string> WebUrl(std::string_view wwwText);

}  // namespace addresscore
