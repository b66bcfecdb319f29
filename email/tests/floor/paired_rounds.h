// What the mail benchmarks share: a case and its floor run in turn in one process, the order
// turned each round, each timing only its own work; their medians, and the machine's load
// beside them.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace benchrounds {

// Seconds of the work between start() and stop(); a run calls them around what it measures.
class Stopwatch {
public:
    void start() { begin_ = std::chrono::steady_clock::now(); }
    void stop() { seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin_).count(); }
    double seconds() const { return seconds_; }

private:
    std::chrono::steady_clock::time_point begin_;
    double seconds_ = 0;
};

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The one-minute load average as /proc/loadavg gives it.
inline std::string load()
{
    std::ifstream in("/proc/loadavg");
    std::string one;
    in >> one;
    return one.empty() ? "?" : one;
}

struct Medians {
    double measured = 0;
    double floor = 0;
    double ratio() const { return floor > 0 ? measured / floor : 0; }
};

// Runs both rounds times, the measured one first in even rounds; each returns its seconds.
inline Medians Alternate(int rounds, const std::function<double()>& measured, const std::function<double()>& floor)
{
    std::vector<double> a, b;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            a.push_back(measured());
            b.push_back(floor());
        } else {
            b.push_back(floor());
            a.push_back(measured());
        }
    }
    return {median(a), median(b)};
}

inline const char* Verdict(double ratio) { return ratio <= 2.0 ? "within 2x" : "NOT within 2x"; }

// "--name=1,2,3" into numbers; false when the argument is not that option.
inline bool ListOption(const std::string& arg, const std::string& name, std::vector<int>& values)
{
    const std::string prefix = "--" + name + "=";
    if (arg.rfind(prefix, 0) != 0)
        return false;
    values.clear();
    std::stringstream list(arg.substr(prefix.size()));
    for (std::string item; std::getline(list, item, ',');)
        values.push_back(std::atoi(item.c_str()));
    return true;
}

}  // namespace benchrounds
