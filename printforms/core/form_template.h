// A form template: the background picture, the input controls with one value per data record,
// and the printed fields. Window-free: the form window shows and edits what this holds, and the
// printing asks it for the text of each field on each record.
#pragma once

#include "printforms/core/form_csv.h"
#include "printforms/core/form_ini.h"
#include "printforms/core/form_log.h"
#include "printforms/core/form_paths.h"
#include "printforms/core/form_registry.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace formcore {

// An error after which the form printer shows its text and ends.
class FormFatalError : public FormError {
public:
    using FormError::FormError;
};

struct FormControl {
    std::string name;
    std::string kind;  // "text" or "check"
    int top = -1, left = -1, width = -1, height = -1;
    std::string content;
    // What the user typed on records where it differs from the data's value, by record. Every
    // other record's value is made from Content and its data when asked, so a form of many
    // records holds no value for each of them (FormTemplate::Value).
    std::map<int, std::string> typed;
    bool saveAsDefault = false;
    bool inputNeeded = false;
    std::uint32_t bgColor = 0x80000005u;
    bool border = true;
    int maxLen = 0;
    std::string remembered;  // the value of a SaveAsDefault control, the same for every record

    bool isText() const { return kind == "text"; }
};

struct FormField {
    std::string kind;  // "text" or "check"
    int left = -1, top = -1;
    int size = 12;
    std::string font = "Arial";
    bool bold = false;
    std::string content;
    std::string printCond = "1";
};

struct PictureSize {
    int width = 0;
    int height = 0;
};

// The required-field message names this many records of a field, and this many fields.
inline constexpr std::size_t kNamedRecords = 10;
inline constexpr int kNamedRequiredFields = 12;
// "Datensatz 2, 5" for the record numbers, only the first kNamedRecords named and the rest
// counted: "Datensatz 1, 2, ..., 10 und 39990 weitere". `count` is the number of records in all,
// of which `numbers` holds the first (at least kNamedRecords of them when there are so many).
std::string RecordNumbersText(const std::vector<int>& numbers, std::size_t count);
inline std::string RecordNumbersText(const std::vector<int>& numbers)
{
    return RecordNumbersText(numbers, numbers.size());
}

// Reads the size of a picture file; nullopt when it cannot be read.
using PictureProbe = std::function<std::optional<PictureSize>(const std::string& path)>;

class FormTemplate {
public:
    FormTemplate(const FormLog& log, FormFolders folders);

    // Set by the caller before loading; empty: the template's DataSource.
    std::string dataPath;

    // Loads the template; a template that cannot be read (missing, a folder, empty, too large,
    // ...), an unreadable, refused background picture or data source, or data named in dataPath
    // that cannot be read throw FormFatalError with the German text of the error box. Data of the
    // template's DataSource that cannot be read leave the form empty and are told by
    // dataProblem. Returns Loaded.
    bool LoadFromFile(const std::string& templatePath, const PictureProbe& probe);
    // Replaces the data file and builds the value lists again; data that cannot be read throw
    // FormError with the box's text and change nothing.
    void LoadData(const std::string& path);
    // The box's text for the template's own data source that could not be read; else empty.
    const std::string& dataProblem() const { return dataProblem_; }

    // The required-field message over records first to last: empty when nothing is missing or
    // the template was only partly loaded. One line per required field without a value, naming
    // its records over more than one record (RecordNumbersText); after kNamedRequiredFields
    // lines the other fields are counted, so the message box stays inside the screen.
    std::string CheckControlContent(int first, int last) const;
    // A control's value on a record ("1"/"0" for check boxes); the last control of that name wins.
    std::string ControlValue(std::string_view name, int record) const;
    // The value of the control at `index` on a record: what the user typed there, else its
    // Content filled from the record's data ("1"/"0" for a check box); the remembered value of
    // a SaveAsDefault control; empty for a record outside 0 to recordCount() - 1.
    std::string Value(std::size_t index, int record) const;
    // Keeps what the user typed into the control on a record; a value equal to the data's keeps
    // nothing. A SaveAsDefault control or a record outside the form is left alone.
    void SetValue(std::size_t index, int record, std::string value);
    // The typed values kept over all controls.
    std::size_t TypedValueCount() const;
    // The column values of a record put into a text (the control contents).
    std::string ExpandColumns(std::string_view text, int record) const;
    // The control values of a record put into a text (print conditions).
    std::string ExpandControls(std::string_view text, int record) const;
    // The text a field prints on a record, or nullopt when its print condition is not "1".
    std::optional<std::string> FieldText(const FormField& field, int record) const;

    // Remembered values of SaveAsDefault controls: read at load, written when the form is closed
    // (only when the template was loaded whole).
    void ReadRememberedValues(const FormRegistry& registry);
    void WriteRememberedValues(const FormRegistry& registry) const;

    bool loaded() const { return loaded_; }
    int recordCount() const { return recordCount_; }
    const std::string& templatePath() const { return templatePath_; }
    const std::string& formName() const { return formName_; }
    const std::string& backgroundPath() const { return backgroundPath_; }
    PictureSize backgroundSize() const { return backgroundSize_; }
    int deltaX() const { return deltaX_; }
    int deltaY() const { return deltaY_; }
    int orientation() const { return orientation_; }
    int paperWidth() const { return paperWidth_; }
    int paperHeight() const { return paperHeight_; }
    std::vector<FormControl>& controls() { return controls_; }
    const std::vector<FormControl>& controls() const { return controls_; }
    const std::vector<FormField>& fields() const { return fields_; }

private:
    bool parseFile(const std::string& templatePath, const FormIni& ini, const PictureProbe& probe);
    std::unique_ptr<FormCsv> readData(const std::string& path) const;
    // Sets the record count from the data and drops the typed values.
    void generateContent();
    // The control's value on a record as its Content and the data give it.
    std::string dataValue(const FormControl& control, int record) const;

    const FormLog& log_;
    FormFolders folders_;
    int recordCount_ = 0;
    std::string templatePath_;
    std::string formName_;
    std::string backgroundPath_;
    PictureSize backgroundSize_;
    int deltaX_ = 0, deltaY_ = 0;
    int orientation_ = 0;
    int paperWidth_ = 210, paperHeight_ = 297;
    bool loaded_ = false;
    std::string dataProblem_;
    std::vector<FormControl> controls_;
    std::vector<FormField> fields_;
    std::unique_ptr<FormCsv> data_;
};

}  // namespace formcore
