#pragma once
// The library's blocks and what they share.

#include "blocks/common/BlockPrototypes.h"
#include "foundation/images/YxPixelFormat.h"

#include <cstddef>

class ZMMaterial;
class ZMMesh;

namespace Materials {

using namespace Blocks;

// The block's target as a material; null for none or another kind.
ZMMaterial *TargetMaterial(ZMBehavior *iBlock);
// The target mesh, or the current mesh of a target 3D entity; null otherwise.
ZMMesh *TargetMesh(ZMBehavior *iBlock);
// The current mesh of the target 3D entity; null without one.
ZMMesh *TargetEntityMesh(ZMBehavior *iBlock);
// How many coordinates channel c of the mesh holds (-1: the mesh's own):
// a channel restricted to some faces may hold fewer than the mesh's vertices.
int ChannelUVCount(ZMMesh *iMesh, int iChannel);
// The coordinates of one channel of a mesh, a byte stride apart: none for a
// channel the mesh lacks, and no more than the channel holds.
class UVArray {
public:
    UVArray() = default;
    UVArray(ZMMesh *iMesh, int iChannel);
    explicit operator bool() const { return m_Bytes != nullptr; }
    int Count() const { return m_Count; }
    float *operator[](int iIndex) const {
        return reinterpret_cast<float *>(m_Bytes + std::size_t(iIndex) * m_Stride);
    }

private:
    char *m_Bytes = nullptr;
    ZMDWORD m_Stride = 0;
    int m_Count = 0;
};
// Whether the input read, with its value in oValue; oValue is untouched otherwise.
template <class T> bool ReadIfSet(ZMBehavior *iBlock, int iPosition, T &oValue) {
    T value = oValue;
    if (iBlock->GetInputParameterValue(iPosition, &value) != ZMERR_OK)
        return false;
    oValue = value;
    return true;
}
// An enumeration input read as its integer, the fallback when it cannot be read.
template <class E> E ReadEnum(ZMBehavior *iBlock, int iPosition, E iFallback) {
    return E(ReadInput(iBlock, iPosition, int(iFallback)));
}

// The engine pixel format of a "Texture Video Format" value; UNKNOWN_PF
// for a value outside the type.
YX_PIXELFORMAT VideoFormatOf(int iValue);

// The four "Write Mode" functions of "Write In Texture", by value, on 32-bit
// ARGB pixels: destination, source.
ZMDWORD WritePixel(int iMode, ZMDWORD iDestination, ZMDWORD iSource);

ZMObjectDeclaration *MoviePlayerDeclaration();
ZMObjectDeclaration *TextureScrollerDeclaration();
ZMObjectDeclaration *TextureSineDeclaration();
ZMObjectDeclaration *SetCurrentSlotDeclaration();
ZMObjectDeclaration *SetAmbientDeclaration();
ZMObjectDeclaration *SetColorKeyDeclaration();
ZMObjectDeclaration *SetDestBlendDeclaration();
ZMObjectDeclaration *SetBlendModesDeclaration();
ZMObjectDeclaration *SetDiffuseDeclaration();
ZMObjectDeclaration *SetEmissiveDeclaration();
ZMObjectDeclaration *SetFillModeDeclaration();
ZMObjectDeclaration *SetLightingModeDeclaration();
ZMObjectDeclaration *SetMaterialDeclaration();
ZMObjectDeclaration *SetMaterial3DSpriteDeclaration();
ZMObjectDeclaration *SetSpecularPowerDeclaration();
ZMObjectDeclaration *SetPrelitColorDeclaration();
ZMObjectDeclaration *SetShadeModeDeclaration();
ZMObjectDeclaration *SetSpecularDeclaration();
ZMObjectDeclaration *SetSrcBlendDeclaration();
ZMObjectDeclaration *SetTextureDeclaration();
ZMObjectDeclaration *SetTextureMagDeclaration();
ZMObjectDeclaration *SetTextureMinDeclaration();
ZMObjectDeclaration *SetTransparentDeclaration();
ZMObjectDeclaration *SetBothSidedDeclaration();
ZMObjectDeclaration *SetWrapModeDeclaration();
ZMObjectDeclaration *SetMaterialZBufferDeclaration();
ZMObjectDeclaration *SetAlphaTestDeclaration();
ZMObjectDeclaration *ActivateChannelDeclaration();
ZMObjectDeclaration *AddChannelDeclaration();
ZMObjectDeclaration *RemoveChannelDeclaration();
ZMObjectDeclaration *SetChannelDestBlendDeclaration();
ZMObjectDeclaration *SetChannelMaterialDeclaration();
ZMObjectDeclaration *SetChannelSrcBlendDeclaration();
ZMObjectDeclaration *WriteInTextureDeclaration();
ZMObjectDeclaration *SetMipMapLevelDeclaration();
ZMObjectDeclaration *ChangeTextureSizeDeclaration();
ZMObjectDeclaration *ChangeTextureVideoFormatDeclaration();
ZMObjectDeclaration *EnvironmentMappingDeclaration();
ZMObjectDeclaration *PlanarMappingDeclaration();
ZMObjectDeclaration *CylindricalMappingDeclaration();
ZMObjectDeclaration *SphericalMappingDeclaration();
ZMObjectDeclaration *ScreenMappingDeclaration();
ZMObjectDeclaration *CopyMappingDeclaration();
ZMObjectDeclaration *SetMipMapTextureDeclaration();

int TextureSineCallback(const ZMBehaviorContext &iContext);
int MipMapTextureCallback(const ZMBehaviorContext &iContext);

} // namespace Materials
