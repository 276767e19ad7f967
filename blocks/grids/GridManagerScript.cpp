// The grid manager's declarations to scripts: its methods are thunks that
// make the virtual call, so a script reaches the same code as a block. The
// fill value scripts pass is one square, read only from script memory.

#include "blocks/grids/GridManager.h"

#include "engine/core/ZMContext.h"
#include "foundation/geometry/YxGeometry.h"
#include "render/entities/ZMLayer.h"
#include "script/manager/ZSLDeclarationRows.h"

namespace {

using Self = GridManager;

// Bytes in one fill value; the fill thunks below check this many before they hand the pointer on.
constexpr int kSquare = int(sizeof(ZMSquare));

ZMGUID GetGridManagerGuid() {
    return GRIDMANAGER_GUID;
}

// Another manager cast to this class would take its dispatch table for ours.
Self *Cast(ZMBaseManager *iManager) {
    // The null test has to come first, because GetGuid is called on the pointer, and static_cast
    // itself verifies nothing.
    return iManager && iManager->GetGuid() == GRIDMANAGER_GUID ? static_cast<Self *>(iManager) : nullptr;
}

// A free function and not a direct row for the member, because the script's pointer must be
// checked before the virtual call and because FillGridWithObjectShape is overloaded.
void FillShape(Self *iManager, ZM3dEntity *iEntity, int iLayerType, void *iFillValue) {
    ZSLExpectScriptBytes(iFillValue, kSquare, "fill value");
    iManager->FillGridWithObjectShape(iEntity, iLayerType, iFillValue);
}
// Shares its script name with FillShape; the longer argument list tells the two apart, the solid
// type coming before the shape type.
void FillShapeAndOutline(Self *iManager, ZM3dEntity *iEntity, int iSolidLayerType, int iShapeLayerType,
                         void *iFillValue) {
    ZSLExpectScriptBytes(iFillValue, kSquare, "fill value");
    iManager->FillGridWithObjectShape(iEntity, iSolidLayerType, iShapeLayerType, iFillValue);
}
void FillBox(Self *iManager, const YxBbox &iBox, int iSolidLayerType, int iShapeLayerType, void *iFillValue) {
    ZSLExpectScriptBytes(iFillValue, kSquare, "fill value");
    iManager->FillBoundingBox(iBox, iSolidLayerType, iShapeLayerType, iFillValue);
}

const ZSLEnumRow kFlags[] = {{"GRID_FLAG_SCENE", GRID_FLAG_SCENE}, {"GRID_FLAG_LEVEL", GRID_FLAG_LEVEL}};

// The strings are the signatures scripts see, so their order has to follow the C++ parameters. The
// defaults spell GRID_FLAG_SCENE, a name that kFlags has to keep declaring.
const ZSLBinding kMethods[] = {
    ZSLMethod<&Self::GetGridArray>("GetGridArray", "const XObjectPointerArray&",
                                   "int flag = GRID_FLAG_SCENE"),
    ZSLMethod<&Self::GetNearestGrid>("GetNearestGrid", "ZMGrid*", "YxVector *pos = NODEFAULT",
                                     "ZM3dEntity *ref = NULL"),
    ZSLMethod<&Self::GetPreferredGrid>("GetPreferredGrid", "ZMGrid*", "YxVector *pos = NODEFAULT",
                                       "ZM3dEntity *ref = NULL"),
    ZSLMethod<&Self::IsInGrid>("IsInGrid", "ZMBOOL", "ZMGrid *grid = NODEFAULT", "YxVector *pos = NODEFAULT",
                               "ZM3dEntity *ref = NULL"),
    ZSLMethod<&Self::GetGridObjectCount>("GetGridObjectCount", "int", "int flag = GRID_FLAG_SCENE"),
    ZSLMethod<&Self::GetGridObject>("GetGridObject", "ZMGrid*", "int pos = NODEFAULT",
                                    "int flag = GRID_FLAG_SCENE"),
    ZSLMethod<&FillShape>("FillGridWithObjectShape", "void", "ZM3dEntity *ent", "int type", "void *fillVal"),
    ZSLMethod<&FillShapeAndOutline>("FillGridWithObjectShape", "void", "ZM3dEntity *ent",
                                    "int solidLayerType", "int shapeLayerType", "void *fillVal"),
    ZSLMethod<&FillBox>("FillBoundingBox", "void", "const YxBbox& box", "int solidLayerType",
                        "int shapeLayerType", "void *fillVal"),
};

} // namespace

// The class is declared before Cast and the method table, which attach to it through the same
// "GridManager" string; a new name has to be changed in each of these calls.
void GridManager::DeclareToScripts() {
    ZSLManager *scripts = ZSLFindManager(m_Context);
    if (!scripts)
        return;
    ZSLDeclareEnumRows(*scripts, "GridFlag", kFlags);
    scripts->DeclareClass("GridManager", int(sizeof(Self)), "ZMBaseManager", ZSL_CLASS_POINTER);
    scripts->DeclareGlobalFunction("GetGridManagerGuid", ZSLGlobalThunk<&GetGridManagerGuid>(), "ZMGUID", 0,
                                   nullptr);
    const char *const castArguments[] = {"ZMBaseManager* iM"};
    // Cast is a free function that takes the manager as its one ordinary argument, hence the
    // global thunk; castArguments must hold as many entries as the count passed here.
    scripts->DeclareMethod("GridManager", "Cast", TRUE, ZSLGlobalThunk<&Cast>(), FALSE, 1, "GridManager*",
                           castArguments);
    ZSLDeclareMethods(*scripts, "GridManager", kMethods);
}
