// HEmailAttachmentFile: the bytes of one mail attachment and the path of the file they belong
// to (whose base name names the stored file).
#pragma once

#include "base/text/log_sink.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace emailstore {

// A mail file, a stored stream or a decoded part above this size is refused, never read.
inline constexpr std::uint64_t kMaxMailBytes = 100ull * 1024 * 1024;

class HEmailAttachmentFile {
public:
    HEmailAttachmentFile() = default;

    // Replaces the content by the whole file; with keepPath the object takes the path. A
    // missing or unreadable file leaves the object unchanged; a file above the size limit is
    // refused.
    bool LoadFromFile(const std::string& path, bool keepPath, const apptext::LogSink& log = {});
    // Replaces the content by the bytes (a stream of a stored mail file); the path is emptied.
    bool LoadFromBytes(std::vector<unsigned char> bytes);
    // Writes the content into the file (truncating it) with the private mode of a record file
    // (win::newFileMode); with takePath the object first takes the path.
    bool Save2File(const std::string& path, bool takePath, const apptext::LogSink& log = {});
    // Writes the content into the file without taking its path.
    bool WriteTo(const std::string& path, const apptext::LogSink& log = {}) const;

    std::uint32_t GetSize() const { return static_cast<std::uint32_t>(content_.size()); }
    const std::vector<unsigned char>& GetData() const { return content_; }
    const std::string& GetFilePath() const { return path_; }
    bool SetFilePath(const std::string& path)
    {
        path_ = path;
        return true;
    }
    void Free()
    {
        content_.clear();
        content_.shrink_to_fit();
        path_.clear();
    }

private:
    std::vector<unsigned char> content_;
    std::string path_;
};

}  // namespace emailstore
