#include "rasterizers/common/ZMRasterizerContext.h"

#include "foundation/memory/YxAligned.h"
#include "rasterizers/common/ZMRasterizer.h"
#include "rasterizers/common/ZMRasterizerDriver.h"

#include <cstdint>

namespace {

constexpr int kInitialObjectTableSize = 512;
constexpr int kVertexAlignment = 16;

// Vertices and indices held in system memory, freed with the object.
struct SystemVertexBuffer : ZMVertexBufferDesc {
    explicit SystemVertexBuffer(const ZMVertexBufferDesc &iDesc) : ZMVertexBufferDesc(iDesc) {}
    ~SystemVertexBuffer() override { YxDeleteAligned(Memory); }
    SystemVertexBuffer(const SystemVertexBuffer &) = delete;
    SystemVertexBuffer &operator=(const SystemVertexBuffer &) = delete;
};

struct SystemIndexBuffer : ZMIndexBufferDesc {
    explicit SystemIndexBuffer(const ZMIndexBufferDesc &iDesc) : ZMIndexBufferDesc(iDesc) {}
    ~SystemIndexBuffer() override { YxDeleteAligned(Memory); }
    SystemIndexBuffer(const SystemIndexBuffer &) = delete;
    SystemIndexBuffer &operator=(const SystemIndexBuffer &) = delete;
};

// A byte count that a 32-bit allocation can hold, or 0.
size_t BlockBytes(DWORD iCount, DWORD iElementSize) {
    const uint64_t bytes = uint64_t(iCount) * iElementSize;
    return bytes == 0 || bytes > 0x7FFFFFF0u ? 0 : size_t(bytes);
}

BOOL RangeFits(DWORD iFirst, DWORD iCount, DWORD iTotal) {
    return iFirst <= iTotal && iCount <= iTotal - iFirst;
}

} // namespace

ZMRasterizerContext::ZMRasterizerContext(ZMRasterizerDriver *iDriver)
    : m_Stats(&m_OwnStats), m_Driver(iDriver), m_Rasterizer(iDriver ? iDriver->m_Owner : nullptr) {
    // A rasterizer whose index table grew before this context existed names
    // indices beyond the first 512.
    int size = kInitialObjectTableSize;
    if (m_Rasterizer && m_Rasterizer->GetObjectIndexTableSize() > size)
        size = m_Rasterizer->GetObjectIndexTableSize();
    for (XArray<ZMRasterizerObjectDesc *> &table : m_Objects) {
        table.Resize(size);
        table.Fill(nullptr);
    }
    m_WorldMatrix.SetIdentity();
    m_ViewMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    for (int state = 0; state < YXRENDERSTATE_COUNT; ++state) {
        m_RenderStates[state].Default = YxGetRenderStateDefault(state);
        m_RenderStates[state].Value = m_RenderStates[state].Default;
    }
}

ZMRasterizerContext::~ZMRasterizerContext() {
    for (int bit = 0; bit < ZMRASTERIZER_OBJECTKINDS; ++bit)
        DeleteAllObjects(bit);
}

BOOL ZMRasterizerContext::Create(YxWindowHandle, int, int, int, int, int, BOOL, int, int, int) {
    return TRUE;
}

BOOL ZMRasterizerContext::Resize(int, int, int, int, DWORD) {
    return TRUE;
}

BOOL ZMRasterizerContext::Clear(DWORD, DWORD, float, DWORD, int, const YxRect *) {
    return FALSE;
}

BOOL ZMRasterizerContext::BackToFront() {
    return FALSE;
}

BOOL ZMRasterizerContext::BeginScene() {
    m_InScene = TRUE;
    return TRUE;
}

BOOL ZMRasterizerContext::EndScene() {
    m_InScene = FALSE;
    return TRUE;
}

BOOL ZMRasterizerContext::SetLight(DWORD iLight, const YxLightParams *iData) {
    if (iLight < DWORD(YX_LIGHTSLOTS) && iData)
        m_Lights[iLight] = *iData;
    return FALSE;
}

BOOL ZMRasterizerContext::EnableLight(DWORD, BOOL) {
    return FALSE;
}

BOOL ZMRasterizerContext::SetMaterial(const YxMaterialParams *iMaterial) {
    if (!iMaterial || RenderStateValue(YXRENDERSTATE_LOCKMATERIAL))
        return FALSE;
    m_Material = *iMaterial;
    return TRUE;
}

BOOL ZMRasterizerContext::SetViewport(const YxViewportParams *iViewport) {
    if (!iViewport)
        return FALSE;
    m_Viewport = *iViewport;
    return TRUE;
}

BOOL ZMRasterizerContext::SetTransformMatrix(DWORD iType, const YxMatrix &iMatrix) {
    switch (iType) {
    case YXTRANSFORM_WORLD:
        m_WorldMatrix = iMatrix;
        return TRUE;
    case YXTRANSFORM_VIEW:
        m_ViewMatrix = iMatrix;
        return TRUE;
    case YXTRANSFORM_PROJECTION:
        m_ProjectionMatrix = iMatrix;
        return TRUE;
    default:
        return FALSE;
    }
}

namespace {

// TRUE on a hit; on a miss the value is cached and FALSE says it must reach the device.
BOOL CacheState(ZMStateEntry &ioEntry, DWORD iValue) {
    if ((ioEntry.Flags & ZMSTATE_VALID) && ioEntry.Value == iValue)
        return TRUE;
    ioEntry.Value = iValue;
    ioEntry.Flags |= ZMSTATE_VALID;
    return FALSE;
}

} // namespace

BOOL ZMRasterizerContext::SetRenderState(DWORD iState, DWORD iValue) {
    if (iState >= DWORD(YXRENDERSTATE_COUNT))
        return FALSE;
    return CacheState(m_RenderStates[iState], iValue);
}

BOOL ZMRasterizerContext::GetRenderState(DWORD iState, DWORD *oValue) {
    if (iState >= DWORD(YXRENDERSTATE_COUNT))
        return FALSE;
    const ZMStateEntry &entry = m_RenderStates[iState];
    const BOOL valid = (entry.Flags & ZMSTATE_VALID) != 0;
    if (oValue)
        *oValue = valid ? entry.Value : entry.Default;
    return valid;
}

DWORD ZMRasterizerContext::RenderStateValue(DWORD iState) const {
    const ZMStateEntry &entry = m_RenderStates[iState];
    return (entry.Flags & ZMSTATE_VALID) ? entry.Value : entry.Default;
}

BOOL ZMRasterizerContext::SetTexture(DWORD, int) {
    return FALSE;
}

BOOL ZMRasterizerContext::SetTextureStageState(int iStage, DWORD iState, DWORD iValue) {
    if (iStage < 0 || iStage >= YXTEXTURESTAGE_COUNT)
        return TRUE;
    if (iState >= DWORD(YXTEXTURESTAGESTATE_COUNT))
        return FALSE;
    if (CacheState(m_StageStates[iStage][iState], iValue))
        return TRUE;
    if (iStage > m_HighestStageTouched)
        m_HighestStageTouched = iStage;
    return FALSE;
}

int ZMRasterizerContext::DisableTextureStages() {
    const int highest = m_HighestStageTouched;
    for (int stage = 0; stage <= highest; ++stage) {
        SetTexture(0, stage);
        SetTextureStageState(stage, YXTSS_COMBINEPRESET, 0);
        SetTextureStageState(stage, YXTSS_TEXTURETRANSFORMFLAGS, 0);
        SetTextureStageState(stage, YXTSS_TEXCOORDINDEX, DWORD(stage));
    }
    m_HighestStageTouched = -1;
    return highest;
}

BOOL ZMRasterizerContext::Reserved0(DWORD) {
    return FALSE;
}

BOOL ZMRasterizerContext::Reserved1(DWORD) {
    return FALSE;
}

BOOL ZMRasterizerContext::Reserved2(DWORD, DWORD, DWORD) {
    return FALSE;
}

BOOL ZMRasterizerContext::Reserved3(DWORD, DWORD, DWORD) {
    return FALSE;
}

BOOL ZMRasterizerContext::DrawPrimitive(YXPRIMITIVETYPE, WORD *, int, YxPrimitiveData *) {
    return FALSE;
}

BOOL ZMRasterizerContext::DrawPrimitiveVB(YXPRIMITIVETYPE iType, DWORD iVertexBuffer, DWORD iStartVertex,
                                          DWORD iVertexCount, WORD *iIndices, int iIndexCount) {
    const ZMVertexBufferDesc *buffer = VertexBufferObject(iVertexBuffer);
    if (!buffer || !buffer->Memory || !RangeFits(iStartVertex, iVertexCount, buffer->MaxVertexCount))
        return FALSE;
    YxPrimitiveData data;
    data.VertexCount = int(iVertexCount);
    YxBuildPrimitiveData(buffer->Memory + iStartVertex * buffer->VertexSize, *buffer, data);
    if (RenderStateValue(YXRENDERSTATE_CLIPPING))
        data.Flags |= YXVD_CLIP;
    return DrawPrimitive(iType, iIndices, iIndexCount, &data);
}

BOOL ZMRasterizerContext::DrawPrimitiveVBIB(YXPRIMITIVETYPE iType, DWORD iVertexBuffer, DWORD iIndexBuffer,
                                            DWORD iMinVertex, DWORD iVertexCount, DWORD iStartIndex,
                                            int iIndexCount) {
    const ZMIndexBufferDesc *indices = IndexBufferObject(iIndexBuffer);
    if (!indices || !indices->Memory || iIndexCount < 0 ||
        !RangeFits(iStartIndex, DWORD(iIndexCount), indices->MaxIndexCount))
        return FALSE;
    return DrawPrimitiveVB(iType, iVertexBuffer, iMinVertex, iVertexCount, indices->Memory + iStartIndex,
                           iIndexCount);
}

BOOL ZMRasterizerContext::CreateObject(DWORD iIndex, DWORD iKind, void *iDesc) {
    if (!iDesc || iIndex == 0 || iIndex >= DWORD(GetObjectTableSize(iKind)))
        return FALSE;
    switch (iKind) {
    case ZMRASTERIZER_VERTEXBUFFER:
        return CreateSystemVertexBuffer(iIndex, *static_cast<const ZMVertexBufferDesc *>(iDesc));
    case ZMRASTERIZER_INDEXBUFFER:
        return CreateSystemIndexBuffer(iIndex, *static_cast<const ZMIndexBufferDesc *>(iDesc));
    default:
        return FALSE;
    }
}

BOOL ZMRasterizerContext::CreateSystemVertexBuffer(DWORD iIndex, const ZMVertexBufferDesc &iDesc) {
    const DWORD vertexSize = iDesc.VertexSize ? iDesc.VertexSize : DWORD(YxGetVertexSize(iDesc.VertexFormat));
    const size_t bytes = BlockBytes(iDesc.MaxVertexCount, vertexSize);
    if (bytes == 0)
        return FALSE;
    SystemVertexBuffer *buffer = new SystemVertexBuffer(iDesc);
    buffer->VertexSize = vertexSize;
    buffer->CurrentVCount = 0;
    buffer->Memory = static_cast<BYTE *>(YxNewAligned(bytes, kVertexAlignment));
    buffer->Flags |= ZMBUFFER_CREATED;
    return SetObject(iIndex, ZMRASTERIZER_VERTEXBUFFER, buffer);
}

BOOL ZMRasterizerContext::CreateSystemIndexBuffer(DWORD iIndex, const ZMIndexBufferDesc &iDesc) {
    const size_t bytes = BlockBytes(iDesc.MaxIndexCount, sizeof(WORD));
    if (bytes == 0)
        return FALSE;
    SystemIndexBuffer *buffer = new SystemIndexBuffer(iDesc);
    buffer->Memory = static_cast<WORD *>(YxNewAligned(bytes, kVertexAlignment));
    buffer->Flags |= ZMBUFFER_CREATED;
    return SetObject(iIndex, ZMRASTERIZER_INDEXBUFFER, buffer);
}

BOOL ZMRasterizerContext::DeleteObject(DWORD iIndex, DWORD iKind) {
    ZMEngineLockGuard lock(m_Rasterizer);
    ZMRasterizerObjectDesc *object = GetObject(iIndex, iKind);
    if (!object)
        return FALSE;
    const int bit = ZMObjectKindBit(iKind);
    m_Objects[bit][int(iIndex)] = nullptr;
    --m_ObjectCounts[bit];
    delete object;
    return TRUE;
}

BOOL ZMRasterizerContext::FlushObjects(DWORD iKindMask) {
    ZMEngineLockGuard lock(m_Rasterizer);
    for (int bit = 0; bit < ZMRASTERIZER_OBJECTKINDS; ++bit)
        if (iKindMask & (1u << bit))
            DeleteAllObjects(bit);
    return TRUE;
}

void ZMRasterizerContext::DeleteAllObjects(int iBit) {
    XArray<ZMRasterizerObjectDesc *> &table = m_Objects[iBit];
    for (int i = 0; i < table.Size(); ++i) {
        delete table[i];
        table[i] = nullptr;
    }
    m_ObjectCounts[iBit] = 0;
}

void ZMRasterizerContext::UpdateObjectArrays(ZMRasterizer *iRasterizer, DWORD) {
    const int size = iRasterizer ? iRasterizer->GetObjectIndexTableSize() : 0;
    for (XArray<ZMRasterizerObjectDesc *> &table : m_Objects) {
        const int old = table.Size();
        if (old >= size)
            continue;
        table.Resize(size);
        for (int i = old; i < size; ++i)
            table[i] = nullptr;
    }
}

BOOL ZMRasterizerContext::LoadTexture(DWORD, const YxImageDesc &, int) {
    return FALSE;
}

ZMTextureDesc *ZMRasterizerContext::GetTextureData(DWORD iTexture) {
    return TextureObject(iTexture);
}

BOOL ZMRasterizerContext::CopyToTexture(DWORD, const YxRect *, const YxRect *, int) {
    return FALSE;
}

BOOL ZMRasterizerContext::SetTargetTexture(DWORD, int, int, int, DWORD) {
    return FALSE;
}

BOOL ZMRasterizerContext::LoadSprite(DWORD, const YxImageDesc &) {
    return FALSE;
}

ZMSpriteDesc *ZMRasterizerContext::GetSpriteData(DWORD iSprite) {
    return SpriteObject(iSprite);
}

BOOL ZMRasterizerContext::DrawSprite(DWORD, const YxRect *, const YxRect *) {
    return FALSE;
}

void *ZMRasterizerContext::LockVertexBuffer(DWORD iVertexBuffer, DWORD iStartVertex, DWORD iVertexCount,
                                            DWORD) {
    const ZMVertexBufferDesc *buffer = VertexBufferObject(iVertexBuffer);
    if (!buffer || !buffer->Memory || !RangeFits(iStartVertex, iVertexCount, buffer->MaxVertexCount))
        return nullptr;
    return buffer->Memory + iStartVertex * buffer->VertexSize;
}

BOOL ZMRasterizerContext::UnlockVertexBuffer(DWORD iVertexBuffer) {
    return VertexBufferObject(iVertexBuffer) != nullptr;
}

ZMVertexBufferDesc *ZMRasterizerContext::GetVertexBufferData(DWORD iVertexBuffer) {
    return VertexBufferObject(iVertexBuffer);
}

BOOL ZMRasterizerContext::OptimizeVertexBuffer(DWORD) {
    return FALSE;
}

int ZMRasterizerContext::CopyToMemoryBuffer(const YxRect *, YXBUFFER_TYPE, YxImageDesc &) {
    return 0;
}

int ZMRasterizerContext::CopyFromMemoryBuffer(const YxRect *, YXBUFFER_TYPE, const YxImageDesc &) {
    return 0;
}

void *ZMRasterizerContext::GetImplementationData() {
    return nullptr;
}

BOOL ZMRasterizerContext::TransformVertices(int, YxTransformData *) {
    return FALSE;
}

// Without the software projection every box counts as visible, so nothing is culled.
int ZMRasterizerContext::ComputeBoxVisibility(const YxBbox &, BOOL, YxRect *) {
    return 2;
}

BOOL ZMRasterizerContext::MakeCurrent(BOOL) {
    return FALSE;
}

void ZMRasterizerContext::SetRetainedMode(BOOL iOn) {
    m_RetainedMode = iOn;
}

void ZMRasterizerContext::AddDirtyRect(const YxRect *iRect) {
    if (iRect)
        m_DirtyRects.PushBack(*iRect);
    else
        m_WholeSurfaceDirty = TRUE;
}

BOOL ZMRasterizerContext::RestoreRetainedImage() {
    return FALSE;
}

BOOL ZMRasterizerContext::SetUserClipPlane(DWORD, const YxVector4 &) {
    return FALSE;
}

BOOL ZMRasterizerContext::GetUserClipPlane(DWORD, YxVector4 &) {
    return FALSE;
}

void ZMRasterizerContext::SetRenderStateDefaults() {
    for (int state = 0; state < YXRENDERSTATE_COUNT; ++state)
        m_RenderStates[state].Default = YxGetRenderStateDefault(state);
}

BOOL ZMRasterizerContext::LoadCubeMapTexture(DWORD, const YxImageDesc &, int, int) {
    return FALSE;
}

BOOL ZMRasterizerContext::SetDrawBuffer(int) {
    return FALSE;
}

WORD *ZMRasterizerContext::LockIndexBuffer(DWORD iIndexBuffer, DWORD iStartIndex, DWORD iIndexCount, DWORD) {
    const ZMIndexBufferDesc *buffer = IndexBufferObject(iIndexBuffer);
    if (!buffer || !buffer->Memory || !RangeFits(iStartIndex, iIndexCount, buffer->MaxIndexCount))
        return nullptr;
    return buffer->Memory + iStartIndex;
}

BOOL ZMRasterizerContext::UnlockIndexBuffer(DWORD iIndexBuffer) {
    return IndexBufferObject(iIndexBuffer) != nullptr;
}

ZMIndexBufferDesc *ZMRasterizerContext::GetIndexBufferData(DWORD iIndexBuffer) {
    return IndexBufferObject(iIndexBuffer);
}

BOOL ZMRasterizerContext::LockVertexBufferData(DWORD iVertexBuffer, DWORD iStartVertex,
                                               YxPrimitiveData *ioData, DWORD iLockFlags) {
    if (!ioData || ioData->VertexCount < 0)
        return FALSE;
    void *vertices = LockVertexBuffer(iVertexBuffer, iStartVertex, DWORD(ioData->VertexCount), iLockFlags);
    const ZMVertexBufferDesc *buffer = VertexBufferObject(iVertexBuffer);
    if (!vertices || !buffer)
        return FALSE;
    YxBuildPrimitiveData(vertices, *buffer, *ioData);
    return TRUE;
}

BOOL ZMRasterizerContext::DrawPrimitiveSubVB(YXPRIMITIVETYPE, DWORD, DWORD, DWORD, WORD *, int) {
    return FALSE;
}

BOOL ZMRasterizerContext::DrawPrimitiveSubVBIB(YXPRIMITIVETYPE, DWORD, DWORD, DWORD, DWORD, DWORD, int) {
    return FALSE;
}

BOOL ZMRasterizerContext::LockSubVertexBuffer(DWORD, DWORD, YxPrimitiveData *, DWORD) {
    return FALSE;
}

BOOL ZMRasterizerContext::UnlockSubVertexBuffer(DWORD) {
    return FALSE;
}

ZMSubVertexBufferDesc *ZMRasterizerContext::GetSubVertexBufferData(DWORD) {
    return nullptr;
}

WORD *ZMRasterizerContext::LockSubIndexBuffer(DWORD, DWORD, DWORD, DWORD) {
    return nullptr;
}

BOOL ZMRasterizerContext::UnlockSubIndexBuffer(DWORD) {
    return FALSE;
}

ZMSubIndexBufferDesc *ZMRasterizerContext::GetSubIndexBufferData(DWORD) {
    return nullptr;
}

BOOL ZMRasterizerContext::LockTexture(DWORD, YxImageDesc &, int, DWORD) {
    return FALSE;
}

BOOL ZMRasterizerContext::UnlockTexture(DWORD, int) {
    return FALSE;
}

BOOL ZMRasterizerContext::Reserved4(DWORD, DWORD, DWORD) {
    return FALSE;
}

BOOL ZMRasterizerContext::Reserved5(DWORD, DWORD, DWORD, DWORD) {
    return FALSE;
}

BOOL ZMRasterizerContext::Reserved6(DWORD, DWORD, DWORD) {
    return FALSE;
}

BOOL ZMRasterizerContext::Reserved7(DWORD, DWORD, DWORD, DWORD) {
    return FALSE;
}

BOOL ZMRasterizerContext::Reserved8(DWORD, DWORD, DWORD) {
    return FALSE;
}

BOOL ZMRasterizerContext::Reserved9(DWORD, DWORD, DWORD, DWORD) {
    return FALSE;
}

BOOL ZMRasterizerContext::Reserved10(DWORD, DWORD, DWORD, DWORD) {
    return FALSE;
}

void ZMRasterizerContext::SyncVertexBuffer(ZMVertexBufferDesc *) {}

void ZMRasterizerContext::SyncIndexBuffer(ZMIndexBufferDesc *) {}

BOOL ZMRasterizerContext::CreateSubVertexBuffer(DWORD, ZMSubVertexBufferDesc *) {
    return FALSE;
}

BOOL ZMRasterizerContext::CreateSubIndexBuffer(DWORD, ZMSubIndexBufferDesc *) {
    return FALSE;
}

float ZMRasterizerContext::GetSurfacesVideoMemoryOccupation(int *oTextureCount, int *oSpriteCount,
                                                            float *oTextureBytes, float *oSpriteBytes) {
    if (oTextureCount)
        *oTextureCount = 0;
    if (oSpriteCount)
        *oSpriteCount = 0;
    if (oTextureBytes)
        *oTextureBytes = 0.0f;
    if (oSpriteBytes)
        *oSpriteBytes = 0.0f;
    return 0.0f;
}

BOOL ZMRasterizerContext::Flush() {
    return FALSE;
}

const YxLightParams *ZMRasterizerContext::GetLight(DWORD iLight) const {
    return iLight < DWORD(YX_LIGHTSLOTS) ? &m_Lights[iLight] : nullptr;
}

int ZMRasterizerContext::GetObjectTableSize(DWORD iKind) const {
    const int bit = ZMObjectKindBit(iKind);
    return bit < 0 ? 0 : m_Objects[bit].Size();
}

int ZMRasterizerContext::GetObjectCount(DWORD iKind) const {
    const int bit = ZMObjectKindBit(iKind);
    return bit < 0 ? 0 : m_ObjectCounts[bit];
}

ZMTextureDesc *ZMRasterizerContext::TextureObject(DWORD iTexture) const {
    ZMTextureDesc *texture = static_cast<ZMTextureDesc *>(GetObject(iTexture, ZMRASTERIZER_TEXTURE));
    return texture && (texture->Flags & ZMTEXTURE_CREATED) ? texture : nullptr;
}

ZMSpriteDesc *ZMRasterizerContext::SpriteObject(DWORD iSprite) const {
    return static_cast<ZMSpriteDesc *>(GetObject(iSprite, ZMRASTERIZER_SPRITE));
}

ZMVertexBufferDesc *ZMRasterizerContext::VertexBufferObject(DWORD iVertexBuffer) const {
    return static_cast<ZMVertexBufferDesc *>(GetObject(iVertexBuffer, ZMRASTERIZER_VERTEXBUFFER));
}

ZMIndexBufferDesc *ZMRasterizerContext::IndexBufferObject(DWORD iIndexBuffer) const {
    return static_cast<ZMIndexBufferDesc *>(GetObject(iIndexBuffer, ZMRASTERIZER_INDEXBUFFER));
}

ZMRasterizerObjectDesc *ZMRasterizerContext::GetObject(DWORD iIndex, DWORD iKind) const {
    const int bit = ZMObjectKindBit(iKind);
    if (bit < 0 || iIndex >= DWORD(m_Objects[bit].Size()))
        return nullptr;
    return m_Objects[bit][int(iIndex)];
}

BOOL ZMRasterizerContext::SetObject(DWORD iIndex, DWORD iKind, ZMRasterizerObjectDesc *iObject) {
    const int bit = ZMObjectKindBit(iKind);
    if (bit < 0 || iIndex == 0 || iIndex >= DWORD(m_Objects[bit].Size())) {
        delete iObject;
        return FALSE;
    }
    ZMRasterizerObjectDesc *&slot = m_Objects[bit][int(iIndex)];
    if (slot)
        delete slot;
    else
        ++m_ObjectCounts[bit];
    slot = iObject;
    return TRUE;
}
