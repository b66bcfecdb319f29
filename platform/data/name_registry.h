// Inside the data layer: the process-wide table of registered connections and queries, looked
// up by name without regard to ASCII case. Safe to use from any thread.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace data {

template <class T>
class NameRegistry {
public:
    // Moves object from oldName to newName; an empty name means not registered.
    void rename(T* object, const std::string& oldName, const std::string& newName) {
        std::lock_guard lock(mutex_);
        eraseIfOwned(object, oldName);
        if (!newName.empty())
            byName_[key(newName)] = object;
    }

    void remove(T* object, const std::string& name) {
        std::lock_guard lock(mutex_);
        eraseIfOwned(object, name);
    }

    T* find(std::string_view name) const {
        std::lock_guard lock(mutex_);
        auto it = byName_.find(key(name));
        return it == byName_.end() ? nullptr : it->second;
    }

private:
    static std::string key(std::string_view name) {
        std::string k(name);
        for (char& c : k)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 32);
        return k;
    }

    // A name another object has taken over since stays with that object.
    void eraseIfOwned(T* object, const std::string& name) {
        if (name.empty())
            return;
        auto it = byName_.find(key(name));
        if (it != byName_.end() && it->second == object)
            byName_.erase(it);
    }

    mutable std::mutex mutex_;
    std::unordered_map<std::string, T*> byName_;
};

}  // namespace data
