// The MIME library of the process: started once, its warnings routed to the debug log.
#pragma once

#include "base/text/log_sink.h"

namespace emailmime {

// Starts the library on the first call; later calls only replace the warning sink.
void InitMimeLibrary(apptext::LogSink warnings = {});

}  // namespace emailmime
