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
    // The name arrives as an XBaseString, while the engine lookup is given an XString, so a
    // temporary is built for the call; it lives until the call returns and needs no release. This
    // is a free function with the cloud as its first parameter, which lets it stand in the method
    // table beside real members: the script sees one parameter, the name, and the cloud it calls
    // on is passed as iCloud.
    return iCloud->GetCloudAttributeIndexByName(XString(iName));
}

// One constant of a script enum. The name is held as a bare pointer, so it has to outlive the
// registration; the tables below use string literals, which do.
struct EnumValue {
    const char *name;
    int value;
};

// Declares the enum first and then adds its constants one by one under the same name, so the
// values have an enum to belong to. An empty table would leave an enum without constants. The span
// carries the table's length, so adding a row to a table needs no count to be changed elsewhere.
void RegisterEnumRows(ZSLManager &iManager, const char *iName, std::span<const EnumValue> iValues) {
    iManager.RegisterEnum(iName);
    for (const EnumValue &value : iValues)
        iManager.RegisterEnumValue(iName, value.name, value.value);
}

// The member's offset in the engine structure (which holds a string, so
// offsetof does not apply to it).
template <typename M> int OffsetOf(M CloudAttributeDescription::*iMember) {
    // A real object is needed because a pointer to member yields an address only when applied to
    // one. It is built on the first call for a given member type M and then shared by later calls
    // with that same type, so the description must remain default-constructible.
    static const CloudAttributeDescription sample;
    // Both addresses are turned into byte pointers before the subtraction, so the result counts
    // bytes and not elements: a member that starts 8 bytes into the object gives 8. The value
    // comes from the compiler's own layout, so reordering the fields of the structure needs no
    // change here.
    return int(reinterpret_cast<const char *>(&(sample.*iMember)) - reinterpret_cast<const char *>(&sample));
}

// Makes the description usable by value in scripts: first the class with its size, then
// construction and destruction, then the fields by offset. A field added to the C++ structure is
// covered by the size at once, but scripts can't name it until it gets a RegisterMember call of
// its own.
void RegisterDescription(ZSLManager &iManager) {
    // The size tells the script side how much room one value takes, and it has to be that of the
    // C++ type, because the constructor thunk below builds a full CloudAttributeDescription in
    // that room.
    iManager.RegisterClass("CloudAttributeDescription", int(sizeof(CloudAttributeDescription)),
                           "CloudAttribute", ZSL_CLASS_VALUE);
    // The two function names are the prefixes __new and __dest followed by the class name exactly
    // as registered above, so renaming the class means changing these strings too. The rows form a
    // pair: what the constructor sets up, the destructor takes down.
    static const ZSLBinding kLife[] = {
        {"__newCloudAttributeDescription", ZSLConstructorThunk<CloudAttributeDescription>(), "void", {}},
        // The description owns its Name: a script's copy gives the text back.
        {"__destCloudAttributeDescription", ZSLDestructorThunk<CloudAttributeDescription>(), "void", {}},
    };
    // Construction and destruction go in as global functions and not as methods, unlike the rows
    // for the cloud, its selections and its iterator.
    ZSLRegisterGlobals(iManager, kLife);
    // The type in each of these calls is given as text and is independent of the C++ declaration.
    // If a field changes its type in the structure, OffsetOf still compiles and still yields a
    // right offset, so the text must be changed by hand to keep scripts reading the field in its
    // true form.
    iManager.RegisterMember("CloudAttributeDescription", "ValueType", "int",
                            OffsetOf(&CloudAttributeDescription::ValueType));
    // The one field here that is an object with its own storage; the other three are plain
    // numbers. It is the reason for the destructor row above and for the way OffsetOf measures.
    iManager.RegisterMember("CloudAttributeDescription", "Name", "XString",
                            OffsetOf(&CloudAttributeDescription::Name));
    // Registered as a signed int, while Flags below is an unsigned DWORD.
    iManager.RegisterMember("CloudAttributeDescription", "BitsPerValue", "int",
                            OffsetOf(&CloudAttributeDescription::BitsPerValue));
    // Holds the constants that scripts know as CloudAttributeFlags; ValueType above is the field
    // for those of CloudAttributeType.
    iManager.RegisterMember("CloudAttributeDescription", "Flags", "DWORD",
                            OffsetOf(&CloudAttributeDescription::Flags));
}

// Binds the cloud's script interface from one table. Scripts also get their other two pointer
// types here: a CloudSelection* comes from GetSelection, a CloudIterator* from GetRootIterator.
// CreateSelection, by contrast, returns an int and no pointer.
void RegisterCloudMethods(ZSLManager &iManager) {
    // A row ties a C++ function to its script name, return type and parameters. Those strings
    // don't follow the C++ declaration, so a changed engine signature must be copied here by hand.
    // NODEFAULT marks a parameter that must be given although a later one has a default:
    // CreateFromArray(array) thus runs with columns 0, -1 and -1. GetSelection, RemoveSelection,
    // SelectBox and SelectConvexObjectGroup have two C++ forms under one name; ZSLOverload spells
    // out the wanted signature, since the bare address would be ambiguous, and scripts tell the
    // forms apart by their arguments.
    static const ZSLBinding kRows[] = {
        ZSLMethod<&Cloud::CreateFromAscFile>("CreateFromAscFile", "BOOL", "const char* iFileName"),
        ZSLMethod<&Cloud::CreateFromArray>("CreateFromArray", "XBOOL", "ZMDataArray* iArray = NODEFAULT",
                                           "int iColumn1 = 0", "int iColumn2 = -1", "int iColumn3 = -1"),
        ZSLMethod<&Cloud::ClearAllData>("ClearAllData", "XBOOL", "XBOOL iKeepAttributes = TRUE",
                                        "XBOOL iKeepSelections = TRUE"),
        ZSLMethod<&Cloud::EnableLighting>("EnableLighting", "void", "ZMBOOL iEnable = TRUE"),
        ZSLMethod<&Cloud::IsLightingEnabled>("IsLightingEnabled", "BOOL"),
        ZSLMethod<&Cloud::SetGlobalPointSize>("SetGlobalPointSize", "void", "float iPointSize"),
        ZSLMethod<&Cloud::GetGlobalPointSize>("GetGlobalPointSize", "float"),
        ZSLMethod<&Cloud::IsUsingPointSprite>("IsUsingPointSprite", "BOOL"),
        ZSLMethod<&Cloud::IsUsingMaterialColor>("IsUsingMaterialColor", "BOOL"),
        ZSLMethod<&Cloud::GetGlobalMaterial>("GetGlobalMaterial", "ZMMaterial*"),
        ZSLMethod<&Cloud::GetLOD>("GetLOD", "int"),
        ZSLMethod<&Cloud::UsePointSprite>("UsePointSprite", "void", "BOOL iUse"),
        ZSLMethod<&Cloud::UseMaterialColor>("UseMaterialColor", "void", "BOOL iUse"),
        ZSLMethod<&Cloud::SetGlobalMaterial>("SetGlobalMaterial", "void", "ZMMaterial* iMaterial"),
        ZSLMethod<&Cloud::SetLOD>("SetLOD", "void", "int iLod"),
        ZSLMethod<&Cloud::IsMainCloudVisible>("IsMainCloudVisible", "BOOL"),
        ZSLMethod<&Cloud::GetPickingPrecision>("GetPickingPrecision", "float"),
        ZSLMethod<&Cloud::ShowMainCloud>("ShowMainCloud", "void", "BOOL iShow"),
        ZSLMethod<&Cloud::SetPickingPrecision>("SetPickingPrecision", "void", "float iPointDistance"),
        ZSLMethod<&Cloud::GetLoadScaleFactor>("GetLoadScaleFactor", "float"),
        ZSLMethod<&Cloud::GetLoadOffset>("GetLoadOffset", "const YxVector&"),
        ZSLMethod<&Cloud::GetPointsCount>("GetPointsCount", "ZMDWORD"),
        ZSLMethod<&Cloud::GetMemorySize>("GetMemorySize", "ZMDWORD"),
        ZSLMethod<&Cloud::GetVertexBufferCount>("GetVertexBufferCount", "ZMDWORD"),
        ZSLMethod<&Cloud::GetVertexBufferMemorySize>("GetVertexBufferMemorySize", "ZMDWORD"),
        ZSLMethod<&Cloud::HasNormals>("HasNormals", "BOOL"),
        ZSLMethod<&Cloud::HasColors>("HasColors", "BOOL"),
        ZSLMethod<&Cloud::UseNormals>("UseNormals", "void", "BOOL iUseNormals"),
        ZSLMethod<&Cloud::UseColors>("UseColors", "void", "BOOL iUseColors"),
        ZSLMethod<&Cloud::GetPointColor>("GetPointColor", "ZMDWORD", "int iPointIndex"),
        ZSLMethod<&Cloud::GetPointNormal>("GetPointNormal", "YxVector", "int iPointIndex"),
        ZSLMethod<&Cloud::GetPointIntensity>("GetPointIntensity", "int", "int iPointIndex"),
        ZSLMethod<&Cloud::RegisterCloudAttribute>("RegisterCloudAttribute", "int",
                                                  "const CloudAttributeDescription& iAttributeDesc"),
        ZSLMethod<&Cloud::UnRegisterCloudAttribute>("UnRegisterCloudAttribute", "void",
                                                    "int iAttributeIndex"),
        ZSLMethod<&IndexByName>("GetCloudAttributeIndexByName", "int", "const XBaseString& iName"),
        ZSLMethod<&Cloud::GetCloudAttributeCount>("GetCloudAttributeCount", "int"),
        ZSLMethod<&Cloud::GetCloudAttributeDescription>(
            "GetCloudAttributeDescription", "const CloudAttributeDescription&", "int iAttributeIndex"),
        ZSLMethod<&Cloud::SetCloudAttributeDescription>("SetCloudAttributeDescription", "void",
                                                        "int iAttributeIndex",
                                                        "const CloudAttributeDescription& iDescription"),
        ZSLMethod<&Cloud::IsCloudAttributeUsed>("IsCloudAttributeUsed", "BOOL", "int iAttributeIndex"),
        ZSLMethod<&Cloud::UseCloudAttribute>("UseCloudAttribute", "void", "int iAttributeIndex", "BOOL iUse"),
        ZSLMethod<&Cloud::GetPointIntAttribute>("GetPointIntAttribute", "int", "int iPointIndex",
                                                "int iAttributeIndex"),
        ZSLMethod<&Cloud::GetPointFloatAttribute>("GetPointFloatAttribute", "float", "int iPointIndex",
                                                  "int iAttributeIndex"),
        ZSLMethod<&Cloud::SetPointIntAttribute>("SetPointIntAttribute", "void", "int iPointIndex",
                                                "int iAttributeIndex", "int iValue"),
        ZSLMethod<&Cloud::SetPointFloatAttribute>("SetPointFloatAttribute", "void", "int iPointIndex",
                                                  "int iAttributeIndex", "float iValue"),
        ZSLMethod<&Cloud::LoadAttributesFromTextFile>(
            "LoadAttributesFromTextFile", "XBOOL", "int iAttributeIndex = NODEFAULT",
            "const char* iFileName = NODEFAULT", "float iOffset = 0.0f", "float iScale = 1.0f"),
        ZSLMethod<&Cloud::LoadAttributesFromArray>(
            "LoadAttributesFromArray", "XBOOL", "int iAttributeIndex = NODEFAULT",
            "ZMDataArray* iArray = NODEFAULT", "int iColumn = NODEFAULT", "float iOffset = 0.0f",
            "float iScale = 1.0f"),
        ZSLMethod<&Cloud::SetClipPlaneCount>("SetClipPlaneCount", "void", "int iClipPlaneCount"),
        ZSLMethod<&Cloud::GetClipPlaneCount>("GetClipPlaneCount", "int"),
        ZSLMethod<&Cloud::SetClipPlane>("SetClipPlane", "void", "int iClipPlaneIndex",
                                        "const YxPlane& iPlaneEquation"),
        ZSLMethod<&Cloud::GetClipPlane>("GetClipPlane", "void", "int iClipPlaneIndex",
                                        "YxPlane& oPlaneEquation"),
        ZSLMethod<&Cloud::SetLODPointCount>("SetLODPointCount", "void", "int iLod", "int iPointCount"),
        ZSLMethod<&Cloud::GetLODPointCount>("GetLODPointCount", "int", "int iLod"),
        ZSLMethod<&Cloud::GetSelectionCount>("GetSelectionCount", "int"),
        ZSLMethod<ZSLOverload<CloudSelection *(int) const>(&Cloud::GetSelection)>(
            "GetSelection", "CloudSelection*", "int iIndex"),
        ZSLMethod<ZSLOverload<CloudSelection *(const XString &) const>(&Cloud::GetSelection)>(
            "GetSelection", "CloudSelection*", "const XString& iName"),
        ZSLMethod<ZSLOverload<void(CloudSelection *)>(&Cloud::RemoveSelection)>("RemoveSelection", "void",
                                                                                "CloudSelection* iSelection"),
        ZSLMethod<ZSLOverload<void(const XString &)>(&Cloud::RemoveSelection)>("RemoveSelection", "void",
                                                                               "const XString& iName"),
        ZSLMethod<&Cloud::CreateSelection>("CreateSelection", "int", "const XString& iName = NODEFAULT",
                                           "int iMaxSize = 250000"),
        ZSLMethod<&Cloud::GetRootIterator>("GetRootIterator", "CloudIterator*"),
        ZSLMethod<&Cloud::SetReferentialPosition>("SetReferentialPosition", "void",
                                                  "const YxVector& iPosition = NODEFAULT",
                                                  "ZM3dEntity* iRef = NULL"),
        ZSLMethod<ZSLOverload<int(const YxBbox &, CloudSelection *, BOOL)>(&Cloud::SelectBox)>(
            "SelectBox", "int", "const YxBbox& iBox = NODEFAULT", "CloudSelection* iSelection = NODEFAULT",
            "BOOL iClearSelection = TRUE"),
        ZSLMethod<ZSLOverload<int(const YxOBB &, CloudSelection *, BOOL)>(&Cloud::SelectBox)>(
            "SelectBox", "int", "const YxOBB& iOBox = NODEFAULT", "CloudSelection* iSelection = NODEFAULT",
            "BOOL iClearSelection = TRUE"),
        ZSLMethod<&Cloud::SelectSphere>("SelectSphere", "int", "const YxSphere& iSphere = NODEFAULT",
                                        "CloudSelection* iSelection = NODEFAULT",
                                        "BOOL iClearSelection = TRUE"),
        ZSLMethod<&Cloud::SelectPoint>("SelectPoint", "int", "ZMRenderContext* iContext = NODEFAULT",
                                       "const Yx2DVector& iPoint = NODEFAULT",
                                       "CloudSelection* iSelection = NODEFAULT",
                                       "BOOL iClearSelection = TRUE"),
        ZSLMethod<&Cloud::SelectCone>("SelectCone", "int", "const YxCone& iCone = NODEFAULT",
                                      "CloudSelection* iSelection = NODEFAULT",
                                      "BOOL iClearSelection = TRUE"),
        ZSLMethod<&Cloud::SelectConvexObject>("SelectConvexObject", "int", "ZM3dEntity* iEnt = NODEFAULT",
                                              "CloudSelection* iSelection = NODEFAULT",
                                              "BOOL iClearSelection = TRUE"),
        ZSLMethod<ZSLOverload<int(ZMGroup *, CloudSelection *, BOOL)>(&Cloud::SelectConvexObjectGroup)>(
            "SelectConvexObjectGroup", "int", "ZMGroup* iGroup = NODEFAULT",
            "CloudSelection* iSelection = NODEFAULT", "BOOL iClearSelection = TRUE"),
        ZSLMethod<ZSLOverload<int(const XObjectPointerArray &, CloudSelection *, BOOL)>(
            &Cloud::SelectConvexObjectGroup)>("SelectConvexObjectGroup", "int",
                                              "const XObjectPointerArray& iObjects = NODEFAULT",
                                              "CloudSelection* iSelection = NODEFAULT",
                                              "BOOL iClearSelection = TRUE"),
    };
    // The rows are attached through the script class name given as text. The alias Cloud exists
    // just for C++ and is unknown to scripts.
    ZSLRegisterMethods(iManager, "ZM3dPointCloud", kRows);
}

// Binds the methods scripts call on a selection pointer, such as the one GetSelection returns.
// Filling a selection is not done here: the Select... methods of the cloud take the selection as
// an argument.
void RegisterSelectionMethods(ZSLManager &iManager) {
    using S = CloudSelection;
    // SetDrawMode and GetDrawMode deal in a plain int, so the SelectionDrawMode constants
    // registered below are what gives that number a readable form in scripts. No row has a default
    // value, so a script has to pass each argument; EnableLighting on the cloud, in contrast, can
    // be called without one.
    static const ZSLBinding kRows[] = {
        ZSLMethod<&S::IsLightingEnabled>("IsLightingEnabled", "XBOOL"),
        ZSLMethod<&S::IsVisible>("IsVisible", "XBOOL"),
        ZSLMethod<&S::GetPointCount>("GetPointCount", "int"),
        ZSLMethod<&S::GetMaximumPointCount>("GetMaximumPointCount", "int"),
        ZSLMethod<&S::GetDisplayMesh>("GetDisplayMesh", "ZMMesh*"),
        ZSLMethod<&S::GetDisplayMaterial>("GetDisplayMaterial", "ZMMaterial*"),
        ZSLMethod<&S::GetDrawMode>("GetDrawMode", "int"),
        ZSLMethod<&S::GetName>("GetName", "const XString&"),
        ZSLMethod<&S::GetPointPosition>("GetPointPosition", "const YxVector&", "int iPointIndex"),
        ZSLMethod<&S::GetPointOriginalIndex>("GetPointOriginalIndex", "int", "int iPointIndex"),
        ZSLMethod<&S::SetVisible>("SetVisible", "void", "XBOOL iVisible"),
        ZSLMethod<&S::EnableLighting>("EnableLighting", "void", "XBOOL iEnable"),
        ZSLMethod<&S::SetName>("SetName", "void", "const XString& iName"),
        ZSLMethod<&S::SetDisplayMaterial>("SetDisplayMaterial", "void", "ZMMaterial* iMaterial"),
        ZSLMethod<&S::SetDisplayMesh>("SetDisplayMesh", "void", "ZMMesh* iMesh"),
        ZSLMethod<&S::SetDrawMode>("SetDrawMode", "void", "int iMode"),
        ZSLMethod<&S::SetMaximumPointCount>("SetMaximumPointCount", "void", "int iMaxPointCount"),
        ZSLMethod<&S::UseMaterialColor>("UseMaterialColor", "void", "ZMBOOL iUse"),
        ZSLMethod<&S::IsUsingMaterialColor>("IsUsingMaterialColor", "XBOOL"),
    };
    // CloudSelection is bound under its own C++ name, so the same word in the cloud's return types
    // and parameters refers to this class.
    ZSLRegisterMethods(iManager, "CloudSelection", kRows);
}

// Binds walking the tree: a script takes an iterator from the cloud's GetRootIterator, moves it
// with NextNode, NextPoint, ToParent and the ToChild methods, and reads the current place with the
// getters.
void RegisterIteratorMethods(ZSLManager &iManager) {
    using I = CloudIterator;
    // The moves return XBOOL, so a script can use the call itself as a loop or branch condition.
    // GetBox and GetRealBox return nothing and write into the box the script passes.
    // ToChildByIndex takes a child index, whereas IsChildHere and ToChildByBranch take a branch
    // index, so a number tested with IsChildHere belongs in ToChildByBranch and should not be
    // handed to ToChildByIndex.
    static const ZSLBinding kRows[] = {
        ZSLMethod<&I::IsNode>("IsNode", "XBOOL"),
        ZSLMethod<&I::IsLeaf>("IsLeaf", "XBOOL"),
        ZSLMethod<&I::NextNode>("NextNode", "XBOOL"),
        ZSLMethod<&I::NextPoint>("NextPoint", "XBOOL"),
        ZSLMethod<&I::ToParent>("ToParent", "XBOOL"),
        ZSLMethod<&I::GetChildrenCount>("GetChildrenCount", "int"),
        ZSLMethod<&I::GetBox>("GetBox", "void", "YxBbox& oBox"),
        ZSLMethod<&I::GetRealBox>("GetRealBox", "void", "YxBbox& oBox"),
        ZSLMethod<&I::ToChildByIndex>("ToChildByIndex", "XBOOL", "int iChildIndex"),
        ZSLMethod<&I::IsChildHere>("IsChildHere", "XBOOL", "int iBranchIndex"),
        ZSLMethod<&I::ToChildByBranch>("ToChildByBranch", "XBOOL", "int iBranchIndex"),
        ZSLMethod<&I::GetCurrentPointPosition>("GetCurrentPointPosition", "YxVector"),
        ZSLMethod<&I::GetCurrentPointRealPosition>("GetCurrentPointRealPosition", "YxVector"),
        ZSLMethod<&I::GetCurrentPointIndex>("GetCurrentPointIndex", "int"),
    };
    // As with the other two tables, the text must match the type name in GetRootIterator's row, or
    // the returned pointer would name a class without these methods.
    ZSLRegisterMethods(iManager, "CloudIterator", kRows);
}

} // namespace

// Entry point for this group of bindings. The enums and the description class come before the
// cloud's methods, because RegisterCloudAttribute and its neighbours name
// CloudAttributeDescription in their signatures; keep a new type ahead of the first method that
// uses it.
void ZSLManager::RegisterPointCloudMethods() {
    // The values are taken from the engine's constants, so a renumbering there reaches scripts
    // with the next build. The braces also make the compiler reject a constant that would not fit
    // the int of EnumValue.
    static const EnumValue kTypes[] = {{"ATTRIBUT_INT", ATTRIBUT_INT}, {"ATTRIBUT_FLOAT", ATTRIBUT_FLOAT}};
    static const EnumValue kFlags[] = {{"ATTRIBUT_DYNAMIC", ATTRIBUT_DYNAMIC},
                                       {"ATTRIBUT_PUTINVB", ATTRIBUT_PUTINVB}};
    // These values are written as numbers, unlike the two tables above, so they have to be kept by
    // hand in step with what the engine's draw mode uses. They are 1, 2 and 4, not a running
    // count: a fourth row would not simply continue with the next integer.
    static const EnumValue kModes[] = {{"ePoint", 1}, {"eSprites", 2}, {"eObject", 4}};
    RegisterEnumRows(*this, "CloudAttributeType", kTypes);
    RegisterEnumRows(*this, "CloudAttributeFlags", kFlags);
    RegisterEnumRows(*this, "SelectionDrawMode", kModes);
    RegisterDescription(*this);
    RegisterCloudMethods(*this);
    RegisterSelectionMethods(*this);
    RegisterIteratorMethods(*this);
}
