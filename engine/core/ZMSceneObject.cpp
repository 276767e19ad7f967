#include "engine/core/ZMSceneObject.h"

namespace {

constexpr ZMGUID kSceneObjectParameterType(0x5BDF2D37, 0x64EA731F);

} // namespace

ZM_DEFINE_CLASS(ZMSceneObject, ZMCID_SCENEOBJECT, "Scene Object");

ZMSceneObject::ZMSceneObject(ZMContext *iContext, const char *iName)
    : ZMObject(iContext, iName), m_Scenes(1) {}

int ZMSceneObject::GetMemoryOccupation() {
    return ZMObject::GetMemoryOccupation() + m_Scenes.Size() / 32 * 4 + 8;
}

void ZMSceneObject::Register() {
    ZMClassRegisterAssociatedParameter(m_ClassID, kSceneObjectParameterType);
}
