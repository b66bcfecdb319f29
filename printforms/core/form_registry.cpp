// The registry functions of the form printer over the system's registry store.
#include "printforms/core/form_registry.h"

#include "platform/win/registry.h"

namespace formcore {

namespace {

// Reads and writes single settings as text, number or yes/no in one fixed registry key, turning
// failures into a log line and a false result. Writers first pass through openForWriting, which
// tests that the hive is writable and then creates or looks up the key. Readers go through
// readValue, which tells a missing key, a missing value and a store failure apart, and then check
// the stored type. No value is cached, so each call goes to the store afresh.
constexpr win::Hive kHive = win::Hive::LocalMachine;

// The key opens for writing when the store may be written and, unless it is to be made, exists.
bool openForWriting(bool create)
{
    if (!win::regHiveWritable(kHive))
        return false;
    // WriteInteger and WriteBoolean come here with create set, so either of them can make the key
    // that a later WriteString needs.
    if (create)
        return win::regCreateKey(kHive, kFormRegistryKey) == win::RegStatus::Ok;
    return win::regKeyExists(kHive, kFormRegistryKey);
}

}  // namespace

bool FormRegistry::WriteString(const std::string& name, const std::string& text) const
{
    const char* place = "WriteRegValue (String)";
    log_.Log(kLogTrace, place, "(" + name + ", " + text + ")");
    if (!openForWriting(false)) {
        log_.Log(kLogInfo, place, "could not open registry key");
        return false;
    }
    if (win::regSetValue(kHive, kFormRegistryKey, name, win::RegValue::ofText(text)) != win::RegStatus::Ok) {
        log_.Log(kLogInfo, place, "could not write registry key");
        return false;
    }
    return true;
}

bool FormRegistry::WriteInteger(const std::string& name, std::int32_t number) const
{
    const char* place = "WriteRegValue (Integer)";
    log_.Log(kLogTrace, place, "(" + name + ", " + std::to_string(number) + ")");
    if (!openForWriting(true)) {
        log_.Log(kLogInfo, place, "could not open registry key");
        return false;
    }
    // The store takes an unsigned number, so a negative one is kept by its bit pattern: -1 goes in
    // as 4294967295, and the cast in ReadInteger gives -1 back.
    if (win::regSetValue(kHive, kFormRegistryKey, name, win::RegValue::ofNumber(static_cast<std::uint32_t>(number))) !=
        win::RegStatus::Ok) {
        log_.Log(kLogInfo, place, "could not write registry key");
        return false;
    }
    return true;
}

bool FormRegistry::WriteBoolean(const std::string& name, bool yes) const
{
    const char* place = "WriteRegValue (Boolean)";
    log_.Log(kLogTrace, place, "(" + name + ", " + (yes ? "True" : "False") + ")");
    if (!openForWriting(true)) {
        log_.Log(kLogInfo, place, "could not open registry key");
        return false;
    }
    if (win::regSetValue(kHive, kFormRegistryKey, name, win::RegValue::ofNumber(yes ? 1 : 0)) != win::RegStatus::Ok) {
        log_.Log(kLogInfo, "WriteRegValue (Boolean) - could not write registry key");
        return false;
    }
    return true;
}

namespace {

// Reads the value; Ok, NotFound (key or value missing) or a failure of the store.
enum class ReadResult { Value, NoKey, NoValue, Failed };

ReadResult readValue(const std::string& name, win::RegValue& value)
{
    // An absent key and a failing store both end up here; an empty last error text is taken to
    // mean that the key is just absent.
    if (!win::regKeyExists(kHive, kFormRegistryKey))
        return win::regLastError().empty() ? ReadResult::NoKey : ReadResult::Failed;
    switch (win::regQueryValue(kHive, kFormRegistryKey, name, value)) {
    case win::RegStatus::Ok: return ReadResult::Value;
    case win::RegStatus::NotFound: return ReadResult::NoValue;
    default: return ReadResult::Failed;
    }
}

}  // namespace

bool FormRegistry::ReadString(const std::string& name, std::string& out) const
{
    const char* place = "ReadRegValue (String)";
    out.clear();
    log_.Log(kLogTrace, place, "(" + name + ")");
    win::RegValue value;
    const ReadResult result = readValue(name, value);
    // Only a missing value under an existing key succeeds as empty text; a missing key runs into
    // the failure below.
    if (result == ReadResult::NoValue)
        return true;
    // A value of another type is not converted: a number stored under this name gives false, and
    // out stays empty.
    if (result != ReadResult::Value || value.type != win::RegType::Text) {
        log_.Log(kLogInfo, place, "could not read registry key");
        return false;
    }
    out = value.text;
    return true;
}

bool FormRegistry::ReadInteger(const std::string& name, std::int32_t& out) const
{
    const char* place = "ReadRegValue (Integer)";
    out = 0;
    log_.Log(kLogTrace, place, "(" + name + ")");
    win::RegValue value;
    if (readValue(name, value) != ReadResult::Value || value.type != win::RegType::Number) {
        log_.Log(kLogInfo, place, "could not read registry key");
        return false;
    }
    out = static_cast<std::int32_t>(value.number);
    return true;
}

bool FormRegistry::ReadBoolean(const std::string& name, bool& out) const
{
    const char* place = "ReadRegValue (Boolean)";
    out = false;
    log_.Log(kLogTrace, place, "(" + name + ")");
    win::RegValue value;
    if (readValue(name, value) != ReadResult::Value || value.type != win::RegType::Number) {
        log_.Log(kLogInfo, place, "could not read registry key");
        return false;
    }
    // WriteBoolean stores 1 or 0, but any other non-zero number, such as 5, also reads as true.
    out = value.number != 0;
    return true;
}

bool FormRegistry::ValueExists(const std::string& name) const
{
    log_.Log(kLogTrace, "RegValueExists", "(" + name + ")");
    win::RegValue value;
    // A value of any type counts, and a store failure answers false just as a missing value does.
    return readValue(name, value) == ReadResult::Value;
}

}  // namespace formcore
