// HDropTarget: the main window's drop target for mails. Local files of a dropped URI list are
// posted to the window's file-drop handler one file per post, and a dropped mail (as
// "message/rfc822" data) is first written as a temporary ".eml" in the "Files" folder, so the
// drag ends before anything is imported; any other data gets the unsupported-data box.
#pragma once

#include "platform/forms/wdroptarget.h"

#include <functional>
#include <set>
#include <string>

class WForm;

class HDropTarget {
public:
    using ShowUnsupported = std::function<void()>;
    HDropTarget(std::string filesFolder, ShowUnsupported showUnsupported);

    bool Register(WForm* window);
    void Revoke();
    // Posts one file to the window's file-drop handler; false when it cannot be posted.
    bool PostDropFiles(const std::string& file);
    // True once for a temporary file this target wrote; the caller removes it after import.
    bool TakeTemporary(const std::string& file);

private:
    void drop(const WDroppedData& data);

    std::string filesFolder_;
    ShowUnsupported showUnsupported_;
    WForm* window_ = nullptr;
    WDropTarget target_;
    std::set<std::string> temporaries_;
};
