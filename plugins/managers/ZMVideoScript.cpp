// The video class's declarations to scripts: methods are thunks that take
// the video in ecx and make the virtual call in C++.

#include "plugins/managers/ZMVideoManager.h"

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMContext.h"
#include "script/manager/ZSLManager.h"

namespace {

using Self = ZMVideo;

Self *Cast(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_VIDEO) ? static_cast<Self *>(iObject) : nullptr;
}

struct MethodDeclaration {
    const char *name;
    ZSLFunctionPointer function;
    const char *result;
    int argumentCount;
    const char *arguments[2];
};

#define ZSL_METHOD(name, result, count, ...)                                                                 \
    {                                                                                                        \
#name, ZSLMethodThunk < &Self::name, Self>(), result, count, {                                       \
            __VA_ARGS__                                                                                      \
        }                                                                                                    \
    }

const MethodDeclaration kMethods[] = {
    ZSL_METHOD(GetErrorDescrition, "XString", 1, "int iErrorCode"),
    ZSL_METHOD(GetAuthorFlags, "ZMDWORD", 0),
    ZSL_METHOD(GetRuntimeFlags, "ZMDWORD", 0),
    ZSL_METHOD(GetState, "ZM_VIDEO_STATE", 0),
    ZSL_METHOD(GetType, "ZM_VIDEO_TYPE", 0),
    ZSL_METHOD(SetType, "ZMERROR", 1, "ZM_VIDEO_TYPE iType"),
    ZSL_METHOD(GetDisplayMode, "ZM_VIDEO_DISPLAY", 0),
    ZSL_METHOD(SetDisplayMode, "ZMERROR", 1, "ZM_VIDEO_DISPLAY iMode"),
    ZSL_METHOD(GetSaveOptions, "ZM_VIDEO_SAVEOPTION", 0),
    ZSL_METHOD(SetSaveOptions, "ZMERROR", 1, "ZM_VIDEO_SAVEOPTION iOption"),
    ZSL_METHOD(GetFileName, "XString", 0),
    ZSL_METHOD(GetFilePath, "XString", 0),
    ZSL_METHOD(SetFileName, "ZMERROR", 1, "XString& iFileName"),
    ZSL_METHOD(GetVideoInputID, "int", 0),
    ZSL_METHOD(SetVideoInputID, "ZMERROR", 1, "int iID"),
    ZSL_METHOD(GetAudioInputID, "int", 0),
    ZSL_METHOD(SetAudioInputID, "ZMERROR", 1, "int iID"),
    ZSL_METHOD(GetUrl, "XString", 0),
    ZSL_METHOD(SetUrl, "ZMERROR", 1, "XString& iUrl"),
    ZSL_METHOD(SetTexture, "ZMERROR", 1, "ZMTexture* iTexture"),
    ZSL_METHOD(GetTexture, "ZMTexture*", 0),
    ZSL_METHOD(GetVideoInfo, "ZMVideoInfo*", 0),
    // Not the Load of the object's chunk.
    {"Load", ZSLMethodThunk<static_cast<ZMERROR (Self::*)()>(&Self::Load), Self>(), "ZMERROR", 0, {}},
    ZSL_METHOD(Unload, "ZMERROR", 1, "ZMBOOL = FALSE"),
    ZSL_METHOD(Play, "ZMERROR", 0),
    ZSL_METHOD(Pause, "ZMERROR", 0),
    ZSL_METHOD(Stop, "ZMERROR", 0),
    ZSL_METHOD(Seek, "ZMERROR", 2, "float iTime", "ZMBOOL iRelative"),
    ZSL_METHOD(CaptureImage, "ZMERROR", 1, "ZMTexture* iTexture"),
    ZSL_METHOD(GetDestination, "YxRect", 0),
    ZSL_METHOD(SetDestination, "ZMERROR", 1, "YxRect& iRect"),
    ZSL_METHOD(GetLimitTimes, "void", 2, "float* oStart", "float* oStop"),
    ZSL_METHOD(SetLimitTimes, "ZMERROR", 2, "float iStart", "float iStop"),
    ZSL_METHOD(GetLoop, "ZMBOOL", 0),
    ZSL_METHOD(SetLoop, "ZMERROR", 1, "ZMBOOL iLoop"),
    ZSL_METHOD(GetSpeed, "float", 0),
    ZSL_METHOD(SetSpeed, "ZMERROR", 1, "float iSpeed"),
    ZSL_METHOD(GetVolume, "float", 0),
    ZSL_METHOD(SetVolume, "ZMERROR", 1, "float iVolume"),
    ZSL_METHOD(GetBalance, "float", 0),
    ZSL_METHOD(SetBalance, "ZMERROR", 1, "float iBalance"),
    ZSL_METHOD(GetPlayingFrame, "int", 0),
    ZSL_METHOD(GetPlayingTime, "float", 1, "ZMBOOL iRelative"),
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
    auto *scripts = static_cast<ZSLManager *>(m_Context->GetManagerByGuid(ZSL_MANAGER_GUID));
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
    for (const MethodDeclaration &method : kMethods)
        scripts->DeclareMethod("ZMVideo", method.name, FALSE, method.function, TRUE, method.argumentCount,
                               method.result, method.arguments);
    const char *const castArguments[] = {"ZMObject*"};
    scripts->DeclareMethod("ZMVideo", "Cast", TRUE, ZSLGlobalThunk<&Cast>(), FALSE, 1, "ZMVideo*",
                           castArguments);
}
