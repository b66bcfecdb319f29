// Reading and writing passwords kept as registry values.
#include "platform/secret/stored_password.h"

#include "platform/secret/protected_value.h"

#include <optional>
#include <utility>
#include <vector>

namespace secret {

StoredPassword ReadStoredPassword(const win::RegistryKey& key, const std::string& name, std::string& plain,
                                  std::string& error)
{
    plain.clear();
    const std::optional<win::RegValue> stored = key.value(name);
    if (!stored)
        return StoredPassword::Missing;
    if (stored->type == win::RegType::Text) {
        plain = stored->text;
        return StoredPassword::Clear;
    }
    if (stored->type != win::RegType::Binary) {
        error = "the value is neither text nor protected data";
        return StoredPassword::Unreadable;
    }
    if (UnprotectValue(key.hive(), name, stored->bytes, plain, error))
        return StoredPassword::Protected;
    // A machine value protected with the key of the account that wrote it, as an earlier version
    // did: that account takes it over for the installation. When the new value cannot be
    // written, the account still reads its own, and takes it over at its next read.
    std::string accountError;
    if (key.hive() == win::Hive::LocalMachine &&
        UnprotectValue(win::Hive::CurrentUser, name, stored->bytes, plain, accountError)) {
        if (!WriteStoredPassword(key, name, plain, accountError))
            error = "kept under the account's key: " + accountError;
        return StoredPassword::Protected;
    }
    plain.clear();
    return StoredPassword::Unreadable;
}

bool WriteStoredPassword(const win::RegistryKey& key, const std::string& name, const std::string& plain,
                         std::string& error)
{
    std::vector<unsigned char> bytes;
    if (!ProtectValue(key.hive(), name, plain, bytes, error))
        return false;
    if (key.setBytes(name, std::move(bytes)) != win::RegStatus::Ok) {
        error = "the value could not be written";
        return false;
    }
    return true;
}

}  // namespace secret
