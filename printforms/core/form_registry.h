// The form printer's settings and remembered control values in its one machine-wide key
// HKEY_LOCAL_MACHINE "Software\rur\rur.form". Every function logs its call, answers true on
// success and logs why it failed otherwise; none throws except through the log.
#pragma once

#include "printforms/core/form_log.h"

#include <cstdint>
#include <string>

namespace formcore {

inline constexpr const char* kFormRegistryKey = "Software\\rur\\rur.form";

class FormRegistry {
public:
    explicit FormRegistry(const FormLog& log) : log_(log) {}

    // A text value; the key must exist already (it is not created).
    bool WriteString(const std::string& name, const std::string& text) const;
    // A 32-bit number; the key is created when missing.
    bool WriteInteger(const std::string& name, std::int32_t number) const;
    // The number 1 or 0; the key is created when missing.
    bool WriteBoolean(const std::string& name, bool yes) const;

    // out empty first; a missing value reads as empty and succeeds.
    bool ReadString(const std::string& name, std::string& out) const;
    // out 0 first; a missing value or one of another type fails.
    bool ReadInteger(const std::string& name, std::int32_t& out) const;
    // out false first; any non-zero number is yes; a missing value fails.
    bool ReadBoolean(const std::string& name, bool& out) const;

    bool ValueExists(const std::string& name) const;

private:
    const FormLog& log_;
};

}  // namespace formcore
