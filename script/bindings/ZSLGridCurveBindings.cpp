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

constexpr int kSquare = int(sizeof(ZMSquare));

void SetValue(ZMLayer *iLayer, int x, int y, void *iValue) {
    ZSLExpectScriptBytes(iValue, kSquare, "layer value");
    iLayer->SetValue(x, y, iValue);
}
void GetValue(ZMLayer *iLayer, int x, int y, void *oValue) {
    ZSLExpectScriptBytes(oValue, kSquare, "layer value");
    iLayer->GetValue(x, y, oValue);
}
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
    ZSLLendToRun(squares, iLayer->GetValueCount() * kSquare);
    return squares;
}
void SetSquares(ZMLayer *iLayer, ZMSquare *iSquares) {
    if (!iSquares || iSquares == iLayer->GetSquareArray()) {
        iLayer->SetSquareArray(iSquares);
        return;
    }
    const int count = iLayer->OwnerCellCount();
    ZSLExpectScriptBytes(iSquares, count * kSquare, "square array");
    ZMSquare *owned = new ZMSquare[size_t(std::max(count, 1))];
    std::copy(iSquares, iSquares + count, owned);
    iLayer->SetSquareArray(owned);
}

} // namespace

void ZSLManager::RegisterLayerMethods() {
    using L = ZMLayer;
    static const ZSLBinding kRows[] = {
        ZSLMethodRow<&L::SetType>("SetType", "void", "int Type"),
        ZSLMethodRow<&L::GetType>("GetType", "int"),
        ZSLMethodRow<&L::SetFormat>("SetFormat", "void", "int Format"),
        ZSLMethodRow<&L::GetFormat>("GetFormat", "int"),
        ZSLMethodRow<&SetValue>("SetValue", "void", "int x", "int y", "void *val"),
        ZSLMethodRow<&GetValue>("GetValue", "void", "int x", "int y", "void *val"),
        ZSLMethodRow<&SetValue2>("SetValue2", "XBOOL", "int x", "int y", "void *val"),
        ZSLMethodRow<&GetValue2>("GetValue2", "XBOOL", "int x", "int y", "void *val"),
        ZSLMethodRow<&Squares>("GetSquareArray", "ZMSquare *"),
        ZSLMethodRow<&SetSquares>("SetSquareArray", "void", "ZMSquare *sqarray"),
        ZSLMethodRow<&L::SetVisible>("SetVisible", "void", "XBOOL vis = TRUE"),
        // The object-level query, which the layer overrides.
        ZSLMethodRow<&ZMObject::IsVisible, L>("IsVisible", "XBOOL"),
        ZSLMethodRow<&L::SetOwner>("SetOwner", "void", "ZM_ID owner"),
        ZSLMethodRow<&L::GetOwner>("GetOwner", "ZM_ID"),
    };
    ZSLRegisterMethods(*this, "ZMLayer", kRows);
}

void ZSLManager::RegisterGridMethods() {
    using G = ZMGrid;
    static const ZSLBinding kRows[] = {
        ZSLMethodRow<&G::ConstructMeshTexture>("ConstructMeshTexture", "void", "float opacity = 0.5f"),
        ZSLMethodRow<&G::DestroyMeshTexture>("DestroyMeshTexture", "void"),
        ZSLMethodRow<&G::IsActive>("IsActive", "XBOOL"),
        ZSLMethodRow<&G::SetHeightValidity>("SetHeightValidity", "void", "float HeightValidity"),
        ZSLMethodRow<&G::GetHeightValidity>("GetHeightValidity", "float"),
        ZSLMethodRow<&G::GetWidth>("GetWidth", "int"),
        ZSLMethodRow<&G::GetLength>("GetLength", "int"),
        ZSLMethodRow<&G::SetDimensions>("SetDimensions", "void", "int width", "int length", "float sizeX",
                                        "float sizeY"),
        ZSLMethodRow<&G::Get2dCoordsFrom3dPos>("Get2dCoordsFrom3dPos", "float", "const YxVector *pos3d",
                                               "int *x", "int *y"),
        ZSLMethodRow<&G::Get3dPosFrom2dCoords>("Get3dPosFrom2dCoords", "void", "YxVector *pos3d", "int x",
                                               "int y"),
        ZSLMethodRow<ZSLOverload<ZMERROR(int)>(&G::AddClassification)>("AddClassification", "ZMERROR",
                                                                       "int classification"),
        ZSLMethodRow<ZSLOverload<ZMERROR(const char *)>(&G::AddClassification)>(
            "AddClassification", "ZMERROR", "char * ClassificationName"),
        ZSLMethodRow<ZSLOverload<ZMERROR(int)>(&G::RemoveClassification)>("RemoveClassification", "ZMERROR",
                                                                          "int classification"),
        ZSLMethodRow<ZSLOverload<ZMERROR(const char *)>(&G::RemoveClassification)>(
            "RemoveClassification", "ZMERROR", "char * ClassificationName"),
        ZSLMethodRow<&G::HasCompatibleClass>("HasCompatibleClass", "XBOOL", "ZM3dEntity *ent"),
        ZSLMethodRow<&G::SetGridPriority>("SetGridPriority", "void", "int Priority"),
        ZSLMethodRow<&G::GetGridPriority>("GetGridPriority", "int"),
        ZSLMethodRow<&G::SetOrientationMode>("SetOrientationMode", "void", "ZM_GRIDORIENTATION orimode"),
        ZSLMethodRow<&G::GetOrientationMode>("GetOrientationMode", "ZM_GRIDORIENTATION"),
        ZSLMethodRow<ZSLOverload<ZMLayer *(int, int)>(&G::AddLayer)>(
            "AddLayer", "ZMLayer *", "int type = NODEFAULT", "int Format = ZMGRID_LAYER_FORMAT_NORMAL"),
        ZSLMethodRow<ZSLOverload<ZMLayer *(const char *, int)>(&G::AddLayer)>(
            "AddLayer", "ZMLayer *", "char * TypeName = NULL", "int Format = ZMGRID_LAYER_FORMAT_NORMAL"),
        ZSLMethodRow<ZSLOverload<ZMLayer *(int)>(&G::GetLayer)>("GetLayer", "ZMLayer *", "int type"),
        ZSLMethodRow<ZSLOverload<ZMLayer *(const char *)>(&G::GetLayer)>("GetLayer", "ZMLayer *",
                                                                         "char * TypeName"),
        ZSLMethodRow<&G::GetLayerCount>("GetLayerCount", "int"),
        ZSLMethodRow<&G::GetLayerByIndex>("GetLayerByIndex", "ZMLayer *", "int type"),
        ZSLMethodRow<ZSLOverload<ZMERROR(int)>(&G::RemoveLayer)>("RemoveLayer", "ZMERROR", "int type"),
        ZSLMethodRow<ZSLOverload<ZMERROR(const char *)>(&G::RemoveLayer)>("RemoveLayer", "ZMERROR",
                                                                          "char * TypeName"),
        ZSLMethodRow<&G::RemoveAllLayers>("RemoveAllLayers", "ZMERROR"),
    };
    ZSLRegisterMethods(*this, "ZMGrid", kRows);
}

void ZSLManager::RegisterSprite3DMethods() {
    using S = ZMSprite3D;
    static const ZSLBinding kRows[] = {
        ZSLMethodRow<&S::SetMaterial>("SetMaterial", "void", "ZMMaterial *Mat"),
        ZSLMethodRow<&S::GetMaterial>("GetMaterial", "ZMMaterial *"),
        ZSLMethodRow<&S::SetSize>("SetSize", "void", "Yx2DVector& vect"),
        ZSLMethodRow<&S::GetSize>("GetSize", "void", "Yx2DVector& vect"),
        ZSLMethodRow<&S::SetOffset>("SetOffset", "void", "Yx2DVector& vect"),
        ZSLMethodRow<&S::GetOffset>("GetOffset", "void", "Yx2DVector& vect"),
        ZSLMethodRow<&S::SetUVMapping>("SetUVMapping", "void", "YxRect& rect"),
        ZSLMethodRow<&S::GetUVMapping>("GetUVMapping", "void", "YxRect& rect"),
        ZSLMethodRow<&S::SetMode>("SetMode", "void", "YXSPRITE3D_TYPE Mode"),
        ZSLMethodRow<&S::GetMode>("GetMode", "YXSPRITE3D_TYPE"),
    };
    ZSLRegisterMethods(*this, "ZMSprite3D", kRows);
}

void ZSLManager::RegisterCurveMethods() {
    using C = ZMCurve;
    static const ZSLBinding kRows[] = {
        ZSLMethodRow<&C::GetLength>("GetLength", "float"),
        ZSLMethodRow<&C::Open>("Open", "void"),
        ZSLMethodRow<&C::Close>("Close", "void"),
        ZSLMethodRow<&C::IsOpen>("IsOpen", "XBOOL"),
        ZSLMethodRow<&C::GetPos>("GetPos", "ZMERROR", "float step = NODEFAULT", "YxVector *pos = NODEFAULT",
                                 "YxVector *dir = NULL"),
        ZSLMethodRow<&C::GetLocalPos>("GetLocalPos", "ZMERROR", "float step = NODEFAULT",
                                      "YxVector *pos = NODEFAULT", "YxVector *dir = NULL"),
        ZSLMethodRow<ZSLOverload<ZMERROR(int, YxVector *, YxVector *)>(&C::GetTangents)>(
            "GetTangents", "ZMERROR", "int index", "YxVector *in", "YxVector *out"),
        ZSLMethodRow<ZSLOverload<ZMERROR(ZMCurvePoint *, YxVector *, YxVector *)>(&C::GetTangents)>(
            "GetTangents", "ZMERROR", "ZMCurvePoint *pt", "YxVector *in", "YxVector *out"),
        ZSLMethodRow<ZSLOverload<ZMERROR(int, YxVector *, YxVector *)>(&C::SetTangents)>(
            "SetTangents", "ZMERROR", "int index", "YxVector *in", "YxVector *out"),
        ZSLMethodRow<ZSLOverload<ZMERROR(ZMCurvePoint *, YxVector *, YxVector *)>(&C::SetTangents)>(
            "SetTangents", "ZMERROR", "ZMCurvePoint *pt", "YxVector *in", "YxVector *out"),
        ZSLMethodRow<&C::SetFittingCoeff>("SetFittingCoeff", "void", "float fit"),
        ZSLMethodRow<&C::GetFittingCoeff>("GetFittingCoeff", "float"),
        ZSLMethodRow<&C::RemoveControlPoint>("RemoveControlPoint", "ZMERROR", "ZMCurvePoint *pt = NODEFAULT",
                                             "XBOOL removeall = FALSE"),
        ZSLMethodRow<&C::InsertControlPoint>("InsertControlPoint", "ZMERROR", "ZMCurvePoint *prev",
                                             "ZMCurvePoint *pt"),
        ZSLMethodRow<&C::AddControlPoint>("AddControlPoint", "ZMERROR", "ZMCurvePoint *pt"),
        ZSLMethodRow<&C::GetControlPointCount>("GetControlPointCount", "int"),
        ZSLMethodRow<&C::GetControlPoint>("GetControlPoint", "ZMCurvePoint *", "int pos"),
        ZSLMethodRow<&C::RemoveAllControlPoints>("RemoveAllControlPoints", "ZMERROR"),
        ZSLMethodRow<&C::SetStepCount>("SetStepCount", "ZMERROR", "int steps"),
        ZSLMethodRow<&C::GetStepCount>("GetStepCount", "int"),
        ZSLMethodRow<&C::CreateLineMesh>("CreateLineMesh", "ZMERROR"),
        ZSLMethodRow<&C::GetColor>("GetColor", "YxColor"),
        ZSLMethodRow<&C::SetColor>("SetColor", "void", "const YxColor& Color"),
    };
    ZSLRegisterMethods(*this, "ZMCurve", kRows);
}

void ZSLManager::RegisterCurvePointMethods() {
    using P = ZMCurvePoint;
    static const ZSLBinding kRows[] = {
        ZSLMethodRow<&P::GetCurve>("GetCurve", "ZMCurve *"),
        ZSLMethodRow<&P::GetBias>("GetBias", "float"),
        ZSLMethodRow<&P::SetBias>("SetBias", "void", "float b"),
        ZSLMethodRow<&P::GetTension>("GetTension", "float"),
        ZSLMethodRow<&P::SetTension>("SetTension", "void", "float t"),
        ZSLMethodRow<&P::GetContinuity>("GetContinuity", "float"),
        ZSLMethodRow<&P::SetContinuity>("SetContinuity", "void", "float c"),
        ZSLMethodRow<&P::IsLinear>("IsLinear", "XBOOL"),
        ZSLMethodRow<&P::SetLinear>("SetLinear", "void", "XBOOL linear = FALSE"),
        ZSLMethodRow<&P::UseTCB>("UseTCB", "void", "XBOOL use = TRUE"),
        ZSLMethodRow<&P::IsTCB>("IsTCB", "XBOOL"),
        ZSLMethodRow<&P::GetLength>("GetLength", "float"),
        ZSLMethodRow<&P::GetTangents>("GetTangents", "void", "YxVector *in", "YxVector *out"),
        ZSLMethodRow<&P::SetTangents>("SetTangents", "void", "YxVector *in", "YxVector *out"),
        ZSLMethodRow<&P::NotifyUpdate>("NotifyUpdate", "void"),
    };
    ZSLRegisterMethods(*this, "ZMCurvePoint", kRows);
}
