#include "render/entities/ZMSprite.h"

#include "render/engine/ZMRenderClassIds.h"

ZM_DEFINE_CLASS(ZMSprite, ZMCID_SPRITE, "Sprite");

void ZMSprite::Register() {}

ZMSprite::ZMSprite(ZMContext *iContext, const char *iName)
    : ZM2dEntity(iContext, iName), m_Bitmap(iContext) {}

BOOL ZMSprite::FreeVideoMemory() {
    return FALSE;
}
