// The spies' log lines, then the entity's own operation.

#include "engine/testing/render/ZMScriptSpies.h"

#include <cstdio>
#include <type_traits>

namespace {

// %g keeps six significant digits and drops trailing zeros: 1.0f becomes "1", 0.1f becomes "0.1"
// and 1234567.0f becomes "1.23457e+06". Floats that differ only beyond the sixth digit therefore
// read the same in the log.
std::string Text(float iValue) {
    char text[32];
    snprintf(text, sizeof text, "%g", iValue);
    return text;
}
// Takes BOOL, int, flag words and enums alike. The cast gives std::to_string one exact overload
// and is what lets a scoped enum through; TRUE is written as "1" and an enum as its number.
template <typename T>
requires(std::is_integral_v<T> || std::is_enum_v<T>) std::string Text(T iValue) {
    return std::to_string(static_cast<long long>(iValue));
}
// Components are parted by spaces only, while Write() parts arguments by commas, so a vector still
// reads as one argument.
std::string Text(const YxVector *iVector) {
    return iVector ? Text(iVector->x) + " " + Text(iVector->y) + " " + Text(iVector->z) : "null";
}
// Written in the order x, y, z, w, so the identity reads "0 0 0 1".
std::string Text(const YxQuaternion *iQuat) {
    return iQuat ? Text(iQuat->x) + " " + Text(iQuat->y) + " " + Text(iQuat->z) + " " + Text(iQuat->w)
                 : "null";
}
std::string Text(const Yx2DVector &iVector) {
    return Text(iVector.x) + " " + Text(iVector.y);
}
// Gives the two corners, not a corner and a size: a 20 x 10 rectangle at (5, 5) reads "5 5 25 15".
std::string Text(const YxRect &iRect) {
    return Text(iRect.left) + " " + Text(iRect.top) + " " + Text(iRect.right) + " " + Text(iRect.bottom);
}
// An object by its name; any other address as "p".
std::string Text(const ZMObject *iObject) {
    // An object without a name is written "p" too, so a test that must tell two entities apart has
    // to name them.
    return iObject ? (iObject->GetName() ? iObject->GetName() : "p") : "null";
}
// The constraint keeps ZMObject types out. Without it T * would match a ZM3dEntity * exactly and
// beat the conversion to const ZMObject *, and entities would lose their names. Vectors and
// quaternions still reach their own overloads, since a plain function wins over a template that
// matches equally well.
template <typename T>
requires(!std::is_convertible_v<T *, const ZMObject *>) std::string Text(T *iPointer) {
    return iPointer ? "p" : "null";
}

// The fold over the comma operator runs left to right, so arguments appear in call order; the
// separator is empty for the first and ", " afterwards. Write(log, "AddScale", 2.0f, 0) gives
// "AddScale(2, 0)", and no arguments give "Name()". New Text overloads belong above this template:
// for built-in types such as float, one declared later would not be found.
template <typename... A> void Write(ZMSpyLog *ioLog, const char *iName, const A &...iArguments) {
    std::string line = std::string(iName) + "(";
    const char *separator = "";
    ((line += separator + Text(iArguments), separator = ", "), ...);
    ioLog->push_back(line + ")");
}

} // namespace

// The Note templates can be defined here instead of in the header because they are private and
// called only from the overrides below. They add nothing to Write() but the spy's own log.
template <typename... A> void ZMSpy3dEntity::Note(const char *iName, const A &...iArguments) {
    Write(m_Log, iName, iArguments...);
}
template <typename... A> void ZMSpy2dEntity::Note(const char *iName, const A &...iArguments) {
    Write(m_Log, iName, iArguments...);
}
template <typename... A> void ZMSpyAnimation::Note(const char *iName, const A &...iArguments) {
    Write(m_Log, iName, iArguments...);
}
template <typename... A> void ZMSpyCharacter::Note(const char *iName, const A &...iArguments) {
    Write(m_Log, iName, iArguments...);
}

// The pattern of the overrides below: the line goes in before the base operation runs, so lines
// from overridden operations that the base calls in turn come after it. The base is named
// explicitly because a plain SetParent() would dispatch back here and recurse without end.
BOOL ZMSpy3dEntity::SetParent(ZM3dEntity *iParent, BOOL iKeepWorldPos) {
    Note("SetParent", iParent, iKeepWorldPos);
    return ZM3dEntity::SetParent(iParent, iKeepWorldPos);
}
BOOL ZMSpy3dEntity::AddChild(ZM3dEntity *iChild, BOOL iKeepWorldPos) {
    Note("AddChild", iChild, iKeepWorldPos);
    return ZM3dEntity::AddChild(iChild, iKeepWorldPos);
}
// Only the number of children is logged, not who they are: three children with the default flag
// give "AddChildren(3, 1)".
BOOL ZMSpy3dEntity::AddChildren(const XObjectPointerArray &iChildren, BOOL iKeepWorldPos) {
    Note("AddChildren", iChildren.Size(), iKeepWorldPos);
    return ZM3dEntity::AddChildren(iChildren, iKeepWorldPos);
}
// Logs what was asked and not the answer; a test that needs the result takes it from the return
// value.
BOOL ZMSpy3dEntity::CheckIfSameKindOfHierarchy(ZM3dEntity *iOther, BOOL iSameOrder) {
    Note("CheckIfSameKindOfHierarchy", iOther, iSameOrder);
    return ZM3dEntity::CheckIfSameKindOfHierarchy(iOther, iSameOrder);
}
void ZMSpy3dEntity::SetPickable(BOOL iPickable) {
    Note("SetPickable", iPickable);
    ZM3dEntity::SetPickable(iPickable);
}
void ZMSpy3dEntity::IgnoreAnimations(BOOL iIgnore) {
    Note("IgnoreAnimations", iIgnore);
    ZM3dEntity::IgnoreAnimations(iIgnore);
}
void ZMSpy3dEntity::SetRenderAsTransparent(BOOL iTransparent) {
    Note("SetRenderAsTransparent", iTransparent);
    ZM3dEntity::SetRenderAsTransparent(iTransparent);
}
// A null mesh is logged as "null" and passed on like any other.
ZMMesh *ZMSpy3dEntity::SetCurrentMesh(ZMMesh *iMesh, BOOL iAddIfNotHere) {
    Note("SetCurrentMesh", iMesh, iAddIfNotHere);
    return ZM3dEntity::SetCurrentMesh(iMesh, iAddIfNotHere);
}
BOOL ZMSpy3dEntity::IsInViewFrustrum(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags) {
    Note("IsInViewFrustrum", iContext, iFlags);
    return ZM3dEntity::IsInViewFrustrum(iContext, iFlags);
}
// The two points are written by value. oDesc shows only whether the caller gave one, since its
// contents are output, and the options appear as the enum's number.
int ZMSpy3dEntity::RayIntersection(const YxVector *iPos1, const YxVector *iPos2, YxIntersectionDesc *oDesc,
                                   ZM3dEntity *iReference, ZM_RAYINTERSECTION iOptions) {
    Note("RayIntersection", iPos1, iPos2, oDesc, iReference, iOptions);
    return ZM3dEntity::RayIntersection(iPos1, iPos2, oDesc, iReference, iOptions);
}
// The flags are written in decimal, so a test compares with the number of the flag word and not
// with a name.
BOOL ZMSpy3dEntity::Render(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags) {
    Note("Render", iContext, iFlags);
    return ZM3dEntity::Render(iContext, iFlags);
}
void ZMSpy3dEntity::LookAt(const YxVector *iPosition, ZM3dEntity *iReference, BOOL iKeepChildren) {
    Note("LookAt", iPosition, iReference, iKeepChildren);
    ZM3dEntity::LookAt(iPosition, iReference, iKeepChildren);
}
// Both forms of Rotate log under the same name and are told apart by their commas: this one gives
// "Rotate(0, 1, 0, 0.5, null, 0)", the one taking a vector "Rotate(0 1 0, 0.5, null, 0)".
void ZMSpy3dEntity::Rotate(float iX, float iY, float iZ, float iAngle, ZM3dEntity *iReference,
                           BOOL iKeepChildren) {
    Note("Rotate", iX, iY, iZ, iAngle, iReference, iKeepChildren);
    ZM3dEntity::Rotate(iX, iY, iZ, iAngle, iReference, iKeepChildren);
}
void ZMSpy3dEntity::Rotate(const YxVector *iAxis, float iAngle, ZM3dEntity *iReference, BOOL iKeepChildren) {
    Note("Rotate", iAxis, iAngle, iReference, iKeepChildren);
    ZM3dEntity::Rotate(iAxis, iAngle, iReference, iKeepChildren);
}
void ZMSpy3dEntity::Translate(float iX, float iY, float iZ, ZM3dEntity *iReference, BOOL iKeepChildren) {
    Note("Translate", iX, iY, iZ, iReference, iKeepChildren);
    ZM3dEntity::Translate(iX, iY, iZ, iReference, iKeepChildren);
}
// A null vector is logged as "null" before the base operation sees it, so the line is there
// whatever the base makes of it.
void ZMSpy3dEntity::Translate(const YxVector *iVector, ZM3dEntity *iReference, BOOL iKeepChildren) {
    Note("Translate", iVector, iReference, iKeepChildren);
    ZM3dEntity::Translate(iVector, iReference, iKeepChildren);
}
// The two flags come last, children before local: a scale of 2 with the defaults declared in the
// spy gives "AddScale(2, 2, 2, 0, 1)".
void ZMSpy3dEntity::AddScale(float iX, float iY, float iZ, BOOL iKeepChildren, BOOL iLocal) {
    Note("AddScale", iX, iY, iZ, iKeepChildren, iLocal);
    ZM3dEntity::AddScale(iX, iY, iZ, iKeepChildren, iLocal);
}
void ZMSpy3dEntity::AddScale(const YxVector *iScale, BOOL iKeepChildren, BOOL iLocal) {
    Note("AddScale", iScale, iKeepChildren, iLocal);
    ZM3dEntity::AddScale(iScale, iKeepChildren, iLocal);
}
void ZMSpy3dEntity::SetPosition(float iX, float iY, float iZ, ZM3dEntity *iReference, BOOL iKeepChildren) {
    Note("SetPosition", iX, iY, iZ, iReference, iKeepChildren);
    ZM3dEntity::SetPosition(iX, iY, iZ, iReference, iKeepChildren);
}
void ZMSpy3dEntity::SetPosition(const YxVector *iPosition, ZM3dEntity *iReference, BOOL iKeepChildren) {
    Note("SetPosition", iPosition, iReference, iKeepChildren);
    ZM3dEntity::SetPosition(iPosition, iReference, iKeepChildren);
}
// oPosition is left out of the line, as it holds nothing meaningful until the base has filled it;
// a call without a reference reads "GetPosition(null)".
void ZMSpy3dEntity::GetPosition(YxVector *oPosition, ZM3dEntity *iReference) {
    Note("GetPosition", iReference);
    ZM3dEntity::GetPosition(oPosition, iReference);
}
// An omitted iRight shows up as "null" in third place, so the line tells a call with two axes from
// one with three.
void ZMSpy3dEntity::SetOrientation(const YxVector *iDir, const YxVector *iUp, const YxVector *iRight,
                                   ZM3dEntity *iReference, BOOL iKeepChildren) {
    Note("SetOrientation", iDir, iUp, iRight, iReference, iKeepChildren);
    ZM3dEntity::SetOrientation(iDir, iUp, iRight, iReference, iKeepChildren);
}
// With the identity and the declared defaults the line is "SetQuaternion(0 0 0 1, null, 0, 0)";
// the last two fields are iKeepChildren and iKeepScale.
void ZMSpy3dEntity::SetQuaternion(const YxQuaternion *iQuat, ZM3dEntity *iReference, BOOL iKeepChildren,
                                  BOOL iKeepScale) {
    Note("SetQuaternion", iQuat, iReference, iKeepChildren, iKeepScale);
    ZM3dEntity::SetQuaternion(iQuat, iReference, iKeepChildren, iKeepScale);
}
void ZMSpy3dEntity::SetScale(float iX, float iY, float iZ, BOOL iKeepChildren, BOOL iLocal) {
    Note("SetScale", iX, iY, iZ, iKeepChildren, iLocal);
    ZM3dEntity::SetScale(iX, iY, iZ, iKeepChildren, iLocal);
}
void ZMSpy3dEntity::SetScale(const YxVector *iScale, BOOL iKeepChildren, BOOL iLocal) {
    Note("SetScale", iScale, iKeepChildren, iLocal);
    ZM3dEntity::SetScale(iScale, iKeepChildren, iLocal);
}
// Like GetPosition(), logs only the input, so the default gives "GetScale(1)".
void ZMSpy3dEntity::GetScale(YxVector *oScale, BOOL iLocal) {
    Note("GetScale", iLocal);
    ZM3dEntity::GetScale(oScale, iLocal);
}
// The matrix is not logged, and Text() has no overload for one. A test of the matrix itself has to
// read it back from the entity; the same holds for SetWorldMatrix().
void ZMSpy3dEntity::SetLocalMatrix(const YxMatrix &iMatrix, BOOL iKeepChildren) {
    Note("SetLocalMatrix", iKeepChildren);
    ZM3dEntity::SetLocalMatrix(iMatrix, iKeepChildren);
}
void ZMSpy3dEntity::SetWorldMatrix(const YxMatrix &iMatrix, BOOL iKeepChildren) {
    Note("SetWorldMatrix", iKeepChildren);
    ZM3dEntity::SetWorldMatrix(iMatrix, iKeepChildren);
}
// Only the source vector is written, with its value before the base runs; oDest is output.
void ZMSpy3dEntity::Transform(YxVector *oDest, const YxVector *iSource, ZM3dEntity *iReference) {
    Note("Transform", iSource, iReference);
    ZM3dEntity::Transform(oDest, iSource, iReference);
}
void ZMSpy3dEntity::ChangeReferential(ZM3dEntity *iReference) {
    Note("ChangeReferential", iReference);
    ZM3dEntity::ChangeReferential(iReference);
}
// Hands on the very reference the base returns, without a copy, so its lifetime is the base's
// affair.
const YxBbox &ZMSpy3dEntity::GetBoundingBox(BOOL iLocal) {
    Note("GetBoundingBox", iLocal);
    return ZM3dEntity::GetBoundingBox(iLocal);
}
// The extents of the box do not appear in the line, only the pointer and the flag.
BOOL ZMSpy3dEntity::SetBoundingBox(const YxBbox *iBox, BOOL iLocal) {
    Note("SetBoundingBox", iBox, iLocal);
    return ZM3dEntity::SetBoundingBox(iBox, iLocal);
}
const YxBbox &ZMSpy3dEntity::GetHierarchicalBox(BOOL iLocal) {
    Note("GetHierarchicalBox", iLocal);
    return ZM3dEntity::GetHierarchicalBox(iLocal);
}

// In the 2D operations iHomogeneous stands before the reference, so the default call reads
// "GetPosition(0, null)".
ZMERROR ZMSpy2dEntity::GetPosition(Yx2DVector &oPosition, BOOL iHomogeneous, ZM2dEntity *iReference) {
    Note("GetPosition", iHomogeneous, iReference);
    return ZM2dEntity::GetPosition(oPosition, iHomogeneous, iReference);
}
// Here the reference comes last, after iKeepChildren, unlike in the 3D SetPosition(): (10, 20)
// with the defaults gives "SetPosition(10 20, 0, 0, null)".
void ZMSpy2dEntity::SetPosition(const Yx2DVector &iPosition, BOOL iHomogeneous, BOOL iKeepChildren,
                                ZM2dEntity *iReference) {
    Note("SetPosition", iPosition, iHomogeneous, iKeepChildren, iReference);
    ZM2dEntity::SetPosition(iPosition, iHomogeneous, iKeepChildren, iReference);
}
ZMERROR ZMSpy2dEntity::GetSize(Yx2DVector &oSize, BOOL iHomogeneous) {
    Note("GetSize", iHomogeneous);
    return ZM2dEntity::GetSize(oSize, iHomogeneous);
}
void ZMSpy2dEntity::SetSize(const Yx2DVector &iSize, BOOL iHomogeneous, BOOL iKeepChildren) {
    Note("SetSize", iSize, iHomogeneous, iKeepChildren);
    ZM2dEntity::SetSize(iSize, iHomogeneous, iKeepChildren);
}
// A rectangle is one argument of four numbers: "SetRect(0 0 64 32, 0)".
void ZMSpy2dEntity::SetRect(const YxRect &iRect, BOOL iKeepChildren) {
    Note("SetRect", iRect, iKeepChildren);
    ZM2dEntity::SetRect(iRect, iKeepChildren);
}
void ZMSpy2dEntity::UseSourceRect(BOOL iUse) {
    Note("UseSourceRect", iUse);
    ZM2dEntity::UseSourceRect(iUse);
}
void ZMSpy2dEntity::SetPickable(BOOL iPick) {
    Note("SetPickable", iPick);
    ZM2dEntity::SetPickable(iPick);
}
void ZMSpy2dEntity::SetBackground(BOOL iBack) {
    Note("SetBackground", iBack);
    ZM2dEntity::SetBackground(iBack);
}
void ZMSpy2dEntity::SetClipToParent(BOOL iClip) {
    Note("SetClipToParent", iClip);
    ZM2dEntity::SetClipToParent(iClip);
}
// Both words are written in decimal, added flags first: adding 0x10 and removing nothing gives
// "ModifyFlags(16, 0)".
void ZMSpy2dEntity::ModifyFlags(ZMDWORD iAdd, ZMDWORD iRemove) {
    Note("ModifyFlags", iAdd, iRemove);
    ZM2dEntity::ModifyFlags(iAdd, iRemove);
}
void ZMSpy2dEntity::EnableRatioOffset(BOOL iRatio) {
    Note("EnableRatioOffset", iRatio);
    ZM2dEntity::EnableRatioOffset(iRatio);
}
void ZMSpy2dEntity::SetHomogeneousCoordinates(BOOL iCoord) {
    Note("SetHomogeneousCoordinates", iCoord);
    ZM2dEntity::SetHomogeneousCoordinates(iCoord);
}
void ZMSpy2dEntity::EnableClipToCamera(BOOL iClip) {
    Note("EnableClipToCamera", iClip);
    ZM2dEntity::EnableClipToCamera(iClip);
}

// The rate is logged even when iLink is FALSE, so unlinking with the default rate reads
// "LinkToFrameRate(0, 30)".
void ZMSpyAnimation::LinkToFrameRate(BOOL iLink, float iFps) {
    Note("LinkToFrameRate", iLink, iFps);
    ZMAnimation::LinkToFrameRate(iLink, iFps);
}
void ZMSpyAnimation::SetCanBeInterrupt(BOOL iCan) {
    Note("SetCanBeInterrupt", iCan);
    ZMAnimation::SetCanBeInterrupt(iCan);
}
void ZMSpyAnimation::SetCharacterOrientation(BOOL iOrient) {
    Note("SetCharacterOrientation", iOrient);
    ZMAnimation::SetCharacterOrientation(iOrient);
}
// Returns the base's animation as it is: the result is whatever ZMAnimation makes and is not
// wrapped in a spy here.
ZMAnimation *ZMSpyAnimation::CreateMergedAnimation(ZMAnimation *iOther, BOOL iDynamic) {
    Note("CreateMergedAnimation", iOther, iDynamic);
    return ZMAnimation::CreateMergedAnimation(iOther, iDynamic);
}
// No parameter has a default in the spy, so the line holds five values that the caller gave.
float ZMSpyAnimation::CreateTransition(ZMAnimation *iIn, ZMAnimation *iOut, ZMDWORD iMode, float iLength,
                                       float iFrameTo) {
    Note("CreateTransition", iIn, iOut, iMode, iLength, iFrameTo);
    return ZMAnimation::CreateTransition(iIn, iOut, iMode, iLength, iFrameTo);
}

ZMERROR ZMSpyCharacter::SetNextActiveAnimation(ZMAnimation *iAnimation, ZMDWORD iTransitionMode,
                                               float iWarpLength) {
    Note("SetNextActiveAnimation", iAnimation, iTransitionMode, iWarpLength);
    return ZMCharacter::SetNextActiveAnimation(iAnimation, iTransitionMode, iWarpLength);
}
// Logs the step as received, so the default step gives "ProcessAnimation(1)".
void ZMSpyCharacter::ProcessAnimation(float iDeltaTime) {
    Note("ProcessAnimation", iDeltaTime);
    ZMCharacter::ProcessAnimation(iDeltaTime);
}
void ZMSpyCharacter::SetAutomaticProcess(BOOL iProcess) {
    Note("SetAutomaticProcess", iProcess);
    ZMCharacter::SetAutomaticProcess(iProcess);
}
// With the declared defaults the start frame reads 0, the warp length 5 and the loop count 0; the
// play flags between them appear as a number.
ZMERROR ZMSpyCharacter::PlaySecondaryAnimation(ZMAnimation *iAnimation, float iStartingFrame,
                                               ZMDWORD iPlayFlags, float iWarpLength, int iLoopCount) {
    Note("PlaySecondaryAnimation", iAnimation, iStartingFrame, iPlayFlags, iWarpLength, iLoopCount);
    return ZMCharacter::PlaySecondaryAnimation(iAnimation, iStartingFrame, iPlayFlags, iWarpLength,
                                               iLoopCount);
}
ZMERROR ZMSpyCharacter::StopSecondaryAnimation(ZMAnimation *iAnimation, float iWarpLength) {
    Note("StopSecondaryAnimation", iAnimation, iWarpLength);
    return ZMCharacter::StopSecondaryAnimation(iAnimation, iWarpLength);
}
// The extra BOOL field is what tells the two forms apart in the log: "StopSecondaryAnimation(Walk,
// 1, 5)" here against "StopSecondaryAnimation(Walk, 5)" for an animation named Walk.
ZMERROR ZMSpyCharacter::StopSecondaryAnimation(ZMAnimation *iAnimation, BOOL iWarp, float iWarpLength) {
    Note("StopSecondaryAnimation", iAnimation, iWarp, iWarpLength);
    return ZMCharacter::StopSecondaryAnimation(iAnimation, iWarp, iWarpLength);
}

// Calls Write() directly, since a single operation needs no Note() of its own; the default gives
// "SetLightPower(1)".
void ZMSpyLight::SetLightPower(float iPower) {
    Write(m_Log, "SetLightPower", iPower);
    ZMLight::SetLightPower(iPower);
}
