// WDropTarget: makes a form accept data dragged onto it. The drag cursor offers copy for every
// kind of data; a drop hands the handler the local files of a URI list and the bytes of each
// format offered, and ends the drag before the handler's work is done when the handler posts
// it on (PostDropFiles).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class WForm;

struct WDroppedData {
    std::vector<std::string> localFiles;             // from "text/uri-list", local files only, as the
                                                     // bytes of their names on disk (UTF-8 or not)
    std::map<std::string, std::string> formats;      // MIME type -> bytes
};

class WDropTarget {
public:
    using DropHandler = std::function<void(const WDroppedData&)>;
    WDropTarget();
    ~WDropTarget();
    WDropTarget(const WDropTarget&) = delete;
    WDropTarget& operator=(const WDropTarget&) = delete;

    // Accepts drops on the form's window; false for a form without window.
    bool Register(WForm* form, DropHandler handler);
    void Revoke();

private:
    struct Filter;
    std::unique_ptr<Filter> filter_;
};
