// Writing the shipped database files: each is built under a temporary name beside its target,
// committed, and renamed into place, so a failed or interrupted build never leaves a
// half-written database (or a stale journal) under the real name.
#pragma once

#include "data/tools/message_source.h"
#include "data/tools/zipcity_source.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace dbsource {

// Fixed names of the shipped database files below the program's Database folder.
inline constexpr const char* kAddressDatabaseName = "qortarvo_database.DB";
inline constexpr const char* kMessageDatabaseName = "Message.DB";
inline constexpr const char* kZipcityDatabaseName = "Zipcity.DB";

// Runs a script of several statements; on failure error names the statement's message.
bool executeScript(sqlite3* db, std::string_view sql, std::string& error);

// Creates target through fill (which runs inside one transaction on a fresh file) and renames
// the result into place. Returns false with the reason in error; target is then unchanged.
bool writeDatabase(const std::string& target, const std::function<bool(sqlite3*, std::string&)>& fill,
                   std::string& error);

// A new address database: the schema, the seed rows, and user 1's password hash.
bool buildAddressDatabase(const std::string& target, std::string_view schemaSql, std::string_view seedSql,
                          const std::string& adminPasswordHash, std::string& error);

// The message database: table QK_message (tagname, deutsch, englisch).
bool buildMessageDatabase(const std::string& target, const std::vector<MessageText>& texts, std::string& error);

// The post-code database: table ORTE (ort, plz, staat).
bool buildZipcityDatabase(const std::string& target, const std::vector<PostCodeRow>& rows, std::string& error);

}  // namespace dbsource
