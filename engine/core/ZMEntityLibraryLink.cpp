/*
 * Forwards the core's questions about 3D entities, characters and materials to functions the
 * entities library supplies. One record pointer, set by ZMSetEntityLibraryLink, is shared by all
 * the wrappers. Each wrapper checks the link and the member it needs, and otherwise gives a
 * neutral answer or does nothing. The three transforms share one helper, whose fallback is to copy
 * the vector.
 */
#include "engine/core/ZMEntityLibraryLink.h"

#include "engine/core/ZMObject.h"
#include "foundation/math/YxVector.h"

namespace {

// Borrowed, not owned: only the address is stored, so later changes to the record are seen at
// once.
const ZMEntityLibraryLink *g_Link = nullptr;

} // namespace

void ZMSetEntityLibraryLink(const ZMEntityLibraryLink *iLink) {
    g_Link = iLink;
}

const ZMEntityLibraryLink *ZMGetEntityLibraryLink() {
    return g_Link;
}

ZMObject *ZMEntityObject(ZM3dEntity *iEntity) {
    return iEntity && g_Link && g_Link->EntityObject ? g_Link->EntityObject(iEntity) : nullptr;
}

ZM3dEntity *ZMObjectEntity(ZMObject *iObject) {
    return iObject && g_Link && g_Link->ObjectEntity ? g_Link->ObjectEntity(iObject) : nullptr;
}

BOOL ZMGetEntityPosition(ZM3dEntity *iEntity, YxVector *oPosition, ZM3dEntity *iReference) {
    // FALSE is the only sign that oPosition was not written, so callers check it before reading
    // the position.
    if (!iEntity || !g_Link || !g_Link->GetPosition)
        return FALSE;
    g_Link->GetPosition(iEntity, oPosition, iReference);
    return TRUE;
}

int ZMGetEntityChildrenCount(ZM3dEntity *iEntity) {
    return iEntity && g_Link && g_Link->GetChildrenCount ? g_Link->GetChildrenCount(iEntity) : 0;
}

ZM3dEntity *ZMGetEntityChild(ZM3dEntity *iEntity, int iPosition) {
    return iEntity && g_Link && g_Link->GetChild ? g_Link->GetChild(iEntity, iPosition) : nullptr;
}

ZMObject *ZMGetBodyPartCharacter(ZMObject *iBodyPart) {
    return iBodyPart && g_Link && g_Link->GetBodyPartCharacter ? g_Link->GetBodyPartCharacter(iBodyPart)
                                                               : nullptr;
}

void ZMProcessCharacterAnimation(ZMObject *iObject, float iDeltaTime) {
    // The class test comes last, so without an installed function no class lookup is made. The
    // test also accepts classes derived from the character class.
    if (g_Link && g_Link->ProcessCharacterAnimation && ZMIsChildClassOf(iObject, ZMCID_CHARACTER))
        g_Link->ProcessCharacterAnimation(iObject, iDeltaTime);
}

void ZMSetMaterialDiffuse(ZMMaterial *iMaterial, const YxColor &iColor) {
    if (iMaterial && g_Link && g_Link->SetMaterialDiffuse)
        g_Link->SetMaterialDiffuse(iMaterial, iColor);
}

void ZMSetMaterialTexture(ZMMaterial *iMaterial, ZMObject *iTexture) {
    if (iMaterial && g_Link && g_Link->SetMaterialTexture)
        g_Link->SetMaterialTexture(iMaterial, iTexture);
}

namespace {

// Matches the signature of the Transform, InverseTransform and TransformVector members, so that
// one helper can serve all three.
typedef void (*TransformFunction)(ZM3dEntity *, YxVector *, const YxVector *, ZM3dEntity *);

// A null function stands both for a missing link and for a member left unset. The destination is
// written either way: without an entity or a function, a source of (1, 2, 3) comes out as (1, 2,
// 3), so callers need no check of their own.
void TransformThrough(TransformFunction iFunction, ZM3dEntity *iEntity, YxVector *oDest,
                      const YxVector &iSource, ZM3dEntity *iReference) {
    if (iEntity && iFunction)
        iFunction(iEntity, oDest, &iSource, iReference);
    else
        *oDest = iSource;
}

} // namespace

void ZMEntityTransform(ZM3dEntity *iEntity, YxVector *oDest, const YxVector &iSource,
                       ZM3dEntity *iReference) {
    // The link is tested before its member is read; the helper sees only the resulting function
    // pointer, never the link.
    TransformThrough(g_Link ? g_Link->Transform : nullptr, iEntity, oDest, iSource, iReference);
}

void ZMEntityInverseTransform(ZM3dEntity *iEntity, YxVector *oDest, const YxVector &iSource,
                              ZM3dEntity *iReference) {
    TransformThrough(g_Link ? g_Link->InverseTransform : nullptr, iEntity, oDest, iSource, iReference);
}

void ZMEntityTransformVector(ZM3dEntity *iEntity, YxVector *oDest, const YxVector &iSource,
                             ZM3dEntity *iReference) {
    TransformThrough(g_Link ? g_Link->TransformVector : nullptr, iEntity, oDest, iSource, iReference);
}
