// The installed main-window services.
#include "base/core/contact_services.h"

#include <atomic>

namespace {

std::atomic<ContactServices*> installedServices{nullptr};

}  // namespace

ContactServices* GetContactServices()
{
    return installedServices.load();
}

void SetContactServices(ContactServices* services)
{
    installedServices.store(services);
}
