// The render manager frees the device copies of the images it draws.
#include "engine/core/ZMContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZMSprite.h"

// Does nothing when the settings disable flushing. Otherwise textures are freed first, then
// sprites.
void ZMRenderManager::FlushTextures() {
    if (m_Settings.DisableTexturesFlushing)
        return;
    const XObjectPointerArray &textures = m_Context->GetObjectListByType(ZMCID_TEXTURE, FALSE);
    for (int i = 0; i < textures.Size(); ++i)
        static_cast<ZMTexture *>(textures[i])->FreeVideoMemory();
    // Sprite texts are requested as a class of their own because the lists here are fetched with
    // FALSE, unlike the TRUE used in ForgetRasterizerContext.
    for (ZM_CLASSID spriteClass : {ZM_CLASSID(ZMCID_SPRITE), ZM_CLASSID(ZMCID_SPRITETEXT)}) {
        const XObjectPointerArray &sprites = m_Context->GetObjectListByType(spriteClass, FALSE);
        for (int i = 0; i < sprites.Size(); ++i)
            static_cast<ZMSprite *>(sprites[i])->FreeVideoMemory();
    }
}
