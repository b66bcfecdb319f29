// HFileDialog: the file-open and file-save dialog of every feature that asks for a file. It
// holds the idle watchdog off while open, gives the explorer-style dialog a default extension
// and remembers which file type the user chose last. With OFN_OVERWRITEPROMPT, in either form,
// a chosen file that exists is replaced only after the user said Yes to the question
// "file_replace"; No chooses again.
#pragma once

#include "platform/forms/wfiledialog.h"

#include <string>

// The generated base: the class library's file dialog as it is.
class __HFileDialog_Base : public WFileDialog {};

class HFileDialog : public __HFileDialog_Base {
public:
    HFileDialog();
    ~HFileDialog();

    // True when the user chose a file (or files) and confirmed.
    bool OpenFile();
    bool SaveFile();
    // The file type chosen last, 1-based; 1 when the user never touched the type list.
    int GetFilterIndex() const { return filterIndex_; }

    // Without a dot ("stc"): appended to a typed name without extension, with OFN_EXPLORER only.
    std::string DefaultExtension;

private:
    bool HFileDialog_Create(WObject* source, WEventData* data);
    bool HFileDialog_FileTypeChange(WObject* source, WEventData* data);

    int filterIndex_ = 1;
};
