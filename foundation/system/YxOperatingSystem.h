#pragma once
// The engine's few dealings with the operating system behind one set of free
// functions: environment, folders and files, modules, free disk space, URL
// download, the system's identity, the x87 control word, keyboard
// translation, the mouse cursor, window geometry, message boxes, fonts, text
// drawn into bitmaps and conversions between bitmaps and images. Each is a
// thin layer over platform/; none throws, and failures come back as the
// result (FALSE, 0 or null).
//
// Paths are the engine's own (Windows separators, drive letters, any letter
// case); the platform layer maps them to host paths.

#include "foundation/YxTypes.h"
#include "foundation/containers/XString.h"
#include "foundation/geometry/YxPoint.h"
#include "foundation/geometry/YxRect.h"
#include "foundation/images/YxPixelFormat.h"

// Fonts and the 24-bit bitmaps text is drawn into, made and released here.
namespace fonts {
struct Font;
struct Bitmap;
} // namespace fonts

// Characters, with the terminator, of the path buffers the helpers fill.
constexpr int YX_MAX_PATH = 260;
// Characters, with the terminator, of a key name.
constexpr int YX_KEY_NAME_SIZE = 32;
// Characters read of an environment variable.
constexpr int YX_MAX_ENVIRONMENT_VALUE = 4095;

// The result of a download that failed.
constexpr int32_t YX_E_FAIL = int32_t(0x80004005u);

// The operating systems as scripts see them.
enum YX_OSINFO {
    YXOS_UNKNOWN = 0,
    YXOS_WIN31 = 1,
    YXOS_WIN95 = 2,
    YXOS_WIN98 = 3,
    YXOS_WINME = 4,
    YXOS_WINNT4 = 5,
    YXOS_WIN2K = 6,
    YXOS_WINXP = 7,
    YXOS_MACOS9 = 8,
    YXOS_MACOSX = 9,
    YXOS_XBOX = 10,
    YXOS_LINUXX86 = 11,
    YXOS_WINCE1 = 12,
    YXOS_WINCE2 = 13,
    YXOS_WINCE3 = 14,
    YXOS_PSX2 = 15,
};

enum YXCURSOR_POINTER {
    YXCURSOR_NORMALSELECT = 1,
    YXCURSOR_BUSY = 2,
    YXCURSOR_MOVE = 3,
    YXCURSOR_LINKSELECT = 4,
};

// What a font was made with.
struct YxFontDesc {
    XString faceName;
    int height = 0; // negative: the characters' height in pixels
    int weight = 0;
    BYTE italic = 0;
    BYTE underline = 0;
};

// ---------------------------------------------------------------------------
// Environment

BOOL YxSetEnvironmentVariable(const char *iName, const char *iValue);
// 0 when the variable is absent or empty; otherwise 1 with at most
// YX_MAX_ENVIRONMENT_VALUE characters of its value.
int YxGetEnvironmentVariable(const char *iName, XString &oValue);
// Putting the program's folder first in the search path would let child
// processes pick up programs from the game's folder: this does nothing.
void YxAddToPath(const char *iFolder);

// ---------------------------------------------------------------------------
// Folders and files

// Fills a buffer of YX_MAX_PATH characters; null (and an empty buffer) when
// the folder does not fit.
char *YxGetCurrentDirectory(char *oBuffer);
BOOL YxSetCurrentDirectory(const char *iPath);
BOOL YxFileExists(const char *iPath);
// The mode word (0x4000 folder, 0x8000 file, permissions below); 0 when the
// path is null, empty or missing.
DWORD YxGetFileMode(const char *iPath);
// Fails when the destination exists.
BOOL YxRenameFile(const char *iFrom, const char *iTo);
BOOL YxMakeDirectory(const char *iPath);
// Removes an empty folder.
BOOL YxDeleteDirectory(const char *iPath);
BOOL YxDeleteFile(const char *iPath);
// Makes every folder of the path that is followed by a separator ("a\b\c"
// makes a and a\b, not c). FALSE at the first folder that cannot be made.
BOOL YxCreateDirectories(const char *iPath);
// Deletes a folder of the engine's temporary folders with everything in it
// (links inside are removed, never followed). Any other folder is refused,
// so a wrong path can never remove the user's files.
BOOL YxDeleteFolderTree(const char *iPath);
// The folder, a backslash unless the folder is empty or ends with '\' or '/',
// then the file. FALSE, with an empty output, when the result does not fit
// in iOutputSize characters with the terminator.
BOOL YxConcatPath(char *oOutput, const char *iFolder, const char *iFile, int iOutputSize = YX_MAX_PATH);
// The system's temporary folder, ending with a separator.
XString YxGetTempPath();
// Makes a new private folder in the system's temporary folder, named the
// prefix and six characters no other folder has, and gives its path (no
// trailing separator). Only such folders can be removed by
// YxDeleteFolderTree. FALSE, with an empty path, when none can be made.
BOOL YxMakeTemporaryFolder(const char *iPrefix, XString &oPath);
// TRUE when the file system that holds the path still has that many bytes
// for the caller.
BOOL YxCheckFreeDiskSpace(const char *iRoot, DWORD iBytes);

// ---------------------------------------------------------------------------
// Modules

// A module already loaded (null name: the program), or null.
void *YxGetModuleHandle(const char *iName);
// The module's file (null module: the program) in a buffer of iSize
// characters, always terminated. Returns the characters copied; iSize when
// the name was cut; 0 on failure.
DWORD YxGetModuleFileName(void *iModule, char *oBuffer, DWORD iSize);

// ---------------------------------------------------------------------------
// Download

// Fetches the URL into the user's download cache and writes the local file's
// name into the buffer: 0 on success, YX_E_FAIL (with an empty buffer) when
// the fetch fails or the name does not fit.
int32_t YxURLDownloadToCacheFile(const char *iURL, char *oBuffer, DWORD iBufferSize);

// ---------------------------------------------------------------------------
// System identity

// The content was made for Windows XP, and this is what it is told.
YX_OSINFO YxGetOs();

// ---------------------------------------------------------------------------
// x87 control word

WORD YxGetFPUControlWord();
void YxSetFPUControlWord(WORD iControlWord);
// Every exception masked and round-to-nearest, with the precision at the
// system's default (extended, as the C library's maths expects); the word is
// only loaded when it differs.
void YxInitFPU();

// ---------------------------------------------------------------------------
// Keyboard. Scan codes are the input devices' (0x80 added for extended keys).

// The character the key gives with the Shift, Ctrl and Alt keys that are down
// in the 256-byte state table (non-zero = down); 0 when it gives none.
char YxScanCodeToAscii(DWORD iScanCode, const BYTE *iKeyStates);
// Writes the key's name (at most YX_KEY_NAME_SIZE characters with the
// terminator) when an output is given; returns the name's length + 1.
int YxScanCodeToKeyName(DWORD iScanCode, char *oName);

// ---------------------------------------------------------------------------
// Mouse cursor and windows. Rectangles and points are in whole pixels; the
// helpers fail for a window that does not exist.

// Returns the new show count: the cursor shows while it is 0 or more.
int YxShowMouseCursor(BOOL iShow);
// Arrow, busy and move cursors; other kinds change nothing. TRUE.
BOOL YxSetMouseCursor(YXCURSOR_POINTER iKind);
// Whether the left and right buttons are swapped; this system never reports so.
BOOL YxAreMouseButtonsSwapped();

// The deepest visible window under the point of the screen, or null.
YxWindowHandle YxWindowFromPoint(const YxPoint &iPoint);
BOOL YxGetClientRect(YxWindowHandle iWindow, YxRect &oRect);
BOOL YxGetWindowRect(YxWindowHandle iWindow, YxRect &oRect);
BOOL YxScreenToClient(YxWindowHandle iWindow, YxPoint &ioPoint);
BOOL YxClientToScreen(YxWindowHandle iWindow, YxPoint &ioPoint);
// Makes the window a child of the parent (null: a top-level window) and
// returns the previous parent (the desktop for a top-level window); null
// when the change is impossible (a window that does not exist, or a parent
// inside the window itself).
YxWindowHandle YxSetParent(YxWindowHandle iWindow, YxWindowHandle iParent);
// Null for a top-level window.
YxWindowHandle YxGetParent(YxWindowHandle iWindow);
// The rectangle includes the frame; the window repaints itself.
BOOL YxMoveWindow(YxWindowHandle iWindow, int iX, int iY, int iWidth, int iHeight, BOOL iRepaint);
// Queues a message for the window's procedure; any thread. FALSE for a null window.
BOOL YxPostMessage(YxWindowHandle iWindow, DWORD iMessage, uintptr_t iWParam, intptr_t iLParam);

// The box's type word and answers are those of the platform's message boxes
// (0x0 OK, 0x1 OK and Cancel ..., answers 1 OK, 2 Cancel ...).
int YxMessageBox(YxWindowHandle iWindow, const char *iText, const char *iCaption, DWORD iType);

// ---------------------------------------------------------------------------
// Fonts and text drawn into 24-bit bitmaps

// A font of that face (or the closest installed one) whose characters are
// iPointSize points high on the screen. Null when no face can be loaded.
fonts::Font *YxCreateFont(const char *iFaceName, int iPointSize, int iWeight, BOOL iItalic, BOOL iUnderline);
BOOL YxGetFontInfo(const fonts::Font *iFont, YxFontDesc &oDesc);
BOOL YxDeleteFont(fonts::Font *iFont);
BOOL YxDeleteBitmap(fonts::Bitmap *iBitmap);

// Draws the text into the rectangle of the bitmap, each line on an opaque box
// of the background colour. Colours are 0xAARRGGBB (alpha ignored). Flags:
// 0x01 or 0x40 centre horizontally, 0x04 right, 0x10 bottom, 0x20 centre
// vertically (bottom and vertical centre make the text one line). FALSE when
// the font, bitmap or text is missing.
BOOL YxDrawText(const fonts::Font *iFont, fonts::Bitmap *ioBitmap, const char *iText, const YxRect &iRect,
                DWORD iFlags, DWORD iBackground, DWORD iForeground);
BOOL YxDrawTextW(const fonts::Font *iFont, fonts::Bitmap *ioBitmap, const char16_t *iText,
                 const YxRect &iRect, DWORD iFlags, DWORD iBackground, DWORD iForeground);

// Bitmaps and image descriptions. The fonts module's bitmaps are always
// 24-bit device-independent ones; images are converted by the blit engine,
// the bitmap's top line going to the image's first row and back.

// The bitmap itself: it needs no conversion to be drawn into.
fonts::Bitmap *YxConvertToDIBSection(fonts::Bitmap *iBitmap);
// A new bitmap of the image's size holding a copy of it (YxDeleteBitmap
// releases it); null when no bitmap of that size can be made.
fonts::Bitmap *YxCreateBitmap(const YxImageDesc &iImage);
// A 32-bit ARGB copy of the bitmap in a new buffer (released with delete[]),
// described in oImage; null when the bitmap has no pixels.
BYTE *YxCopyBitmap(fonts::Bitmap *iBitmap, YxImageDesc &oImage);
// Converts the bitmap into the image, which has its size; FALSE when the
// bitmap has no pixels.
BOOL YxBitmapToImage(fonts::Bitmap *iBitmap, const YxImageDesc &iImage);
