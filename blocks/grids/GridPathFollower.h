#pragma once
// Drives a character along a kept grid path by the joystick messages its
// own behaviors obey ("Joy_Up" forward, "Joy_Left" and "Joy_Right" to
// turn): it aims at the path's squares in turn, hides, moves and shows the
// character through teleporters between grids, pushes it out of other
// followers, obstacles and blocked squares, reports collisions and
// avoidances on its block's outputs and declares itself blocked when the
// character stops making progress.

#include "blocks/grids/GridPath.h"
#include "foundation/math/YxVector.h"
#include "foundation/system/YxProfiler.h"

#include <memory>
#include <vector>

class GridLinker;
class GridPathFollower;
class GridSquareNode;
class ZM3dEntity;
class ZMAttributeManager;
class ZMBehavior;
class ZMBeObject;
class ZMCharacter;
class ZMGrid;
class ZMLayer;
class ZMMessageManager;
class ZMObject;

// What the follower block hands the engine for a new follower.
struct GridFollowerSetup {
    ZMCharacter *character = nullptr;
    int pathId = 0;
    // 1 X, 2 -X, 3 Y, 4 -Y, 5 Z, 6 -Z: the character's axis that points forward.
    int characterDirection = 5;
    float changeDirectionFactor = 1.0f;
    // Radians.
    float limitAngle = 1.22f;
    float fuzzyness = 0.0f;
    bool toAndFro = false;
    // Milliseconds.
    float maxBlockedTime = 0.0f;
    float blockedDistance = 0.0f;
    float enterTime = 0.0f;
    float travelTime = 0.0f;
    float exitTime = 0.0f;
    ZMBehavior *behavior = nullptr;
};

enum GridFollowerState {
    GRIDFOLLOWER_FOLLOWING = 1,
    GRIDFOLLOWER_FOLLOWINGTOO = 2,
    GRIDFOLLOWER_BLOCKED = 3,
    GRIDFOLLOWER_PAUSED = 4,
    GRIDFOLLOWER_ENTERING = 5,
    GRIDFOLLOWER_TRAVELLING = 6,
    GRIDFOLLOWER_LEAVING = 7,
    GRIDFOLLOWER_FINISHED = 8,
};

// The follower block's outputs and output parameters the follower sets.
enum GridFollowerOutput {
    GRIDFOLLOWER_OUT_COLLISION = 2,
    GRIDFOLLOWER_OUT_AVOID = 3,
    GRIDFOLLOWER_OUT_ENTER = 4,
    GRIDFOLLOWER_OUT_TRAVEL = 5,
    GRIDFOLLOWER_OUT_EXIT = 6,
    GRIDFOLLOWER_PARAM_COLLISION = 0,
    GRIDFOLLOWER_PARAM_AVOID = 1,
};

typedef std::vector<std::unique_ptr<GridPathFollower>> GridFollowers;
typedef std::vector<std::unique_ptr<GridSquareNode>> GridSquareNodes;

class GridPathFollower {
public:
    // The square nodes and the followers are the engine's.
    GridPathFollower(ZMMessageManager *iMessages, ZMAttributeManager *iAttributes,
                     const GridSquareNodes *iSquares, const GridFollowers *iFollowers);
    GridPathFollower(const GridPathFollower &) = delete;
    GridPathFollower &operator=(const GridPathFollower &) = delete;

    // Takes the path's segments; following, the first segment not started.
    void Setup(const GridFollowerSetup &iSetup, GridPath &ioPath, int iObstacleAttribute);
    // The t-th segment in travel order becomes the current one.
    void StartSegment(int iT);
    // Finished, path dropped, the character shown when it was hidden.
    void Stop();

    // The frame's work, in the engine's three passes.
    void RunPhase() { (this->*m_Phase)(); }
    void Detect();
    void RunMessage() { (this->*m_Message)(); }

    int GetState() const { return m_State; }
    void SetState(int iState) { m_State = iState; }
    int GetPathId() const { return m_PathId; }
    ZMCharacter *GetCharacter() const { return m_Character; }
    ZMBehavior *GetBehavior() const { return m_Behavior; }
    ZM3dEntity *GetReference() const { return m_Reference; }
    ZMGrid *GetGrid() const { return m_Grid; }
    const YxVector &GetPosition() const { return m_Position; }
    const YxVector &GetTarget() const { return m_Target; }
    const YxVector &GetDesiredDirection() const { return m_Desired; }
    const YxVector &GetForward() const { return m_Forward; }
    int GetMask() const { return m_Mask; }
    float GetCollisionRadius() const { return m_CollisionRadius; }
    float GetReachRadius() const { return m_ReachRadius; }
    int GetSegmentIndex() const { return m_SegmentIndex; }
    int GetSquareIndex() const { return m_SquareIndex; }
    int GetTurnCountdown() const { return m_TurnCountdown; }
    bool IsHidden() const { return m_Hidden; }
    const GridPath &GetPath() const { return m_Path; }

private:
    typedef void (GridPathFollower::*Step)();

    void Follow();
    void EnterTeleporter();
    void TravelTeleporter();
    void ExitTeleporter();
    void Steer();
    void SteerAvoid();
    void DirectionX();
    void DirectionMinusX();
    void DirectionY();
    void DirectionMinusY();
    void DirectionZ();
    void DirectionMinusZ();

    // The segment's grid, layer, size, scale and radii.
    void LoadSegment(int iIndex);
    // Past the last square of the current segment: false when the path ended.
    bool EndSegment();
    void UpdatePosition();
    void FirstTarget();
    void NextTarget();
    // The square's centre moved by the fuzz, y = 0.
    YxVector SquareTarget(int iSquare);
    YxVector Fuzzed(const YxVector &iPoint);
    void AimAt(const YxVector &iTarget);
    void Desire();
    void Turn(float iStraight);
    void Send(int iType);
    void Activate(int iOutput, int iParameter = -1, ZMObject *iObject = nullptr);
    GridLinker *NextLinker() const;

    // Detection.
    void ReadObstacle(ZMBeObject *iObject, int *oMask, float *oCollision, float *oAvoid) const;
    void Push(const YxVector &iFrom, float iRadius);
    void AvoidFollower(const GridPathFollower &iOther);
    void AvoidObstacle(const YxVector &iObstacle);
    bool CountsAsBlocked(int iX, int iY) const;
    void KeepOutOfSquares();
    void CheckBlocked();

    ZMMessageManager *m_Messages;
    ZMAttributeManager *m_Attributes;
    const GridSquareNodes *m_Squares;
    const GridFollowers *m_Followers;
    int m_JoyUp;
    int m_JoyDown;
    int m_JoyLeft;
    int m_JoyRight;
    int m_ObstacleAttribute = -1;
    ZMCharacter *m_Character = nullptr;
    ZMBehavior *m_Behavior = nullptr;
    int m_PathId = 0;
    bool m_TeleporterOutputs = false;
    float m_ReachFactor = 1.0f;
    float m_CosLimit = 0.0f;
    float m_Fuzz = 0.0f;
    float m_HalfFuzz = 0.0f;
    bool m_ToAndFro = false;
    float m_MaxBlockedTime = 0.0f;
    float m_BlockedDistance = 0.0f;
    int m_Mask = 0;
    float m_CollisionRadius = -1.0f;
    float m_AvoidRadius = 1.0f;
    float m_EnterTime = 0.0f;
    float m_TravelTime = 0.0f;
    float m_ExitTime = 0.0f;
    int m_State = GRIDFOLLOWER_FINISHED;
    Step m_Phase = &GridPathFollower::Follow;
    // A direction that was never one of the six leaves the Z axis.
    Step m_Direction = &GridPathFollower::DirectionZ;
    Step m_Message = &GridPathFollower::Steer;
    bool m_Hidden = false;
    bool m_LinkersAsObstacles = false;
    int m_ObstacleLayer = 0;
    int m_Threshold = 0;
    int m_TurnCountdown = 0;
    GridPath m_Path;
    int m_SegmentIndex = 0;
    GridPathSegment *m_Current = nullptr;
    GridPathSegment *m_Next = nullptr;
    int m_SquareIndex = 0;
    int m_SquareCount = 0;
    ZMGrid *m_Grid = nullptr;
    ZMLayer *m_Layer = nullptr;
    int m_Width = 0;
    int m_Length = 0;
    YxVector m_Scale;
    float m_SquareRadius = 0.0f;
    float m_ReachRadius = 0.0f;
    ZM3dEntity *m_Reference = nullptr;
    YxVector m_Position;
    YxVector m_Desired;
    YxVector m_SegmentDirection;
    YxVector m_Forward;
    YxVector m_Side;
    YxVector m_Target;
    YxVector m_SegmentStart;
    float m_SegmentLength = 0.0f;
    YxVector m_BlockedOrigin;
    int m_LinkerKind = 0;
    YxTimeProfiler m_TeleportWatch;
    YxTimeProfiler m_BlockedWatch;
};
