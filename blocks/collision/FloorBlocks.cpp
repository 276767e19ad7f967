// The floor blocks: sliding along floor edges, the nearest floors of a
// point, the manager's settings and the declaration of floors by name.

#include "blocks/collision/FloorBlocks.h"

#include "blocks/collision/FloorManager.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMStructHelper.h"
#include "engine/core/ZMContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

#include <initializer_list>

namespace Collision {

namespace {

// Defines four blocks that set up or query the floor manager, each as a declaration, a prototype
// and a behavior function. Two of them change the manager, by adding floors or by setting its
// limits and cache; the other two ask it for the floors near a point or for a position kept within
// a floor's edges. The declaration names the function that builds the prototype, and the prototype
// names the function that runs. Behaviors address inputs, outputs and parameters by number, so the
// order in which a prototype declares them is binding.
const ZMGUID kZormanel(0x5A4F524D, 0x414E454C);
constexpr ZMDWORD kPrototypeFlags = 1;
constexpr ZMDWORD kTargetable = 0x40000;
constexpr int kFloorMembers = 5;

// Whether the block cannot run without the floor manager.
enum NeedsFloors { kAnyContext, kFloorManager };

// Shared by the four declarations. A block declared with kFloorManager lists the manager as a
// requirement; the slider passes kAnyContext and copes with a missing manager when it runs.
ZMObjectDeclaration *DeclareFloorBlock(const ZMBlockAuthor &iAuthor, const char *iName, ZMGUID iGuid,
                                       const char *iDescription, ZM_CLASSID iClass,
                                       ZMPROTOTYPECREATIONFCT iCreate, NeedsFloors iNeeds) {
    ZMObjectDeclaration *declaration =
        ZMCreateBlockDeclaration(iAuthor, iName, iDescription, "Collisions/Floors", iGuid, iClass, iCreate);
    if (iNeeds == kFloorManager)
        declaration->NeedManager(ZM_FLOORMANAGER_GUID);
    return declaration;
}

// A prototype with those inputs and outputs, its parameters declared by the caller.
ZMBehaviorPrototype *NewPrototype(const char *iName, std::initializer_list<const char *> iInputs,
                                  std::initializer_list<const char *> iOutputs) {
    // Null if the prototype could not be created. Callers then skip their parameters and still
    // call FinishPrototype, which turns the null into an error code.
    ZMBehaviorPrototype *prototype = ZMCreateBehaviorPrototype(iName);
    if (!prototype)
        return nullptr;
    // The order of the names gives the numbers that the behaviors later use to test and activate
    // them.
    for (const char *input : iInputs)
        prototype->DeclareInput(input);
    for (const char *output : iOutputs)
        prototype->DeclareOutput(output);
    return prototype;
}

// Last step of each prototype function. On failure the caller's pointer is left untouched, so it
// is valid only when the result is ZMERR_OK.
ZMERROR FinishPrototype(ZMBehaviorPrototype *iPrototype, ZMDWORD iBehaviorFlags, ZMBEHAVIORFCT iFunction,
                        ZMBehaviorPrototype **oPrototype) {
    if (!iPrototype)
        return ZMERR_OUTOFMEMORY;
    iPrototype->SetFlags(kPrototypeFlags);
    iPrototype->SetBehaviorFlags(iBehaviorFlags);
    iPrototype->SetFunction(iFunction);
    *oPrototype = iPrototype;
    return ZMERR_OK;
}

// The cast is unchecked and relies on the GUID belonging to a FloorManager. The behaviors test the
// result for null before they use it.
FloorManager *FloorsOf(const ZMBehaviorContext &iContext) {
    return static_cast<FloorManager *>(iContext.Context->GetManagerByGuid(ZM_FLOORMANAGER_GUID));
}

ZM3dEntity *TargetEntity(ZMBehavior *iBlock) {
    return dynamic_cast<ZM3dEntity *>(iBlock->GetTarget());
}

// The fallback is put back after a failed read, so a value that was partly written cannot get
// through.
template <class T> T ReadInput(ZMBehavior *iBlock, int iPosition, T iFallback) {
    T value = iFallback;
    if (iBlock->GetInputParameterValue(iPosition, &value) != ZMERR_OK)
        value = iFallback;
    return value;
}

// Clears the first input and fires the first output, which suits blocks that do their work in a
// single call.
void PassOn(ZMBehavior *iBlock) {
    iBlock->ActivateInput(0, FALSE);
    iBlock->ActivateOutput(0);
}

} // namespace

// ---------------------------------------------------------------------------
// "Declare Floors"

ZMObjectDeclaration *DeclareFloorsDeclaration() {
    return DeclareFloorBlock({kZormanel, "Zormanel", 0x20000}, "Declare Floors",
                             ZMGUID(0x8e43cd12, 0x98dc215d),
                             "Declares as floors the level's 3D entities whose names contain a key text.",
                             ZMCID_BEOBJECT, CreateDeclareFloorsPrototype, kFloorManager);
}

ZMERROR CreateDeclareFloorsPrototype(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Declare Floors", {"In"}, {"Out"});
    if (prototype) {
        prototype->DeclareInParameter("Key Substring", GUID_STRING, "Floor");
        // The five fields of the default text stand in the same order as the values array in
        // DeclareFloorsBehavior.
        prototype->DeclareInParameter("Attributes", ZM_FLOOR_GUID, "0;TRUE;0;FALSE;TRUE");
    }
    return FinishPrototype(prototype, 0, DeclareFloorsBehavior, oPrototype);
}

int DeclareFloorsBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    FloorManager *floors = FloorsOf(iContext);
    ZMLevel *level = iContext.Context->GetCurrentLevel();
    const char *key = static_cast<const char *>(block->GetInputParameterReadDataPtr(0));
    // Geometry, moving, type, hierarchy, first contact.
    int values[kFloorMembers] = {ZMFLOOR_FACES, TRUE, 0, FALSE, TRUE};
    // The parameter's data is a list of ids of member parameters, not the values themselves, so
    // the helper has to look up each member. One that is not found keeps its default from the
    // array above.
    if (auto *members = static_cast<ZM_ID *>(block->GetInputParameterReadDataPtr(1))) {
        ZMStructHelper attributes(iContext.Context, ZM_FLOOR_GUID, members);
        for (int m = 0; m < kFloorMembers; ++m)
            if (ZMParameterOut *member = attributes.GetMember(m))
                member->GetValue(&values[m], TRUE);
    }
    // The output fires below even without a manager, in which case no floors are added.
    if (floors)
        floors->AddFloorObjectsByName(level, key, values[0], values[1], values[2], values[3], values[4]);
    PassOn(block);
    return ZMBR_OK;
}

// ---------------------------------------------------------------------------
// "Floor Manager Setup"

ZMObjectDeclaration *FloorManagerSetupDeclaration() {
    return DeclareFloorBlock({kZormanel, "Zormanel", 0x10000}, "Floor Manager Setup",
                             ZMGUID(0x3a271561, 0x1d8c4b45), "Configures the floor manager.", ZMCID_BEOBJECT,
                             CreateFloorManagerSetupPrototype, kFloorManager);
}

ZMERROR CreateFloorManagerSetupPrototype(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Floor Manager Setup", {"In"}, {"Out"});
    if (prototype) {
        // The behavior reads these as inputs 0, 1 and 2, in this order.
        prototype->DeclareInParameter("Angle Limit", GUID_ANGLE, "0:80");
        prototype->DeclareInParameter("Cache Size", GUID_INT, "8");
        prototype->DeclareInParameter("Cache Threshold", GUID_FLOAT, "0.1");
    }
    return FinishPrototype(prototype, 0, FloorManagerSetupBehavior, oPrototype);
}

int FloorManagerSetupBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    const float angle = ReadInput(block, 0, 0.0f);
    const int size = ReadInput(block, 1, 8);
    const float threshold = ReadInput(block, 2, 0.1f);
    // All three settings are applied on every activation, so one that was left alone in the block
    // is written to the manager again with its current value.
    if (FloorManager *floors = FloorsOf(iContext)) {
        floors->SetCacheSize(size);
        floors->SetCacheThreshold(threshold);
        floors->SetLimitAngle(angle);
    }
    return ZMBR_OK;
}

// ---------------------------------------------------------------------------
// "Get Nearest Floors"

namespace {

// Same order as the output names None, Lower and Upper in the prototype.
enum NearestOutput { kNone, kLower, kUpper };
// The first output parameter of each hit's five.
constexpr int kLowerHitOutputs = 0;
// Five outputs for the lower hit come first, at 0 to 4, so the upper hit takes 5 to 9.
constexpr int kUpperHitOutputs = 5;

// The hit's five outputs from iFirst on: floor, its "Floor Type", normal,
// distance and face index.
void WriteHit(ZMBehavior *iBlock, FloorManager *iFloors, const FloorHit &iHit, int iFirst) {
    // The type stays 0 when the hit has no floor, and the other four outputs are still written
    // from the hit, so nothing from an earlier activation remains. With iFirst at 5 the floor goes
    // to 5, the type to 6, the normal to 7, the distance to 8 and the face index to 9.
    int type = 0;
    if (iHit.m_Floor) {
        auto *floor = dynamic_cast<ZM3dEntity *>(iBlock->GetContext()->GetObject(iHit.m_Floor));
        iFloors->ReadFloorAttribute(floor, nullptr, nullptr, &type, nullptr, nullptr);
    }
    // The floor is passed on as an object id, not as a pointer.
    iBlock->SetOutputParameterValue(iFirst, &iHit.m_Floor, sizeof(ZM_ID));
    iBlock->SetOutputParameterValue(iFirst + 1, &type, sizeof(type));
    iBlock->SetOutputParameterValue(iFirst + 2, &iHit.m_Normal, sizeof(YxVector));
    iBlock->SetOutputParameterValue(iFirst + 3, &iHit.m_Distance, sizeof(float));
    iBlock->SetOutputParameterValue(iFirst + 4, &iHit.m_FaceIndex, sizeof(int));
}

} // namespace

ZMObjectDeclaration *GetNearestFloorsDeclaration() {
    return DeclareFloorBlock({ZMGUID(0, 0), "Zormanel", 0x10000}, "Get Nearest Floors",
                             ZMGUID(0x6dad424e, 0x54b6003d),
                             "Reports the nearest floor above and the nearest floor below a point.",
                             ZMCID_3DENTITY, CreateGetNearestFloorsPrototype, kFloorManager);
}

ZMERROR CreateGetNearestFloorsPrototype(ZMBehaviorPrototype **oPrototype) {
    // The table must keep five entries per hit, lower before upper, in the order in which WriteHit
    // fills them.
    static const struct {
        const char *name;
        ZMGUID type;
        const char *defaultText;
    } outputs[] = {{"Lower Floor", GUID_3DENTITY, nullptr},      {"Lower Floor Type", GUID_INT, "0"},
                   {"Lower Floor Normal", GUID_VECTOR, nullptr}, {"Lower Floor Distance", GUID_FLOAT, "0"},
                   {"Lower Floor Face Index", GUID_INT, "0"},    {"Upper Floor", GUID_3DENTITY, nullptr},
                   {"Upper Floor Type", GUID_INT, "0"},          {"Upper Floor Normal", GUID_VECTOR, nullptr},
                   {"Upper Floor Distance", GUID_FLOAT, "0"},    {"Upper Floor Face Index", GUID_INT, "0"}};
    ZMBehaviorPrototype *prototype = NewPrototype("Get Nearest Floors", {"In"}, {"None", "Lower", "Upper"});
    if (prototype) {
        prototype->DeclareInParameter("Position", GUID_VECTOR, "0,0,0");
        prototype->DeclareInParameter("Referential", GUID_3DENTITY);
        for (const auto &output : outputs)
            prototype->DeclareOutParameter(output.name, output.type, output.defaultText);
    }
    return FinishPrototype(prototype, kTargetable, GetNearestFloorsBehavior, oPrototype);
}

int GetNearestFloorsBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (!TargetEntity(block)) {
        block->ActivateOutput(kNone);
        return ZMBR_TARGETERROR;
    }
    FloorManager *floors = FloorsOf(iContext);
    block->ActivateInput(0, FALSE);
    YxVector position = ReadInput(block, 0, YxVector(0, 0, 0));
    if (auto *referential = dynamic_cast<ZM3dEntity *>(block->GetInputParameterObject(1))) {
        // The position is given in the referential's space and the manager is asked in world
        // space. The copy keeps input and result of the transform in separate vectors.
        const YxVector local = position;
        referential->Transform(&position, &local);
    }
    FloorNearestInfo nearest;
    // A missing manager counts as no floor found and leads to the None output.
    const int found = floors ? floors->GetNearestFloors(position, &nearest) : ZMFLOOR_NOFLOOR;
    // The ten output parameters are not written on this path and keep what they held before.
    if (found == ZMFLOOR_NOFLOOR) {
        block->ActivateOutput(kNone);
        return ZMBR_OK;
    }
    // Both sides are written whichever one was found nearest, and before the output fires, so the
    // blocks that follow can read either. The activated output only tells which side the manager
    // reported.
    WriteHit(block, floors, nearest.m_Down, kLowerHitOutputs);
    WriteHit(block, floors, nearest.m_Up, kUpperHitOutputs);
    block->ActivateOutput(found == ZMFLOOR_DOWN ? kLower : kUpper);
    return ZMBR_OK;
}

// ---------------------------------------------------------------------------
// "Floor Slider"

ZMObjectDeclaration *FloorSliderDeclaration() {
    return DeclareFloorBlock({kZormanel, "Zormanel", 0x10000}, "Floor Slider", ZMGUID(0x136044b0, 0x1c59b21a),
                             "Keeps a 3D entity within the outer edges of its floor, treating it as a circle "
                             "of the given radius.",
                             ZMCID_3DENTITY, CreateFloorSliderPrototype, kAnyContext);
}

ZMERROR CreateFloorSliderPrototype(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Floor Slider", {"On", "Off"}, {"Contact", "No Contact"});
    if (prototype) {
        prototype->DeclareInParameter("Radius", GUID_FLOAT, "1");
        // Holds the entity's position from the previous frame, which the behavior reads and writes
        // as local 0.
        prototype->DeclareLocalParameter(nullptr, GUID_VECTOR);
    }
    return FinishPrototype(prototype, kTargetable, FloorSliderBehavior, oPrototype);
}

int FloorSliderBehavior(const ZMBehaviorContext &iContext) {
    enum { kOn, kOff };
    enum { kContact, kNoContact };
    ZMBehavior *block = iContext.Behavior;
    // Off comes first and ends the run by not asking for another frame. Neither output fires.
    if (block->IsInputActive(kOff)) {
        block->ActivateInput(kOff, FALSE);
        return ZMBR_OK;
    }
    ZM3dEntity *entity = TargetEntity(block);
    // Without a target the block stops here: On is cleared and no further frame is requested.
    if (!entity) {
        block->ActivateInput(kOn, FALSE);
        block->ActivateOutput(kNoContact);
        return ZMBR_TARGETERROR;
    }
    // The fourth row of the world matrix holds the translation, so this is the entity's position
    // in world space.
    const YxVector4 &translation = entity->GetWorldMatrix()[3];
    const YxVector current(translation.x, translation.y, translation.z);
    YxVector previous(0, 0, 0);
    block->GetLocalParameterValue(0, &previous);
    const float radius = ReadInput(block, 0, 1.0f);
    // Without a floor manager there are no floors to stay on.
    FloorManager *floors = FloorsOf(iContext);
    YxVector constrained;
    // The manager gets the move from the last stored position to the current one and the radius of
    // the circle. It returns true when it had to correct the position, and constrained is read
    // only then.
    if (floors && floors->ConstrainToFloor(previous, current, radius, &constrained, -1)) {
        entity->SetPosition(&constrained, nullptr, FALSE);
        // Stores the corrected position rather than the one the entity tried to reach, so the next
        // frame's move starts from inside the edge.
        block->SetLocalParameterValue(0, &constrained, sizeof(YxVector));
        block->ActivateOutput(kContact);
    } else {
        block->SetLocalParameterValue(0, &current, sizeof(YxVector));
        block->ActivateOutput(kNoContact);
    }
    // Keeps the block running each frame, with one of the two outputs fired each time, until Off
    // arrives or the target is gone.
    return ZMBR_ACTIVATENEXTFRAME;
}

} // namespace Collision
