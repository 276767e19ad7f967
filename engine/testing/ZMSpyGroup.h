#pragma once
// A group that notes each call of the virtual methods that bindings reach
// through the object's table, with the show option it was given.

#include "engine/core/ZMGroup.h"

#include <string>
#include <vector>

class ZMSpyGroup : public ZMGroup {
public:
    using ZMGroup::ZMGroup;

    void Show(ZM_OBJECT_SHOWOPTION iShow = ZMSHOW) override {
        Note("Show");
        m_Shown = iShow;
        ZMGroup::Show(iShow);
    }
    BOOL IsHiddenByParent() override { return Note("IsHiddenByParent"); }
    int CanBeHide() override { return Note("CanBeHide"); }
    BOOL IsVisible() const override { return Note("IsVisible"); }
    int GetMemoryOccupation() override { return Note("GetMemoryOccupation"); }
    BOOL IsObjectUsed(ZMObject *, ZM_CLASSID) override { return Note("IsObjectUsed"); }
    void AddToScene(ZMScene *, BOOL iDependencies = TRUE) override {
        Note("AddToScene");
        m_Dependencies = iDependencies;
    }
    ZMERROR RemoveFromScene(ZMScene *, BOOL iDependencies = TRUE) override {
        m_Dependencies = iDependencies;
        return Note("RemoveFromScene");
    }
    void PostLoad() override { Note("PostLoad"); }
    void PreDelete() override { Note("PreDelete"); }
    void CheckPreDeletion() override { Note("CheckPreDeletion"); }

    // The calls in order; each answers a number of its own, the count of
    // calls so far.
    mutable std::vector<std::string> m_Calls;
    ZM_OBJECT_SHOWOPTION m_Shown = ZMHIDE;
    BOOL m_Dependencies = -1;

private:
    int Note(const char *iName) const {
        m_Calls.push_back(iName);
        return int(m_Calls.size()) + 100;
    }
};
