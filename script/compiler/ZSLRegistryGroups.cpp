// The removal of declaration groups.

#include "script/compiler/ZSLRegistry.h"

// Drops all that one group declared from the registry's tables and returns FALSE when the id has
// no group. Even then the retained record for the id has already been emptied or, with iRetain
// set, created.
BOOL ZSLRegistry::RemoveGroup(int iId, BOOL iRetain) {
    ZSLRetainedDeclarations **found = m_Retained.FindPtr(iId);
    // An earlier removal under this id may have left declarations here. They are cleared whether
    // or not iRetain is set, so the record holds what the latest removal put there.
    if (found)
        (*found)->Clear();
    ZSLRetainedDeclarations *retained = nullptr;
    if (iRetain)
        retained = found ? *found : (m_Retained.Insert(iId, new ZSLRetainedDeclarations()).it->value);
    ZSLDeclarationGroup **entry = m_Groups.FindPtr(iId);
    if (!entry)
        return FALSE;
    ZSLDeclarationGroup *group = *entry;
    // A null retained makes the helpers delete the types and enum values. Otherwise the objects
    // move into the record and outlive their table entries.
    RemoveTypes(*group, retained);
    for (int i = 0; i < group->nativeNames.Size(); ++i)
        m_NativeTypes.Remove(group->nativeNames[i]->CStr());
    RemoveFunctions(*group);
    if (XArray<ZSLFunction *> **list = m_ScriptFunctions.FindPtr(iId)) {
        delete *list;
        m_ScriptFunctions.Remove(iId);
    }
    RemoveEnumValues(*group, retained);
    if (m_CurrentGroup == group)
        m_CurrentGroup = nullptr;
    m_Groups.Remove(iId);
    // Comes last because every step above reads its names from the group.
    delete group;
    return TRUE;
}

void ZSLRegistry::RemoveTypes(const ZSLDeclarationGroup &iGroup, ZSLRetainedDeclarations *ioRetained) {
    for (int i = 0; i < iGroup.typeNames.Size(); ++i) {
        const char *name = iGroup.typeNames[i]->CStr();
        if (ZSLType **type = m_Types.FindPtr(name)) {
            // The entry must be read before Remove, since type points into the table.
            if (ioRetained)
                ioRetained->types.PushBack(*type);
            else
                delete *type;
            m_Types.Remove(name);
        }
        m_NativeNames.Remove(name);
    }
}

// Must run before the set is deleted, because it reads the set's functions. Each function's list
// is found by the function's own group, not by the group being removed.
void ZSLRegistry::ForgetScriptFunctions(const ZSLOverloadSet &iSet) {
    const XArray<ZSLFunction *> &functions = iSet.GetFunctions();
    for (int i = 0; i < functions.Size(); ++i) {
        if (!functions[i]->IsScriptFunction())
            continue;
        int group = static_cast<const ZSLScriptFunction *>(functions[i])->GetGroup();
        XArray<ZSLFunction *> **list = m_ScriptFunctions.FindPtr(group);
        if (!list)
            continue;
        // Positions stay: the statement checks read a null entry as no record.
        for (int j = 0; j < (*list)->Size(); ++j)
            if ((**list)[j] == functions[i])
                (**list)[j] = nullptr;
    }
}

void ZSLRegistry::RemoveFunctions(const ZSLDeclarationGroup &iGroup) {
    for (int i = 0; i < iGroup.functionNames.Size(); ++i) {
        const char *name = iGroup.functionNames[i]->CStr();
        if (ZSLOverloadSet **set = m_Functions.FindPtr(name)) {
            ForgetScriptFunctions(**set);
            delete *set;
            m_Functions.Remove(name);
        }
    }
}

void ZSLRegistry::RemoveEnumValues(const ZSLDeclarationGroup &iGroup, ZSLRetainedDeclarations *ioRetained) {
    for (int i = 0; i < iGroup.enumValueNames.Size(); ++i) {
        const char *name = iGroup.enumValueNames[i]->CStr();
        if (ZSLConstant **value = m_EnumValues.FindPtr(name)) {
            if (ioRetained)
                ioRetained->values.PushBack(*value);
            else
                delete *value;
            m_EnumValues.Remove(name);
        }
    }
}
