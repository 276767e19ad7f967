// "Character Go To Node": walks a character along a nodal path to a node
// by sending its controller "Joy_Up", "Joy_Left" and "Joy_Right", node by
// node along the shortest way, claiming the nodes and links it uses when
// several characters share the path.

#include "blocks/collision/CollisionBlocks_internal.h"
#include "blocks/collision/NodalPathBlocks.h"
#include "blocks/collision/NodalPathGraph.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMMessageManager.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"

#include <cmath>

namespace Collision {

namespace {

// Each activation collects the inputs into a Walk and passes it to Stop, StartWalk or
// ContinueWalk. StartWalk picks the first node and stores it; the loop input then has to be
// activated again and again, and ContinueWalk each time steers one step towards the stored node
// or, once there, chooses another. The next and current nodes live in local parameters between
// activations, while occupants and link activity live in the graph, where other characters meet
// them. Distances ignore height and start from the character's reference object.
constexpr int kNoCharacter = 0xA004;
constexpr int kNoNextNode = 0xA008;
// Compared with squared distances, so a node counts as a candidate up to about 3e8 units away.
constexpr float kFarAway = 1e17f;
// The cosine of about 2.6 degrees: closer to the target direction than this, the character is not
// turned any more.
constexpr float kFacing = 0.999f;
// In radians, close to the 70 degrees that the prototype gives as the default.
constexpr float kDefaultLimitAngle = 1.22f;
enum { kIn, kLoopIn, kStop };
enum { kArrived, kCantGo, kLoopOut };
enum { kNodalPath, kGoalNode, kGuardDistance, kCharacterDirection, kLimitAngle, kMarkOccupation };
// Settings share this numbering with the locals and follow them in the prototype, so "Turn With
// Messages" is 3. Moving an entry there means moving it here.
enum { kMessageTypes, kNextNode, kCurrentNode, kTurnWithMessages, kRotationSpeed };
// Indexes both the names below and the stored array of types, so the two must keep this order.
enum { kJoyUp, kJoyDown, kJoyLeft, kJoyRight, kMessageCount };
const char *const kMessageNames[kMessageCount] = {"Joy_Up", "Joy_Down", "Joy_Left", "Joy_Right"};

struct Walk {
    ZMBehavior *block;
    NodalPathGraph *graph;
    ZMCharacter *character;
    // The floor reference object or, without one, the root body part. It is both sender and
    // receiver of the messages.
    ZM3dEntity *reference;
    ZMMessageManager *messages;
    // The reference's position with y set to 0, taken once per activation.
    YxVector r;
    ZM3dEntity *goal;
    bool mark;
};

// A null entity yields the origin. Dropping y lets a node count as reached when it lies above or
// below the character's reference.
YxVector Flat(ZM3dEntity *iEntity) {
    YxVector position(0, 0, 0);
    if (iEntity)
        iEntity->GetPosition(&position);
    position.y = 0;
    return position;
}

ZM3dEntity *LocalNode(ZMBehavior *iBlock, int iLocal) {
    return ZM3dEntity::Cast(iBlock->GetLocalParameterObject(iLocal));
}

int MessageType(ZMBehavior *iBlock, int iWhich) {
    const auto *types = static_cast<const int *>(iBlock->GetLocalParameterReadDataPtr(kMessageTypes));
    // Without a stored buffer the type is -1.
    return types ? types[iWhich] : -1;
}

void Send(const Walk &iWalk, int iWhich) {
    iWalk.messages->SendMessageSingle(MessageType(iWalk.block, iWhich), iWalk.reference, iWalk.reference);
}

// Both links between the two nodes switched on or off for now.
void SetWayActivity(const Walk &iWalk, ZM3dEntity *iA, ZM3dEntity *iB, int iActive) {
    // Both directions are switched, so that a character coming the other way is kept off the same
    // stretch too.
    iWalk.graph->SetLinkActivity(iA, iB, iActive, 1);
    iWalk.graph->SetLinkActivity(iB, iA, iActive, 1);
}

bool OccupiedByAnother(const Walk &iWalk, ZM3dEntity *iNode) {
    ZMBeObject *occupant = iWalk.graph->GetOccupant(iNode);
    // The character's own claim does not count, otherwise it would block itself.
    return occupant && occupant != iWalk.character;
}

// Frees the node when this character holds it: a character that walked on
// must not free the node another one has claimed since.
void Release(const Walk &iWalk, ZM3dEntity *iNode) {
    if (iWalk.graph->GetOccupant(iNode) == iWalk.character)
        iWalk.graph->SetOccupant(iNode, nullptr);
}

ZM3dEntity *NextStep(const Walk &iWalk, ZM3dEntity *iFrom, int iStored, int iAvoid) {
    return ZM3dEntity::Cast(iWalk.graph->FindPath(iFrom, iWalk.goal, nullptr, iStored, iAvoid));
}

int StartWalk(const Walk &iWalk) {
    ZMBehavior *block = iWalk.block;
    if (ZM3dEntity *current = LocalNode(block, kCurrentNode); current && iWalk.mark)
        Release(iWalk, current);
    block->ActivateInput(kIn, FALSE);
    ZM3dEntity *best = nullptr;
    float bestDistance = kFarAway;
    for (int i = 0; i < iWalk.graph->GetNodeCount();) {
        NodalPathNode *node = iWalk.graph->GetNode(i);
        const int count = iWalk.graph->GetNodeCount();
        ZM3dEntity *object = ZM3dEntity::Cast(iWalk.graph->GetNodeObject(node));
        // Asking for a node's object can shrink the list. The next node has then moved into this
        // index, so i must stay: if node 2 of 5 goes, the former node 3 is now number 2.
        if (iWalk.graph->GetNodeCount() < count)
            continue;
        ++i;
        if (!object)
            continue;
        const float distance = SquareMagnitude(Flat(object) - iWalk.r);
        // The distance is tested first, so a path is searched just for nodes nearer than the best
        // so far. The goal itself needs no path.
        if (distance < bestDistance && (object == iWalk.goal || NextStep(iWalk, object, 1, 0))) {
            best = object;
            bestDistance = distance;
        }
    }
    if (!best) {
        block->ActivateOutput(kCantGo);
        return ZMBR_OK;
    }
    block->SetLocalParameterObject(kNextNode, best);
    // With no current node, ContinueWalk has no node to free and no link to reopen until the first
    // node is reached.
    block->SetLocalParameterObject(kCurrentNode, nullptr);
    block->ActivateOutput(kLoopOut);
    return ZMBR_OK;
}

// The forward and side axes of the character by "Character Direction".
void Axes(ZM3dEntity *iCharacter, int iDirection, YxVector *oForward, YxVector *oSide) {
    YxVector dir, up, right;
    iCharacter->GetOrientation(&dir, &up, &right);
    // Each case pairs the forward axis with the side that lies to its right, so that a positive
    // side component in Steer means a turn to the right.
    switch (iDirection) {
    case 1:
        *oForward = right, *oSide = -dir;
        break;
    case 2:
        *oForward = -right, *oSide = dir;
        break;
    case 3:
        *oForward = up, *oSide = right;
        break;
    case 4:
        *oForward = -up, *oSide = -right;
        break;
    case 5:
        *oForward = dir, *oSide = right;
        break;
    default:
        *oForward = -dir, *oSide = -right;
        break;
    }
}

int Steer(const Walk &iWalk, YxVector iToward, float iDistance, float iGuard) {
    ZMBehavior *block = iWalk.block;
    YxVector forward, side;
    Axes(iWalk.character, ReadInput(block, kCharacterDirection, 1), &forward, &side);
    // For direction 1 this is the character's up axis, which makes the rotation below a turn on
    // the spot.
    const YxVector axis = CrossProduct(forward, side);
    iToward = iToward * (1.0f / iDistance);
    const float a = DotProduct(iToward, forward), s = DotProduct(iToward, side);
    // The larger the cosine, the smaller the angle. At a limit of 70 degrees the bound is 0.34: a
    // node 60 degrees off (0.5) lets the character walk while turning, one 80 degrees off (0.17)
    // makes it turn first.
    if (iDistance > iGuard && std::cos(ReadInput(block, kLimitAngle, kDefaultLimitAngle)) < a)
        Send(iWalk, kJoyUp);
    if (a < kFacing) {
        // With messages, a side component of 0 goes to the right, so a node straight behind still
        // starts a turn. Without them, the angle shrinks with s as the character lines up.
        if (ReadLocal<BOOL>(block, kTurnWithMessages, TRUE))
            Send(iWalk, s < 0 ? kJoyLeft : kJoyRight);
        else
            iWalk.character->Rotate(&axis, -ReadLocal(block, kRotationSpeed, 1.0f) * s, nullptr, FALSE);
    }
    block->ActivateOutput(kLoopOut);
    return ZMBR_OK;
}

// The node to walk to from the node just reached; null when the goal
// cannot be reached.
ZM3dEntity *ChooseStep(const Walk &iWalk, ZM3dEntity *iCurrent) {
    // Searches by the present link activity first, so ways closed by other characters are avoided
    // where a detour exists.
    ZM3dEntity *step = NextStep(iWalk, iCurrent, 0, 0);
    if (!step) {
        step = NextStep(iWalk, iCurrent, 1, 0);
        if (!step)
            return nullptr;
        // The route exists but its first link is closed at the moment, so the character waits at
        // its node instead of giving up.
        if (!iWalk.graph->IsLinkActive(iCurrent, step))
            step = iCurrent;
    }
    if (iWalk.mark) {
        // The goal is exempt: a character may walk up to it although another one holds it.
        if (OccupiedByAnother(iWalk, step) && step != iWalk.goal) {
            step = NextStep(iWalk, iCurrent, 1, 1);
            if (!step)
                step = iCurrent;
            if (!iWalk.graph->IsLinkActive(iCurrent, step))
                step = iCurrent;
        }
        SetWayActivity(iWalk, iCurrent, step, 0);
    }
    return step;
}

int ContinueWalk(const Walk &iWalk) {
    ZMBehavior *block = iWalk.block;
    block->ActivateInput(kLoopIn, FALSE);
    const float guard = ReadInput(block, kGuardDistance, 1.0f);
    ZM3dEntity *current = LocalNode(block, kCurrentNode);
    ZM3dEntity *next = LocalNode(block, kNextNode);
    // The node stays claimed while the character is still within the guard distance, so nobody
    // else moves in too early.
    if (current && iWalk.mark && Magnitude(Flat(current) - iWalk.r) > guard)
        Release(iWalk, current);
    if (!next)
        return kNoNextNode;
    // Someone claimed the node after it was chosen. The character heads back to its current node;
    // the stored next node stays, so it is tried again on the next activation.
    if (current && iWalk.mark && OccupiedByAnother(iWalk, next) && next != iWalk.goal)
        next = current;
    YxVector toward = Flat(next) - iWalk.r;
    float distance = Magnitude(toward);
    if (distance < guard) {
        // The stretch has been walked, so it opens again for others.
        if (current && iWalk.mark)
            SetWayActivity(iWalk, current, next, 1);
        if (next == iWalk.goal) {
            block->ActivateOutput(kArrived);
            return ZMBR_OK;
        }
        // The claim can be refused. The character then loops without steering, and tries again
        // next time as the stored nodes have not changed.
        if (iWalk.mark && !iWalk.graph->SetOccupant(next, iWalk.character)) {
            block->ActivateOutput(kLoopOut);
            return ZMBR_OK;
        }
        current = next;
        block->SetLocalParameterObject(kCurrentNode, current);
        ZM3dEntity *step = ChooseStep(iWalk, current);
        if (!step) {
            block->ActivateOutput(kCantGo);
            return ZMBR_OK;
        }
        toward = Flat(step) - iWalk.r;
        distance = Magnitude(toward);
        // Stored once a step is known, and the steering below already aims at it in the same
        // activation.
        block->SetLocalParameterObject(kNextNode, step);
    }
    return Steer(iWalk, toward, distance, guard);
}

int Stop(const Walk &iWalk) {
    ZMBehavior *block = iWalk.block;
    block->ActivateInput(kLoopIn, FALSE);
    block->ActivateInput(kStop, FALSE);
    ZM3dEntity *next = LocalNode(block, kNextNode), *current = LocalNode(block, kCurrentNode);
    // Reopens the stretch that ChooseStep may have closed, which would otherwise stay shut for
    // other characters after the walk is broken off.
    if (next && current)
        SetWayActivity(iWalk, current, next, 1);
    return ZMBR_OK;
}

int CharacterGoToNodeBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMCharacter *character = ZMCharacter::Cast(block->GetTarget());
    if (!character) {
        block->ActivateOutput(kCantGo);
        return kNoCharacter;
    }
    Walk walk{block,
              ReachGraph(block, kNodalPath),
              character,
              nullptr,
              Messages(iContext),
              YxVector(0, 0, 0),
              ZM3dEntity::Cast(block->GetInputParameterObject(kGoalNode)),
              ReadInput<BOOL>(block, kMarkOccupation, FALSE) != FALSE};
    walk.reference = character->GetFloorReferenceObject();
    if (!walk.reference)
        walk.reference = character->GetRootBodyPart();
    if (!walk.reference)
        return kNoCharacter;
    walk.r = Flat(walk.reference);
    // Stop is tested before the others, so it wins when several inputs are active at once.
    if (block->IsInputActive(kStop))
        return Stop(walk);
    if (block->IsInputActive(kIn))
        return StartWalk(walk);
    return ContinueWalk(walk);
}

int CharacterGoToNodeCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_LOAD:
    case ZMBEHAVIOR_CALLBACK_READSTATE: {
        int types[kMessageCount];
        // Type numbers are given out by the message manager at run time, so they are registered
        // again after loading and not taken from the saved data.
        for (int i = 0; i < kMessageCount; ++i)
            types[i] = Messages(iContext)->AddMessageType(kMessageNames[i]);
        block->SetLocalParameterValue(kMessageTypes, types, sizeof(types));
        break;
    }
    case ZMBEHAVIOR_CALLBACK_DELETE: {
        auto *types = static_cast<int *>(block->GetLocalParameterWriteDataPtr(kMessageTypes));
        if (types)
            types[kJoyUp] = 0;
        break;
    }
    default:
        break;
    }
    return 0;
}

} // namespace

ZMObjectDeclaration *CharacterGoToNodeDeclaration() {
    return ZMCreateBlockDeclaration(
        {ZMGUID(0, 0), "Zormanel", 0x10000}, "Character Go To Node",
        "Makes the target character walk to the selected node by the shortest path.",
        "3D Transformations/Nodal Path", ZMGUID(0x4c710f65, 0x32ed4ea6), ZMCID_CHARACTER,
        CreateCharacterGoToNodePrototype);
}

ZMERROR CreateCharacterGoToNodePrototype(ZMBehaviorPrototype **oPrototype) {
    // The order of inputs, outputs and parameters here is what the enums at the top count by.
    return MakePrototype({"Character Go To Node",
                          {"In", "Loop In", "Stop"},
                          {"Arrived", "Can't Go", "Loop Out"},
                          {{kInput, "Nodal Path", GUID_GROUP},
                           {kInput, "Goal Node", GUID_3DENTITY},
                           {kInput, "Guard Distance", GUID_FLOAT, "1"},
                           {kInput, "Character Direction", GUID_DIRECTION, "X"},
                           {kInput, "Limit Angle", GUID_ANGLE, "0:70"},
                           {kInput, "Mark Occupation", GUID_BOOL, "FALSE"},
                           {kLocal, nullptr, GUID_VOIDBUF},
                           {kLocal, nullptr, GUID_3DENTITY},
                           {kLocal, nullptr, GUID_3DENTITY},
                           {kSetting, "Turn With Messages", GUID_BOOL, "TRUE"},
                           {kSetting, "Rotation Speed", GUID_PERCENTAGE, "100"}},
                          kTargetable,
                          CharacterGoToNodeBehavior,
                          CharacterGoToNodeCallback},
                         oPrototype);
}

} // namespace Collision
