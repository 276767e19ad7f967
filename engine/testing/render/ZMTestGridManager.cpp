#include "engine/testing/render/ZMTestGridManager.h"

#include "engine/core/ZMAttributeManager.h"

#include <algorithm>

ZMTestGridManager::ZMTestGridManager(ZMContext *iContext)
    : GridManager(iContext, "Grid Manager"), m_Types(1) {
    iContext->RegisterNewManager(this);
    if (ZMAttributeManager *attributes = iContext->GetAttributeManager()) {
        m_Category = attributes->AddCategory("Grid Classification", 0);
        attributes->RegisterAttributeType("Grid", ZMGUID(), ZMCID_BEOBJECT);
    }
}

int ZMTestGridManager::GetTypeFromName(const char *iName) {
    for (int i = 1; iName && i < static_cast<int>(m_Types.size()); ++i)
        if (m_Types[i].name == iName)
            return i;
    return 0;
}

const char *ZMTestGridManager::GetTypeName(int iType) {
    return IsType(iType) ? m_Types[iType].name.c_str() : nullptr;
}

int ZMTestGridManager::RegisterType(const char *iName) {
    if (!iName)
        return 0;
    if (int type = GetTypeFromName(iName))
        return type;
    m_Types.push_back({iName, YxColor(), GRIDMANAGER_DEFAULT_TYPE_GUID});
    return static_cast<int>(m_Types.size()) - 1;
}

int ZMTestGridManager::AddType(const char *iName, const YxColor &iColor, ZMGUID iGuid) {
    const int type = RegisterType(iName);
    SetTypeColor(type, iColor);
    SetTypeGuid(type, iGuid);
    return type;
}

ZMGUID ZMTestGridManager::GetTypeGuid(int iType) {
    return IsType(iType) ? m_Types[iType].guid : GRIDMANAGER_DEFAULT_TYPE_GUID;
}

int ZMTestGridManager::SetTypeGuid(int iType, ZMGUID iGuid) {
    if (!IsType(iType))
        return -1;
    m_Types[iType].guid = iGuid;
    return 0;
}

int ZMTestGridManager::GetTypeColor(int iType, YxColor *oColor) {
    if (!IsType(iType))
        return -1;
    *oColor = m_Types[iType].color;
    return 0;
}

int ZMTestGridManager::SetTypeColor(int iType, const YxColor &iColor) {
    if (!IsType(iType))
        return -1;
    m_Types[iType].color = iColor;
    return 0;
}

int ZMTestGridManager::UseTypeInSavedFile(int iType) {
    auto found = std::find(m_SavedTypes.begin(), m_SavedTypes.end(), iType);
    if (found != m_SavedTypes.end())
        return static_cast<int>(found - m_SavedTypes.begin());
    m_SavedTypes.push_back(iType);
    return static_cast<int>(m_SavedTypes.size()) - 1;
}
