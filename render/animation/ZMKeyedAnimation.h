#pragma once
// The least of the animations that step object animations: what an object
// animation asks of the keyed animation whose list holds it (which of its
// object animations carries the root motion, and the offset that keeps
// that motion relative). Their own behaviour comes with the keyed
// animations themselves.

#include "foundation/math/YxVector.h"

class ZMObjectAnimation;

class ZMAnimation {
public:
    virtual ~ZMAnimation() = default;
};

class ZMKeyedAnimation : public ZMAnimation {
public:
    // The object animation of the root entity, or null.
    ZMObjectAnimation *GetRootAnimation() const { return m_RootAnimation; }
    void SetRootAnimation(ZMObjectAnimation *iAnimation) { m_RootAnimation = iAnimation; }
    const YxVector &GetRootOffset() const { return m_RootOffset; }
    void SetRootOffset(const YxVector &iOffset) { m_RootOffset = iOffset; }

private:
    ZMObjectAnimation *m_RootAnimation = nullptr;
    YxVector m_RootOffset;
};
