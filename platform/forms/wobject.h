// WObject: the root of every object of the class library that raises numbered events. Each
// object keeps one handler chain per event: handlers run newest first unless inserted at a
// given position, and the first handler that returns true ends the chain.
#pragma once

#include "platform/forms/wevent.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

class WObject {
public:
    WObject() = default;
    virtual ~WObject() = default;
    WObject(const WObject&) = delete;
    WObject& operator=(const WObject&) = delete;

    // The component name ("Contact", "tb_address_companyname").
    const std::string& GetName() const { return name_; }
    virtual void SetName(std::string name) { name_ = std::move(name); }

    // Adds a handler that runs before every handler already on the event; returns a token
    // for RemoveEventHandler.
    int AddEventHandler(int event, WObject* receiver, WEventHandler handler);
    // Inserts a handler at a position of the run order (0 runs first; past the end runs last).
    int InsertEventHandler(int event, int position, WObject* receiver, WEventHandler handler);

    // Member-function forms, as the generated bases register them:
    //   tb->AddEventHandler(WEvent::LostFocus, this, &AddressForm::tb_x_LostFocus);
    template <class C, class R>
    int AddEventHandler(int event, R* receiver, bool (C::*fn)(WObject*, WEventData*)) {
        return insert(event, 0, receiver, bindMember<C>(fn), memberKey(fn));
    }
    template <class C, class R>
    int InsertEventHandler(int event, int position, R* receiver, bool (C::*fn)(WObject*, WEventData*)) {
        return insert(event, position, receiver, bindMember<C>(fn), memberKey(fn));
    }
    template <class C, class R>
    bool RemoveEventHandler(int event, R* receiver, bool (C::*fn)(WObject*, WEventData*)) {
        return removeByKey(event, receiver, memberKey(fn));
    }

    bool RemoveEventHandler(int token);
    // Removes every handler the receiver registered on this object; returns how many.
    int RemoveEventHandlers(WObject* receiver);
    int GetEventHandlerCount(int event) const;

    // Runs the chain of the event; true when a handler ended it. Handlers added or removed
    // while the chain runs take effect from the next event on.
    bool FireEvent(int event, WEventData* data = nullptr);

private:
    struct Entry {
        int token = 0;
        WObject* receiver = nullptr;
        WEventHandler handler;
        std::string key;  // identifies a member-function handler for removal
        bool removed = false;
    };

    template <class C>
    static WEventHandler bindMember(bool (C::*fn)(WObject*, WEventData*)) {
        return [fn](WObject* receiver, WObject* source, WEventData* data) {
            return (static_cast<C*>(receiver)->*fn)(source, data);
        };
    }
    template <class F>
    static std::string memberKey(F fn) {
        std::string key(sizeof fn, '\0');
        std::memcpy(key.data(), &fn, sizeof fn);
        return key;
    }
    int insert(int event, int position, WObject* receiver, WEventHandler handler, std::string key);
    bool removeByKey(int event, WObject* receiver, const std::string& key);

    std::string name_;
    std::map<int, std::vector<std::shared_ptr<Entry>>> chains_;
    int nextToken_ = 1;
};
