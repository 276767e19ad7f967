#include "engine/core/ZMSceneObject.h"

namespace {

constexpr ZMGUID kSceneObjectParameterType(0x5BDF2D37, 0x64EA731F);

} // namespace

ZM_CLASSID ZMSceneObject::m_ClassID = ZMCID_SCENEOBJECT;

ZMSceneObject::ZMSceneObject(ZMContext *iContext, const char *iName)
    : ZMObject(iContext, iName), m_Scenes(1) {}

int ZMSceneObject::GetMemoryOccupation() {
    return ZMObject::GetMemoryOccupation() + m_Scenes.Size() / 32 * 4 + 8;
}

void ZMSceneObject::Register() {
    ZMClassRegisterAssociatedParameter(m_ClassID, kSceneObjectParameterType);
}

const char *ZMSceneObject::GetClassName(ZM_CLASSID) {
    return "Scene Object";
}
