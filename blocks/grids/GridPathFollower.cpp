/*
 * Walks a character along a grid path by steering it: a phase works out the target and the wanted
 * direction, and a message step turns that into joystick messages sent to the character. Setup
 * takes over the path and must be followed by StartSegment, which loads a segment and its first
 * target. Segments are stored with the goal's first, so the index falls to 0 along the way. Doors
 * are crossed on foot, while teleporters run phases that hide and reposition the character. At the
 * end the follower finishes or reverses the path.
 */
#include "blocks/grids/GridPathFollower.h"

#include "blocks/grids/GridPathGraph.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/core/ZMMessageManager.h"
#include "foundation/math/YxRandom.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"
#include "render/entities/ZMGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// The vector in the ground plane, at unit length unless it is zero.
YxVector Flat(const YxVector &iVector) {
    YxVector flat(iVector.x, 0.0f, iVector.z);
    const float length = flat.Magnitude();
    return length > 0.0f ? flat * (1.0f / length) : flat;
}

float FlatDistance(const YxVector &iA, const YxVector &iB) {
    return YxVector(iA.x - iB.x, 0.0f, iA.z - iB.z).Magnitude();
}

// The character's axes as the entity gives them.
struct Axes {
    explicit Axes(ZM3dEntity *iEntity) { iEntity->GetOrientation(&dir, &up, &right); }
    YxVector dir, up, right;
};

int LinkerKind(const GridPathSegment *iSegment) {
    return iSegment && iSegment->linker ? iSegment->linker->kind : 0;
}

} // namespace

GridPathFollower::GridPathFollower(ZMMessageManager *iMessages, ZMAttributeManager *iAttributes,
                                   const GridSquareNodes *iSquares, const GridFollowers *iFollowers)
    : m_Messages(iMessages), m_Attributes(iAttributes), m_Squares(iSquares), m_Followers(iFollowers),
      m_JoyUp(iMessages->AddMessageType("Joy_Up")), m_JoyDown(iMessages->AddMessageType("Joy_Down")),
      m_JoyLeft(iMessages->AddMessageType("Joy_Left")), m_JoyRight(iMessages->AddMessageType("Joy_Right")) {}

void GridPathFollower::Setup(const GridFollowerSetup &iSetup, GridPath &ioPath, int iObstacleAttribute) {
    static const Step directions[6] = {&GridPathFollower::DirectionX, &GridPathFollower::DirectionMinusX,
                                       &GridPathFollower::DirectionY, &GridPathFollower::DirectionMinusY,
                                       &GridPathFollower::DirectionZ, &GridPathFollower::DirectionMinusZ};
    m_Path.Clear();
    m_Path.length = 0.0f;
    m_Path.TakeFrom(ioPath);
    m_ObstacleAttribute = iObstacleAttribute;
    m_Character = iSetup.character;
    m_Behavior = iSetup.behavior;
    m_PathId = iSetup.pathId;
    m_TeleporterOutputs = m_Behavior && m_Behavior->GetOutputCount() == 7;
    const float factor = iSetup.changeDirectionFactor;
    m_ReachFactor = factor > 1.0f ? 1.0f : factor < 0.0f ? 0.0001f : factor;
    // Steer compares a dot product with this: a limit of 60 degrees gives 0.5, which lets the
    // character walk when it faces within 60 degrees of the wanted direction. 120 degrees gives
    // 0.5 too.
    m_CosLimit = std::fabs(std::cos(iSetup.limitAngle));
    const float fuzz = std::min(std::fabs(iSetup.fuzzyness), 1.0f);
    // Scales a random integer to the range 0 to fuzz. With m_HalfFuzz taken off, a fuzzyness of
    // 0.4 shifts a target by -0.2 to 0.2 squares on each axis.
    m_Fuzz = fuzz / static_cast<float>(YX_RAND_MAX);
    m_HalfFuzz = fuzz * 0.5f;
    m_ToAndFro = iSetup.toAndFro;
    m_MaxBlockedTime = std::max(iSetup.maxBlockedTime, 0.0f);
    m_BlockedDistance = std::fabs(iSetup.blockedDistance);
    ReadObstacle(m_Character, &m_Mask, &m_CollisionRadius, &m_AvoidRadius);
    m_EnterTime = std::max(iSetup.enterTime, 0.0f);
    m_TravelTime = iSetup.travelTime;
    m_ExitTime = iSetup.exitTime;
    m_LinkersAsObstacles = m_Path.linkersAsObstacles;
    m_ObstacleLayer = m_Path.obstacleLayer;
    m_Threshold = m_Path.threshold;
    m_State = GRIDFOLLOWER_FOLLOWING;
    m_Phase = &GridPathFollower::Follow;
    m_Message = &GridPathFollower::Steer;
    m_TurnCountdown = 0;
    if (iSetup.characterDirection >= 1 && iSetup.characterDirection <= 6)
        m_Direction = directions[iSetup.characterDirection - 1];
    m_Current = m_Next = nullptr;
    m_BlockedWatch.Reset();
}

void GridPathFollower::LoadSegment(int iIndex) {
    m_Current = m_Path.GetSegment(iIndex);
    if (iIndex != 0)
        m_Next = m_Path.GetSegment(iIndex - 1);
    m_SquareCount = m_Current->GetSquareCount();
    m_Grid = m_Current->grid;
    m_Layer = m_Grid->GetLayer(m_ObstacleLayer);
    m_Grid->GetScale(&m_Scale, TRUE);
    // Height is left out so that the reach radius lies in the ground plane: squares of 3 by 4 with
    // a factor of 0.5 give 5 * 0.5 = 2.5.
    m_Scale.y = 0.0f;
    m_SquareRadius = m_CollisionRadius / m_Scale.x;
    m_ReachRadius = m_Scale.Magnitude() * m_ReachFactor;
    m_Width = m_Grid->GetWidth();
    m_Length = m_Grid->GetLength();
}

void GridPathFollower::StartSegment(int iT) {
    // iT counts from the start of the walk: with three segments, 0 loads index 2 and 2 loads index
    // 0.
    m_SegmentIndex = m_Path.GetSegmentCount() - iT - 1;
    LoadSegment(m_SegmentIndex);
    UpdatePosition();
    m_BlockedOrigin = m_Position;
    m_SquareIndex = 1;
    FirstTarget();
}

void GridPathFollower::Stop() {
    m_State = GRIDFOLLOWER_FINISHED;
    m_Phase = &GridPathFollower::Follow;
    m_Path.Clear();
    m_Current = m_Next = nullptr;
    // A walk stopped inside a teleporter would otherwise leave the character invisible.
    if (m_Hidden && m_Character)
        m_Character->Show(ZMSHOW);
    m_Hidden = false;
}

void GridPathFollower::UpdatePosition() {
    ZM3dEntity *floor = m_Character->GetFloorReferenceObject();
    m_Reference = floor ? floor : static_cast<ZM3dEntity *>(m_Character->GetRootBodyPart());
    if (!m_Reference)
        m_Reference = m_Character;
    m_Reference->GetPosition(&m_Position);
    m_Position.y = 0.0f;
}

YxVector GridPathFollower::Fuzzed(const YxVector &iPoint) {
    if (m_Fuzz == 0.0f)
        return iPoint;
    YxVector local, world;
    m_Grid->InverseTransform(&local, &iPoint);
    local.x += static_cast<float>(YxRand()) * m_Fuzz - m_HalfFuzz;
    local.z += static_cast<float>(YxRand()) * m_Fuzz - m_HalfFuzz;
    m_Grid->Transform(&world, &local);
    return world;
}

YxVector GridPathFollower::SquareTarget(int iSquare) {
    YxVector centre;
    // Squares are numbered row by row: in a grid 10 wide, 23 is column 3 of row 2.
    m_Grid->Get3dPosFrom2dCoords(&centre, iSquare % m_Width, iSquare / m_Width);
    return Fuzzed(centre);
}

void GridPathFollower::AimAt(const YxVector &iTarget) {
    m_Target = iTarget;
    m_Target.y = 0.0f;
    const YxVector run(m_Target.x - m_SegmentStart.x, 0.0f, m_Target.z - m_SegmentStart.z);
    m_SegmentDirection = Flat(run);
    m_SegmentLength = run.Magnitude();
}

void GridPathFollower::FirstTarget() {
    m_SegmentStart = m_Position;
    AimAt(SquareTarget(m_Current->GetSquare(1)));
}

void GridPathFollower::NextTarget() {
    // The new part begins at the old target, not at the character, so the parts join up and Desire
    // pulls a straying character back onto them.
    m_SegmentStart = m_Target;
    if (m_SegmentIndex != 0 || m_SquareIndex != m_SquareCount - 1) {
        AimAt(SquareTarget(m_Current->GetSquare(m_SquareIndex)));
        return;
    }
    // The goal itself ends the path, brought to the grid's own level.
    YxVector local, level;
    m_Grid->InverseTransform(&local, &m_Path.goal);
    local.y = 0.0f;
    m_Grid->Transform(&level, &local);
    AimAt(Fuzzed(level));
}

void GridPathFollower::Follow() {
    UpdatePosition();
    if (m_Grid->GetMoveableFlags() & YX_MOVEABLE_HASMOVED)
        NextTarget();
    if (FlatDistance(m_Position, m_Target) < m_ReachRadius) {
        // Read before EndSegment, which loads the next segment and so changes m_Current.
        m_LinkerKind = LinkerKind(m_Current);
        if (++m_SquareIndex < m_SquareCount)
            NextTarget();
        else if (!EndSegment())
            return;
    }
    Desire();
}

bool GridPathFollower::EndSegment() {
    --m_SegmentIndex;
    if (m_SegmentIndex < 0 || m_LinkerKind == GRIDLINKER_END) {
        if (!m_ToAndFro) {
            m_State = GRIDFOLLOWER_FINISHED;
            return false;
        }
        // With the segment order turned round, index i becomes count - 1 - i, and StartSegment
        // maps t the same way, so the segment just walked is the first one back. Stopped by an end
        // linker at index 1 of 3, m_SegmentIndex is 0 by now and t is 1, which loads index 1.
        const int t = m_LinkerKind == GRIDLINKER_END ? m_SegmentIndex + 1 : 0;
        m_Path.Reverse();
        StartSegment(t);
        return true;
    }
    LoadSegment(m_SegmentIndex);
    if (m_LinkerKind == GRIDLINKER_DOOR) {
        // The new segment's square 0 still has to be walked to, so the index starts at 0 instead
        // of 1.
        m_SquareIndex = 0;
        NextTarget();
        return true;
    }
    // The character comes out of the teleporter on the new segment's first square.
    m_SquareIndex = 1;
    // m_Position now holds the exit point. The teleporter phases do not refresh it, and
    // TravelTeleporter puts the character there.
    m_Grid->Get3dPosFrom2dCoords(&m_Position, m_Current->GetSquare(0) % m_Width,
                                 m_Current->GetSquare(0) / m_Width);
    m_TeleportWatch.Reset();
    m_State = GRIDFOLLOWER_ENTERING;
    m_Phase = &GridPathFollower::EnterTeleporter;
    Activate(GRIDFOLLOWER_OUT_ENTER);
    EnterTeleporter();
    return true;
}

// The point one square ahead on the straight part followed, or the target
// itself near its end.
void GridPathFollower::Desire() {
    // Projects the character onto the part and adds one square. From (0,0,0) along x, with squares
    // of 1 and a length of 5, a character at (2,0,1) aims at (3,0,0); at x 4.5 the point would be
    // 5.5, past the end, so the target is used.
    const float along = (m_Position - m_SegmentStart).Dot(m_SegmentDirection) + m_Scale.x;
    const YxVector ahead = m_SegmentStart + m_SegmentDirection * along;
    const bool onPart = (ahead - m_SegmentStart).Magnitude() <= m_SegmentLength;
    m_Desired = Flat((onPart ? ahead : m_Target) - m_Position);
}

GridLinker *GridPathFollower::NextLinker() const {
    return m_Next ? m_Next->linker : nullptr;
}

void GridPathFollower::EnterTeleporter() {
    GridLinker *linker = NextLinker();
    // An occupied linker restarts the clock, so the full enter time has to pass after it becomes
    // free.
    if (linker && linker->occupied)
        m_TeleportWatch.Reset();
    if (m_TeleportWatch.Current() < m_EnterTime)
        return;
    m_State = GRIDFOLLOWER_TRAVELLING;
    m_Phase = &GridPathFollower::TravelTeleporter;
    m_Character->Show(ZMHIERARCHICALHIDE);
    m_Hidden = true;
    m_TeleportWatch.Reset();
    Activate(GRIDFOLLOWER_OUT_TRAVEL);
    if (linker)
        linker->occupied = true;
}

void GridPathFollower::TravelTeleporter() {
    if (m_TeleportWatch.Current() < m_TravelTime)
        return;
    m_State = GRIDFOLLOWER_LEAVING;
    m_Phase = &GridPathFollower::ExitTeleporter;
    m_Character->SetPosition(&m_Position);
    m_Character->Show(ZMSHOW);
    m_Hidden = false;
    m_TeleportWatch.Reset();
    Activate(GRIDFOLLOWER_OUT_EXIT);
}

void GridPathFollower::ExitTeleporter() {
    if (m_TeleportWatch.Current() < m_ExitTime)
        return;
    if (GridLinker *linker = NextLinker())
        linker->occupied = false;
    m_State = GRIDFOLLOWER_FOLLOWING;
    m_Phase = &GridPathFollower::Follow;
    FirstTarget();
}

void GridPathFollower::Activate(int iOutput, int iParameter, ZMObject *iObject) {
    // The teleporter outputs are used only on a behavior with exactly seven outputs; on another,
    // those activations are dropped.
    if (!m_Behavior || (iOutput >= GRIDFOLLOWER_OUT_ENTER && !m_TeleporterOutputs))
        return;
    m_Behavior->ActivateOutput(iOutput);
    if (iParameter >= 0)
        m_Behavior->SetOutputParameterObject(iParameter, iObject);
}

void GridPathFollower::Send(int iType) {
    m_Messages->SendMessageSingle(iType, m_Character, m_Character);
}

// iStraight is a cosine: 0.9 tolerates about 26 degrees without turning, 0.99 about 8. A target
// straight behind has a side product of 0 and turns right.
void GridPathFollower::Turn(float iStraight) {
    (this->*m_Direction)();
    if (m_Forward.Dot(m_Desired) < iStraight)
        Send(m_Desired.Dot(m_Side) < 0.0f ? m_JoyLeft : m_JoyRight);
}

void GridPathFollower::Steer() {
    if (m_State != GRIDFOLLOWER_FOLLOWING)
        return;
    Turn(0.9f);
    // A running countdown sends the character forward whatever its angle, one less each call;
    // otherwise it turns on the spot until it is within the limit.
    if (m_TurnCountdown != 0 || m_Forward.Dot(m_Desired) > m_CosLimit)
        Send(m_JoyUp);
    if (m_TurnCountdown != 0)
        --m_TurnCountdown;
}

void GridPathFollower::SteerAvoid() {
    if (m_State != GRIDFOLLOWER_FOLLOWING)
        return;
    Turn(0.99f);
    Send(m_JoyUp);
}

// m_Side must be the right-hand side of m_Forward, since Turn picks left or right by the sign of
// the product with it. Facing along the right axis, that side is the negative dir axis.
void GridPathFollower::DirectionX() {
    const Axes axes(m_Character);
    m_Forward = axes.right;
    m_Side = -axes.dir;
}

void GridPathFollower::DirectionMinusX() {
    const Axes axes(m_Character);
    m_Forward = -axes.right;
    m_Side = axes.dir;
}

void GridPathFollower::DirectionY() {
    const Axes axes(m_Character);
    m_Forward = axes.up;
    m_Side = axes.right;
}

void GridPathFollower::DirectionMinusY() {
    const Axes axes(m_Character);
    m_Forward = -axes.up;
    m_Side = -axes.right;
}

void GridPathFollower::DirectionZ() {
    const Axes axes(m_Character);
    m_Forward = axes.dir;
    m_Side = axes.right;
}

// Both axes flip together: a target on the character's own right gives a negative side product and
// sends left.
void GridPathFollower::DirectionMinusZ() {
    const Axes axes(m_Character);
    m_Forward = -axes.dir;
    m_Side = -axes.right;
}
