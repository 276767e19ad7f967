/*
 * Builds a behavior from its registered prototype and answers later questions by looking that
 * prototype up again. InitFromGuid finds the prototype and hands it to InitFromPrototype, which
 * copies identity, flags and callbacks, creates the pins in declaration order, applies defaults
 * and then fires the create callback. The behavior stores the prototype's guid rather than a
 * pointer, so the later queries depend on that guid and on pins keeping the positions of their
 * declarations. ReinitFunctionsFromPrototype repeats just the function and flag part, for a
 * behavior whose guid is already stored.
 */
#include "engine/behavior/ZMBehavior.h"

#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOut.h"

namespace {

// Stands in when no object declaration is registered for the prototype's guid.
constexpr ZMDWORD kDefaultBlockVersion = 0x10000;

// Text wins over a buffer: a declaration with both a text and a 4-byte buffer only goes through
// SetStringValue. With neither, or with a buffer of size 0, the parameter keeps the value it had.
void ApplyDefault(ZMParameter *iParameter, const ZMParameterDeclaration &iDeclaration) {
    if (!iParameter)
        return;
    if (iDeclaration.m_DefaultText)
        iParameter->SetStringValue(iDeclaration.m_DefaultText);
    else if (iDeclaration.m_DefaultBuffer && iDeclaration.m_BufferSize)
        iParameter->SetValue(iDeclaration.m_DefaultBuffer, iDeclaration.m_BufferSize);
}

void ShareName(ZMObject *iObject, const char *iName) {
    if (iObject)
        iObject->SetName(iName, TRUE);
}

} // namespace

ZMBehaviorPrototype *ZMBehavior::GetPrototype() const {
    return m_BlockData ? ZMGetPrototypeFromGuid(m_BlockData->m_PrototypeGuid) : nullptr;
}

// nullptr means no prototype was found, while a prototype without a name gives "". WireLoadedPins
// relies on the difference: on nullptr it leaves the behavior's name alone.
const char *ZMBehavior::GetPrototypeName() const {
    ZMBehaviorPrototype *prototype = GetPrototype();
    if (!prototype)
        return nullptr;
    return prototype->GetName() ? prototype->GetName() : "";
}

// The declaration at the same position decides when there is one; otherwise the flag on the
// parameter itself does, which also covers behaviors without a prototype.
BOOL ZMBehavior::IsLocalParameterSetting(int iPos) const {
    ZMParameterLocal *parameter = GetLocalParameter(iPos);
    ZMBehaviorPrototype *prototype = parameter ? GetPrototype() : nullptr;
    if (const ZMParameterDeclaration *declared =
            prototype ? prototype->GetLocalParamDeclaration(iPos) : nullptr)
        return declared->m_Kind == ZM_DECLARED_SETTING;
    return parameter && (parameter->GetObjectFlags() & ZM_PARAMETEROUT_SETTINGS);
}

ZMERROR ZMBehavior::InitFunctionsFromPrototype(ZMBehaviorPrototype *iPrototype) {
    if (!m_BlockData)
        return ZMERR_INVALIDOBJECT;
    if (!iPrototype)
        return ZMERR_INVALIDPARAMETER;
    m_BlockData->m_Callback = iPrototype->GetCallbackFunction();
    m_BlockData->m_CallbackMask = iPrototype->GetCallbackMask();
    m_BlockData->m_CallbackArgument = iPrototype->GetCallbackArgument();
    // Bits are only added here, so flags set earlier survive a second call; the copy exclusion
    // below is the one bit that is also cleared.
    m_Flags |= iPrototype->GetBehaviorFlags() | ZMBEHAVIOR_BUILDINGBLOCK;
    // A block excluded from copying passes the exclusion to the graphs above it, starting at its
    // parent. Clearing it affects this behavior alone, since a graph above may hold another
    // excluded block.
    if (!(iPrototype->GetBehaviorFlags() & ZMBEHAVIOR_EXCLUDEFROMCOPY))
        m_Flags &= ~ZMBEHAVIOR_EXCLUDEFROMCOPY;
    else
        ZMWalkUpBehaviors(GetParent(),
                          [](ZMBehavior *iGraph) { iGraph->ModifyFlags(ZMBEHAVIOR_EXCLUDEFROMCOPY, 0); });
    if (iPrototype->GetFunction()) {
        m_BlockData->m_Function = iPrototype->GetFunction();
        m_Flags |= ZMBEHAVIOR_USEFUNCTION;
    }
    return ZMERR_OK;
}

ZMERROR ZMBehavior::InitFromPrototype(ZMBehaviorPrototype *iPrototype) {
    if (!iPrototype)
        return ZMERR_INVALIDPARAMETER;
    if (!m_BlockData)
        return ZMERR_INVALIDOBJECT;
    ShareName(this, iPrototype->GetName() ? iPrototype->GetName() : "");
    // The result can be ignored: both conditions it reports were ruled out above.
    InitFunctionsFromPrototype(iPrototype);
    m_BlockData->m_PrototypeGuid = iPrototype->GetGuid();
    m_CompatibleClassID = iPrototype->GetCompatibleClassID();
    ZMObjectDeclaration *declaration = ZMGetObjectDeclarationFromGuid(iPrototype->GetGuid());
    m_BlockData->m_Version = declaration ? declaration->GetVersion() : kDefaultBlockVersion;
    for (int i = 0; i < iPrototype->GetInIOCount(); ++i) {
        const ZMBehaviorIODeclaration *io = iPrototype->GetInIODeclaration(i);
        ShareName(CreateIO(io->m_Name, io->m_Flags & ZM_OBJECT_IOTYPEMASK), io->m_Name);
    }
    for (int i = 0; i < iPrototype->GetOutIOCount(); ++i) {
        const ZMBehaviorIODeclaration *io = iPrototype->GetOutIODeclaration(i);
        ShareName(CreateIO(io->m_Name, io->m_Flags & ZM_OBJECT_IOTYPEMASK), io->m_Name);
    }
    for (int i = 0; i < iPrototype->GetInParamCount(); ++i) {
        const ZMParameterDeclaration *declared = iPrototype->GetInParamDeclaration(i);
        ShareName(CreateInputParameter(declared->m_Name, declared->m_Type), declared->m_Name);
    }
    for (int i = 0; i < iPrototype->GetOutParamCount(); ++i) {
        const ZMParameterDeclaration *declared = iPrototype->GetOutParamDeclaration(i);
        ZMParameterOut *parameter = CreateOutputParameter(declared->m_Name, declared->m_Type);
        ShareName(parameter, declared->m_Name);
        ApplyDefault(parameter, *declared);
    }
    for (int i = 0; i < iPrototype->GetLocalParamCount(); ++i) {
        const ZMParameterDeclaration *declared = iPrototype->GetLocalParamDeclaration(i);
        ZMParameterLocal *parameter = CreateLocalParameter(declared->m_Name, declared->m_Type);
        ShareName(parameter, declared->m_Name);
        // Marking the parameter itself lets IsLocalParameterSetting answer even when the prototype
        // can no longer be found.
        if (parameter && declared->m_Kind == ZM_DECLARED_SETTING)
            parameter->ModifyObjectFlags(ZM_PARAMETEROUT_SETTINGS, 0);
        ApplyDefault(parameter, *declared);
    }
    // Comes last so that the callback finds the guid, version, pins and default values already in
    // place.
    CallCallbackFunction(ZMBEHAVIOR_CALLBACK_CREATE);
    return ZMERR_OK;
}

ZMERROR ZMBehavior::InitFromGuid(ZMGUID iGuid) {
    ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(iGuid);
    if (!prototype)
        return ZMERR_OK;
    ZMERROR result = InitFromPrototype(prototype);
    m_Flags |= ZMBEHAVIOR_BUILDINGBLOCK;
    return result;
}

// The guid must be stored first, as BecomeBlockOrGraph does during a load. Pins are left
// untouched, because a load reads them from the file.
ZMERROR ZMBehavior::ReinitFunctionsFromPrototype() {
    ZMBehaviorPrototype *prototype = GetPrototype();
    return prototype ? InitFunctionsFromPrototype(prototype) : ZMERR_INVALIDPARAMETER;
}

// The default comes from the declaration of iInput but is written to iDestination. Only an owner
// of exactly the class ZMCID_BEHAVIOR counts, not one of a derived class; without a prototype or a
// declaration, the destination is unchanged.
void ZMBehavior::SetInputParameterDefaultValue(ZMParameterIn *iInput, ZMParameter *iDestination) {
    ZMBehavior *behavior = iInput ? ZMAsBehavior(iInput->GetOwner()) : nullptr;
    if (!behavior || behavior->GetClassID() != ZMCID_BEHAVIOR || !iDestination)
        return;
    ZMBehaviorPrototype *prototype = behavior->GetPrototype();
    int position = behavior->GetInputParameterPosition(iInput);
    if (const ZMParameterDeclaration *declared =
            prototype ? prototype->GetInParamDeclaration(position) : nullptr)
        ApplyDefault(iDestination, *declared);
}
