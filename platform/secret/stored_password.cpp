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
    if (stored->type != win::RegType::Binary || !UnprotectValue(name, stored->bytes, plain, error)) {
        plain.clear();
        return StoredPassword::Unreadable;
    }
    return StoredPassword::Protected;
}

bool WriteStoredPassword(const win::RegistryKey& key, const std::string& name, const std::string& plain,
                         std::string& error)
{
    std::vector<unsigned char> bytes;
    if (!ProtectValue(name, plain, bytes, error))
        return false;
    if (key.setBytes(name, std::move(bytes)) != win::RegStatus::Ok) {
        error = "the value could not be written";
        return false;
    }
    return true;
}

}  // namespace secret
