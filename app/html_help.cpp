// The help viewer and its guard.
#include "app/html_help.h"

#include "platform/forms/wapplication.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <cstdio>
#include <mutex>

namespace {

std::mutex viewerMutex;
HelpViewer installedViewer;

bool openWithDesktopViewer(WWindow*, const std::string& helpFile, int, std::uintptr_t)
{
    if (IsUnattended()) {
        std::fprintf(stderr, "help: %s\n", helpFile.c_str());
        return true;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(helpFile)));
}

}  // namespace

void SetHelpViewer(HelpViewer viewer)
{
    std::lock_guard lock(viewerMutex);
    installedViewer = std::move(viewer);
}

std::int32_t ShowHtmlHelpGuarded(WWindow* window, const std::string& helpFile, int command,
                                 std::uintptr_t data)
{
    HelpViewer viewer;
    {
        std::lock_guard lock(viewerMutex);
        viewer = installedViewer ? installedViewer : HelpViewer(&openWithDesktopViewer);
    }
    try {
        viewer(window, helpFile, command, data);
        return 1;
    } catch (...) {
        return 0;
    }
}
