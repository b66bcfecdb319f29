// The form printer's main window: menus, tool bar and record navigation over the form, the
// print command with its required-field test, printer choice and printer restore, and the
// opening of other templates and data files.
#pragma once

#include "printforms/core/form_command_line.h"
#include "printforms/core/form_log.h"
#include "printforms/core/form_registry.h"
#include "printforms/form_printers.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QPrinter;

namespace formprint {

class FormAboutWindow;
class FormSettingsWindow;
class FormView;

// What the window asks a person; tests put answers in place.
struct FormMainHooks {
    // Shows the print dialog for the printer; true when confirmed. Default: the system's dialog
    // (confirmed as it stands where no one can answer).
    std::function<bool(QPrinter& printer)> askPrinter;
    // The file the PDF printer writes, proposed first; empty: cancelled.
    std::function<std::string(const std::string& proposal)> askPdfFile;
};

// The exit code after a fatal error.
inline constexpr int kFatalExitCode = 1;

class FormMainWindow : public QMainWindow {
public:
    // Loads the form of the start, restores the printer and makes the settings and about windows.
    // Throws formcore::FormFatalError when the template or its picture cannot be read.
    FormMainWindow(const formcore::FormLog& log, const formcore::FormFolders& folders, FormPrinters printers,
                   const formcore::FormStart& start, FormMainHooks hooks = {});
    ~FormMainWindow() override;

    void LoadForm(const std::string& dataPath, const std::string& templatePath);
    // Tests the required fields of the range, asks for the printer and prints; true when printed.
    bool CmdPrint(int first, int last);
    void PrintShown();
    void PrintAll();
    enum class Move { First, Previous, Next, Last };
    void MoveRecord(Move move);
    // "Formular öffnen" and "Daten öffnen" after the file was chosen.
    void OpenForm(const std::string& path);
    void OpenData(const std::string& path);

    FormView& view() const { return *view_; }
    QPrinter& printer() const { return *printer_; }
    const FormPrinters& printers() const { return printers_; }
    FormSettingsWindow& settings() const { return *settings_; }
    FormAboutWindow& about() const { return *about_; }
    QString recordLabel() const;
    QAction* action(const QString& text) const;
    // True once a fatal error ended the program.
    bool fatal() const { return fatal_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenusAndTools();
    void restorePrinter();
    void updateRecordLabel();
    // The window as large as the form with menu and tools, but whole on its screen.
    void fitToForm();
    void placeOnScreen();
    void chooseForm();
    void chooseData();
    // Runs a command: a fatal error shows its box and ends the program, any other error is
    // shown and the program goes on.
    void command(const std::function<void()>& work);
    void showError(const std::string& text) const;

    const formcore::FormLog& log_;
    formcore::FormFolders folders_;
    formcore::FormRegistry registry_;
    FormPrinters printers_;
    FormMainHooks hooks_;
    std::unique_ptr<QPrinter> printer_;
    class FormArea;
    FormArea* formArea_ = nullptr;
    QSize formSize_;  // the window's size with the whole form
    FormView* view_ = nullptr;
    QLabel* recordLabel_ = nullptr;
    FormSettingsWindow* settings_ = nullptr;
    FormAboutWindow* about_ = nullptr;
    bool fatal_ = false;
};

// The error box of the form printer: caption "Fehler", the text, one OK button.
void ShowErrorBox(const std::string& text);

}  // namespace formprint
