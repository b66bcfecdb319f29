// The built-in tables of renameable field captions, one German and one English: for each field
// the UI texts that show its caption and the piece of each text that a rename replaces. The
// rename dialog writes only replacements of these tables, and the UI-text table at start takes
// only replacements that one of them holds, so the rename file cannot change any other text.
#pragma once

#include "base/text/field_renames.h"
#include "base/text/log_sink.h"

#include <string>
#include <string_view>
#include <vector>

namespace apptext {

// One UI text in which a field's caption is replaced.
struct RenameTableEntry {
    std::string tag;
    std::string oldText;        // the piece of the text to replace
    int occurrence = 1;         // which occurrence of oldText (1 = the first)
    bool identifierOnly = false;  // the new text becomes a plain identifier (SQL aliases)
};

// One renameable field: its column, its present caption and the number by which the record
// pages name it.
struct RenameTableGroup {
    std::string fieldName;
    std::string caption;
    int fieldNumber = 0;
    std::vector<RenameTableEntry> entries;
};

const std::vector<RenameTableGroup>& GermanRenameTable();
const std::vector<RenameTableGroup>& EnglishRenameTable();
// The German table for primary language 7, the English one otherwise.
const std::vector<RenameTableGroup>& RenameTableFor(int primaryLanguage);

// The new text as a plain identifier: every character other than A-Z, a-z, 0-9 and "_"
// becomes one "_" (a UTF-8 character counts once, whatever its length in bytes).
std::string IdentifierOnly(std::string_view text);

// The number of characters of UTF-8 text (a byte that begins no valid character counts once).
std::size_t CharacterCount(std::string_view text);
// The first `count` characters of UTF-8 text (never a part of a character).
std::string FirstCharacters(std::string_view text, std::size_t count);

// The records of a rename file that a built-in table holds: tag, old text and occurrence must be
// those of one entry of either table, and the new text may hold no double quote or apostrophe.
// An identifier-only entry's new text is made a plain identifier. Every dropped record is logged.
std::vector<RenameRecord> KeepBuiltInRenames(std::vector<RenameRecord> records, const LogSink& log);

}  // namespace apptext
