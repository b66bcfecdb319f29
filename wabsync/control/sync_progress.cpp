// Status texts, progress shares and the last sync time of the sync window.
#include "wabsync/control/sync_progress.h"

#include "platform/win/date_display.h"
#include "platform/win/format_message.h"
#include "wabsync/protocol/shared_block.h"

#include <algorithm>
#include <cstdio>

namespace {

// The integer part of a position, kept inside the bars' range: a block with more done than
// to do, or negative counts, never moves a bar outside it.
int barPosition(double value)
{
    return static_cast<int>(std::clamp(value, 0.0, 1000.0));
}

constexpr int kStatusCompleted = 11;
constexpr int kStatusFailed = 12;

}  // namespace

SyncStatusView SyncStatusViewOf(int status, bool deletesAll)
{
    SyncStatusView view;
    view.tag = std::string(wabsync::statusTextTag(status));
    if (deletesAll && status == kStatusCompleted)
        view.tag = "wabsync_sta_delete_completed";
    else if (deletesAll && status == kStatusFailed)
        view.tag = "wabsync_sta_delete_failed";
    switch (status) {
    case 1: view.weights = SyncProgressWeights{0, 0}; view.showLastSyncTime = true; break;
    case 2: view.weights = SyncProgressWeights{0, 0}; break;
    case 3: view.weights = SyncProgressWeights{2, 0}; break;
    case 4: view.weights = SyncProgressWeights{2, 28}; break;
    case 5: view.weights = SyncProgressWeights{30, 0}; break;
    case 6: view.weights = SyncProgressWeights{30, 1}; break;
    case 7: view.weights = SyncProgressWeights{31, 1}; break;
    case 8: view.weights = SyncProgressWeights{32, 38}; break;
    case 9: view.weights = SyncProgressWeights{70, 15}; break;
    case 10: view.weights = SyncProgressWeights{85, 15}; break;
    case kStatusCompleted:
        // A completed run is the whole run done.
        view.weights = SyncProgressWeights{100, 0};
        view.showLastSyncTime = true;
        break;
    case 12: view.showLastSyncTime = true; break;
    case 13: view.weights = SyncProgressWeights{0, 0}; view.showLastSyncTime = true; break;
    default: break;
    }
    return view;
}

SyncProgressView SyncProgressOf(int status, int stepTotal, int stepDone, SyncProgressWeights weights)
{
    SyncProgressView view;
    if (status == 13) {
        view.totalText = " 0.0 %";
        view.detailText = "0 / 0";
        view.totalBar = 0;
        view.detailBar = 0;
        return view;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%4d / %d", stepDone, stepTotal);
    view.detailText = buffer;
    int totalValue = weights.base * 10;
    if (status == kStatusCompleted) {
        // Whatever the last step counted, the run is over: both bars full.
        totalValue = 1000;
        view.detailBar = 1000;
        view.totalBar = 1000;
    } else if (stepTotal > 0) {
        const double share = static_cast<double>(stepDone) / stepTotal;
        view.detailBar = barPosition(share * 1000.0 + 0.5);
        totalValue += static_cast<int>(share * weights.weight * 10.0 + 0.5);
        view.totalBar = barPosition(totalValue);
    }
    std::snprintf(buffer, sizeof buffer, "%4.1f %%", totalValue / 10.0);
    view.totalText = buffer;
    return view;
}

std::string FormatLastSyncTime(double date, int primaryLanguage)
{
    return date == 0.0 ? std::string() : win::displayDateNumber(date, primaryLanguage);  // 0: never run
}

std::string SkippedFilesNote(int skipped, const std::function<std::string(const std::string&)>& uiText)
{
    if (skipped <= 0)
        return {};
    if (skipped == 1)
        return uiText("wabsync_skipped_one");
    return win::formatMessage(uiText("wabsync_skipped"), {skipped});
}
