#pragma once
// What grids and their layers ask of the path-finding subsystem's grid
// manager: the layer types (names, colours, parameter types), the attribute
// category of grid classifications and the numbering of the types a file
// being saved uses. The manager itself belongs to that subsystem, which
// registers it with the context under GRIDMANAGER_GUID; grids find it there.

#include "engine/core/ZMBaseManager.h"
#include "engine/core/ZMContext.h"
#include "foundation/math/YxColor.h"

constexpr ZMGUID GRIDMANAGER_GUID(0x7f004791, 0);
// The parameter type of the "Linker" enumeration of grid path finding:
// "None=0,Start=1,End=2,Start/End=3,Door=4".
constexpr ZMGUID GRIDMANAGER_LINKER_GUID(0x16a90c1b, 0x740d0f12);
// What GetTypeGuid answers for a type out of range.
constexpr ZMGUID GRIDMANAGER_DEFAULT_TYPE_GUID(0x1cb10760, 0x419f50c5);

class GridManager : public ZMBaseManager {
public:
    GridManager(ZMContext *iContext, const char *iName) : ZMBaseManager(iContext, GRIDMANAGER_GUID, iName) {}

    // The layer type index of the name; 0 for an unknown name or null.
    virtual int GetTypeFromName(const char *iName) = 0;
    // Null out of range.
    virtual const char *GetTypeName(int iType) = 0;
    // A new type of that name, or the existing one's index.
    virtual int RegisterType(const char *iName) = 0;
    // GRIDMANAGER_DEFAULT_TYPE_GUID out of range.
    virtual ZMGUID GetTypeGuid(int iType) = 0;
    // -1 out of range.
    virtual int SetTypeGuid(int iType, ZMGUID iGuid) = 0;
    virtual int GetTypeColor(int iType, YxColor *oColor) = 0;
    virtual int SetTypeColor(int iType, const YxColor &iColor) = 0;
    // The attribute category of grid classifications.
    virtual int GetClassificationCategory() = 0;
    // Records the type as used by the file being saved: the number given to
    // it, in order of first use.
    virtual int UseTypeInSavedFile(int iType) = 0;
};

// The context's grid manager, null when none is registered.
inline GridManager *ZMGetGridManager(ZMContext *iContext) {
    return iContext ? static_cast<GridManager *>(iContext->GetManagerByGuid(GRIDMANAGER_GUID)) : nullptr;
}
