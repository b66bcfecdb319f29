// A handheld database as readable text: the header, for an address book its categories and
// labels, then every record (an address book's fields by name, other records as hex bytes).
#pragma once

#include <string>

#include "conduit/pdb_file.h"

namespace conduit {

// UTF-8 text, one item a line. A record or block that cannot be read is shown with its error
// instead of its content; nothing else of the database is lost.
std::string describePdb(const PdbDatabase& db);

}  // namespace conduit
