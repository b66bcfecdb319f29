// The drop target over Qt's drag and drop: an event filter on the form's window.
#include "platform/forms/wdroptarget.h"

#include "platform/forms/wform.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace {

// The path of a local file's URL as the bytes of its name on disk. QUrl::toLocalFile reads the
// escaped bytes as UTF-8 and puts U+FFFD for bytes that are none (a name in code page 1252,
// "K%F6ln.eml"), which names no file; the escapes themselves are the name's bytes.
std::string localFileBytes(const QUrl& url)
{
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

class DropFilter : public QObject {
public:
    explicit DropFilter(WDropTarget::DropHandler handler) : handler_(std::move(handler)) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            WDroppedData data;
            if (const QMimeData* mime = drop->mimeData()) {
                for (const QUrl& url : mime->urls())
                    if (url.isLocalFile())
                        data.localFiles.push_back(localFileBytes(url));
                for (const QString& format : mime->formats()) {
                    const QByteArray bytes = mime->data(format);
                    data.formats[format.toStdString()] = std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
                }
            }
            if (handler_)
                handler_(data);
            return true;
        }
        default:
            return false;
        }
    }

private:
    WDropTarget::DropHandler handler_;
};

}  // namespace

// The filter is a child of the window, so it goes with it; both may go first.
struct WDropTarget::Filter {
    QPointer<QWidget> window;
    QPointer<DropFilter> filter;
};

WDropTarget::WDropTarget() = default;

WDropTarget::~WDropTarget() { Revoke(); }

bool WDropTarget::Register(WForm* form, DropHandler handler)
{
    Revoke();
    if (!form || !form->GetWidget())
        return false;
    QWidget* window = form->GetWidget();
    auto* filter = new DropFilter(std::move(handler));
    filter->setParent(window);
    window->setAcceptDrops(true);
    window->installEventFilter(filter);
    filter_ = std::make_unique<Filter>(Filter{window, filter});
    return true;
}

void WDropTarget::Revoke()
{
    if (!filter_)
        return;
    if (filter_->window)
        filter_->window->setAcceptDrops(false);
    delete filter_->filter.data();
    filter_.reset();
}
