// The help viewer, its guard and the document opener.
#include "app/html_help.h"

#include "platform/forms/wshell.h"

#include <mutex>
#include <stdexcept>

namespace {

// Holds two replaceable functions behind one mutex. Each call picks the installed function or the
// default under the lock, then runs its own copy unlocked. That order matters: the default viewer
// calls OpenDocument, which locks the same non-recursive mutex.
std::mutex viewerMutex;
HelpViewer installedViewer;
DocumentOpener installedOpener;

bool openWithDocumentOpener(WWindow*, const std::string& helpFile, int, std::uintptr_t)
{
    // It has to throw: ShowHtmlHelpGuarded ignores a returned false and would still answer 1, so
    // the caller's fallback would not run.
    if (!OpenDocument(helpFile))
        throw std::runtime_error("no program to show " + helpFile);
    return true;
}

}  // namespace

void SetDocumentOpener(DocumentOpener opener)
{
    std::lock_guard lock(viewerMutex);
    installedOpener = std::move(opener);
}

bool OpenDocument(const std::string& path)
{
    DocumentOpener opener;
    {
        std::lock_guard lock(viewerMutex);
        opener = installedOpener ? installedOpener : DocumentOpener(&OpenFileWithDesktop);
    }
    return opener(path);
}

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
        viewer = installedViewer ? installedViewer : HelpViewer(&openWithDocumentOpener);
    }
    try {
        viewer(window, helpFile, command, data);
        return 1;
    } catch (...) {
        // Whatever is thrown ends here, including the bad_function_call or runtime_error of a
        // viewer.
        return 0;
    }
}
