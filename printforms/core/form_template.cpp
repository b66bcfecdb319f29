// Loading a form template, its value lists and the texts of its printed fields.
#include "printforms/core/form_template.h"

#include "printforms/core/form_expand.h"
#include "printforms/core/form_ini.h"

#include <sys/stat.h>

#include <algorithm>

namespace formcore {

namespace {

// Turns a template's ini sections into controls and printed fields, ties them to a data file and
// works out texts per record on demand. Loading runs from the ini file over the background picture
// and the data to the controls, the record count and the fields; an early return leaves the later
// parts unfilled. A field's text is made by expanding its placeholders from the data columns and
// from control values, which in turn come from remembered, typed or data values. The loaded_ flag,
// true only after a load without complaints, decides whether required fields are checked and
// remembered values are written back.
std::string upper(std::string_view text) { return AsciiUpper(text); }

bool fileExists(const std::string& path)
{
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Pictures the form printer reads: Windows bitmaps and icons; metafiles have no reader here.
bool readablePictureKind(const std::string& name)
{
    // The text after the last dot decides, so "a.bmp.txt" is refused, as is a name without a dot,
    // whose extension counts as empty.
    const std::size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : upper(name.substr(dot + 1));
    return extension == "BMP" || extension == "ICO";
}

}  // namespace

FormTemplate::FormTemplate(const FormLog& log, FormFolders folders) : log_(log), folders_(std::move(folders)) {}

bool FormTemplate::LoadFromFile(const std::string& templatePath, const PictureProbe& probe)
{
    log_.Log(kLogTrace, "TFormular.LoadFromFile", templatePath);
    win::FileRead read;
    const FormIni ini = FormIni::Load(templatePath, &read);
    if (!read.ok()) {
        log_.Log(kLogError, "File " + templatePath + " " + win::readProblemText(read));
        if (read.problem == win::ReadProblem::Missing)
            throw FormFatalError("Datei \"" + templatePath + "\" existiert nicht. Das Programm wird beendet");
        throw FormFatalError(RefusedFileFatalText(templatePath, read));
    }
    // Assigned only when parseFile returns, so a load that ends in an exception does not set it to
    // true.
    loaded_ = parseFile(templatePath, ini, probe);
    return loaded_;
}

// Does not throw for a refused file: it logs the cause and hands back the object with its Refusal,
// since the callers react differently, by a fatal error, a kept message or a plain FormError.
std::unique_ptr<FormCsv> FormTemplate::readData(const std::string& path) const
{
    auto data = std::make_unique<FormCsv>(log_, path);
    if (!data->Refusal().ok())
        log_.Log(kLogError, "File " + path + " " + win::readProblemText(data->Refusal()));
    return data;
}

bool FormTemplate::parseFile(const std::string& templatePath, const FormIni& ini, const PictureProbe& probe)
{
    log_.Log(kLogTrace, "TFormular.ParseFile", templatePath);
    bool result = true;
    templatePath_ = templatePath;
    formName_ = ini.Text("GUI", "FormName");

    const std::string background = ini.Text("GUI", "Background");
    if (background.empty()) {
        log_.Log(kLogWarning, "No background picture specified");
        return false;
    }
    const std::optional<std::string> picture = FileInFolder(folders_.images, background);
    // For a refused name this joined path serves the error text only; the probe below runs on
    // picture alone, so nothing outside the images folder is opened.
    backgroundPath_ = picture.value_or(folders_.images + background);
    std::optional<PictureSize> size;
    if (picture && readablePictureKind(background) && fileExists(*picture))
        size = probe(*picture);
    if (!size) {
        log_.Log(kLogError, "Unable to open file \"" + backgroundPath_ + "\"");
        throw FormFatalError(CannotOpenText(backgroundPath_));
    }
    backgroundSize_ = *size;
    log_.Log(kLogTrace,
             "Background picture size " + std::to_string(size->width) + "/" + std::to_string(size->height));

    deltaX_ = ini.Number("FORM", "DeltaX", 0);
    deltaY_ = ini.Number("FORM", "DeltaY", 0);
    paperWidth_ = ini.Number("FORM", "PaperWidth", 210);
    paperHeight_ = ini.Number("FORM", "PaperHeight", 297);
    // Any word other than "portrait", in whatever case, gives 1.
    orientation_ = upper(ini.Text("FORM", "Orientation", "Portrait")) == "PORTRAIT" ? 0 : 1;

    // Must be taken before dataPath is filled from the template, because afterwards the caller's
    // data and the template's own could not be told apart, and they fail differently below.
    const bool dataGiven = !dataPath.empty();
    if (!dataGiven) {
        const std::string source = ini.Text("GUI", "DataSource");
        if (!source.empty()) {
            const std::optional<std::string> path = DataSourcePath(folders_, source);
            if (!path) {
                log_.Log(kLogError, "Unable to open file \"" + folders_.data + source + "\"");
                throw FormFatalError(CannotOpenText(folders_.data + source));
            }
            dataPath = *path;
        }
    }
    if (dataPath.empty()) {
        log_.Log(kLogWarning, "No datasource specified");
        return false;
    }
    // The object is kept even when the file was refused, so the controls and fields are still
    // parsed and the form can be shown.
    data_ = readData(dataPath);
    // Data named by the caller are the print job: without them the program ends. The template's
    // own data source is told, and the form is shown empty for other data to be opened.
    if (const win::FileRead& refused = data_->Refusal(); !refused.ok()) {
        if (dataGiven)
            throw FormFatalError(RefusedFileFatalText(dataPath, refused));
        dataProblem_ = RefusedFileText(dataPath, refused);
    }

    // Sections are numbered from 0 without gaps: with Control0, Control1 and Control3 the loop
    // ends at 2 and Control3 is not read.
    for (int n = 0;; ++n) {
        const std::string section = "Control" + std::to_string(n);
        if (!ini.HasSection(section))
            break;
        FormControl control;
        control.name = ini.Text(section, "Name");
        control.kind = ini.Text(section, "Kind");
        // A missing position or size becomes -1 and is caught by the check below, while 0 is
        // accepted.
        control.top = ini.Number(section, "Top", -1);
        control.left = ini.Number(section, "Left", -1);
        control.width = ini.Number(section, "Width", -1);
        control.height = ini.Number(section, "Height", -1);
        control.content = TrimBlanks(ini.Text(section, "Content"));
        control.saveAsDefault = ini.YesNo(section, "SaveAsDefault", false);
        control.inputNeeded = ini.YesNo(section, "InputNeeded", false);
        // The default does not fit a positive int, so it passes through Number as a negative int
        // and the outer cast restores its bits.
        control.bgColor = static_cast<std::uint32_t>(ini.Number(section, "BGColor", static_cast<int>(0x80000005u)));
        control.border = ini.YesNo(section, "Border", true);
        control.maxLen = ini.Number(section, "MaxLen", 0);
        if (control.name.empty() || control.kind.empty() || control.top < 0 || control.left < 0 || control.width < 0 ||
            control.height < 0) {
            log_.Log(kLogWarning, "Section [" + section +
                                      "]: at least one of theese values is wrong: Name, Kind, Top, Left, Width, Height");
            // One bad section does not stop the load, but the result makes loaded_ false. The
            // section is skipped, so an index into controls_ can be lower than its section number.
            result = false;
            continue;
        }
        // Any kind other than TEXT becomes a check box, so the rest of the code meets only these
        // two spellings.
        control.kind = upper(control.kind) == "TEXT" ? "text" : "check";
        controls_.push_back(std::move(control));
    }

    generateContent();

    for (int n = 0;; ++n) {
        const std::string section = "FormField" + std::to_string(n);
        if (!ini.HasSection(section))
            break;
        FormField field;
        field.kind = ini.Text(section, "Kind");
        field.left = ini.Number(section, "Left", -1);
        field.top = ini.Number(section, "Top", -1);
        field.size = ini.Number(section, "Size", 12);
        field.font = ini.Text(section, "Font", "Arial");
        field.bold = ini.YesNo(section, "Bold", false);
        field.content = TrimBlanks(ini.Text(section, "Content"));
        field.printCond = TrimBlanks(ini.Text(section, "PrintCond", "1"));
        // Only -1 is refused here, unlike for the controls: a field at left -5 is kept.
        if (field.kind.empty() || field.left == -1 || field.top == -1) {
            log_.Log(kLogWarning, "Section [" + section + "]: at least one of theese values is wrong: Kind, Left, Top");
            result = false;
            continue;
        }
        field.kind = upper(field.kind) == "TEXT" ? "text" : "check";
        fields_.push_back(std::move(field));
    }
    return result;
}

void FormTemplate::generateContent()
{
    log_.Log(kLogTrace, "TFormular.GenerateGUIContent", "");
    const int columns = data_ ? data_->ColumnCount() : 0;
    const long long items = data_ ? static_cast<long long>(data_->ItemCount()) : 0;
    // The header takes one row of the items: 9 items in 3 columns are 9 / 3 - 1 = 2 records. A
    // header alone gives 0, which becomes 1 below, so a form without data still has one record to
    // fill in.
    const long long records = columns > 0 ? items / columns - 1 : 0;
    recordCount_ = records > 0 ? static_cast<int>(records) : 1;
    // Typed values are stored by record number and would otherwise turn up on unrelated records of
    // the new data.
    for (FormControl& control : controls_)
        control.typed.clear();
}

std::string FormTemplate::dataValue(const FormControl& control, int record) const
{
    std::string value = ExpandColumns(control.content, record);
    // Only exactly "1" ticks the box; "01" or "1" with a blank beside it gives "0".
    if (!control.isText())
        value = value == "1" ? "1" : "0";
    return value;
}

std::string FormTemplate::Value(std::size_t index, int record) const
{
    const FormControl& control = controls_.at(index);
    // Comes before the range check, so a remembered value is returned for any record number.
    if (control.saveAsDefault)
        return control.remembered;
    if (record < 0 || record >= recordCount_)
        return {};
    if (const auto typed = control.typed.find(record); typed != control.typed.end())
        return typed->second;
    return dataValue(control, record);
}

void FormTemplate::SetValue(std::size_t index, int record, std::string value)
{
    FormControl& control = controls_.at(index);
    if (control.saveAsDefault || record < 0 || record >= recordCount_)
        return;
    // Typing "Bonn" where the data says "Bonn" removes an earlier entry, so the record follows the
    // data again and TypedValueCount counts real changes only.
    if (value == dataValue(control, record))
        control.typed.erase(record);
    else
        control.typed[record] = std::move(value);
}

std::size_t FormTemplate::TypedValueCount() const
{
    std::size_t count = 0;
    for (const FormControl& control : controls_)
        count += control.typed.size();
    return count;
}

void FormTemplate::LoadData(const std::string& path)
{
    log_.Log(kLogTrace, "TFormular.LoadData", path);
    // Data that cannot be read are refused before anything changes.
    std::unique_ptr<FormCsv> data = readData(path);
    if (!data->Refusal().ok())
        throw FormError(RefusedFileText(path, data->Refusal()));
    data_ = std::move(data);
    const auto folderOf = [](const std::string& p) {
        const std::size_t slash = p.rfind('/');
        return slash == std::string::npos ? std::string() : upper(p.substr(0, slash));
    };
    // A bare dataPath stands for a file in the data folder, so that folder is compared, without
    // its closing '/' because folderOf cuts it too. Both sides are in upper case, which makes the
    // comparison ignore ASCII case.
    const std::string oldFolder = dataPath.find('/') == std::string::npos ? upper(folders_.data.substr(0, folders_.data.size() - 1))
                                                                          : folderOf(dataPath);
    dataPath = folderOf(path) == oldFolder ? path.substr(path.rfind('/') + 1) : path;
    generateContent();
}

std::string FormTemplate::ExpandColumns(std::string_view text, int record) const
{
    const PlaceholderLookup columns = [&](std::string_view name) {
        return data_ ? data_->FieldOfRecord(record, name) : std::string();
    };
    return ExpandPlaceholders(text, &columns, nullptr);
}

std::string FormTemplate::ExpandControls(std::string_view text, int record) const
{
    const PlaceholderLookup controls = [&](std::string_view name) { return ControlValue(name, record); };
    return ExpandPlaceholders(text, nullptr, &controls);
}

std::string FormTemplate::ControlValue(std::string_view name, int record) const
{
    // A template without printed fields gives empty text here even for a control that exists.
    if (fields_.empty())
        return {};
    // Searching from the end makes the last of several equal names win. The test compares before
    // it decrements, so the unsigned index stops after 0 and an empty list is not entered.
    for (std::size_t index = controls_.size(); index-- > 0;)
        if (EqualsIgnoringAsciiCase(controls_[index].name, name))
            return Value(index, record);
    return {};
}

std::optional<std::string> FormTemplate::FieldText(const FormField& field, int record) const
{
    // The condition is compared as text after the control values are put in, not calculated.
    // Column values reach it only through a control's content.
    if (TrimBlanks(ExpandControls(field.printCond, record)) != "1")
        return std::nullopt;
    const PlaceholderLookup columns = [&](std::string_view name) {
        return data_ ? data_->FieldOfRecord(record, name) : std::string();
    };
    const PlaceholderLookup controls = [&](std::string_view name) { return ControlValue(name, record); };
    const std::string text = ExpandPlaceholders(field.content, &columns, &controls);
    // An unticked box gives empty text, which is different from nullopt: the field's print
    // condition was met, but there is nothing to draw.
    if (field.kind == "check")
        return TrimBlanks(text) == "1" ? std::string("X") : std::string();
    return text;
}

std::string RecordNumbersText(const std::vector<int>& numbers, std::size_t count)
{
    std::string text = "Datensatz ";
    // The smallest of the three limits keeps the loop inside numbers: with 10 numbers and a count
    // of 40000, 10 are named and 39990 go into the remainder.
    const std::size_t named = std::min({numbers.size(), count, kNamedRecords});
    for (std::size_t i = 0; i < named; ++i)
        text += (i ? ", " : "") + std::to_string(numbers[i]);
    if (count > named)
        text += " und " + std::to_string(count - named) + " weitere";
    return text;
}

std::string FormTemplate::CheckControlContent(int first, int last) const
{
    log_.Log(kLogTrace, "TFormular.CheckControlContent", std::to_string(first) + ", " + std::to_string(last));
    std::string message;
    if (!loaded_)
        return message;
    int fields = 0;
    for (std::size_t index = 0; index < controls_.size(); ++index) {
        const FormControl& control = controls_[index];
        if (!control.inputNeeded || !control.isText())
            continue;
        // The first records without a value are named, the others only counted.
        std::vector<int> missing;
        std::size_t count = 0;
        // The count rises for each empty value, but only the first ten records are stored, so
        // memory stays small on long data. Records count from 0 inside and from 1 in the message.
        for (int record = first; record <= last; ++record)
            if (Value(index, record).empty() && ++count <= kNamedRecords)
                missing.push_back(record + 1);
        if (count == 0)
            continue;
        // Fields beyond the limit are still counted, which the closing line needs: 15 such fields
        // give 12 lines and "Dazu 3 weitere".
        if (++fields > kNamedRequiredFields)
            continue;
        message += "Das Feld " + control.name + " ist ein Pflichtfeld!";
        if (first != last)
            message += " (" + RecordNumbersText(missing, count) + ")";
        message += "\n\r";
    }
    if (fields > kNamedRequiredFields)
        message += "Dazu " + std::to_string(fields - kNamedRequiredFields) + " weitere Pflichtfelder ohne Wert.\n\r";
    return message;
}

void FormTemplate::ReadRememberedValues(const FormRegistry& registry)
{
    for (FormControl& control : controls_) {
        if (!control.saveAsDefault)
            continue;
        if (control.isText()) {
            // The result can be ignored because ReadString empties the text first, so a failed
            // read leaves an empty value; a failed ReadBoolean likewise leaves "0".
            registry.ReadString(control.name, control.remembered);
        } else {
            bool yes = false;
            registry.ReadBoolean(control.name, yes);
            control.remembered = yes ? "1" : "0";
        }
    }
}

void FormTemplate::WriteRememberedValues(const FormRegistry& registry) const
{
    // A partly loaded template may lack controls or their remembered values, so nothing is written
    // back from it.
    if (!loaded_)
        return;
    for (const FormControl& control : controls_) {
        if (!control.saveAsDefault)
            continue;
        if (control.isText())
            registry.WriteString(control.name, control.remembered);
        else
            registry.WriteBoolean(control.name, control.remembered == "1");
    }
}

}  // namespace formcore
