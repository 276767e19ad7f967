// The video class's declarations to scripts: methods are thunks that take
// the video in ecx and make the virtual call in C++.

#include "plugins/managers/ZMVideoManager.h"

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMContext.h"
#include "script/manager/ZSLManager.h"

#define ZSL_THUNK __attribute__((thiscall, force_align_arg_pointer))
#define ZSL_CDECL __attribute__((cdecl, force_align_arg_pointer))

namespace {

using Self = ZMVideo;

ZSL_CDECL Self *Cast(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_VIDEO) ? static_cast<Self *>(iObject) : nullptr;
}

ZSL_THUNK XString GetErrorDescrition(Self *s, int e) {
    return s->GetErrorDescrition(e);
}
ZSL_THUNK ZMDWORD GetAuthorFlags(Self *s) {
    return s->GetAuthorFlags();
}
ZSL_THUNK ZMDWORD GetRuntimeFlags(Self *s) {
    return s->GetRuntimeFlags();
}
ZSL_THUNK ZM_VIDEO_STATE GetState(Self *s) {
    return s->GetState();
}
ZSL_THUNK ZM_VIDEO_TYPE GetType(Self *s) {
    return s->GetType();
}
ZSL_THUNK ZMERROR SetType(Self *s, ZM_VIDEO_TYPE t) {
    return s->SetType(t);
}
ZSL_THUNK ZM_VIDEO_DISPLAY GetDisplayMode(Self *s) {
    return s->GetDisplayMode();
}
ZSL_THUNK ZMERROR SetDisplayMode(Self *s, ZM_VIDEO_DISPLAY d) {
    return s->SetDisplayMode(d);
}
ZSL_THUNK ZM_VIDEO_SAVEOPTION GetSaveOptions(Self *s) {
    return s->GetSaveOptions();
}
ZSL_THUNK ZMERROR SetSaveOptions(Self *s, ZM_VIDEO_SAVEOPTION o) {
    return s->SetSaveOptions(o);
}
ZSL_THUNK XString GetFileName(Self *s) {
    return s->GetFileName();
}
ZSL_THUNK XString GetFilePath(Self *s) {
    return s->GetFilePath();
}
ZSL_THUNK ZMERROR SetFileName(Self *s, XString *n) {
    return s->SetFileName(*n);
}
ZSL_THUNK int GetVideoInputID(Self *s) {
    return s->GetVideoInputID();
}
ZSL_THUNK ZMERROR SetVideoInputID(Self *s, int i) {
    return s->SetVideoInputID(i);
}
ZSL_THUNK int GetAudioInputID(Self *s) {
    return s->GetAudioInputID();
}
ZSL_THUNK ZMERROR SetAudioInputID(Self *s, int i) {
    return s->SetAudioInputID(i);
}
ZSL_THUNK XString GetUrl(Self *s) {
    return s->GetUrl();
}
ZSL_THUNK ZMERROR SetUrl(Self *s, XString *u) {
    return s->SetUrl(*u);
}
ZSL_THUNK ZMERROR SetTexture(Self *s, ZMTexture *t) {
    return s->SetTexture(t);
}
ZSL_THUNK ZMTexture *GetTexture(Self *s) {
    return s->GetTexture();
}
ZSL_THUNK const ZMVideoInfo *GetVideoInfo(Self *s) {
    return s->GetVideoInfo();
}
ZSL_THUNK ZMERROR Load(Self *s) {
    return s->Load();
}
ZSL_THUNK ZMERROR Unload(Self *s, BOOL f) {
    return s->Unload(f);
}
ZSL_THUNK ZMERROR Play(Self *s) {
    return s->Play();
}
ZSL_THUNK ZMERROR Pause(Self *s) {
    return s->Pause();
}
ZSL_THUNK ZMERROR Stop(Self *s) {
    return s->Stop();
}
ZSL_THUNK ZMERROR Seek(Self *s, float t, BOOL r) {
    return s->Seek(t, r);
}
ZSL_THUNK ZMERROR CaptureImage(Self *s, ZMTexture *t) {
    return s->CaptureImage(t);
}
ZSL_THUNK YxRect GetDestination(Self *s) {
    return s->GetDestination();
}
ZSL_THUNK ZMERROR SetDestination(Self *s, YxRect *r) {
    return s->SetDestination(*r);
}
ZSL_THUNK void GetLimitTimes(Self *s, float *b, float *e) {
    s->GetLimitTimes(b, e);
}
ZSL_THUNK ZMERROR SetLimitTimes(Self *s, float b, float e) {
    return s->SetLimitTimes(b, e);
}
ZSL_THUNK BOOL GetLoop(Self *s) {
    return s->GetLoop();
}
ZSL_THUNK ZMERROR SetLoop(Self *s, BOOL l) {
    return s->SetLoop(l);
}
ZSL_THUNK float GetSpeed(Self *s) {
    return s->GetSpeed();
}
ZSL_THUNK ZMERROR SetSpeed(Self *s, float v) {
    return s->SetSpeed(v);
}
ZSL_THUNK float GetVolume(Self *s) {
    return s->GetVolume();
}
ZSL_THUNK ZMERROR SetVolume(Self *s, float v) {
    return s->SetVolume(v);
}
ZSL_THUNK float GetBalance(Self *s) {
    return s->GetBalance();
}
ZSL_THUNK ZMERROR SetBalance(Self *s, float v) {
    return s->SetBalance(v);
}
ZSL_THUNK int GetPlayingFrame(Self *s) {
    return s->GetPlayingFrame();
}
ZSL_THUNK float GetPlayingTime(Self *s, BOOL r) {
    return s->GetPlayingTime(r);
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
#name, ZSLFunction(name), result, count, {                                                           \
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
    ZSL_METHOD(Load, "ZMERROR", 0),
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
    scripts->DeclareMethod("ZMVideo", "Cast", TRUE, ZSLFunction(Cast), FALSE, 1, "ZMVideo*", castArguments);
}
