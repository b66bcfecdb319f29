// Start of the MIME library and the route of its warnings.
#include "email/mime/mime_library.h"

#include "email/store/log_text.h"

#include <gmime/gmime.h>

#include <mutex>

namespace emailmime {

namespace {

// Held while the sink is replaced and while a line is written, as GLib calls the handler on the
// thread that raised the warning.
std::mutex sinkLock;
apptext::LogSink& sink()
{
    static apptext::LogSink instance;
    return instance;
}

// The lock is held during the write and is not recursive, so the sink must not raise such a
// warning itself or call InitMimeLibrary with a new sink.
void toLog(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer)
{
    std::lock_guard lock(sinkLock);
    const int ourLevel = (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) ? 1 : 2;
    apptext::writeLog(sink(), std::string("GMime - ") + (domain ? domain : "") + ": " +
                                  emailstore::LogSafe(message ? message : "", emailstore::kTraceLength),
                      ourLevel);
}

}  // namespace

void InitMimeLibrary(apptext::LogSink warnings)
{
    static std::once_flag started;
    std::call_once(started, [] {
        g_mime_init();
        for (const char* domain : {"GMime", "GLib", "GLib-GObject"})
            g_log_set_handler(domain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL), toLog, nullptr);
    });
    // An empty sink changes nothing, so each new HPOP3 leaves the current one in place.
    if (warnings) {
        std::lock_guard lock(sinkLock);
        sink() = std::move(warnings);
    }
}

}  // namespace emailmime
