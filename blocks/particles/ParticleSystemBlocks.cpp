// The particle-system blocks: their shared prototype and declarations, the
// frame step that turns the system on, off and frozen, emits, moves and
// hands out the impacts, and the callback that keeps the emitter and its
// draw function in step with attach, load, saves, pauses and scenes.

#include "blocks/particles/ParticleSystemBlocks.h"

#include "blocks/common/BlockPrototypes.h"
#include "blocks/common/BlockRecords.h"
#include "blocks/particles/ParticleEmitters.h"
#include "blocks/particles/ParticleManager.h"
#include "blocks/particles/ParticleRender.h"
#include "blocks/particles/ParticleTiming.h"
#include "blocks/particles/ParticleTypes.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMSceneObject.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

namespace {

using namespace Blocks;

// Positions in the prototype's input list. It declares inputs 0 to 2 only, so position 3, the
// impact loop, exists just on a block that has been given one more input; the outputs below follow
// the same pattern.
enum { kOn, kOff, kFreeze, kImpactsLoopIn };
enum { kExitOn, kExitOff, kExitFreeze, kImpactsLoopOut };
// These match the first two input parameters of the prototype; moving a row there shifts what
// ReadInput returns here.
enum { kEmissionDelay, kEmissionDelayVariance };
// Locals and settings share one numbering, in prototype order: three locals take 0 to 2, so the
// first setting, "Maximum Number", is 3, "Interactors/Deflectors Display" is 13 and "Visible In
// Pause" is 16. A row added before either of them must move these numbers too.
enum { kEmitterLocal, kActivityLocal, kEmissionTimeLocal, kDisplaySetting = 13, kVisibleInPauseSetting = 16 };
// Bits, not alternatives: 3 is a system that emits but is frozen, 0 one that is off.
enum Activity { kEmitting = 1, kFrozen = 2 };
// The last name is the number of impact outputs, 4, and so also the position of a particle count
// placed after them.
enum { kImpactPosition, kImpactDirection, kImpactObject, kImpactTextureCoordinates, kImpactParameters };

constexpr ZMDWORD kSystemBehaviorFlags = 0x0B000000;

// The emitter the block made; the manager's list holds it as well.
struct EmitterRecord {
    explicit EmitterRecord(ParticleEmitter *iEmitter) : emitter(iEmitter) {}
    // A plain pointer: dropping the record does not end the emitter, so DestroyEmitter does both.
    ParticleEmitter *emitter;
};

// Keyed by the block: the "Emitter" local only shows that a block has one.
BlockRecords<EmitterRecord> g_Emitters;

// Null for an owner that is not a 3D entity, which callers have to allow for.
ZM3dEntity *OwnerOf(const ZMBehavior *iBlock) {
    ZMObject *owner = iBlock->GetOwner();
    return ZMIsChildClassOf(owner, ZMCID_3DENTITY) ? static_cast<ZM3dEntity *>(owner) : nullptr;
}

// With a manager the emitter goes through it, because its list holds the same pointer and would
// otherwise keep a dangling one; without a manager it is deleted here. The record is freed last,
// as the emitter is found through it. A block with no emitter is left as it is, so load, detach
// and delete can all call this.
void DestroyEmitter(ZMBehavior *iBlock) {
    ParticleEmitter *emitter = ParticleSystemEmitter(iBlock);
    if (!emitter)
        return;
    if (ParticleManager *manager = ParticleSystemsGetManager(iBlock->GetContext()))
        manager->DestroyEmitter(emitter);
    else
        delete emitter;
    g_Emitters.Free(iBlock, kEmitterLocal);
}

// Shape blocks emit from a frame of their own; the object and curve blocks
// from the object or curve they are on.
bool NeedsFrame(const ZMBehavior *iBlock) {
    // The two exceptions are named, so a block with any other GUID is held to a frame by Attach.
    const ZMGUID block = iBlock->GetPrototypeGuid();
    return block != OBJECT_SYSTEM_GUID && block != CURVE_SYSTEM_GUID;
}

// Builds the block's emitter from nothing, for both attach and load. Without a manager, or when no
// emitter can be created, it still returns OK; the block is then left without a record, and
// ParticleSystemBehavior answers with a parameter error.
int LoadEmitter(ZMBehavior *iBlock) {
    ParticleManager *manager = ParticleSystemsGetManager(iBlock->GetContext());
    if (!manager)
        return ZMBR_OK;
    WriteLocal<BOOL>(iBlock, kDisplaySetting, manager->GetInteractorsDisplay());
    // A block loaded again drops the emitter it had.
    SetParticleDrawCallback(iBlock, FALSE);
    // The draw callback has to come off before this: it was registered with the emitter as its
    // argument, and it is taken off by way of the record freed here.
    DestroyEmitter(iBlock);
    ZMObject *owner = iBlock->GetOwner();
    // The GUID picks the shape; the owner is passed by ID, 0 when the block has none.
    ParticleEmitter *emitter = manager->CreateEmitter(iBlock->GetPrototypeGuid(), owner ? owner->GetID() : 0);
    if (!emitter)
        return ZMBR_OK;
    emitter->SetBehavior(iBlock);
    // From here on ParticleSystemEmitter finds the emitter; the helpers that look it up by block
    // do nothing before this.
    g_Emitters.New(iBlock, kEmitterLocal, emitter);
    // The shape mesh is a help for editing, so a block loaded during play does not put it on its
    // owner.
    if (!iBlock->GetContext()->IsPlaying())
        ShowEmitterShapeMesh(TRUE, iBlock, emitter);
    emitter->ReadSettings(iBlock);
    emitter->ReadInputs(iBlock);
    WriteLocal(iBlock, kEmissionTimeLocal, 0.0f);
    return ZMBR_OK;
}

// The frame rule is checked on attach only; loading goes straight to LoadEmitter. An owner that is
// no 3D entity passes the test as well.
int Attach(ZMBehavior *iBlock) {
    ZM3dEntity *owner = OwnerOf(iBlock);
    if (NeedsFrame(iBlock) && owner && !(owner->GetFlags() & ZM_3DENTITY_FRAME)) {
        iBlock->GetContext()->OutputToConsole("You can only attach this particule system to a Frame", TRUE);
        // Refused before anything is created, so there is nothing to undo.
        return ZMBR_TARGETERROR;
    }
    return LoadEmitter(iBlock);
}

// The order matters: the mesh is found through the emitter and the draw callback through its
// record, so both come off the owner before the emitter is destroyed.
void Detach(ZMBehavior *iBlock) {
    ParticleEmitter *emitter = ParticleSystemEmitter(iBlock);
    if (!emitter)
        return;
    ShowEmitterShapeMesh(FALSE, iBlock, emitter);
    SetParticleDrawCallback(iBlock, FALSE);
    DestroyEmitter(iBlock);
}

// Whether the block's owner is active in the scene the behaviors run in.
bool OwnerActiveInScene(const ZMBehavior *iBlock) {
    // An owner that is not a scene object counts as inactive.
    ZMObject *owner = iBlock->GetOwner();
    return ZMIsChildClassOf(owner, ZMCID_SCENEOBJECT) &&
           static_cast<ZMSceneObject *>(owner)->IsActiveInCurrentScene();
}

// Only ever turns drawing on; an inactive owner keeps whatever is registered, so callers that want
// drawing off must say so themselves.
void DrawIfActive(ZMBehavior *iBlock) {
    if (OwnerActiveInScene(iBlock))
        SetParticleDrawCallback(iBlock, TRUE);
}

// The callbacks that only make sense with an emitter.
int EmitterCallback(const ZMBehaviorContext &iContext, ParticleEmitter &ioEmitter) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    // The shape mesh is off the owner while the save runs and comes back after it.
    case ZMBEHAVIOR_CALLBACK_PRESAVE:
        ShowEmitterShapeMesh(FALSE, block, &ioEmitter);
        break;
    case ZMBEHAVIOR_CALLBACK_POSTSAVE:
        ShowEmitterShapeMesh(TRUE, block, &ioEmitter);
        break;
    case ZMBEHAVIOR_CALLBACK_RESET:
        ioEmitter.AllocatePool();
        ShowEmitterShapeMesh(TRUE, block, &ioEmitter);
        break;
    case ZMBEHAVIOR_CALLBACK_PAUSE:
        // By default the particles vanish in a pause and the shape mesh stands in for them. With
        // the setting on, nothing changes and the registered draw function stays.
        if (!ReadLocal<BOOL>(block, kVisibleInPauseSetting, FALSE)) {
            ShowEmitterShapeMesh(TRUE, block, &ioEmitter);
            SetParticleDrawCallback(block, FALSE);
        }
        break;
    case ZMBEHAVIOR_CALLBACK_RESUME:
        // Done here as well as in SetParticleDrawCallback, because DrawIfActive does nothing for
        // an inactive owner and the mesh would stay on it.
        ShowEmitterShapeMesh(FALSE, block, &ioEmitter);
        DrawIfActive(block);
        break;
    case ZMBEHAVIOR_CALLBACK_SETTINGSEDITED:
        ioEmitter.ReadSettings(block);
        // Registering again during play swaps the draw function if the edit changed it. Outside
        // play the edit is only read, so that the shape mesh stays visible.
        if (block->GetContext()->IsPlaying())
            DrawIfActive(block);
        break;
    case ZMBEHAVIOR_CALLBACK_NEWSCENE:
        if (ZM3dEntity *owner = OwnerOf(block))
            owner->ModifyMoveableFlags(YX_MOVEABLE_RENDERLAST, 0);
        // This only removes drawing for an owner outside the new scene; drawing starts again on
        // script activation or on "On".
        if (!OwnerActiveInScene(block))
            SetParticleDrawCallback(block, FALSE);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

// Has to list the same messages as the cases of EmitterCallback: one missing here never reaches
// its case, and one listed only here merely fails when the block has no emitter.
bool NeedsEmitter(ZMDWORD iMessage) {
    switch (iMessage) {
    case ZMBEHAVIOR_CALLBACK_PRESAVE:
    case ZMBEHAVIOR_CALLBACK_POSTSAVE:
    case ZMBEHAVIOR_CALLBACK_RESET:
    case ZMBEHAVIOR_CALLBACK_PAUSE:
    case ZMBEHAVIOR_CALLBACK_RESUME:
    case ZMBEHAVIOR_CALLBACK_SETTINGSEDITED:
    case ZMBEHAVIOR_CALLBACK_NEWSCENE:
        return true;
    default:
        return false;
    }
}

// Splits the messages in two: those that work on an existing emitter fail with a parameter error
// when there is none, while the rest create it, remove it or can do without it.
int ParticleSystemCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const ZMDWORD message = iContext.CallbackMessage;
    if (NeedsEmitter(message)) {
        ParticleEmitter *emitter = ParticleSystemEmitter(block);
        return emitter ? EmitterCallback(iContext, *emitter) : ZMBR_PARAMETERERROR;
    }
    switch (message) {
    case ZMBEHAVIOR_CALLBACK_ATTACH:
        return Attach(block);
    case ZMBEHAVIOR_CALLBACK_LOAD:
        return LoadEmitter(block);
    case ZMBEHAVIOR_CALLBACK_DETACH:
        Detach(block);
        break;
    case ZMBEHAVIOR_CALLBACK_DELETE:
        // A block deleted without an owner was never detached.
        SetParticleDrawCallback(block, FALSE);
        DestroyEmitter(block);
        break;
    case ZMBEHAVIOR_CALLBACK_ACTIVATESCRIPT:
        DrawIfActive(block);
        break;
    case ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT:
        SetParticleDrawCallback(block, FALSE);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

// "On", "Off" and "Freeze", the first active one winning; the new activity.
int TakeCommands(ZMBehavior *iBlock, ParticleEmitter &ioEmitter, int iActivity) {
    // Tested in the order freeze, on, off, with one command taken per call: "On" arriving together
    // with "Freeze" is not looked at in that call.
    if (TakeInput(iBlock, kFreeze)) {
        iBlock->ActivateOutput(kExitFreeze);
        // A toggle that keeps the emitting bit: 1 becomes 3, and the next "Freeze" turns 3 back
        // into 1, so the system goes on emitting. A system that is off goes from 0 to 2 and back.
        return iActivity ^ kFrozen;
    }
    if (TakeInput(iBlock, kOn)) {
        iBlock->ActivateOutput(kExitOn);
        // The stored time starts at one whole delay rather than at 0; with the default input, the
        // first ParticleEmitOnTime call gets 200 ms as its stored time.
        WriteLocal(iBlock, kEmissionTimeLocal, ReadInput(iBlock, kEmissionDelay, 0.0f));
        ParticleSystemPrewarm(iBlock, &ioEmitter);
        SetParticleDrawCallback(iBlock, TRUE);
        // "On" leaves the frozen bit alone: 2 becomes 3, and the system stays frozen until
        // "Freeze" comes again.
        return iActivity | kEmitting;
    }
    // Clears both bits, so "Off" also ends a freeze. "Exit Off" is not fired here but by
    // ParticleSystemBehavior, once the last particle is gone.
    if (TakeInput(iBlock, kOff))
        return 0;
    return iActivity;
}

// One time step. It also runs for a system that is off but still has particles, then with 0 as the
// emitting argument.
void Advance(const ZMBehaviorContext &iContext, ParticleEmitter &ioEmitter, int iActivity) {
    ZMBehavior *block = iContext.Behavior;
    // Read again on every step, so inputs that change during play take effect without a restart.
    ioEmitter.ReadInputs(block);
    // Only an object emitter needs a surface to emit from. The owner's current mesh is fetched on
    // each step, so a mesh swapped during play is picked up; without a 3D owner the source is
    // null.
    if (ObjectEmitter *object = dynamic_cast<ObjectEmitter *>(&ioEmitter)) {
        ZM3dEntity *owner = OwnerOf(block);
        object->SetEmissionSource(owner ? owner->GetCurrentMesh() : nullptr);
    }
    // The returned time is stored in the local and handed back on the next step, which carries the
    // emission timing from frame to frame.
    const float time = ParticleEmitOnTime(
        ioEmitter, ReadLocal(block, kEmissionTimeLocal, 0.0f), iContext.DeltaTime, iActivity & kEmitting,
        ReadInput(block, kEmissionDelay, 0.0f), ReadInput(block, kEmissionDelayVariance, 0.0f));
    WriteLocal(block, kEmissionTimeLocal, time);
}

// One impact of the last update on the impact outputs, when the block has them.
void OutputImpact(ZMBehavior *iBlock, ParticleEmitter &ioEmitter) {
    // Both the fourth behavior output and the four impact parameters must be there; a plain block,
    // with three outputs, stops here.
    if (iBlock->GetOutputCount() <= kImpactsLoopOut || iBlock->GetOutputParameterCount() < kImpactParameters)
        return;
    // One impact per call. The loop output is activated for each, and a graph that links it back
    // to the loop input fetches the next; when none is left the output stays inactive and the loop
    // ends.
    const ParticleImpact *impact = ioEmitter.TakeNextImpact();
    if (!impact)
        return;
    WriteOutput(iBlock, kImpactPosition, impact->position);
    WriteOutput(iBlock, kImpactDirection, impact->direction);
    iBlock->SetOutputParameterObject(kImpactObject, impact->object);
    WriteOutput(iBlock, kImpactTextureCoordinates, impact->textureCoordinates);
    iBlock->ActivateOutput(kImpactsLoopOut);
}

// Runs a frame: commands, one step, one impact, the particle count, then the choice between
// running on and finishing. A call through the impact loop input skips the commands and the step.
int ParticleSystemBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ParticleEmitter *emitter = ParticleSystemEmitter(block);
    if (!emitter)
        return ZMBR_PARAMETERERROR;
    emitter->SetBehavior(block);
    int activity = ReadLocal(block, kActivityLocal, 0);
    // A loop call happens again within the same frame, so moving the particles here would advance
    // them once per impact. The input is cleared by hand, or the next frame would be taken for
    // another loop call.
    if (block->IsInputActive(kImpactsLoopIn)) {
        block->ActivateInput(kImpactsLoopIn, FALSE);
    } else {
        activity = TakeCommands(block, *emitter, activity);
        // Stored before the frozen return, or the freeze would be forgotten. That return does not
        // ask for the next frame either, so the block sleeps until an input wakes it, while its
        // draw callback stays registered.
        WriteLocal(block, kActivityLocal, activity);
        // Frozen: nothing moves until the next command.
        if (activity & kFrozen)
            return ZMBR_OK;
        Advance(iContext, *emitter, activity);
    }
    OutputImpact(block, *emitter);
    // The number of output parameters tells whether the count is wanted: 1 is the count alone at
    // position 0, 5 is four impact values with the count at position 4. With 0 or 4 there is no
    // place for it and none is written.
    const int parameters = block->GetOutputParameterCount();
    if (parameters == 1 || parameters == kImpactParameters + 1)
        WriteOutput(block, parameters - 1, emitter->GetLiveCount());
    // After "Off" the activity is 0, yet the block keeps running until its last particle has died.
    if (activity != 0 || emitter->GetLiveCount() > 0)
        return ZMBR_ACTIVATENEXTFRAME;
    // Reached only with the system off and empty: drawing stops and "Exit Off" fires.
    SetParticleDrawCallback(block, FALSE);
    block->ActivateOutput(kExitOff);
    return ZMBR_OK;
}

// One prototype for all the systems. The enums at the top address its rows by position, so new
// rows belong at the end of their kind, or the enums must change with them. Locals come before
// settings in the shared numbering, so a new local shifts every setting.
ZMERROR CreateParticleSystemProto(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Particle Systems",
         {"On", "Off", "Freeze"},
         {"Exit On", "Exit Off", "Exit Freeze"},
         {{kInput, "Emission Delay", GUID_TIME, "0m 0s 200ms"},
          {kInput, "Emission Delay Variance", GUID_TIME, "0m 0s 0ms"},
          {kInput, "Yaw Variance", GUID_ANGLE, "0:20"},
          {kInput, "Pitch Variance", GUID_ANGLE, "0:20"},
          {kInput, "Speed", GUID_FLOAT, "0.005"},
          {kInput, "Speed Variance", GUID_FLOAT, "0.001"},
          {kInput, "Angular Speed/Spreading", GUID_FLOAT, "0.0"},
          {kInput, "Angular Speed Variance/Spreading Variation", GUID_FLOAT, "0.0"},
          {kInput, "Lifespan", GUID_TIME, "0m 1s 0ms"},
          {kInput, "Lifespan Variance", GUID_TIME, "0m 0s 250ms"},
          {kInput, "Maximum Number", GUID_INT, "100"},
          {kInput, "Emission", GUID_INT, "10"},
          {kInput, "Emission Variance", GUID_INT, "5"},
          {kInput, "Initial Size", GUID_FLOAT, "1.0"},
          {kInput, "Initial Size Variance", GUID_FLOAT, "0.0"},
          {kInput, "Ending Size", GUID_FLOAT, "0.1"},
          {kInput, "Ending Size Variance", GUID_FLOAT, "0.0"},
          {kInput, "Bounce", GUID_FLOAT, "0.8"},
          {kInput, "Bounce Variance", GUID_FLOAT, "0"},
          {kInput, "Weight", GUID_FLOAT, "1.0"},
          {kInput, "Weight Variance", GUID_FLOAT, "0.0"},
          {kInput, "Surface", GUID_FLOAT, "1.0"},
          {kInput, "Surface Variance", GUID_FLOAT, "0.0"},
          {kInput, "Initial Color and Alpha", GUID_COLOR, "255,255,255,255"},
          {kInput, "Variance", GUID_COLOR, "0,0,0,0"},
          {kInput, "Ending Color and Alpha", GUID_COLOR, "0,0,0,0"},
          {kInput, "Variance", GUID_COLOR, "0,0,0,0"},
          {kInput, "Texture", GUID_TEXTURE},
          {kInput, "Initial Texture Frame", GUID_INT, "0"},
          {kInput, "Initial Texture Frame Variance", GUID_INT, "0"},
          {kInput, "Texture Speed", GUID_INT, "100"},
          {kInput, "Texture Speed Variance", GUID_INT, "20"},
          {kInput, "Texture Frame Count", GUID_INT, "1"},
          {kInput, "Texture Loop", LOOP_MODE_GUID, "No Loop"},
          {kInput, "Start Time", GUID_TIME, "0m 0s 0ms"},
          {kLocal, "Emitter", GUID_VOIDBUF},
          {kLocal, "Activity", GUID_INT},
          {kLocal, "EmissionTime", GUID_FLOAT, "0"},
          {kSetting, "Maximum Number", GUID_INT, "100"},
          {kSetting, "Particle Rendering", PARTICLE_RENDERING_GUID, "3"},
          {kSetting, "Source Blend", GUID_BLENDFACTOR, "Source Alpha"},
          {kSetting, "Destination Blend", GUID_BLENDFACTOR, "One"},
          {kSetting, "Objects", GUID_GROUP},
          {kSetting, "Evolutions", EVOLUTIONS_GUID, "Color,Size,Texture"},
          {kSetting, "Variances", VARIANCES_GUID,
           "Speed,Angular Speed,Lifespan,Emission,Initial Size,Ending Size,Bounce,Weight,Surface,Initial "
           "Color,Ending Color,Initial Texture,Texture Speed"},
          {kSetting, "Manage Deflectors", DEFLECTORS_MANAGING_GUID,
           "Plane,Infinite Plane,Cylinder,Sphere,Box,Object"},
          {kSetting, "Message To Deflectors", GUID_MESSAGE, "NULL"},
          {kSetting, "Manage Interactors", INTERACTORS_MANAGING_GUID,
           "Gravity,Global Wind,Local Wind,Magnet,Vortex,Disruption Box,Mutation "
           "Box,Atmosphere,Tunnel,Projector"},
          {kSetting, "Interactors/Deflectors Display", GUID_BOOL, "TRUE"},
          {kSetting, "Output Particle Count", GUID_BOOL, "FALSE"},
          {kSetting, "Trail Particle Count", GUID_INT, "0"},
          {kSetting, "Visible In Pause", GUID_BOOL, "FALSE"}},
         kSystemBehaviorFlags,
         ParticleSystemBehavior,
         ParticleSystemCallback,
         0xFFFFFFFF,
         1},
        oPrototype);
}

// What differs between the blocks; everything else is the same for each.
struct SystemRow {
    const char *name;
    ZMGUID guid;
    const char *description;
    ZM_CLASSID compatibleClass;
};

// Registered in this order. The object and curve systems ask for a class of their own, matching
// the two exceptions in NeedsFrame.
const SystemRow kSystems[] = {
    {"Point Particle System", POINT_SYSTEM_GUID, "Emits particles from a point", ZMCID_3DENTITY},
    {"LinearParticleSystem", LINEAR_SYSTEM_GUID, "Emits particles from a line", ZMCID_3DENTITY},
    {"PlanarParticleSystem", PLANAR_SYSTEM_GUID, "Emits particles from a plan", ZMCID_3DENTITY},
    {"CubicParticleSystem", CUBIC_SYSTEM_GUID, "Emits particles from inside a cube", ZMCID_3DENTITY},
    {"DiscParticleSystem", DISC_SYSTEM_GUID, "Emits particles from a disc", ZMCID_3DENTITY},
    {"ObjectParticleSystem", OBJECT_SYSTEM_GUID, "Emits particles from an object surface", ZMCID_3DOBJECT},
    {"CurveParticleSystem", CURVE_SYSTEM_GUID, "Emits particles from a curve", ZMCID_CURVE},
    {"CylindricalParticleSystem", CYLINDRICAL_SYSTEM_GUID, "Emits particles from a cylinder", ZMCID_3DENTITY},
    {"SphericalParticleSystem", SPHERICAL_SYSTEM_GUID, "Emits particles from a sphere", ZMCID_3DENTITY},
};

} // namespace

namespace ParticleSystems {

// Every row gets the same prototype function; at run time the GUID alone tells the blocks apart,
// when LoadEmitter passes it to the manager.
void RegisterParticleSystemDeclarations(XObjectDeclarationArray &oDeclarations) {
    for (const SystemRow &system : kSystems)
        ZMRegisterBehavior(
            oDeclarations,
            DeclareBlock({system.name, system.guid, system.description, "Particles", system.compatibleClass,
                          CreateParticleSystemProto, 0x00010000, PARTICLE_MANAGER_GUID}));
}

} // namespace ParticleSystems

// Null for a null block and for one without a record, so callers can test the result alone.
ParticleEmitter *ParticleSystemEmitter(const ZMBehavior *iBehavior) {
    const EmitterRecord *record = iBehavior ? g_Emitters.Of(iBehavior) : nullptr;
    return record ? record->emitter : nullptr;
}

// Does nothing without a block, a 3D owner or an emitter. The mesh is looked up by ID at each call
// instead of being kept as a pointer, and an ID that does not lead to a mesh is ignored.
void ShowEmitterShapeMesh(BOOL iShow, ZMBehavior *iBehavior, ParticleEmitter *iEmitter) {
    ZM3dEntity *owner = iBehavior ? OwnerOf(iBehavior) : nullptr;
    if (!owner || !iEmitter)
        return;
    ZMObject *found = iBehavior->GetContext()->GetObject(iEmitter->GetShapeMesh());
    if (!ZMIsChildClassOf(found, ZMCID_MESH))
        return;
    ZMMesh *mesh = static_cast<ZMMesh *>(found);
    if (iShow)
        owner->SetCurrentMesh(mesh, TRUE);
    else
        owner->RemoveMesh(mesh);
}

void SetParticleDrawCallback(ZMBehavior *iBehavior, BOOL iAdd) {
    ParticleEmitter *emitter = ParticleSystemEmitter(iBehavior);
    if (!emitter)
        return;
    // Particles and shape mesh are not shown together. Removal does not bring the mesh back;
    // callers that want it call ShowEmitterShapeMesh themselves.
    if (iAdd)
        ShowEmitterShapeMesh(FALSE, iBehavior, emitter);
    ZM3dEntity *owner = emitter->OwnerEntity();
    if (!owner)
        return;
    // The function registered earlier may belong to another rendering mode, so each known one is
    // detached with this emitter as its argument. Adding twice therefore leaves one registration,
    // and an emitter without a draw function ends up with none.
    for (ZMRenderCallBackFunction draw : kParticleDrawCallbacks)
        owner->DetachPostRenderCallBack(draw, emitter);
    // Drawn on its own after the owner's meshes, never merged into a batch.
    if (ZMRenderCallBackFunction draw = iAdd ? emitter->GetDrawFunction() : nullptr)
        owner->AttachPostRenderCallBack(draw, emitter, FALSE, TRUE);
}
