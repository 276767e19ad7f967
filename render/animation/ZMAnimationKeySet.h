#pragma once
// The key set of object animations: at most one controller of each channel
// kind and the length in frames, shared by the object animations that count
// themselves as its users. It makes every controller, from a short type code
// (1, 2, 4, 16: the linear class of that kind, or the morph controller) or a
// class identifier, and destroys them.

#include "render/animation/ZMKeyController.h"

class ZMMorphController;
class ZMObjectAnimation;

class ZMAnimationKeySet : public ZMKeyPoolAllocated {
public:
    ZMAnimationKeySet() = default;
    ZMAnimationKeySet(const ZMAnimationKeySet &) = delete;
    ZMAnimationKeySet &operator=(const ZMAnimationKeySet &) = delete;
    // Destroys the controllers.
    ~ZMAnimationKeySet();

    // Replaces the controller of the type's kind by a new one of the set's
    // length; null, with nothing changed, for a value no class has.
    ZMKeyController *CreateController(ZMDWORD iType);
    // By kind (1, 2, 4, 8, 16); other values do nothing.
    void DestroyController(ZMDWORD iKind);
    // Destroys every controller; the length becomes 0.
    void ClearControllers();
    // In the set and in each controller.
    void SetLength(float iLength);
    float GetLength() const { return m_Length; }
    // In the set only: the controllers keep theirs.
    void StoreLength(float iLength) { m_Length = iLength; }
    // Every key time times the factor, except for 1 or a factor of at most 0.
    void ScaleKeyTimes(float iFactor);
    // FALSE for null or another length; each controller of this set must
    // compare TRUE with the other's of its kind.
    BOOL Compare(ZMAnimationKeySet *iOther, float iThreshold);
    // A deep copy of the source's controllers and length (only cleared for null).
    void CopyFrom(ZMAnimationKeySet *iSource);
    int GetMemoryOccupation() const;

    // Null for a kind without controller (or not a kind).
    ZMKeyController *GetController(ZMDWORD iKind) const;
    ZMKeyController *GetPositionController() const { return m_Position; }
    ZMKeyController *GetScaleController() const { return m_Scale; }
    ZMKeyController *GetRotationController() const { return m_Rotation; }
    ZMKeyController *GetScaleAxisController() const { return m_ScaleAxis; }
    ZMMorphController *GetMorphController() const { return m_Morph; }

    int GetUserCount() const { return m_Users; }
    void AddUser() { ++m_Users; }
    // The users left.
    int RemoveUser() { return --m_Users; }
    ZMObjectAnimation *GetOwner() const { return m_Owner; }
    void SetOwner(ZMObjectAnimation *iOwner) { m_Owner = iOwner; }

private:
    ZMKeyController **Field(ZMDWORD iKind);

    ZMKeyController *m_Position = nullptr;
    ZMKeyController *m_Scale = nullptr;
    ZMKeyController *m_Rotation = nullptr;
    ZMKeyController *m_ScaleAxis = nullptr;
    ZMMorphController *m_Morph = nullptr;
    float m_Length = 100.0f;
    int m_Users = 1;
    ZMObjectAnimation *m_Owner = nullptr;
};
