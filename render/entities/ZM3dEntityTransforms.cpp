/*
 * Keeps an entity's world matrix, local matrix and cached inverse in step while it is moved,
 * turned or scaled, and converts points between entity spaces. A setter writes one matrix and then
 * runs one of three endings (local changed, world changed, position changed), which marks the
 * change, derives the other matrix and then updates the children. World matrices are brought up to
 * date at once, while the inverse, and the position row of a root's local matrix, wait until they
 * are read. Moved flags are also settled late: each entity stores the phase it last caught up
 * with, and compares it with the render manager's phases. Code that writes the world position
 * directly must therefore settle a pending inverse first, and must run the matching ending
 * afterwards.
 */
#include "render/entities/ZM3dEntity.h"

#include "foundation/math/YxSseMatrix.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMSceneGraphNode.h"
#include "render/meshes/ZMMesh.h"

#include <cfloat>
#include <cmath>

namespace {

// Zero scale components would make an axis a null vector.
constexpr float kTinyScale = 1e-6f;

// Only exact zeros are replaced: (2, 0, -1) becomes (2, 0.000001, -1), and negative values keep
// their sign.
YxVector NonZero(const YxVector &iVector) {
    YxVector v = iVector;
    for (int i = 0; i < 3; ++i)
        if (v[i] == 0.0f)
            v[i] = kTinyScale;
    return v;
}

YxVector Row(const YxMatrix &iMatrix, int iRow) {
    return YxVector(iMatrix[iRow].x, iMatrix[iRow].y, iMatrix[iRow].z);
}

// The fourth component of the row keeps its value.
void SetRow(YxMatrix &ioMatrix, int iRow, const YxVector &iVector) {
    ioMatrix[iRow].x = iVector.x;
    ioMatrix[iRow].y = iVector.y;
    ioMatrix[iRow].z = iVector.z;
}

// Full precision: the math library's SSE form of Normalize is a 12-bit
// estimate, which would leave scales a part in ten thousand off.
YxVector Unit(const YxVector &iVector) {
    // The vector must not be null: its length of 0 would give an infinite factor and NaN
    // components. Callers that may hold a null vector pass it through NonZero or test its length
    // first.
    return iVector * (1.0f / std::sqrt(iVector.SquareMagnitude()));
}

ZMMovedPhases MovedPhasesOf(const ZMRenderManager *iManager) {
    return iManager ? iManager->GetMovedPhases() : ZMMovedPhases{};
}

// The second matrix acts first, as in world = Product(parent world, local).
YxMatrix Product(const YxMatrix &iFirst, const YxMatrix &iSecond) {
    YxMatrix result;
    Yx3DMultiplyMatrix(result, iFirst, iSecond);
    return result;
}

} // namespace

// Moved tracking.

// A phase from 1 to before the current one is behind: the drops and the
// post-processes since then reach the flags.
inline ZMDWORD ZM3dEntity::CaughtUpMovedFlags(const ZMMovedPhases &iPhases, ZMDWORD &ioPhase) const {
    const ZMDWORD phase = ioPhase, now = iPhases.Current;
    // Unsigned wraparound makes one test of two. With a current phase of 7, phase 0 (not tracked)
    // wraps to the largest value and phase 7 gives 6 >= 6, so both return the flags as they are;
    // phase 4 gives 3 >= 6 and goes on.
    if (phase - 1 >= now - 1)
        return m_MoveableFlags;
    // With Current 7, Drop 3 and Post 6, phase 2 lost its entry and ends as 0 without moved flags.
    // Phase 4 becomes 7 and gains YX_MOVEABLE_RESERVED2, and phase 6 becomes 7 with its flags
    // unchanged.
    if (phase < iPhases.Drop) {
        ioPhase = 0;
        return m_MoveableFlags & ~kMovedFlags;
    }
    ioPhase = now;
    return phase < iPhases.Post ? m_MoveableFlags | YX_MOVEABLE_RESERVED2 : m_MoveableFlags;
}

// Only an entity behind writes.
inline void ZM3dEntity::CatchUpMoved(const ZMRenderManager &iManager) const {
    ZMDWORD phase = m_MovedPhase;
    if (phase - 1 >= iManager.GetMovedPhase() - 1)
        return;
    m_MoveableFlags = CaughtUpMovedFlags(iManager.GetMovedPhases(), phase);
    m_MovedPhase = phase;
}

void ZM3dEntity::CatchUpMoved() const {
    // An untracked entity has nothing to catch up with, which saves the manager lookup.
    if (m_MovedPhase)
        if (const ZMRenderManager *manager = ZMGetRenderManager(m_MoveContext))
            CatchUpMoved(*manager);
}

// The stored flags can lag behind the manager's phases, so moved bits should be read through this
// method and not from the member.
ZMDWORD ZM3dEntity::MoveableFlagsNow() const {
    CatchUpMoved();
    return m_MoveableFlags;
}

void ZM3dEntity::NoteMovedFlagsWritten(ZMDWORD iTouched) {
    if (m_MovedPhase && (iTouched & kMovedFlags))
        if (ZMRenderManager *manager = ZMGetRenderManager(m_MoveContext))
            manager->VisitMovedEntities();
}

void ZM3dEntity::ModifyMovedFlags(ZMDWORD iAdd, ZMDWORD iRemove) {
    // Catching up comes first; otherwise a drop still pending would later wipe out the bits
    // written here. A bit in both iAdd and iRemove ends up cleared.
    CatchUpMoved();
    m_MoveableFlags = (m_MoveableFlags | iAdd) & ~iRemove;
    NoteMovedFlagsWritten(iAdd | iRemove);
}

// Tells the manager whether this entity's entry in the moved list stays. It goes once the
// post-process mark is set and no later move has cleared that mark.
BOOL ZM3dEntity::KeepsMovedEntry(ZMRenderManager &iManager) {
    const ZMDWORD phase = iManager.GetMovedPhase();
    if (m_MovedPhase == phase) {
        // Kept already through a later entry: the next visit drops one only.
        iManager.VisitMovedEntities();
        return TRUE;
    }
    CatchUpMoved(iManager);
    if (m_MoveableFlags & YX_MOVEABLE_RESERVED2) {
        m_MoveableFlags &= ~kMovedFlags;
        m_MovedPhase = 0;
        return FALSE;
    }
    m_MovedPhase = phase;
    return TRUE;
}

void ZM3dEntity::LeaveMovedList(const ZMRenderManager &iManager) {
    // Pending changes must reach the flags before the phase becomes 0, because an entity at phase
    // 0 ignores the manager's phases from then on.
    CatchUpMoved(iManager);
    m_MovedPhase = 0;
}

void ZM3dEntity::RestartMovedPhase(const ZMRenderManager &iManager) {
    CatchUpMoved(iManager);
    // 1 is the lowest phase a tracked entity can have, and 0 must stay 0 or an untracked entity
    // would count as listed. The catch-up has to be done against the manager's phases as they are
    // before the restart.
    if (m_MovedPhase)
        m_MovedPhase = 1;
}

// The three endings of a matrix change. They run for every entity a frame
// moves, so their helpers are inline, the flags are written once, the
// children loop starts only when there are children, and the render
// manager and its phases are looked up once per move.

ZM3dEntity::MoveState::MoveState(ZMContext *iContext, ZMRenderManager *iManager)
    : Context(iContext), Manager(iManager), Phases(MovedPhasesOf(iManager)) {}

// Marks a matrix change: drops the node's box, clears the flags that no longer hold and enters the
// entity in the moved list on its first move. The endings call it before they derive anything, so
// that a later GetInverseWorldMatrix sees the cleared flag and computes anew.
inline void ZM3dEntity::NoteMatrixChange(ZMRenderManager *iManager, const ZMMovedPhases &iPhases,
                                         BOOL iWalkAncestors, ZMDWORD iCleared) {
    if (iCleared & YX_MOVEABLE_INVERSEWORLDMATVALID)
        CatchUpInverse();
    m_Node.InvalidateBox(iWalkAncestors);
    ZMDWORD phase = m_MovedPhase;
    ZMDWORD flags = iManager ? CaughtUpMovedFlags(iPhases, phase) : m_MoveableFlags;
    flags &= ~(YX_MOVEABLE_UPTODATE | YX_MOVEABLE_WORLDALIGNED | iCleared);
    // The entity is in the list already and is not added twice. Clearing YX_MOVEABLE_RESERVED2 is
    // what makes KeepsMovedEntry hold on to it for another round.
    if (flags & YX_MOVEABLE_HASMOVED) {
        // Moved again after the post-process: the entry stays.
        if ((flags & YX_MOVEABLE_RESERVED2) && phase)
            iManager->VisitMovedEntities();
        m_MoveableFlags = flags & ~YX_MOVEABLE_RESERVED2;
        m_MovedPhase = phase;
        return;
    }
    // The first move of the frame.
    m_MoveableFlags = flags | YX_MOVEABLE_HASMOVED;
    if (iManager) {
        // A phase that is still set without the moved flag means an older entry is left in the
        // list. The visit asked for here lets KeepsMovedEntry sort out the two.
        if (phase)
            iManager->VisitMovedEntities();
        m_MovedPhase = iPhases.Current;
        iManager->AddMovedEntity(this);
    }
}

void ZM3dEntity::LocalFromWorld() {
    // Solves world = parent world * local for the local matrix, so the parent's inverse may be
    // computed here. A root's local matrix equals its world matrix.
    if (m_Parent)
        Yx3DMultiplyMatrix(WriteLocal(), m_Parent->GetInverseWorldMatrix(), m_World);
    else
        WriteLocal() = m_World;
}

inline void ZM3dEntity::UpdateChildren(BOOL iKeepChildren, ZMRenderManager *iManager) {
    if (m_Children.Size() == 0)
        return;
    if (iKeepChildren)
        KeepChildrenInPlace();
    else
        MoveChildren(MoveState(m_MoveContext, iManager));
}

inline void ZM3dEntity::LocalChanged(BOOL iKeepChildren, BOOL iWalkAncestors) {
    ZMRenderManager *manager = ZMGetRenderManager(m_MoveContext);
    // Must run before m_World is overwritten, because a pending patch of the inverse reads the old
    // position row.
    NoteMatrixChange(manager, MovedPhasesOf(manager), iWalkAncestors, YX_MOVEABLE_INVERSEWORLDMATVALID);
    if (m_Parent)
        Yx3DMultiplyMatrix(m_World, m_Parent->m_World, Local());
    else
        m_World = Local();
    UpdateChildren(iKeepChildren, manager);
}

// A child of another context (which has its own render manager) takes the
// whole way.
void ZM3dEntity::MoveChildren(const MoveState &iMove) {
    // The left factor is prepared once from this entity's world matrix and shared by all its
    // children, so m_World must be final by now.
    const YxAffineLeftFactor world(m_World);
    ZM3dEntity *const *const end = m_Children.End();
    for (ZM3dEntity *const *it = m_Children.Begin(); it != end; ++it) {
        PrefetchAhead(it, end);
        ZM3dEntity *child = *it;
        // Such a child keeps its world matrix, and its own children are not visited either.
        if (child->m_MoveableFlags & YX_MOVEABLE_DONTUPDATEFROMPARENT)
            continue;
        if (child->m_MoveContext != iMove.Context) [[unlikely]] {
            child->LocalChanged(FALSE, FALSE);
            continue;
        }
        // The ancestors' boxes are not walked again for each child; that was up to the entity that
        // started the move.
        child->NoteMatrixChange(iMove.Manager, iMove.Phases, FALSE, YX_MOVEABLE_INVERSEWORLDMATVALID);
        world.Multiply(child->m_World, child->Local());
        if (child->m_Children.Size() > 0)
            child->MoveChildren(iMove);
    }
}

void ZM3dEntity::KeepChildrenInPlace() {
    // Each child's local matrix becomes inverse(this world) * child world. The child's world
    // matrix stays the same, so it is not marked as moved and its own children need no update.
    const YxAffineLeftFactor inverse(GetInverseWorldMatrix());
    ZM3dEntity *const *const end = m_Children.End();
    for (ZM3dEntity *const *it = m_Children.Begin(); it != end; ++it) {
        PrefetchAhead(it, end);
        ZM3dEntity *child = *it;
        if (!(child->m_MoveableFlags & YX_MOVEABLE_DONTUPDATEFROMPARENT))
            inverse.Multiply(child->WriteLocal(), child->m_World);
    }
}

// Only the position row of the world matrix changed since the inverse was
// computed: its rotation rows still hold.
void ZM3dEntity::PatchInversePosition() {
    m_InversePositionBehind = false;
    const float x = m_World[3][0], y = m_World[3][1], z = m_World[3][2];
    const YxMatrix &inverse = m_InverseWorld;
    // The new row is the negated world position taken through the inverse's rotation rows. With a
    // world scale of 2 and a position of (4, 0, 0), inverse[0][0] is 0.5 and the x entry becomes
    // -2. Only rows 0 to 2 are read, so writing row 3 in place does no harm.
    m_InverseWorld[3][0] = -(inverse[0][0] * x + inverse[1][0] * y + inverse[2][0] * z);
    m_InverseWorld[3][1] = -(inverse[0][1] * x + inverse[1][1] * y + inverse[2][1] * z);
    m_InverseWorld[3][2] = -(inverse[0][2] * x + inverse[1][2] * y + inverse[2][2] * z);
}

void ZM3dEntity::LocalMatrixChanged(BOOL iKeepChildren, BOOL iWalkAncestors) {
    LocalChanged(iKeepChildren, iWalkAncestors);
}

// Only the position row of the world matrix moved: a root's local matrix
// (its world matrix) and a valid inverse take the new row when next read.
inline void ZM3dEntity::PositionChanged(BOOL iKeepChildren, BOOL iWalkAncestors) {
    ZMRenderManager *manager = ZMGetRenderManager(m_MoveContext);
    NoteMatrixChange(manager, MovedPhasesOf(manager), iWalkAncestors, 0);
    if (m_Parent)
        LocalFromWorld();
    else
        m_LocalPositionBehind = true;
    // An invalid inverse needs no mark: it is computed in full when next read.
    if (m_MoveableFlags & YX_MOVEABLE_INVERSEWORLDMATVALID)
        m_InversePositionBehind = true;
    UpdateChildren(iKeepChildren, manager);
}

void ZM3dEntity::WorldPositionChanged(BOOL iKeepChildren, BOOL iWalkAncestors) {
    PositionChanged(iKeepChildren, iWalkAncestors);
}

// Expects m_World to be written already, and derives the local matrix from it.
void ZM3dEntity::WorldMatrixChanged(BOOL iKeepChildren, BOOL iWalkAncestors) {
    ZMRenderManager *manager = ZMGetRenderManager(m_MoveContext);
    NoteMatrixChange(manager, MovedPhasesOf(manager), iWalkAncestors, YX_MOVEABLE_INVERSEWORLDMATVALID);
    LocalFromWorld();
    UpdateChildren(iKeepChildren, manager);
}

const YxMatrix &ZM3dEntity::GetInverseWorldMatrix() {
    // The first read after a change computes the whole inverse, which also covers any position
    // change waiting. A valid inverse has at most its position row brought up to date.
    if (!(m_MoveableFlags & YX_MOVEABLE_INVERSEWORLDMATVALID)) {
        m_MoveableFlags |= YX_MOVEABLE_INVERSEWORLDMATVALID;
        m_InversePositionBehind = false;
        Yx3DInverseMatrix(m_InverseWorld, m_World);
    } else {
        CatchUpInverse();
    }
    return m_InverseWorld;
}

// Leads from this entity's space to the reference's space, or to world space without a reference.
YxMatrix ZM3dEntity::RelativeMatrix(ZM3dEntity *iReference) {
    return iReference ? Product(iReference->GetInverseWorldMatrix(), m_World) : m_World;
}

YxMatrix ZM3dEntity::InverseRelativeMatrix(ZM3dEntity *iReference) {
    return iReference ? Product(GetInverseWorldMatrix(), iReference->m_World) : GetInverseWorldMatrix();
}

// Matrices.

void ZM3dEntity::SetLocalMatrix(const YxMatrix &iMatrix, BOOL iKeepChildren) {
    WriteLocal() = iMatrix;
    LocalMatrixChanged(iKeepChildren, TRUE);
}

void ZM3dEntity::SetWorldMatrix(const YxMatrix &iMatrix, BOOL iKeepChildren) {
    // A pending patch must use the position the inverse is waiting for, so it is settled before
    // the matrix is replaced.
    CatchUpInverse();
    m_World = iMatrix;
    WorldMatrixChanged(iKeepChildren, TRUE);
}

BOOL ZM3dEntity::ConstructWorldMatrix(const YxVector &iPosition, const YxVector &iScale,
                                      const YxQuaternion &iQuat) {
    CatchUpInverse();
    m_World.RecomposeMatrix(iPosition, iScale, iQuat);
    WorldMatrixChanged(FALSE, TRUE);
    return TRUE;
}

BOOL ZM3dEntity::ConstructWorldMatrixEx(const YxVector &iPosition, const YxVector &iScale,
                                        const YxQuaternion &iQuat, const YxQuaternion &iShear, float iSign) {
    CatchUpInverse();
    m_World.RecomposeMatrixEx(iPosition, iScale, iQuat, iShear, iSign);
    WorldMatrixChanged(FALSE, TRUE);
    return TRUE;
}

BOOL ZM3dEntity::ConstructLocalMatrix(const YxVector &iPosition, const YxVector &iScale,
                                      const YxQuaternion &iQuat) {
    WriteLocal().RecomposeMatrix(iPosition, iScale, iQuat);
    LocalMatrixChanged(FALSE, TRUE);
    return TRUE;
}

BOOL ZM3dEntity::ConstructLocalMatrixEx(const YxVector &iPosition, const YxVector &iScale,
                                        const YxQuaternion &iQuat, const YxQuaternion &iShear, float iSign) {
    WriteLocal().RecomposeMatrixEx(iPosition, iScale, iQuat, iShear, iSign);
    LocalMatrixChanged(FALSE, TRUE);
    return TRUE;
}

// Position.

void ZM3dEntity::SetPosition(float iX, float iY, float iZ, ZM3dEntity *iReference, BOOL iKeepChildren) {
    const YxVector position(iX, iY, iZ);
    SetPosition(&position, iReference, iKeepChildren);
}

// A position in world space needs no stack frame: the reference's
// transform is out of line.
void ZM3dEntity::SetPosition(const YxVector *iPosition, ZM3dEntity *iReference, BOOL iKeepChildren) {
    if (iReference)
        return SetPositionFrom(iPosition, iReference, iKeepChildren);
    SetRow(m_World, 3, *iPosition);
    PositionChanged(iKeepChildren, TRUE);
}

void ZM3dEntity::SetPositionFrom(const YxVector *iPosition, ZM3dEntity *iReference, BOOL iKeepChildren) {
    YxVector position;
    // The result goes to a separate vector before m_World is written, so the entity can serve as
    // its own reference.
    iReference->Transform(&position, iPosition);
    SetRow(m_World, 3, position);
    PositionChanged(iKeepChildren, TRUE);
}

void ZM3dEntity::Translate(float iX, float iY, float iZ, ZM3dEntity *iReference, BOOL iKeepChildren) {
    const YxVector vector(iX, iY, iZ);
    Translate(&vector, iReference, iKeepChildren);
}

void ZM3dEntity::Translate(const YxVector *iVector, ZM3dEntity *iReference, BOOL iKeepChildren) {
    YxVector vector = *iVector;
    // The reference only turns the vector into world space; its position does not count. With the
    // entity itself as reference, the move follows its own axes.
    if (iReference)
        iReference->TransformVector(&vector, iVector);
    SetRow(m_World, 3, Row(m_World, 3) + vector);
    PositionChanged(iKeepChildren, TRUE);
}

void ZM3dEntity::GetPosition(YxVector *oPosition, ZM3dEntity *iReference) {
    const YxVector position = Row(m_World, 3);
    if (!iReference)
        *oPosition = position;
    else if (iReference == m_Parent)
        *oPosition = Row(Local(), 3);
    else
        iReference->InverseTransform(oPosition, &position);
}

// Rotation and orientation.

void ZM3dEntity::Rotate(float iX, float iY, float iZ, float iAngle, ZM3dEntity *iReference,
                        BOOL iKeepChildren) {
    if (iAngle == 0.0f)
        return;
    const YxVector axis(iX, iY, iZ);
    Rotate(&axis, iAngle, iReference, iKeepChildren);
}

void ZM3dEntity::Rotate(const YxVector *iAxis, float iAngle, ZM3dEntity *iReference, BOOL iKeepChildren) {
    if (std::fabs(iAngle) < FLT_EPSILON)
        return;
    YxVector axis = *iAxis;
    if (iReference)
        Yx3DRotateVector(&axis, iReference->m_World, iAxis);
    YxMatrix rotation;
    Yx3DMatrixFromRotation(rotation, axis, iAngle);
    YxMatrix turned = Product(rotation, m_World);
    // The rotation is applied after the world matrix and would swing the entity around the world
    // origin. Putting the old position row back makes it turn on the spot.
    turned[3] = m_World[3];
    SetWorldMatrix(turned, iKeepChildren);
}

void ZM3dEntity::SetOrientation(const YxVector *iDir, const YxVector *iUp, const YxVector *iRight,
                                ZM3dEntity *iReference, BOOL iKeepChildren) {
    if (!iDir || !iUp)
        return;
    YxVector scale;
    // The scale is read before the rows are overwritten, and zero parts are replaced so that no
    // axis collapses.
    GetScale(&scale, FALSE);
    scale = NonZero(scale);
    YxVector dir = *iDir, up = *iUp, right = iRight ? *iRight : YxVector();
    if (iReference) {
        Yx3DRotateVector(&dir, iReference->m_World, iDir);
        Yx3DRotateVector(&up, iReference->m_World, iUp);
        if (iRight)
            Yx3DRotateVector(&right, iReference->m_World, iRight);
    }
    if (!iRight)
        right = CrossProduct(up, dir);
    const YxVector axes[3] = {right, up, dir};
    // Rows 0, 1 and 2 hold the right, up and direction axes. They are normalized but not made
    // perpendicular to each other, so a slanted up vector gives a sheared matrix.
    for (int row = 0; row < 3; ++row)
        SetRow(m_World, row, Unit(NonZero(axes[row])) * scale[row]);
    // The position row was not touched, so an inverse patch still pending can be settled inside
    // the ending.
    WorldMatrixChanged(iKeepChildren, TRUE);
}

void ZM3dEntity::GetOrientation(YxVector *oDir, YxVector *oUp, YxVector *oRight, ZM3dEntity *iReference) {
    const YxMatrix matrix = RelativeMatrix(iReference);
    YxVector *const outputs[3] = {oRight, oUp, oDir};
    for (int row = 0; row < 3; ++row)
        if (outputs[row])
            *outputs[row] = Unit(Row(matrix, row));
}

void ZM3dEntity::SetQuaternion(const YxQuaternion *iQuat, ZM3dEntity *iReference, BOOL iKeepChildren,
                               BOOL iKeepScale) {
    YxVector scale;
    // The local scale is saved because the matrix built from the quaternion replaces the rows that
    // carry it. Without iKeepScale the old scale is lost.
    if (iKeepScale)
        GetScale(&scale, TRUE);
    YxMatrix rotation;
    iQuat->ToMatrix(rotation);
    if (iReference)
        rotation = Product(iReference->m_World, rotation);
    rotation[3] = m_World[3];
    m_World = rotation;
    WorldMatrixChanged(iKeepChildren, TRUE);
    // Children kept in place by the turn stay in place when the scale comes back.
    if (iKeepScale)
        SetScale(&scale, iKeepChildren, TRUE);
}

void ZM3dEntity::GetQuaternion(YxQuaternion *oQuat, ZM3dEntity *iReference) {
    YxMatrix matrix = RelativeMatrix(iReference);
    oQuat->FromMatrix(matrix, FALSE, TRUE);
}

void ZM3dEntity::LookAt(const YxVector *iPosition, ZM3dEntity *iReference, BOOL iKeepChildren) {
    YxVector target = *iPosition;
    if (iReference)
        iReference->Transform(&target, iPosition);
    YxVector dir = target - Row(m_World, 3);
    // There is no direction to turn to when the target lies at the entity's position, and nothing
    // is done when it lies exactly along the current Z row.
    if (dir.Magnitude() < FLT_EPSILON || CrossProduct(dir, Row(m_World, 2)) == YxVector::Zero())
        return;
    dir = Unit(dir);
    YxVector right = CrossProduct(YxVector::AxisY(), dir);
    YxVector up = CrossProduct(dir, right);
    // For a unit dir, up.y is 1 - dir.y * dir.y: 0.36 for (0.6, 0.8, 0), but 0 for a vertical dir,
    // where right and up are null vectors and the entity is left as it is.
    if (up.y == 0.0f)
        return;
    // An entity that is upside down stays so. Turning both right and up round keeps the handedness
    // of the axes.
    if (DotProduct(Row(m_World, 1), up) < 0.0f) {
        right = -right;
        up = -up;
    }
    SetOrientation(&dir, &up, &right, nullptr, iKeepChildren);
}

// Scale.

void ZM3dEntity::ScaleRows(YxMatrix &ioMatrix, const YxVector &iScale) {
    // Sets row lengths instead of multiplying them: a row (0, 0, 2) with a scale of 3 becomes (0,
    // 0, 3). A null row has no direction to keep and must not be passed.
    for (int row = 0; row < 3; ++row)
        SetRow(ioMatrix, row, Unit(Row(ioMatrix, row)) * iScale[row]);
}

void ZM3dEntity::SetScale(float iX, float iY, float iZ, BOOL iKeepChildren, BOOL iLocal) {
    const YxVector scale(iX, iY, iZ);
    SetScale(&scale, iKeepChildren, iLocal);
}

void ZM3dEntity::SetScale(const YxVector *iScale, BOOL iKeepChildren, BOOL iLocal) {
    // The local position row, left behind or not, is not touched.
    ScaleRows(iLocal ? m_Local : m_World, NonZero(*iScale));
    if (iLocal)
        LocalMatrixChanged(iKeepChildren, TRUE);
    else
        WorldMatrixChanged(iKeepChildren, TRUE);
}

void ZM3dEntity::AddScale(float iX, float iY, float iZ, BOOL iKeepChildren, BOOL iLocal) {
    const YxVector scale(iX, iY, iZ);
    AddScale(&scale, iKeepChildren, iLocal);
}

void ZM3dEntity::AddScale(const YxVector *iScale, BOOL iKeepChildren, BOOL iLocal) {
    const YxVector scale = NonZero(*iScale);
    YxMatrix stretch;
    // Multiplies the present scale along the entity's own axes: a row of length 2 and a factor of
    // 3 give 6, where SetScale would give 3.
    stretch.SetIdentity();
    for (int i = 0; i < 3; ++i)
        stretch[i][i] = scale[i];
    if (iLocal)
        SetLocalMatrix(Product(Local(), stretch), iKeepChildren);
    else
        SetWorldMatrix(Product(m_World, stretch), iKeepChildren);
}

void ZM3dEntity::GetScale(YxVector *oScale, BOOL iLocal) {
    // Lengths carry no sign, so the mirroring of an entity does not show in its scale.
    const YxMatrix &matrix = iLocal ? Local() : m_World;
    *oScale = YxVector(Row(matrix, 0).Magnitude(), Row(matrix, 1).Magnitude(), Row(matrix, 2).Magnitude());
}

// Transforming points and vectors.

void ZM3dEntity::Transform(YxVector *oDest, const YxVector *iSource, ZM3dEntity *iReference) {
    Yx3DMultiplyMatrixVector(oDest, RelativeMatrix(iReference), iSource);
}

void ZM3dEntity::InverseTransform(YxVector *oDest, const YxVector *iSource, ZM3dEntity *iReference) {
    Yx3DMultiplyMatrixVector(oDest, InverseRelativeMatrix(iReference), iSource);
}

void ZM3dEntity::TransformVector(YxVector *oDest, const YxVector *iSource, ZM3dEntity *iReference) {
    Yx3DRotateVector(oDest, RelativeMatrix(iReference), iSource);
}

void ZM3dEntity::InverseTransformVector(YxVector *oDest, const YxVector *iSource, ZM3dEntity *iReference) {
    Yx3DRotateVector(oDest, InverseRelativeMatrix(iReference), iSource);
}

void ZM3dEntity::TransformMany(YxVector *oDest, const YxVector *iSource, int iCount, ZM3dEntity *iReference) {
    // The matrix is built once for the whole array, which is cheaper than calling Transform for
    // each point.
    Yx3DMultiplyMatrixVectorMany(oDest, RelativeMatrix(iReference), iSource, iCount, sizeof(YxVector));
}

void ZM3dEntity::InverseTransformMany(YxVector *oDest, const YxVector *iSource, int iCount,
                                      ZM3dEntity *iReference) {
    Yx3DMultiplyMatrixVectorMany(oDest, InverseRelativeMatrix(iReference), iSource, iCount, sizeof(YxVector));
}

void ZM3dEntity::ChangeReferential(ZM3dEntity *iReference) {
    const BOOL aligned = (m_MoveableFlags & YX_MOVEABLE_WORLDALIGNED) != 0;
    if (aligned && !iReference)
        return;
    // Meshes are baked so that their points stay where they are in the world. With the entity at x
    // = 5 and the reference at x = 3, a point at 1 is baked to 3, and 3 + 3 is the same 6 as 5 +
    // 1. An aligned entity's world matrix counts as identity, so the reference's inverse is
    // enough.
    const YxMatrix bake = aligned ? iReference->GetInverseWorldMatrix() : RelativeMatrix(iReference);
    for (int i = 0; i < m_Meshes.Size(); ++i)
        if (ZMMesh *mesh = static_cast<ZMMesh *>(m_Meshes[i]))
            mesh->BakeTransform(bake);
    if (iReference) {
        // Children are kept in place, since only the entity's own frame changes.
        SetWorldMatrix(iReference->m_World, TRUE);
        m_MoveableFlags &= ~YX_MOVEABLE_WORLDALIGNED;
    } else {
        SetWorldMatrix(YxMatrix::Identity(), TRUE);
        // Has to follow SetWorldMatrix, which clears this flag like any other matrix change.
        m_MoveableFlags |= YX_MOVEABLE_WORLDALIGNED;
    }
}
