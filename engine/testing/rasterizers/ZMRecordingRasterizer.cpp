/*
 * Logs the calls made on a rasterizer, its drivers and its contexts, and answers them without a
 * real device. Start makes a driver for each script, and drivers make the contexts; all of them
 * write to one log that they do not own and that must outlive them, since destructors log too. An
 * operation usually adds its entry first, then runs the base class, then stores its result in that
 * entry, so calls nested inside it are logged after it. Names set to fail in the log turn the
 * answer into FALSE where the result goes through FinishIn. Prepare must be called before a
 * rasterizer is created through the functions given by FillInfo.
 */
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"

#include <cstring>

namespace {

// Where pointers have 64 bits only the low 32 are kept: 0x00007FF612345678 is logged as
// 0x12345678. The word serves to compare with another Word of the same pointer, not to reach the
// object. Null gives 0.
DWORD Word(const void *iPointer) {
    return DWORD(reinterpret_cast<uintptr_t>(iPointer));
}

// Keeps the bit pattern, not the rounded value, so that a float fits among the DWORD arguments:
// 1.0f gives 0x3F800000. The memcpy avoids reading a float through a DWORD pointer, which the
// language does not allow.
DWORD Bits(float iValue) {
    DWORD bits;
    memcpy(&bits, &iValue, 4);
    return bits;
}

// Gives back the entry's place in the log instead of a reference, because further calls may be
// logged before this one is finished. Callers pass that place to At or FinishIn.
size_t RecordTo(ZMRasterizerCallLog *iLog, const void *iReceiver, const char *iName,
                std::vector<DWORD> iArgs) {
    ZMRasterizerCall call;
    call.receiver = iReceiver;
    call.name = iName;
    call.args = std::move(iArgs);
    return iLog->Add(std::move(call));
}

// Stores and returns the same value. A scripted failure can only lower the answer: TRUE becomes
// FALSE for a name set to fail, while a FALSE passed in stays FALSE.
BOOL FinishIn(ZMRasterizerCallLog *iLog, size_t iCall, BOOL iResult) {
    ZMRasterizerCall &call = iLog->At(iCall);
    call.result = iLog->Fails(call.name) ? FALSE : iResult;
    return call.result;
}

// Copies the vertices out of the caller's arrays, so that the record still holds what was drawn
// after the caller reuses them. The flags decide the packed format, and the format decides the
// stride.
ZMRecordedVertices CopyVertices(const YxPrimitiveData &iData, const WORD *iIndices, int iIndexCount) {
    ZMRecordedVertices copy;
    copy.flags = iData.Flags;
    copy.format = ZMGetVertexFormat(iData.Flags, nullptr);
    copy.stride = YxGetVertexSize(copy.format);
    // A negative count is taken as 0, so the resize below can't be asked for a huge size.
    copy.count = iData.VertexCount > 0 ? iData.VertexCount : 0;
    // The buffer must have its full size before the write: 3 vertices with a stride of 32 need 96
    // bytes.
    copy.bytes.resize(size_t(copy.count) * copy.stride);
    if (copy.count > 0)
        YxWriteVertices(copy.bytes.data(), copy.format, copy.stride, iData);
    // Without an index array, or with a count of 0 or less, the recorded indices stay empty.
    if (iIndices && iIndexCount > 0)
        copy.indices.assign(iIndices, iIndices + iIndexCount);
    return copy;
}

// Counts the levels from the longer side down to 1, halving and rounding down. For 256 by 64 the
// side goes 256, 128, 64, 32, 16, 8, 4, 2, 1, which is 9 levels; a side of 5 goes 5, 2, 1 and
// gives 3. A side of 1 or less gives 1.
int FullMipChain(const YxImageDesc &iFormat) {
    int side = iFormat.Width > iFormat.Height ? iFormat.Width : iFormat.Height;
    int levels = 1;
    while (side > 1) {
        side /= 2;
        ++levels;
    }
    return levels;
}

// Carries the log and scripts from Prepare to CreatePrepared, whose parameters have room only for
// a window and a lock.
struct PreparedRecording {
    ZMRasterizerCallLog *log = nullptr;
    std::vector<ZMRecordingDriverScript> drivers;
};

PreparedRecording &Prepared() {
    // One instance for the whole program, made on first use. Until Prepare is called its log is
    // null, and a rasterizer created then would have nothing to write to.
    static PreparedRecording prepared;
    return prepared;
}

// The creation function handed out by FillInfo. The scripts are copied into the rasterizer, so one
// Prepare can serve several creations, all writing to the same log.
ZMRasterizer *CreatePrepared(YxWindowHandle iWindow, YxMutex *iEngineLock) {
    ZMRecordingRasterizer *rasterizer = new ZMRecordingRasterizer(Prepared().log, Prepared().drivers);
    // The lock is set before Start so that it is in place while the rasterizer starts.
    rasterizer->SetEngineLock(iEngineLock);
    if (rasterizer->Start(iWindow))
        return rasterizer;
    // After a failed Start the log shows "Start" and "Destroyed" with no "Close" from here, and
    // the caller gets null.
    delete rasterizer;
    return nullptr;
}

// The counterpart of CreatePrepared; the rasterizer must have come from new. Null is accepted.
void DestroyPrepared(ZMRasterizer *iRasterizer) {
    if (!iRasterizer)
        return;
    // Closing comes before deletion, so the log shows "Close" ahead of the rasterizer's
    // "Destroyed".
    iRasterizer->Close();
    delete iRasterizer;
}

} // namespace

// Rebuilds a vertex description over the recorded bytes without copying them. The result is valid
// only while this record lives and its bytes are not resized.
YxPrimitiveData ZMRecordedVertices::Data() const {
    YxPrimitiveData data;
    data.VertexCount = count;
    // The cast is there because the builder takes a writable pointer; the bytes belong to a const
    // record, so callers should only read through the result.
    YxBuildPrimitiveData(const_cast<BYTE *>(bytes.data()), format, stride, data);
    return data;
}

std::vector<std::string> ZMRasterizerCallLog::Names() const {
    std::vector<std::string> names;
    for (const ZMRasterizerCall &call : m_Calls)
        names.push_back(call.name);
    return names;
}

int ZMRasterizerCallLog::Count(const std::string &iName) const {
    int count = 0;
    // The comparison adds 1 for a match and 0 otherwise. Names must match exactly, so
    // "DrawPrimitive" does not count "DrawPrimitiveVB".
    for (const ZMRasterizerCall &call : m_Calls)
        count += call.name == iName;
    return count;
}

// Searches from the newest entry back. The pointer leads into the log itself, so it should not be
// kept across changes to the log; null means that no call had this name.
const ZMRasterizerCall *ZMRasterizerCallLog::Last(const std::string &iName) const {
    for (auto it = m_Calls.rbegin(); it != m_Calls.rend(); ++it)
        if (it->name == iName)
            return &*it;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Rasterizer and drivers

ZMRecordingRasterizer::ZMRecordingRasterizer(ZMRasterizerCallLog *iLog,
                                             std::vector<ZMRecordingDriverScript> iDrivers)
    : m_Log(iLog), m_Scripts(std::move(iDrivers)) {}

// Runs before the base class destructor, so this entry precedes whatever that one does.
ZMRecordingRasterizer::~ZMRecordingRasterizer() {
    RecordTo(m_Log, this, "Destroyed", {});
}

BOOL ZMRecordingRasterizer::Start(YxWindowHandle iWindow) {
    const size_t call = RecordTo(m_Log, this, "Start", {Word(iWindow)});
    // A scripted failure returns before the base class starts and before any driver is made, as if
    // no device had been found.
    if (m_Log->Fails("Start"))
        return FinishIn(m_Log, call, FALSE);
    ZMRasterizer::Start(iWindow);
    // Drivers are added in the order of the scripts. The base class's own answer to Start is not
    // used: from here on the result is TRUE.
    for (const ZMRecordingDriverScript &script : m_Scripts)
        AddDriver(new ZMRecordingRasterizerDriver(this, script));
    return FinishIn(m_Log, call, TRUE);
}

// The entry is written first, so whatever is logged while the base class closes comes after it.
void ZMRecordingRasterizer::Close() {
    RecordTo(m_Log, this, "Close", {});
    ZMRasterizer::Close();
}

DWORD ZMRecordingRasterizer::CreateObjectIndex(DWORD iKind, BOOL iNotify) {
    const size_t call = RecordTo(m_Log, this, "CreateObjectIndex", {iKind, DWORD(iNotify)});
    const DWORD index = ZMRasterizer::CreateObjectIndex(iKind, iNotify);
    // The result field holds the new index itself, not just TRUE or FALSE. FinishIn is not used,
    // so setting this name to fail has no effect on the index returned.
    m_Log->At(call).result = BOOL(index);
    return index;
}

BOOL ZMRecordingRasterizer::ReleaseObjectIndex(DWORD iIndex, DWORD iKind, BOOL iNotify) {
    const size_t call = RecordTo(m_Log, this, "ReleaseObjectIndex", {iIndex, iKind, DWORD(iNotify)});
    const BOOL released = ZMRasterizer::ReleaseObjectIndex(iIndex, iKind, iNotify);
    // As with CreateObjectIndex, the base class's answer is stored directly and a scripted failure
    // does not change it.
    m_Log->At(call).result = released;
    return released;
}

// Replaces what an earlier call prepared. Rasterizers already created keep their own log pointer
// and copy of the scripts. The log is not owned and must outlive every rasterizer created from it.
void ZMRecordingRasterizer::Prepare(ZMRasterizerCallLog *iLog,
                                    std::vector<ZMRecordingDriverScript> iDrivers) {
    Prepared().log = iLog;
    Prepared().drivers = std::move(iDrivers);
}

void ZMRecordingRasterizer::FillInfo(ZMRasterizerInfo *oInfo) {
    oInfo->DllName = "ZMRecordingRasterizer";
    oInfo->Desc = "Recording Rasterizer";
    oInfo->Reserved = 0;
    // These two belong together: what CreatePrepared allocates, DestroyPrepared closes and
    // deletes.
    oInfo->CreateRasterizer = CreatePrepared;
    oInfo->CloseRasterizer = DestroyPrepared;
    // Null here means that no function for switching to a reference rasterizer is offered.
    oInfo->EnableReferenceRasterizer = nullptr;
}

ZMRecordingRasterizerDriver::ZMRecordingRasterizerDriver(ZMRecordingRasterizer *iOwner,
                                                         const ZMRecordingDriverScript &iScript)
    : ZMRasterizerDriver(iOwner), m_Log(iOwner->GetLog()) {
    m_Hardware = iScript.hardware;
    // The capabilities are taken from the script below, so they are marked as current from the
    // start.
    m_CapsUpToDate = TRUE;
    m_DriverIndex = iScript.driverIndex;
    for (const ZMDisplayMode &mode : iScript.modes)
        m_DisplayModes.PushBack(mode);
    for (YX_PIXELFORMAT format : iScript.textureFormats) {
        // A separate description is allocated for each format and handed over to AddTextureFormat.
        ZMTextureDesc *desc = new ZMTextureDesc;
        YxPixelFormatToImageDesc(format, desc->Format);
        // Set after the conversion, so this size holds whatever the conversion wrote there.
        desc->Format.Size = YX_IMAGEDESC_SIZE;
        // The alpha flag follows the mask: _32_ARGB8888 has alpha bits and gets both flags,
        // _16_RGB565 has none and is only marked usable.
        desc->Flags = ZMTEXTUREFORMAT_USABLE | (desc->Format.AlphaMask ? DWORD(ZMTEXTUREFORMAT_ALPHA) : 0u);
        AddTextureFormat(desc);
    }
    m_3DCaps = iScript.caps3D;
    m_2DCaps = iScript.caps2D;
    m_Desc = iScript.name.c_str();
}

// The result is not passed through FinishIn, so a scripted failure of this name still yields a
// context.
ZMRasterizerContext *ZMRecordingRasterizerDriver::CreateContext() {
    const size_t call = RecordTo(m_Log, this, "CreateContext", {});
    ZMRasterizerContext *context = new ZMRecordingRasterizerContext(this, m_Log);
    m_Contexts.PushBack(context);
    // The address is known only after the context exists, so it is appended to the entry logged
    // beforehand and becomes its only argument.
    m_Log->At(call).args.push_back(Word(context));
    return context;
}

BOOL ZMRecordingRasterizerDriver::DestroyContext(ZMRasterizerContext *iContext) {
    // Logged while the context still exists, so this entry precedes any the context writes as it
    // goes.
    RecordTo(m_Log, this, "DestroyContext", {Word(iContext)});
    return ZMRasterizerDriver::DestroyContext(iContext);
}

// ---------------------------------------------------------------------------
// Context

ZMRecordingRasterizerContext::ZMRecordingRasterizerContext(ZMRasterizerDriver *iDriver,
                                                           ZMRasterizerCallLog *iLog)
    : ZMRasterizerContext(iDriver), m_Log(iLog) {}

// The receiver tells this entry apart from the rasterizer's, which has the same name.
ZMRecordingRasterizerContext::~ZMRecordingRasterizerContext() {
    Record("Destroyed");
}

// Logs with this context as the receiver. The returned place is what At, Finish and FinishDevice
// expect.
size_t ZMRecordingRasterizerContext::Record(const char *iName, std::vector<DWORD> iArgs) {
    return RecordTo(m_Log, this, iName, std::move(iArgs));
}

// Mostly used to pass on the base class's own answer, which a scripted failure can turn into
// FALSE.
BOOL ZMRecordingRasterizerContext::Finish(size_t iCall, BOOL iResult) {
    return FinishIn(m_Log, iCall, iResult);
}

// Keeps the image description and a copy of its pixels. The description's Image pointer still
// leads to the caller's memory, so later checks should read the pixels field instead.
void ZMRecordingRasterizerContext::RecordImage(size_t iCall, const YxImageDesc &iImage) {
    At(iCall).image = iImage;
    // The size is lines times bytes per line: 64 lines of 256 bytes copy 16384 bytes. With a null
    // image, or a height or line size of 0 or less, only the description is kept.
    if (iImage.Image && iImage.Height > 0 && iImage.BytesPerLine > 0)
        At(iCall).pixels.assign(iImage.Image, iImage.Image + size_t(iImage.Height) * iImage.BytesPerLine);
}

// Computes the same as Finish. It is used where the base class's answer is put aside and the
// result is what a device would say, judged from the arguments or the objects that exist.
BOOL ZMRecordingRasterizerContext::FinishDevice(size_t iCall, BOOL iResult) {
    return FinishIn(m_Log, iCall, iResult);
}

BOOL ZMRecordingRasterizerContext::Create(YxWindowHandle iWindow, int iX, int iY, int iWidth, int iHeight,
                                          int iBpp, BOOL iFullscreen, int iRefreshRate, int iZBpp,
                                          int iStencilBpp) {
    const size_t call =
        Record("Create", {Word(iWindow), DWORD(iX), DWORD(iY), DWORD(iWidth), DWORD(iHeight), DWORD(iBpp),
                          DWORD(iFullscreen), DWORD(iRefreshRate), DWORD(iZBpp), DWORD(iStencilBpp)});
    // The base class is run but its answer is not used; only the log's script decides whether
    // creation fails.
    ZMRasterizerContext::Create(iWindow, iX, iY, iWidth, iHeight, iBpp, iFullscreen, iRefreshRate, iZBpp,
                                iStencilBpp);
    // Leaving here keeps the window, position, size and formats as they were, so a failed creation
    // does not describe a surface that was never made.
    if (!FinishDevice(call))
        return FALSE;
    m_Window = iWindow;
    m_PosX = iX;
    m_PosY = iY;
    m_Width = iWidth;
    m_Height = iHeight;
    m_Bpp = iBpp;
    m_Fullscreen = iFullscreen;
    m_RefreshRate = iRefreshRate;
    m_ZBpp = iZBpp;
    m_StencilBpp = iStencilBpp;
    // Only a depth of 16 selects the 16-bit format; any other value, 24 or 0 included, gives
    // 32-bit ARGB.
    m_PixelFormat = iBpp == 16 ? _16_RGB565 : _32_ARGB8888;
    // Called through this class, so a successful creation also logs an "UpdateObjectArrays" entry
    // after "Create", while a failed one logs none from here.
    UpdateObjectArrays(m_Rasterizer, ZMRASTERIZER_ALLOBJECTS);
    return TRUE;
}

// The low two flag bits each hold back a part of the change. With iFlags 1 and the arguments 10,
// 20, 640, 480 the size becomes 640 by 480 and the position stays; with 3 nothing changes, yet the
// call still succeeds.
BOOL ZMRecordingRasterizerContext::Resize(int iX, int iY, int iWidth, int iHeight, DWORD iFlags) {
    const size_t call = Record("Resize", {DWORD(iX), DWORD(iY), DWORD(iWidth), DWORD(iHeight), iFlags});
    ZMRasterizerContext::Resize(iX, iY, iWidth, iHeight, iFlags);
    if (!FinishDevice(call))
        return FALSE;
    // Bit 1 keeps the old position.
    if (!(iFlags & 1)) {
        m_PosX = iX;
        m_PosY = iY;
    }
    // Bit 2 keeps the old size.
    if (!(iFlags & 2)) {
        m_Width = iWidth;
        m_Height = iHeight;
    }
    return TRUE;
}

BOOL ZMRecordingRasterizerContext::Clear(DWORD iFlags, DWORD iColor, float iZ, DWORD iStencil, int iRectCount,
                                         const YxRect *iRects) {
    const size_t call =
        Record("Clear", {iFlags, iColor, Bits(iZ), iStencil, DWORD(iRectCount), Word(iRects)});
    ZMRasterizerContext::Clear(iFlags, iColor, iZ, iStencil, iRectCount, iRects);
    return FinishDevice(call);
}

BOOL ZMRecordingRasterizerContext::BackToFront() {
    const size_t call = Record("BackToFront");
    ZMRasterizerContext::BackToFront();
    return FinishDevice(call);
}

BOOL ZMRecordingRasterizerContext::BeginScene() {
    const size_t call = Record("BeginScene");
    // The base class has already begun the scene when the result is decided, so a scripted failure
    // changes the answer but not the base class's state. The same holds for the other methods that
    // finish with the base class's answer.
    return Finish(call, ZMRasterizerContext::BeginScene());
}

BOOL ZMRecordingRasterizerContext::EndScene() {
    const size_t call = Record("EndScene");
    return Finish(call, ZMRasterizerContext::EndScene());
}

BOOL ZMRecordingRasterizerContext::SetLight(DWORD iLight, const YxLightParams *iData) {
    const size_t call = Record("SetLight", {iLight, Word(iData)});
    // The arguments hold only the address, so the light is copied for checks made after the
    // caller's structure has changed or gone.
    if (iData)
        At(call).light = *iData;
    ZMRasterizerContext::SetLight(iLight, iData);
    // Slots run from 0 to YX_LIGHTSLOTS - 1, and a light without data is refused. The base class
    // has been called in either case.
    return FinishDevice(call, iLight < DWORD(YX_LIGHTSLOTS) && iData);
}

BOOL ZMRecordingRasterizerContext::EnableLight(DWORD iLight, BOOL iEnable) {
    const size_t call = Record("EnableLight", {iLight, DWORD(iEnable)});
    ZMRasterizerContext::EnableLight(iLight, iEnable);
    // The slot is unsigned, so a negative number cast by the caller becomes a very large one and
    // is refused as well.
    return FinishDevice(call, iLight < DWORD(YX_LIGHTSLOTS));
}

BOOL ZMRecordingRasterizerContext::SetMaterial(const YxMaterialParams *iMaterial) {
    const size_t call = Record("SetMaterial", {Word(iMaterial)});
    // A null material leaves the entry's material at its initial value; the logged address of 0
    // tells the two cases apart.
    if (iMaterial)
        At(call).material = *iMaterial;
    return Finish(call, ZMRasterizerContext::SetMaterial(iMaterial));
}

BOOL ZMRecordingRasterizerContext::SetViewport(const YxViewportParams *iViewport) {
    const size_t call = Record("SetViewport", {Word(iViewport)});
    // Copied before the base class runs, so the entry holds the viewport exactly as the caller
    // gave it.
    if (iViewport)
        At(call).viewport = *iViewport;
    return Finish(call, ZMRasterizerContext::SetViewport(iViewport));
}

BOOL ZMRecordingRasterizerContext::SetTransformMatrix(DWORD iType, const YxMatrix &iMatrix) {
    const size_t call = Record("SetTransformMatrix", {iType});
    // The matrix comes by reference, so it is copied every time; the argument list holds only the
    // type.
    At(call).matrix = iMatrix;
    return Finish(call, ZMRasterizerContext::SetTransformMatrix(iType, iMatrix));
}

BOOL ZMRecordingRasterizerContext::SetRenderState(DWORD iState, DWORD iValue) {
    const size_t call = Record("SetRenderState", {iState, iValue});
    // An unknown state is refused before the base class sees it, and its entry keeps the initial
    // reachedDevice value.
    if (iState >= DWORD(YXRENDERSTATE_COUNT))
        return Finish(call, FALSE);
    // A TRUE from the base class means that it dealt with the state itself, so only a FALSE marks
    // the call as one that reached the device. The caller gets the device's answer in both cases.
    At(call).reachedDevice = !ZMRasterizerContext::SetRenderState(iState, iValue);
    return FinishDevice(call);
}

BOOL ZMRecordingRasterizerContext::GetRenderState(DWORD iState, DWORD *oValue) {
    const size_t call = Record("GetRenderState", {iState});
    // Only the state asked for is logged; the value read goes to the caller and is not in the
    // entry.
    return Finish(call, ZMRasterizerContext::GetRenderState(iState, oValue));
}

BOOL ZMRecordingRasterizerContext::SetTexture(DWORD iTexture, int iStage) {
    const size_t call = Record("SetTexture", {iTexture, DWORD(iStage)});
    ZMRasterizerContext::SetTexture(iTexture, iStage);
    // Texture 0 stands for no texture and is accepted, so a stage can be cleared. Any other index
    // needs a texture object to exist.
    const BOOL known = iTexture == 0 || TextureObject(iTexture);
    // The stage must lie between 0 and YXTEXTURESTAGE_COUNT - 1.
    return FinishDevice(call, known && iStage >= 0 && iStage < YXTEXTURESTAGE_COUNT);
}

BOOL ZMRecordingRasterizerContext::SetTextureStageState(int iStage, DWORD iState, DWORD iValue) {
    const size_t call = Record("SetTextureStageState", {DWORD(iStage), iState, iValue});
    // Here the base class is called before the range checks, unlike in SetRenderState, because its
    // answer is the one returned for a stage out of range.
    const BOOL cached = ZMRasterizerContext::SetTextureStageState(iStage, iState, iValue);
    if (iStage < 0 || iStage >= YXTEXTURESTAGE_COUNT)
        return Finish(call, cached);
    // Reached only with a valid stage; an unknown state is then refused whatever the base class
    // said.
    if (iState >= DWORD(YXTEXTURESTAGESTATE_COUNT))
        return Finish(call, FALSE);
    // A change that the base class already had cached does not count as sent to the device, which
    // lets tests check that repeated settings are filtered.
    At(call).reachedDevice = !cached;
    return FinishDevice(call);
}

int ZMRecordingRasterizerContext::DisableTextureStages() {
    const size_t call = Record("DisableTextureStages");
    const int highest = ZMRasterizerContext::DisableTextureStages();
    // The result field holds the returned stage number rather than a truth value, and a scripted
    // failure does not alter it.
    At(call).result = highest;
    return highest;
}

BOOL ZMRecordingRasterizerContext::DrawPrimitive(YXPRIMITIVETYPE iType, WORD *iIndices, int iIndexCount,
                                                 YxPrimitiveData *iData) {
    const size_t call =
        Record("DrawPrimitive", {DWORD(iType), Word(iIndices), DWORD(iIndexCount), Word(iData)});
    // The vertices and indices are copied before the base class runs, so the entry shows them as
    // the caller passed them. Without data there is nothing to copy and the call answers FALSE.
    if (iData)
        At(call).vertices = CopyVertices(*iData, iIndices, iIndexCount);
    ZMRasterizerContext::DrawPrimitive(iType, iIndices, iIndexCount, iData);
    return FinishDevice(call, iData != nullptr);
}

BOOL ZMRecordingRasterizerContext::DrawPrimitiveVB(YXPRIMITIVETYPE iType, DWORD iVertexBuffer,
                                                   DWORD iStartVertex, DWORD iVertexCount, WORD *iIndices,
                                                   int iIndexCount) {
    // Only the buffer's index and the range are logged. Unlike DrawPrimitive, neither vertices nor
    // indices are copied, so a test that needs them must read the buffer itself.
    const size_t call = Record("DrawPrimitiveVB", {DWORD(iType), iVertexBuffer, iStartVertex, iVertexCount,
                                                   Word(iIndices), DWORD(iIndexCount)});
    return Finish(call, ZMRasterizerContext::DrawPrimitiveVB(iType, iVertexBuffer, iStartVertex, iVertexCount,
                                                             iIndices, iIndexCount));
}

BOOL ZMRecordingRasterizerContext::DrawPrimitiveVBIB(YXPRIMITIVETYPE iType, DWORD iVertexBuffer,
                                                     DWORD iIndexBuffer, DWORD iMinVertex, DWORD iVertexCount,
                                                     DWORD iStartIndex, int iIndexCount) {
    // The arguments follow the order of the parameters, so the index buffer is at position 2 and
    // the index count at position 6, counting from 0.
    const size_t call = Record("DrawPrimitiveVBIB", {DWORD(iType), iVertexBuffer, iIndexBuffer, iMinVertex,
                                                     iVertexCount, iStartIndex, DWORD(iIndexCount)});
    return Finish(call, ZMRasterizerContext::DrawPrimitiveVBIB(iType, iVertexBuffer, iIndexBuffer, iMinVertex,
                                                               iVertexCount, iStartIndex, iIndexCount));
}

BOOL ZMRecordingRasterizerContext::CreateObject(DWORD iIndex, DWORD iKind, void *iDesc) {
    const size_t call = Record("CreateObject", {iIndex, iKind, Word(iDesc)});
    // Textures are made in this class; every other kind is left to the base class.
    if (iKind == ZMRASTERIZER_TEXTURE) {
        // Checked before anything is made, so a scripted failure leaves no texture behind. For the
        // other kinds the base class has already run when the script is consulted.
        if (m_Log->Fails("CreateObject"))
            return Finish(call, FALSE);
        // The null test comes first, so a missing description answers FALSE without being read.
        return Finish(call, iDesc && CreateTexture(iIndex, *static_cast<const ZMTextureDesc *>(iDesc)));
    }
    return Finish(call, ZMRasterizerContext::CreateObject(iIndex, iKind, iDesc));
}

// Stores a copy of the description as the texture object, so the caller's one is neither changed
// nor kept. Nothing is allocated for pixels.
BOOL ZMRecordingRasterizerContext::CreateTexture(DWORD iIndex, const ZMTextureDesc &iDesc) {
    ZMTextureDesc *texture = new ZMTextureDesc(iDesc);
    texture->Format.Size = YX_IMAGEDESC_SIZE;
    // Added to the requested flags, which stay readable in the stored description.
    texture->Flags |= ZMTEXTURE_CREATED;
    // A request for more than one level gets the whole chain, whatever the number: asking for 2
    // levels at 256 by 64 stores 9. A request for 0 or 1 stores 0.
    texture->MipMapCount = iDesc.MipMapCount > 1 ? DWORD(FullMipChain(iDesc.Format)) : 0;
    return SetObject(iIndex, ZMRASTERIZER_TEXTURE, texture);
}

BOOL ZMRecordingRasterizerContext::DeleteObject(DWORD iIndex, DWORD iKind) {
    const size_t call = Record("DeleteObject", {iIndex, iKind});
    // Textures go the same way as the other kinds here, since CreateTexture stored them through
    // SetObject.
    return Finish(call, ZMRasterizerContext::DeleteObject(iIndex, iKind));
}

BOOL ZMRecordingRasterizerContext::FlushObjects(DWORD iKindMask) {
    const size_t call = Record("FlushObjects", {iKindMask});
    // One entry covers the whole mask; which objects were released is not listed in it.
    return Finish(call, ZMRasterizerContext::FlushObjects(iKindMask));
}

// Has no result to finish, so a scripted failure has no effect. It is also reached from Create,
// with a mask for every kind of object.
void ZMRecordingRasterizerContext::UpdateObjectArrays(ZMRasterizer *iRasterizer, DWORD iKindMask) {
    Record("UpdateObjectArrays", {Word(iRasterizer), iKindMask});
    ZMRasterizerContext::UpdateObjectArrays(iRasterizer, iKindMask);
}

BOOL ZMRecordingRasterizerContext::LoadTexture(DWORD iTexture, const YxImageDesc &iImage, int iMipLevel) {
    const size_t call = Record("LoadTexture", {iTexture, Word(&iImage), DWORD(iMipLevel)});
    // The pixels are copied before the base class is called, so the entry holds what the caller
    // supplied.
    RecordImage(call, iImage);
    ZMRasterizerContext::LoadTexture(iTexture, iImage, iMipLevel);
    // Loading into an index without a texture answers FALSE, though the image has been recorded by
    // then.
    return FinishDevice(call, TextureObject(iTexture) != nullptr);
}

BOOL ZMRecordingRasterizerContext::CopyToTexture(DWORD iTexture, const YxRect *iSource,
                                                 const YxRect *iDestination, int iCubeFace) {
    const size_t call =
        Record("CopyToTexture", {iTexture, Word(iSource), Word(iDestination), DWORD(iCubeFace)});
    ZMRasterizerContext::CopyToTexture(iTexture, iSource, iDestination, iCubeFace);
    // Only the texture's existence is judged. The rectangles and the cube face are logged but not
    // checked, and the rectangles only by address.
    return FinishDevice(call, TextureObject(iTexture) != nullptr);
}

BOOL ZMRecordingRasterizerContext::SetTargetTexture(DWORD iTexture, int iWidth, int iHeight, int iCubeFace,
                                                    DWORD iReserved) {
    const size_t call =
        Record("SetTargetTexture", {iTexture, DWORD(iWidth), DWORD(iHeight), DWORD(iCubeFace), iReserved});
    ZMRasterizerContext::SetTargetTexture(iTexture, iWidth, iHeight, iCubeFace, iReserved);
    // Texture 0 is accepted without an object, which sets the target back to no texture.
    if (!FinishDevice(call, iTexture == 0 || TextureObject(iTexture) != nullptr))
        return FALSE;
    // Changed only on success, so after a refused call the former target still stands.
    m_TargetTexture = iTexture;
    return TRUE;
}

BOOL ZMRecordingRasterizerContext::LoadSprite(DWORD iSprite, const YxImageDesc &iImage) {
    const size_t call = Record("LoadSprite", {iSprite, Word(&iImage)});
    // Unlike the texture loads, this keeps only the image's address, not its description or
    // pixels.
    return Finish(call, ZMRasterizerContext::LoadSprite(iSprite, iImage));
}

BOOL ZMRecordingRasterizerContext::DrawSprite(DWORD iSprite, const YxRect *iSource,
                                              const YxRect *iDestination) {
    const size_t call = Record("DrawSprite", {iSprite, Word(iSource), Word(iDestination)});
    ZMRasterizerContext::DrawSprite(iSprite, iSource, iDestination);
    // Needs the sprite to exist; the rectangles are not checked.
    return FinishDevice(call, SpriteObject(iSprite) != nullptr);
}

void *ZMRecordingRasterizerContext::LockVertexBuffer(DWORD iVertexBuffer, DWORD iStartVertex,
                                                     DWORD iVertexCount, DWORD iLockFlags) {
    const size_t call = Record("LockVertexBuffer", {iVertexBuffer, iStartVertex, iVertexCount, iLockFlags});
    void *vertices =
        ZMRasterizerContext::LockVertexBuffer(iVertexBuffer, iStartVertex, iVertexCount, iLockFlags);
    // The entry tells whether memory was handed out, not where it is. A scripted failure gives the
    // caller null although the base class's lock has already been made.
    return Finish(call, vertices != nullptr) ? vertices : nullptr;
}

BOOL ZMRecordingRasterizerContext::UnlockVertexBuffer(DWORD iVertexBuffer) {
    const size_t call = Record("UnlockVertexBuffer", {iVertexBuffer});
    // The unlock is passed on even when the script makes it answer FALSE.
    return Finish(call, ZMRasterizerContext::UnlockVertexBuffer(iVertexBuffer));
}

WORD *ZMRecordingRasterizerContext::LockIndexBuffer(DWORD iIndexBuffer, DWORD iStartIndex, DWORD iIndexCount,
                                                    DWORD iLockFlags) {
    const size_t call = Record("LockIndexBuffer", {iIndexBuffer, iStartIndex, iIndexCount, iLockFlags});
    WORD *indices = ZMRasterizerContext::LockIndexBuffer(iIndexBuffer, iStartIndex, iIndexCount, iLockFlags);
    // Follows LockVertexBuffer: the caller gets the pointer only when the finished result is TRUE.
    return Finish(call, indices != nullptr) ? indices : nullptr;
}

BOOL ZMRecordingRasterizerContext::UnlockIndexBuffer(DWORD iIndexBuffer) {
    const size_t call = Record("UnlockIndexBuffer", {iIndexBuffer});
    return Finish(call, ZMRasterizerContext::UnlockIndexBuffer(iIndexBuffer));
}

BOOL ZMRecordingRasterizerContext::LockVertexBufferData(DWORD iVertexBuffer, DWORD iStartVertex,
                                                        YxPrimitiveData *ioData, DWORD iLockFlags) {
    const size_t call =
        Record("LockVertexBufferData", {iVertexBuffer, iStartVertex, Word(ioData), iLockFlags});
    // The description that the base class may fill in is logged by address alone, so the entry
    // does not show its contents.
    return Finish(call,
                  ZMRasterizerContext::LockVertexBufferData(iVertexBuffer, iStartVertex, ioData, iLockFlags));
}

BOOL ZMRecordingRasterizerContext::SetUserClipPlane(DWORD iPlane, const YxVector4 &iEquation) {
    // The equation is stored as four bit patterns after the plane number: (0, 1, 0, -5) gives 0,
    // 0x3F800000, 0 and 0xC0A00000.
    const size_t call = Record("SetUserClipPlane", {iPlane, Bits(iEquation.x), Bits(iEquation.y),
                                                    Bits(iEquation.z), Bits(iEquation.w)});
    ZMRasterizerContext::SetUserClipPlane(iPlane, iEquation);
    return FinishDevice(call);
}

BOOL ZMRecordingRasterizerContext::LoadCubeMapTexture(DWORD iTexture, const YxImageDesc &iImage, int iFace,
                                                      int iMipLevel) {
    const size_t call =
        Record("LoadCubeMapTexture", {iTexture, Word(&iImage), DWORD(iFace), DWORD(iMipLevel)});
    // Each face and level is a separate call with its own copy of the pixels; the face is argument
    // 2.
    RecordImage(call, iImage);
    ZMRasterizerContext::LoadCubeMapTexture(iTexture, iImage, iFace, iMipLevel);
    // A cube has six faces, so 0 to 5 are accepted and anything else answers FALSE, as does a
    // missing texture.
    return FinishDevice(call, TextureObject(iTexture) != nullptr && iFace >= 0 && iFace < 6);
}

BOOL ZMRecordingRasterizerContext::Flush() {
    const size_t call = Record("Flush");
    ZMRasterizerContext::Flush();
    return FinishDevice(call);
}

// ---------------------------------------------------------------------------
// Operations logged and answered as the base answers them

BOOL ZMRecordingRasterizerContext::Reserved0(DWORD i1) {
    // Pass gets the name, the arguments to log and the base class's operation as a lambda. The
    // qualified name in the lambda is essential: a plain Reserved0 would call this override again
    // without end. The methods below follow the same pattern.
    return Pass("Reserved0", {i1}, [&] { return ZMRasterizerContext::Reserved0(i1); });
}

BOOL ZMRecordingRasterizerContext::Reserved1(DWORD i1) {
    return Pass("Reserved1", {i1}, [&] { return ZMRasterizerContext::Reserved1(i1); });
}

BOOL ZMRecordingRasterizerContext::Reserved2(DWORD i1, DWORD i2, DWORD i3) {
    return Pass("Reserved2", {i1, i2, i3}, [&] { return ZMRasterizerContext::Reserved2(i1, i2, i3); });
}

BOOL ZMRecordingRasterizerContext::Reserved3(DWORD i1, DWORD i2, DWORD i3) {
    return Pass("Reserved3", {i1, i2, i3}, [&] { return ZMRasterizerContext::Reserved3(i1, i2, i3); });
}

ZMTextureDesc *ZMRecordingRasterizerContext::GetTextureData(DWORD iTexture) {
    // The lambda's return type carries through Pass, which is why the same helper serves pointers,
    // BOOL, int, float and methods without a result.
    return Pass("GetTextureData", {iTexture}, [&] { return ZMRasterizerContext::GetTextureData(iTexture); });
}

ZMSpriteDesc *ZMRecordingRasterizerContext::GetSpriteData(DWORD iSprite) {
    return Pass("GetSpriteData", {iSprite}, [&] { return ZMRasterizerContext::GetSpriteData(iSprite); });
}

ZMVertexBufferDesc *ZMRecordingRasterizerContext::GetVertexBufferData(DWORD iVertexBuffer) {
    return Pass("GetVertexBufferData", {iVertexBuffer},
                [&] { return ZMRasterizerContext::GetVertexBufferData(iVertexBuffer); });
}

BOOL ZMRecordingRasterizerContext::OptimizeVertexBuffer(DWORD iVertexBuffer) {
    return Pass("OptimizeVertexBuffer", {iVertexBuffer},
                [&] { return ZMRasterizerContext::OptimizeVertexBuffer(iVertexBuffer); });
}

int ZMRecordingRasterizerContext::CopyToMemoryBuffer(const YxRect *iRect, YXBUFFER_TYPE iBuffer,
                                                     YxImageDesc &oImage) {
    // The image is logged by address only, so pixels copied into it have to be read from the
    // caller's description.
    return Pass("CopyToMemoryBuffer", {Word(iRect), DWORD(iBuffer), Word(&oImage)},
                [&] { return ZMRasterizerContext::CopyToMemoryBuffer(iRect, iBuffer, oImage); });
}

int ZMRecordingRasterizerContext::CopyFromMemoryBuffer(const YxRect *iRect, YXBUFFER_TYPE iBuffer,
                                                       const YxImageDesc &iImage) {
    // The source pixels are not recorded here, unlike in LoadTexture.
    return Pass("CopyFromMemoryBuffer", {Word(iRect), DWORD(iBuffer), Word(&iImage)},
                [&] { return ZMRasterizerContext::CopyFromMemoryBuffer(iRect, iBuffer, iImage); });
}

void *ZMRecordingRasterizerContext::GetImplementationData() {
    // An empty argument list still makes an entry, so such calls can be counted by name.
    return Pass("GetImplementationData", {}, [&] { return ZMRasterizerContext::GetImplementationData(); });
}

BOOL ZMRecordingRasterizerContext::TransformVertices(int iVertexCount, YxTransformData *ioData) {
    return Pass("TransformVertices", {DWORD(iVertexCount), Word(ioData)},
                [&] { return ZMRasterizerContext::TransformVertices(iVertexCount, ioData); });
}

int ZMRecordingRasterizerContext::ComputeBoxVisibility(const YxBbox &iBox, BOOL iWorld, YxRect *oExtents) {
    // The box is logged by its address, and the extents the base class writes do not appear in the
    // entry.
    return Pass("ComputeBoxVisibility", {Word(&iBox), DWORD(iWorld), Word(oExtents)},
                [&] { return ZMRasterizerContext::ComputeBoxVisibility(iBox, iWorld, oExtents); });
}

BOOL ZMRecordingRasterizerContext::MakeCurrent(BOOL iOn) {
    return Pass("MakeCurrent", {DWORD(iOn)}, [&] { return ZMRasterizerContext::MakeCurrent(iOn); });
}

void ZMRecordingRasterizerContext::SetRetainedMode(BOOL iOn) {
    // With no return value, the entry is the only trace the caller leaves here.
    Pass("SetRetainedMode", {DWORD(iOn)}, [&] { ZMRasterizerContext::SetRetainedMode(iOn); });
}

void ZMRecordingRasterizerContext::AddDirtyRect(const YxRect *iRect) {
    Pass("AddDirtyRect", {Word(iRect)}, [&] { ZMRasterizerContext::AddDirtyRect(iRect); });
}

BOOL ZMRecordingRasterizerContext::RestoreRetainedImage() {
    return Pass("RestoreRetainedImage", {}, [&] { return ZMRasterizerContext::RestoreRetainedImage(); });
}

BOOL ZMRecordingRasterizerContext::GetUserClipPlane(DWORD iPlane, YxVector4 &oEquation) {
    // Only the plane number is logged; the equation is an output and goes straight to the caller.
    return Pass("GetUserClipPlane", {iPlane},
                [&] { return ZMRasterizerContext::GetUserClipPlane(iPlane, oEquation); });
}

void ZMRecordingRasterizerContext::SetRenderStateDefaults() {
    Pass("SetRenderStateDefaults", {}, [&] { ZMRasterizerContext::SetRenderStateDefaults(); });
}

BOOL ZMRecordingRasterizerContext::SetDrawBuffer(int iBuffer) {
    // Signed numbers are logged as DWORD, so a buffer of -1 appears as 0xFFFFFFFF and must be
    // compared after the same cast.
    return Pass("SetDrawBuffer", {DWORD(iBuffer)},
                [&] { return ZMRasterizerContext::SetDrawBuffer(iBuffer); });
}

ZMIndexBufferDesc *ZMRecordingRasterizerContext::GetIndexBufferData(DWORD iIndexBuffer) {
    return Pass("GetIndexBufferData", {iIndexBuffer},
                [&] { return ZMRasterizerContext::GetIndexBufferData(iIndexBuffer); });
}

BOOL ZMRecordingRasterizerContext::DrawPrimitiveSubVB(YXPRIMITIVETYPE iType, DWORD iSubVertexBuffer,
                                                      DWORD iStartVertex, DWORD iVertexCount, WORD *iIndices,
                                                      int iIndexCount) {
    // The index array is logged by address; its contents are not copied, just as for
    // DrawPrimitiveVB.
    return Pass(
        "DrawPrimitiveSubVB",
        {DWORD(iType), iSubVertexBuffer, iStartVertex, iVertexCount, Word(iIndices), DWORD(iIndexCount)},
        [&] {
            return ZMRasterizerContext::DrawPrimitiveSubVB(iType, iSubVertexBuffer, iStartVertex,
                                                           iVertexCount, iIndices, iIndexCount);
        });
}

BOOL ZMRecordingRasterizerContext::DrawPrimitiveSubVBIB(YXPRIMITIVETYPE iType, DWORD iSubVertexBuffer,
                                                        DWORD iSubIndexBuffer, DWORD iMinVertex,
                                                        DWORD iVertexCount, DWORD iStartIndex,
                                                        int iIndexCount) {
    // The argument list repeats the order of the parameters, and tests read it by position, so the
    // two must be kept in step.
    return Pass("DrawPrimitiveSubVBIB",
                {DWORD(iType), iSubVertexBuffer, iSubIndexBuffer, iMinVertex, iVertexCount, iStartIndex,
                 DWORD(iIndexCount)},
                [&] {
                    return ZMRasterizerContext::DrawPrimitiveSubVBIB(iType, iSubVertexBuffer, iSubIndexBuffer,
                                                                     iMinVertex, iVertexCount, iStartIndex,
                                                                     iIndexCount);
                });
}

BOOL ZMRecordingRasterizerContext::LockSubVertexBuffer(DWORD iSubVertexBuffer, DWORD iStartVertex,
                                                       YxPrimitiveData *ioData, DWORD iLockFlags) {
    // Captured by reference, ioData is the caller's own pointer, so what the base class fills in
    // reaches the caller directly.
    return Pass("LockSubVertexBuffer", {iSubVertexBuffer, iStartVertex, Word(ioData), iLockFlags}, [&] {
        return ZMRasterizerContext::LockSubVertexBuffer(iSubVertexBuffer, iStartVertex, ioData, iLockFlags);
    });
}

BOOL ZMRecordingRasterizerContext::UnlockSubVertexBuffer(DWORD iSubVertexBuffer) {
    return Pass("UnlockSubVertexBuffer", {iSubVertexBuffer},
                [&] { return ZMRasterizerContext::UnlockSubVertexBuffer(iSubVertexBuffer); });
}

ZMSubVertexBufferDesc *ZMRecordingRasterizerContext::GetSubVertexBufferData(DWORD iSubVertexBuffer) {
    return Pass("GetSubVertexBufferData", {iSubVertexBuffer},
                [&] { return ZMRasterizerContext::GetSubVertexBufferData(iSubVertexBuffer); });
}

WORD *ZMRecordingRasterizerContext::LockSubIndexBuffer(DWORD iSubIndexBuffer, DWORD iStartIndex,
                                                       DWORD iIndexCount, DWORD iLockFlags) {
    // The pointer is returned just as the base class gives it, without the Finish step that
    // LockIndexBuffer uses to replace it with null.
    return Pass("LockSubIndexBuffer", {iSubIndexBuffer, iStartIndex, iIndexCount, iLockFlags}, [&] {
        return ZMRasterizerContext::LockSubIndexBuffer(iSubIndexBuffer, iStartIndex, iIndexCount, iLockFlags);
    });
}

BOOL ZMRecordingRasterizerContext::UnlockSubIndexBuffer(DWORD iSubIndexBuffer) {
    return Pass("UnlockSubIndexBuffer", {iSubIndexBuffer},
                [&] { return ZMRasterizerContext::UnlockSubIndexBuffer(iSubIndexBuffer); });
}

ZMSubIndexBufferDesc *ZMRecordingRasterizerContext::GetSubIndexBufferData(DWORD iSubIndexBuffer) {
    return Pass("GetSubIndexBufferData", {iSubIndexBuffer},
                [&] { return ZMRasterizerContext::GetSubIndexBufferData(iSubIndexBuffer); });
}

BOOL ZMRecordingRasterizerContext::LockTexture(DWORD iTexture, YxImageDesc &oImage, int iMipLevel,
                                               DWORD iLockFlags) {
    // oImage is captured by reference, so the base class fills the caller's own description; the
    // log has only its address.
    return Pass("LockTexture", {iTexture, Word(&oImage), DWORD(iMipLevel), iLockFlags},
                [&] { return ZMRasterizerContext::LockTexture(iTexture, oImage, iMipLevel, iLockFlags); });
}

BOOL ZMRecordingRasterizerContext::UnlockTexture(DWORD iTexture, int iMipLevel) {
    return Pass("UnlockTexture", {iTexture, DWORD(iMipLevel)},
                [&] { return ZMRasterizerContext::UnlockTexture(iTexture, iMipLevel); });
}

BOOL ZMRecordingRasterizerContext::Reserved4(DWORD i1, DWORD i2, DWORD i3) {
    return Pass("Reserved4", {i1, i2, i3}, [&] { return ZMRasterizerContext::Reserved4(i1, i2, i3); });
}

BOOL ZMRecordingRasterizerContext::Reserved5(DWORD i1, DWORD i2, DWORD i3, DWORD i4) {
    return Pass("Reserved5", {i1, i2, i3, i4},
                [&] { return ZMRasterizerContext::Reserved5(i1, i2, i3, i4); });
}

BOOL ZMRecordingRasterizerContext::Reserved6(DWORD i1, DWORD i2, DWORD i3) {
    return Pass("Reserved6", {i1, i2, i3}, [&] { return ZMRasterizerContext::Reserved6(i1, i2, i3); });
}

BOOL ZMRecordingRasterizerContext::Reserved7(DWORD i1, DWORD i2, DWORD i3, DWORD i4) {
    return Pass("Reserved7", {i1, i2, i3, i4},
                [&] { return ZMRasterizerContext::Reserved7(i1, i2, i3, i4); });
}

BOOL ZMRecordingRasterizerContext::Reserved8(DWORD i1, DWORD i2, DWORD i3) {
    return Pass("Reserved8", {i1, i2, i3}, [&] { return ZMRasterizerContext::Reserved8(i1, i2, i3); });
}

BOOL ZMRecordingRasterizerContext::Reserved9(DWORD i1, DWORD i2, DWORD i3, DWORD i4) {
    return Pass("Reserved9", {i1, i2, i3, i4},
                [&] { return ZMRasterizerContext::Reserved9(i1, i2, i3, i4); });
}

BOOL ZMRecordingRasterizerContext::Reserved10(DWORD i1, DWORD i2, DWORD i3, DWORD i4) {
    return Pass("Reserved10", {i1, i2, i3, i4},
                [&] { return ZMRasterizerContext::Reserved10(i1, i2, i3, i4); });
}

void ZMRecordingRasterizerContext::SyncVertexBuffer(ZMVertexBufferDesc *iBuffer) {
    // The buffer is identified by the address of its description, not by an object index as in the
    // lock methods.
    Pass("SyncVertexBuffer", {Word(iBuffer)}, [&] { ZMRasterizerContext::SyncVertexBuffer(iBuffer); });
}

void ZMRecordingRasterizerContext::SyncIndexBuffer(ZMIndexBufferDesc *iBuffer) {
    Pass("SyncIndexBuffer", {Word(iBuffer)}, [&] { ZMRasterizerContext::SyncIndexBuffer(iBuffer); });
}

BOOL ZMRecordingRasterizerContext::CreateSubVertexBuffer(DWORD iIndex, ZMSubVertexBufferDesc *iDesc) {
    // The description's contents are not copied, so a check on them has to use the caller's
    // structure.
    return Pass("CreateSubVertexBuffer", {iIndex, Word(iDesc)},
                [&] { return ZMRasterizerContext::CreateSubVertexBuffer(iIndex, iDesc); });
}

BOOL ZMRecordingRasterizerContext::CreateSubIndexBuffer(DWORD iIndex, ZMSubIndexBufferDesc *iDesc) {
    return Pass("CreateSubIndexBuffer", {iIndex, Word(iDesc)},
                [&] { return ZMRasterizerContext::CreateSubIndexBuffer(iIndex, iDesc); });
}

float ZMRecordingRasterizerContext::GetSurfacesVideoMemoryOccupation(int *oTextureCount, int *oSpriteCount,
                                                                     float *oTextureBytes,
                                                                     float *oSpriteBytes) {
    // All four arguments are outputs, logged as addresses; a null one shows as 0. The float result
    // comes back unchanged from the base class.
    return Pass("GetSurfacesVideoMemoryOccupation",
                {Word(oTextureCount), Word(oSpriteCount), Word(oTextureBytes), Word(oSpriteBytes)}, [&] {
                    return ZMRasterizerContext::GetSurfacesVideoMemoryOccupation(oTextureCount, oSpriteCount,
                                                                                 oTextureBytes, oSpriteBytes);
                });
}
