// The form's windows: background picture, edit fields and check boxes, record by record.
#include "printforms/form_view.h"

#include <QCheckBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>

#include <algorithm>
#include <limits>

namespace formprint {

namespace {

// A template colour: 0x00BBGGRR, or a system colour as 0x80000000 plus its index.
QColor templateColour(std::uint32_t number, const QPalette& palette)
{
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    if ((number & 0x80000000u) == 0)
        return QColor(static_cast<int>(number & 0xFF), static_cast<int>((number >> 8) & 0xFF),
                      static_cast<int>((number >> 16) & 0xFF));
    // Only the low byte picks the system colour, so 0x8000000F is case 15, the button face.
    switch (number & 0xFFu) {
    case 4: return palette.color(QPalette::Window);        // menu
    case 8: return palette.color(QPalette::Text);          // window text
    case 13: return palette.color(QPalette::Highlight);    // highlight
    case 15: return palette.color(QPalette::Button);       // button face
    case 24: return palette.color(QPalette::ToolTipBase);  // info background
    default: return palette.color(QPalette::Base);         // window
    }
}

void paintBackground(QWidget* window, const QColor& colour)
{
    QPalette palette = window->palette();
    // An edit field paints its inside with Base, a check box its background with Window; setting
    // both roles serves either kind of control.
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Window, colour);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

// Shows a value whole in an edit field. The template's MaxLen limits only what the user types,
// so a longer value from the data or the registry is neither cut when shown nor, when the record
// is left, stored cut; without MaxLen an edit takes any length (Qt's default would cut at 32,767).
void showWhole(QLineEdit* edit, int maxLen, const QString& text)
{
    // With a MaxLen of 5, a value of 8 characters raises the limit to 8, and the next value of 5
    // or fewer brings it back to 5.
    const qsizetype limit = maxLen > 0 ? std::max<qsizetype>(maxLen, text.size()) : std::numeric_limits<int>::max();
    // The limit goes before the text, because setText cuts at the limit in force.
    edit->setMaxLength(static_cast<int>(std::min<qsizetype>(limit, std::numeric_limits<int>::max())));
    edit->setText(text);
}

}  // namespace

std::optional<formcore::PictureSize> ProbePicture(const std::string& path)
{
    QImageReader reader(QString::fromStdString(path));
    // Decodes the picture itself rather than asking for its size alone, so a file with a readable
    // header but unreadable image data gives no size.
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return formcore::PictureSize{image.width(), image.height()};
}

FormView::FormView(const formcore::FormLog& log, const formcore::FormFolders& folders, QWidget* parent)
    : QWidget(parent), log_(log), folders_(folders), registry_(log)
{
    form_ = std::make_unique<formcore::FormTemplate>(log_, folders_);
    // Made before any control, so it lies beneath them: later children of the same parent are
    // stacked above earlier ones.
    background_ = new QLabel(this);
    background_->move(0, 0);
}

FormView::~FormView() = default;

// Sizes the view to the background, builds the controls and, if the load succeeded, shows record 0
// with the remembered values. buildControls only appends to windows_, so Free must run before a
// form is loaded again.
bool FormView::LoadFromFile(const std::string& templatePath, const std::string& dataPath)
{
    form_->dataPath = dataPath;
    const bool loaded = form_->LoadFromFile(templatePath, ProbePicture);
    const formcore::PictureSize size = form_->backgroundSize();
    background_->setPixmap(QPixmap(QString::fromStdString(form_->backgroundPath())));
    background_->resize(size.width, size.height);
    setFixedSize(size.width, size.height);
    buildControls();
    if (loaded)
        ShowContent(0, true, false);
    return loaded;
}

// Makes one widget for each control in the same order, so windows_[i] always belongs to
// controls()[i]. ShowContent and SaveContent rely on this pairing.
void FormView::buildControls()
{
    for (std::size_t index = 0; index < form_->controls().size(); ++index) {
        formcore::FormControl& control = form_->controls()[index];
        QWidget* window = nullptr;
        if (control.isText()) {
            auto* edit = new QLineEdit(this);
            edit->setFrame(control.border);
            QFont font(QStringLiteral("Arial"));
            // A frame takes 6 pixels of the height: 20 gives a font of 14 with a border and 20
            // without. Qt needs a pixel size above 0, hence the lower bound of 1.
            font.setPixelSize(std::max(1, control.border ? control.height - 6 : control.height));
            edit->setFont(font);
            showWhole(edit, control.maxLen, QString());
            // Changes by the user and by ShowContent alike reach remembered at once. The index is
            // captured instead of a reference, so the control is looked up in form_ at each
            // change.
            if (control.saveAsDefault)
                connect(edit, &QLineEdit::textChanged, this,
                        [this, index](const QString& text) { form_->controls()[index].remembered = text.toStdString(); });
            window = edit;
        } else {
            auto* box = new QCheckBox(this);
            if (control.saveAsDefault)
                connect(box, &QCheckBox::toggled, this,
                        [this, index](bool on) { form_->controls()[index].remembered.assign(1, on ? '1' : '0'); });
            window = box;
        }
        window->setObjectName(QString::fromStdString(control.name));
        window->setGeometry(control.left, control.top, control.width, control.height);
        paintBackground(window, templateColour(control.bgColor, window->palette()));
        // A child added to a parent that is already visible stays hidden until it is shown itself.
        window->show();
        windows_.push_back(window);
    }
}

void FormView::ShowContent(int record, bool reload, bool storeFirst)
{
    log_.Log(formcore::kLogTrace, "TFormular.ShowContent",
             std::to_string(record) + ", " + (reload ? "True" : "False") + ", " + (storeFirst ? "True" : "False"));
    // SaveContent stores into current_, so it must run before current_ changes. Going from record
    // 2 to 3, the fields are stored in 2 before 3 is shown.
    if (storeFirst)
        SaveContent();
    current_ = record;
    if (reload)
        form_->ReadRememberedValues(registry_);
    for (std::size_t index = 0; index < windows_.size(); ++index) {
        // Without a reload these fields keep what is on screen, so an entry made on record 0 still
        // stands on record 1.
        if (form_->controls()[index].saveAsDefault && !reload)
            continue;
        const std::string value = form_->Value(index, record);
        if (auto* edit = qobject_cast<QLineEdit*>(windows_[index]))
            showWhole(edit, form_->controls()[index].maxLen, QString::fromStdString(value));
        else if (auto* box = qobject_cast<QCheckBox*>(windows_[index]))
            box->setChecked(value == "1");
    }
}

void FormView::SaveContent()
{
    log_.Log(formcore::kLogTrace, "TFormular.SaveContent", "");
    for (std::size_t index = 0; index < windows_.size(); ++index) {
        if (auto* edit = qobject_cast<QLineEdit*>(windows_[index]))
            form_->SetValue(index, current_, edit->text().toStdString());
        else if (auto* box = qobject_cast<QCheckBox*>(windows_[index]))
            form_->SetValue(index, current_, box->isChecked() ? "1" : "0");
    }
}

// Leaves the widgets as they are: ShowContent has to follow, with storeFirst false, or the old
// entries would first be stored into the new data.
void FormView::LoadData(const std::string& path)
{
    form_->LoadData(path);
}

// Ends the present form and leaves an empty one for the next LoadFromFile. It does not call
// SaveContent, and the destructor does not call Free, so both are left to the caller.
void FormView::Free()
{
    log_.Log(formcore::kLogTrace, "TFormular.Free", "");
    // Must run while form_ still holds the remembered values, as the last line replaces it.
    form_->WriteRememberedValues(registry_);
    // The widgets go before form_ is replaced, since their handlers index its controls.
    for (QWidget* window : windows_)
        delete window;
    windows_.clear();
    background_->clear();
    form_ = std::make_unique<formcore::FormTemplate>(log_, folders_);
}

}  // namespace formprint
