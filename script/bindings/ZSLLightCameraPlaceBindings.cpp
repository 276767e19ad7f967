// The lights (colour, attenuations, type, range, spot angles and shape,
// activity, specular switch, target, power), the cameras (planes, field of
// view, projection, zoom, aspect ratio, projection matrix, roll, target) and
// the places (portals, the viewport clip, the best-fit box of two places) to
// scripts. Target lights and target cameras run their own operations.

#include "render/entities/ZMCamera.h"
#include "render/entities/ZMLight.h"
#include "render/entities/ZMPlace.h"
#include "script/manager/ZSLDeclarationRows.h"

// Binds lights, cameras and places to scripts from three tables of the same make: each row joins a
// member function of the engine class to its script name, return type and parameter texts. Each
// method checks the length of its table at compile time and then hands it to ZSLRegisterMethods
// under the class name. The methods share no state with one another, so their order among
// themselves does not matter here. The member function is a template argument, while the texts are
// strings to be kept in step by hand.
void ZSLManager::RegisterLightMethods() {
    using L = ZMLight;
    // The 1.0f for SetLightPower is written in the script text because default arguments are not
    // part of a C++ function's type and are lost once it is reached through a pointer. Changing a
    // default in the engine header therefore does not change it for scripts.
    static const ZSLBinding kRows[] = {
        ZSLMethod<&L::GetColor>("GetColor", "const YxColor&"),
        ZSLMethod<&L::SetColor>("SetColor", "void", "const YxColor& iColor"),
        ZSLMethod<&L::GetConstantAttenuation>("GetConstantAttenuation", "float"),
        ZSLMethod<&L::SetConstantAttenuation>("SetConstantAttenuation", "void", "float iFactor"),
        ZSLMethod<&L::GetLinearAttenuation>("GetLinearAttenuation", "float"),
        ZSLMethod<&L::SetLinearAttenuation>("SetLinearAttenuation", "void", "float iFactor"),
        ZSLMethod<&L::GetQuadraticAttenuation>("GetQuadraticAttenuation", "float"),
        ZSLMethod<&L::SetQuadraticAttenuation>("SetQuadraticAttenuation", "void", "float iFactor"),
        ZSLMethod<&L::GetType>("GetType", "YXLIGHT_TYPE"),
        ZSLMethod<&L::SetType>("SetType", "void", "YXLIGHT_TYPE iType"),
        ZSLMethod<&L::GetRange>("GetRange", "float"),
        ZSLMethod<&L::SetRange>("SetRange", "void", "float iDistance"),
        ZSLMethod<&L::GetHotSpot>("GetHotSpot", "float"),
        ZSLMethod<&L::SetHotSpot>("SetHotSpot", "void", "float iAngle"),
        ZSLMethod<&L::GetFallOff>("GetFallOff", "float"),
        ZSLMethod<&L::SetFallOff>("SetFallOff", "void", "float iAngle"),
        ZSLMethod<&L::GetFallOffShape>("GetFallOffShape", "float"),
        ZSLMethod<&L::SetFallOffShape>("SetFallOffShape", "void", "float iFactor"),
        ZSLMethod<&L::GetActivity>("GetActivity", "XBOOL"),
        ZSLMethod<&L::Active>("Active", "void", "XBOOL iActive"),
        ZSLMethod<&L::GetSpecularFlag>("GetSpecularFlag", "XBOOL"),
        ZSLMethod<&L::SetSpecularFlag>("SetSpecularFlag", "void", "XBOOL iEnable"),
        ZSLMethod<&L::GetTarget>("GetTarget", "ZM3dEntity*"),
        ZSLMethod<&L::SetTarget>("SetTarget", "void", "ZM3dEntity* iTarget"),
        ZSLMethod<&L::GetLightPower>("GetLightPower", "float"),
        ZSLMethod<&L::SetLightPower>("SetLightPower", "void", "float iPower = 1.0f"),
    };
    // Thirteen pairs of a getter and a setter make 26; the pair for activity is GetActivity and
    // Active. A row dropped or doubled by accident stops the build, and a deliberate change has to
    // update the number too.
    static_assert(std::size(kRows) == 26);
    ZSLRegisterMethods(*this, "ZMLight", kRows);
}

void ZSLManager::RegisterCameraMethods() {
    using K = ZMCamera;
    // GetAspectRatio and ComputeProjectionMatrix return void and answer through references, so a
    // script has to pass its own variables: two ints for the ratio, a YxMatrix for the projection.
    static const ZSLBinding kRows[] = {
        ZSLMethod<&K::GetFrontPlane>("GetFrontPlane", "float"),
        ZSLMethod<&K::SetFrontPlane>("SetFrontPlane", "void", "float front"),
        ZSLMethod<&K::GetBackPlane>("GetBackPlane", "float"),
        ZSLMethod<&K::SetBackPlane>("SetBackPlane", "void", "float back"),
        ZSLMethod<&K::GetFov>("GetFov", "float"),
        ZSLMethod<&K::SetFov>("SetFov", "void", "float fov"),
        ZSLMethod<&K::GetProjectionType>("GetProjectionType", "int"),
        ZSLMethod<&K::SetProjectionType>("SetProjectionType", "void", "int proj"),
        ZSLMethod<&K::SetOrthographicZoom>("SetOrthographicZoom", "void", "float zoom"),
        ZSLMethod<&K::GetOrthographicZoom>("GetOrthographicZoom", "float"),
        ZSLMethod<&K::SetAspectRatio>("SetAspectRatio", "void", "int width", "int height"),
        ZSLMethod<&K::GetAspectRatio>("GetAspectRatio", "void", "int& width", "int& height"),
        ZSLMethod<&K::ComputeProjectionMatrix>("ComputeProjectionMatrix", "void", "YxMatrix& mat"),
        ZSLMethod<&K::ResetRoll>("ResetRoll", "void"),
        ZSLMethod<&K::Roll>("Roll", "void", "float angle"),
        ZSLMethod<&K::GetTarget>("GetTarget", "ZM3dEntity *"),
        ZSLMethod<&K::SetTarget>("SetTarget", "void", "ZM3dEntity *target"),
    };
    // Twelve rows form getter and setter pairs; the projection matrix, the two roll operations and
    // the two target rows make up the other five.
    static_assert(std::size(kRows) == 17);
    ZSLRegisterMethods(*this, "ZMCamera", kRows);
}

void ZSLManager::RegisterPlaceMethods() {
    using P = ZMPlace;
    // A portal is a pair of a place and an entity, and the rows split it in different ways:
    // AddPortal and RemovePortal take both, while GetPortal returns the place and hands the entity
    // back through its pointer argument. ViewportClip returns a non-const reference and has no
    // setter beside it. ComputeBestFitBBox gives a ZMBOOL and writes the box to the matrix passed
    // in.
    static const ZSLBinding kRows[] = {
        ZSLMethod<&P::AddPortal>("AddPortal", "void", "ZMPlace* place", "ZM3dEntity* portal"),
        ZSLMethod<&P::RemovePortal>("RemovePortal", "void", "ZMPlace* place", "ZM3dEntity* portal"),
        ZSLMethod<&P::GetPortalCount>("GetPortalCount", "int"),
        ZSLMethod<&P::GetPortal>("GetPortal", "ZMPlace*", "int i", "ZM3dEntity** portal"),
        ZSLMethod<&P::ViewportClip>("ViewportClip", "YxRect&"),
        ZSLMethod<&P::ComputeBestFitBBox>("ComputeBestFitBBox", "ZMBOOL", "ZMPlace *p2",
                                          "YxMatrix &BBoxMatrix"),
    };
    static_assert(std::size(kRows) == 6);
    ZSLRegisterMethods(*this, "ZMPlace", kRows);
}
