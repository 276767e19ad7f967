// The video class's declarations to scripts: methods are thunks that take
// the video in ecx and make the virtual call in C++.

#include "plugins/managers/ZMVideoManager.h"

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMContext.h"
#include "script/manager/ZSLDeclarationRows.h"

namespace {

using Self = ZMVideo;

Self *Cast(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_VIDEO) ? static_cast<Self *>(iObject) : nullptr;
}

const ZSLBinding kMethods[] = {
    ZSLMethod<&Self::GetErrorDescrition, Self>("GetErrorDescrition", "XString", "int iErrorCode"),
    ZSLMethod<&Self::GetAuthorFlags, Self>("GetAuthorFlags", "ZMDWORD"),
    ZSLMethod<&Self::GetRuntimeFlags, Self>("GetRuntimeFlags", "ZMDWORD"),
    ZSLMethod<&Self::GetState, Self>("GetState", "ZM_VIDEO_STATE"),
    ZSLMethod<&Self::GetType, Self>("GetType", "ZM_VIDEO_TYPE"),
    ZSLMethod<&Self::SetType, Self>("SetType", "ZMERROR", "ZM_VIDEO_TYPE iType"),
    ZSLMethod<&Self::GetDisplayMode, Self>("GetDisplayMode", "ZM_VIDEO_DISPLAY"),
    ZSLMethod<&Self::SetDisplayMode, Self>("SetDisplayMode", "ZMERROR", "ZM_VIDEO_DISPLAY iMode"),
    ZSLMethod<&Self::GetSaveOptions, Self>("GetSaveOptions", "ZM_VIDEO_SAVEOPTION"),
    ZSLMethod<&Self::SetSaveOptions, Self>("SetSaveOptions", "ZMERROR", "ZM_VIDEO_SAVEOPTION iOption"),
    ZSLMethod<&Self::GetFileName, Self>("GetFileName", "XString"),
    ZSLMethod<&Self::GetFilePath, Self>("GetFilePath", "XString"),
    ZSLMethod<&Self::SetFileName, Self>("SetFileName", "ZMERROR", "XString& iFileName"),
    ZSLMethod<&Self::GetVideoInputID, Self>("GetVideoInputID", "int"),
    ZSLMethod<&Self::SetVideoInputID, Self>("SetVideoInputID", "ZMERROR", "int iID"),
    ZSLMethod<&Self::GetAudioInputID, Self>("GetAudioInputID", "int"),
    ZSLMethod<&Self::SetAudioInputID, Self>("SetAudioInputID", "ZMERROR", "int iID"),
    ZSLMethod<&Self::GetUrl, Self>("GetUrl", "XString"),
    ZSLMethod<&Self::SetUrl, Self>("SetUrl", "ZMERROR", "XString& iUrl"),
    ZSLMethod<&Self::SetTexture, Self>("SetTexture", "ZMERROR", "ZMTexture* iTexture"),
    ZSLMethod<&Self::GetTexture, Self>("GetTexture", "ZMTexture*"),
    ZSLMethod<&Self::GetVideoInfo, Self>("GetVideoInfo", "ZMVideoInfo*"),
    // Not the Load of the object's chunk.
    ZSLMethod<ZSLMethodOf<ZMERROR(), Self>(&Self::Load), Self>("Load", "ZMERROR"),
    ZSLMethod<&Self::Unload, Self>("Unload", "ZMERROR", "ZMBOOL = FALSE"),
    ZSLMethod<&Self::Play, Self>("Play", "ZMERROR"),
    ZSLMethod<&Self::Pause, Self>("Pause", "ZMERROR"),
    ZSLMethod<&Self::Stop, Self>("Stop", "ZMERROR"),
    ZSLMethod<&Self::Seek, Self>("Seek", "ZMERROR", "float iTime", "ZMBOOL iRelative"),
    ZSLMethod<&Self::CaptureImage, Self>("CaptureImage", "ZMERROR", "ZMTexture* iTexture"),
    ZSLMethod<&Self::GetDestination, Self>("GetDestination", "YxRect"),
    ZSLMethod<&Self::SetDestination, Self>("SetDestination", "ZMERROR", "YxRect& iRect"),
    ZSLMethod<&Self::GetLimitTimes, Self>("GetLimitTimes", "void", "float* oStart", "float* oStop"),
    ZSLMethod<&Self::SetLimitTimes, Self>("SetLimitTimes", "ZMERROR", "float iStart", "float iStop"),
    ZSLMethod<&Self::GetLoop, Self>("GetLoop", "ZMBOOL"),
    ZSLMethod<&Self::SetLoop, Self>("SetLoop", "ZMERROR", "ZMBOOL iLoop"),
    ZSLMethod<&Self::GetSpeed, Self>("GetSpeed", "float"),
    ZSLMethod<&Self::SetSpeed, Self>("SetSpeed", "ZMERROR", "float iSpeed"),
    ZSLMethod<&Self::GetVolume, Self>("GetVolume", "float"),
    ZSLMethod<&Self::SetVolume, Self>("SetVolume", "ZMERROR", "float iVolume"),
    ZSLMethod<&Self::GetBalance, Self>("GetBalance", "float"),
    ZSLMethod<&Self::SetBalance, Self>("SetBalance", "ZMERROR", "float iBalance"),
    ZSLMethod<&Self::GetPlayingFrame, Self>("GetPlayingFrame", "int"),
    ZSLMethod<&Self::GetPlayingTime, Self>("GetPlayingTime", "float", "ZMBOOL iRelative"),
};

struct MemberDeclaration {
    const char *declaration;
    int offset;
};

struct EnumValue {
    const char *name;
    int value;
};

struct EnumDeclaration {
    const char *name;
    EnumValue values[6];
    int count;
};

const EnumDeclaration kEnums[] = {
    {"ZM_VIDEO_TYPE",
     {{"ZM_VIDEO_FILE", ZM_VIDEO_FILE},
      {"ZM_VIDEO_LIVE", ZM_VIDEO_LIVE},
      {"ZM_VIDEO_STREAM", ZM_VIDEO_STREAM}},
     3},
    {"ZM_VIDEO_DISPLAY", {{"ZM_VIDEO_TEXTURE", ZM_VIDEO_TEXTURE}, {"ZM_VIDEO_SCREEN", ZM_VIDEO_SCREEN}}, 2},
    {"ZM_VIDEO_SAVEOPTION",
     {{"ZM_VIDEOSAVE_GLOBAL", ZM_VIDEOSAVE_GLOBAL},
      {"ZM_VIDEOSAVE_INTERNAL", ZM_VIDEOSAVE_INTERNAL},
      {"ZM_VIDEOSAVE_EXTERNAL", ZM_VIDEOSAVE_EXTERNAL}},
     3},
    {"ZM_VIDEO_STATE",
     {{"ZM_VIDEO_INVALID", ZM_VIDEO_INVALID},
      {"ZM_VIDEO_LOADING", ZM_VIDEO_LOADING},
      {"ZM_VIDEO_UNLOADING", ZM_VIDEO_UNLOADING},
      {"ZM_VIDEO_PAUSED", ZM_VIDEO_PAUSED},
      {"ZM_VIDEO_PLAYING", ZM_VIDEO_PLAYING},
      {"ZM_VIDEO_STOPPED", ZM_VIDEO_STOPPED}},
     6},
    {"ZM_VIDEO_AUTHOR_FLAGS",
     {{"ZM_VIDEO_TEXNONPOW2", ZM_VIDEO_TEXNONPOW2}, {"ZM_VIDEO_TEXAUTOFORMAT", ZM_VIDEO_TEXAUTOFORMAT}},
     2},
    {"ZM_VIDEO_RUNTIME_FLAGS",
     {{"ZM_VIDEO_FINISHED", ZM_VIDEO_FINISHED},
      {"ZM_VIDEO_CANSEEK", ZM_VIDEO_CANSEEK},
      {"ZM_VIDEO_CANSPEED", ZM_VIDEO_CANSPEED},
      {"ZM_VIDEO_CANSPEEDBACK", ZM_VIDEO_CANSPEEDBACK},
      {"ZM_VIDEO_CANLOOP", ZM_VIDEO_CANLOOP}},
     5},
};

// The video type's index among the types scripts name by number.
constexpr int kVideoGuidIndex = 95;
constexpr ZMDWORD kVideoClassFlags = 0x1000002;
constexpr ZMDWORD kStructureFlags = 2;

} // namespace

void ZMVideoManager::DeclareToScripts() {
    ZSLManager *scripts = ZSLFindManager(m_Context);
    if (!scripts)
        return;
    scripts->DeclareClass("ZMVideo", int(sizeof(ZMVideo)), "ZMBeObject", kVideoClassFlags);
    scripts->BindParameterType(GUID_VIDEO, "Video");
    scripts->DeclareClass("ZMVideoInfo", int(sizeof(ZMVideoInfo)), nullptr, kStructureFlags);
    // The record holds texts, so offsetof does not apply: positions are taken from a record.
    const ZMVideoInfo probe;
    auto at = [&probe](const void *iMember) {
        return int(static_cast<const char *>(iMember) - reinterpret_cast<const char *>(&probe));
    };
    const MemberDeclaration members[] = {
        {"float m_Duration", at(&probe.m_Duration)},
        {"int m_Width", at(&probe.m_Width)},
        {"int m_Height", at(&probe.m_Height)},
        {"ZMBOOL m_IsInterlaced", at(&probe.m_IsInterlaced)},
        {"float m_ImagePerSec", at(&probe.m_ImagePerSec)},
        {"int m_AudioChannel", at(&probe.m_AudioChannel)},
        {"int m_SamplingRate", at(&probe.m_SamplingRate)},
        {"int m_SamplingSize", at(&probe.m_SamplingSize)},
        {"ZMBOOL m_IsValid", at(&probe.m_IsValid)},
    };
    for (const MemberDeclaration &member : members)
        scripts->DeclareMember("ZMVideoInfo", member.declaration, member.offset);
    scripts->DeclareEnumValue("PGUID", "GUID_VIDEO", kVideoGuidIndex);
    scripts->DeclareEnumValue("ZM_CLASSID", "ZMCID_VIDEO", ZMCID_VIDEO);
    for (const EnumDeclaration &declaration : kEnums) {
        scripts->DeclareEnum(declaration.name);
        for (int i = 0; i < declaration.count; ++i)
            scripts->DeclareEnumValue(declaration.name, declaration.values[i].name,
                                      declaration.values[i].value);
    }
    ZSLDeclareMethods(*scripts, "ZMVideo", kMethods);
    const char *const castArguments[] = {"ZMObject*"};
    scripts->DeclareMethod("ZMVideo", "Cast", TRUE, ZSLGlobalThunk<&Cast>(), FALSE, 1, "ZMVideo*",
                           castArguments);
}
