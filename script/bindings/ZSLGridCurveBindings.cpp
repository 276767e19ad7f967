// Grid layers, grids, 3D sprites, curves and curve points to scripts. A
// layer's cell value is copied from or to script memory only when its four
// bytes lie there; its square array is lent to the run, and an array that a
// script hands over is copied into one the layer may own and free.

#include "render/entities/ZMCurve.h"
#include "render/entities/ZMGrid.h"
#include "render/entities/ZMLayer.h"
#include "render/entities/ZMSprite3D.h"
#include "script/bindings/ZSLRenderBindings.h"

#include <algorithm>

namespace {

// Registers the methods of layers, grids, 3D sprites, curves and curve points, one static table
// per class. Rows bind engine methods directly, apart from the layer calls that exchange raw
// memory with a script: these go through the free functions below, which check or lend the bytes
// before control passes on. Sizes there are counted in units of this constant, the bytes of one
// ZMSquare. Where an engine method is overloaded, ZSLOverload names the signature, and scripts see
// several rows under one name.
constexpr int kSquare = int(sizeof(ZMSquare));

// The value comes as an untyped pointer, so its length is fixed here at one square, whatever the
// layer's format. The check has to come first, because the layer then reads through the pointer
// without knowing where it leads.
void SetValue(ZMLayer *iLayer, int x, int y, void *iValue) {
    ZSLExpectScriptBytes(iValue, kSquare, "layer value");
    iLayer->SetValue(x, y, iValue);
}
// The direction is reversed: the layer writes through oValue, so the check keeps the engine from
// writing outside the script's memory.
void GetValue(ZMLayer *iLayer, int x, int y, void *oValue) {
    ZSLExpectScriptBytes(oValue, kSquare, "layer value");
    iLayer->GetValue(x, y, oValue);
}
// Same check as in SetValue, but the layer's result goes back to the script, so it can tell
// whether the call succeeded.
BOOL SetValue2(ZMLayer *iLayer, int x, int y, void *iValue) {
    ZSLExpectScriptBytes(iValue, kSquare, "layer value");
    return iLayer->SetValue2(x, y, iValue);
}
BOOL GetValue2(ZMLayer *iLayer, int x, int y, void *oValue) {
    ZSLExpectScriptBytes(oValue, kSquare, "layer value");
    return iLayer->GetValue2(x, y, oValue);
}
ZMSquare *Squares(ZMLayer *iLayer) {
    ZMSquare *squares = iLayer->GetSquareArray();
    // The layer keeps its array; the run is only told of the address and the length in bytes. With
    // 100 values and four bytes to a square, that is 400 bytes. Lending comes before the return,
    // so the range is known by the time the script holds the pointer.
    ZSLLendToRun(squares, iLayer->GetValueCount() * kSquare);
    return squares;
}
void SetSquares(ZMLayer *iLayer, ZMSquare *iSquares) {
    // Null and the layer's present array are passed on as they are. There is nothing to copy from
    // null, and handing back what GetSquareArray gave needs no second array.
    if (!iSquares || iSquares == iLayer->GetSquareArray()) {
        iLayer->SetSquareArray(iSquares);
        return;
    }
    // The script gives only an address, so the length comes from the layer's owner: a grid of 8 by
    // 4 cells calls for 32 squares.
    const int count = iLayer->OwnerCellCount();
    // Checked before the allocation, so a refused array costs no memory, and before the copy,
    // which reads all count squares.
    ZSLExpectScriptBytes(iSquares, count * kSquare, "square array");
    // Allocated with new[] and at least one element, so a layer whose owner has no cells still
    // receives an array of its own.
    ZMSquare *owned = new ZMSquare[size_t(std::max(count, 1))];
    std::copy(iSquares, iSquares + count, owned);
    // The layer takes over the copy, not the script's memory, which may vanish when the run ends.
    // Later changes the script makes to its own array therefore do not reach the layer.
    iLayer->SetSquareArray(owned);
}

} // namespace

void ZSLManager::RegisterLayerMethods() {
    using L = ZMLayer;
    // The free functions take the layer as first parameter, which their rows leave out: SetValue
    // has four parameters and declares three. For IsVisible the second template argument names
    // ZMLayer as the receiver, because the member pointer alone would give ZMObject. SetVisible
    // declares TRUE as its default, so a call without arguments shows the layer.
    static const ZSLBinding kRows[] = {
        ZSLMethod<&L::SetType>("SetType", "void", "int Type"),
        ZSLMethod<&L::GetType>("GetType", "int"),
        ZSLMethod<&L::SetFormat>("SetFormat", "void", "int Format"),
        ZSLMethod<&L::GetFormat>("GetFormat", "int"),
        ZSLMethod<&SetValue>("SetValue", "void", "int x", "int y", "void *val"),
        ZSLMethod<&GetValue>("GetValue", "void", "int x", "int y", "void *val"),
        ZSLMethod<&SetValue2>("SetValue2", "XBOOL", "int x", "int y", "void *val"),
        ZSLMethod<&GetValue2>("GetValue2", "XBOOL", "int x", "int y", "void *val"),
        ZSLMethod<&Squares>("GetSquareArray", "ZMSquare *"),
        ZSLMethod<&SetSquares>("SetSquareArray", "void", "ZMSquare *sqarray"),
        ZSLMethod<&L::SetVisible>("SetVisible", "void", "XBOOL vis = TRUE"),
        // The object-level query, which the layer overrides.
        ZSLMethod<&ZMObject::IsVisible, L>("IsVisible", "XBOOL"),
        ZSLMethod<&L::SetOwner>("SetOwner", "void", "ZM_ID owner"),
        ZSLMethod<&L::GetOwner>("GetOwner", "ZM_ID"),
    };
    ZSLRegisterMethods(*this, "ZMLayer", kRows);
}

void ZSLManager::RegisterGridMethods() {
    using G = ZMGrid;
    // Classifications and layers can be named by number or by text, so AddClassification,
    // RemoveClassification, AddLayer, GetLayer and RemoveLayer have two rows each, int first. The
    // signature given to ZSLOverload must agree with the declared arguments. Both AddLayer rows
    // default the format, but the first argument differs: NODEFAULT for the number and NULL for
    // the name. The coordinate conversions return their results through pointers that the script
    // supplies.
    static const ZSLBinding kRows[] = {
        ZSLMethod<&G::ConstructMeshTexture>("ConstructMeshTexture", "void", "float opacity = 0.5f"),
        ZSLMethod<&G::DestroyMeshTexture>("DestroyMeshTexture", "void"),
        ZSLMethod<&G::IsActive>("IsActive", "XBOOL"),
        ZSLMethod<&G::SetHeightValidity>("SetHeightValidity", "void", "float HeightValidity"),
        ZSLMethod<&G::GetHeightValidity>("GetHeightValidity", "float"),
        ZSLMethod<&G::GetWidth>("GetWidth", "int"),
        ZSLMethod<&G::GetLength>("GetLength", "int"),
        ZSLMethod<&G::SetDimensions>("SetDimensions", "void", "int width", "int length", "float sizeX",
                                     "float sizeY"),
        ZSLMethod<&G::Get2dCoordsFrom3dPos>("Get2dCoordsFrom3dPos", "float", "const YxVector *pos3d",
                                            "int *x", "int *y"),
        ZSLMethod<&G::Get3dPosFrom2dCoords>("Get3dPosFrom2dCoords", "void", "YxVector *pos3d", "int x",
                                            "int y"),
        ZSLMethod<ZSLOverload<ZMERROR(int)>(&G::AddClassification)>("AddClassification", "ZMERROR",
                                                                    "int classification"),
        ZSLMethod<ZSLOverload<ZMERROR(const char *)>(&G::AddClassification)>("AddClassification", "ZMERROR",
                                                                             "char * ClassificationName"),
        ZSLMethod<ZSLOverload<ZMERROR(int)>(&G::RemoveClassification)>("RemoveClassification", "ZMERROR",
                                                                       "int classification"),
        ZSLMethod<ZSLOverload<ZMERROR(const char *)>(&G::RemoveClassification)>(
            "RemoveClassification", "ZMERROR", "char * ClassificationName"),
        ZSLMethod<&G::HasCompatibleClass>("HasCompatibleClass", "XBOOL", "ZM3dEntity *ent"),
        ZSLMethod<&G::SetGridPriority>("SetGridPriority", "void", "int Priority"),
        ZSLMethod<&G::GetGridPriority>("GetGridPriority", "int"),
        ZSLMethod<&G::SetOrientationMode>("SetOrientationMode", "void", "ZM_GRIDORIENTATION orimode"),
        ZSLMethod<&G::GetOrientationMode>("GetOrientationMode", "ZM_GRIDORIENTATION"),
        ZSLMethod<ZSLOverload<ZMLayer *(int, int)>(&G::AddLayer)>(
            "AddLayer", "ZMLayer *", "int type = NODEFAULT", "int Format = ZMGRID_LAYER_FORMAT_NORMAL"),
        ZSLMethod<ZSLOverload<ZMLayer *(const char *, int)>(&G::AddLayer)>(
            "AddLayer", "ZMLayer *", "char * TypeName = NULL", "int Format = ZMGRID_LAYER_FORMAT_NORMAL"),
        ZSLMethod<ZSLOverload<ZMLayer *(int)>(&G::GetLayer)>("GetLayer", "ZMLayer *", "int type"),
        ZSLMethod<ZSLOverload<ZMLayer *(const char *)>(&G::GetLayer)>("GetLayer", "ZMLayer *",
                                                                      "char * TypeName"),
        ZSLMethod<&G::GetLayerCount>("GetLayerCount", "int"),
        ZSLMethod<&G::GetLayerByIndex>("GetLayerByIndex", "ZMLayer *", "int type"),
        ZSLMethod<ZSLOverload<ZMERROR(int)>(&G::RemoveLayer)>("RemoveLayer", "ZMERROR", "int type"),
        ZSLMethod<ZSLOverload<ZMERROR(const char *)>(&G::RemoveLayer)>("RemoveLayer", "ZMERROR",
                                                                       "char * TypeName"),
        ZSLMethod<&G::RemoveAllLayers>("RemoveAllLayers", "ZMERROR"),
    };
    ZSLRegisterMethods(*this, "ZMGrid", kRows);
}

void ZSLManager::RegisterSprite3DMethods() {
    using S = ZMSprite3D;
    // The getters for size, offset and UV mapping return void and fill the object passed by
    // reference, so a script needs a vector or rectangle of its own before it calls them. The
    // setters take the same reference types.
    static const ZSLBinding kRows[] = {
        ZSLMethod<&S::SetMaterial>("SetMaterial", "void", "ZMMaterial *Mat"),
        ZSLMethod<&S::GetMaterial>("GetMaterial", "ZMMaterial *"),
        ZSLMethod<&S::SetSize>("SetSize", "void", "Yx2DVector& vect"),
        ZSLMethod<&S::GetSize>("GetSize", "void", "Yx2DVector& vect"),
        ZSLMethod<&S::SetOffset>("SetOffset", "void", "Yx2DVector& vect"),
        ZSLMethod<&S::GetOffset>("GetOffset", "void", "Yx2DVector& vect"),
        ZSLMethod<&S::SetUVMapping>("SetUVMapping", "void", "YxRect& rect"),
        ZSLMethod<&S::GetUVMapping>("GetUVMapping", "void", "YxRect& rect"),
        ZSLMethod<&S::SetMode>("SetMode", "void", "YXSPRITE3D_TYPE Mode"),
        ZSLMethod<&S::GetMode>("GetMode", "YXSPRITE3D_TYPE"),
    };
    ZSLRegisterMethods(*this, "ZMSprite3D", kRows);
}

void ZSLManager::RegisterCurveMethods() {
    using C = ZMCurve;
    // GetTangents and SetTangents accept either an index or a point, hence two rows each with the
    // signature spelled out. In GetPos and GetLocalPos the direction is optional and defaults to
    // NULL, while step and position are marked NODEFAULT. RemoveControlPoint takes removeall as
    // FALSE unless the script says otherwise.
    static const ZSLBinding kRows[] = {
        ZSLMethod<&C::GetLength>("GetLength", "float"),
        ZSLMethod<&C::Open>("Open", "void"),
        ZSLMethod<&C::Close>("Close", "void"),
        ZSLMethod<&C::IsOpen>("IsOpen", "XBOOL"),
        ZSLMethod<&C::GetPos>("GetPos", "ZMERROR", "float step = NODEFAULT", "YxVector *pos = NODEFAULT",
                              "YxVector *dir = NULL"),
        ZSLMethod<&C::GetLocalPos>("GetLocalPos", "ZMERROR", "float step = NODEFAULT",
                                   "YxVector *pos = NODEFAULT", "YxVector *dir = NULL"),
        ZSLMethod<ZSLOverload<ZMERROR(int, YxVector *, YxVector *)>(&C::GetTangents)>(
            "GetTangents", "ZMERROR", "int index", "YxVector *in", "YxVector *out"),
        ZSLMethod<ZSLOverload<ZMERROR(ZMCurvePoint *, YxVector *, YxVector *)>(&C::GetTangents)>(
            "GetTangents", "ZMERROR", "ZMCurvePoint *pt", "YxVector *in", "YxVector *out"),
        ZSLMethod<ZSLOverload<ZMERROR(int, YxVector *, YxVector *)>(&C::SetTangents)>(
            "SetTangents", "ZMERROR", "int index", "YxVector *in", "YxVector *out"),
        ZSLMethod<ZSLOverload<ZMERROR(ZMCurvePoint *, YxVector *, YxVector *)>(&C::SetTangents)>(
            "SetTangents", "ZMERROR", "ZMCurvePoint *pt", "YxVector *in", "YxVector *out"),
        ZSLMethod<&C::SetFittingCoeff>("SetFittingCoeff", "void", "float fit"),
        ZSLMethod<&C::GetFittingCoeff>("GetFittingCoeff", "float"),
        ZSLMethod<&C::RemoveControlPoint>("RemoveControlPoint", "ZMERROR", "ZMCurvePoint *pt = NODEFAULT",
                                          "XBOOL removeall = FALSE"),
        ZSLMethod<&C::InsertControlPoint>("InsertControlPoint", "ZMERROR", "ZMCurvePoint *prev",
                                          "ZMCurvePoint *pt"),
        ZSLMethod<&C::AddControlPoint>("AddControlPoint", "ZMERROR", "ZMCurvePoint *pt"),
        ZSLMethod<&C::GetControlPointCount>("GetControlPointCount", "int"),
        ZSLMethod<&C::GetControlPoint>("GetControlPoint", "ZMCurvePoint *", "int pos"),
        ZSLMethod<&C::RemoveAllControlPoints>("RemoveAllControlPoints", "ZMERROR"),
        ZSLMethod<&C::SetStepCount>("SetStepCount", "ZMERROR", "int steps"),
        ZSLMethod<&C::GetStepCount>("GetStepCount", "int"),
        ZSLMethod<&C::CreateLineMesh>("CreateLineMesh", "ZMERROR"),
        ZSLMethod<&C::GetColor>("GetColor", "YxColor"),
        ZSLMethod<&C::SetColor>("SetColor", "void", "const YxColor& Color"),
    };
    ZSLRegisterMethods(*this, "ZMCurve", kRows);
}

void ZSLManager::RegisterCurvePointMethods() {
    using P = ZMCurvePoint;
    // The setters are the engine's own, with no wrapper that adds an update as for 2D curve
    // points; NotifyUpdate is a row of its own that scripts can call. The defaults point opposite
    // ways: SetLinear() without an argument passes FALSE, while UseTCB() passes TRUE. GetTangents
    // writes both tangents through the pointers it is given.
    static const ZSLBinding kRows[] = {
        ZSLMethod<&P::GetCurve>("GetCurve", "ZMCurve *"),
        ZSLMethod<&P::GetBias>("GetBias", "float"),
        ZSLMethod<&P::SetBias>("SetBias", "void", "float b"),
        ZSLMethod<&P::GetTension>("GetTension", "float"),
        ZSLMethod<&P::SetTension>("SetTension", "void", "float t"),
        ZSLMethod<&P::GetContinuity>("GetContinuity", "float"),
        ZSLMethod<&P::SetContinuity>("SetContinuity", "void", "float c"),
        ZSLMethod<&P::IsLinear>("IsLinear", "XBOOL"),
        ZSLMethod<&P::SetLinear>("SetLinear", "void", "XBOOL linear = FALSE"),
        ZSLMethod<&P::UseTCB>("UseTCB", "void", "XBOOL use = TRUE"),
        ZSLMethod<&P::IsTCB>("IsTCB", "XBOOL"),
        ZSLMethod<&P::GetLength>("GetLength", "float"),
        ZSLMethod<&P::GetTangents>("GetTangents", "void", "YxVector *in", "YxVector *out"),
        ZSLMethod<&P::SetTangents>("SetTangents", "void", "YxVector *in", "YxVector *out"),
        ZSLMethod<&P::NotifyUpdate>("NotifyUpdate", "void"),
    };
    ZSLRegisterMethods(*this, "ZMCurvePoint", kRows);
}
