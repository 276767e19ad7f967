#include "engine/behavior/ZMDeclarationRegistry.h"

#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMEngine.h"
#include "foundation/containers/XHashTable.h"

namespace {

struct Registry {
    XHashTable<ZMGUID, ZMObjectDeclaration *> m_ByGuid{16};
    // Registration order.
    XArray<ZMObjectDeclaration *> m_Ordered;
    // Lent to the prototype being built.
    ZMPrototypeDeclarations m_Scratch;
    // The prototype holding the scratch storage, or null.
    ZMBehaviorPrototype *m_Borrower = nullptr;

    ~Registry() { Clear(); }

    void Clear() {
        for (int i = 0; i < m_Ordered.Size(); ++i) {
            delete m_Ordered[i]->GetPrototype();
            delete m_Ordered[i];
        }
        m_Ordered.Resize(0);
        m_ByGuid.Clear();
    }
};

Registry &TheRegistry() {
    static Registry registry;
    return registry;
}

void OwnName(ZMObject *iObject) {
    if (iObject && (iObject->GetObjectFlags() & ZM_OBJECT_NAMESHARED))
        iObject->SetName(iObject->GetName());
}

// Names built from a prototype point into it: the behavior and its pins
// take copies before the prototype goes.
void OwnNames(ZMBehavior *iBehavior) {
    OwnName(iBehavior);
    for (int i = 0; i < iBehavior->GetInputCount(); ++i)
        OwnName(iBehavior->GetInput(i));
    for (int i = 0; i < iBehavior->GetOutputCount(); ++i)
        OwnName(iBehavior->GetOutput(i));
    for (int i = 0; i < iBehavior->GetInputParameterCount(); ++i)
        OwnName(iBehavior->GetInputParameter(i));
    for (int i = 0; i < iBehavior->GetOutputParameterCount(); ++i)
        OwnName(iBehavior->GetOutputParameter(i));
    for (int i = 0; i < iBehavior->GetLocalParameterCount(); ++i)
        OwnName(iBehavior->GetLocalParameter(i));
}

// Ordinary behaviors only: a prototype GUID means nothing to other classes.
void DisownBehaviors(ZMContext *iContext, ZMGUID iPrototype) {
    const XArray<ZM_ID> *ids = iContext->GetObjectsListByClassID(ZMCID_BEHAVIOR);
    for (int i = 0; ids && i < ids->Size(); ++i) {
        ZMBehavior *behavior = ZMAsBehavior(iContext->GetObject((*ids)[i]));
        if (!behavior || behavior->GetPrototypeGuid() != iPrototype)
            continue;
        behavior->SetFunction(nullptr);
        behavior->SetCallbackFunction(nullptr);
        OwnNames(behavior);
        iContext->OutputToConsoleExBeep("Warning : Behavior %s has no more a valid prototype !",
                                        behavior->GetName() ? behavior->GetName() : "");
    }
}

} // namespace

ZMObjectDeclaration *ZMCreateObjectDeclaration(const char *iName) {
    return new ZMObjectDeclaration(iName);
}

ZMObjectDeclaration *ZMCreateBlockDeclaration(const ZMBlockAuthor &iAuthor, const char *iName,
                                              const char *iDescription, const char *iCategory, ZMGUID iGuid,
                                              ZM_CLASSID iCompatibleClass, ZMPROTOTYPECREATIONFCT iCreate) {
    ZMObjectDeclaration *declaration = ZMCreateObjectDeclaration(iName);
    declaration->SetDescription(iDescription);
    declaration->SetType(ZM_PLUGIN_BEHAVIOR_DLL);
    declaration->SetGuid(iGuid);
    declaration->SetAuthorGuid(iAuthor.guid);
    declaration->SetAuthorName(iAuthor.name);
    declaration->SetVersion(iAuthor.version);
    declaration->SetCreationFunction(iCreate);
    declaration->SetCompatibleClassId(iCompatibleClass);
    declaration->SetCategory(iCategory);
    return declaration;
}

void ZMRegisterBehavior(XObjectDeclarationArray &ioDeclarations, ZMObjectDeclaration *iDeclaration) {
    ioDeclarations.PushBack(iDeclaration);
}

ZMBehaviorPrototype *ZMCreateBehaviorPrototype(const char *iName) {
    ZMBehaviorPrototype *prototype = new ZMBehaviorPrototype(iName);
    Registry &registry = TheRegistry();
    prototype->GetDeclarations().Swap(registry.m_Scratch);
    registry.m_Borrower = prototype;
    return prototype;
}

ZMBehaviorPrototype *ZMCreateRuntimeBehaviorPrototype(const char *iName) {
    return new ZMRuntimeBehaviorPrototype(iName);
}

ZMERROR ZMInsertObjectDeclaration(ZMObjectDeclaration *iDeclaration) {
    if (!iDeclaration)
        return ZMERR_INVALIDPARAMETER;
    Registry &registry = TheRegistry();
    if (!registry.m_ByGuid.Insert(iDeclaration->GetGuid(), iDeclaration).added)
        return ZMERR_ALREADYPRESENT;
    registry.m_Ordered.PushBack(iDeclaration);
    return ZMERR_OK;
}

ZMObjectDeclaration *ZMGetObjectDeclarationFromGuid(ZMGUID iGuid) {
    ZMObjectDeclaration **found = TheRegistry().m_ByGuid.FindPtr(iGuid);
    return found ? *found : nullptr;
}

ZMBehaviorPrototype *ZMGetPrototypeFromGuid(ZMGUID iGuid) {
    ZMObjectDeclaration *declaration = ZMGetObjectDeclarationFromGuid(iGuid);
    if (!declaration)
        return nullptr;
    if (ZMBehaviorPrototype *prototype = declaration->GetPrototype())
        return prototype;
    ZMPROTOTYPECREATIONFCT create = declaration->GetCreationFunction();
    if (!create)
        return nullptr;
    Registry &registry = TheRegistry();
    ZMPrototypeDeclarations &scratch = registry.m_Scratch;
    ZMBehaviorPrototype *prototype = nullptr;
    ZMERROR result = create(&prototype);
    if (result != ZMERR_OK || !prototype) {
        if (prototype && prototype == registry.m_Borrower)
            prototype->GetDeclarations().Swap(scratch);
        registry.m_Borrower = nullptr;
        scratch.Empty();
        return nullptr;
    }
    // The prototype that borrowed the scratch storage gets exact copies and
    // gives the storage back, emptied, for the next one.
    if (prototype == registry.m_Borrower) {
        ZMPrototypeDeclarations &own = prototype->GetDeclarations();
        own.Swap(scratch);
        own.CopyFrom(scratch);
    }
    registry.m_Borrower = nullptr;
    scratch.Empty();
    declaration->SetPrototype(prototype);
    prototype->SetGuid(iGuid);
    prototype->SetCompatibleClassID(declaration->GetCompatibleClassId());
    return prototype;
}

int ZMGetObjectDeclarationCount() {
    return TheRegistry().m_Ordered.Size();
}

ZMObjectDeclaration *ZMGetObjectDeclaration(int iIndex) {
    XArray<ZMObjectDeclaration *> &ordered = TheRegistry().m_Ordered;
    return iIndex >= 0 && iIndex < ordered.Size() ? ordered[iIndex] : nullptr;
}

ZMERROR ZMRemoveObjectDeclaration(ZMObjectDeclaration *iDeclaration, ZMContext *const *iContexts,
                                  int iContextCount) {
    if (!iDeclaration)
        return ZMERR_INVALIDPARAMETER;
    Registry &registry = TheRegistry();
    ZMObjectDeclaration **filed = registry.m_ByGuid.FindPtr(iDeclaration->GetGuid());
    if (filed && *filed == iDeclaration)
        registry.m_ByGuid.Remove(iDeclaration->GetGuid());
    registry.m_Ordered.Erase(iDeclaration);
    if (ZMBehaviorPrototype *prototype = iDeclaration->GetPrototype()) {
        int count = iContexts ? iContextCount : ZMGetContextCount();
        for (int i = 0; i < count; ++i)
            if (ZMContext *context = iContexts ? iContexts[i] : ZMGetContextByIndex(i))
                DisownBehaviors(context, prototype->GetGuid());
        delete prototype;
    }
    delete iDeclaration;
    return ZMERR_OK;
}

void ZMClearObjectDeclarations() {
    TheRegistry().Clear();
}
