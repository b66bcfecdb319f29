// The form on the screen: the template's background picture with its edit fields and check
// boxes over it, showing one record at a time. The values the user types live in the template
// (only where they differ from the data's); the remembered values of SaveAsDefault controls in
// the registry.
#pragma once

#include "printforms/core/form_registry.h"
#include "printforms/core/form_template.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;

namespace formprint {

// Reads a picture through Qt's image readers; nullopt when none can read it.
std::optional<formcore::PictureSize> ProbePicture(const std::string& path);

class FormView : public QWidget {
public:
    FormView(const formcore::FormLog& log, const formcore::FormFolders& folders, QWidget* parent);
    ~FormView() override;

    // Loads the template with the data file (empty: the template's DataSource), builds the
    // windows and shows record 0 with the remembered values. Throws FormFatalError when the
    // template or its picture cannot be read. Returns whether it was loaded whole.
    bool LoadFromFile(const std::string& templatePath, const std::string& dataPath);
    // Stores the shown values first when `storeFirst`; reads remembered values when `reload`.
    void ShowContent(int record, bool reload, bool storeFirst);
    void SaveContent();
    void LoadData(const std::string& path);
    // Writes the remembered values (only of a template loaded whole) and shows nothing more.
    void Free();

    int currentRecord() const { return current_; }
    int recordCount() const { return form_ ? form_->recordCount() : 0; }
    formcore::FormTemplate& form() { return *form_; }
    const formcore::FormTemplate& form() const { return *form_; }
    // The window of the control at `index` in the template's list.
    QWidget* controlWindow(std::size_t index) const { return windows_.at(index); }

private:
    void buildControls();

    const formcore::FormLog& log_;
    formcore::FormFolders folders_;
    formcore::FormRegistry registry_;
    std::unique_ptr<formcore::FormTemplate> form_;
    QLabel* background_ = nullptr;
    std::vector<QWidget*> windows_;
    int current_ = 0;
};

}  // namespace formprint
