// Column widths of the list layout.
#include "writer/core/column_widths.h"

#include <algorithm>
#include <numeric>

namespace writer {

namespace {

double fixedWidth(const ColumnNeed& column, double tableWidth)
{
    return std::max(column.least, column.percent / 100.0 * tableWidth);
}

}  // namespace

double LeastTableWidth(const std::vector<ColumnNeed>& columns, double tableWidth)
{
    double sum = 0;
    for (const ColumnNeed& column : columns)
        sum += column.percent > 0 ? fixedWidth(column, tableWidth) : column.least;
    return sum;
}

std::vector<double> ColumnWidths(const std::vector<ColumnNeed>& columns, double tableWidth)
{
    std::vector<double> widths(columns.size(), 0);
    double left = tableWidth;
    std::vector<std::size_t> free;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].percent > 0) {
            widths[i] = fixedWidth(columns[i], tableWidth);
            left -= widths[i];
        } else {
            free.push_back(i);
        }
    }
    if (free.empty())
        return widths;
    double widest = 0, least = 0;
    for (const std::size_t i : free) {
        widest += std::max(columns[i].widest, columns[i].least);
        least += columns[i].least;
    }
    if (widest <= left) {
        // Room for every value on one line: the rest is shared in proportion to the widths.
        const double scale = widest > 0 ? left / widest : 0;
        for (const std::size_t i : free)
            widths[i] = widest > 0 ? std::max(columns[i].widest, columns[i].least) * scale : left / free.size();
        return widths;
    }
    // Each column gets its least width; what remains goes to the columns that wrap, in
    // proportion to the text they would need beyond it.
    const double extra = std::max(0.0, left - least);
    const double wrapping = widest - least;
    for (const std::size_t i : free) {
        const double beyond = std::max(columns[i].widest, columns[i].least) - columns[i].least;
        widths[i] = columns[i].least + (wrapping > 0 ? extra * beyond / wrapping : 0);
    }
    return widths;
}

}  // namespace writer
