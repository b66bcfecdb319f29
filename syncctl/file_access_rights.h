// HFileAccessRights: the current user's effective rights on a file as a table of named rights,
// asked of the probe program rur.filesec in the program directory, which prints the access
// mask as the last line of its output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ContactServices;

// One named right of the table.
struct tagHAccessRight {
    std::uint32_t bit = 0;
    std::string name;  // the constant's name
    std::string text;  // UI text "har_" + name
    int is_directory = 0;
    int is_file = 0;
    int is_pipe = 0;  // always 0: no table is made for a named pipe
    int granted = 0;  // the bit is set in the file's access mask
};

class HFileAccessRights {
public:
    // main_window may be null: nothing is logged then.
    HFileAccessRights(ContactServices* main_window, std::string file_name);
    virtual ~HFileAccessRights();

    ContactServices* main_window = nullptr;
    std::string file_name;
    // The probe and how long it may take; the default is rur.filesec in the program directory.
    std::string probe_program;
    std::uint32_t timeout_ms = 5000;

    // True when the path is not empty and something exists there.
    bool DirFileExists() const;
    // Runs the probe for the file: its access mask, 0 on any failure.
    std::uint32_t GetAccessMask() const;
    // A new table for the file: 19 rows for a file, 20 for a folder, each granted by the mask.
    std::vector<tagHAccessRight> GetAccessRights() const;
    bool GetIsDirectory() const;

private:
    void log(const std::string& text, int level) const;
    std::string programDirectory() const;
};
