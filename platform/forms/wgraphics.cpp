// Loading pictures from files.
#include "platform/forms/wgraphics.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QStyle>

#include <map>

namespace {

// The switch has no default label, so a compiler that checks enum switches can point out a new
// enumerator left without a case; the return after it serves values outside the enumeration.
QStyle::StandardPixmap qtStandardPixmap(WStandardPicture standard) {
    switch (standard) {
    case WStandardPicture::MediaSkipBackward: return QStyle::SP_MediaSkipBackward;
    case WStandardPicture::MediaSeekBackward: return QStyle::SP_MediaSeekBackward;
    case WStandardPicture::MediaSeekForward: return QStyle::SP_MediaSeekForward;
    case WStandardPicture::MediaSkipForward: return QStyle::SP_MediaSkipForward;
    case WStandardPicture::ContentsView: return QStyle::SP_FileDialogContentsView;
    case WStandardPicture::DetailedView: return QStyle::SP_FileDialogDetailedView;
    case WStandardPicture::ListView: return QStyle::SP_FileDialogListView;
    case WStandardPicture::InfoView: return QStyle::SP_FileDialogInfoView;
    case WStandardPicture::NewFolder: return QStyle::SP_FileDialogNewFolder;
    case WStandardPicture::File: return QStyle::SP_FileIcon;
    case WStandardPicture::Trash: return QStyle::SP_TrashIcon;
    case WStandardPicture::Save: return QStyle::SP_DialogSaveButton;
    case WStandardPicture::Apply: return QStyle::SP_DialogApplyButton;
    case WStandardPicture::NetworkDrive: return QStyle::SP_DriveNetIcon;
    case WStandardPicture::Computer: return QStyle::SP_ComputerIcon;
    case WStandardPicture::ArrowDown: return QStyle::SP_ArrowDown;
    case WStandardPicture::FileLink: return QStyle::SP_FileLinkIcon;
    case WStandardPicture::Open: return QStyle::SP_DialogOpenButton;
    case WStandardPicture::FloppyDrive: return QStyle::SP_DriveFDIcon;
    case WStandardPicture::Discard: return QStyle::SP_DialogDiscardButton;
    }
    return QStyle::SP_FileIcon;
}

// The picture of `path`, or nothing when the file is missing or unreadable.
std::shared_ptr<const QPixmap> loadPixmap(const std::string& path) {
    const QString file = QString::fromStdString(path);
    // A folder ends here as well as a missing file, since isFile() holds for neither; a link to a
    // regular file passes.
    if (path.empty() || !QFileInfo(file).isFile()) return nullptr;
    auto pixmap = std::make_shared<QPixmap>();
    // A file Qt cannot decode gives a null pointer, not a null pixmap, so callers need to test
    // only the pointer.
    if (!pixmap->load(file)) return nullptr;
    return pixmap;
}

}  // namespace

bool WBitmap::Load(const std::string& path) {
    // Replaces the pointer even on failure, so the former picture does not survive a failed load;
    // copies of this bitmap made earlier keep theirs.
    pixmap_ = loadPixmap(path);
    return pixmap_ != nullptr;
}

bool WBitmap::IsEmpty() const { return !pixmap_ || pixmap_->isNull(); }

int WBitmap::GetWidth() const { return pixmap_ ? pixmap_->width() : 0; }

int WBitmap::GetHeight() const { return pixmap_ ? pixmap_->height() : 0; }

const QPixmap& WBitmap::ToQPixmap() const {
    // Static because the function returns a reference, which must stay valid after the call when
    // there is no picture.
    static const QPixmap empty;
    return pixmap_ ? *pixmap_ : empty;
}

WIcon WIcon::OfFile(const std::string& path) {
    WIcon icon;
    static QFileIconProvider provider;
    // The file's contents are not loaded as a picture here: an image file gets the icon of its
    // type, where Load would show the image.
    icon.icon_ = std::make_shared<const QIcon>(provider.icon(QFileInfo(QString::fromStdString(path))));
    return icon;
}

WIcon WIcon::Standard(WStandardPicture standard) {
    // The style looks its pictures up in the icon themes' folders on every call: each picture is
    // looked up once per style (on the GUI thread, as every window).
    static const QStyle* cachedStyle = nullptr;
    static std::map<int, std::shared_ptr<const QIcon>> cache;
    QStyle* style = QApplication::style();
    if (style != cachedStyle) {
        // Icons already handed out share ownership of their QIcon, so emptying the cache leaves
        // them intact, still with the former style's picture.
        cache.clear();
        cachedStyle = style;
    }
    // The first request for a picture inserts a null pointer, which the next line fills through
    // this reference; a second request for Save, say, finds it set and shares the same QIcon.
    auto& cached = cache[static_cast<int>(standard)];
    if (!cached) cached = std::make_shared<const QIcon>(style->standardIcon(qtStandardPixmap(standard)));
    WIcon icon;
    icon.icon_ = cached;
    return icon;
}

bool WIcon::Load(const std::string& path) {
    // Dropped before loading, so the early return below leaves the icon empty.
    icon_.reset();
    auto pixmap = loadPixmap(path);
    if (!pixmap) return false;
    icon_ = std::make_shared<const QIcon>(*pixmap);
    return true;
}

// Empty covers both no icon at all and a QIcon without a picture, which a style or the icon
// provider may return.
bool WIcon::IsEmpty() const { return !icon_ || icon_->isNull(); }

const QIcon& WIcon::ToQIcon() const {
    static const QIcon empty;
    return icon_ ? *icon_ : empty;
}
