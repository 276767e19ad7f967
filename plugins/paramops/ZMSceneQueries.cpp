// Objects and collections found through the render classes. Positions come
// from compositions: one outside its list finds nothing.
#include "plugins/paramops/ZMSceneQueries.h"

#include "engine/core/ZMObjectArrays.h"
#include "plugins/paramops/ZMRenderOperands_internal.h"
#include "render/entities/ZMSprite3D.h"

namespace ZMParamOp {

namespace {

// The object the finder gives for the operand's object, 0 without one.
template <class T, class Finder> void StoreFound(ZMParameterOut *iResult, T *iObject, Finder iFinder) {
    // The finder runs only on an object that exists, so the lambdas passed in need no null check
    // of their own. An operand of the wrong class also arrives here as null.
    StoreID(iResult, iObject ? iFinder(iObject) : nullptr);
}

// The object at the position of operand 2 in the operand's object.
template <class T, class Finder>
void StoreAt(ZMParameterOut *iResult, T *iObject, ZMParameterIn *iPosition, Finder iFinder) {
    // The position is read even when there is no object. It is handed on without a range check,
    // which is left to the finder.
    int position = ReadOperand<int>(iPosition);
    // Capturing by reference is fine because StoreFound calls the lambda before this function
    // returns.
    StoreFound(iResult, iObject, [&](T *iFound) { return iFinder(iFound, position); });
}

// The output's collection, emptied, receives the count objects of the list.
template <class List> void FillCollection(XObjectArray *iOut, int iCount, List iList) {
    // Only appends; the callers empty the collection beforehand.
    for (int i = 0; i < iCount; ++i) {
        ZMObject *object = iList(i);
        // A missing object is stored as 0 instead of being skipped, so entry i of the collection
        // still matches index i of the source list.
        iOut->PushBack(object ? object->GetID() : ZM_ID(0));
    }
}

// The portals of the place, those leading to the other place when asked.
void StorePortals(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                  ZMParameterIn *iOperand2, bool iToOther) {
    XObjectArray *out = OutputCollection(iResult);
    if (!out)
        return;
    // Emptied before the place is looked up, so a missing place gives an empty list and not the
    // entries of an earlier call.
    out->Resize(0);
    ZMPlace *place = ReadObjectOf<ZMPlace>(iContext, iOperand1, ZMCID_PLACE);
    // Operand 2 is touched only when a destination was asked for, which is why PlaceGetPortals can
    // pass null for it.
    ZMPlace *other = iToOther ? ReadObjectOf<ZMPlace>(iContext, iOperand2, ZMCID_PLACE) : nullptr;
    // The test of place in the loop condition replaces a separate null check: without a place the
    // loop does not run at all.
    for (int i = 0; place && i < place->GetPortalCount(); ++i) {
        // Reset on each turn, so a link without a portal cannot inherit the one found before it.
        ZM3dEntity *portal = nullptr;
        ZMPlace *neighbour = place->GetPortal(i, &portal);
        // Links without a portal object are left out. Several portals to the same place are all
        // kept: with neighbours A, B, A and a request for A, two IDs are stored.
        if (portal && (!iToOther || neighbour == other))
            out->PushBack(portal->GetID());
    }
}

} // namespace

void CurveGetCurvePoint(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                        ZMParameterIn *iOperand2) {
    StoreAt(iResult, ReadObjectOf<ZMCurve>(iContext, iOperand1, ZMCID_CURVE), iOperand2,
            [](ZMCurve *iCurve, int iPosition) { return iCurve->GetControlPoint(iPosition); });
}

void EntityGetReferentialPlace(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                               ZMParameterIn *) {
    StoreFound(iResult, Entity3D(iContext, iOperand1),
               [](ZM3dEntity *iEntity) { return iEntity->GetReferencePlace(); });
}

void MaterialGetTexture(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                        ZMParameterIn *) {
    // Only the texture at index 0 is asked for.
    StoreFound(iResult, Material(iContext, iOperand1),
               [](ZMMaterial *iMaterial) { return iMaterial->GetTexture(0); });
}

void MeshGetFaceMaterial(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                         ZMParameterIn *iOperand2) {
    StoreAt(iResult, Mesh(iContext, iOperand1), iOperand2, [](ZMMesh *iMesh, int iFace) {
        // The range is checked here, before the mesh is asked. With 12 faces, positions 0 to 11
        // are accepted, while -1 and 12 give null and so an ID of 0.
        return iFace >= 0 && iFace < iMesh->GetFaceCount() ? iMesh->GetFaceMaterial(iFace) : nullptr;
    });
}

void MeshGetMaterial(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                     ZMParameterIn *iOperand2) {
    StoreAt(iResult, Mesh(iContext, iOperand1), iOperand2, [](ZMMesh *iMesh, int iPosition) {
        // The same check against the number of materials. Positions here match the entries that
        // MeshGetMaterialList stores.
        return iPosition >= 0 && iPosition < iMesh->GetMaterialCount() ? iMesh->GetMaterial(iPosition)
                                                                       : nullptr;
    });
}

void Entity2DGetMaterial(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                         ZMParameterIn *) {
    StoreFound(iResult, Entity2D(iContext, iOperand1),
               [](ZM2dEntity *iEntity) { return iEntity->GetMaterial(); });
}

void Sprite3DGetMaterial(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                         ZMParameterIn *) {
    StoreFound(iResult, ReadObjectOf<ZMSprite3D>(iContext, iOperand1, ZMCID_SPRITE3D),
               [](ZMSprite3D *iSprite) { return iSprite->GetMaterial(); });
}

void EntityGetAnimationByName(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                              ZMParameterIn *iOperand2) {
    ZM3dEntity *entity = Entity3D(iContext, iOperand1);
    // The name is read whether or not there is an entity.
    const char *name = ReadText(iOperand2);
    for (int i = 0; entity && i < entity->GetObjectAnimationCount(); ++i) {
        // The search runs in list order and stops at the first match, so among animations of the
        // same name the one with the lowest index wins. When none matches, the loop ends and
        // nothing is written to the result, unlike EntityGetAnimationAt, which stores 0.
        if (NameMatches(entity->GetObjectAnimation(i), name)) {
            StoreID(iResult, entity->GetObjectAnimation(i));
            return;
        }
    }
}

void EntityGetAnimationAt(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                          ZMParameterIn *iOperand2) {
    StoreAt(iResult, Entity3D(iContext, iOperand1), iOperand2,
            [](ZM3dEntity *iEntity, int iPosition) { return iEntity->GetObjectAnimation(iPosition); });
}

void EntityGetAnimationCount(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                             ZMParameterIn *) {
    ZM3dEntity *entity = Entity3D(iContext, iOperand1);
    // The count is written in either case: an operand that is not a 3D entity gives 0.
    WriteResult(iResult, entity ? entity->GetObjectAnimationCount() : 0);
}

void CameraGetTarget(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                     ZMParameterIn *) {
    // The class test makes this work for cameras and classes derived from them; for another object
    // the result is 0.
    StoreFound(iResult, ReadObjectOf<ZMCamera>(iContext, iOperand1, ZMCID_CAMERA),
               [](ZMCamera *iCamera) { return iCamera->GetTarget(); });
}

void LightGetTarget(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    StoreFound(iResult, ReadObjectOf<ZMLight>(iContext, iOperand1, ZMCID_LIGHT),
               [](ZMLight *iLight) { return iLight->GetTarget(); });
}

void EntityGetParent(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                     ZMParameterIn *) {
    StoreFound(iResult, Entity3D(iContext, iOperand1),
               [](ZM3dEntity *iEntity) { return iEntity->GetParent(); });
}

void Entity2DGetParent(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                       ZMParameterIn *) {
    StoreFound(iResult, Entity2D(iContext, iOperand1),
               [](ZM2dEntity *iEntity) { return iEntity->GetParent(); });
}

void EntityGetCurrentMesh(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                          ZMParameterIn *) {
    // Asks for the mesh in use now, while EntityGetMesh picks one from the entity's list by
    // position.
    StoreFound(iResult, Entity3D(iContext, iOperand1),
               [](ZM3dEntity *iEntity) { return iEntity->GetCurrentMesh(); });
}

void EntityGetMesh(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                   ZMParameterIn *iOperand2) {
    StoreAt(iResult, Entity3D(iContext, iOperand1), iOperand2,
            [](ZM3dEntity *iEntity, int iPosition) { return iEntity->GetMesh(iPosition); });
}

// Emptied before the entity is looked at.
void EntityGetMeshList(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                       ZMParameterIn *) {
    // The output comes first: without a collection to fill, the entity is not even looked up.
    XObjectArray *out = OutputCollection(iResult);
    if (!out)
        return;
    out->Resize(0);
    if (ZM3dEntity *entity = Entity3D(iContext, iOperand1))
        FillCollection(out, entity->GetMeshCount(), [entity](int i) { return entity->GetMesh(i); });
}

void EntityGetChildren(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                       ZMParameterIn *) {
    XObjectArray *out = OutputCollection(iResult);
    if (!out)
        return;
    // Clearing comes before the lookup, so an operand that is not a 3D entity gives an empty list.
    // The loop does not descend: it stores what GetChild gives for each index and no more.
    out->Resize(0);
    if (ZM3dEntity *entity = Entity3D(iContext, iOperand1))
        FillCollection(out, entity->GetChildrenCount(), [entity](int i) { return entity->GetChild(i); });
}

// The output's storage is freed first; without a mesh it is left alone.
void MeshGetMaterialList(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                         ZMParameterIn *) {
    // The mesh is looked up before the output is touched, the reverse of EntityGetMeshList.
    // Emptying first would lose the old contents when there is no mesh.
    ZMMesh *mesh = Mesh(iContext, iOperand1);
    XObjectArray *out = OutputCollection(iResult);
    if (!mesh || !out)
        return;
    out->Clear();
    // A material slot without a material becomes a 0 entry, so the list has as many entries as the
    // mesh has slots.
    FillCollection(out, mesh->GetMaterialCount(), [mesh](int i) { return mesh->GetMaterial(i); });
}

// A missing other place matches the links whose other side is missing.
void PlaceGetPortalsTo(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                       ZMParameterIn *iOperand2) {
    // The flag turns on the comparison with operand 2. If that operand is missing, the comparison
    // is made with null.
    StorePortals(iContext, iResult, iOperand1, iOperand2, true);
}

void PlaceGetPortals(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                     ZMParameterIn *) {
    // With the flag off, every portal of the place is stored, wherever it leads.
    StorePortals(iContext, iResult, iOperand1, nullptr, false);
}

} // namespace ZMParamOp
