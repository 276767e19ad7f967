// Videos: state chunks, copies and memory occupation.

#include "plugins/managers/ZMVideo.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMFileLink.h"
#include "engine/persistence/ZMStateChunk.h"
#include "plugins/managers/ZMVideoManager.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"

namespace {

constexpr DWORD kChunkSettings = 0x1000;
constexpr DWORD kChunkFile = 0x2000;
constexpr DWORD kChunkLive = 0x4000;
constexpr DWORD kChunkStream = 0x8000;
constexpr DWORD kChunkTexture = 0x10000;
constexpr DWORD kChunkDestination = 0x20000;
constexpr int kSettingsVersion = 1;
constexpr int kBitmapPaths = 0;
// Names, URLs and device names read from a file are cut to this length.
constexpr XWORD kMaxTextLength = 1024;

} // namespace

XString ZMVideo::DeviceName(BOOL iAudio, int iID) {
    XString name;
    ZMVideoEngine *engine = Engine();
    const int result = !engine  ? -1
                       : iAudio ? engine->GetAudioDeviceName(iID, name)
                                : engine->GetVideoDeviceName(iID, name);
    return result == 0 ? name : XString("0");
}

int ZMVideo::DeviceIndex(BOOL iAudio, const XString &iName) {
    ZMVideoEngine *engine = Engine();
    if (!engine)
        return 0;
    const int index =
        iAudio ? engine->GetAudioDeviceIndex(iName.CStr()) : engine->GetVideoDeviceIndex(iName.CStr());
    return index < 0 ? 0 : index;
}

XString ZMVideo::ReadText(ZMStateChunk *iChunk) {
    XString text = iChunk->ReadString();
    if (text.Length() > kMaxTextLength)
        text.Crop(0, kMaxTextLength);
    return text;
}

ZMStateChunk *ZMVideo::Save(ZMFile *iFile, ZMDWORD iFlags) {
    YxMutexLock lock(m_Lock);
    ZMStateChunk *chunk = ZMExtendStateChunk(ZMCID_VIDEO, ZMBeObject::Save(iFile, iFlags), iFile);
    if (!chunk)
        return nullptr;
    const ZM_VIDEO_TYPE type = GetType();
    if (iFile && type == ZM_VIDEO_FILE) {
        int option = GetSaveOptions();
        if (option == ZM_VIDEOSAVE_GLOBAL && m_Manager)
            option = m_Manager->GetGlobalSaveOptions();
        if (option == ZM_VIDEOSAVE_INTERNAL)
            ZMFileIncludeFile(iFile, m_FileName.CStr(), kBitmapPaths);
    }
    chunk->WriteIdentifier(kChunkSettings);
    chunk->WriteInt(kSettingsVersion);
    chunk->WriteInt(m_VideoPriority);
    chunk->WriteDword(m_AuthorFlags);
    chunk->WriteFloat(m_LimitStart);
    chunk->WriteFloat(m_LimitStop);
    chunk->WriteFloat(m_Balance);
    chunk->WriteFloat(m_Volume);
    chunk->WriteFloat(m_Speed);
    chunk->WriteDword(m_Color.GetRGBA());
    if (type == ZM_VIDEO_FILE) {
        chunk->WriteIdentifier(kChunkFile);
        chunk->WriteString(GetFileName().CStr());
    } else if (type == ZM_VIDEO_LIVE) {
        chunk->WriteIdentifier(kChunkLive);
        chunk->WriteString(DeviceName(FALSE, m_VideoInputID).CStr());
        chunk->WriteString(DeviceName(TRUE, m_AudioInputID).CStr());
    } else if (type == ZM_VIDEO_STREAM) {
        chunk->WriteIdentifier(kChunkStream);
        chunk->WriteString(m_Url.CStr());
    }
    const ZM_VIDEO_DISPLAY display = GetDisplayMode();
    if (display == ZM_VIDEO_TEXTURE) {
        chunk->WriteIdentifier(kChunkTexture);
        chunk->WriteObject(Texture());
    } else if (display == ZM_VIDEO_SCREEN) {
        chunk->WriteIdentifier(kChunkDestination);
        for (float side : {m_Destination.left, m_Destination.top, m_Destination.right, m_Destination.bottom})
            chunk->WriteFloat(side);
    }
    if (GetClassID() == ZMCID_VIDEO)
        chunk->CloseChunk();
    return chunk;
}

ZMERROR ZMVideo::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    YxMutexLock lock(m_Lock);
    if (ZMERROR result = ZMBeObject::Load(iChunk, iFile))
        return result;
    if (iChunk->SeekIdentifier(kChunkSettings)) {
        iChunk->ReadInt();
        m_VideoPriority = iChunk->ReadInt();
        m_AuthorFlags = iChunk->ReadDword();
        m_LimitStart = iChunk->ReadFloat();
        m_LimitStop = iChunk->ReadFloat();
        m_Balance = iChunk->ReadFloat();
        m_Volume = iChunk->ReadFloat();
        m_Speed = iChunk->ReadFloat();
        m_Color = YxColor(iChunk->ReadDword());
    }
    LoadSource(iChunk);
    if (iChunk->SeekIdentifier(kChunkTexture)) {
        // The reference comes from the file: only a texture is taken.
        ZMObject *texture = iChunk->ReadObject(m_Context);
        m_TextureID = ZMIsChildClassOf(texture, ZMCID_TEXTURE) ? texture->GetID() : 0;
    } else if (iChunk->SeekIdentifier(kChunkDestination)) {
        m_Destination.left = iChunk->ReadFloat();
        m_Destination.top = iChunk->ReadFloat();
        m_Destination.right = iChunk->ReadFloat();
        m_Destination.bottom = iChunk->ReadFloat();
    }
    return ZMERR_OK;
}

void ZMVideo::LoadSource(ZMStateChunk *iChunk) {
    if (iChunk->SeekIdentifier(kChunkFile)) {
        m_FileName = ReadText(iChunk);
    } else if (iChunk->SeekIdentifier(kChunkLive)) {
        const XString video = ReadText(iChunk);
        const XString audio = ReadText(iChunk);
        m_VideoInputID = DeviceIndex(FALSE, video);
        m_AudioInputID = DeviceIndex(TRUE, audio);
    } else if (iChunk->SeekIdentifier(kChunkStream)) {
        m_Url = ReadText(iChunk);
    }
}

int ZMVideo::GetMemoryOccupation() {
    YxMutexLock lock(m_Lock);
    int size = ZMBeObject::GetMemoryOccupation() + int(sizeof(ZMVideo) - sizeof(ZMBeObject));
    size += m_FileName.Capacity() + m_Url.Capacity();
    for (const XArray<Callback> &list : m_Callbacks)
        size += list.Size() * int(sizeof(Callback));
    return size;
}

ZMERROR ZMVideo::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    if (ZMERROR result = ZMBeObject::CopyFrom(iSource, iContext))
        return result;
    if (!ZMIsChildClassOf(iSource, ZMCID_VIDEO))
        return ZMERR_INVALIDPARAMETER;
    ZMVideo *source = static_cast<ZMVideo *>(iSource);
    YxMutexLock lock(m_Lock);
    YxMutexLock sourceLock(source->m_Lock);
    m_AuthorFlags = source->m_AuthorFlags;
    m_Speed = source->m_Speed;
    m_Volume = source->m_Volume;
    m_Balance = source->m_Balance;
    m_VideoPriority = source->m_VideoPriority;
    m_Color = source->m_Color;
    m_LimitStart = source->m_LimitStart;
    m_LimitStop = source->m_LimitStop;
    if (source->m_Info.m_IsValid)
        m_Info = source->m_Info;
    switch (source->GetType()) {
    case ZM_VIDEO_FILE:
        m_FileName = source->GetFileName();
        break;
    case ZM_VIDEO_LIVE:
        m_VideoInputID = source->m_VideoInputID;
        m_AudioInputID = source->m_AudioInputID;
        break;
    case ZM_VIDEO_STREAM:
        m_Url = source->m_Url;
        break;
    }
    if (source->TextureDisplay())
        m_TextureID = source->m_TextureID;
    else
        m_Destination = source->m_Destination;
    return ZMERR_OK;
}
