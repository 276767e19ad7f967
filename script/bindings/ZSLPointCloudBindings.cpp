// Point clouds to scripts: the attribute types and flags, the selection draw
// modes, the attribute description as a value type, then the methods of the
// cloud, of its selections and of its octree iterator. Selections and
// iterators are no engine objects: a null one ends the run that calls it.

#include "render/entities/ZMPointCloud.h"
#include "script/bindings/ZSLRenderBindings.h"

namespace {

using Cloud = ZM3dPointCloud;

// Scripts name an attribute by a view of its text.
int IndexByName(const Cloud *iCloud, const XBaseString &iName) {
    return iCloud->GetCloudAttributeIndexByName(XString(iName));
}

struct EnumValue {
    const char *name;
    int value;
};

void RegisterEnumRows(ZSLManager &iManager, const char *iName, std::span<const EnumValue> iValues) {
    iManager.RegisterEnum(iName);
    for (const EnumValue &value : iValues)
        iManager.RegisterEnumValue(iName, value.name, value.value);
}

// The member's offset in the engine structure (which holds a string, so
// offsetof does not apply to it).
template <typename M> int OffsetOf(M CloudAttributeDescription::*iMember) {
    static const CloudAttributeDescription sample;
    return int(reinterpret_cast<const char *>(&(sample.*iMember)) - reinterpret_cast<const char *>(&sample));
}

void RegisterDescription(ZSLManager &iManager) {
    iManager.RegisterClass("CloudAttributeDescription", int(sizeof(CloudAttributeDescription)),
                           "CloudAttribute", ZSL_CLASS_VALUE);
    static const ZSLBinding kLife[] = {
        {"__newCloudAttributeDescription", ZSLConstructorThunk<CloudAttributeDescription>(), "void", {}},
        // The description owns its Name: a script's copy gives the text back.
        {"__destCloudAttributeDescription", ZSLDestructorThunk<CloudAttributeDescription>(), "void", {}},
    };
    ZSLRegisterGlobals(iManager, kLife);
    iManager.RegisterMember("CloudAttributeDescription", "ValueType", "int",
                            OffsetOf(&CloudAttributeDescription::ValueType));
    iManager.RegisterMember("CloudAttributeDescription", "Name", "XString",
                            OffsetOf(&CloudAttributeDescription::Name));
    iManager.RegisterMember("CloudAttributeDescription", "BitsPerValue", "int",
                            OffsetOf(&CloudAttributeDescription::BitsPerValue));
    iManager.RegisterMember("CloudAttributeDescription", "Flags", "DWORD",
                            OffsetOf(&CloudAttributeDescription::Flags));
}

void RegisterCloudMethods(ZSLManager &iManager) {
    static const ZSLBinding kRows[] = {
        ZSLMethodRow<&Cloud::CreateFromAscFile>("CreateFromAscFile", "BOOL", "const char* iFileName"),
        ZSLMethodRow<&Cloud::CreateFromArray>("CreateFromArray", "XBOOL", "ZMDataArray* iArray = NODEFAULT",
                                              "int iColumn1 = 0", "int iColumn2 = -1", "int iColumn3 = -1"),
        ZSLMethodRow<&Cloud::ClearAllData>("ClearAllData", "XBOOL", "XBOOL iKeepAttributes = TRUE",
                                           "XBOOL iKeepSelections = TRUE"),
        ZSLMethodRow<&Cloud::EnableLighting>("EnableLighting", "void", "ZMBOOL iEnable = TRUE"),
        ZSLMethodRow<&Cloud::IsLightingEnabled>("IsLightingEnabled", "BOOL"),
        ZSLMethodRow<&Cloud::SetGlobalPointSize>("SetGlobalPointSize", "void", "float iPointSize"),
        ZSLMethodRow<&Cloud::GetGlobalPointSize>("GetGlobalPointSize", "float"),
        ZSLMethodRow<&Cloud::IsUsingPointSprite>("IsUsingPointSprite", "BOOL"),
        ZSLMethodRow<&Cloud::IsUsingMaterialColor>("IsUsingMaterialColor", "BOOL"),
        ZSLMethodRow<&Cloud::GetGlobalMaterial>("GetGlobalMaterial", "ZMMaterial*"),
        ZSLMethodRow<&Cloud::GetLOD>("GetLOD", "int"),
        ZSLMethodRow<&Cloud::UsePointSprite>("UsePointSprite", "void", "BOOL iUse"),
        ZSLMethodRow<&Cloud::UseMaterialColor>("UseMaterialColor", "void", "BOOL iUse"),
        ZSLMethodRow<&Cloud::SetGlobalMaterial>("SetGlobalMaterial", "void", "ZMMaterial* iMaterial"),
        ZSLMethodRow<&Cloud::SetLOD>("SetLOD", "void", "int iLod"),
        ZSLMethodRow<&Cloud::IsMainCloudVisible>("IsMainCloudVisible", "BOOL"),
        ZSLMethodRow<&Cloud::GetPickingPrecision>("GetPickingPrecision", "float"),
        ZSLMethodRow<&Cloud::ShowMainCloud>("ShowMainCloud", "void", "BOOL iShow"),
        ZSLMethodRow<&Cloud::SetPickingPrecision>("SetPickingPrecision", "void", "float iPointDistance"),
        ZSLMethodRow<&Cloud::GetLoadScaleFactor>("GetLoadScaleFactor", "float"),
        ZSLMethodRow<&Cloud::GetLoadOffset>("GetLoadOffset", "const YxVector&"),
        ZSLMethodRow<&Cloud::GetPointsCount>("GetPointsCount", "ZMDWORD"),
        ZSLMethodRow<&Cloud::GetMemorySize>("GetMemorySize", "ZMDWORD"),
        ZSLMethodRow<&Cloud::GetVertexBufferCount>("GetVertexBufferCount", "ZMDWORD"),
        ZSLMethodRow<&Cloud::GetVertexBufferMemorySize>("GetVertexBufferMemorySize", "ZMDWORD"),
        ZSLMethodRow<&Cloud::HasNormals>("HasNormals", "BOOL"),
        ZSLMethodRow<&Cloud::HasColors>("HasColors", "BOOL"),
        ZSLMethodRow<&Cloud::UseNormals>("UseNormals", "void", "BOOL iUseNormals"),
        ZSLMethodRow<&Cloud::UseColors>("UseColors", "void", "BOOL iUseColors"),
        ZSLMethodRow<&Cloud::GetPointColor>("GetPointColor", "ZMDWORD", "int iPointIndex"),
        ZSLMethodRow<&Cloud::GetPointNormal>("GetPointNormal", "YxVector", "int iPointIndex"),
        ZSLMethodRow<&Cloud::GetPointIntensity>("GetPointIntensity", "int", "int iPointIndex"),
        ZSLMethodRow<&Cloud::RegisterCloudAttribute>("RegisterCloudAttribute", "int",
                                                     "const CloudAttributeDescription& iAttributeDesc"),
        ZSLMethodRow<&Cloud::UnRegisterCloudAttribute>("UnRegisterCloudAttribute", "void",
                                                       "int iAttributeIndex"),
        ZSLMethodRow<&IndexByName>("GetCloudAttributeIndexByName", "int", "const XBaseString& iName"),
        ZSLMethodRow<&Cloud::GetCloudAttributeCount>("GetCloudAttributeCount", "int"),
        ZSLMethodRow<&Cloud::GetCloudAttributeDescription>(
            "GetCloudAttributeDescription", "const CloudAttributeDescription&", "int iAttributeIndex"),
        ZSLMethodRow<&Cloud::SetCloudAttributeDescription>("SetCloudAttributeDescription", "void",
                                                           "int iAttributeIndex",
                                                           "const CloudAttributeDescription& iDescription"),
        ZSLMethodRow<&Cloud::IsCloudAttributeUsed>("IsCloudAttributeUsed", "BOOL", "int iAttributeIndex"),
        ZSLMethodRow<&Cloud::UseCloudAttribute>("UseCloudAttribute", "void", "int iAttributeIndex",
                                                "BOOL iUse"),
        ZSLMethodRow<&Cloud::GetPointIntAttribute>("GetPointIntAttribute", "int", "int iPointIndex",
                                                   "int iAttributeIndex"),
        ZSLMethodRow<&Cloud::GetPointFloatAttribute>("GetPointFloatAttribute", "float", "int iPointIndex",
                                                     "int iAttributeIndex"),
        ZSLMethodRow<&Cloud::SetPointIntAttribute>("SetPointIntAttribute", "void", "int iPointIndex",
                                                   "int iAttributeIndex", "int iValue"),
        ZSLMethodRow<&Cloud::SetPointFloatAttribute>("SetPointFloatAttribute", "void", "int iPointIndex",
                                                     "int iAttributeIndex", "float iValue"),
        ZSLMethodRow<&Cloud::LoadAttributesFromTextFile>(
            "LoadAttributesFromTextFile", "XBOOL", "int iAttributeIndex = NODEFAULT",
            "const char* iFileName = NODEFAULT", "float iOffset = 0.0f", "float iScale = 1.0f"),
        ZSLMethodRow<&Cloud::LoadAttributesFromArray>(
            "LoadAttributesFromArray", "XBOOL", "int iAttributeIndex = NODEFAULT",
            "ZMDataArray* iArray = NODEFAULT", "int iColumn = NODEFAULT", "float iOffset = 0.0f",
            "float iScale = 1.0f"),
        ZSLMethodRow<&Cloud::SetClipPlaneCount>("SetClipPlaneCount", "void", "int iClipPlaneCount"),
        ZSLMethodRow<&Cloud::GetClipPlaneCount>("GetClipPlaneCount", "int"),
        ZSLMethodRow<&Cloud::SetClipPlane>("SetClipPlane", "void", "int iClipPlaneIndex",
                                           "const YxPlane& iPlaneEquation"),
        ZSLMethodRow<&Cloud::GetClipPlane>("GetClipPlane", "void", "int iClipPlaneIndex",
                                           "YxPlane& oPlaneEquation"),
        ZSLMethodRow<&Cloud::SetLODPointCount>("SetLODPointCount", "void", "int iLod", "int iPointCount"),
        ZSLMethodRow<&Cloud::GetLODPointCount>("GetLODPointCount", "int", "int iLod"),
        ZSLMethodRow<&Cloud::GetSelectionCount>("GetSelectionCount", "int"),
        ZSLMethodRow<ZSLOverload<CloudSelection *(int) const>(&Cloud::GetSelection)>(
            "GetSelection", "CloudSelection*", "int iIndex"),
        ZSLMethodRow<ZSLOverload<CloudSelection *(const XString &) const>(&Cloud::GetSelection)>(
            "GetSelection", "CloudSelection*", "const XString& iName"),
        ZSLMethodRow<ZSLOverload<void(CloudSelection *)>(&Cloud::RemoveSelection)>(
            "RemoveSelection", "void", "CloudSelection* iSelection"),
        ZSLMethodRow<ZSLOverload<void(const XString &)>(&Cloud::RemoveSelection)>("RemoveSelection", "void",
                                                                                  "const XString& iName"),
        ZSLMethodRow<&Cloud::CreateSelection>("CreateSelection", "int", "const XString& iName = NODEFAULT",
                                              "int iMaxSize = 250000"),
        ZSLMethodRow<&Cloud::GetRootIterator>("GetRootIterator", "CloudIterator*"),
        ZSLMethodRow<&Cloud::SetReferentialPosition>("SetReferentialPosition", "void",
                                                     "const YxVector& iPosition = NODEFAULT",
                                                     "ZM3dEntity* iRef = NULL"),
        ZSLMethodRow<ZSLOverload<int(const YxBbox &, CloudSelection *, BOOL)>(&Cloud::SelectBox)>(
            "SelectBox", "int", "const YxBbox& iBox = NODEFAULT", "CloudSelection* iSelection = NODEFAULT",
            "BOOL iClearSelection = TRUE"),
        ZSLMethodRow<ZSLOverload<int(const YxOBB &, CloudSelection *, BOOL)>(&Cloud::SelectBox)>(
            "SelectBox", "int", "const YxOBB& iOBox = NODEFAULT", "CloudSelection* iSelection = NODEFAULT",
            "BOOL iClearSelection = TRUE"),
        ZSLMethodRow<&Cloud::SelectSphere>("SelectSphere", "int", "const YxSphere& iSphere = NODEFAULT",
                                           "CloudSelection* iSelection = NODEFAULT",
                                           "BOOL iClearSelection = TRUE"),
        ZSLMethodRow<&Cloud::SelectPoint>("SelectPoint", "int", "ZMRenderContext* iContext = NODEFAULT",
                                          "const Yx2DVector& iPoint = NODEFAULT",
                                          "CloudSelection* iSelection = NODEFAULT",
                                          "BOOL iClearSelection = TRUE"),
        ZSLMethodRow<&Cloud::SelectCone>("SelectCone", "int", "const YxCone& iCone = NODEFAULT",
                                         "CloudSelection* iSelection = NODEFAULT",
                                         "BOOL iClearSelection = TRUE"),
        ZSLMethodRow<&Cloud::SelectConvexObject>("SelectConvexObject", "int", "ZM3dEntity* iEnt = NODEFAULT",
                                                 "CloudSelection* iSelection = NODEFAULT",
                                                 "BOOL iClearSelection = TRUE"),
        ZSLMethodRow<ZSLOverload<int(ZMGroup *, CloudSelection *, BOOL)>(&Cloud::SelectConvexObjectGroup)>(
            "SelectConvexObjectGroup", "int", "ZMGroup* iGroup = NODEFAULT",
            "CloudSelection* iSelection = NODEFAULT", "BOOL iClearSelection = TRUE"),
        ZSLMethodRow<ZSLOverload<int(const XObjectPointerArray &, CloudSelection *, BOOL)>(
            &Cloud::SelectConvexObjectGroup)>("SelectConvexObjectGroup", "int",
                                              "const XObjectPointerArray& iObjects = NODEFAULT",
                                              "CloudSelection* iSelection = NODEFAULT",
                                              "BOOL iClearSelection = TRUE"),
    };
    ZSLRegisterMethods(iManager, "ZM3dPointCloud", kRows);
}

void RegisterSelectionMethods(ZSLManager &iManager) {
    using S = CloudSelection;
    static const ZSLBinding kRows[] = {
        ZSLMethodRow<&S::IsLightingEnabled>("IsLightingEnabled", "XBOOL"),
        ZSLMethodRow<&S::IsVisible>("IsVisible", "XBOOL"),
        ZSLMethodRow<&S::GetPointCount>("GetPointCount", "int"),
        ZSLMethodRow<&S::GetMaximumPointCount>("GetMaximumPointCount", "int"),
        ZSLMethodRow<&S::GetDisplayMesh>("GetDisplayMesh", "ZMMesh*"),
        ZSLMethodRow<&S::GetDisplayMaterial>("GetDisplayMaterial", "ZMMaterial*"),
        ZSLMethodRow<&S::GetDrawMode>("GetDrawMode", "int"),
        ZSLMethodRow<&S::GetName>("GetName", "const XString&"),
        ZSLMethodRow<&S::GetPointPosition>("GetPointPosition", "const YxVector&", "int iPointIndex"),
        ZSLMethodRow<&S::GetPointOriginalIndex>("GetPointOriginalIndex", "int", "int iPointIndex"),
        ZSLMethodRow<&S::SetVisible>("SetVisible", "void", "XBOOL iVisible"),
        ZSLMethodRow<&S::EnableLighting>("EnableLighting", "void", "XBOOL iEnable"),
        ZSLMethodRow<&S::SetName>("SetName", "void", "const XString& iName"),
        ZSLMethodRow<&S::SetDisplayMaterial>("SetDisplayMaterial", "void", "ZMMaterial* iMaterial"),
        ZSLMethodRow<&S::SetDisplayMesh>("SetDisplayMesh", "void", "ZMMesh* iMesh"),
        ZSLMethodRow<&S::SetDrawMode>("SetDrawMode", "void", "int iMode"),
        ZSLMethodRow<&S::SetMaximumPointCount>("SetMaximumPointCount", "void", "int iMaxPointCount"),
        ZSLMethodRow<&S::UseMaterialColor>("UseMaterialColor", "void", "ZMBOOL iUse"),
        ZSLMethodRow<&S::IsUsingMaterialColor>("IsUsingMaterialColor", "XBOOL"),
    };
    ZSLRegisterMethods(iManager, "CloudSelection", kRows);
}

void RegisterIteratorMethods(ZSLManager &iManager) {
    using I = CloudIterator;
    static const ZSLBinding kRows[] = {
        ZSLMethodRow<&I::IsNode>("IsNode", "XBOOL"),
        ZSLMethodRow<&I::IsLeaf>("IsLeaf", "XBOOL"),
        ZSLMethodRow<&I::NextNode>("NextNode", "XBOOL"),
        ZSLMethodRow<&I::NextPoint>("NextPoint", "XBOOL"),
        ZSLMethodRow<&I::ToParent>("ToParent", "XBOOL"),
        ZSLMethodRow<&I::GetChildrenCount>("GetChildrenCount", "int"),
        ZSLMethodRow<&I::GetBox>("GetBox", "void", "YxBbox& oBox"),
        ZSLMethodRow<&I::GetRealBox>("GetRealBox", "void", "YxBbox& oBox"),
        ZSLMethodRow<&I::ToChildByIndex>("ToChildByIndex", "XBOOL", "int iChildIndex"),
        ZSLMethodRow<&I::IsChildHere>("IsChildHere", "XBOOL", "int iBranchIndex"),
        ZSLMethodRow<&I::ToChildByBranch>("ToChildByBranch", "XBOOL", "int iBranchIndex"),
        ZSLMethodRow<&I::GetCurrentPointPosition>("GetCurrentPointPosition", "YxVector"),
        ZSLMethodRow<&I::GetCurrentPointRealPosition>("GetCurrentPointRealPosition", "YxVector"),
        ZSLMethodRow<&I::GetCurrentPointIndex>("GetCurrentPointIndex", "int"),
    };
    ZSLRegisterMethods(iManager, "CloudIterator", kRows);
}

} // namespace

void ZSLManager::RegisterPointCloudMethods() {
    static const EnumValue kTypes[] = {{"ATTRIBUT_INT", ATTRIBUT_INT}, {"ATTRIBUT_FLOAT", ATTRIBUT_FLOAT}};
    static const EnumValue kFlags[] = {{"ATTRIBUT_DYNAMIC", ATTRIBUT_DYNAMIC},
                                       {"ATTRIBUT_PUTINVB", ATTRIBUT_PUTINVB}};
    static const EnumValue kModes[] = {{"ePoint", 1}, {"eSprites", 2}, {"eObject", 4}};
    RegisterEnumRows(*this, "CloudAttributeType", kTypes);
    RegisterEnumRows(*this, "CloudAttributeFlags", kFlags);
    RegisterEnumRows(*this, "SelectionDrawMode", kModes);
    RegisterDescription(*this);
    RegisterCloudMethods(*this);
    RegisterSelectionMethods(*this);
    RegisterIteratorMethods(*this);
}
