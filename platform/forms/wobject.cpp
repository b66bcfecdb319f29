// Handler chains of WObject: registration, removal and the dispatch rule.
#include "platform/forms/wobject.h"

#include <algorithm>

// Keeps one vector of shared entries per event number, in run order, and walks it when the event
// fires. Every registration ends in insert, whose returned token is what RemoveEventHandler looks
// up later. Removal both marks the entry and erases it from the chain: FireEvent walks a copy that
// shares the entries, so only the mark can reach a walk already under way.
int WObject::AddEventHandler(int event, WObject* receiver, WEventHandler handler) {
    return insert(event, 0, receiver, std::move(handler), {});
}

int WObject::InsertEventHandler(int event, int position, WObject* receiver, WEventHandler handler) {
    return insert(event, position, receiver, std::move(handler), {});
}

int WObject::insert(int event, int position, WObject* receiver, WEventHandler handler, std::string key) {
    auto entry = std::make_shared<Entry>();
    entry->token = nextToken_++;
    entry->receiver = receiver;
    entry->handler = std::move(handler);
    entry->key = std::move(key);
    auto& chain = chains_[event];
    // Keeps the insertion point inside the vector: with three handlers, position 7 becomes 3 and
    // appends, and -2 becomes 0.
    std::size_t at = position < 0 ? 0 : std::min<std::size_t>(position, chain.size());
    chain.insert(chain.begin() + static_cast<std::ptrdiff_t>(at), entry);
    return entry->token;
}

// Tokens come from one counter for all events of the object, so the caller need not name the
// event.
bool WObject::RemoveEventHandler(int token) {
    for (auto& [event, chain] : chains_) {
        auto it = std::find_if(chain.begin(), chain.end(), [&](auto& e) { return e->token == token; });
        if (it != chain.end()) {
            (*it)->removed = true;
            chain.erase(it);
            return true;
        }
    }
    return false;
}

// Takes out only the first match in run order; a member function registered twice needs two calls.
bool WObject::removeByKey(int event, WObject* receiver, const std::string& key) {
    auto found = chains_.find(event);
    if (found == chains_.end()) return false;
    auto& chain = found->second;
    auto it = std::find_if(chain.begin(), chain.end(),
                           [&](auto& e) { return e->receiver == receiver && e->key == key; });
    if (it == chain.end()) return false;
    (*it)->removed = true;
    chain.erase(it);
    return true;
}

int WObject::RemoveEventHandlers(WObject* receiver) {
    int count = 0;
    for (auto& [event, chain] : chains_) {
        for (auto& e : chain)
            if (e->receiver == receiver) {
                e->removed = true;
                ++count;
            }
        std::erase_if(chain, [](auto& e) { return e->removed; });
    }
    return count;
}

int WObject::GetEventHandlerCount(int event) const {
    auto found = chains_.find(event);
    return found == chains_.end() ? 0 : static_cast<int>(found->second.size());
}

bool WObject::FireEvent(int event, WEventData* data) {
    auto found = chains_.find(event);
    if (found == chains_.end()) return false;
    // Lets handlers rely on a data object when the caller passed none; it lives only for this
    // call.
    WEventData plain;
    if (!data) data = &plain;
    data->event = event;
    // A copy, so that a handler may change the chain (or destroy this object's handlers)
    // without disturbing the walk; removed entries are skipped.
    auto chain = found->second;
    // The copy shares ownership, so a handler that removes itself stays alive until it has
    // returned.
    for (auto& entry : chain) {
        if (entry->removed) continue;
        if (entry->handler(entry->receiver, this, data)) return true;
    }
    return false;
}
