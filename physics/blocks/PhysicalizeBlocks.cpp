// "Physicalize", which makes its target a body of the physics world from
// its meshes or as a ball, with the callback that keeps its mesh inputs in
// step with its settings, and "UnPhysicalize".

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "physics/blocks/PhysicsLibrary.h"
#include "physics/blocks/Physics_internal.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <cstdio>
#include <string>
#include <vector>

namespace Physics {

namespace {

constexpr ZMGUID kPhysicalizeGuid(0x210657D4, 0x52BE1084);
constexpr ZMGUID kUnPhysicalizeGuid(0x342E1060, 0x589765A3);

// "Physicallize Options" bits, and the mark of a block just created.
constexpr ZMDWORD kUseBall = 1;
// With this bit the shift input is not read and PhysicalizeEntity gets a null shift.
constexpr ZMDWORD kAutoMassCenter = 2;
constexpr ZMDWORD kRebuildSurface = 4;
// Reaches the manager only as the sign of the concave count, see PhysicalizeFunction.
constexpr ZMDWORD kUseConvexHull = 8;
// Shares the options setting with the user's bits, so it is set and cleared by mask and must not
// overlap them.
constexpr ZMDWORD kJustCreated = 0x80;
// 2 | 8 = 10, the fallback wherever the options setting is read.
constexpr ZMDWORD kDefaultOptions = kAutoMassCenter | kUseConvexHull;

// Settings, and the positions of the inputs the callback manages.
constexpr int kConvexCount = 0;
constexpr int kConcaveCount = 1;
constexpr int kOptions = 2;
// Input positions follow the order of the rows in CreatePhysicalizePrototype: ten inputs, 0 to 9,
// come before the surface name. A row added or moved there must be followed here and in
// ReadPhysicalizeInputs.
constexpr int kSurfaceName = 10;
constexpr int kFirstMesh = 11;

// What "Physicalize" reads of its inputs and settings.
struct PhysicalizeInputs {
    BOOL fixed, startFrozen, enableCollision;
    float friction, elasticity, mass, linearDamping, rotationalDamping;
    // A copy of the text, because PhysicalizeEntity is given a writable pointer to it.
    std::string group;
    // Keeps an absent group apart from one that was read, so that an absent one is passed on as
    // null.
    bool hasGroup;
    ZMDWORD options;
    YxVector shift;
    // Borrowed from ReadText and not copied; it is used within the same run of the block.
    const char *surfaceName;
    std::vector<ZMMesh *> convex, concave;
    float ballRadius;
};

// A count the settings give, within what the block can hold.
int MeshCount(ZMBehavior *iBlock, int iSetting, int iFallback, int iRoom) {
    // A negative setting gives 0 and one above the room gives the room: 5 asked with room for 3
    // gives 3. The room itself is raised to 0 first, since clamp needs its low bound no higher
    // than its high one.
    const int count = ReadSetting(iBlock, iSetting, GUID_INT, iFallback);
    return std::clamp(count, 0, std::max(iRoom, 0));
}

// The fallbacks are not the prototype's defaults: friction falls back to 0.4 here while a new
// block starts with 0.7, and elasticity to 0.5 against 0.4.
PhysicalizeInputs ReadPhysicalizeInputs(ZMBehavior *iBlock) {
    PhysicalizeInputs in;
    in.fixed = ReadPin<BOOL>(iBlock, 0, GUID_BOOL, FALSE);
    in.friction = ReadPin(iBlock, 1, GUID_FLOAT, 0.4f);
    in.elasticity = ReadPin(iBlock, 2, GUID_FLOAT, 0.5f);
    in.mass = ReadPin(iBlock, 3, GUID_FLOAT, 1.0f);
    const char *group = ReadText(iBlock, 4);
    in.hasGroup = group != nullptr;
    in.group = group ? group : "";
    in.startFrozen = ReadPin<BOOL>(iBlock, 5, GUID_BOOL, FALSE);
    in.enableCollision = ReadPin<BOOL>(iBlock, 6, GUID_BOOL, TRUE);
    in.options = ReadSetting<ZMDWORD>(iBlock, kOptions, GUID_INT, kDefaultOptions);
    in.shift = YxVector(0, 0, 0);
    if (!(in.options & kAutoMassCenter))
        in.shift = ReadPin(iBlock, 7, GUID_VECTOR, in.shift);
    in.linearDamping = ReadPin(iBlock, 8, GUID_FLOAT, 0.1f);
    in.rotationalDamping = ReadPin(iBlock, 9, GUID_FLOAT, 0.1f);
    in.surfaceName = ReadText(iBlock, kSurfaceName);
    // The counts come from the composition: never more meshes than inputs.
    const int room = iBlock->GetInputParameterCount() - kFirstMesh;
    // Convex meshes are served first and concave ones get what is left. With 14 inputs the room is
    // 3; settings of 2 convex and 4 concave then give 2 and 1, read from inputs 11 and 12, and
    // from 13.
    const int convex = MeshCount(iBlock, kConvexCount, 1, room);
    const int concave = MeshCount(iBlock, kConcaveCount, 0, room - convex);
    for (int i = 0; i < convex; ++i)
        in.convex.push_back(ReadMesh(iBlock, kFirstMesh + i));
    for (int i = 0; i < concave; ++i)
        in.concave.push_back(ReadMesh(iBlock, kFirstMesh + convex + i));
    in.ballRadius = 1.0f;
    if (in.options & kUseBall) {
        // The radius sits right after the last mesh, at input 12 for one convex mesh and no
        // concave one. Zero or a negative radius becomes 1.
        in.ballRadius = ReadPin(iBlock, kFirstMesh + convex + concave, GUID_FLOAT, 1.0f);
        if (in.ballRadius <= 0)
            in.ballRadius = 1.0f;
    }
    return in;
}

// Reads the pins, hands everything to the manager and fires "Out" only when a record comes back. A
// missing target or manager ends the run before any pin is read.
int PhysicalizeFunction(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    ZM3dEntity *entity = TargetEntity(block);
    PhysicsManager *manager = Manager(block->GetContext());
    if (!entity || !manager)
        return ZMBR_TARGETERROR;
    PhysicalizeInputs in = ReadPhysicalizeInputs(block);
    // The sign carries the convex hull option: two concave meshes go as -2 with it and as 2
    // without. The cast comes before the minus because size() is unsigned. With no concave mesh
    // the count is 0 either way.
    const int concaveCount = in.options & kUseConvexHull ? -int(in.concave.size()) : int(in.concave.size());
    auto material = std::make_unique<kit::Material>();
    material->friction = double(in.friction);
    material->elasticity = double(in.elasticity);
    // The mesh arrays, the group and the shift point into the local inputs, which end with this
    // function, so these pointers are good only during the call. The material's ownership moves to
    // the manager. One damping pin fills all three rotational arguments.
    PhysicsObject *record = manager->PhysicalizeEntity(
        entity, int(in.convex.size()), in.convex.data(), (in.options & kUseBall) != 0, concaveCount,
        in.concave.data(), in.ballRadius, in.surfaceName ? in.surfaceName : "",
        in.options & kAutoMassCenter ? nullptr : &in.shift, in.fixed, std::move(material), in.mass,
        in.hasGroup ? in.group.data() : nullptr, in.startFrozen, in.enableCollision, in.linearDamping,
        in.rotationalDamping, in.rotationalDamping, in.rotationalDamping, 1, 1, 1,
        (in.options & kRebuildSurface) != 0);
    // The block reports the failure on the console and leaves "Out" silent, so the graph after it
    // does not run as if a body existed.
    if (!record) {
        block->GetContext()->OutputToConsoleExBeep("Can't Physicallize \"%s\", try to use another topology",
                                                   entity->GetName() ? entity->GetName() : "");
        return ZMBR_GENERICERROR;
    }
    block->ActivateOutput(0);
    return ZMBR_OK;
}

// Fills the empty mesh source with the owner's current mesh and the surface
// name source with that mesh's "%s_Surface".
void FillFromCurrentMesh(ZMBehavior *iBlock, ZM3dEntity *iOwner) {
    // Without a current mesh neither source is touched.
    ZMMesh *mesh = iOwner->GetCurrentMesh();
    if (!mesh)
        return;
    ZMContext *context = iBlock->GetContext();
    if (ZMParameterIn *input = iBlock->GetInputParameter(kFirstMesh); IsOfType(context, input, GUID_MESH)) {
        ZMParameter *source = input->GetRealSource();
        // Only a source that names no object yet is filled, so a mesh already chosen survives.
        // What is stored is the mesh's ID, not its pointer.
        if (IsOfType(context, source, GUID_MESH) && !source->GetValueObject()) {
            const ZM_ID id = mesh->GetID();
            source->SetValue(&id, sizeof(id));
        }
    }
    ZMParameterIn *name = iBlock->GetInputParameter(kSurfaceName);
    ZMParameter *source = name ? name->GetRealSource() : nullptr;
    // No such test here: a string source is overwritten each time, even when it already holds a
    // name.
    if (IsOfType(context, source, GUID_STRING)) {
        XString text;
        source->SetStringValue(MakeSurfaceName(iOwner, text));
    }
}

// The input at the position made a named input of the type, created when missing.
void ShapeInput(ZMBehavior *iBlock, int iPosition, const char *iName, ZMGUID iType) {
    // A missing input is created at the end of the list, not at the given position, so callers
    // must go through the positions upward without gaps.
    ZMParameterIn *input = iBlock->GetInputParameter(iPosition);
    if (!input) {
        iBlock->CreateInputParameter(iName, iType);
        return;
    }
    // An existing input is kept and only retyped and renamed. A former "Ball Radius" can so become
    // a mesh input when the counts grow.
    input->SetGUID(iType, TRUE);
    input->SetName(iName);
}

// Lays the inputs out in the order ReadPhysicalizeInputs expects. With 2 convex, 1 concave and the
// ball, inputs 11 to 14 become "Convex 1", "Convex 2", "Concave 1" and "Ball Radius". The counts
// have no upper limit here, as the inputs are created to match.
void ShapeMeshInputs(ZMBehavior *iBlock) {
    const int convex = std::max(ReadSetting(iBlock, kConvexCount, GUID_INT, 1), 0);
    const int concave = std::max(ReadSetting(iBlock, kConcaveCount, GUID_INT, 0), 0);
    const ZMDWORD options = ReadSetting<ZMDWORD>(iBlock, kOptions, GUID_INT, kDefaultOptions);
    int position = kFirstMesh;
    char name[32];
    for (int i = 1; i <= convex; ++i) {
        std::snprintf(name, sizeof(name), "Convex %d", i);
        ShapeInput(iBlock, position++, name, GUID_MESH);
    }
    for (int i = 1; i <= concave; ++i) {
        std::snprintf(name, sizeof(name), "Concave %d", i);
        ShapeInput(iBlock, position++, name, GUID_MESH);
    }
    if (options & kUseBall)
        ShapeInput(iBlock, position++, "Ball Radius", GUID_FLOAT);
    // Drops what the new settings no longer cover, from the end, so the inputs kept do not move.
    // Taking an input off the block does not end it here; it is destroyed in a separate call.
    while (iBlock->GetInputParameterCount() > position)
        iBlock->GetContext()->DestroyObject(
            iBlock->RemoveInputParameter(iBlock->GetInputParameterCount() - 1));
}

// CREATE marks the options, the first ATTACH clears the mark and fills nothing, and later attaches
// fill from the owner. Options of 10 go to 0x8A and back to 10.
int PhysicalizeCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Holds for every message: a block without an owner gets neither the mark nor its inputs
    // shaped.
    if (!block || !block->GetOwner())
        return ZMBR_TARGETERROR;
    const ZMDWORD options = ReadSetting<ZMDWORD>(block, kOptions, GUID_INT, kDefaultOptions);
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_CREATE:
        if (IsOfType(block->GetContext(), block->GetLocalParameter(kOptions), GUID_INT))
            WriteLocal(block, kOptions, options | kJustCreated);
        break;
    case ZMBEHAVIOR_CALLBACK_ATTACH:
        if (options & kJustCreated) {
            WriteLocal(block, kOptions, options & ~kJustCreated);
            break;
        }
        // The owner may be of another class when the block has a separate target, and the cast
        // needs a 3D object.
        if (ZMIsChildClassOf(block->GetOwner(), ZMCID_3DOBJECT))
            FillFromCurrentMesh(block, static_cast<ZM3dEntity *>(block->GetOwner()));
        break;
    case ZMBEHAVIOR_CALLBACK_SETTINGSEDITED:
        ShapeMeshInputs(block);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

// Inputs and settings are counted separately, so "Convex" is input 11 while "Convex Count" is
// setting 0. One mesh input is declared to match the default counts of 1 and 0; ShapeMeshInputs
// adds the others.
ZMERROR CreatePhysicalizePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePhysicsPrototype({"Physicalize",
                                 {"In"},
                                 {"Out"},
                                 {{kInput, "Fixed", GUID_BOOL, "FALSE"},
                                  {kInput, "Friction", GUID_FLOAT, "0.7"},
                                  {kInput, "Elasticity", GUID_FLOAT, "0.4"},
                                  {kInput, "Mass", GUID_FLOAT, "1.0"},
                                  {kInput, "Collision Group", GUID_STRING},
                                  {kInput, "Start Frozen", GUID_BOOL, "FALSE"},
                                  {kInput, "Enable Collision", GUID_BOOL, "TRUE"},
                                  {kInput, "Shift Mass Center", GUID_VECTOR, "0,0,0"},
                                  {kInput, "Linear Speed Dampening", GUID_FLOAT, "0.1"},
                                  {kInput, "Rot Speed Dampening", GUID_FLOAT, "0.1"},
                                  {kInput, "Surface Name", PHYSICS_SURFACE_GUID},
                                  {kInput, "Convex", GUID_MESH},
                                  {kSetting, "Convex Count", GUID_INT, "1"},
                                  {kSetting, "Concave Count", GUID_INT, "0"},
                                  {kSetting, "Physicallize Options", PHYSICS_PHYSICALIZEOPTIONS_GUID,
                                   "Auto Mass Center,Use Convex Hull"}},
                                 kTargetable | kPhysicalizeFlags,
                                 PhysicalizeFunction,
                                 PhysicalizeCallback},
                                oPrototype);
}

// An entity that is not physicalized, or a missing target or manager, is no error: "Out" fires all
// the same, unlike in "Physicalize".
int UnPhysicalizeFunction(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    ZM3dEntity *entity = TargetEntity(block);
    PhysicsManager *manager = Manager(block->GetContext());
    if (entity && manager && manager->GetPhysicsObject(entity))
        manager->UnphysicalizeEntity(entity, ReadPin<BOOL>(block, 0, GUID_BOOL, FALSE),
                                     ReadPin<BOOL>(block, 1, GUID_BOOL, FALSE));
    block->ActivateOutput(0);
    return ZMBR_OK;
}

// The inputs never change with settings, so no callback is given.
ZMERROR CreateUnPhysicalizePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePhysicsPrototype(
        {"UnPhysicalize",
         {"In"},
         {"Out"},
         {{kInput, "Remove Silently", GUID_BOOL, "FALSE"}, {kInput, "Destroy Surface", GUID_BOOL, "FALSE"}},
         kTargetable,
         UnPhysicalizeFunction},
        oPrototype);
}

} // namespace

// Stands outside the unnamed namespace so that it can be linked from elsewhere, while the
// prototype functions stay private.
ZMObjectDeclaration *PhysicalizeDeclaration() {
    return DeclarePhysicsBlock("Physicalize", kPhysicalizeGuid, "Makes an object part of the physics world",
                               "Physics/Creation", ZMCID_3DENTITY, CreatePhysicalizePrototype);
}

ZMObjectDeclaration *UnPhysicalizeDeclaration() {
    return DeclarePhysicsBlock("UnPhysicalize", kUnPhysicalizeGuid,
                               "Remove a physics object from the physics simulation.", "Physics/Destruction",
                               ZMCID_3DENTITY, CreateUnPhysicalizePrototype);
}

} // namespace Physics
