// The words the start's notice of a take-back names a change in (journal::ChangeWords): a field by
// its caption as the address or person page shows it, a renamed caption included; an address by its
// company or its main contact, a person by its name, as the database holds them now.
#pragma once

#include "base/journal/taken_back_text.h"

#include <string>

class WTransaction;

namespace appstart {

// The caption of a column of the table "address" or "person" as its page's label shows it,
// without the label's colon and keyboard mark; empty when no page shows the column.
std::string FieldCaption(const std::string& table, const std::string& column);

// The words, reading records through the connection while the notice is composed.
journal::ChangeWords TakenBackWords(WTransaction& connection);

}  // namespace appstart
