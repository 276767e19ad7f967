#pragma once
// A message sent between behavioral objects. This is the least of a message
// that behavioral objects rely on: its reference count. Types, senders,
// destinations, parameters and the manager's pool are not here yet; a
// message whose last reference goes is deleted.

#include "engine/core/ZMTypes.h"

class ZMMessage {
public:
    // One reference, the creator's.
    explicit ZMMessage(ZMContext *iContext = nullptr) : m_Context(iContext) {}
    ZMMessage(const ZMMessage &) = delete;
    ZMMessage &operator=(const ZMMessage &) = delete;

    int AddRef() { return ++m_RefCount; }
    // The new count; at 0 the message is gone.
    int Release();
    int GetRefCount() const { return m_RefCount; }
    ZMContext *GetContext() const { return m_Context; }

private:
    ~ZMMessage() = default;

    ZMContext *m_Context;
    int m_RefCount = 1;
};
