// libMorlakon.so: the entry points with C linkage that the sync driver finds by name, and the
// binding of the driver's services. The library keeps no state between calls but that binding.
#include "conduit/morlakon/config_dialog.h"
#include "conduit/morlakon/entry_points.h"
#include "conduit/morlakon/conduit_texts.h"
#include "conduit/rights/palm_sync_user.h"
#include "conduit/sync_host.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wlanguageid.h"
#include "platform/forms/wmessagebox.h"

#define MORLAKON_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

RurSyncHost boundHost{};
bool hostBound = false;

// The handheld gets the texts of the language the program is set to, as its windows show them.
bool german()
{
    return ProgramLanguage(win::RegistryKey(win::Hive::LocalMachine, conduit::kConduitProductKey)).GetPrimaryLanguage() == 7;
}

morlakon::ConduitEnvironment environment()
{
    morlakon::ConduitEnvironment env;
    env.exportContext.host = hostBound ? &boundHost : nullptr;
    env.exportContext.german = german();
    env.exportContext.box = [](const std::string& text, bool stop) {
        WMessageBox::Message(nullptr, morlakon::kBoxCaption, text, MB_OK | (stop ? MB_ICONSTOP : 0u));
    };
    env.configure = [](bool& exportChosen, std::uint32_t& userId) {
        EnsureGuiApplication();
        return RunConduitConfigDialog(german(), exportChosen, userId);
    };
    return env;
}

}  // namespace

MORLAKON_EXPORT std::int32_t BindSyncHost(const RurSyncHost* host)
{
    if (host == nullptr || host->size < sizeof(RurSyncHost)) {
        hostBound = false;
        return RUR_CONDUIT_NO_HOST;
    }
    boundHost = *host;
    hostBound = true;
    return RUR_SYNC_OK;
}

MORLAKON_EXPORT std::int32_t OpenConduit(void* manager, RurSyncProperties* properties)
{
    return morlakon::OpenConduit(environment(), manager, properties);
}

MORLAKON_EXPORT std::int32_t GetConduitName(char* buffer, std::uint16_t length)
{
    return morlakon::GetConduitName(buffer, length);
}

MORLAKON_EXPORT std::uint32_t GetConduitVersion() { return RUR_CONDUIT_VERSION; }

MORLAKON_EXPORT std::int32_t GetConduitInfo(std::int32_t infoType, void* request, void* output, std::uint32_t* outputSize)
{
    return morlakon::GetConduitInfo(infoType, request, output, outputSize);
}

MORLAKON_EXPORT std::int32_t ConfigureConduit(RurSyncPreference* preference)
{
    return morlakon::ConfigureConduit(environment(), preference);
}

MORLAKON_EXPORT std::int32_t CfgConduit(std::int32_t configType, void* record, std::uint32_t* recordSize)
{
    return morlakon::CfgConduit(environment(), configType, record, recordSize);
}
