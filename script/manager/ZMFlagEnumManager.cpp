/*
 * Makes a composition's own enumeration and flags types usable by name in ZSL scripts. After
 * loading, the visible user types are collected and handed to BindUserTypes, which registers each
 * type's name and values through TypeBinder and maps the name to the type's GUID. The names go
 * into one registry group, so that they can be removed together, which is also the first step of
 * each new binding. A refused name doesn't stop the others: the refusals are collected and printed
 * as a single console message at the end.
 */
#include "script/manager/ZMFlagEnumManager.h"

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMContext.h"
#include "script/compiler/ZSLCompiler.h"
#include "script/compiler/ZSLRegistry.h"
#include "script/manager/ZSLDeclarationRows.h"
#include "script/manager/ZSLManager.h"

#include <string>

namespace {

constexpr int kPostLoadPriority = 10000;
constexpr ZMDWORD kFunctionsMask = ZM_MANAGER_PRECLEARALL | ZM_MANAGER_POSTLOAD;
constexpr ZMDWORD kNamedTypes = ZM_PARAMETERTYPE_ENUMS | ZM_PARAMETERTYPE_FLAGS;

// Static because ZMGetPluginInfo returns its address, which has to stay valid after the call.
ZMPluginInfo g_Record;

// A null entry counts as not bindable, so callers can pass list elements without checking them.
// Besides the user flag, one of the two kinds is enough.
bool IsBindable(const ZMParameterTypeDesc *iType) {
    return iType && (iType->m_TypeFlags & ZM_PARAMETERTYPE_USER) && (iType->m_TypeFlags & kNamedTypes);
}

// Declares one type's enumeration, values and mapping; what is refused goes
// into oErrors. A composition's names become script identifiers: a keyword
// or a name the compiler would not take is refused like a name in use.
class TypeBinder {
public:
    // Both references are only kept, not copied, so the manager and the error text must outlive
    // the binder; BindUserTypes holds them in the same scope.
    TypeBinder(ZSLManager &iScripts, std::string &oErrors) : m_Scripts(iScripts), m_Errors(oErrors) {}

    void Bind(const ZMParameterTypeDesc &iType, const ZMEnumDesc &iValues) {
        const char *name = iType.m_TypeName.CStr();
        // The identifier check comes first, so a name the compiler wouldn't take never reaches the
        // registry. A type refused here gets neither values nor a mapping.
        if (!IsIdentifier(name) || !m_Scripts.GetRegistry()->RegisterEnum(name)) {
            m_Errors +=
                std::string("<") + name + "> enum/flag is already used in ZSLManager, please change it\n";
            return;
        }
        for (int i = 0; i < iValues.GetCount(); ++i) {
            const char *value = iValues.m_Names[i].CStr();
            // A refused value is only reported; the type and its remaining values are still bound.
            if (!IsIdentifier(value) || !m_Scripts.GetRegistry()->RegisterEnumValue(
                                            name, value, static_cast<ZMDWORD>(iValues.m_Values[i])))
                m_Errors += std::string("<") + name + ": " + value +
                            ">, value's name is already used in ZSL, please change it\n";
        }
        // If the mapping fails, whatever is left under the GUID is removed, but the enumeration
        // and its values remain registered.
        if (!m_Scripts.MapTypeToParameterGuid(iType.m_Guid, name)) {
            m_Scripts.UnmapParameterGuid(iType.m_Guid);
            m_Errors += std::string("Error while Registering ") + name + "'s Guid in ZSLManager\n";
        }
    }

private:
    bool IsIdentifier(const char *iName) {
        // The name comes from a composition and not from a script, so there is no line to pass;
        // the caller words the message itself.
        return m_Scripts.GetCompiler()->CheckIdentifier(iName, ZSL_NO_LINE, FALSE);
    }

    ZSLManager &m_Scripts;
    std::string &m_Errors;
};

// An enumeration's values, also when the type is a flags type as well.
const ZMEnumDesc *NamedValues(const ZMParameterManager &iTypes, const ZMParameterTypeDesc &iType) {
    const int index = iTypes.GuidToType(iType.m_Guid);
    const ZMEnumDesc *values = (iType.m_TypeFlags & ZM_PARAMETERTYPE_ENUMS)
                                   ? iTypes.GetEnumDescByType(index)
                                   : iTypes.GetFlagsDescByType(index);
    // A type without any values is treated like one without a description, and BindUserTypes
    // passes over it silently.
    return values && values->GetCount() > 0 ? values : nullptr;
}

} // namespace

ZMFlagEnumManager::ZMFlagEnumManager(ZMContext *iContext)
    : ZMBaseManager(iContext, FLAG_ENUM_MANAGER_GUID, "ZMFlagEnumManager") {
    // The manager registers itself, which is why InitInstance can create it without keeping the
    // pointer.
    iContext->RegisterNewManager(this);
}

ZMFlagEnumManager::~ZMFlagEnumManager() = default;

ZMERROR ZMFlagEnumManager::PostLoad() {
    BindAllUserTypes();
    // Names that were refused don't make loading fail; they only show up on the console.
    return ZMERR_OK;
}

int ZMFlagEnumManager::GetFunctionPriority(ZMDWORD iFunction) {
    return iFunction == ZM_MANAGER_POSTLOAD ? kPostLoadPriority : 0;
}

ZMDWORD ZMFlagEnumManager::GetValidFunctionsMask() {
    return kFunctionsMask;
}

void ZMFlagEnumManager::BindAllUserTypes() {
    XArray<ZMParameterTypeDesc *> kept;
    if (ZMParameterManager *types = m_Context ? m_Context->GetParameterManager() : nullptr)
        for (int i = 0; i < types->GetParameterTypesCount(); ++i) {
            ZMParameterTypeDesc *type = types->GetParameterTypeDescription(i);
            // Hidden types are left out only here; a list passed directly to BindUserTypes may
            // contain them.
            if (IsBindable(type) && !(type->m_TypeFlags & ZM_PARAMETERTYPE_HIDDEN))
                kept.PushBack(type);
        }
    BindUserTypes(kept);
}

void ZMFlagEnumManager::BindUserTypes(const XArray<ZMParameterTypeDesc *> &iTypes) {
    if (!m_Context)
        return;
    // The previous binding has to go first, otherwise its own names would be refused as already in
    // use when the same types are bound again.
    UnbindUserTypes();
    ZMParameterManager *types = m_Context->GetParameterManager();
    ZSLManager *scripts = ZSLFindManager(m_Context);
    if (!types || !scripts)
        return;
    // The group must be opened before the first registration, because UnbindUserTypes finds the
    // declarations by this group name.
    scripts->GetRegistry()->BeginGroup(FLAG_ENUM_DECLARATION_GROUP);
    std::string errors;
    TypeBinder binder(*scripts, errors);
    for (int i = 0; i < iTypes.Size(); ++i) {
        if (!IsBindable(iTypes[i]))
            continue;
        if (const ZMEnumDesc *values = NamedValues(*types, *iTypes[i]))
            binder.Bind(*iTypes[i], *values);
    }
    if (!errors.empty()) {
        errors += "ZSL Binding Flags & Enums Error\n";
        errors += std::string(60, '-') + "\n";
        m_Context->OutputToConsole(errors.c_str(), TRUE);
    }
    // The notification is sent even if the list was empty or names were refused, but not when one
    // of the managers is missing.
    m_Context->CallUICallback(ZM_UICALLBACK_USERTYPES, 0, 0, ZM_USERTYPES_BOUND);
}

int ZMFlagEnumManager::UnbindUserTypes() {
    ZSLManager *scripts = ZSLFindManager(m_Context);
    return scripts ? scripts->GetRegistry()->RemoveGroup(FLAG_ENUM_DECLARATION_GROUP, FALSE) : 0;
}

void ZMFlagEnumManager::UnbindUserType(const ZMParameterTypeDesc &iType) {
    ZSLManager *scripts = ZSLFindManager(m_Context);
    if (!scripts)
        return;
    scripts->UnmapParameterGuid(iType.m_Guid);
    // The callback receives the address of the type's GUID and is sent before the type is replaced
    // by a plain integer below, so a listener is called while the type is still in place.
    m_Context->CallUICallback(ZM_UICALLBACK_USERTYPES, reinterpret_cast<uintptr_t>(&iType.m_Guid), 0,
                              ZM_USERTYPE_UNBOUND);
    if (ZMParameterManager *types = m_Context->GetParameterManager())
        types->ReplaceParameterType(iType.m_Guid, GUID_INT);
}

namespace ZMFEMgr {

ZMPluginInfo *ZMGetPluginInfo(int) {
    g_Record = {FLAG_ENUM_MANAGER_GUID,
                ZMFileExtension(""),
                "Bind User's Flags and Enums in ZSL on file load",
                "Zormanel",
                "ZMFlagEnumManager",
                0x00010000,
                InitInstance,
                ZM_PLUGIN_MANAGER_DLL,
                ExitInstance};
    return &g_Record;
}

ZMERROR InitInstance(ZMContext *iContext) {
    new ZMFlagEnumManager(iContext);
    return ZMERR_OK;
}

ZMERROR ExitInstance(ZMContext *iContext) {
    delete iContext->GetManagerByGuid(FLAG_ENUM_MANAGER_GUID);
    return ZMERR_OK;
}

} // namespace ZMFEMgr
