// The choice of the editor class by list key.
#include "records/person/lists/lookup_list_editors.h"

#include "base/core/contact_services.h"
#include "records/person/lists/address_country_code.h"
#include "records/person/lists/detail_dialog.h"
#include "records/person/lists/person_rang.h"

#include <string>

// Maps a key to an editor window and runs it from the stack, so the window object lives only until
// its modal Create returns. The empty key and "rang" are tested first because they have window
// classes of their own; for other keys the kind found in the known lists supplies the class name.
bool RunLookupListEditor(WForm* owner, ContactServices& services, std::string_view key)
{
    if (key.empty()) {
        AddressCountryCode editor(services);
        editor.Create(owner);
        return true;
    }
    if (key == "rang") {
        PersonRang editor(services);
        editor.Create(owner);
        return true;
    }
    const listscore::KnownList* list = listscore::FindKnownList(key);
    if (!list) {
        services.WriteDebugLog("RunLookupListEditor - no editor for the list \"" + std::string(key) + "\"", 1);
        return false;
    }
    DetailDialog1 editor(services, std::string(key), listscore::EditorClass(list->kind));
    editor.Create(owner);
    return true;
}
