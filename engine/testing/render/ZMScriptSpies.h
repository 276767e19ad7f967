/*
 * Lets a test see which arguments reach an entity when the caller leaves some out. A test makes a
 * spy with a log it owns and calls it, or has a script binding call it; the virtual override
 * appends a line to the log and then hands the same arguments to the base class, so the entity
 * still behaves as usual. Several spies can share one log, which then shows the order of calls
 * across them.
 */
#pragma once
// Entities that write each call of the operations scripts reach with
// defaults to a log, one line per call with the arguments as received
// ("SetPosition(1 2 3, null, 0)": vectors as their components, pointers as
// null or the entity's name), then run the entity's own operation. For the
// tests of script bindings, whose defaults they show.

#include "render/animation/ZMAnimation.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCharacter.h"
#include "render/entities/ZMLight.h"

#include <string>
#include <vector>

// One string a call, oldest first. The spies only append, so a test clears it itself between
// steps.
typedef std::vector<std::string> ZMSpyLog;

// Only the operations overridden here are logged; others inherited from ZM3dEntity run without a
// line.
class ZMSpy3dEntity : public ZM3dEntity {
public:
    // The log is borrowed and has to outlive the spy. It is set only after the base is built,
    // which is harmless for virtual calls made by the base constructor, as those do not reach the
    // overrides yet.
    ZMSpy3dEntity(ZMContext *iContext, const char *iName, ZMSpyLog *iLog)
        : ZM3dEntity(iContext, iName), m_Log(iLog) {}

    // Default arguments are chosen by the static type of the caller's expression, not by the
    // object. The ones repeated here apply to calls through a ZMSpy3dEntity; a call through a
    // ZM3dEntity pointer runs this override with the defaults declared in ZM3dEntity.
    BOOL SetParent(ZM3dEntity *iParent, BOOL iKeepWorldPos = TRUE) override;
    BOOL AddChild(ZM3dEntity *iChild, BOOL iKeepWorldPos = TRUE) override;
    BOOL AddChildren(const XObjectPointerArray &iChildren, BOOL iKeepWorldPos = TRUE) override;
    BOOL CheckIfSameKindOfHierarchy(ZM3dEntity *iOther, BOOL iSameOrder = FALSE) override;
    void SetPickable(BOOL iPickable = TRUE) override;
    void IgnoreAnimations(BOOL iIgnore = TRUE) override;
    void SetRenderAsTransparent(BOOL iTransparent = TRUE) override;
    ZMMesh *SetCurrentMesh(ZMMesh *iMesh, BOOL iAddIfNotHere = TRUE) override;
    BOOL IsInViewFrustrum(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags = 0) override;
    int RayIntersection(const YxVector *iPos1, const YxVector *iPos2, YxIntersectionDesc *oDesc,
                        ZM3dEntity *iReference = nullptr,
                        ZM_RAYINTERSECTION iOptions = ZMRAYINTERSECTION_DEFAULT) override;
    BOOL Render(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags = ZMRENDER_UPDATEEXTENTS) override;
    void LookAt(const YxVector *iPosition, ZM3dEntity *iReference = nullptr,
                BOOL iKeepChildren = FALSE) override;
    // Both overloads are declared together because declaring one name in a derived class hides the
    // base's other functions of that name.
    void Rotate(float iX, float iY, float iZ, float iAngle, ZM3dEntity *iReference = nullptr,
                BOOL iKeepChildren = FALSE) override;
    void Rotate(const YxVector *iAxis, float iAngle, ZM3dEntity *iReference = nullptr,
                BOOL iKeepChildren = FALSE) override;
    void Translate(float iX, float iY, float iZ, ZM3dEntity *iReference = nullptr,
                   BOOL iKeepChildren = FALSE) override;
    void Translate(const YxVector *iVector, ZM3dEntity *iReference = nullptr,
                   BOOL iKeepChildren = FALSE) override;
    void AddScale(float iX, float iY, float iZ, BOOL iKeepChildren = FALSE, BOOL iLocal = TRUE) override;
    void AddScale(const YxVector *iScale, BOOL iKeepChildren = FALSE, BOOL iLocal = TRUE) override;
    void SetPosition(float iX, float iY, float iZ, ZM3dEntity *iReference = nullptr,
                     BOOL iKeepChildren = FALSE) override;
    void SetPosition(const YxVector *iPosition, ZM3dEntity *iReference = nullptr,
                     BOOL iKeepChildren = FALSE) override;
    void GetPosition(YxVector *oPosition, ZM3dEntity *iReference = nullptr) override;
    // The right axis may be left out, while direction and up have to be given, if only as null.
    void SetOrientation(const YxVector *iDir, const YxVector *iUp, const YxVector *iRight = nullptr,
                        ZM3dEntity *iReference = nullptr, BOOL iKeepChildren = FALSE) override;
    void SetQuaternion(const YxQuaternion *iQuat, ZM3dEntity *iReference = nullptr,
                       BOOL iKeepChildren = FALSE, BOOL iKeepScale = FALSE) override;
    // iLocal defaults to TRUE for the scales but to FALSE for the boxes further down, so the last
    // field of a default call differs: "SetScale(1, 1, 1, 0, 1)" against "GetBoundingBox(0)".
    void SetScale(float iX, float iY, float iZ, BOOL iKeepChildren = FALSE, BOOL iLocal = TRUE) override;
    void SetScale(const YxVector *iScale, BOOL iKeepChildren = FALSE, BOOL iLocal = TRUE) override;
    void GetScale(YxVector *oScale, BOOL iLocal = TRUE) override;
    void SetLocalMatrix(const YxMatrix &iMatrix, BOOL iKeepChildren = FALSE) override;
    void SetWorldMatrix(const YxMatrix &iMatrix, BOOL iKeepChildren = FALSE) override;
    void Transform(YxVector *oDest, const YxVector *iSource, ZM3dEntity *iReference = nullptr) override;
    void ChangeReferential(ZM3dEntity *iReference = nullptr) override;
    const YxBbox &GetBoundingBox(BOOL iLocal = FALSE) override;
    BOOL SetBoundingBox(const YxBbox *iBox, BOOL iLocal = FALSE) override;
    const YxBbox &GetHierarchicalBox(BOOL iLocal = FALSE) override;

private:
    // Declared without a body: the definition is in the .cpp file, so only code there can call it.
    template <typename... A> void Note(const char *iName, const A &...iArguments);
    // Not owned, and used without a null check by each override.
    ZMSpyLog *m_Log;
};

// The same scheme for 2D entities, with a Note() and a log pointer of its own, as the spies share
// no base class besides the engine's.
class ZMSpy2dEntity : public ZM2dEntity {
public:
    ZMSpy2dEntity(ZMContext *iContext, const char *iName, ZMSpyLog *iLog)
        : ZM2dEntity(iContext, iName), m_Log(iLog) {}

    // An output parameter is not part of the logged line; only the flag and the reference are.
    ZMERROR GetPosition(Yx2DVector &oPosition, BOOL iHomogeneous = FALSE,
                        ZM2dEntity *iReference = nullptr) override;
    void SetPosition(const Yx2DVector &iPosition, BOOL iHomogeneous = FALSE, BOOL iKeepChildren = FALSE,
                     ZM2dEntity *iReference = nullptr) override;
    ZMERROR GetSize(Yx2DVector &oSize, BOOL iHomogeneous = FALSE) override;
    void SetSize(const Yx2DVector &iSize, BOOL iHomogeneous = FALSE, BOOL iKeepChildren = FALSE) override;
    void SetRect(const YxRect &iRect, BOOL iKeepChildren = FALSE) override;
    void UseSourceRect(BOOL iUse = TRUE) override;
    void SetPickable(BOOL iPick = TRUE) override;
    void SetBackground(BOOL iBack = TRUE) override;
    void SetClipToParent(BOOL iClip = TRUE) override;
    // Only iRemove may be left out, so a call that just adds flags logs 0 as its second field.
    void ModifyFlags(ZMDWORD iAdd, ZMDWORD iRemove = 0) override;
    void EnableRatioOffset(BOOL iRatio = TRUE) override;
    void SetHomogeneousCoordinates(BOOL iCoord = TRUE) override;
    void EnableClipToCamera(BOOL iClip = TRUE) override;

private:
    template <typename... A> void Note(const char *iName, const A &...iArguments);
    ZMSpyLog *m_Log;
};

// Spies on an animation; the frames and lengths it logs are floats and so keep six significant
// digits.
class ZMSpyAnimation : public ZMAnimation {
public:
    ZMSpyAnimation(ZMContext *iContext, const char *iName, ZMSpyLog *iLog)
        : ZMAnimation(iContext, iName), m_Log(iLog) {}

    // iLink has to be given; a call with TRUE alone logs "LinkToFrameRate(1, 30)".
    void LinkToFrameRate(BOOL iLink, float iFps = 30.0f) override;
    void SetCanBeInterrupt(BOOL iCan = TRUE) override;
    void SetCharacterOrientation(BOOL iOrient = TRUE) override;
    ZMAnimation *CreateMergedAnimation(ZMAnimation *iOther, BOOL iDynamic = FALSE) override;
    float CreateTransition(ZMAnimation *iIn, ZMAnimation *iOut, ZMDWORD iMode, float iLength,
                           float iFrameTo) override;

private:
    template <typename... A> void Note(const char *iName, const A &...iArguments);
    ZMSpyLog *m_Log;
};

// Animations passed to this spy are logged by name, whether or not they are spies themselves.
class ZMSpyCharacter : public ZMCharacter {
public:
    ZMSpyCharacter(ZMContext *iContext, const char *iName, ZMSpyLog *iLog)
        : ZMCharacter(iContext, iName), m_Log(iLog) {}

    // The transition mode has no default here, unlike the warp length, which is logged as 0 when
    // left out.
    ZMERROR SetNextActiveAnimation(ZMAnimation *iAnimation, ZMDWORD iTransitionMode,
                                   float iWarpLength = 0.0f) override;
    void ProcessAnimation(float iDeltaTime = 1.0f) override;
    void SetAutomaticProcess(BOOL iProcess = TRUE) override;
    ZMERROR PlaySecondaryAnimation(ZMAnimation *iAnimation, float iStartingFrame = 0.0f,
                                   ZMDWORD iPlayFlags = ZMSECONDARYANIMATION_ONESHOT,
                                   float iWarpLength = 5.0f, int iLoopCount = 0) override;
    // With the animation alone only this form fits, as the other needs iWarp. With a second
    // argument its type decides: 2.0f comes here, while TRUE picks the BOOL form and logs a warp
    // length of 5 after it.
    ZMERROR StopSecondaryAnimation(ZMAnimation *iAnimation, float iWarpLength = 5.0f) override;
    ZMERROR StopSecondaryAnimation(ZMAnimation *iAnimation, BOOL iWarp, float iWarpLength = 5.0f) override;

private:
    template <typename... A> void Note(const char *iName, const A &...iArguments);
    ZMSpyLog *m_Log;
};

// Overrides a single operation, so the .cpp file writes its line without a Note() template.
class ZMSpyLight : public ZMLight {
public:
    ZMSpyLight(ZMContext *iContext, const char *iName, ZMSpyLog *iLog)
        : ZMLight(iContext, iName), m_Log(iLog) {}

    void SetLightPower(float iPower = 1.0f) override;

private:
    ZMSpyLog *m_Log;
};
