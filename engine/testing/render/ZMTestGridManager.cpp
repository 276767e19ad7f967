/*
 * Keeps layer types in a vector whose index is the type number, and numbers the types a saved file
 * uses in a second vector. Registration goes through the name lookup first, so a name maps to one
 * type. Types are never removed, so a number stays valid for the manager's life. The accessors
 * check the number with IsType and answer a fallback or an error for type 0 and unknown types.
 */
#include "engine/testing/render/ZMTestGridManager.h"

#include "engine/core/ZMAttributeManager.h"

#include <algorithm>

// One entry is made up front to hold index 0, so the first registered type is 1. Without an
// attribute manager the category stays -1.
ZMTestGridManager::ZMTestGridManager(ZMContext *iContext)
    : ZMGridManagerBase(iContext, GRIDMANAGER_GUID, "Grid Manager"), m_Types(1) {
    iContext->RegisterNewManager(this);
    if (ZMAttributeManager *attributes = iContext->GetAttributeManager()) {
        m_Category = attributes->AddCategory("Grid Classification", 0);
        attributes->RegisterAttributeType("Grid", ZMGUID(), ZMCID_BEOBJECT);
    }
}

int ZMTestGridManager::GetLayerTypeFromName(const char *iName) {
    for (int i = 1; iName && i < static_cast<int>(m_Types.size()); ++i)
        if (m_Types[i].name == iName)
            return i;
    return 0;
}

// The pointer leads into the stored string, so it must not be kept across a rename or the
// registration of another type.
const char *ZMTestGridManager::GetLayerTypeName(int iType) {
    return IsType(iType) ? m_Types[iType].name.c_str() : nullptr;
}

int ZMTestGridManager::RegisterLayerType(const char *iName) {
    if (!iName)
        return 0;
    if (int type = GetLayerTypeFromName(iName))
        return type;
    m_Types.push_back({iName, YxColor(), GRIDMANAGER_DEFAULT_TYPE_GUID});
    return static_cast<int>(m_Types.size()) - 1;
}

// An existing type of that name has its colour and parameter type overwritten. A null name gives
// type 0, which both setters reject.
int ZMTestGridManager::AddType(const char *iName, const YxColor &iColor, ZMGUID iGuid) {
    const int type = RegisterLayerType(iName);
    SetLayerTypeColor(type, &iColor);
    SetLayerTypeGuid(type, iGuid);
    return type;
}

ZMERROR ZMTestGridManager::SetLayerTypeName(int iType, const char *iName) {
    if (!IsType(iType) || !iName)
        return ZMERR_NOTFOUND;
    // Keeps names unique; giving a type the name it already has also answers ZMERR_ALREADYPRESENT.
    if (GetLayerTypeFromName(iName))
        return ZMERR_ALREADYPRESENT;
    m_Types[iType].name = iName;
    return ZMERR_OK;
}

ZMGUID ZMTestGridManager::GetLayerTypeGuid(int iType) {
    return IsType(iType) ? m_Types[iType].guid : GRIDMANAGER_DEFAULT_TYPE_GUID;
}

int ZMTestGridManager::SetLayerTypeGuid(int iType, ZMGUID iGuid) {
    if (!IsType(iType))
        return -1;
    m_Types[iType].guid = iGuid;
    return 0;
}

int ZMTestGridManager::GetLayerTypeColor(int iType, YxColor *oColor) {
    if (!IsType(iType))
        return -1;
    *oColor = m_Types[iType].color;
    return 0;
}

int ZMTestGridManager::SetLayerTypeColor(int iType, const YxColor *iColor) {
    if (!IsType(iType) || !iColor)
        return -1;
    m_Types[iType].color = *iColor;
    return 0;
}

// Returns the type's place in order of first use: types 3, 1, 3 answer 0, 1, 0. The type number
// itself is not checked.
int ZMTestGridManager::UseTypeInSavedFile(int iType) {
    auto found = std::find(m_SavedTypes.begin(), m_SavedTypes.end(), iType);
    if (found != m_SavedTypes.end())
        return static_cast<int>(found - m_SavedTypes.begin());
    m_SavedTypes.push_back(iType);
    return static_cast<int>(m_SavedTypes.size()) - 1;
}
