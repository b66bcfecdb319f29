// The notices of term controls and the plain in-memory controls.
#include "search/terms/term_controls.h"

#include <algorithm>

// Passes a control's changes and its end to the registered watchers, and keeps the plain controls'
// values in memory. Each plain setter stores first and notifies after, so a watcher reads the new
// value.
TermControl::~TermControl()
{
    // A watcher told of the end may remove itself; work on a copy.
    const std::vector<Watcher*> watchers = std::move(watchers_);
    for (Watcher* watcher : watchers)
        watcher->ControlDestroyed(this);
}

void TermControl::AddWatcher(Watcher* watcher)
{
    // A second registration is ignored, so one change gives one call and one removal is enough.
    if (watcher && std::find(watchers_.begin(), watchers_.end(), watcher) == watchers_.end())
        watchers_.push_back(watcher);
}

void TermControl::RemoveWatcher(Watcher* watcher)
{
    watchers_.erase(std::remove(watchers_.begin(), watchers_.end(), watcher), watchers_.end());
}

void TermControl::NotifyChanged()
{
    // A copy, since a watcher that registers or leaves during its call would invalidate the loop's
    // iterators.
    const std::vector<Watcher*> watchers = watchers_;
    for (Watcher* watcher : watchers)
        watcher->ControlChanged(this);
}

void PlainTextControl::SetText(const std::string& text)
{
    text_ = text;
    NotifyChanged();
}

void PlainListControl::SetSelectedIndex(int index)
{
    // With three items, 3 or -5 becomes -1.
    selected_ = (index >= 0 && index < GetCount()) ? index : -1;
    NotifyChanged();
}

std::int64_t PlainListControl::GetItemKey(int index) const
{
    return (index >= 0 && index < GetCount()) ? items_[static_cast<std::size_t>(index)].key : 0;
}

std::string PlainListControl::GetItemText(int index) const
{
    return (index >= 0 && index < GetCount()) ? items_[static_cast<std::size_t>(index)].text : std::string();
}

void PlainCheckControl::SetChecked(bool checked)
{
    checked_ = checked;
    NotifyChanged();
}
