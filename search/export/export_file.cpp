// The export file's path and its atomic write.
#include "search/export/export_file.h"

#include "platform/win/files.h"
#include "platform/win/left_temporaries.h"

#include <filesystem>

namespace searchexport {

std::optional<std::string> ExportTargetPath(const std::string& chosen, int filterIndex)
{
    const std::filesystem::path path(chosen);
    const std::string name = path.filename().string();
    if (name.empty() || name[0] == '.')
        return std::nullopt;
    // Only the base name is searched, so dots in folder names do not matter. Any dot in it counts
    // as an extension: "list.2" stays as it is, even with the filter for ".csv".
    if (name.find('.') != std::string::npos)
        return chosen;
    // The extension as the chosen filter ("*.csv", "*.txt") writes it.
    if (filterIndex == 1)
        return chosen + ".csv";
    if (filterIndex == 2)
        return chosen + ".txt";
    return chosen;
}

bool OpenExportFile(win::AtomicFileWriter& file, const std::string& path)
{
    win::removeUnheldTemporaries(win::parentDirectory(path));
    return file.open(path, nullptr, win::ReplacedFile::AsItWas);
}

bool WriteExportFile(const std::string& path, std::string_view content)
{
    win::AtomicFileWriter file;
    // The chain stops at the first failure, so commit is reached only after the whole content was
    // written.
    return OpenExportFile(file, path) && file.write(content) && file.commit();
}

bool CanWriteExportFile(const std::string& path)
{
    win::AtomicFileWriter file;
    return OpenExportFile(file, path);  // its temporary file goes with it
}

std::string QuoteFree(std::string value)
{
    // One byte replaces one byte, so positions stay valid. A quote byte is never part of a longer
    // UTF-8 character.
    for (std::size_t at = value.find('"'); at != std::string::npos; at = value.find('"', at + 1))
        value[at] = '\'';
    return value;
}

std::size_t Utf8Length(const std::string& text)
{
    std::size_t characters = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted: "Zoë" has 4 bytes and
    // gives 3.
    for (const char c : text)
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return characters;
}

std::string Utf8Prefix(const std::string& text, std::size_t characters)
{
    return text.substr(0, Utf8PrefixBytes(text, characters));
}

std::size_t Utf8PrefixBytes(std::string_view text, std::size_t characters)
{
    std::size_t pos = 0, count = 0;
    while (pos < text.size() && count < characters) {
        ++pos;
        // Takes the continuation bytes along with their first byte, so the cut never splits a
        // character. For "Zoë", 2 characters give 2 bytes and 3 give 4; a shorter text gives its
        // full size.
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
            ++pos;
        ++count;
    }
    return pos;
}

}  // namespace searchexport
