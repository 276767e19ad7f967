#include "render/entities/ZMRenderObject.h"

#include "render/engine/ZMRenderClassIds.h"

ZM_DEFINE_CLASS(ZMRenderObject, ZMCID_RENDEROBJECT, "Render Object");

void ZMRenderObject::Register() {}

ZMRenderObject::ZMRenderObject(ZMContext *iContext, const char *iName) : ZMBeObject(iContext, iName) {}
