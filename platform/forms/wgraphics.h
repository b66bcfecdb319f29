// WIcon and WBitmap: pictures loaded from files. A file that is missing or unreadable gives an
// empty picture, which shows nothing (the caller may put a standard picture in its place).
#pragma once

#include <memory>
#include <string>

class QIcon;
class QPixmap;

// Pictures of the desktop's style, for places whose own picture file is not installed.
enum class WStandardPicture {
    MediaSkipBackward, MediaSeekBackward, MediaSeekForward, MediaSkipForward,
    ContentsView, DetailedView, ListView, InfoView, NewFolder, File, Trash, Save, Apply,
    NetworkDrive, Computer, ArrowDown, FileLink, Open, FloppyDrive, Discard,
};

class WBitmap {
public:
    WBitmap() = default;
    explicit WBitmap(const std::string& path) { Load(path); }
    bool Load(const std::string& path);  // false: the bitmap is empty
    bool IsEmpty() const;
    int GetWidth() const;
    int GetHeight() const;
    // For the window library's own files; an empty bitmap gives a null pixmap.
    const QPixmap& ToQPixmap() const;

private:
    // Shared, as the picture itself is: a copy of a bitmap costs no pixels, and a new Load
    // replaces the picture instead of changing it.
    std::shared_ptr<const QPixmap> pixmap_;
};

class WIcon {
public:
    WIcon() = default;
    explicit WIcon(const std::string& path) { Load(path); }
    bool Load(const std::string& path);  // false: the icon is empty
    // The icon the desktop associates with the file (its type, or a folder).
    static WIcon OfFile(const std::string& path);
    // The desktop style's standard picture.
    static WIcon Standard(WStandardPicture standard);
    bool IsEmpty() const;
    const QIcon& ToQIcon() const;  // for the window library's own files

private:
    std::shared_ptr<const QIcon> icon_;
};
