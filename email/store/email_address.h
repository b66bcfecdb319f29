// Mail addresses of a header value: the extraction of the plain addresses from a From, To or CC
// value, and the rule by which they enter a mail's address list.
#pragma once

#include "base/text/log_sink.h"

#include <string>
#include <string_view>
#include <vector>

namespace emailstore {

// ASCII letters in lower case; every other byte (UTF-8 included) stays.
std::string LowerAscii(std::string_view text);
// The text without blanks and tabs at both ends.
std::string TrimBlanks(std::string_view text);

// The addresses of one header value, lower case, in order, repeats kept. Pieces are cut at
// commas; of each piece the first word (cut at "<", ">" and blanks) that holds "@" and is no
// quoted name, comment or encoded word is the address; "[mailto:x]" gives x. Logs a level-2 line
// when nothing was found.
std::vector<std::string> ParseHeader4EmailAddr(std::string_view value, const apptext::LogSink& log = {});

// Adds the addresses of the value to the list, leaving out those already listed and those of
// the own-address list. False (list unchanged) for a blank value.
bool AddAddresses(std::vector<std::string>& list, std::string_view value, const std::vector<std::string>& own,
                  const apptext::LogSink& log = {});

// The list joined with ", ".
std::string JoinList(const std::vector<std::string>& list);

}  // namespace emailstore
