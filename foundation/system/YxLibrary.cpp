/*
 * Brings up the state the process shares, takes part of it down again, and adds stateless helpers
 * for platform codes, rectangles, sorting and paths. Start-up, shutdown and the main-thread getter
 * share one static pointer that no lock guards, so start-up and shutdown must not overlap other
 * use of it. The sort repeats a counting pass from the lowest key byte upwards, the two caller
 * arrays trading roles after each pass.
 */
#include "foundation/system/YxLibrary.h"

#include "foundation/images/YxBlitter.h"
#include "foundation/images/YxImageHelpers.h"
#include "foundation/log/YxLogger.h"
#include "foundation/math/YxTrigTables.h"
#include "foundation/system/YxOperatingSystem.h"
#include "foundation/system/YxProcessor.h"
#include "foundation/system/YxThread.h"

#include <cctype>
#include <cstring>
#include <new>

int YxLibraryLogCategory = 0;

namespace {

YxThread *s_MainThread = nullptr;

void RegisterMainThread() {
    // Deleting the previous object first lets start-up run twice without a leak. If the allocation
    // fails the pointer stays null, and YxGetMainThread then returns null.
    delete s_MainThread;
    s_MainThread = new (std::nothrow) YxThread;
    if (!s_MainThread)
        return;
    s_MainThread->SetName("QJTMAINTHREAD");
    s_MainThread->AdoptCurrentThread();
}

void RegisterLogCategory() {
    YxLogger *logger = YxLogger::Instance();
    // The id is stored before the listeners are attached, because both are attached to it.
    YxLibraryLogCategory = logger->RegisterCategory("YxMath");
    if (YxLogListener *file = logger->AttachListener(YXFILELISTENER_GUID, "YxMath", YxLibraryLogCategory)) {
        file->SetLevelMask(31);
        file->SetFlags(0);
        file->SetTimeStampKind(YXLOG_STAMP_SHORT_MS);
    }
    logger->AttachListener(YXDEBUGOUTPUTLISTENER_GUID, "OUTPUTDEBUG LISTENER", YxLibraryLogCategory);
}

} // namespace

void YxLibraryStartUp() {
    YxDetectProcessor();
    // The math routines build their SSE constants in registers, and the
    // identity matrix and the image-conversion lock are made with the
    // program: nothing of them is left to do here.
    YxInitFPU();
    YxSetQuantizerSamplingFactor(15);
    YxBlitter::Instance().BuildTables();
    YxInitSinTable();
    RegisterMainThread();
    RegisterLogCategory();
}

void YxLibraryShutdown() {
    // Clearing the pointer makes a second shutdown harmless, since deleting null does nothing.
    delete s_MainThread;
    s_MainThread = nullptr;
}

YxThread *YxGetMainThread() {
    return s_MainThread;
}

YX_PLATFORMINFO YxGetPlatformOfOs(int iOs) {
    // Relies on the Windows codes being contiguous, 1 to 7; 0 falls through to the unknown
    // platform.
    if (iOs >= YXOS_WIN31 && iOs <= YXOS_WINXP)
        return YXPLATFORM_WINDOWS;
    switch (iOs) {
    case YXOS_MACOS9:
    case YXOS_MACOSX:
        return YXPLATFORM_MAC;
    case YXOS_XBOX:
        return YXPLATFORM_XBOX;
    case YXOS_LINUXX86:
        return YXPLATFORM_LINUX;
    case YXOS_WINCE1:
    case YXOS_WINCE2:
    case YXOS_WINCE3:
        return YXPLATFORM_WINCE;
    case YXOS_PSX2:
        return YXPLATFORM_PSX2;
    default:
        return YXPLATFORM_UNKNOWN;
    }
}

YX_PLATFORMINFO YxGetPlatform() {
    return YxGetPlatformOfOs(YxGetOs());
}

bool YxIsPointInRect(const YxRect &iRect, const YxPoint &iPoint) {
    return iRect.left <= iPoint.x && iPoint.x <= iRect.right && iRect.top <= iPoint.y &&
           iPoint.y <= iRect.bottom;
}

namespace {

DWORD KeyOf(const void *iRecord, WORD iKeyOffset) {
    DWORD key;
    // Copied bytewise because the offset may leave the key unaligned.
    memcpy(&key, static_cast<const BYTE *>(iRecord) + iKeyOffset, sizeof key);
    return key;
}

// One stable counting pass over the byte at iShift of every key.
void ScatterByByte(void **iFrom, void **oTo, WORD iKeyOffset, int iCount, int iShift) {
    int first[256] = {};
    for (int i = 0; i < iCount; ++i)
        ++first[(KeyOf(iFrom[i], iKeyOffset) >> iShift) & 0xFF];
    // Turns counts into starting positions: counts 2, 0, 3 become 0, 2, 2.
    for (int value = 0, position = 0; value < 256; ++value) {
        int count = first[value];
        first[value] = position;
        position += count;
    }
    // Walking forwards keeps records with equal bytes in their order, without which a pass would
    // undo the sorting of the lower bytes.
    for (int i = 0; i < iCount; ++i)
        oTo[first[(KeyOf(iFrom[i], iKeyOffset) >> iShift) & 0xFF]++] = iFrom[i];
}

} // namespace

void YxRadixSort(void **ioSource, void **oDestination, WORD iKeyOffset, int iCount, DWORD iLargestKey) {
    if (!ioSource || !oDestination || iCount <= 0)
        return;
    if (iLargestKey == 0)
        for (int i = 0; i < iCount; ++i)
            if (KeyOf(ioSource[i], iKeyOffset) > iLargestKey)
                iLargestKey = KeyOf(ioSource[i], iKeyOffset);
    // A largest key of 0x1234 gives two passes. The limit of 4 also keeps the shift below 32 bits.
    // A caller's value smaller than the real maximum would leave higher bytes unsorted.
    int passes = 1;
    while (passes < 4 && (iLargestKey >> (8 * passes)) != 0)
        ++passes;
    void **from = ioSource, **to = oDestination;
    for (int pass = 0; pass < passes; ++pass) {
        ScatterByByte(from, to, iKeyOffset, iCount, 8 * pass);
        void **swap = from;
        from = to;
        to = swap;
    }
    // After an odd number of passes the result is already in oDestination; after an even number it
    // lies in ioSource and is copied over.
    if (from != oDestination)
        memcpy(oDestination, from, iCount * sizeof(void *));
}

void YxAddBackslash(XString &ioPath) {
    ioPath += '\\';
}

void YxMakeWindowsPath(XString &ioPath) {
    // The cast matters because isalpha is undefined for negative char values. "C:\a/b" keeps its
    // first three characters and becomes "C:\a\b".
    int start = ioPath.Length() >= 3 && isalpha(static_cast<unsigned char>(ioPath[0])) && ioPath[1] == ':' &&
                        ioPath[2] == '\\'
                    ? 3
                    : 0;
    for (int i = start; i < ioPath.Length(); ++i)
        if (ioPath[i] == ':' || ioPath[i] == '/')
            ioPath[i] = '\\';
}
