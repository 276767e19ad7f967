// The 3D entity to scripts: the hierarchy, flags and pickability, frustum
// tests, animation and transparency switches, moveable flags, meshes, the
// transformations and matrices, point and vector conversions, rendering,
// ray intersection, render extents, the reference place, skins, boxes,
// barycentre and radius. Cameras, lights, characters and every other 3D
// entity take these calls, each running its own class's operation.

#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMPlace.h"
#include "render/meshes/ZMMesh.h"
#include "script/manager/ZSLDeclarationRows.h"

namespace {

using E = ZM3dEntity;
// The five transformations that take a vector or three numbers.
using VectorMove = ZSLMethodOf<void(const YxVector *, E *, BOOL), E>;
using NumbersMove = ZSLMethodOf<void(float, float, float, E *, BOOL), E>;
using VectorScale = ZSLMethodOf<void(const YxVector *, BOOL, BOOL), E>;
using NumbersScale = ZSLMethodOf<void(float, float, float, BOOL, BOOL), E>;
using VectorRotate = ZSLMethodOf<void(const YxVector *, float, E *, BOOL), E>;
using NumbersRotate = ZSLMethodOf<void(float, float, float, float, E *, BOOL), E>;

} // namespace

// Most rows name a member directly, but Rotate, Translate, AddScale, SetPosition and SetScale each
// have a vector and a three-number overload, and &E::Rotate alone does not say which is meant. The
// static_cast to one of the signature aliases picks it at compile time, and a signature that no
// overload has fails to compile. Six aliases serve ten rows: the Move pair covers Translate and
// SetPosition, the Scale pair AddScale and SetScale, and the Rotate pair Rotate alone.
void ZSLManager::Register3dEntityMethods() {
    // An overloaded call takes two rows with the same script name, told apart by their parameters:
    // Translate has three with a vector and five with numbers. Some neighbouring parameters share
    // a C++ type, such as KeepChildren and Local in AddScale and SetScale, both BOOL. The member's
    // type cannot tell such a pair apart, so the order of their texts has to be checked by eye
    // against the C++ declaration. Their defaults differ too: KeepChildren is FALSE and Local is
    // TRUE, so swapped texts would change what a short script call does.
    static const ZSLBinding kRows[] = {
        ZSLMethod<&E::GetChildrenCount>("GetChildrenCount", "int"),
        ZSLMethod<&E::GetChild>("GetChild", "ZM3dEntity*", "int iPosition"),
        ZSLMethod<&E::SetParent>("SetParent", "XBOOL", "ZM3dEntity *Parent = NODEFAULT",
                                 "XBOOL KeepWorldPos = TRUE"),
        ZSLMethod<&E::GetParent>("GetParent", "ZM3dEntity*"),
        ZSLMethod<&E::AddChild>("AddChild", "XBOOL", "ZM3dEntity *Child = NODEFAULT",
                                "XBOOL KeepWorldPos = TRUE"),
        ZSLMethod<&E::AddChildren>("AddChildren", "XBOOL", "const XObjectPointerArray& Children = NODEFAULT",
                                   "XBOOL KeepWorldPos = TRUE"),
        ZSLMethod<&E::RemoveChild>("RemoveChild", "BOOL", "ZM3dEntity* iChild"),
        ZSLMethod<&E::CheckIfSameKindOfHierarchy>("CheckIfSameKindOfHierarchy", "XBOOL",
                                                  "ZM3dEntity* Mov = NODEFAULT", "XBOOL SameOrder = FALSE"),
        ZSLMethod<&E::HierarchyParser>("HierarchyParser", "ZM3dEntity*", "ZM3dEntity* iCurrent"),
        ZSLMethod<&E::GetFlags>("GetFlags", "ZMDWORD"),
        ZSLMethod<&E::SetFlags>("SetFlags", "void", "ZMDWORD iFlags"),
        ZSLMethod<&E::SetPickable>("SetPickable", "void", "XBOOL Pick = TRUE"),
        ZSLMethod<&E::IsPickable>("IsPickable", "BOOL"),
        ZSLMethod<&E::IsInViewFrustrum>("IsInViewFrustrum", "XBOOL", "ZMRenderContext* Dev = NODEFAULT",
                                        "ZMDWORD Flags = 0"),
        ZSLMethod<&E::IsInViewFrustrumHierarchic>("IsInViewFrustrumHierarchic", "BOOL",
                                                  "ZMRenderContext* iContext"),
        ZSLMethod<&E::IgnoreAnimations>("IgnoreAnimations", "void", "XBOOL ignore = TRUE"),
        ZSLMethod<&E::AreAnimationIgnored>("AreAnimationIgnored", "BOOL"),
        ZSLMethod<&E::IsAllInsideFrustrum>("IsAllInsideFrustrum", "BOOL"),
        ZSLMethod<&E::IsAllOutsideFrustrum>("IsAllOutsideFrustrum", "BOOL"),
        ZSLMethod<&E::SetRenderAsTransparent>("SetRenderAsTransparent", "void", "XBOOL Trans = TRUE"),
        ZSLMethod<&E::GetMoveableFlags>("GetMoveableFlags", "ZMDWORD"),
        ZSLMethod<&E::SetMoveableFlags>("SetMoveableFlags", "void", "ZMDWORD iFlags"),
        ZSLMethod<&E::ModifyMoveableFlags>("ModifyMoveableFlags", "ZMDWORD", "ZMDWORD iAdd",
                                           "ZMDWORD iRemove"),
        ZSLMethod<&E::GetCurrentMesh>("GetCurrentMesh", "ZMMesh*"),
        ZSLMethod<&E::SetCurrentMesh>("SetCurrentMesh", "ZMMesh*", "ZMMesh *m = NODEFAULT",
                                      "XBOOL add_if_not_here = TRUE"),
        ZSLMethod<&E::GetMeshCount>("GetMeshCount", "int"),
        ZSLMethod<&E::GetMesh>("GetMesh", "ZMMesh*", "int iPosition"),
        ZSLMethod<&E::AddMesh>("AddMesh", "ZMERROR", "ZMMesh* iMesh"),
        ZSLMethod<&E::RemoveMesh>("RemoveMesh", "ZMERROR", "ZMMesh* iMesh"),
        ZSLMethod<&E::LookAt>("LookAt", "void", "const YxVector *Pos = NODEFAULT", "ZM3dEntity *Ref = NULL",
                              "XBOOL KeepChildren = FALSE"),
        ZSLMethod<static_cast<VectorRotate>(&E::Rotate)>("Rotate", "void", "const YxVector *Axis = NODEFAULT",
                                                         "float Angle = NODEFAULT", "ZM3dEntity *Ref = NULL",
                                                         "XBOOL KeepChildren = FALSE"),
        ZSLMethod<static_cast<NumbersRotate>(&E::Rotate)>(
            "Rotate", "void", "float X = NODEFAULT", "float Y = NODEFAULT", "float Z = NODEFAULT",
            "float Angle = NODEFAULT", "ZM3dEntity *Ref = NULL", "XBOOL KeepChildren = FALSE"),
        ZSLMethod<static_cast<VectorMove>(&E::Translate)>(
            "Translate", "void", "const YxVector *Vect = NODEFAULT", "ZM3dEntity *Ref = NULL",
            "XBOOL KeepChildren = FALSE"),
        ZSLMethod<static_cast<NumbersMove>(&E::Translate)>(
            "Translate", "void", "float X = NODEFAULT", "float Y = NODEFAULT", "float Z = NODEFAULT",
            "ZM3dEntity *Ref = NULL", "XBOOL KeepChildren = FALSE"),
        ZSLMethod<static_cast<VectorScale>(&E::AddScale)>("AddScale", "void",
                                                          "const YxVector *Scale = NODEFAULT",
                                                          "XBOOL KeepChildren = FALSE", "XBOOL Local = TRUE"),
        ZSLMethod<static_cast<NumbersScale>(&E::AddScale)>(
            "AddScale", "void", "float X = NODEFAULT", "float Y = NODEFAULT", "float Z = NODEFAULT",
            "XBOOL KeepChildren = FALSE", "XBOOL Local = TRUE"),
        ZSLMethod<static_cast<VectorMove>(&E::SetPosition)>(
            "SetPosition", "void", "const YxVector *Pos = NODEFAULT", "ZM3dEntity *Ref = NULL",
            "XBOOL KeepChildren = FALSE"),
        ZSLMethod<static_cast<NumbersMove>(&E::SetPosition)>(
            "SetPosition", "void", "float X = NODEFAULT", "float Y = NODEFAULT", "float Z = NODEFAULT",
            "ZM3dEntity *Ref = NULL", "XBOOL KeepChildren = FALSE"),
        ZSLMethod<&E::GetPosition>("GetPosition", "void", "YxVector *Pos = NODEFAULT",
                                   "ZM3dEntity *Ref = NULL"),
        ZSLMethod<&E::SetOrientation>("SetOrientation", "void", "const YxVector *Dir = NODEFAULT",
                                      "const YxVector *Up = NODEFAULT", "const YxVector *Right = NULL",
                                      "ZM3dEntity *Ref = NULL", "XBOOL KeepChildren = FALSE"),
        ZSLMethod<&E::GetOrientation>("GetOrientation", "void", "YxVector *Dir = NODEFAULT",
                                      "YxVector *Up = NODEFAULT", "YxVector *Right = NULL",
                                      "ZM3dEntity *Ref = NULL"),
        ZSLMethod<&E::SetQuaternion>("SetQuaternion", "void", "const YxQuaternion *Quat = NODEFAULT",
                                     "ZM3dEntity *Ref = NULL", "XBOOL KeepChildren = FALSE",
                                     "BOOL KeepScale = FALSE"),
        ZSLMethod<&E::GetQuaternion>("GetQuaternion", "void", "YxQuaternion *Quat = NODEFAULT",
                                     "ZM3dEntity *Ref = NULL"),
        ZSLMethod<static_cast<VectorScale>(&E::SetScale)>("SetScale", "void",
                                                          "const YxVector *Scale = NODEFAULT",
                                                          "XBOOL KeepChildren = FALSE", "XBOOL Local = TRUE"),
        ZSLMethod<static_cast<NumbersScale>(&E::SetScale)>(
            "SetScale", "void", "float X = NODEFAULT", "float Y = NODEFAULT", "float Z = NODEFAULT",
            "XBOOL KeepChildren = FALSE", "XBOOL Local = TRUE"),
        ZSLMethod<&E::GetScale>("GetScale", "void", "YxVector *Scale = NODEFAULT", "XBOOL Local = TRUE"),
        ZSLMethod<&E::ConstructWorldMatrix>("ConstructWorldMatrix", "BOOL", "const YxVector& iPosition",
                                            "const YxVector& iScale", "const YxQuaternion& iQuat"),
        ZSLMethod<&E::ConstructWorldMatrixEx>("ConstructWorldMatrixEx", "BOOL", "const YxVector& iPosition",
                                              "const YxVector& iScale", "const YxQuaternion& iQuat",
                                              "const YxQuaternion& iShear", "float iSign"),
        ZSLMethod<&E::ConstructLocalMatrix>("ConstructLocalMatrix", "BOOL", "const YxVector& iPosition",
                                            "const YxVector& iScale", "const YxQuaternion& iQuat"),
        ZSLMethod<&E::ConstructLocalMatrixEx>("ConstructLocalMatrixEx", "BOOL", "const YxVector& iPosition",
                                              "const YxVector& iScale", "const YxQuaternion& iQuat",
                                              "const YxQuaternion& iShear", "float iSign"),
        // The flags name no value that scripts know: the default is 0.
        ZSLMethod<&E::Render>("Render", "XBOOL", "ZMRenderContext *Dev = NODEFAULT",
                              "ZMDWORD Flags = ZMRENDER_UPDATEEXTENTS"),
        ZSLMethod<&E::RayIntersection>("RayIntersection", "int", "const YxVector *Pos1 = NODEFAULT",
                                       "const YxVector *Pos2 = NODEFAULT",
                                       "YxIntersectionDesc *Desc = NODEFAULT", "ZM3dEntity *Ref = NULL",
                                       "ZM_RAYINTERSECTION iOptions = ZMRAYINTERSECTION_DEFAULT"),
        ZSLMethod<&E::GetRenderExtents>("GetRenderExtents", "void", "YxRect& rect"),
        ZSLMethod<&E::GetLastFrameMatrix>("GetLastFrameMatrix", "const YxMatrix&"),
        ZSLMethod<&E::SetLocalMatrix>("SetLocalMatrix", "void", "const YxMatrix& Mat = NODEFAULT",
                                      "XBOOL KeepChildren = FALSE"),
        ZSLMethod<&E::GetLocalMatrix>("GetLocalMatrix", "const YxMatrix&"),
        ZSLMethod<&E::SetWorldMatrix>("SetWorldMatrix", "void", "const YxMatrix& Mat = NODEFAULT",
                                      "XBOOL KeepChildren = FALSE"),
        ZSLMethod<&E::GetWorldMatrix>("GetWorldMatrix", "const YxMatrix&"),
        ZSLMethod<&E::GetInverseWorldMatrix>("GetInverseWorldMatrix", "const YxMatrix&"),
        ZSLMethod<&E::Transform>("Transform", "void", "YxVector *Dest = NODEFAULT",
                                 "const YxVector *Src = NODEFAULT", "ZM3dEntity *Ref = NULL"),
        ZSLMethod<&E::InverseTransform>("InverseTransform", "void", "YxVector *Dest = NODEFAULT",
                                        "const YxVector *Src = NODEFAULT", "ZM3dEntity *Ref = NULL"),
        ZSLMethod<&E::TransformVector>("TransformVector", "void", "YxVector *Dest = NODEFAULT",
                                       "const YxVector *Src = NODEFAULT", "ZM3dEntity *Ref = NULL"),
        ZSLMethod<&E::InverseTransformVector>("InverseTransformVector", "void", "YxVector *Dest = NODEFAULT",
                                              "const YxVector *Src = NODEFAULT", "ZM3dEntity *Ref = NULL"),
        ZSLMethod<&E::TransformMany>("TransformMany", "void", "YxVector *Dest = NODEFAULT",
                                     "const YxVector *Src = NODEFAULT", "int count = NODEFAULT",
                                     "ZM3dEntity *Ref = NULL"),
        ZSLMethod<&E::InverseTransformMany>("InverseTransformMany", "void", "YxVector *Dest = NODEFAULT",
                                            "const YxVector *Src = NODEFAULT", "int count = NODEFAULT",
                                            "ZM3dEntity *Ref = NULL"),
        ZSLMethod<&E::ChangeReferential>("ChangeReferential", "void", "ZM3dEntity *Ref = NULL"),
        ZSLMethod<&E::GetReferencePlace>("GetReferencePlace", "ZMPlace*"),
        ZSLMethod<&E::GetObjectAnimationCount>("GetObjectAnimationCount", "int"),
        ZSLMethod<&E::DestroySkin>("DestroySkin", "BOOL"),
        ZSLMethod<&E::UpdateSkin>("UpdateSkin", "BOOL"),
        ZSLMethod<&E::GetBoundingBox>("GetBoundingBox", "const YxBbox&", "XBOOL Local = FALSE"),
        ZSLMethod<&E::SetBoundingBox>("SetBoundingBox", "XBOOL", "const YxBbox *BBox = NODEFAULT",
                                      "XBOOL Local = FALSE"),
        ZSLMethod<&E::GetHierarchicalBox>("GetHierarchicalBox", "const YxBbox&", "XBOOL Local = FALSE"),
        ZSLMethod<&E::GetBaryCenter>("GetBaryCenter", "BOOL", "YxVector* oCenter"),
        ZSLMethod<&E::GetRadius>("GetRadius", "float"),
    };
    // Counts rows, not names: the five overloaded calls take two rows each, so 75 rows give 70
    // script names. Dropping one overload of a pair leaves its name in place, and this check is
    // what notices the loss while compiling.
    static_assert(std::size(kRows) == 75);
    // Both overloads of a name go in with this one call under the same class name, so the
    // registration receives them together with the rest of the table.
    ZSLRegisterMethods(*this, "ZM3dEntity", kRows);
}
