// The video parameter operations: each reads one property of the video its
// first operand holds. A missing video leaves the result as it was.

#include "blocks/video/VideoBlocks_internal.h"

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMContext.h"
#include "plugins/managers/ZMVideoManager.h"
#include "plugins/paramops/ZMOperationGuids.h"
#include "plugins/paramops/ZMParamOpContract.h"
#include "render/engine/ZMTexture.h"

#include <cstring>

namespace Video {

namespace {

// The operand holds an object ID, not a pointer. Without a context, or with ID 0, no lookup is
// made, and an object of another class gives null, so the caller has just one case to test.
ZMVideo *OperandVideo(ZMContext *iContext, ZMParameterIn *iOperand) {
    const ZM_ID id = ZMParamOp::ReadOperand<ZM_ID>(iOperand);
    ZMObject *object = iContext && id ? iContext->GetObject(id) : nullptr;
    return ZMIsChildClassOf(object, ZMCID_VIDEO) ? static_cast<ZMVideo *>(object) : nullptr;
}

// For values of fixed size; strings go through WriteText, as their length varies.
template <class T> void Write(ZMParameterOut *iResult, const T &iValue) {
    ZMParamOp::WriteResult(iResult, iValue);
}

// The extra 1 stores the terminating zero with the text, so an empty string is written as one
// byte.
void WriteText(ZMParameterOut *iResult, const XString &iText) {
    iResult->SetValue(iText.CStr(), iText.Length() + 1);
}

// Reduces any nonzero value to 1. Callers pass the result of masking runtime flags, so a masked
// value of 4, for example, is stored as 1 and compares equal to TRUE.
void WriteFlag(ZMParameterOut *iResult, BOOL iSet) {
    Write(iResult, BOOL(iSet != 0));
}

// One reading: what it writes of the video.
typedef void (*Reading)(ZMVideo *iVideo, ZMParameterOut *iResult);

// Makes one function of the engine's operation signature for each reading. The reading is a
// template argument because that signature has no room for extra data. The second operand is
// unused, matching the GUID_NONE it is registered with.
template <Reading R>
void Operation(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iVideo, ZMParameterIn *) {
    if (ZMVideo *video = OperandVideo(iContext, iVideo))
        R(video, iResult);
}

// A row couples the operation's GUID with the type of its result. The reading must write a value
// of exactly that type, since nothing here converts it.
struct VideoOperation {
    ZMGUID guid;
    const char *name;
    ZMGUID result;
    ZMParameterOperationFunction function;
    // FALSE for the types that other objects' operations share.
    BOOL own;
};

// Asks for one bound and passes null for the other. The variable starts at 0, so the result is
// defined even if the call writes nothing.
float LimitStart(ZMVideo *iVideo) {
    float start = 0;
    iVideo->GetLimitTimes(&start, nullptr);
    return start;
}

float LimitStop(ZMVideo *iVideo) {
    float stop = 0;
    iVideo->GetLimitTimes(nullptr, &stop);
    return stop;
}

// Object results travel as IDs, just as OperandVideo reads its operand. A video without a texture
// gives 0, which overwrites an earlier result, whereas a missing video leaves it in place.
ZM_ID TextureID(ZMVideo *iVideo) {
    ZMTexture *texture = iVideo->GetTexture();
    return texture ? texture->GetID() : 0;
}

// The first eighteen rows are operations this module introduces, the last six belong to types it
// shares. Enumerations are widened to ZMDWORD before writing, so the stored size does not depend
// on the enum. Progression and Current Time use the same call and differ only in its argument,
// TRUE for the percentage and FALSE for the time.
const VideoOperation kOperations[] = {
    {ZMGUID(0x63d02905, 0x5ef14c19), "Get Input Type", ZM_VIDEOINPUTTYPE_GUID,
     Operation<[](ZMVideo *v, ZMParameterOut *r) { Write(r, ZMDWORD(v->GetType())); }>, TRUE},
    {ZMGUID(0x07fe4240, 0x41f75e33), "Get Filename", GUID_STRING,
     Operation<[](ZMVideo *v, ZMParameterOut *r) { WriteText(r, v->GetFileName()); }>, TRUE},
    {ZMGUID(0x08ce0d74, 0x609376c1), "Get Url", GUID_STRING,
     Operation<[](ZMVideo *v, ZMParameterOut *r) { WriteText(r, v->GetUrl()); }>, TRUE},
    {ZMGUID(0x7b174d09, 0x2f82030b), "Get Video ID", ZM_VIDEOCAPTUREID_GUID,
     Operation<[](ZMVideo *v, ZMParameterOut *r) { Write(r, v->GetVideoInputID()); }>, TRUE},
    {ZMGUID(0x7bac2d14, 0x453e096e), "Get Audio ID", ZM_AUDIOCAPTUREID_GUID,
     Operation<[](ZMVideo *v, ZMParameterOut *r) { Write(r, v->GetAudioInputID()); }>, TRUE},
    {ZMGUID(0x00e82d7b, 0x582c04a0), "Get Output Type", ZM_VIDEOOUTPUTTYPE_GUID,
     Operation<[](ZMVideo *v, ZMParameterOut *r) { Write(r, ZMDWORD(v->GetDisplayMode())); }>, TRUE},
    {ZMGUID(0x43c321a6, 0x49dd367a), "Get Destination", GUID_RECT,
     Operation<[](ZMVideo *v, ZMParameterOut *r) { Write(r, v->GetDestination()); }>, TRUE},
    {ZMGUID(0x66b803c6, 0x0366129e), "Get Progression", GUID_PERCENTAGE,
     Operation<[](ZMVideo *v, ZMParameterOut *r) { Write(r, v->GetPlayingTime(TRUE)); }>, TRUE},
    {ZMGUID(0x7bac3b94, 0x224e28ea), "Get Current Time", GUID_TIME,
     Operation<[](ZMVideo *v, ZMParameterOut *r) { Write(r, v->GetPlayingTime(FALSE)); }>, TRUE},
    {ZMGUID(0x33cb15bd, 0x62016afe), "Get Start Time", GUID_TIME,
     Operation<[](ZMVideo *v, ZMParameterOut *r) { Write(r, LimitStart(v)); }>, TRUE},
    {ZMGUID(0x29a47517, 0x28a97ffc), "Get Stop Time", GUID_TIME,
     Operation<[](ZMVideo *v, ZMParameterOut *r) { Write(r, LimitStop(v)); }>, TRUE},
    {ZMGUID(0x24db5471, 0x2c2928ca), "Get Speed", GUID_FLOAT,
     Operation<[](ZMVideo *v, ZMParameterOut *r) { Write(r, v->GetSpeed()); }>, TRUE},
    {ZMGUID(0x447c6877, 0x0f0c1113), "Is Audio Enabled", GUID_BOOL,
     Operation<[](ZMVideo *v, ZMParameterOut *r) { WriteFlag(r, v->IsAudioEnabled()); }>, TRUE},
    {ZMGUID(0x0b5005f1, 0x4274258e), "Get State", ZM_VIDEOSTATE_GUID,
     Operation<[](ZMVideo *v, ZMParameterOut *r) { Write(r, ZMDWORD(v->GetState())); }>, TRUE},
    {ZMGUID(0x610c6d25, 0x61765d14), "Has Sound", GUID_BOOL,
     Operation<[](ZMVideo *v, ZMParameterOut *r) { WriteFlag(r, v->GetRuntimeFlags() & ZM_VIDEO_HASSOUND); }>,
     TRUE},
    {ZMGUID(0x0f1e545f, 0x30f770cb), "Support Seeking", GUID_BOOL,
     Operation<[](ZMVideo *v, ZMParameterOut *r) { WriteFlag(r, v->GetRuntimeFlags() & ZM_VIDEO_CANSEEK); }>,
     TRUE},
    {ZMGUID(0x666e300d, 0x2db81113), "Support Speed Change", GUID_BOOL,
     Operation<[](ZMVideo *v, ZMParameterOut *r) { WriteFlag(r, v->GetRuntimeFlags() & ZM_VIDEO_CANSPEED); }>,
     TRUE},
    {ZMGUID(0x4ad45673, 0x0a875f3f), "Support Negative Speed", GUID_BOOL,
     Operation<[](ZMVideo *v, ZMParameterOut *r) {
         WriteFlag(r, v->GetRuntimeFlags() & ZM_VIDEO_CANSPEEDBACK);
     }>,
     TRUE},
    {ZM_OP_GETTEXTURE, "Get Texture", GUID_TEXTURE,
     Operation<[](ZMVideo *v, ZMParameterOut *r) { Write(r, TextureID(v)); }>, FALSE},
    {ZM_OP_ISLOOPING, "Is Looping", GUID_BOOL,
     Operation<[](ZMVideo *v, ZMParameterOut *r) { WriteFlag(r, v->GetLoop()); }>, FALSE},
    {ZM_OP_GETGAIN, "Get Gain", GUID_FLOAT,
     Operation<[](ZMVideo *v, ZMParameterOut *r) { Write(r, v->GetVolume()); }>, FALSE},
    {ZM_OP_GETPAN, "Get Pan", GUID_FLOAT,
     Operation<[](ZMVideo *v, ZMParameterOut *r) { Write(r, v->GetBalance()); }>, FALSE},
    {ZM_OP_GETSIZE, "Get Size", GUID_2DVECTOR, Operation<[](ZMVideo *v, ZMParameterOut *r) {
         // The dimensions are converted because the vector holds floats: a 640 by 480 video gives
         // (640, 480).
         const ZMVideoInfo *info = v->GetVideoInfo();
         Write(r, Yx2DVector(float(info->m_Width), float(info->m_Height)));
     }>,
     FALSE},
    {ZM_OP_GETLENGTH, "Get Length", GUID_TIME,
     Operation<[](ZMVideo *v, ZMParameterOut *r) { Write(r, v->GetVideoInfo()->m_Duration); }>, FALSE},
};

} // namespace

// The type is registered before its function, because the function is attached to the operation by
// the same GUID. Each operation takes a video on the left and nothing on the right. Rows that are
// not the module's own are registered in the same way.
void RegisterOperations(ZMParameterManager *iTypes) {
    for (const VideoOperation &operation : kOperations) {
        iTypes->RegisterOperationType(operation.guid, operation.name);
        iTypes->RegisterOperationFunction(operation.guid, operation.result, GUID_VIDEO, GUID_NONE,
                                          operation.function);
    }
}

// Must walk the same table as RegisterOperations, so that what was introduced there is found again
// by GUID.
void UnregisterOperations(ZMParameterManager *iTypes) {
    for (const VideoOperation &operation : kOperations)
        if (operation.own)
            iTypes->UnregisterOperationType(operation.guid);
}

} // namespace Video
