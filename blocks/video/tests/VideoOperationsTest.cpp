/*
 * Puts known values into a video, runs the parameter operations on it and compares the raw bytes
 * of the results. Each operation is found by name, then run on the video, on no object and on an
 * object of another class; the last two must leave the result as it was. Read builds the
 * parameters and calls the function, while Bytes and Text make the expected bytes in the same
 * form.
 */
#include "VideoBlocksFixture.h"

#include "engine/behavior/parameters/ZMParameterOperation.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "plugins/paramops/ZMOperationGuids.h"

#include <cstring>
#include <functional>

namespace {

class VideoOperationsTest : public VideoBlocksFixture {
protected:
    // Runs the operation's function on an operand fed with the object; the
    // result's bytes (the result starts as iInitial).
    std::vector<BYTE> Read(ZMGUID iOperation, ZMGUID iResult, ZMObject *iObject,
                           const std::vector<BYTE> &iInitial) {
        ZMParameterOperationFunction function =
            Types()->GetOperationFunction(iOperation, iResult, GUID_VIDEO, GUID_NONE);
        // ASSERT_NE would not compile in a function that returns a value, hence the check and the
        // return by hand.
        EXPECT_NE(function, nullptr);
        if (!function)
            return {};
        ZMParameterOut *result = Context().CreateParameterOut("Result", iResult);
        result->SetValue(iInitial.data(), int(iInitial.size()));
        ZMParameterIn *operand = Context().CreateParameterIn("Video", GUID_VIDEO);
        ZMParameterLocal *source = Context().CreateParameterLocal("Source", GUID_VIDEO);
        // The parameter carries the object as its ID, with 0 for none.
        ZM_ID id = iObject ? iObject->GetID() : 0;
        source->SetValue(&id, sizeof(id));
        operand->SetDirectSource(source);
        function(&Context(), result, operand, nullptr);
        // The size is taken after the call, as a text result has the length of what was written.
        const BYTE *data = static_cast<const BYTE *>(result->GetWriteDataPtr());
        return std::vector<BYTE>(data, data + result->GetDataSize());
    }
};

// The type counts as much as the value: a time of 4 must be written 4.0f, since an int 4 has other
// bytes.
template <class T> std::vector<BYTE> Bytes(const T &iValue) {
    const BYTE *data = reinterpret_cast<const BYTE *>(&iValue);
    return std::vector<BYTE>(data, data + sizeof(T));
}

// The ending zero is kept, so empty text is one byte, not none.
std::vector<BYTE> Text(const char *iText) {
    return std::vector<BYTE>(iText, iText + std::strlen(iText) + 1);
}

TEST_F(VideoOperationsTest, EachOperationReadsItsField) {
    ZMTestVideoTexture *texture = ZMTestVideoTexture::Create(&Context(), 2, 2);
    m_Engine->info.m_IsValid = TRUE;
    m_Engine->info.m_Duration = 8;
    m_Engine->info.m_Width = 320;
    m_Engine->info.m_Height = 240;
    m_Video->SetType(ZM_VIDEO_STREAM);
    m_Video->SetUrl(XString("rtsp://host/live"));
    m_Video->SetDisplayMode(ZM_VIDEO_TEXTURE);
    m_Video->SetTexture(texture);
    m_Video->SetSpeed(2);
    m_Video->SetVolume(0.5f);
    m_Video->SetBalance(-1);
    m_Video->SetLoop(TRUE);
    m_Video->GetVideoInfo();
    m_Video->SetLimitTimes(2, 6);
    m_Video->SetState(ZM_VIDEO_PLAYING);
    // Sound and negative speed are switched on here, while seeking and speed change are expected
    // to be off, so an operation that mixes up the two pairs gives a wrong answer.
    m_Video->ModifyRuntimeFlags(ZM_VIDEO_HASSOUND | ZM_VIDEO_CANSPEEDBACK, 0);
    // The time 4 is half of the length 8 and also halfway between the limits 2 and 6, which gives
    // the expected progression of 0.5.
    m_Engine->times[0] = 4;
    m_Video->UpdatePlayingTimes();
    // Typed as BOOL so that Bytes gives the width of BOOL, not of bool.
    const BOOL yes = TRUE, no = FALSE;
    const struct {
        const char *name;
        ZMGUID result;
        std::vector<BYTE> value;
    } cases[] = {
        {"Get Input Type", ZM_VIDEOINPUTTYPE_GUID, Bytes(ZMDWORD(ZM_VIDEO_STREAM))},
        {"Get Filename", GUID_STRING, Text("")},
        {"Get Url", GUID_STRING, Text("rtsp://host/live")},
        {"Get Video ID", ZM_VIDEOCAPTUREID_GUID, Bytes(0)},
        {"Get Audio ID", ZM_AUDIOCAPTUREID_GUID, Bytes(0)},
        {"Get Output Type", ZM_VIDEOOUTPUTTYPE_GUID, Bytes(ZMDWORD(ZM_VIDEO_TEXTURE))},
        {"Get Destination", GUID_RECT, Bytes(YxRect())},
        {"Get Progression", GUID_PERCENTAGE, Bytes(0.5f)},
        {"Get Current Time", GUID_TIME, Bytes(4.0f)},
        {"Get Start Time", GUID_TIME, Bytes(2.0f)},
        {"Get Stop Time", GUID_TIME, Bytes(6.0f)},
        {"Get Speed", GUID_FLOAT, Bytes(2.0f)},
        {"Is Audio Enabled", GUID_BOOL, Bytes(yes)},
        {"Get State", ZM_VIDEOSTATE_GUID, Bytes(ZMDWORD(ZM_VIDEO_PLAYING))},
        {"Has Sound", GUID_BOOL, Bytes(yes)},
        {"Support Seeking", GUID_BOOL, Bytes(no)},
        {"Support Speed Change", GUID_BOOL, Bytes(no)},
        {"Support Negative Speed", GUID_BOOL, Bytes(yes)},
        {"Get Texture", GUID_TEXTURE, Bytes(texture->GetID())},
        {"Is Looping", GUID_BOOL, Bytes(yes)},
        {"Get Gain", GUID_FLOAT, Bytes(0.5f)},
        {"Get Pan", GUID_FLOAT, Bytes(-1.0f)},
        {"Get Size", GUID_2DVECTOR, Bytes(Yx2DVector(320, 240))},
        {"Get Length", GUID_TIME, Bytes(8.0f)},
    };
    ZMObject *notAVideo = Context().CreateObject(ZMCID_BEOBJECT, "Other");
    for (const auto &c : cases) {
        const ZMGUID operation = Types()->OperationNameToGuid(c.name);
        ASSERT_FALSE(operation.IsNull()) << c.name;
        // The fill has the size of the expected value but differs from it, so a result left alone
        // can be told from one that was written.
        const std::vector<BYTE> untouched(c.value.size(), 0xA5);
        EXPECT_EQ(Read(operation, c.result, m_Video, untouched), c.value) << c.name;
        EXPECT_EQ(Read(operation, c.result, nullptr, untouched), untouched) << c.name << ": no video";
        EXPECT_EQ(Read(operation, c.result, notAVideo, untouched), untouched) << c.name << ": not a video";
    }
}

} // namespace
