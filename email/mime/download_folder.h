// The private folder a decoder writes a mail's attachment files into: made with mkdtemp below
// the download folder, named after the process, removed when the decoder goes; folders of
// processes that died are removed at the next start.
#pragma once

#include <string>

namespace emailmime {

class PrivateFolder {
public:
    PrivateFolder() = default;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder() { Remove(); }

    // Makes the download folder when missing (0700, or 0770 in a program folder its group
    // shares) and a new private folder below it.
    bool Create(const std::string& downloadFolder);
    // The folder with a final "/"; empty before Create.
    const std::string& Path() const { return path_; }
    // Deletes the regular files inside (nothing else) and the folder.
    void Remove();
    // Deletes the regular files inside, keeping the folder.
    void Empty();

private:
    std::string path_;
};

// Removes the private folders below the download folder whose process no longer runs.
void RemoveStaleFolders(const std::string& downloadFolder);

}  // namespace emailmime
