// The user's default layout of the address block copied to the clipboard: the settings value
// CopyClipboardDefault (1 street, 2 post-office box, 3 fax) of the user's settings key.
#pragma once

#include "base/core/contact_services.h"

namespace toolsettings {

// The stored number; 0 when the value is missing or is no number.
int ReadClipboardDefault(const ContactServices& services);
// The option the settings dialog selects for a stored number: 2 and 3 as they are, every other
// number the street layout 1.
int ClipboardOptionFor(int storedNumber);
// Writes the number as a decimal text; false when the settings key cannot be written.
bool WriteClipboardDefault(ContactServices& services, int layout);

}  // namespace toolsettings
