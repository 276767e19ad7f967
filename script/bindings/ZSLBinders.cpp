// The built-in binders that the global-function binder drives, in its
// order. Each declares its part of the script vocabulary as the engine's
// classes, value types and enumerations gain their bindings.

#include "script/compiler/ZSLRegistry.h"
#include "script/manager/ZSLManager.h"

// Fills the script vocabulary in three parts: value types, core engine classes and render classes.
// Each part opens the registry's automatic group, declares its types, then runs the registrars
// that add to them, all on this one manager. Control is a plain sequence of calls; nothing is
// passed between them and no result is tested, so the order of the lines is the whole logic.
void ZSLManager::RegisterValueTypeBindings() {
    GetRegistry()->BeginGroup(ZSLRegistry::AUTOMATIC_GROUP);
    DeclareValueTypes();
    RegisterPlatformQueries();
    RegisterBaseStringMethods();
    RegisterStringMethods();
    RegisterStringTokenizerMethods();
    RegisterVectorMethods();
    RegisterVector4Methods();
    RegisterVector2DMethods();
    RegisterMatrixMethods();
    RegisterQuaternionMethods();
    RegisterRectMethods();
    RegisterColorMethods();
    RegisterBboxMethods();
    RegisterSphereMethods();
    RegisterTimerMethods();
    RegisterRayMethods();
    RegisterConeMethods();
    RegisterOBBMethods();
    RegisterPlaneMethods();
    RegisterFrustumMethods();
    RegisterIntersectMethods();
    RegisterDistanceMethods();
    RegisterBitArrayMethods();
    RegisterTypedArrayBinders();
}

void ZSLManager::RegisterCoreClasses() {
    // Opened again in each binder, so that its declarations do not depend on the group an earlier
    // caller left current.
    GetRegistry()->BeginGroup(ZSLRegistry::AUTOMATIC_GROUP);
    DeclareCoreClasses();
    RegisterObjectMethods();
    RegisterGuidTypes();
    RegisterBitmapDataMethods();
    RegisterDataArrayMethods();
    RegisterGroupMethods();
    RegisterBeObjectMethods();
    RegisterObjectArrayMethods();
    Register2dCurveMethods();
    Register2dCurvePointMethods();
    RegisterSceneMethods();
    RegisterWaveSoundMethods();
    RegisterWaveFormatMembers();
}

void ZSLManager::RegisterRenderClasses() {
    GetRegistry()->BeginGroup(ZSLRegistry::AUTOMATIC_GROUP);
    // Runs before the registrars because they refer to their classes by name only, as
    // RegisterAnimationMethods does with the string "ZMAnimation". A new render class needs its
    // declaration in place before its rows are added.
    DeclareRenderClasses();
    RegisterRenderContextMethods();
    RegisterIntersectionDescMembers();
    RegisterRenderObjectMethods();
    Register2dEntityMethods();
    RegisterSpriteMethods();
    Register3dEntityMethods();
    RegisterPointCloudMethods();
    RegisterAnimationMethods();
    RegisterCharacterMethods();
    RegisterMeshMethods();
    RegisterTextureMethods();
    RegisterMaterialMethods();
    RegisterLightMethods();
    RegisterCameraMethods();
    RegisterLayerMethods();
    RegisterGridMethods();
    RegisterSprite3DMethods();
    RegisterCurveMethods();
    RegisterCurvePointMethods();
    RegisterPatchMeshMethods();
    RegisterPlaceMethods();
    RegisterRenderManagerMethods();
    RegisterCasts();
}
