// The built-in binders that the global-function binder drives, in its
// order. Each declares its part of the script vocabulary as the engine's
// classes, value types and enumerations gain their bindings.

#include "script/compiler/ZSLRegistry.h"
#include "script/manager/ZSLManager.h"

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
    RegisterTimerMethods();
    RegisterBitArrayMethods();
    RegisterTypedArrayBinders();
}

void ZSLManager::RegisterCoreClasses() {
    GetRegistry()->BeginGroup(ZSLRegistry::AUTOMATIC_GROUP);
    DeclareCoreClasses();
    RegisterGuidTypes();
}

void ZSLManager::RegisterRenderClasses() {
    GetRegistry()->BeginGroup(ZSLRegistry::AUTOMATIC_GROUP);
    DeclareRenderClasses();
    RegisterIntersectionDescMembers();
    RegisterPointCloudMethods();
    RegisterMeshMethods();
    RegisterTextureMethods();
    RegisterMaterialMethods();
    RegisterLayerMethods();
    RegisterGridMethods();
    RegisterSprite3DMethods();
    RegisterCurveMethods();
    RegisterCurvePointMethods();
    RegisterPatchMeshMethods();
    RegisterCasts();
}
