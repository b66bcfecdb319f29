// The files behind a named object in the runtime folder. An object exists while some process
// holds it open: every holder keeps a shared flock on the name's hold file, which the kernel drops
// when the holder closes it, exits or is killed. Creating or opening runs under an exclusive flock
// on the name's guard file, so "does anybody hold it?" and the first holder's fresh start of the
// object's state form one step for every other process.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace win {

// Path prefix of a named object's files: runtime folder, kind ("event", "mutex", "shm"), '.', and
// the name with every byte outside [A-Za-z0-9._-] written as %XX. Kinds keep separate name spaces.
// Empty, with the reason in *error, when the name is empty or too long or the folder is missing.
std::string namedObjectPath(std::string_view kind, const std::string& name, std::string* error);

// Opens a file of a named object with O_CLOEXEC, so started programs never inherit a hold.
int openObjectFile(const std::string& path, int flags, std::string* error);

// The running process's hold on one named object.
class NamedObjectHold {
public:
    NamedObjectHold() = default;
    ~NamedObjectHold();
    NamedObjectHold(const NamedObjectHold&) = delete;
    NamedObjectHold& operator=(const NamedObjectHold&) = delete;

    // Takes a hold on the object at `prefix`. When nobody held it, `freshStart` runs first, still
    // under the guard, and must reset the object's state; returning false (with a reason) refuses.
    bool acquire(const std::string& prefix, const std::function<bool(std::string*)>& freshStart,
                 std::string* error);
    bool held() const { return fd_ >= 0; }
    bool existed() const { return existed_; }  // somebody else held it when it was acquired
    void release();

private:
    int fd_ = -1;
    bool existed_ = false;
};

// True when some process holds the object at `prefix`; creates no file.
bool namedObjectHeld(const std::string& prefix);

}  // namespace win
