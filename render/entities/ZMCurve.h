#pragma once
// The curve (class ZMCID_CURVE) and its control points (ZMCID_CURVEPOINT).
// The points are children of the curve; between consecutive points the
// curve is a cubic Hermite segment whose tangents come from the
// Kochanek-Bartels (tension, continuity, bias) formulas or are stored on
// the point, or a straight line when the start point is linear. Lengths,
// tangents and fitted positions are cached until ZM_OBJECT_UPTODATE is
// cleared by a change; the next query, draw or box update recomputes them.
// A curve draws itself as a line strip in a mesh of its own.

#include "foundation/math/YxColor.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

class ZMCurve;

class ZMCurvePoint : public ZM3dEntity {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZMCurvePoint *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_CURVEPOINT) ? static_cast<ZMCurvePoint *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZMCurvePoint)

    explicit ZMCurvePoint(ZMContext *iContext = nullptr, const char *iName = nullptr);

    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    int GetMemoryOccupation() override;
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;

    // Every move tells the curve.
    using ZM3dEntity::AddScale;
    using ZM3dEntity::Rotate;
    using ZM3dEntity::SetPosition;
    using ZM3dEntity::SetScale;
    using ZM3dEntity::Translate;
    void Rotate(const YxVector *iAxis, float iAngle, ZM3dEntity *iReference = nullptr,
                BOOL iKeepChildren = FALSE) override;
    void Translate(const YxVector *iVector, ZM3dEntity *iReference = nullptr,
                   BOOL iKeepChildren = FALSE) override;
    void AddScale(const YxVector *iScale, BOOL iKeepChildren = FALSE, BOOL iLocal = TRUE) override;
    void SetPosition(const YxVector *iPosition, ZM3dEntity *iReference = nullptr,
                     BOOL iKeepChildren = FALSE) override;
    void SetOrientation(const YxVector *iDir, const YxVector *iUp, const YxVector *iRight = nullptr,
                        ZM3dEntity *iReference = nullptr, BOOL iKeepChildren = FALSE) override;
    void SetQuaternion(const YxQuaternion *iQuat, ZM3dEntity *iReference = nullptr,
                       BOOL iKeepChildren = FALSE, BOOL iKeepScale = FALSE) override;
    void SetScale(const YxVector *iScale, BOOL iKeepChildren = FALSE, BOOL iLocal = TRUE) override;
    BOOL ConstructWorldMatrix(const YxVector &iPosition, const YxVector &iScale,
                              const YxQuaternion &iQuat) override;
    BOOL ConstructWorldMatrixEx(const YxVector &iPosition, const YxVector &iScale, const YxQuaternion &iQuat,
                                const YxQuaternion &iShear, float iSign) override;
    BOOL ConstructLocalMatrix(const YxVector &iPosition, const YxVector &iScale,
                              const YxQuaternion &iQuat) override;
    BOOL ConstructLocalMatrixEx(const YxVector &iPosition, const YxVector &iScale, const YxQuaternion &iQuat,
                                const YxQuaternion &iShear, float iSign) override;
    void SetLocalMatrix(const YxMatrix &iMatrix, BOOL iKeepChildren = FALSE) override;
    void SetWorldMatrix(const YxMatrix &iMatrix, BOOL iKeepChildren = FALSE) override;

    virtual ZMCurve *GetCurve() const { return m_Curve; }
    virtual float GetBias() const { return m_Bias; }
    virtual void SetBias(float iBias);
    virtual float GetTension() const { return m_Tension; }
    virtual void SetTension(float iTension);
    virtual float GetContinuity() const { return m_Continuity; }
    virtual void SetContinuity(float iContinuity);
    virtual BOOL IsLinear() const { return m_Linear != 0; }
    virtual void SetLinear(BOOL iLinear = FALSE);
    virtual void UseTCB(BOOL iUse = TRUE);
    virtual BOOL IsTCB() const { return !m_NotTCB; }
    // The arc length from the curve's first point, as of the last update.
    virtual float GetLength() const { return m_Length; }
    // Copies the stored tangents to each pointer given.
    virtual void GetTangents(YxVector *oIn, YxVector *oOut) const;
    // Stores each tangent given.
    virtual void SetTangents(const YxVector *iIn, const YxVector *iOut);
    // Marks the curve out of date and its boxes stale.
    virtual void NotifyUpdate();

private:
    friend class ZMCurve;

    ZMCurve *m_Curve = nullptr;
    float m_Tension = 0.0f;
    float m_Continuity = 0.0f;
    float m_Bias = 0.0f;
    float m_Length = 0.0f;
    YxVector m_ReferencePosition;
    YxVector m_InTangent;
    YxVector m_OutTangent;
    YxVector m_EvaluationPosition;
    int m_NotTCB = 0;
    int m_Linear = 0;
};

class ZMCurve : public ZM3dEntity {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZMCurve *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_CURVE) ? static_cast<ZMCurve *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZMCurve)

    explicit ZMCurve(ZMContext *iContext = nullptr, const char *iName = nullptr);

    void Show(ZM_OBJECT_SHOWOPTION iShow = ZMSHOW) override;
    void PreSave(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    void CheckPreDeletion() override;
    int GetMemoryOccupation() override;
    BOOL IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) override;
    ZMERROR PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller = TRUE) override;
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;
    BOOL Render(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags) override;
    void UpdateBox(BOOL iWorld = TRUE) override;

    virtual float GetLength();
    virtual void Open();
    virtual void Close();
    virtual BOOL IsOpen() const { return m_Open != 0; }
    // The world position (and unit direction) at a fraction of the arc
    // length; ZMERR_INVALIDPARAMETER with fewer than 2 points or no oPos.
    virtual ZMERROR GetPos(float iStep, YxVector *oPos, YxVector *oDir = nullptr);
    // The same in the curve's own frame.
    virtual ZMERROR GetLocalPos(float iStep, YxVector *oPos, YxVector *oDir = nullptr);
    // The tangents of a point from the reference positions of the last
    // update (or the point's stored ones when it does not use TCB).
    virtual ZMERROR GetTangents(ZMCurvePoint *iPoint, YxVector *oIn, YxVector *oOut);
    virtual ZMERROR GetTangents(int iIndex, YxVector *oIn, YxVector *oOut);
    // Changes only the point's bias, so that its TCB tangents come close to
    // the ones given; both must be given.
    virtual ZMERROR SetTangents(ZMCurvePoint *iPoint, YxVector *iIn, YxVector *iOut);
    virtual ZMERROR SetTangents(int iIndex, YxVector *iIn, YxVector *iOut);
    virtual void SetFittingCoeff(float iFit);
    virtual float GetFittingCoeff() const { return m_Fitting; }
    // iRemoveAll has no effect.
    virtual ZMERROR RemoveControlPoint(ZMCurvePoint *iPoint, BOOL iRemoveAll = FALSE);
    // Before iPrevious, or at the end when iPrevious is not a point of the curve.
    virtual ZMERROR InsertControlPoint(ZMCurvePoint *iPrevious, ZMCurvePoint *iPoint);
    virtual ZMERROR AddControlPoint(ZMCurvePoint *iPoint);
    virtual int GetControlPointCount() const { return m_Points.Size(); }
    virtual ZMCurvePoint *GetControlPoint(int iPosition) const;
    // The points keep their curve link.
    virtual ZMERROR RemoveAllControlPoints();
    virtual ZMERROR SetStepCount(int iSteps);
    virtual int GetStepCount() const { return m_StepCount; }
    virtual ZMERROR CreateLineMesh();
    virtual ZMERROR UpdateLineMesh();
    virtual YxColor GetColor() const;
    virtual void SetColor(const YxColor &iColor);
    // Recomputes reference and fitted positions, tangents and lengths, then
    // the line mesh.
    virtual void Update();

private:
    ZMCurvePoint *Point(int iIndex) const { return static_cast<ZMCurvePoint *>(m_Points[iIndex]); }
    int WrapIndex(int iIndex) const;
    int SegmentCount() const;
    void Join(ZMCurvePoint *iPoint);
    void MarkChanged() { ModifyObjectFlags(0, ZM_OBJECT_UPTODATE); }
    void UpdateIfNeeded();
    void SaveOwnPoints(ZMStateChunk *iChunk, ZMDWORD iFlags);
    void LoadPointList(ZMStateChunk *iChunk);
    void LoadOwnPoints(ZMStateChunk *iChunk);
    void FillLineMesh(ZMMesh *iMesh);

    XObjectPointerArray m_Points;
    int m_Open = 1;
    float m_Length = 0.0f;
    int m_StepCount = 100;
    float m_Fitting = 0.0f;
    ZMDWORD m_Color = 0xFFFFFFFF;
    int m_Loading = 0;
};
