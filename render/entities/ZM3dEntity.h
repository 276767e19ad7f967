#pragma once
// The 3D entity (class ZMCID_3DENTITY), base of every 3D class: a render
// object with a local and a world matrix (the world matrix is always the
// parent's world matrix times the local one), a place in a parent-child
// hierarchy, the meshes it may show, object animations, cached boxes and a
// node in the render engine's scene graph. Matrices are kept lazily: the
// inverse world matrix is cached and, after a change of position only,
// patched in its position row; every move marks the entity as moved for
// the frame and puts it once into the render manager's moved entities.

#include "foundation/geometry/YxGeometry.h"
#include "foundation/geometry/YxRect.h"
#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxQuaternion.h"
#include "foundation/math/YxVector.h"
#include "foundation/system/YxProfiler.h"
#include "render/engine/ZMMovedPhases.h"
#include "render/engine/ZMSceneGraphNode.h"
#include "render/entities/ZMRenderObject.h"
#include "render/meshes/ZMMeshKernels.h"

class ZMMesh;
class ZMPlace;
class ZMRenderManager;
class ZMSkin;
namespace ZM2_3D {
class ZMRenderContext;
}

enum ZM_3DENTITY_FLAGS : ZMDWORD {
    ZM_3DENTITY_DUMMY = 0x1,
    ZM_3DENTITY_FRAME = 0x2,
    ZM_3DENTITY_RESERVED0 = 0x20,
    ZM_3DENTITY_TARGETLIGHT = 0x100,
    ZM_3DENTITY_TARGETCAMERA = 0x200,
    ZM_3DENTITY_IGNOREANIMATION = 0x400,
    ZM_3DENTITY_HIERARCHICALOBSTACLE = 0x800,
    // The entity keeps the world matrix its frame started with.
    ZM_3DENTITY_UPDATELASTFRAME = 0x1000,
    ZM_3DENTITY_CAMERAIGNOREASPECT = 0x2000,
    ZM_3DENTITY_DISABLESKINPROCESS = 0x4000,
    ZM_3DENTITY_ENABLESKINOFFSET = 0x8000,
    ZM_3DENTITY_PLACEVALID = 0x10000,
    ZM_3DENTITY_PARENTVALID = 0x20000,
    ZM_3DENTITY_IKJOINTVALID = 0x40000,
    ZM_3DENTITY_PORTAL = 0x80000,
    ZM_3DENTITY_ZORDERVALID = 0x100000,
    ZM_3DENTITY_CHARACTERDOPROCESS = 0x80000000,
};
// The skin may be blended by the graphics driver.
constexpr ZMDWORD ZM_3DENTITY_DRIVERSKIN = 0x40000000;

enum YX_MOVEABLE_FLAGS : ZMDWORD {
    YX_MOVEABLE_PICKABLE = 0x1,
    YX_MOVEABLE_VISIBLE = 0x2,
    // The boxes match the current mesh and the matrices; every move clears it.
    YX_MOVEABLE_UPTODATE = 0x4,
    YX_MOVEABLE_USERBOX = 0x10,
    YX_MOVEABLE_EXTENTSUPTODATE = 0x20,
    YX_MOVEABLE_BOXVALID = 0x4000,
    YX_MOVEABLE_RENDERLAST = 0x10000,
    // The entity moved during the current frame.
    YX_MOVEABLE_HASMOVED = 0x20000,
    // The meshes were baked into world space: the world matrix is the identity.
    YX_MOVEABLE_WORLDALIGNED = 0x40000,
    YX_MOVEABLE_NOZBUFFERWRITE = 0x80000,
    YX_MOVEABLE_RENDERFIRST = 0x100000,
    YX_MOVEABLE_NOZBUFFERTEST = 0x200000,
    YX_MOVEABLE_INVERSEWORLDMATVALID = 0x400000,
    // The entity stays where it is when its parent moves.
    YX_MOVEABLE_DONTUPDATEFROMPARENT = 0x800000,
    YX_MOVEABLE_INDIRECTMATRIX = 0x1000000,
    YX_MOVEABLE_ZBUFONLY = 0x2000000,
    YX_MOVEABLE_STENCILONLY = 0x4000000,
    YX_MOVEABLE_HIERARCHICALHIDE = 0x10000000,
    YX_MOVEABLE_CHARACTERRENDERED = 0x20000000,
    // Set by the render manager after the frame's behaviors: the moved flag
    // goes at the next frame unless the entity moves again meanwhile.
    YX_MOVEABLE_RESERVED2 = 0x40000000,
};

// Render flags: a non-zero low byte asks for the screen extents; with
// ZMRENDER_MATRIXSET the world matrix is already in the render context.
constexpr ZMDWORD ZMRENDER_UPDATEEXTENTS = 0xFF;
constexpr ZMDWORD ZMRENDER_MATRIXSET = 0x100;

class ZM3dEntity : public ZMRenderObject {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZM3dEntity *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_3DENTITY) ? static_cast<ZM3dEntity *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZM3dEntity)
    // Blocks start a cache line, which the layout of the fields counts on.
    static constexpr int kBlockAlignment = 64;
    // Options 1 "Meshes", 2 "Children", 4 "Animation" in the copy, delete
    // and save modes.
    static const char *GetDependencies(int iOption, int iMode);
    static int GetDependenciesCount(int iMode);
    // Whether the collection of an entity (of exactly this class) for its
    // deletion would gather nothing but itself.
    static BOOL HoldsNothingToCollect(const ZMObject *iObject);

    explicit ZM3dEntity(ZMContext *iContext = nullptr, const char *iName = nullptr);
    // Leaves the hierarchy without moving anyone; the node then leaves the graph.
    ~ZM3dEntity() override;

    // Object operations.
    void Show(ZM_OBJECT_SHOWOPTION iShow = ZMSHOW) override;
    // TRUE when an ancestor hides its whole subtree.
    BOOL IsHiddenByParent() override;
    BOOL IsVisible() const override;
    // The children not being deleted keep their world position and leave.
    void PreDelete() override;
    // Drops the meshes and object animations being deleted.
    void CheckPreDeletion() override;
    int GetMemoryOccupation() override;
    // Each object animation learns the local scale.
    void PostLoad() override;
    // The meshes and animations go into the file too; with save flag
    // 0x40000 the children as well.
    void PreSave(ZMFile *iFile, ZMDWORD iFlags) override;
    // The behavioral object's chunk inside one of this class: meshes,
    // animations, flags, world matrix, parent and render priority.
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    // Also reads the sections of older versions; 0 for any chunk.
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    BOOL IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) override;
    ZMERROR PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller = TRUE) override;
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;
    void AddToScene(ZMScene *iScene, BOOL iDependencies = TRUE) override;
    ZMERROR RemoveFromScene(ZMScene *iScene, BOOL iDependencies = TRUE) override;
    // The scene-graph node's priority, clamped to [-10000, 10000].
    void SetZOrder(int iZOrder) override;
    int GetZOrder() override;

    // Hierarchy.
    virtual int GetChildrenCount() const { return m_Children.Size(); }
    // Null outside [0, count).
    virtual ZM3dEntity *GetChild(int iPosition) const;
    // FALSE for the entity itself or one of its descendants. Keeping the
    // world position changes the local matrix, otherwise the entity moves
    // with its new parent.
    virtual BOOL SetParent(ZM3dEntity *iParent, BOOL iKeepWorldPos = TRUE);
    virtual ZM3dEntity *GetParent() const { return m_Parent; }
    // FALSE for null.
    virtual BOOL AddChild(ZM3dEntity *iChild, BOOL iKeepWorldPos = TRUE);
    // Elements whose parent is in the array too keep their parent, so that
    // sub-hierarchies move as a whole. The OR of the results.
    virtual BOOL AddChildren(const XObjectPointerArray &iChildren, BOOL iKeepWorldPos = TRUE);
    // FALSE for null.
    virtual BOOL RemoveChild(ZM3dEntity *iChild);
    // Only the shapes of the two trees are compared.
    virtual BOOL CheckIfSameKindOfHierarchy(ZM3dEntity *iOther, BOOL iSameOrder = FALSE);
    // Depth-first pre-order walk of the descendants: null starts it, null ends it.
    virtual ZM3dEntity *HierarchyParser(ZM3dEntity *iCurrent);

    // Flags.
    virtual ZMDWORD GetFlags() const { return m_Flags; }
    virtual void SetFlags(ZMDWORD iFlags);
    virtual void SetPickable(BOOL iPickable = TRUE);
    virtual BOOL IsPickable() const { return m_MoveableFlags & YX_MOVEABLE_PICKABLE; }
    virtual void IgnoreAnimations(BOOL iIgnore = TRUE);
    virtual BOOL AreAnimationIgnored() const { return m_Flags & ZM_3DENTITY_IGNOREANIMATION; }
    virtual void SetRenderAsTransparent(BOOL iTransparent = TRUE);
    virtual ZMDWORD GetMoveableFlags() const { return m_MovedPhase ? MoveableFlagsNow() : m_MoveableFlags; }
    virtual void SetMoveableFlags(ZMDWORD iFlags);
    // (flags OR add) AND NOT remove, with the object's visibility and the
    // render priority following; the new flags.
    virtual ZMDWORD ModifyMoveableFlags(ZMDWORD iAdd, ZMDWORD iRemove);

    // Meshes: the list and the current mesh, which the drawing uses. A new
    // current mesh drops a user box; null keeps it.
    virtual ZMMesh *GetCurrentMesh() const { return m_CurrentMesh; }
    // With iAddIfNotHere the mesh joins the list when absent; the previous one.
    virtual ZMMesh *SetCurrentMesh(ZMMesh *iMesh, BOOL iAddIfNotHere = TRUE);
    virtual int GetMeshCount() const { return m_Meshes.Size(); }
    // Null outside the list.
    virtual ZMMesh *GetMesh(int iPosition) const;
    // A mesh already there (or null) is not added again.
    virtual ZMERROR AddMesh(ZMMesh *iMesh);
    // ZMERR_INVALIDPARAMETER for a mesh not in the list; the current mesh,
    // when removed, gives way to the first one left.
    virtual ZMERROR RemoveMesh(ZMMesh *iMesh);

    // Drawing decisions of the scene graph.
    virtual BOOL NeedsRendering();
    virtual BOOL RendersLast();
    // The mesh the drawing uses, without a virtual call: for a walk that
    // loads it ahead.
    ZMMesh *GetDrawnMesh() const { return m_CurrentMesh; }
    // The rasterizer decides from the box: FALSE when wholly outside. A
    // non-zero low byte of iFlags rebuilds the render extents; 0x100 says
    // the world matrix is already set.
    virtual BOOL IsInViewFrustrum(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags = 0);
    virtual BOOL IsInViewFrustrumHierarchic(ZM2_3D::ZMRenderContext *iContext);
    // As the last frustum test left them.
    virtual BOOL IsAllInsideFrustrum();
    virtual BOOL IsAllOutsideFrustrum();
    // Pos1 and Pos2 in iReference's frame (null: world); the number of hits.
    // Desc's distance comes back in iReference's units.
    virtual int RayIntersection(const YxVector *iPos1, const YxVector *iPos2, YxIntersectionDesc *oDesc,
                                ZM3dEntity *iReference = nullptr,
                                ZM_RAYINTERSECTION iOptions = ZMRAYINTERSECTION_DEFAULT);
    virtual void GetRenderExtents(YxRect &oExtents) { oExtents = m_RenderExtents; }

    // Bounding volumes, recomputed lazily; a user box stays until
    // SetBoundingBox (null).
    virtual void UpdateBox(BOOL iWorld = TRUE);
    virtual const YxBbox &GetBoundingBox(BOOL iLocal = FALSE);
    virtual BOOL SetBoundingBox(const YxBbox *iBox, BOOL iLocal = FALSE);
    virtual const YxBbox &GetHierarchicalBox(BOOL iLocal = FALSE);
    // FALSE without mesh: the world position.
    virtual BOOL GetBaryCenter(YxVector *oCenter);
    virtual float GetRadius();
    // -1, 0 or 1: which of the two transparent entities the viewpoint sees first.
    int CompareDepth(ZM3dEntity *iOther, const YxVector *iViewpoint);

    // The drawing step of the scene graph: the view test unless the scene
    // graph made it, the callbacks, the current mesh drawn now or handed to
    // the render context's batches, the extents kept for picking. FALSE
    // with nothing to draw; TRUE for an entity out of view.
    virtual BOOL Render(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags = ZMRENDER_UPDATEEXTENTS);

    // The skin: a new one replaces the old; the destroy and update calls
    // are FALSE without one.
    virtual ZMSkin *CreateSkin();
    virtual BOOL DestroySkin();
    virtual BOOL UpdateSkin();
    virtual ZMSkin *GetSkin() const { return m_Skin; }

    // Transforms. A null reference means world space; keeping children
    // leaves the children where they are in the world.
    virtual void LookAt(const YxVector *iPosition, ZM3dEntity *iReference = nullptr,
                        BOOL iKeepChildren = FALSE);
    virtual void Rotate(float iX, float iY, float iZ, float iAngle, ZM3dEntity *iReference = nullptr,
                        BOOL iKeepChildren = FALSE);
    // Turns about the entity's own position; nothing for a tiny angle.
    virtual void Rotate(const YxVector *iAxis, float iAngle, ZM3dEntity *iReference = nullptr,
                        BOOL iKeepChildren = FALSE);
    virtual void Translate(float iX, float iY, float iZ, ZM3dEntity *iReference = nullptr,
                           BOOL iKeepChildren = FALSE);
    virtual void Translate(const YxVector *iVector, ZM3dEntity *iReference = nullptr,
                           BOOL iKeepChildren = FALSE);
    virtual void AddScale(float iX, float iY, float iZ, BOOL iKeepChildren = FALSE, BOOL iLocal = TRUE);
    virtual void AddScale(const YxVector *iScale, BOOL iKeepChildren = FALSE, BOOL iLocal = TRUE);
    virtual void SetPosition(float iX, float iY, float iZ, ZM3dEntity *iReference = nullptr,
                             BOOL iKeepChildren = FALSE);
    virtual void SetPosition(const YxVector *iPosition, ZM3dEntity *iReference = nullptr,
                             BOOL iKeepChildren = FALSE);
    virtual void GetPosition(YxVector *oPosition, ZM3dEntity *iReference = nullptr);
    virtual void SetOrientation(const YxVector *iDir, const YxVector *iUp, const YxVector *iRight = nullptr,
                                ZM3dEntity *iReference = nullptr, BOOL iKeepChildren = FALSE);
    virtual void GetOrientation(YxVector *oDir, YxVector *oUp, YxVector *oRight = nullptr,
                                ZM3dEntity *iReference = nullptr);
    virtual void SetQuaternion(const YxQuaternion *iQuat, ZM3dEntity *iReference = nullptr,
                               BOOL iKeepChildren = FALSE, BOOL iKeepScale = FALSE);
    virtual void GetQuaternion(YxQuaternion *oQuat, ZM3dEntity *iReference = nullptr);
    // Zero components become 1e-6, so that no axis becomes a null vector.
    virtual void SetScale(float iX, float iY, float iZ, BOOL iKeepChildren = FALSE, BOOL iLocal = TRUE);
    virtual void SetScale(const YxVector *iScale, BOOL iKeepChildren = FALSE, BOOL iLocal = TRUE);
    virtual void GetScale(YxVector *oScale, BOOL iLocal = TRUE);
    virtual BOOL ConstructWorldMatrix(const YxVector &iPosition, const YxVector &iScale,
                                      const YxQuaternion &iQuat);
    virtual BOOL ConstructWorldMatrixEx(const YxVector &iPosition, const YxVector &iScale,
                                        const YxQuaternion &iQuat, const YxQuaternion &iShear, float iSign);
    virtual BOOL ConstructLocalMatrix(const YxVector &iPosition, const YxVector &iScale,
                                      const YxQuaternion &iQuat);
    virtual BOOL ConstructLocalMatrixEx(const YxVector &iPosition, const YxVector &iScale,
                                        const YxQuaternion &iQuat, const YxQuaternion &iShear, float iSign);
    // The world matrix the frame's behaviors started with, while
    // ZM_3DENTITY_UPDATELASTFRAME is set and a frame has passed; else the
    // world matrix.
    virtual const YxMatrix &GetLastFrameMatrix() const {
        return m_LastFrameMatrix ? *m_LastFrameMatrix : m_World;
    }
    virtual void SetLocalMatrix(const YxMatrix &iMatrix, BOOL iKeepChildren = FALSE);
    virtual const YxMatrix &GetLocalMatrix() const { return Local(); }
    virtual void SetWorldMatrix(const YxMatrix &iMatrix, BOOL iKeepChildren = FALSE);
    virtual const YxMatrix &GetWorldMatrix() const { return m_World; }
    virtual const YxMatrix &GetInverseWorldMatrix();
    // The result may overwrite the source.
    virtual void Transform(YxVector *oDest, const YxVector *iSource, ZM3dEntity *iReference = nullptr);
    virtual void InverseTransform(YxVector *oDest, const YxVector *iSource, ZM3dEntity *iReference = nullptr);
    virtual void TransformVector(YxVector *oDest, const YxVector *iSource, ZM3dEntity *iReference = nullptr);
    virtual void InverseTransformVector(YxVector *oDest, const YxVector *iSource,
                                        ZM3dEntity *iReference = nullptr);
    virtual void TransformMany(YxVector *oDest, const YxVector *iSource, int iCount,
                               ZM3dEntity *iReference = nullptr);
    virtual void InverseTransformMany(YxVector *oDest, const YxVector *iSource, int iCount,
                                      ZM3dEntity *iReference = nullptr);
    // Bakes the transform into the mesh vertices so that the entity ends
    // with the reference's world matrix (the identity for none) while the
    // meshes keep their shape in the world.
    virtual void ChangeReferential(ZM3dEntity *iReference = nullptr);
    // The place the entity belongs to, null when none or gone.
    virtual ZMPlace *GetReferencePlace() const;

    // Object animations.
    virtual void AddObjectAnimation(ZMSceneObject *iAnimation);
    virtual void RemoveObjectAnimation(ZMSceneObject *iAnimation);
    // Null outside the list.
    virtual ZMSceneObject *GetObjectAnimation(int iPosition) const;
    virtual int GetObjectAnimationCount() const { return m_Animations ? m_Animations->Size() : 0; }

    ZMSceneGraphNode *GetSceneGraphNode() const { return &m_Node; }
    ZM_ID GetReferencePlaceID() const { return m_ReferencePlace; }
    // Stores the place and puts the entity and its descendants into the
    // place's scenes.
    void SetReferencePlaceHierarchic(ZM_ID iPlace);
    // The render manager's pre-process: the frame starts from this world matrix.
    void UpdateLastFrameMatrix();
    // The flags without the work of ModifyMoveableFlags.
    void ModifyMovedFlags(ZMDWORD iAdd, ZMDWORD iRemove);
    // The render manager's moved tracking (ZMRenderManager::GetMovedPhase).
    // The pre-process's visit of the entity's entry: FALSE when it leaves.
    BOOL KeepsMovedEntry(ZMRenderManager &iManager);
    // The list is emptied without visiting the entries.
    void LeaveMovedList(const ZMRenderManager &iManager);
    // Before the phases start again.
    void RestartMovedPhase(const ZMRenderManager &iManager);

    // The local matrix alone: the world matrix follows at the next
    // LocalMatrixChanged (a character updates its hierarchy once per step).
    void StoreLocalMatrix(const YxMatrix &iMatrix) { WriteLocal() = iMatrix; }

    // The three endings of every matrix change.
    void LocalMatrixChanged(BOOL iKeepChildren, BOOL iWalkAncestors);
    void WorldPositionChanged(BOOL iKeepChildren, BOOL iWalkAncestors);
    void WorldMatrixChanged(BOOL iKeepChildren, BOOL iWalkAncestors);

protected:
    // For the classes whose box is their own, not their mesh's.
    YxBbox &LocalBox() { return m_LocalBox; }
    YxBbox &WorldBox() { return m_WorldBox; }
    YxRect &RenderExtents() { return m_RenderExtents; }
    // The statistics line of a skipped or drawn object, when the render
    // context collects them.
    void AddStatistics(ZM2_3D::ZMRenderContext *iContext, const char *iStatus, float iMilliseconds);

private:
    // Replaces the skin (destroying the one held), counting the entity among
    // those holding a skin.
    void TakeSkin(ZMSkin *iSkin);
    void SaveMeshes(ZMStateChunk *iChunk);
    void SaveTransform(ZMStateChunk *iChunk);
    void LoadAnimations(ZMStateChunk *iChunk);
    void LoadMeshes(ZMStateChunk *iChunk);
    void LoadTransform(ZMStateChunk *iChunk, BOOL iWorldAligned, YxMatrix &oMatrix);
    void LoadOlderTransform(ZMStateChunk *iChunk, BOOL iWorldAligned, YxMatrix &oMatrix);
    BOOL KeepsZBufferOnly(ZMFile *iFile) const;
    BOOL AppliesLoadedMatrix(ZMFile *iFile, BOOL iWorldAligned) const;
    BOOL IsAncestorOf(const ZM3dEntity *iEntity) const;
    void SwitchMoveableFlag(ZMDWORD iFlag, BOOL iOn);
    // What the entities one move updates share: their context, its render
    // manager (null without one) and the manager's moved phases.
    struct MoveState {
        MoveState(ZMContext *iContext, ZMRenderManager *iManager);
        ZMContext *Context;
        ZMRenderManager *Manager;
        ZMMovedPhases Phases;
    };
    // Box invalidation, flags and moved tracking shared by the three endings.
    void NoteMatrixChange(ZMRenderManager *iManager, const ZMMovedPhases &iPhases, BOOL iWalkAncestors,
                          ZMDWORD iCleared);
    // SetPosition with a reference.
    void SetPositionFrom(const YxVector *iPosition, ZM3dEntity *iReference, BOOL iKeepChildren);
    // The body of WorldPositionChanged, inline for the position setters.
    void PositionChanged(BOOL iKeepChildren, BOOL iWalkAncestors);
    // The body of LocalMatrixChanged, inline for the children a move updates.
    void LocalChanged(BOOL iKeepChildren, BOOL iWalkAncestors);
    void ResetRenderExtents();
    void LocalFromWorld();
    void UpdateChildren(BOOL iKeepChildren, ZMRenderManager *iManager);
    // The children follow the move, or keep their world matrices.
    void MoveChildren(const MoveState &iMove);
    void KeepChildrenInPlace();
    // Starts loading the lines a move by the parent reads and writes: the
    // two matrices and the flags.
    void PrefetchMoveLines() const {
        __builtin_prefetch(&m_Local);
        __builtin_prefetch(&m_World, 1);
        __builtin_prefetch(&m_MoveableFlags, 1);
    }
    // The children lie apart in memory: a loop over them asks for the lines
    // of the one a few places ahead while the current one moves.
    static void PrefetchAhead(ZM3dEntity *const *iChild, ZM3dEntity *const *iEnd) {
        constexpr int kAhead = 2;
        if (iEnd - iChild > kAhead)
            iChild[kAhead]->PrefetchMoveLines();
    }
    // The local matrix with its position row caught up, for reading; for
    // writing it whole.
    const YxMatrix &Local() const {
        if (m_LocalPositionBehind) {
            m_LocalPositionBehind = false;
            m_Local[3] = m_World[3];
        }
        return m_Local;
    }
    YxMatrix &WriteLocal() {
        m_LocalPositionBehind = false;
        return m_Local;
    }
    // Before the cached inverse is read or dropped, or the world position
    // changes other than by a move: the inverse then holds what it would
    // have held had every move patched it.
    void CatchUpInverse() {
        if (m_InversePositionBehind)
            PatchInversePosition();
    }
    void PatchInversePosition();
    // The flags as the render manager's post-process and pre-process steps
    // since phase ioPhase left them; a listed entity's phase becomes the
    // current one, a dropped one's 0.
    static constexpr ZMDWORD kMovedFlags = YX_MOVEABLE_HASMOVED | YX_MOVEABLE_RESERVED2;
    ZMDWORD CaughtUpMovedFlags(const ZMMovedPhases &iPhases, ZMDWORD &ioPhase) const;
    // A read stores what it brought up to date: an entity dropped unseen
    // pays for it once.
    ZMDWORD MoveableFlagsNow() const;
    void CatchUpMoved(const ZMRenderManager &iManager) const;
    void CatchUpMoved() const;
    // After a write of YX_MOVEABLE_HASMOVED or YX_MOVEABLE_RESERVED2: a
    // listed entity may stay at the next pre-process.
    void NoteMovedFlagsWritten(ZMDWORD iTouched);
    // The world matrix seen from the reference: R inverse world x world.
    YxMatrix RelativeMatrix(ZM3dEntity *iReference);
    YxMatrix InverseRelativeMatrix(ZM3dEntity *iReference);
    void ScaleRows(YxMatrix &ioMatrix, const YxVector &iScale);
    void DetachFromHierarchy();
    void LeaveParentsChildren();
    ZMRenderManager *RenderManager() const;
    // The entity's local scale for an object animation that turns without scaling.
    void HandScaleTo(ZMObject *iAnimation);
    // iProfiler times the entity in the debug mode only, null otherwise.
    BOOL RenderBatched(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags, YxCycleProfiler *iProfiler);
    BOOL RenderNow(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags, YxCycleProfiler *iProfiler);
    void DrawCurrentMesh(ZM2_3D::ZMRenderContext *iContext, BOOL iDeferredSkin);
    void RemapSkinBones(ZMDependencyContext &iContext);
    void KeepExtents(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags);
    BOOL DrawsBySelf(ZMRenderManager *iManager);

    // What every move touches sits together, on lines of its own once the
    // block starts a cache line (kBlockAlignment): the local matrix a
    // parent's move reads, the world matrix, and on one line the world
    // position row, the flags, the hierarchy and the scene-graph node's
    // flags and parent. A root's move then loads the object's first line
    // and that one, a child's the three lines of its matrices. Fields no
    // move reads fill the start of the second line.
    ZM_ID m_ReferencePlace = 0;
    XObjectPointerArray *m_Animations = nullptr;
    YxMatrix *m_LastFrameMatrix = nullptr;
    ZMSkin *m_Skin = nullptr;
    // The object manager counts this entity among those holding a skin.
    bool m_SkinCounted = false;
    mutable YxMatrix m_Local;
    YxMatrix m_World;
    mutable ZMDWORD m_MoveableFlags = YX_MOVEABLE_PICKABLE | YX_MOVEABLE_VISIBLE | YX_MOVEABLE_WORLDALIGNED;
    ZM3dEntity *m_Parent = nullptr;
    XSArray<ZM3dEntity *> m_Children;
    // A move leaves two position rows behind until they are read: a root's
    // local one, which is its world one, and that of the cached inverse,
    // patched from its rotation rows.
    mutable bool m_LocalPositionBehind = false;
    bool m_InversePositionBehind = false;
    // The render manager's phase the moved flags were last brought up to
    // date in; 0 when not in its moved list.
    mutable ZMDWORD m_MovedPhase = 0;
    // The object's context again, on the moves' line: a child its parent
    // moves joins the moved entities without loading the object's first line.
    ZMContext *const m_MoveContext;
    // The graph's bookkeeping of the entity, not part of its state.
    mutable ZMSceneGraphNode m_Node;
    YxMatrix m_InverseWorld;
    XObjectPointerArray m_Meshes;
    ZMMesh *m_CurrentMesh = nullptr;
    ZMDWORD m_Flags = 0;
    YxBbox m_LocalBox;
    YxBbox m_WorldBox;
    YxBbox m_HierarchicalBox;
    YxRect m_RenderExtents;
};
