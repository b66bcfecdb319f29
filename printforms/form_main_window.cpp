// The main window of the form printer.
#include "printforms/form_main_window.h"

#include "platform/forms/wapplication.h"
#include "platform/forms/wfiledialog.h"
#include "platform/forms/wmessagebox.h"
#include "printforms/core/form_ini.h"
#include "printforms/core/form_ini_write.h"
#include "printforms/core/form_paths.h"
#include "printforms/form_about_window.h"
#include "printforms/form_printing.h"
#include "printforms/form_screen_fit.h"
#include "printforms/form_settings_window.h"
#include "printforms/form_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolBar>

namespace formprint {

namespace {

// Runs the main window of the form printer: it shows one template with its data, moves through the
// records and prints one or all of them. Menu and tool bar actions go through command(), which
// turns exceptions into error boxes and a fatal one into the exit code. LoadForm puts a new view
// into the window, while OpenData keeps the view and changes its data. The window size follows the
// loaded form and is fixed, so each load measures and places it again. The dialogs for printer and
// PDF file are hooks, with the functions below as defaults.
bool systemPrintDialog(QPrinter& printer, QWidget* owner)
{
    // Nobody can answer a dialog in an unattended run, so the printer is used as it is already set
    // up.
    if (IsUnattended())
        return true;
    QPrintDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

// Gives an empty string when the dialog is cancelled, which CmdPrint takes as a cancelled print.
std::string askPdfFileName(const std::string& proposal)
{
    WFileDialog dialog;
    dialog.SetFilters({{"PDF Datei (*.pdf)", "*.pdf"}});
    dialog.SetFlags(OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
    dialog.SetInitialFile(proposal);
    dialog.SetDefaultExtension("pdf");
    return dialog.SaveFile() ? dialog.GetFileName() : std::string();
}

}  // namespace

void ShowErrorBox(const std::string& text)
{
    WMessageBox::Message(nullptr, "Fehler", text, MB_OK | MB_ICONERROR);
}

// The room of the form below the menu and tools: as large as the form, scrolling only where
// the screen leaves the window smaller.
class FormMainWindow::FormArea : public QScrollArea {
public:
    explicit FormArea(QWidget* parent) : QScrollArea(parent) { setFrameShape(QFrame::NoFrame); }
    // QScrollArea limits its own hint to a size derived from the font, which would cut off a large
    // form. The full widget size lets adjustSize() make the window as large as the form.
    QSize sizeHint() const override { return widget() ? widget()->size() : QScrollArea::sizeHint(); }
};

// The order matters: LoadForm writes to the record label and the form area, so both are made
// before it. It runs here outside command(), so an exception it throws reaches whoever creates the
// window.
FormMainWindow::FormMainWindow(const formcore::FormLog& log, const formcore::FormFolders& folders,
                               FormPrinters printers, const formcore::FormStart& start, FormMainHooks hooks)
    : QMainWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      log_(log), folders_(folders), registry_(log), printers_(std::move(printers)), hooks_(std::move(hooks)),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    // A hook the caller has set is kept; only an empty one gets the real dialog.
    if (!hooks_.askPrinter)
        hooks_.askPrinter = [this](QPrinter& printer) { return systemPrintDialog(printer, this); };
    if (!hooks_.askPdfFile)
        hooks_.askPdfFile = askPdfFileName;
    setWindowTitle(QStringLiteral("rur.form"));
    setWindowIcon(QIcon(ProgramPicture(32)));
    setFont(QFont(QStringLiteral("Arial"), QApplication::font().pointSize()));
    buildMenusAndTools();
    formArea_ = new FormArea(this);
    setCentralWidget(formArea_);

    log_.Log(formcore::kLogTrace, "TFormMain.FormCreate", "");
    log_.Log(formcore::kLogTrace, start.standardForm ? "Loading standardform"
                                                     : "Loading form \"" + start.templatePath + "\"");
    LoadForm(start.dataPath, start.templatePath);
    restorePrinter();
    settings_ = new FormSettingsWindow(log_, this);
    about_ = new FormAboutWindow(this);
}

FormMainWindow::~FormMainWindow() = default;

void FormMainWindow::buildMenusAndTools()
{
    QStyle* style = this->style();
    // The tool tip is the text without its '&', so "D&rucken" also becomes "Drucken", a name that
    // action() can find.
    const auto add = [this](QMenu* menu, const QString& text, const QIcon& icon, const std::function<void()>& work) {
        QAction* item = menu->addAction(icon, text);
        item->setToolTip(QString(text).remove('&'));
        connect(item, &QAction::triggered, this, [this, work] { command(work); });
        return item;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("Datei"));
    QAction* openForm = add(file, QStringLiteral("Formular öffnen"), style->standardIcon(QStyle::SP_DirOpenIcon),
                            [this] { chooseForm(); });
    QAction* openData = add(file, QStringLiteral("Daten öffnen"), style->standardIcon(QStyle::SP_FileDialogContentsView),
                            [this] { chooseData(); });
    QAction* print = add(file, QStringLiteral("D&rucken"), QIcon(ProgramPicture(24)), [this] { PrintShown(); });
    print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    add(file, QStringLiteral("Alle D&rucken"), QIcon(), [this] { PrintAll(); });
    // The lambda reads settings_ when clicked, not now, so the menu can be built before the
    // constructor creates the settings window. The same holds for about_ below.
    QAction* settings = add(file, QStringLiteral("Einstellungen"), style->standardIcon(QStyle::SP_FileDialogDetailedView),
                            [this] { settings_->ShowOver(this); });
    file->addSeparator();
    QAction* quit = add(file, QStringLiteral("&Beenden"), style->standardIcon(QStyle::SP_DialogCloseButton),
                        [this] { close(); });
    QMenu* help = menuBar()->addMenu(QStringLiteral("?"));
    QAction* info = add(help, QStringLiteral("Info"), style->standardIcon(QStyle::SP_MessageBoxInformation),
                        [this] { ShowCentredOver(about_, this); });

    QToolBar* tools = addToolBar(QStringLiteral("Werkzeuge"));
    tools->setMovable(false);
    tools->setFloatable(false);
    // Without this the main window would offer its own context menu, in which the user could hide
    // the tool bar.
    tools->setContextMenuPolicy(Qt::PreventContextMenu);
    for (QAction* item : {quit, print, settings, openForm, openData, info})
        tools->addAction(item);
    tools->addSeparator();
    const auto navigation = [&](QStyle::StandardPixmap picture, const char* hint, Move move) {
        QAction* item = tools->addAction(style->standardIcon(picture), QString::fromUtf8(hint));
        // The move is copied into the slot, since it runs long after this function and its locals
        // are gone.
        connect(item, &QAction::triggered, this, [this, move] { command([this, move] { MoveRecord(move); }); });
    };
    navigation(QStyle::SP_MediaSkipBackward, "Erster Datensatz", Move::First);
    navigation(QStyle::SP_MediaSeekBackward, "vorheriger Datensatz", Move::Previous);
    recordLabel_ = new QLabel(tools);
    recordLabel_->setObjectName(QStringLiteral("RecordLabel"));
    recordLabel_->setAlignment(Qt::AlignCenter);
    // Room for four digits on each side keeps the buttons to the right from shifting as the
    // numbers grow.
    recordLabel_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000/0000")));
    tools->addWidget(recordLabel_);
    navigation(QStyle::SP_MediaSeekForward, "nächster Datensatz", Move::Next);
    navigation(QStyle::SP_MediaSkipForward, "letzter Datensatz", Move::Last);
}

// Compares the whole text, with or without its '&', and gives the first match or null.
QAction* FormMainWindow::action(const QString& text) const
{
    for (QAction* item : findChildren<QAction*>())
        if (item->text() == text || item->toolTip() == text)
            return item;
    return nullptr;
}

void FormMainWindow::LoadForm(const std::string& dataPath, const std::string& templatePath)
{
    log_.Log(formcore::kLogTrace, "TFormMain.LoadForm", dataPath + ", " + templatePath);
    // The form area deletes the form it replaces.
    view_ = new FormView(log_, folders_, this);
    formArea_->setWidget(view_);
    view_->LoadFromFile(templatePath, dataPath);
    setWindowTitle(QString::fromStdString("rur.form - " + view_->form().formName()));
    updateRecordLabel();
    recordLabel_->show();
    fitToForm();
    // A data problem does not stop the load: the form is already shown and fitted when the box
    // appears.
    if (const std::string& problem = view_->form().dataProblem(); !problem.empty()) {
        log_.Log(formcore::kLogInfo, "TFormMain.LoadForm", problem);
        showError(problem);
    }
}

void FormMainWindow::fitToForm()
{
    // placeOnScreen() fixed the size for the previous form. Unless those limits are lifted first,
    // adjustSize() could not change the window.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    adjustSize();
    // Kept so that placeOnScreen() starts from the wanted size each time, not from one already cut
    // down to the screen.
    formSize_ = sizeHint();
    placeOnScreen();
}

void FormMainWindow::placeOnScreen()
{
    // The whole form where the screen has room for it; else the window takes what the screen
    // offers and the form scrolls inside it. The frame counts once the window has one.
    QSize size = formSize_;
    if (const QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen()) {
        // Size without frame plus this extra is what the screen must hold. With an extra of 2 by
        // 30, a form window of 800 by 600 asks for 802 by 630; if only 802 by 500 is granted, the
        // inside gets 800 by 470.
        const QSize frameExtra = frameGeometry().size() - geometry().size();
        const QRect placed =
            FitOnScreen(QRect(frameGeometry().topLeft(), size + frameExtra), shownOn->availableGeometry());
        size = placed.size() - frameExtra;
        move(placed.topLeft());
    }
    setFixedSize(size);
}

// The placing done during construction could not know the frame, so it is repeated once the window
// is shown.
void FormMainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    placeOnScreen();
}

void FormMainWindow::restorePrinter()
{
    log_.Log(formcore::kLogTrace, "TFormMain.RestorePrinter", "");
    // The fallback printer is selected first, so each early return below leaves a usable choice.
    // The result is dereferenced unchecked: RestoreIndex(-1) has to give an index.
    printers_.Select(*printer_, *printers_.RestoreIndex(-1));
    std::int32_t stored = 0;
    if (!registry_.ReadInteger("DefPrinter", stored)) {
        log_.Log(formcore::kLogInfo, "TFormMain.FormCreate", "Value \"DefPrinter\" does not exist in registry");
        return;
    }
    const std::optional<int> index = printers_.RestoreIndex(stored);
    // Leaving here also skips the paper bin, which was stored together with the other printer.
    if (!index)
        return;
    printers_.Select(*printer_, *index);
    std::int32_t bin = 0;
    if (registry_.ReadInteger("DefPrinterPaperBin", bin))
        SetPaperBin(*printer_, bin);
}

QString FormMainWindow::recordLabel() const
{
    return recordLabel_->text();
}

void FormMainWindow::updateRecordLabel()
{
    // Records count from 0 inside and from 1 on the label: record 0 of 12 reads "1/12".
    recordLabel_->setText(QString::number(view_->currentRecord() + 1) + "/" + QString::number(view_->recordCount()));
}

void FormMainWindow::MoveRecord(Move move)
{
    // Indexed by the value of Move, so the names must stay in the order of that enum.
    static const char* const names[] = {"TFormMain.BtnFirstClick", "TFormMain.BtnPreviousClick",
                                        "TFormMain.BtnNextClick", "TFormMain.BtnLastClick"};
    log_.Log(formcore::kLogTrace, names[static_cast<int>(move)], "");
    const int current = view_->currentRecord();
    const int last = view_->recordCount() - 1;
    // The target stays at the current record when there is nowhere to go. With 5 records last is
    // 4, so Next on record 4 stays on 4 while Previous gives 3. Without records last is -1, and
    // Next and Last do not move from 0.
    int target = current;
    switch (move) {
    case Move::First: target = current > 0 ? 0 : current; break;
    case Move::Previous: target = current > 0 ? current - 1 : current; break;
    case Move::Next: target = current < last ? current + 1 : current; break;
    case Move::Last: target = current < last ? last : current; break;
    }
    // At either end the content is not shown anew; only the trace entry is left.
    if (target == current)
        return;
    view_->ShowContent(target, false, true);
    updateRecordLabel();
}

void FormMainWindow::PrintShown()
{
    log_.Log(formcore::kLogTrace, "TFormMain.MnItmPrintClick", "");
    // Both ends of the range count, so the same index twice prints one record; PrintAll passes 0
    // to 11 for 12 records.
    CmdPrint(view_->currentRecord(), view_->currentRecord());
}

void FormMainWindow::PrintAll()
{
    log_.Log(formcore::kLogTrace, "TFormMain.MnItmPrintAllClick", "");
    CmdPrint(0, view_->recordCount() - 1);
}

// Saves, checks, asks and only then prints. False means missing content, a cancelled dialog or a
// print that PrintForm reports as failed.
bool FormMainWindow::CmdPrint(int first, int last)
{
    log_.Log(formcore::kLogTrace, "TFormMain.CmdPrint", std::to_string(first) + ", " + std::to_string(last));
    // The edits of the shown record count for the test and the print.
    view_->SaveContent();
    // Checked before the printer dialog, so the user is not asked for a printer when the range
    // cannot be printed yet. An empty text means nothing is missing.
    const std::string missing = view_->form().CheckControlContent(first, last);
    if (!missing.empty()) {
        log_.Log(formcore::kLogInfo, "TFormMain.MnItmPrintClick", missing);
        showError(missing);
        return false;
    }
    if (!hooks_.askPrinter(*printer_)) {
        log_.Log(formcore::kLogTrace, "TFormMain.MnItmPrintClick", "Printdialog canceled by user");
        return false;
    }
    // PDF output needs a file name; one that the printer already carries is used without asking.
    // Cancelling this question cancels the whole print.
    if (printer_->outputFormat() == QPrinter::PdfFormat && printer_->outputFileName().isEmpty()) {
        const std::string file = hooks_.askPdfFile(folders_.data + "Formular " + view_->form().formName() + ".pdf");
        if (file.empty()) {
            log_.Log(formcore::kLogTrace, "TFormMain.MnItmPrintClick", "Printdialog canceled by user");
            return false;
        }
        printer_->setOutputFileName(QString::fromStdString(file));
    }
    const bool printed = PrintForm(view_->form(), *printer_, first, last, settings_->deltaX(), settings_->deltaY(), log_);
    // The choice is stored even if printing failed, but not after a cancel, which has returned
    // above. restorePrinter() reads both values at the next start.
    registry_.WriteInteger("DefPrinter", printers_.IndexOf(*printer_));
    registry_.WriteInteger("DefPrinterPaperBin", GetPaperBin(*printer_));
    return printed;
}

void FormMainWindow::chooseForm()
{
    log_.Log(formcore::kLogTrace, "TFormMain.MnItmOpenFormClick", "");
    WFileDialog dialog;
    dialog.SetFilters({{"rur.form (*.ini)", "*.ini"}});
    dialog.SetInitialDirectory(folders_.templates);
    dialog.SetFlags(OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY);
    if (dialog.OpenFile())
        OpenForm(dialog.GetFileName());
}

// Checks the file completely before touching the view, so a refused file leaves the current form
// open.
void FormMainWindow::OpenForm(const std::string& path)
{
    log_.Log(formcore::kLogTrace, "TFormMain.MnItmOpenFormClick", path);
    std::string problem;
    win::FileRead read;
    const formcore::FormIni ini = formcore::FormIni::Load(path, &read);
    // The read result is tested first, so that a file that could not be read is told with its own
    // cause and not as one without a form.
    if (!read.ok())
        problem = formcore::RefusedFileText(path, read);
    else if (!ini.HasSection("GUI") || !ini.HasSection("Control0") || !ini.HasSection("FormField0"))
        problem = "Die Datei \"" + path + "\" beinhaltet kein rur.form Formular";
    if (!problem.empty()) {
        log_.Log(formcore::kLogInfo, "TFormMain.MnItmOpenFormClick", problem);
        showError(problem);
        return;
    }
    view_->Free();
    LoadForm("", path);
}

void FormMainWindow::chooseData()
{
    log_.Log(formcore::kLogTrace, "TFormMain.MnItmOpenDataClick", "");
    WFileDialog dialog;
    dialog.SetFilters({{"CSV Datei (*.csv)", "*.csv"}});
    dialog.SetInitialDirectory(folders_.data);
    dialog.SetFlags(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    if (dialog.OpenFile())
        OpenData(dialog.GetFileName());
}

void FormMainWindow::OpenData(const std::string& path)
{
    log_.Log(formcore::kLogTrace, "TFormMain.MnItmOpenDataClick", path);
    // Moves to the first record while the old data are still loaded. The last argument is true
    // here, as in MoveRecord, and false further down, once the new data are in place.
    view_->ShowContent(0, false, true);
    try {
        view_->LoadData(path);
    } catch (const formcore::FormError& error) {
        // The data shown so far stay, from their first record; the box names the file and why.
        log_.Log(formcore::kLogInfo, "TFormMain.MnItmOpenDataClick", error.what());
        // This error is handled here and not left to command(), because the label has to follow
        // the move to the first record.
        updateRecordLabel();
        showError(error.what());
        return;
    }
    view_->ShowContent(0, false, false);
    updateRecordLabel();
    const std::string source = formcore::DataSourceValue(folders_, path);
    std::string problem;
    // Written only after the data have loaded, so a file that fails to load does not become the
    // template's data source.
    if (!formcore::WriteIniValue(view_->form().templatePath(), "GUI", "DataSource", source, &problem)) {
        log_.Log(formcore::kLogError, "TFormMain.MnItmOpenDataClick",
                 "unable to write DataSource into \"" + view_->form().templatePath() + "\": " + problem);
        // The data are shown; only the template does not keep them for the next start.
        showError("Die Datendatei wurde nicht in der Vorlage gespeichert. " + problem);
    }
}

// Qt does not support exceptions leaving a slot, so whatever standard exception the work throws
// ends here.
void FormMainWindow::command(const std::function<void()>& work)
{
    try {
        work();
    } catch (const formcore::FormFatalError& error) {
        // Set before the box opens, because closeEvent() reads it and the box runs an event loop
        // of its own. The fatal handler stands above the general one, which would otherwise take
        // any error derived from std::exception.
        fatal_ = true;
        showError(error.what());
        QApplication::exit(kFatalExitCode);
    } catch (const std::exception& error) {
        showError(error.what());
    }
}

void FormMainWindow::showError(const std::string& text) const
{
    ShowErrorBox(text);
}

void FormMainWindow::closeEvent(QCloseEvent* event)
{
    log_.Log(formcore::kLogTrace, "TFormMain.FormClose", "");
    // After a fatal error the view is left alone. Otherwise Free() gets its own handler, as
    // closing does not always come through command(); a failure is told, but the window still
    // closes.
    if (!fatal_) {
        try {
            view_->Free();
        } catch (const std::exception& error) {
            showError(error.what());
        }
    }
    settings_->hide();
    about_->hide();
    event->accept();
    // The program ends with its main window (a fatal error has set its own exit code).
    if (!fatal_)
        QApplication::exit(0);
}

}  // namespace formprint
