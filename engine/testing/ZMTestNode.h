#pragma once
// Objects of test classes that refer to other objects. A node collects the
// objects it links to as dependencies when its class's option bit 0 is set
// in the current mode, its copies link to the copies, and it drops links to
// deleted objects after each deletion it hears about. Every deletion call it
// receives goes to a log shared by the nodes of a test.
//
// Node classes are registered like the engine's: with a creation function,
// so that the context can create, copy and destroy their objects.

#include "engine/core/ZMObjectArrays.h"
#include "engine/testing/ZMTestObject.h"

#include <string>
#include <vector>

class ZMTestNode : public ZMTestObject {
public:
    ZMTestNode(ZMContext *iContext, ZM_CLASSID iClass) : ZMTestObject(iContext, iClass) {}

    void LinkTo(ZMObject *iObject) { m_Links.PushBack(iObject ? iObject->GetID() : 0); }
    const XObjectArray &GetLinks() const { return m_Links; }

    // "PreDelete <name>", "CheckPreDeletion <name>", "CheckPostDeletion <name>".
    static void SetLog(std::vector<std::string> *iLog) { s_Log = iLog; }

    void PreDelete() override { Log("PreDelete"); }
    void CheckPreDeletion() override { Log("CheckPreDeletion"); }
    void CheckPostDeletion() override;
    ZMERROR PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller = TRUE) override;
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;

private:
    void Log(const char *iCall);

    static std::vector<std::string> *s_Log;
    XObjectArray m_Links;
};

struct ZMTestNodeClass {
    ZM_CLASSID id;
    ZM_CLASSID parent;
    const char *name;
    // Classes whose deleted objects this class hears about; 0 ends the list.
    ZM_CLASSID notifiedBy[4] = {};
    // The class's default options (ZM_CLASS_OPTIONS).
    ZMDWORD defaultOptions = 0;
    // Default option masks of the copy and delete modes; bit 0 follows the links.
    ZMDWORD copyOptions = 1;
    ZMDWORD deleteOptions = 1;
    // Classes whose deleted objects this class hears about only while its
    // objects are counted as referring to them; 0 ends the list.
    ZM_CLASSID notifiedByReferrers[2] = {};
};

// Registers a node class (sixteen at most per registry); the caller then
// updates the hierarchy.
void ZMRegisterTestNodeClass(const ZMTestNodeClass &iClass);
// Forgets the node classes, as a fresh registry does.
void ZMForgetTestNodeClasses();
