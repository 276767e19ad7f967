#pragma once
// The foundation library's process-wide start-up and shutdown, and a few
// small system utilities.

#include "foundation/YxTypes.h"
#include "foundation/containers/XString.h"
#include "foundation/geometry/YxPoint.h"
#include "foundation/geometry/YxRect.h"

class YxThread;

// The id of the library's log category "YxMath", which foundation code passes
// to YxLogger::SetSource. 0, a category no listener takes, until the library
// start-up registers it.
extern int YxLibraryLogCategory;

// Builds the process-wide state in its fixed order: processor detection, the
// x87 control word, the quantizer's sampling factor, the blit engine's
// routine tables, the sine table, the main thread's object and the library's
// log category with its file and debug-output listeners. Call it on the main
// thread before any other engine code; it may run again after a shutdown.
void YxLibraryStartUp();
// Releases what static destruction does not: the main thread's object.
void YxLibraryShutdown();

// The object standing for the main thread between start-up and shutdown.
YxThread *YxGetMainThread();

// The platforms as scripts see them.
enum YX_PLATFORMINFO {
    YXPLATFORM_UNKNOWN = -1,
    YXPLATFORM_WINDOWS = 0,
    YXPLATFORM_MAC = 1,
    YXPLATFORM_XBOX = 2,
    YXPLATFORM_WINCE = 3,
    YXPLATFORM_LINUX = 4,
    YXPLATFORM_PSX2 = 5,
};

// The platform of the system YxGetOs reports.
YX_PLATFORMINFO YxGetPlatform();
// The platform of an operating-system code.
YX_PLATFORMINFO YxGetPlatformOfOs(int iOs);

// Bounds included.
bool YxIsPointInRect(const YxRect &iRect, const YxPoint &iPoint);

// Sorts the record pointers of ioSource by the unsigned 32-bit key found
// iKeyOffset bytes into each record, ascending and stable, into
// oDestination; ioSource is scratch. A largest key of 0 is found from the
// records. One pass per byte up to the largest key's highest non-zero byte.
void YxRadixSort(void **ioSource, void **oDestination, WORD iKeyOffset, int iCount, DWORD iLargestKey);

// Appends one backslash.
void YxAddBackslash(XString &ioPath);
// Past a leading drive prefix ("C:\"), every ':' and '/' becomes '\'.
void YxMakeWindowsPath(XString &ioPath);
