// Opening a remembered key and deleting a key tree.
#include "app/hregistrykey.h"

namespace {

// The longest subkey name the enumeration hands back.
constexpr std::size_t kMaxKeyName = 260;

}  // namespace

HRegistryKey::~HRegistryKey()
{
    Close();
}

bool HRegistryKey::Open(win::Hive root, const std::string& path, unsigned access)
{
    path_ = path;
    root_ = root;
    if (IsOpen())
        Close();
    return WRegistryKey::Open(root, path, access);
}

bool HRegistryKey::DeleteKeyTree(const std::string& name)
{
    const std::string fullPath = path_.empty() ? name : path_ + "\\" + name;
    HRegistryKey key;
    if (!key.Open(root_, fullPath, KEY_READ_WRITE))
        return false;
    bool allDeleted = true;
    // Index 0 every time: each deletion removes the key that held it.
    while (allDeleted) {
        const auto subKey = key.EnumKey(0);
        if (!subKey || subKey->size() > kMaxKeyName) {
            allDeleted = !subKey;
            break;
        }
        allDeleted = key.DeleteKeyTree(*subKey);
    }
    key.Close();
    return allDeleted && DeleteKey(name);
}
