// The statements the history page writes to table REPORT: a field's save, a new and a deleted
// entry, and the attachment's embed, link and removal. Texts are escaped here; a column name
// that is not a plain identifier builds nothing. Every change made on the page also makes the
// logged-in user the entry's owner and renews its change time (now()).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace historycore {

// "update report set <column> = '<text>', UserID = <user>, datechanged = now() where reportid = <id>",
// with the text whole, however long.
std::optional<std::string> TextUpdate(std::string_view column, std::string_view text, int userId,
                                      std::int64_t reportId);
// "update report set <column> = <key>, userid = <user>, datechanged = now() where reportid = <id>"
std::optional<std::string> KeyUpdate(std::string_view column, std::int64_t key, int userId, std::int64_t reportId);

std::string InsertEntry(std::int64_t reportId, std::int64_t addressId, int userId, std::int64_t personId);
std::string DeleteEntry(std::int64_t reportId);

// The embedded file: name and data in one statement, so the name never stands without its data.
std::string EmbedUpdate(std::string_view fileName, std::string_view hex, int userId, std::int64_t reportId);
// A linked file: its path, and no data of an earlier embedded file left behind.
std::string LinkUpdate(std::string_view path, int userId, std::int64_t reportId);
std::string RemoveAttachment(int userId, std::int64_t reportId);

}  // namespace historycore
