// The installed modal host of the message box and the file dialog.
#include "base/ui/modal_host.h"

#include <atomic>

namespace {

std::atomic<ModalHost*> installedHost{nullptr};

}  // namespace

ModalHost* GetModalHost()
{
    return installedHost.load();
}

void SetModalHost(ModalHost* host)
{
    installedHost.store(host);
}
