/*
 * Defines the plain 3D object class, whose constructor only forwards to the 3D entity.
 */
#include "render/entities/ZM3dObject.h"

#include "render/engine/ZMRenderClassIds.h"

ZM_DEFINE_CLASS(ZM3dObject, ZMCID_3DOBJECT, "3D Object");

void ZM3dObject::Register() {}

ZM3dObject::ZM3dObject(ZMContext *iContext, const char *iName) : ZM3dEntity(iContext, iName) {}
