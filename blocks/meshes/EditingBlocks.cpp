// The blocks that edit meshes one operation at a time: an entity's meshes,
// a mesh's winding and counts, a patch mesh's steps, an entity's frame,
// and single faces and vertices.

#include "blocks/meshes/Editing_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "foundation/math/YxColor.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"
#include "render/meshes/ZMPatchMesh.h"

#include <cmath>

namespace Meshes {
namespace {

constexpr const char *kBasic = "Mesh Modifications/Basic";
constexpr const char *kLocalDeformation = "Mesh Modifications/Local Deformation";
constexpr const char *kMultiMesh = "Mesh Modifications/Multi Mesh";
// MakeEditingPrototype passes the same flags for every block in the table below, so a change here
// reaches them all.
constexpr ZMDWORD kEditingFlags = 0x00040000;

// One constant of this type describes a whole block. DeclareEditing takes the name, GUID, texts
// and class from it, and MakeEditingPrototype takes the name, parameters and function.
struct EditingBlock {
    const char *name;
    ZMGUID guid;
    const char *description;
    const char *category;
    // This must agree with how the function finds its target: ZMCID_3DOBJECT goes with
    // PassOnToEntity, ZMCID_MESH with PassOnToMesh.
    ZM_CLASSID compatibleClass;
    // When true, DeclareEditing replaces the author that DeclareBlock left in the declaration with
    // the zero GUID.
    bool zeroAuthor;
    // The order counts, because the functions read their inputs by position: the first entry is
    // input 0. Moving an entry means changing the indices in the function too.
    std::vector<ParameterDescription> parameters;
    ZMBEHAVIORFCT function;
};

// Every editing block has the same shape, one "In" and one "Out", so only the parameters and the
// function come from the description.
ZMERROR MakeEditingPrototype(const EditingBlock &iBlock, ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({iBlock.name, {"In"}, {"Out"}, iBlock.parameters, kEditingFlags, iBlock.function},
                         oPrototype);
}

// The creation function is a separate argument because it differs for each block and is made by
// the template further down, not stored in the description.
ZMObjectDeclaration *DeclareEditing(const EditingBlock &iBlock, ZMPROTOTYPECREATIONFCT iCreate) {
    ZMObjectDeclaration *declaration = DeclareBlock(
        {iBlock.name, iBlock.guid, iBlock.description, iBlock.category, iBlock.compatibleClass, iCreate});
    if (iBlock.zeroAuthor)
        declaration->SetAuthorGuid(ZMGUID(0, 0));
    return declaration;
}

// "In" off and "Out" on before anything else, as every editing block does.
ZM3dEntity *PassOnToEntity(ZMBehavior *iBlock) {
    // The outputs are set before the target is looked up, so the flow goes on through "Out" even
    // when the caller then returns ZMBR_TARGETERROR.
    PassOn(iBlock);
    return TargetEntity(iBlock);
}

// The target is cast to a mesh directly, with no detour through an entity's current mesh; a null
// result makes the callers return ZMBR_TARGETERROR.
ZMMesh *PassOnToMesh(ZMBehavior *iBlock) {
    PassOn(iBlock);
    return ZMMesh::Cast(iBlock->GetTarget());
}

ZMMesh *InputMesh(ZMBehavior *iBlock, int iPosition) {
    return ZMMesh::Cast(iBlock->GetInputParameterObject(iPosition));
}

int SelectMesh(const ZMBehaviorContext &iContext) {
    ZM3dEntity *entity = PassOnToEntity(iContext.Behavior);
    if (!entity)
        return ZMBR_TARGETERROR;
    // The second input decides whether a mesh the entity does not yet have is added as well; its
    // fallback TRUE repeats the default in kSelectMesh.
    entity->SetCurrentMesh(InputMesh(iContext.Behavior, 0), ReadInput<BOOL>(iContext.Behavior, 1, TRUE));
    return ZMBR_OK;
}

int RemoveMesh(const ZMBehaviorContext &iContext) {
    ZM3dEntity *entity = PassOnToEntity(iContext.Behavior);
    if (!entity)
        return ZMBR_TARGETERROR;
    // Only the link between entity and mesh is asked to go; the mesh object itself is not
    // destroyed here.
    entity->RemoveMesh(InputMesh(iContext.Behavior, 0));
    return ZMBR_OK;
}

int AddMesh(const ZMBehaviorContext &iContext) {
    ZM3dEntity *entity = PassOnToEntity(iContext.Behavior);
    if (!entity)
        return ZMBR_TARGETERROR;
    // The mesh is added without a call to SetCurrentMesh; choosing the mesh that represents the
    // entity is the work of SelectMesh.
    entity->AddMesh(InputMesh(iContext.Behavior, 0));
    return ZMBR_OK;
}

int InvertWinding(const ZMBehaviorContext &iContext) {
    ZMMesh *mesh = PassOnToMesh(iContext.Behavior);
    if (!mesh)
        return ZMBR_TARGETERROR;
    mesh->InverseWinding();
    return ZMBR_OK;
}

int ChangeReferential(const ZMBehaviorContext &iContext) {
    ZM3dEntity *entity = PassOnToEntity(iContext.Behavior);
    if (!entity)
        return ZMBR_TARGETERROR;
    // Input 0 is the entity whose frame is to be matched, while the block's target is the one that
    // changes.
    entity->ChangeReferential(InputEntity(iContext.Behavior, 0));
    return ZMBR_OK;
}

int SetFaceCount(const ZMBehaviorContext &iContext) {
    ZMMesh *mesh = PassOnToMesh(iContext.Behavior);
    if (!mesh)
        return ZMBR_TARGETERROR;
    // The fallback 100 repeats the default text in kSetFaceCount, so the two should be changed
    // together.
    mesh->SetFaceCount(ReadInput(iContext.Behavior, 0, 100));
    return ZMBR_OK;
}

int SetVertexCount(const ZMBehaviorContext &iContext) {
    ZMMesh *mesh = PassOnToMesh(iContext.Behavior);
    if (!mesh)
        return ZMBR_TARGETERROR;
    // As with the face count, the fallback 100 and the default in kSetVertexCount belong together.
    mesh->SetVertexCount(ReadInput(iContext.Behavior, 0, 100));
    return ZMBR_OK;
}

int SetPatchMeshSteps(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMObject *target = block->GetTarget();
    // The block may sit on a patch mesh or on a 3D object. In the second case the target is an
    // entity, and the mesh to change is its current one.
    if (block->GetCompatibleClassID() == ZMCID_3DOBJECT) {
        ZM3dEntity *entity = TargetEntity(block);
        target = entity ? entity->GetCurrentMesh() : nullptr;
    }
    PassOn(block);
    // Unlike the other blocks, this one returns ZMBR_OK without a patch mesh as well: another kind
    // of mesh, or an entity without one, is simply left alone.
    if (ZMPatchMesh *patch = ZMPatchMesh::Cast(target))
        patch->SetIterationCount(ReadInput(block, 0, 1));
    return ZMBR_OK;
}

// A component converts to an index when it is a number an int holds.
bool ToIndex(float iValue, int &oIndex) {
    // Converting a float outside the range of int is undefined in C++, so the limit is the largest
    // float below 2^31. The test is written as a negated "less than" because comparisons with NaN
    // are false, which makes NaN fail here too.
    if (!(std::fabs(iValue) < 2147483520.0f))
        return false;
    // The conversion cuts towards zero, so 2.9 gives 2 and -0.5 gives 0. Negative values pass;
    // this checks the range of int, not that of a mesh.
    oIndex = int(iValue);
    return true;
}

// The material and the corners are applied independently: an input that cannot be read leaves that
// property of the face as it was.
int SetFaceProperties(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMMesh *mesh = PassOnToMesh(block);
    if (!mesh)
        return ZMBR_TARGETERROR;
    const int face = ReadInput(block, 0, 0);
    ZM_ID material = 0;
    // The parameter yields an object ID, not a pointer, so the material is looked up in the
    // context and then cast.
    if (block->GetInputParameterValue(1, &material) == ZMERR_OK)
        mesh->SetFaceMaterial(face, ZMMaterial::Cast(iContext.Context->GetObject(material)));
    YxVector corners;
    int a, b, c;
    // The three indices travel as the floats of one vector: the default "0,1,2" becomes a = 0, b =
    // 1, c = 2. ToIndex leaves its output unset on failure, and the chained tests make sure a, b
    // and c are used only when all three were set.
    if (block->GetInputParameterValue(2, &corners) == ZMERR_OK && ToIndex(corners.x, a) &&
        ToIndex(corners.y, b) && ToIndex(corners.z, c)) {
        mesh->SetFaceVertexIndex(face, a, b, c);
        // This follows the new corners, since the mesh must hear of them after they are stored; a
        // change of material alone does not get here.
        mesh->ModifierVertexMove(FALSE, TRUE);
    }
    return ZMBR_OK;
}

// Each property is written only when its input can be read, so one vertex can be changed in part.
// The inputs are numbered as in kSetVertexProperties.
int SetVertexProperties(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMMesh *mesh = PassOnToMesh(block);
    if (!mesh)
        return ZMBR_TARGETERROR;
    const int vertex = ReadInput(block, 0, 0);
    YxVector vector;
    if (block->GetInputParameterValue(1, &vector) == ZMERR_OK)
        mesh->SetVertexPosition(vertex, &vector);
    YxColor color;
    // The lit mode decides which inputs count. A prelit mesh takes the two colors and ignores the
    // normal; any other mesh takes the normal from input 2 and ignores inputs 3 and 4.
    if (mesh->GetLitMode() == YX_PRELITMESH) {
        if (block->GetInputParameterValue(3, &color) == ZMERR_OK)
            mesh->SetVertexColor(vertex, color.GetRGBA());
        if (block->GetInputParameterValue(4, &color) == ZMERR_OK)
            mesh->SetVertexSpecularColor(vertex, color.GetRGBA());
    } else if (block->GetInputParameterValue(2, &vector) == ZMERR_OK) {
        mesh->SetVertexNormal(vertex, &vector);
    }
    Yx2DVector uv;
    // The channel in input 6 matters only together with a readable UV; its fallback -1 is the
    // declared default and is handed on unchanged.
    if (block->GetInputParameterValue(5, &uv) == ZMERR_OK)
        mesh->SetVertexTextureCoordinates(vertex, uv.x, uv.y, ReadInput(block, 6, -1));
    return ZMBR_OK;
}

const EditingBlock kSelectMesh{"Select Mesh",
                               ZMGUID(0x43890176, 0x58b2244e),
                               "Selects which mesh should be used to represent the 3D entity.",
                               kMultiMesh,
                               ZMCID_3DOBJECT,
                               false,
                               {{kInput, "Mesh", GUID_MESH}, {kInput, "Add If Missing", GUID_BOOL, "TRUE"}},
                               SelectMesh};
const EditingBlock kRemoveMesh{"Remove Mesh",
                               ZMGUID(0x0002145e, 0x6e1b2592),
                               "Removes a mesh from the selected 3d Entity.",
                               kMultiMesh,
                               ZMCID_3DOBJECT,
                               false,
                               {{kInput, "Mesh", GUID_MESH}},
                               RemoveMesh};
const EditingBlock kAddMesh{"Add Mesh",
                            ZMGUID(0x7a1d593e, 0x12c5648d),
                            "Adds a mesh to the selected 3d Entity.",
                            kMultiMesh,
                            ZMCID_3DOBJECT,
                            false,
                            {{kInput, "Mesh", GUID_MESH}},
                            AddMesh};
const EditingBlock kInvertWinding{"Invert Winding",
                                  ZMGUID(0x31ce61cd, 0x69a44beb),
                                  "Inverse the orientation of the faces of a mesh.",
                                  kLocalDeformation,
                                  ZMCID_MESH,
                                  true,
                                  {},
                                  InvertWinding};
const EditingBlock kChangeReferential{
    "Change Referential",
    ZMGUID(0x5f6428f2, 0x04e55c7a),
    "Change the referential of a specified object, with another object referential.",
    kLocalDeformation,
    ZMCID_3DOBJECT,
    true,
    {{kInput, "Referential to match", GUID_3DENTITY}},
    ChangeReferential};
// The declared class is the patch mesh, yet SetPatchMeshSteps also serves a block whose compatible
// class is ZMCID_3DOBJECT.
const EditingBlock kSetPatchMeshSteps{"Set PatchMesh Steps",
                                      ZMGUID(0x50c12830, 0x18033a52),
                                      "Sets number of steps used to render a PatchMesh.",
                                      "Mesh Modifications/Deformation",
                                      ZMCID_PATCHMESH,
                                      false,
                                      {{kInput, "Steps", GUID_INT, "1"}},
                                      SetPatchMeshSteps};
const EditingBlock kSetFaceCount{"Set Face Count",
                                 ZMGUID(0x15a14196, 0x69530840),
                                 "Set the number of faces of a mesh.",
                                 kBasic,
                                 ZMCID_MESH,
                                 true,
                                 {{kInput, "Face Count", GUID_INT, "100"}},
                                 SetFaceCount};
const EditingBlock kSetVertexCount{"Set Vertex Count",
                                   ZMGUID(0x4bf4352e, 0x6c786db2),
                                   "Set the number of Vertexs of a mesh.",
                                   kBasic,
                                   ZMCID_MESH,
                                   true,
                                   {{kInput, "Vertex Count", GUID_INT, "100"}},
                                   SetVertexCount};
// The corner indices use a vector parameter, which carries all three in one input;
// SetFaceProperties turns them back into integers.
const EditingBlock kSetFaceProperties{"Set Face Properties",
                                      ZMGUID(0x1d8e2716, 0x64f47239),
                                      "Set the properties of a Face.",
                                      kBasic,
                                      ZMCID_MESH,
                                      true,
                                      {{kInput, "Face Index", GUID_INT},
                                       {kInput, "Face Material", GUID_MATERIAL},
                                       {kInput, "Face Vertex Indices", GUID_VECTOR, "0,1,2"}},
                                      SetFaceProperties};
// Normal and colors are both offered although one call uses only one of the two kinds, depending
// on the mesh's lit mode.
const EditingBlock kSetVertexProperties{"Set Vertex Properties",
                                        ZMGUID(0x696353b2, 0x40667087),
                                        "Set the properties of a vertex.",
                                        kBasic,
                                        ZMCID_MESH,
                                        true,
                                        {{kInput, "Vertex Index", GUID_INT},
                                         {kInput, "Vertex Position", GUID_VECTOR},
                                         {kInput, "Vertex Normal", GUID_VECTOR},
                                         {kInput, "Vertex Color", GUID_COLOR, "128,128,128,255"},
                                         {kInput, "Vertex Specular Color", GUID_COLOR, "0,0,0,0"},
                                         {kInput, "Vertex UV", GUID_2DVECTOR},
                                         {kInput, "UV Channel", GUID_INT, "-1"}},
                                        SetVertexProperties};

// A creation function receives nothing but the output pointer, so it cannot be told at run time
// which block to build. Taking the description as a template argument gives each block its own
// plain function.
template <const EditingBlock &B> ZMERROR CreateEditingPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeEditingPrototype(B, oPrototype);
}

// Naming the description once here binds the declaration and its creation function to the same
// block, so they cannot be mixed up.
template <const EditingBlock &B> ZMObjectDeclaration *EditingDeclaration() {
    return DeclareEditing(B, CreateEditingPrototype<B>);
}

} // namespace

// These functions are the way into the descriptions above, which are local to the unnamed
// namespace. A new block needs its constant, a function like these and a line in the header.
ZMObjectDeclaration *SetVertexPropertiesDeclaration() {
    return EditingDeclaration<kSetVertexProperties>();
}
ZMObjectDeclaration *SetFacePropertiesDeclaration() {
    return EditingDeclaration<kSetFaceProperties>();
}
ZMObjectDeclaration *SetVertexCountDeclaration() {
    return EditingDeclaration<kSetVertexCount>();
}
ZMObjectDeclaration *SetFaceCountDeclaration() {
    return EditingDeclaration<kSetFaceCount>();
}
ZMObjectDeclaration *SetPatchMeshStepsDeclaration() {
    return EditingDeclaration<kSetPatchMeshSteps>();
}
ZMObjectDeclaration *ChangeReferentialDeclaration() {
    return EditingDeclaration<kChangeReferential>();
}
ZMObjectDeclaration *InvertWindingDeclaration() {
    return EditingDeclaration<kInvertWinding>();
}
ZMObjectDeclaration *AddMeshDeclaration() {
    return EditingDeclaration<kAddMesh>();
}
ZMObjectDeclaration *RemoveMeshDeclaration() {
    return EditingDeclaration<kRemoveMesh>();
}
ZMObjectDeclaration *SelectMeshDeclaration() {
    return EditingDeclaration<kSelectMesh>();
}

} // namespace Meshes
