// TestDriver: drives forms without a person — sets texts, moves the focus, clicks, picks
// combo entries, chooses menu commands — and answers message boxes, file dialogs and modal
// dialogs from scripted answers. Every message box is recorded (caption, text, flags, answer,
// button captions).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class WComboBox;
class WControl;
class WDialog;
class WForm;
class WGrid;
class WListBox;
class WWizard;
enum class WWizardButton;
class WMenuItem;

namespace TestDriver {

struct MessageBoxRecord {
    std::string caption;
    std::string text;
    unsigned flags = 0;
    int answer = 0;
    std::vector<std::string> buttons;  // the captions, in the order shown
};

struct FileDialogAnswer {
    std::vector<std::string> files;  // empty: the dialog is cancelled
    int filterIndex = 1;             // 1-based
};

// A file dialog as it was opened (shown or answered).
struct FileDialogRecord {
    bool save = false;  // the save kind: "Save" button and the overwrite question
    std::string title;
    std::vector<std::pair<std::string, std::string>> filters;
    unsigned flags = 0;
    std::vector<std::string> filterNames;  // as the type list shows them
    std::string initialDirectory;
    std::string initialFile;
};

// The next message box returns `button` (IDOK, IDYES, ...) without being shown.
void QueueMessageBoxAnswer(int button);
// The boxes shown (or answered) since the last Reset, oldest first.
std::vector<MessageBoxRecord> GetMessageBoxes();
// The next file dialog returns these files and filter index without being shown.
void QueueFileDialogAnswer(FileDialogAnswer answer);
// The file dialogs opened since the last Reset, oldest first.
std::vector<FileDialogRecord> GetFileDialogs();
// The next modal WDialog runs `script` once it is shown; the script drives the dialog and
// ends it with EndDialog. When the script returns without ending an unattended dialog, the
// dialog ends with 0.
void QueueDialogScript(std::function<void(WDialog*)> script);
// Called from a running dialog script: once the script has returned and the dialog's own
// message loop runs again, `step` continues the script (and may continue it in turn). A
// dialog that has ended by then drops the step.
void ContinueDialogScript(std::function<void(WDialog*)> step);
// Drops queued answers and the record of boxes.
void Reset();

// Driving controls; each returns false when the control has no window.
bool SetText(WControl* control, const std::string& text);
bool FocusIn(WControl* control);   // the control that had the driver's focus loses it first
bool FocusOut(WControl* control);
bool Click(WControl* control);
bool DoubleClick(WControl* control);
// A click on a grid's row as a user makes it: aimed at where the row is shown, the grid takes
// the focus (the control that had the driver's focus loses it first), then the mouse presses
// and releases at that place, on whatever row is shown there by then.
bool ClickGridRow(WGrid* grid, int row);
// The same for a list box's row (scrolled into view first).
bool ClickListRow(WListBox* list, int row);
bool RightClick(WControl* control);  // raises ContextMenu; opens no menu
bool PressKey(WControl* control, int virtualKey);
// Types the text (UTF-8) as a user does, one key press and release for each character, each
// carrying the character it types.
bool TypeText(WControl* control, const std::string& text);
// Holds the key down: one press, then `repeats` auto-repeated presses, then the release.
bool HoldKey(WControl* control, int virtualKey, int repeats);
bool PickComboEntry(WComboBox* combo, int index);
// Presses a button of the running wizard's button row as a user would; false when the button
// is not shown or disabled.
bool PressWizardButton(WWizard* wizard, WWizardButton button);
// Chooses the command on the form's current menu bar as a user would.
bool ChooseMenuCommand(WForm* form, int commandId);
// Chooses the item (of a menu bar or a popup menu) as a user would; false when it is disabled.
bool ChooseMenuItem(WMenuItem* item);
// Drags data onto the form's window and drops it: each pair is a MIME type and its bytes
// ("text/uri-list" with "file://" lines for files). True when the window took it as a copy.
bool DropData(WForm* form, const std::vector<std::pair<std::string, std::string>>& formats);
// The same drag and drop aimed at the middle of the control, handed to its window as the window
// system hands it: the widget there is offered the drag first, and whoever takes it gets the
// drop. True when something took it; false also for a window that is not shown.
bool DropDataOn(WControl* control, const std::vector<std::pair<std::string, std::string>>& formats);

namespace internal {
std::optional<int> takeMessageBoxAnswer();
void recordMessageBox(MessageBoxRecord record);
std::optional<FileDialogAnswer> takeFileDialogAnswer();
void recordFileDialog(FileDialogRecord record);
std::function<void(WDialog*)> takeDialogScript();
std::function<void(WDialog*)> takeDialogContinuation();
}  // namespace internal

}  // namespace TestDriver
