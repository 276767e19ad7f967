/*
 * Supplies the part of a drawing context that works without a device, for derived contexts to
 * build on. State sets go through a cache whose return value tells the caller whether the device
 * still needs the value. Buffered draws pass from DrawPrimitiveVBIB to DrawPrimitiveVB to
 * DrawPrimitive, with ranges checked on the way and pointers into system memory handed on. Locks
 * return pointers into that same memory. Many of the calls between these methods are virtual, so
 * overriding one changes what the others do.
 */
#include "rasterizers/common/ZMRasterizerContext.h"
#include "foundation/images/YxBlitter.h"

#include "rasterizers/common/ZMRasterizer.h"
#include "rasterizers/common/ZMRasterizerContext_internal.h"
#include "rasterizers/common/ZMRasterizerDriver.h"

#include <atomic>

using namespace zm_context;

namespace {

constexpr int kInitialObjectTableSize = 512;

// Generations are drawn from one sequence for every context, so that a
// context made where another was never repeats the other's values.
std::atomic<DWORD> g_BufferGenerations{0};

} // namespace

// A null driver is accepted and leaves the rasterizer null too. m_Stats takes only the address of
// m_OwnStats, which is constructed after it.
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
    m_WorldViewMatrix.SetIdentity();
    m_ViewProjectionMatrix.SetIdentity();
    m_WorldViewProjectionMatrix.SetIdentity();
    // Defaults come first because InvalidateStateCache copies each Default into Value. As a
    // virtual call in a constructor, this runs the base version even for a derived context.
    SetRenderStateDefaults();
    InvalidateStateCache();
    // SetMaterial applies this state itself. The flag survives later invalidations, which clear
    // only the valid and skipped bits.
    m_RenderStates[YXRENDERSTATE_LOCKMATERIAL].Flags |= ZMSTATE_HANDLED;
    BuffersChanged();
}

// fetch_add returns the previous value, so adding 1 gives the number just drawn, the first being
// 1. Relaxed order is enough, since the counter only has to give distinct values and publishes no
// other data.
void ZMRasterizerContext::BuffersChanged() {
    m_BufferGeneration = g_BufferGenerations.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The derived part is already destroyed here, so virtual calls reach the base versions and an
// implementation cannot count on its overrides for cleaning up. Dynamic, deferred and pooled
// buffers go first, then the loop deletes what is left in the tables.
ZMRasterizerContext::~ZMRasterizerContext() {
    ReleaseDynamicBuffers();
    DeleteAllDeferred();
    ReleaseAllPools();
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

BOOL ZMRasterizerContext::EndScene() {
    m_InScene = FALSE;
    return TRUE;
}

// FALSE comes back even when the light was stored, as no device took it. A slot out of range or
// null data gives the same answer, so the result does not tell the cases apart.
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

// ---------------------------------------------------------------------------
// State caches

BOOL ZMRasterizerContext::SetRenderState(DWORD iState, DWORD iValue) {
    if (iState >= DWORD(YXRENDERSTATE_COUNT))
        return FALSE;
    // A first set is a miss even when the value equals the default, as the entry is not yet valid.
    // Setting 1, 1, 0 on a fresh entry returns FALSE, TRUE, FALSE.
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

// There is no range check, so iState must be below YXRENDERSTATE_COUNT.
DWORD ZMRasterizerContext::RenderStateValue(DWORD iState) const {
    const ZMStateEntry &entry = m_RenderStates[iState];
    return (entry.Flags & ZMSTATE_VALID) ? entry.Value : entry.Default;
}

BOOL ZMRasterizerContext::SetTextureStageState(int iStage, DWORD iState, DWORD iValue) {
    // The stage is tested first, so a bad stage with a bad state code answers TRUE: there is
    // nothing to send for a stage that does not exist.
    if (iStage < 0 || iStage >= YXTEXTURESTAGE_COUNT)
        return TRUE;
    if (iState >= DWORD(YXTEXTURESTAGESTATE_COUNT))
        return FALSE;
    return CacheStageState(iStage, iState, iValue);
}

void ZMRasterizerContext::SetRenderStateDefaults() {
    // Only Default is written. An entry set earlier keeps its cached value, while one not yet
    // valid answers with the new default at once.
    for (int state = 0; state < YXRENDERSTATE_COUNT; ++state)
        m_RenderStates[state].Default = YxGetRenderStateDefault(state);
}

void ZMRasterizerContext::InvalidateStateCache() {
    // Ignored and handled marks outlive the reset, since they say how a state is treated and not
    // what it holds. Flags of 13 (valid, ignored, handled) become 12.
    const DWORD forgotten = ~DWORD(ZMSTATE_VALID | ZMSTATE_SKIPPED);
    for (ZMStateEntry &entry : m_RenderStates) {
        entry.Value = entry.Default;
        entry.Flags &= forgotten;
    }
    for (auto &stage : m_StageStates)
        for (ZMStateEntry &entry : stage) {
            entry.Value = entry.Default;
            entry.Flags &= forgotten;
        }
    for (ZMTextureDesc *&texture : m_StageTextures)
        texture = nullptr;
}

namespace {

// Serves both the render-state and the stage tables. iCount is the length of the table passed, and
// a code at or past it changes nothing.
void SetFlag(ZMStateEntry *ioEntries, DWORD iState, DWORD iFlag, BOOL iOn,
             DWORD iCount = YXRENDERSTATE_COUNT) {
    if (iState >= iCount)
        return;
    if (iOn)
        ioEntries[iState].Flags |= iFlag;
    else
        ioEntries[iState].Flags &= ~iFlag;
}

} // namespace

// While the flag is on, CacheState answers TRUE before it looks at the value, so values set in
// that time are lost. The value cached before stays and is compared again once the flag is
// cleared.
void ZMRasterizerContext::SetRenderStateIgnored(DWORD iState, BOOL iOn) {
    SetFlag(m_RenderStates, iState, ZMSTATE_IGNORED, iOn);
}

void ZMRasterizerContext::SetRenderStateHandled(DWORD iState, BOOL iOn) {
    SetFlag(m_RenderStates, iState, ZMSTATE_HANDLED, iOn);
}

DWORD ZMRasterizerContext::GetRenderStateFlags(DWORD iState) const {
    return iState < DWORD(YXRENDERSTATE_COUNT) ? m_RenderStates[iState].Flags : 0;
}

void ZMRasterizerContext::SetTextureStageStateIgnored(int iStage, DWORD iState, BOOL iOn) {
    if (iStage >= 0 && iStage < YXTEXTURESTAGE_COUNT)
        SetFlag(m_StageStates[iStage], iState, ZMSTATE_IGNORED, iOn, YXTEXTURESTAGESTATE_COUNT);
}

DWORD ZMRasterizerContext::GetTextureStageStateFlags(int iStage, DWORD iState) const {
    if (iStage < 0 || iStage >= YXTEXTURESTAGE_COUNT || iState >= DWORD(YXTEXTURESTAGESTATE_COUNT))
        return 0;
    return m_StageStates[iStage][iState].Flags;
}

// ---------------------------------------------------------------------------
// Textures and stages

BOOL ZMRasterizerContext::SetTexture(DWORD iTexture, int iStage) {
    BindStageTexture(iTexture, iStage);
    return FALSE;
}

// Index 0 unbinds the stage, while a non-zero index without a created texture keeps the old
// binding. The stage holds a plain pointer, so the texture must be unbound before it is deleted.
BOOL ZMRasterizerContext::BindStageTexture(DWORD iTexture, int iStage) {
    if (iStage < 0 || iStage >= YXTEXTURESTAGE_COUNT)
        return FALSE;
    ZMTextureDesc *texture = iTexture ? TextureObject(iTexture) : nullptr;
    if (iTexture && !texture)
        return FALSE;
    m_StageTextures[iStage] = texture;
    return TRUE;
}

ZMTextureDesc *ZMRasterizerContext::GetStageTexture(int iStage) const {
    return iStage >= 0 && iStage < YXTEXTURESTAGE_COUNT ? m_StageTextures[iStage] : nullptr;
}

int ZMRasterizerContext::DisableTextureStages() {
    // Stage-state misses raise this mark. With it at 2, stages 0, 1 and 2 are reset and 2 is
    // returned; a second call straight after finds -1 and resets nothing.
    const int highest = m_HighestStageTouched;
    for (int stage = 0; stage <= highest; ++stage)
        ResetTextureStage(stage);
    // Cleared after the loop, because the resets are stage-state sets themselves and their misses
    // would raise it again.
    m_HighestStageTouched = -1;
    return highest;
}

// These go through the virtual setters, so an implementation's overrides see them. The coordinate
// index goes back to the stage's own number, 2 for stage 2.
void ZMRasterizerContext::ResetTextureStage(int iStage) {
    SetTexture(0, iStage);
    SetTextureStageState(iStage, YXTSS_COMBINEPRESET, 0);
    SetTextureStageState(iStage, YXTSS_TEXTURETRANSFORMFLAGS, 0);
    SetTextureStageState(iStage, YXTSS_TEXCOORDINDEX, DWORD(iStage));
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

// ---------------------------------------------------------------------------
// Drawing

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
    // The data begins at iStartVertex, so the indices count from there. With a start of 10 and
    // 32-byte vertices the offset is 320 bytes.
    YxBuildPrimitiveData(buffer->Memory + iStartVertex * buffer->VertexSize, *buffer, data);
    if (RenderStateValue(YXRENDERSTATE_CLIPPING))
        data.Flags |= YXVD_CLIP;
    return DrawPrimitive(iType, iIndices, iIndexCount, &data);
}

BOOL ZMRasterizerContext::DrawPrimitiveVBIB(YXPRIMITIVETYPE iType, DWORD iVertexBuffer, DWORD iIndexBuffer,
                                            DWORD iMinVertex, DWORD iVertexCount, DWORD iStartIndex,
                                            int iIndexCount) {
    const ZMIndexBufferDesc *indices = IndexBufferObject(iIndexBuffer);
    // A negative count is refused before the cast, which would turn -1 into 4294967295.
    if (!indices || !indices->Memory || iIndexCount < 0 ||
        !RangeFits(iStartIndex, DWORD(iIndexCount), indices->MaxIndexCount))
        return FALSE;
    // iMinVertex becomes the start vertex, so index 0 with an iMinVertex of 100 means vertex 100
    // of the buffer.
    return DrawPrimitiveVB(iType, iVertexBuffer, iMinVertex, iVertexCount, indices->Memory + iStartIndex,
                           iIndexCount);
}

// ---------------------------------------------------------------------------
// Buffers

void *ZMRasterizerContext::LockVertexBuffer(DWORD iVertexBuffer, DWORD iStartVertex, DWORD iVertexCount,
                                            DWORD) {
    const ZMVertexBufferDesc *buffer = VertexBufferObject(iVertexBuffer);
    if (!buffer || !buffer->Memory || !RangeFits(iStartVertex, iVertexCount, buffer->MaxVertexCount))
        return nullptr;
    // The pointer goes straight into the buffer's memory and no lock is recorded, which is why
    // UnlockVertexBuffer only checks that the buffer exists.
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
    // A refused call leaves ioData as it came. After a success the lock is still held, and the
    // caller has to end it with UnlockVertexBuffer.
    if (!ioData || ioData->VertexCount < 0)
        return FALSE;
    void *vertices = LockVertexBuffer(iVertexBuffer, iStartVertex, DWORD(ioData->VertexCount), iLockFlags);
    const ZMVertexBufferDesc *buffer = VertexBufferObject(iVertexBuffer);
    if (!vertices || !buffer)
        return FALSE;
    YxBuildPrimitiveData(vertices, *buffer, *ioData);
    return TRUE;
}

void ZMRasterizerContext::SyncVertexBuffer(ZMVertexBufferDesc *) {}

void ZMRasterizerContext::SyncIndexBuffer(ZMIndexBufferDesc *) {}

// ---------------------------------------------------------------------------
// What needs a device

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

ZMSpriteDesc *ZMRasterizerContext::GetSpriteData(DWORD iSprite) {
    return SpriteObject(iSprite);
}

BOOL ZMRasterizerContext::DrawSprite(DWORD, const YxRect *, const YxRect *) {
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

BOOL ZMRasterizerContext::MakeCurrent(BOOL) {
    return FALSE;
}

void ZMRasterizerContext::SetRetainedMode(BOOL iOn) {
    m_RetainedMode = iOn;
}

// A null rectangle only raises the flag; the rectangles collected before it stay in the list.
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

BOOL ZMRasterizerContext::LoadCubeMapTexture(DWORD, const YxImageDesc &, int, int) {
    return FALSE;
}

BOOL ZMRasterizerContext::SetDrawBuffer(int) {
    return FALSE;
}

BOOL ZMRasterizerContext::LockTexture(DWORD, YxImageDesc &, int, DWORD) {
    return FALSE;
}

BOOL ZMRasterizerContext::UnlockTexture(DWORD, int) {
    return FALSE;
}

BOOL ZMRasterizerContext::ReadTextureData(DWORD iTexture, const YxImageDesc &iImage) {
    YxImageDesc locked;
    // The arguments are checked before the lock, so a refused image never leaves the texture
    // locked. The base LockTexture fails, so this can succeed only where an implementation
    // overrides it.
    if (!iImage.Image || iImage.Width < 1 || iImage.Height < 1 ||
        !LockTexture(iTexture, locked, 0, YXTEXTURELOCK_READONLY))
        return FALSE;
    // A locked level smaller than the image in either direction is refused: 32 x 32 texels cannot
    // fill a 64 x 64 image.
    const BOOL readable = locked.Image && locked.Width >= iImage.Width && locked.Height >= iImage.Height;
    if (readable) {
        // The top left part the image has room for.
        YxImageDesc part = locked;
        // Source and destination now have the same size, while the rest of the description stays
        // as the lock gave it. iImage is const as a description only, as its pixels are written.
        part.Width = iImage.Width;
        part.Height = iImage.Height;
        YxBlitImage(part, iImage);
    }
    // Also reached when the level was not readable, because the lock itself succeeded.
    UnlockTexture(iTexture, 0);
    return readable;
}

BOOL ZMRasterizerContext::UpdateTextureData(DWORD iTexture) {
    return GetTextureData(iTexture) != nullptr;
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

BOOL ZMRasterizerContext::Flush() {
    return FALSE;
}

// The pointer goes into the context's own array, so a later SetLight on the slot changes what it
// shows.
const YxLightParams *ZMRasterizerContext::GetLight(DWORD iLight) const {
    return iLight < DWORD(YX_LIGHTSLOTS) ? &m_Lights[iLight] : nullptr;
}
