// The follower's checks between its phase and its messages: collisions and
// avoidance against the other followers and the path-finding obstacles,
// the push out of blocked squares and the blocked detection.

#include "blocks/grids/GridPathFollower.h"

#include "blocks/grids/GridPathGraph.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMStructHelper.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMClassRegistry.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMCharacter.h"
#include "render/entities/ZMGrid.h"
#include "render/entities/ZMLayer.h"

#include <algorithm>
#include <cmath>

namespace {

// Used as member indices into the obstacle attribute's structure, so the order has to match the
// order of its members.
enum ObstacleMember { kMask, kCollisionRadius, kAvoidRadius };

// Ignores height. Two points at the same place give the zero vector instead of a division by zero,
// and callers rely on that to get no direction at all.
YxVector FlatUnit(float iX, float iZ) {
    const float length = std::sqrt(iX * iX + iZ * iZ);
    return length > 0.0f ? YxVector(iX / length, 0.0f, iZ / length) : YxVector(0.0f, 0.0f, 0.0f);
}

float FlatDistance(const YxVector &iA, const YxVector &iB) {
    const float dx = iA.x - iB.x, dz = iA.z - iB.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The step of a cosine between two directions: 0 ahead, 6 behind.
int AngleStep(float iCosine) {
    // 0.707 is about the cosine of 45 degrees, so the step changes at 45, 90 and 135 degrees. The
    // steps are even, which leaves the lowest bit free for the side that the caller adds.
    return iCosine < -0.707f ? 6 : iCosine < 0.0f ? 4 : iCosine < 0.707f ? 2 : 0;
}

// An obstacle found by the scans: the one collided with and the one to avoid.
template <class Found> struct Nearby {
    // The pointers are borrowed from the lists being scanned. The radius is kept only for
    // obstacles, as a follower found carries its own.
    Found *collision = nullptr;
    float collisionRadius = 0.0f;
    Found *avoid = nullptr;
    // Ends a scan early. Until then a later match replaces an earlier one, so the result is not
    // necessarily the nearest.
    bool Both() const { return collision && avoid; }
};

} // namespace

// Sets defaults first, so an object without the attribute, or a missing member, still gives
// defined values. The default mask of 0 shares no bit with any other, so such an object is passed
// over by the scans.
void GridPathFollower::ReadObstacle(ZMBeObject *iObject, int *oMask, float *oCollision, float *oAvoid) const {
    *oMask = 0;
    *oCollision = -1.0f;
    *oAvoid = 1.0f;
    auto *value = iObject && m_ObstacleAttribute >= 0
                      ? static_cast<ZMParameter *>(iObject->GetAttributeParameter(m_ObstacleAttribute))
                      : nullptr;
    if (!value)
        return;
    ZMStructHelper members(value);
    if (ZMParameterOut *mask = members.GetMember(kMask))
        mask->GetValue(oMask, FALSE);
    if (ZMParameterOut *collision = members.GetMember(kCollisionRadius))
        collision->GetValue(oCollision, FALSE);
    if (ZMParameterOut *avoid = members.GetMember(kAvoidRadius))
        avoid->GetValue(oAvoid, FALSE);
}

// Runs only while following. It sets plain steering as the next message, then lets the checks
// replace it: avoidance switches to SteerAvoid, and the blocked check may change the state. The
// order matters, since the defaults would otherwise overwrite those results.
void GridPathFollower::Detect() {
    if (m_State != GRIDFOLLOWER_FOLLOWING && m_State != GRIDFOLLOWER_FOLLOWINGTOO)
        return;
    m_Message = &GridPathFollower::Steer;
    m_State = GRIDFOLLOWER_FOLLOWING;
    // A collision radius of -1, the default ReadObstacle gives, turns off everything below,
    // including the push out of squares and the blocked check.
    if (m_CollisionRadius == -1.0f)
        return;
    Nearby<const GridPathFollower> followers;
    // A mask of 0 skips both scans, but the square and blocked checks at the end still run.
    for (std::size_t at = 0; m_Mask != 0 && at < m_Followers->size() && !followers.Both(); ++at) {
        const GridPathFollower &other = *(*m_Followers)[at];
        if (&other == this || other.m_Grid != m_Grid || other.m_Character == m_Character ||
            (other.m_Mask & m_Mask) == 0)
            continue;
        const float d = FlatDistance(m_Position, other.m_Position);
        if (d <= m_CollisionRadius + other.m_CollisionRadius)
            followers.collision = &other;
        // Adds the other's collision radius, not its avoid radius. With an avoid radius of 3 here
        // and a collision radius of 1 there, avoidance starts at a distance of 4.
        if (d <= m_AvoidRadius + other.m_CollisionRadius)
            followers.avoid = &other;
    }
    Nearby<ZM3dEntity> obstacles;
    YxVector avoidPosition;
    // Followers take precedence: the obstacles are scanned only if a slot is still open, and an
    // obstacle is used below only where no follower filled the same slot.
    if (!followers.Both()) {
        const XObjectPointerArray &carriers = m_Attributes->GetAttributeListPtr(m_ObstacleAttribute);
        for (int at = 0; m_Mask != 0 && at < carriers.Size() && !obstacles.Both(); ++at) {
            // Only entities have a place to keep away from.
            if (carriers[at] == m_Character || !ZMIsChildClassOf(carriers[at], ZMCID_3DENTITY))
                continue;
            auto *obstacle = static_cast<ZM3dEntity *>(carriers[at]);
            int mask = 0;
            float radius = 0.0f, unused = 0.0f;
            ReadObstacle(obstacle, &mask, &radius, &unused);
            if ((mask & m_Mask) == 0)
                continue;
            YxVector position;
            obstacle->GetPosition(&position);
            const float d = FlatDistance(m_Position, position);
            if (d <= m_CollisionRadius + radius) {
                obstacles.collision = obstacle;
                obstacles.collisionRadius = radius;
            }
            if (d <= m_AvoidRadius + radius) {
                obstacles.avoid = obstacle;
                avoidPosition = position;
            }
        }
    }
    // Collision and avoidance are handled apart, so one frame can push away from one object and
    // steer around another.
    if (followers.collision) {
        Push(followers.collision->m_Position, followers.collision->m_CollisionRadius);
        Activate(GRIDFOLLOWER_OUT_COLLISION, GRIDFOLLOWER_PARAM_COLLISION, followers.collision->m_Character);
    } else if (obstacles.collision) {
        YxVector position;
        obstacles.collision->GetPosition(&position);
        Push(position, obstacles.collisionRadius);
        Activate(GRIDFOLLOWER_OUT_COLLISION, GRIDFOLLOWER_PARAM_COLLISION, obstacles.collision);
    }
    if (followers.avoid) {
        AvoidFollower(*followers.avoid);
        Activate(GRIDFOLLOWER_OUT_AVOID, GRIDFOLLOWER_PARAM_AVOID, followers.avoid->m_Character);
    } else if (obstacles.avoid) {
        AvoidObstacle(avoidPosition);
        Activate(GRIDFOLLOWER_OUT_AVOID, GRIDFOLLOWER_PARAM_AVOID, obstacles.avoid);
    }
    KeepOutOfSquares();
    CheckBlocked();
}

// Out of the other's reach along the line from it; two at one place stay.
void GridPathFollower::Push(const YxVector &iFrom, float iRadius) {
    // Moves by the overlap: radii of 1 and 0.5 at a distance of 1.2 give a push of 0.3. It moves
    // the character and leaves m_Position as it is, so the later checks in the same frame still
    // work from the old position.
    const float d = FlatDistance(m_Position, iFrom);
    const YxVector away = FlatUnit(m_Position.x - iFrom.x, m_Position.z - iFrom.z);
    const YxVector push = away * (m_CollisionRadius + iRadius - d);
    m_Character->Translate(&push);
}

// Sorts the meeting into codes made of an angle step and a side bit, and turns aside only if the
// other is ahead and not heading much the same way.
void GridPathFollower::AvoidFollower(const GridPathFollower &iOther) {
    const YxVector u = FlatUnit(iOther.m_Position.x - m_Position.x, iOther.m_Position.z - m_Position.z);
    const YxVector &theirs = iOther.m_Forward;
    // Lies between 0 and 7. Head on, with this one facing +z and the other straight ahead facing
    // -z, the side bit is 1 and the step 0, so codeA is 1. There codeB is 1 + 6 = 7, and the
    // follower turns towards m_Side.
    const int codeA = (u.x * theirs.z - u.z * theirs.x >= 0.0f ? 1 : 0) + AngleStep(u.Dot(m_Forward));
    const int codeB =
        (m_Forward.z * theirs.x - m_Forward.x * theirs.z > 0.0f ? 0 : 1) + AngleStep(theirs.Dot(m_Forward));
    // A codeA above 3 means the other is more than 90 degrees off the heading. A codeB below 3
    // means the headings lie within 45 degrees, or within 90 with the side bit clear.
    if (codeA > 3 || codeB < 3)
        return;
    m_Desired = codeA % 2 == 1 ? m_Side : -m_Side;
    // Much shorter than the countdown for an obstacle, which is 100.
    m_TurnCountdown = 10;
    m_Message = &GridPathFollower::SteerAvoid;
}

void GridPathFollower::AvoidObstacle(const YxVector &iObstacle) {
    // Not scaled to length 1, so the product with the heading is a distance: anything less than
    // 0.5 ahead, or behind, is ignored.
    const YxVector v(iObstacle.x - m_Position.x, 0.0f, iObstacle.z - m_Position.z);
    if (v.Dot(m_Forward) < 0.5f)
        return;
    // Turns to the side away from the obstacle. One straight ahead gives 0 and counts as the other
    // side, so the turn goes towards m_Side.
    m_Desired = v.Dot(m_Side) <= 0.0f ? m_Side : -m_Side;
    m_TurnCountdown = 100;
    m_Message = &GridPathFollower::SteerAvoid;
}

// Blocked means a layer value strictly above the threshold or, if linkers count as obstacles, a
// linker of the current grid on the square. The layer is asked first, and without one only the
// linkers decide.
bool GridPathFollower::CountsAsBlocked(int iX, int iY) const {
    ZMSquare value = 0;
    if (m_Layer) {
        m_Layer->GetValue(iX, iY, &value);
        if (value > static_cast<ZMSquare>(m_Threshold))
            return true;
    }
    // Squares are numbered row by row: with a width of 10, square (3, 2) is 23.
    const int square = iX + iY * m_Width;
    if (!m_LinkersAsObstacles || square >= static_cast<int>(m_Squares->size()))
        return false;
    const std::vector<GridLinker *> &linkers = (*m_Squares)[square]->linkers;
    const GridLinker *linker =
        m_Current->gridId < static_cast<int>(linkers.size()) ? linkers[m_Current->gridId] : nullptr;
    // Doors stay passable, and so do the first and last squares of m_Current, which the follower
    // has to be able to stand on even if they hold a linker.
    return linker && !linker->IsDoor() && square != m_Current->GetSquare(0) &&
           square != m_Current->GetSquare(m_SquareCount - 1);
}

// Finds the nearest blocked square around the follower and moves the character out through one
// side of it. The work is done in the grid's own coordinates, where a square is one unit wide and
// has its centre at +0.5.
void GridPathFollower::KeepOutOfSquares() {
    if (m_SquareIndex == 0)
        return;
    YxVector local;
    m_Grid->InverseTransform(&local, &m_Position);
    const float radius = m_SquareRadius;
    // Takes in one square more than the radius reaches, cut to the grid. With local.x at 5.3 and a
    // radius of 0.5 the columns are 3 to 6.
    const int x0 = std::max(0, static_cast<int>(local.x - radius - 1.0f));
    const int x1 = std::min(m_Width - 1, static_cast<int>(local.x + radius + 1.0f));
    const int z0 = std::max(0, static_cast<int>(local.z - radius - 1.0f));
    const int z1 = std::min(m_Length - 1, static_cast<int>(local.z + radius + 1.0f));
    int nearestX = -1, nearestZ = -1;
    float nearest = 1e9f;
    for (int x = x0; x <= x1; ++x)
        for (int z = z0; z <= z1; ++z) {
            if (!CountsAsBlocked(x, z))
                continue;
            const YxVector centre(x + 0.5f, 0.0f, z + 0.5f);
            // Includes the follower's height above the grid, but that adds the same amount for
            // every square and does not change which is nearest. On a tie the first one scanned
            // stays.
            const float distance = (centre - local).Magnitude();
            if (distance < nearest) {
                nearest = distance;
                nearestX = x;
                nearestZ = z;
            }
        }
    if (nearestX < 0)
        return;
    const float i = static_cast<float>(nearestX), j = static_cast<float>(nearestZ);
    const YxVector d = FlatUnit(local.x - (i + 0.5f), local.z - (j + 0.5f));
    const float edge = d.x > 0.0f ? i + 1.0f : i;
    // Where the line from the square's centre to the follower meets the side edge. Inside j to j +
    // 1 the follower is off an x side, otherwise off a z side. With d.x at 0 the value is put
    // outside on purpose, which avoids the division and picks the z side.
    const float crossing = d.x == 0.0f ? j + 2.0f : (j + 0.5f) + (d.z / d.x) * (edge - (i + 0.5f));
    YxVector push(0.0f, 0.0f, 0.0f);
    if (crossing < j || crossing > j + 1.0f) {
        const float gap = d.z > 0.0f ? local.z - (j + 1.0f) : j - local.z;
        if (gap < radius)
            push.z = d.z > 0.0f ? radius - gap : gap - radius;
    } else {
        // For square (4, 4) and a follower at (5.2, 4.6) the crossing is about 4.57, so the x side
        // counts. The gap is 0.2, and a radius of 0.5 gives a push of 0.3, which ends at 5.5.
        // Inside the square the gap is negative and the push grows to match.
        const float gap = d.x > 0.0f ? local.x - (i + 1.0f) : i - local.x;
        if (gap < radius)
            push.x = d.x > 0.0f ? radius - gap : gap - radius;
    }
    // The push is in grid coordinates, so the grid is passed as the reference.
    if (push.x != 0.0f || push.z != 0.0f)
        m_Character->Translate(&push, m_Grid);
}

// Measures from a fixed origin, not from frame to frame, so a slow follower still counts as moving
// once it has covered the distance in total. Only staying within it until the time is up makes it
// blocked.
void GridPathFollower::CheckBlocked() {
    if (FlatDistance(m_Position, m_BlockedOrigin) > m_BlockedDistance) {
        m_BlockedOrigin = m_Position;
        m_BlockedWatch.Reset();
    } else if (m_BlockedWatch.Current() >= m_MaxBlockedTime) {
        m_BlockedOrigin = m_Position;
        // Detect returns at once in this state, so its checks rest until the follower is set to
        // following again.
        m_State = GRIDFOLLOWER_BLOCKED;
    }
}
