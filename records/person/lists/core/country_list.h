// The logic of the country-code editor without its window: the countries with their list lines,
// the checks of a new or changed code and name, the fixed statements (which, unlike the other
// lists, every user may run: no right is tested), and the default country kept as
// "DefaultCountryCode" in the settings key.
#pragma once

#include "records/person/lists/core/list_outcome.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ContactServices;

namespace listscore {

struct CountryEntry {
    std::int64_t id = 0;
    std::string code;
    std::string country;
};

// The list line: the code filled with blanks to five characters (a longer code stays whole),
// then the name.
std::string CountryLine(std::string_view code, std::string_view country);

class CountryListEditor {
public:
    explicit CountryListEditor(ContactServices& services);

    // Reads every country but the blank one, by code and name.
    bool Reload();
    const std::vector<CountryEntry>& Entries() const { return entries_; }
    // The country of an id; null when the list holds none.
    const CountryEntry* Find(std::int64_t id) const;

    // The code trimmed and in upper case, the name trimmed. An empty code: NoName; a line that the
    // list holds already (letter case ignored): Exists. makeDefault: the new country becomes the
    // default; otherwise a default naming the new id is removed.
    Outcome Add(std::string_view code, std::string_view country, bool makeDefault, std::int64_t* newId);
    // The country of id; its own line refuses only an unchanged one, so a change of letter case
    // alone is written.
    Outcome Modify(std::int64_t id, std::string_view code, std::string_view country);
    // The clean-up of the addresses and the DELETE in one batch.
    Outcome Delete(std::int64_t id);

    // The default country: the setting as text ("" when missing), set, removed.
    std::string DefaultCountry() const;
    bool SetDefaultCountry(std::int64_t id);
    bool RemoveDefaultCountry();
    // Removes a default that names no country of the table; true when it did.
    bool DropStaleDefault();

private:
    bool lineTaken(const std::string& line, std::int64_t except) const;

    ContactServices& services_;
    std::vector<CountryEntry> entries_;
};

}  // namespace listscore
