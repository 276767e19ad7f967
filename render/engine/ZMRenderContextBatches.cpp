// The set-ups a batch's material defers while the batch header runs: the
// texture generation of Reflect and Chrome seen from a referential and the
// dot-product lighting depend on the world matrix of the object drawn.

#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderContext.h"

namespace ZM2_3D {

void ZMRenderContext::AddDeferredTexGen(ZMMaterial *iMaterial, int iTexGen, ZM3dEntity *iReferential,
                                        int iStage) {
    m_DeferredTexGens.push_back({iMaterial, iTexGen, iReferential, iStage});
}

void ZMRenderContext::AddDeferredDotProduct(ZMMaterial *iMaterial, int iStage) {
    m_DeferredDotProducts.push_back({iMaterial, iStage});
}

void ZMRenderContext::KeepDeferredSetups(int iTexGens, int iDotProducts) {
    if (iTexGens < GetDeferredTexGenCount())
        m_DeferredTexGens.resize(size_t(iTexGens));
    if (iDotProducts < GetDeferredDotProductCount())
        m_DeferredDotProducts.resize(size_t(iDotProducts));
}

void ZMRenderContext::ApplyDeferredSetups() {
    for (const DeferredTexGen &setup : m_DeferredTexGens)
        setup.Material->ApplyTexGen(this, setup.TexGen, setup.Referential, setup.Stage);
    for (const DeferredDotProduct &setup : m_DeferredDotProducts)
        setup.Material->ApplyDP3Effect(this, setup.Stage);
}

} // namespace ZM2_3D
