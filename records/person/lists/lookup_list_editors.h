// Opening the editor of a lookup list by its key: the country codes (no key), the ranks
// ("rang"), and every other list in DetailDialog1 or its variant.
#pragma once

#include <string_view>

class ContactServices;
class WForm;

// Runs the list's editor modally over the owner; false (logged) for a key no editor knows.
bool RunLookupListEditor(WForm* owner, ContactServices& services, std::string_view key);
