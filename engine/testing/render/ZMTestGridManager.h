#pragma once
// The least grid manager for the tests of grids and layers, until path
// finding has its own: layer types by name (index 0 stands for none) with a
// colour and a parameter type each, the classification category, and the
// numbering of the types a saved file uses. It registers itself with the
// context, which deletes it; it also registers the attribute type "Grid"
// and the category "Grid Classification".

#include "render/entities/ZMGridManager.h"

#include <map>
#include <string>
#include <vector>

class ZMTestGridManager : public GridManager {
public:
    explicit ZMTestGridManager(ZMContext *iContext);

    int GetTypeFromName(const char *iName) override;
    const char *GetTypeName(int iType) override;
    int RegisterType(const char *iName) override;
    ZMGUID GetTypeGuid(int iType) override;
    int SetTypeGuid(int iType, ZMGUID iGuid) override;
    int GetTypeColor(int iType, YxColor *oColor) override;
    int SetTypeColor(int iType, const YxColor &iColor) override;
    int GetClassificationCategory() override { return m_Category; }
    int UseTypeInSavedFile(int iType) override;

    // A type of that name and colour, with the given parameter type.
    int AddType(const char *iName, const YxColor &iColor, ZMGUID iGuid = ZMGUID());
    // The types in order of their first use by a saved file.
    const std::vector<int> &GetSavedTypes() const { return m_SavedTypes; }

private:
    struct Type {
        std::string name;
        YxColor color;
        ZMGUID guid;
    };
    bool IsType(int iType) const { return iType >= 1 && iType < static_cast<int>(m_Types.size()); }

    // Entry 0 is no type.
    std::vector<Type> m_Types;
    std::vector<int> m_SavedTypes;
    int m_Category = -1;
};
