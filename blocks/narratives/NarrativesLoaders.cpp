// Sound Load, Sprite Load and Texture Load: a file read at once, or on a
// worker thread of the block's own that the block polls frame by frame.
// The worker only reads the file through a reader; the main thread applies
// what was read to the sound or the image slot.

#include "blocks/narratives/NarrativesLoadRequests.h"
#include "blocks/narratives/Narratives_internal.h"

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBitmapProperties.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMPathManager.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/core/ZMWaveSound.h"
#include "foundation/files/YxPathSplitter.h"
#include "foundation/images/YxBlitter.h"
#include "foundation/system/YxThread.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZMSprite.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace Narratives {

// Runs the sound, sprite and texture loader blocks, either loading on the spot or handing a
// request record to a worker thread. In threaded mode the block function fills the record, clears
// "done" and asks to be run again each frame; the worker reads the file and sets "done", and the
// next run applies the result and fires an output. Thread and record live in the block's local
// parameters, so they last from frame to frame. Ownership of the record passes back and forth
// through "done", and the thread must have ended before the record is deleted.
SoundLoadRequest::~SoundLoadRequest() {
    if (m_Reader)
        m_Reader->Release();
}

// Releases the reader of a load whose result was never applied. ReadImage and DropReader null the
// pointer after their own release, so a reader is not released twice.
ImageLoadRequest::~ImageLoadRequest() {
    if (m_Reader)
        m_Reader->Release();
}

namespace {

constexpr ZMDWORD kLoaderBehaviorFlags = 0x1040000;
constexpr ZMDWORD kLoaderCallbackMask = 0x1808;
constexpr DWORD kSoundExitCode = 0x1234;
constexpr DWORD kImageExitCode = 0x4321;
constexpr int kIdleMs = 100;
// Decodes in a row without a block before the worker gives up.
constexpr int kMaxIdleDecodes = 8;
// Indices of the block's local parameters. They follow the order of declaration: LoaderPrototype
// declares the two pointers, then each creation function adds its thread setting, so a local
// inserted earlier would shift them all.
enum { kThreadLocal, kRequestLocal, kThreadSetting };
// The kill input exists only while the thread setting is on, so its index may be used only after
// checking the input count.
enum { kStartInput, kKillInput };
enum { kDoneOutput, kFailedOutput };

// What differs between the three blocks.
struct LoaderKind {
    const char *workerName;
    // The category handed to the path manager when the file name is resolved.
    int pathCategory;
};

const LoaderKind kSound = {"Sound Loader Thread", 2};
const LoaderKind kSprite = {"spriteLoader", 0};
const LoaderKind kTexture = {"TextureLoader", 0};

ZMFileExtension ExtensionOf(const char *iName) {
    YxPathSplitter parts(iName);
    return ZMFileExtension(parts.GetExtension());
}

// A reader the plug-in manager makes for the extension, of the kind asked.
template <class Reader> Reader *MakeReader(const char *iName, BOOL iSound) {
    ZMPluginManager *plugins = ZMGetPluginManager();
    ZMReader *reader =
        iSound ? plugins->GetSoundReader(ExtensionOf(iName)) : plugins->GetBitmapReader(ExtensionOf(iName));
    // A reader of another kind than the one asked for is released here, since the caller would see
    // only null and could not release it.
    Reader *typed = dynamic_cast<Reader *>(reader);
    if (!typed && reader)
        reader->Release();
    return typed;
}

void IdleUntilNextRequest() {
    std::this_thread::sleep_for(std::chrono::milliseconds(kIdleMs));
}

// ---------------------------------------------------------------------------
// The workers

BOOL ReadSound(SoundLoadRequest &ioRequest) {
    // Runs on the worker thread. It fills the record with decoded bytes and leaves the reader
    // open, because the sound may go on streaming from it.
    ZMSoundReader *reader = MakeReader<ZMSoundReader>(ioRequest.m_FileName.CStr(), TRUE);
    // Stored before the file is opened, so that a reader whose OpenFile fails still belongs to the
    // record and is released by DropReader or the destructor.
    ioRequest.m_Reader = reader;
    if (!reader || reader->OpenFile(ioRequest.m_FileName.CStr()) != ZMERR_OK)
        return FALSE;
    // A reader's size is an estimate (of a compressed file, say): a sound is
    // read to its end, except a streamed one that the estimate says outlasts
    // its stream buffer, whose rest streams later from the reader.
    long long wanted = 0;
    if (ioRequest.m_Streamed) {
        ZMWaveFormat format = {};
        reader->GetWaveFormat(&format);
        // Milliseconds times bytes per second, divided by 1000: 2000 ms at 176400 bytes per second
        // gives 352800 bytes. The widening comes before the multiplication, since 30000 ms at that
        // rate would already exceed 32 bits.
        const long long streamBuffer =
            static_cast<long long>(ioRequest.m_StreamBufferMs) * format.nAvgBytesPerSec / 1000;
        // With that buffer of 352800 bytes, an estimate of 5000000 sets the limit to 352800, while
        // one of 200000 leaves it at 0, which means reading to the end. A duration of 0, used when
        // there is no sound manager, also reads to the end.
        if (streamBuffer > 0 && reader->GetDataSize() > streamBuffer)
            wanted = streamBuffer;
    }
    reader->Play();
    // "Quit" is tested before every decode, so StopWorker waits for at most the decode in progress
    // and not for the whole file.
    for (int idle = 0; idle < kMaxIdleDecodes && !ioRequest.m_Quit.load(std::memory_order_acquire);) {
        // Tested before decoding, so the data may pass the limit by part of a block: with blocks
        // of 100000 bytes and a limit of 352800, reading stops at 400000.
        if (wanted > 0 && static_cast<long long>(ioRequest.m_Data.size()) >= wanted)
            break;
        const ZMERROR state = reader->Decode();
        if (state == ZMSOUNDREADER_ENDOFDATA)
            break;
        BYTE *block = nullptr;
        int size = 0;
        if (state != ZMSOUNDREADER_DATAREADY || reader->GetDataBuffer(&block, &size) != ZMERR_OK || !block ||
            size <= 0) {
            // Any decode without usable bytes counts as idle, whether the state, the buffer or the
            // size is at fault. The next good block sets the count back to 0, so only an unbroken
            // run of them ends the loop.
            ++idle;
            continue;
        }
        idle = 0;
        // The block is copied because it lies in the reader's own buffer, which the next decode
        // may reuse.
        ioRequest.m_Data.insert(ioRequest.m_Data.end(), block, block + size);
    }
    return TRUE;
}

// Unlike ReadSound this is a single LoadFile call that does not look at "quit", so stopping the
// worker during an image load waits for the whole file.
BOOL ReadImage(ImageLoadRequest &ioRequest) {
    ZMBitmapReader *reader = MakeReader<ZMBitmapReader>(ioRequest.m_FileName.CStr(), FALSE);
    ioRequest.m_Reader = reader;
    // On success the reader stays in the record, because the image description points at pixels
    // the reader owns.
    if (reader && reader->LoadFile(ioRequest.m_FileName.CStr(), &ioRequest.m_Image) == ZMERR_OK &&
        ioRequest.m_Image.Image)
        return TRUE;
    if (reader)
        reader->Release();
    ioRequest.m_Reader = nullptr;
    return FALSE;
}

// The loop every worker runs until "quit": a request is taken when "done"
// is 0; everything it writes is written before "done".
template <class Request, BOOL (*Read)(Request &), DWORD ExitCode> DWORD Worker(void *iRequest) {
    // The record is owned by the block, not by the thread. The pointer stays good for the whole
    // loop because StopWorker waits for the thread before deleting it.
    Request &request = *static_cast<Request *>(iRequest);
    while (!request.m_Quit.load(std::memory_order_acquire)) {
        // While "done" is set the record belongs to the main thread, so the worker only sleeps. A
        // new request or a "quit" is therefore noticed after up to about 100 ms.
        if (request.m_Done.load(std::memory_order_acquire)) {
            IdleUntilNextRequest();
            continue;
        }
        BOOL read = FALSE;
        // An exception, such as running out of memory while the sound data grows, must not leave
        // the thread function, which would end the program. It becomes an ordinary failed load,
        // and "done" is still set, so the block does not poll forever.
        try {
            read = Read(request);
        } catch (...) {
            read = FALSE;
        }
        // Relaxed order is enough here: the release store to "done" just below makes this value
        // visible to whoever sees "done" with acquire.
        request.m_Error.store(read ? 0 : 1, std::memory_order_relaxed);
        request.m_Done.store(1, std::memory_order_release);
    }
    return ExitCode;
}

// ---------------------------------------------------------------------------
// The block's worker and record, kept in its two pointer locals

template <class Request> void DropReader(Request &ioRequest) {
    if (ioRequest.m_Reader)
        ioRequest.m_Reader->Release();
    ioRequest.m_Reader = nullptr;
}

template <class Request> Request *RequestOf(ZMBehavior *iBehavior) {
    return LocalValue<Request *>(iBehavior, kRequestLocal, nullptr);
}

YxThread *WorkerOf(ZMBehavior *iBehavior) {
    return LocalValue<YxThread *>(iBehavior, kThreadLocal, nullptr);
}

void SetPointer(ZMBehavior *iBehavior, int iLocal, void *iPointer) {
    iBehavior->SetLocalParameterValue(iLocal, &iPointer, sizeof(iPointer));
}

// Stops the worker (it sees "quit" between two blocks), then deletes it and
// the record.
template <class Request> void StopWorker(ZMBehavior *iBehavior) {
    Request *request = RequestOf<Request>(iBehavior);
    // The order matters: raise "quit", wait for the thread to end, and only then delete the thread
    // and the record it was using. Both locals are then nulled, so a second call finds nothing to
    // do.
    if (YxThread *worker = WorkerOf(iBehavior)) {
        if (request)
            request->m_Quit.store(1, std::memory_order_release);
        worker->Wait();
        worker->Close();
        delete worker;
        SetPointer(iBehavior, kThreadLocal, nullptr);
    }
    delete request;
    SetPointer(iBehavior, kRequestLocal, nullptr);
}

// The record of a new request. A worker still reading an earlier one is
// stopped first: the record is the worker's until it sets "done".
template <class Request> Request *NewRequest(ZMBehavior *iBehavior) {
    Request *request = RequestOf<Request>(iBehavior);
    // A cleared "done" with a worker present means a load is still running. Its result is dropped
    // with the record, and a fresh record and thread serve the new request.
    if (request && WorkerOf(iBehavior) && !request->m_Done.load(std::memory_order_acquire)) {
        StopWorker<Request>(iBehavior);
        request = nullptr;
    }
    if (!request) {
        request = new Request;
        // A new record starts as "done", so it belongs to the main thread while it is being
        // filled; StartRequest clears the flag at the end.
        request->m_Done.store(1, std::memory_order_relaxed);
        SetPointer(iBehavior, kRequestLocal, request);
    }
    // The previous result may still hold a reader, for instance when a new start arrives before
    // the finished load was applied.
    DropReader(*request);
    request->m_Quit.store(0, std::memory_order_relaxed);
    request->m_Error.store(0, std::memory_order_relaxed);
    return request;
}

// Hands the filled record to the worker, made and started when there is none.
template <class Request, BOOL (*Read)(Request &), DWORD ExitCode>
void StartRequest(ZMBehavior *iBehavior, Request *iRequest, const LoaderKind &iKind) {
    YxThread *worker = WorkerOf(iBehavior);
    // This gives the record away. The release order publishes every field written before it, so
    // the caller must have filled them all and must not touch the record again until "done" is
    // set. A sleeping worker takes it up when it wakes.
    iRequest->m_Done.store(0, std::memory_order_release);
    if (worker)
        return;
    worker = new YxThread;
    worker->SetName(iKind.workerName);
    worker->SetPriority(YXTHREAD_PRIORITY_NORMAL);
    // The thread is stored in its local before it starts, so StopWorker can find it from then on.
    SetPointer(iBehavior, kThreadLocal, worker);
    worker->Create(Worker<Request, Read, ExitCode>, iRequest);
}

BOOL ThreadSetting(ZMBehavior *iBehavior) {
    return iBehavior->GetLocalParameter(kThreadSetting) && LocalValue<BOOL>(iBehavior, kThreadSetting, FALSE);
}

// The input "Kill Thread" follows the thread setting.
void MatchKillInput(ZMBehavior *iBehavior) {
    // The input count is checked as well, so repeated calls neither add a second kill input nor
    // delete one that is not there.
    const BOOL threaded = LocalValue<BOOL>(iBehavior, kThreadSetting, FALSE);
    if (threaded && iBehavior->GetInputCount() == 1)
        iBehavior->CreateInput("Kill Thread");
    else if (!threaded && iBehavior->GetInputCount() == 2)
        iBehavior->DeleteInput(kKillInput);
}

template <class Request> int LoaderCallback(const ZMBehaviorContext &iContext) {
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_DETACH:
    case ZMBEHAVIOR_CALLBACK_RESET:
        // Detaching or resetting the block ends its thread and drops any result not yet applied;
        // the next threaded start makes both anew.
        StopWorker<Request>(iContext.Behavior);
        break;
    case ZMBEHAVIOR_CALLBACK_SETTINGSEDITED:
        MatchKillInput(iContext.Behavior);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

// What every loader does each frame around its own start and result. The
// result of the frame; -1 while the frame is not decided here.
template <class Request> int CommonSteps(ZMBehavior *iBehavior, BOOL iThreaded) {
    // Killing comes before everything else, so it wins when both inputs are active in the same
    // frame. Neither output fires.
    if (iThreaded && iBehavior->GetInputCount() > 1 && iBehavior->IsInputActive(kKillInput)) {
        iBehavior->ActivateInput(kKillInput, FALSE);
        StopWorker<Request>(iBehavior);
        return ZMBR_OK;
    }
    // -1 tells the caller to go on. The caller then looks at the start input again to tell a new
    // request from a finished one.
    if (iBehavior->IsInputActive(kStartInput))
        return -1;
    if (!iThreaded)
        return ZMBR_ACTIVATENEXTFRAME;
    Request *request = RequestOf<Request>(iBehavior);
    // Without a record there is nothing to wait for, for instance after a kill, so the block ends.
    // When the callers reach their result step, the record is therefore known to exist.
    if (!request)
        return ZMBR_OK;
    // Acquire pairs with the worker's release, so once "done" is seen here the data, the reader
    // and the error can be read.
    return request->m_Done.load(std::memory_order_acquire) ? -1 : ZMBR_ACTIVATENEXTFRAME;
}

int Fail(ZMBehavior *iBehavior, int iResult = ZMBR_OK) {
    iBehavior->ActivateOutput(kFailedOutput);
    return iResult;
}

int Succeed(ZMBehavior *iBehavior, BOOL iSucceeded) {
    iBehavior->ActivateOutput(iSucceeded ? kDoneOutput : kFailedOutput);
    return ZMBR_OK;
}

// The path manager's result is not checked: whatever name stands after the call is used, and a
// missing file then shows up as a failed load.
XString Resolve(ZMContext *iContext, const char *iName, int iCategory) {
    XString name(iName);
    if (ZMPathManager *paths = iContext->GetPathManager())
        paths->ResolveFileName(name, iCategory);
    return name;
}

// ---------------------------------------------------------------------------
// Sound Load

int SoundLoad(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    ZMWaveSound *sound = ZMIsChildClassOf(behavior->GetTarget(), ZMCID_WAVESOUND)
                             ? static_cast<ZMWaveSound *>(behavior->GetTarget())
                             : nullptr;
    if (!sound)
        return Fail(behavior, ZMBR_PARAMETERERROR);
    const BOOL threaded = LocalValue<BOOL>(behavior, kThreadSetting, FALSE);
    const int common = CommonSteps<SoundLoadRequest>(behavior, threaded);
    if (common >= 0)
        return common;
    // Without a start input, CommonSteps lets the frame through only for a finished threaded load,
    // so this part applies the result.
    if (!behavior->IsInputActive(kStartInput)) {
        SoundLoadRequest *request = RequestOf<SoundLoadRequest>(behavior);
        BOOL applied = FALSE;
        if (!request->m_Error.load(std::memory_order_relaxed)) {
            applied = sound->ApplyLoadedSound(request->m_Reader, request->m_Data.data(),
                                              static_cast<int>(request->m_Data.size())) == ZMERR_OK;
            // The sound has been given the reader, so the record lets go of it whatever the
            // outcome, and DropReader below does not release it. After a failed read the pointer
            // is kept, and DropReader releases it.
            request->m_Reader = nullptr;
        }
        DropReader(*request);
        request->m_Data.clear();
        return Succeed(behavior, applied);
    }
    behavior->ActivateInput(kStartInput, FALSE);
    const XString name = Resolve(iContext.Context, InputText(behavior, 0), kSound.pathCategory);
    const BOOL streamed = InputValue<BOOL>(behavior, 1, FALSE);
    if (!threaded) {
        sound->Stop(0);
        // The streaming mode is set only if the file name was accepted; a failure of either fires
        // the failed output.
        const BOOL loaded = sound->SetSoundFileName(name.CStr()) == ZMERR_OK &&
                            sound->SetFileStreaming(streamed, TRUE) == ZMERR_OK;
        return Succeed(behavior, loaded);
    }
    SoundLoadRequest *request = NewRequest<SoundLoadRequest>(behavior);
    request->m_FileName = name;
    request->m_Target = sound;
    request->m_Context = iContext.Context;
    request->m_Streamed = streamed;
    // ReadSound appends to this buffer, so bytes left from an earlier load would end up in front
    // of the new sound.
    request->m_Data.clear();
    ZMSoundManager *manager =
        dynamic_cast<ZMSoundManager *>(iContext.Context->GetManagerByGuid(ZM_SOUNDMANAGER_GUID));
    request->m_StreamBufferMs = manager ? manager->GetStreamBufferDuration() : 0;
    // The sound is prepared on the main thread before the worker is started, since the worker
    // itself never touches the sound.
    sound->PrepareThreadedLoad(streamed);
    StartRequest<SoundLoadRequest, ReadSound, kSoundExitCode>(behavior, request, kSound);
    return ZMBR_ACTIVATENEXTFRAME;
}

// ---------------------------------------------------------------------------
// Sprite Load and Texture Load

// The slots of a sprite or a texture and how its video copy is dropped.
struct ImageTarget {
    ZMBitmapData *bitmap = nullptr;
    ZMSprite *sprite = nullptr;
    ZMTexture *texture = nullptr;

    void FreeVideoMemory() const {
        if (sprite)
            sprite->FreeVideoMemory();
        if (texture)
            texture->FreeVideoMemory();
    }
    BOOL LoadImage(const char *iName, int iSlot) const {
        // Needs one of the two pointers set: without a sprite, the texture is used unchecked.
        return sprite ? sprite->LoadImage(iName, iSlot) : texture->LoadImage(iName, iSlot);
    }
};

ImageTarget TargetOf(ZMBehavior *iBehavior, ZM_CLASSID iClass) {
    ZMObject *target = iBehavior->GetTarget();
    ImageTarget image;
    if (iClass == ZMCID_SPRITE && ZMIsChildClassOf(target, ZMCID_SPRITE)) {
        image.sprite = static_cast<ZMSprite *>(target);
        image.bitmap = &image.sprite->GetBitmapData();
    } else if (iClass == ZMCID_TEXTURE && ZMIsChildClassOf(target, ZMCID_TEXTURE)) {
        image.texture = static_cast<ZMTexture *>(target);
        image.bitmap = &image.texture->GetBitmapData();
    }
    return image;
}

// The loaded image into its slot, converted to 32 bits.
BOOL ApplyImage(const ImageTarget &iTarget, ImageLoadRequest &ioRequest) {
    ZMBitmapData &bitmap = *iTarget.bitmap;
    const int slot = ioRequest.m_Slot;
    const int count = bitmap.GetSlotCount();
    // The slot list grows just far enough: slot 4 in a list of 2 makes it 5 long. If the image
    // then cannot be created, the count goes back to 2.
    if (slot >= count)
        bitmap.SetSlotCount(slot + 1);
    if (!bitmap.CreateImage(ioRequest.m_Image.Width, ioRequest.m_Image.Height, 32, slot)) {
        bitmap.SetSlotCount(count);
        return FALSE;
    }
    BYTE *pixels = bitmap.LockSurfacePtr(slot);
    YxImageDesc destination;
    if (!pixels || !bitmap.GetImageDesc(destination))
        return FALSE;
    destination.Image = pixels;
    // The source keeps its own format and the blit converts it to the slot's. The reader must
    // still be alive here, since it owns the source pixels.
    YxBlitImage(ioRequest.m_Image, destination);
    // A source without an alpha mask has no usable transparency, so the whole image is made
    // opaque.
    if (!ioRequest.m_Image.AlphaMask)
        YxSetImageAlpha(destination, 255);
    bitmap.ReleaseSurfacePtr();
    bitmap.SetSlotFileName(slot, ioRequest.m_FileName.CStr());
    bitmap.SetSaveFormat(ioRequest.m_Reader->GetDefaultProperties());
    // The system copy has changed, so the video copy is dropped to keep the old image from being
    // shown.
    iTarget.FreeVideoMemory();
    return TRUE;
}

int ImageResult(ZMBehavior *iBehavior, const ImageTarget &iTarget) {
    ImageLoadRequest *request = RequestOf<ImageLoadRequest>(iBehavior);
    // The error test comes first because after a failed read there are no pixels and no reader,
    // and ApplyImage uses both.
    const BOOL applied = !request->m_Error.load(std::memory_order_relaxed) && ApplyImage(iTarget, *request);
    DropReader(*request);
    // The description pointed at pixels of the reader just dropped, so it is cleared rather than
    // left dangling.
    request->m_Image = YxImageDesc();
    return Succeed(iBehavior, applied);
}

int ImageLoad(const ZMBehaviorContext &iContext, ZM_CLASSID iClass, const LoaderKind &iKind) {
    ZMBehavior *behavior = iContext.Behavior;
    const ImageTarget target = TargetOf(behavior, iClass);
    if (!target.bitmap)
        return Fail(behavior, ZMBR_PARAMETERERROR);
    const BOOL threaded = ThreadSetting(behavior);
    XString name(InputText(behavior, 0));
    const int slot = InputValue<int>(behavior, 1, 0);
    // Textures need a name that resolves: an empty name, a missing path manager or a failed lookup
    // ends the frame on the failed output. Sprites are resolved later, at the start of a load, and
    // go on with whatever name comes out.
    if (iClass == ZMCID_TEXTURE) {
        ZMPathManager *paths = iContext.Context->GetPathManager();
        if (name.Length() == 0 || !paths || paths->ResolveFileName(name, iKind.pathCategory) != ZMERR_OK) {
            behavior->ActivateInput(kStartInput, FALSE);
            return Fail(behavior);
        }
    }
    const int common = CommonSteps<ImageLoadRequest>(behavior, threaded);
    if (common >= 0)
        return common;
    if (!behavior->IsInputActive(kStartInput))
        return ImageResult(behavior, target);
    behavior->ActivateInput(kStartInput, FALSE);
    // A negative slot is refused before either way of loading. There is no upper limit here, as
    // ApplyImage extends the slot list.
    if (slot < 0)
        return Fail(behavior);
    if (iClass == ZMCID_SPRITE)
        name = Resolve(iContext.Context, name.CStr(), iKind.pathCategory);
    if (!threaded)
        return Succeed(behavior, target.LoadImage(name.CStr(), slot));
    // The slot and name are copied into the record, so later changes to the block's inputs do not
    // affect a load already under way.
    ImageLoadRequest *request = NewRequest<ImageLoadRequest>(behavior);
    request->m_FileName = name;
    request->m_Slot = slot;
    request->m_Target = behavior->GetTarget();
    request->m_Context = iContext.Context;
    request->m_Image = YxImageDesc();
    StartRequest<ImageLoadRequest, ReadImage, kImageExitCode>(behavior, request, iKind);
    return ZMBR_ACTIVATENEXTFRAME;
}

int SpriteLoad(const ZMBehaviorContext &iContext) {
    return ImageLoad(iContext, ZMCID_SPRITE, kSprite);
}

int TextureLoad(const ZMBehaviorContext &iContext) {
    return ImageLoad(iContext, ZMCID_TEXTURE, kTexture);
}

// Declares what the loaders have in common. The two pointer locals must come first, in this order,
// and the caller adds its setting afterwards so that it lands on kThreadSetting.
ZMBehaviorPrototype *LoaderPrototype(const char *iName, const char *iInput,
                                     std::initializer_list<const char *> iOutputs, const char *iThreadLocal) {
    ZMBehaviorPrototype *prototype = NewPrototype(iName, {iInput}, iOutputs);
    prototype->SetBehaviorFlags(kLoaderBehaviorFlags);
    prototype->DeclareLocalParameter(iThreadLocal, GUID_POINTER);
    prototype->DeclareLocalParameter("Loading Info", GUID_POINTER);
    return prototype;
}

} // namespace

// The parameter order matches the indices read in SoundLoad: 0 is the file and 1 the streaming
// flag. The block starts with one input; the second appears only when the thread setting is
// switched on.
ZMERROR CreateSoundLoadProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype =
        LoaderPrototype("Sound Load", "In", {"Out", "Failed"}, "Loading Sound Thread");
    prototype->DeclareInParameter("File", GUID_STRING);
    prototype->DeclareInParameter("Streamed ?", GUID_BOOL);
    prototype->DeclareSetting("Use asynchonized loading", GUID_BOOL, "FALSE");
    prototype->SetFunction(SoundLoad);
    prototype->SetCallbackFunction(LoaderCallback<SoundLoadRequest>, kLoaderCallbackMask);
    *oPrototype = prototype;
    return ZMERR_OK;
}

ZMERROR CreateSpriteLoadProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype =
        LoaderPrototype("Sprite Load", "On", {"Loaded", "Error"}, "Loading sprite Thread");
    prototype->DeclareInParameter("sprite File", GUID_STRING);
    prototype->DeclareInParameter("Slot", GUID_INT, "0");
    prototype->DeclareSetting("Use Thread", GUID_BOOL, "FALSE");
    prototype->SetFunction(SpriteLoad);
    // The callback is instantiated with the same record type that SpriteLoad uses. StopWorker
    // casts the stored pointer to that type, so a mismatch would delete the record as the wrong
    // type.
    prototype->SetCallbackFunction(LoaderCallback<ImageLoadRequest>, kLoaderCallbackMask);
    *oPrototype = prototype;
    return ZMERR_OK;
}

// Differs from the sprite loader in names and block function only; the record type, the callback
// and the parameter order are the same, which lets ImageLoad serve both.
ZMERROR CreateTextureLoadProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype =
        LoaderPrototype("Texture Load", "On", {"Loaded", "Error"}, "Loading Texture Thread");
    prototype->DeclareInParameter("Texture File", GUID_STRING);
    prototype->DeclareInParameter("Slot", GUID_INT, "0");
    prototype->DeclareSetting("Use Thread", GUID_BOOL, "FALSE");
    prototype->SetFunction(TextureLoad);
    prototype->SetCallbackFunction(LoaderCallback<ImageLoadRequest>, kLoaderCallbackMask);
    *oPrototype = prototype;
    return ZMERR_OK;
}

} // namespace Narratives
