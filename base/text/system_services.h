// The date-number, file and system-error functions the main program calls by their familiar
// names, taken from the platform layer so there is one implementation of each.
// Left to the window layer: the shell file icons of an image list and the message pump.
#pragma once

#include "platform/win/files.h"
#include "platform/win/oledate.h"
#include "platform/win/syserror.h"

namespace apptext {

using win::SystemTime;

// Date numbers with milliseconds: see platform/win/oledate.h.
using win::GetLocalTimeMs;
using win::SystemTimeToVariantTimeMs;
using win::VariantTimeToSystemTimeMs;

// Files: a pattern without any match, the trash, copying.
using win::CopyFiles;
using win::NoFileMatches;
using win::RecycleFiles;

using win::GetSystemErrorText;

}  // namespace apptext
