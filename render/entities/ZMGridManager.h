#pragma once
// What grids and their layers ask of the grid manager: the engine's
// ZMGridManagerBase, found among the context's managers under
// GRIDMANAGER_GUID, and the numbering of the layer types a file being saved
// uses. The manager itself belongs to the path-finding subsystem, which
// implements both.

#include "engine/core/ZMContext.h"
#include "engine/core/ZMGridManagerBase.h"

constexpr ZMGUID GRIDMANAGER_GUID(0x7f004791, 0);
// The parameter type of the "Linker" enumeration of grid path finding:
// "None=0,Start=1,End=2,Start/End=3,Door=4".
constexpr ZMGUID GRIDMANAGER_LINKER_GUID(0x16a90c1b, 0x740d0f12);
// What GetLayerTypeGuid answers for a type out of range.
constexpr ZMGUID GRIDMANAGER_DEFAULT_TYPE_GUID(0x1cb10760, 0x419f50c5);

// The layers of a file being saved number their types in the file, so that
// a run that registered the types in another order reads them back.
class ZMLayerTypeSaveNumbering {
public:
    // Records the type as used by the file being saved; its number in the
    // file, given in order of first use.
    virtual int UseTypeInSavedFile(int iType) = 0;

protected:
    ~ZMLayerTypeSaveNumbering() = default;
};

// The context's grid manager, null when none is registered.
inline ZMGridManagerBase *ZMGetGridManager(ZMContext *iContext) {
    return iContext ? dynamic_cast<ZMGridManagerBase *>(iContext->GetManagerByGuid(GRIDMANAGER_GUID))
                    : nullptr;
}

// The save numbering of the context's grid manager, null without one.
inline ZMLayerTypeSaveNumbering *ZMGetLayerTypeSaveNumbering(ZMContext *iContext) {
    return dynamic_cast<ZMLayerTypeSaveNumbering *>(ZMGetGridManager(iContext));
}
