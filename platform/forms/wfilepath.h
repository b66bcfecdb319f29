// WFilePath: a file path split into drive, directory, name and extension. Paths use '/';
// there are no drives here, so the drive part is always empty.
#pragma once

#include <string>

class WFilePath {
public:
    WFilePath() = default;
    WFilePath(std::string path) : path_(std::move(path)) {}

    const std::string& GetPath() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }
    bool IsEmpty() const { return path_.empty(); }

    std::string GetDrive() const { return {}; }
    std::string GetDirectory() const;         // "/home/a/" for "/home/a/b.txt"; "" without '/'
    std::string GetDriveAndDirectory() const { return GetDrive() + GetDirectory(); }
    std::string GetFileName() const;          // "b" (without the extension)
    std::string GetExtension() const;         // ".txt" (with its dot); "" when none
    std::string GetFileNameAndExtension() const;  // "b.txt"

private:
    std::string path_;
};
