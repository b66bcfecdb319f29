// Sharing a grid's width among its columns.
#include "platform/forms/wcolumnfit.h"

#include <algorithm>
#include <numeric>

namespace {

// The largest cap such that the columns, each cut to the cap, fit into `available`.
int capFor(std::vector<int> needed, int available)
{
    std::sort(needed.begin(), needed.end());
    long long used = 0;
    for (std::size_t i = 0; i < needed.size(); ++i) {
        const long long rest = static_cast<long long>(needed.size() - i);
        if (used + needed[i] * rest > available)
            return static_cast<int>((available - used) / rest);
        used += needed[i];
    }
    return needed.empty() ? 0 : needed.back();
}

}  // namespace

std::vector<int> FitColumnWidths(const std::vector<int>& needed, int available, int least)
{
    std::vector<int> widths;
    if (needed.empty())
        return widths;
    const int count = static_cast<int>(needed.size());
    for (int n : needed)
        widths.push_back(std::max(n, least));
    if (available < least * count) {
        std::fill(widths.begin(), widths.end(), least);
        return widths;
    }
    const long long total = std::accumulate(widths.begin(), widths.end(), 0LL);
    if (total > available) {
        // Too little room: the widest columns are cut to one width, the others stay whole.
        const int cap = std::max(least, capFor(widths, available));
        for (int& w : widths)
            w = std::min(w, cap);
    } else {
        // Room to spare: each column gets a share in proportion to what it needs.
        const long long spare = available - total;
        for (int& w : widths)
            w += static_cast<int>(spare * w / total);
    }
    // What rounding left over goes to the columns from the left, so the widths fill the grid.
    long long left = available - std::accumulate(widths.begin(), widths.end(), 0LL);
    for (std::size_t i = 0; left > 0; i = (i + 1) % widths.size(), --left)
        ++widths[i];
    return widths;
}
