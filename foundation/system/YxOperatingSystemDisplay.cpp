// Keyboard translation, the mouse cursor, windows, message boxes, fonts and
// text drawn into bitmaps.

#include "foundation/system/YxOperatingSystem.h"

#include "platform/fonts/fonts.h"
#include "platform/input/input.h"
#include "platform/system/system.h"
#include "platform/window/window.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Point sizes are turned into pixels at the screen's resolution.
constexpr int kPointsPerInch = 72;

// a x b / c rounded half away from zero, without overflow; -1 for c = 0.
int MulDiv(int a, int b, int c) {
    // The zero divisor is caught here because the division below would fault on it.
    if (c == 0)
        return -1;
    const int64_t product = int64_t(a) * b;
    const bool negative = (product < 0) != (c < 0);
    // Works on magnitudes and puts the sign back at the end, so that adding half the divisor
    // before the truncating division rounds both signs away from zero. For -5 x 1 / 2 the
    // magnitude is (5 + 1) / 2 = 3 and the result is -3.
    const int64_t magnitude = llabs(product), divisor = llabs(c);
    const int64_t quotient = (magnitude + divisor / 2) / divisor;
    return int(negative ? -quotient : quotient);
}

// Maps the caller's flag bits one by one onto the fonts module's, starting from left and top and
// adding to them; bits not tested here are ignored. 0x24, for example, adds right, vertical centre
// and single line.
uint32_t DrawFormat(DWORD iFlags) {
    uint32_t format = fonts::kDrawLeft | fonts::kDrawTop;
    if (iFlags & (0x01 | 0x40))
        format |= fonts::kDrawCenter;
    if (iFlags & 0x04)
        format |= fonts::kDrawRight;
    if (iFlags & 0x10)
        format |= fonts::kDrawBottom | fonts::kDrawSingleLine;
    if (iFlags & 0x20)
        format |= fonts::kDrawVCenter | fonts::kDrawSingleLine;
    return format;
}

// Drops the top byte of a colour before it reaches the fonts module: 0xFF102030 becomes
// 0x00102030.
constexpr DWORD kColourMask = 0x00FFFFFF;

// Rounds to the nearest pixel with halves away from zero, so 2.5 gives 3 and -2.5 gives -3, where
// a plain cast would truncate.
int32_t Pixel(float iValue) {
    return int32_t(lroundf(iValue));
}

// Each edge is rounded by itself, so rectangles that share an edge still share it afterwards. The
// width can change in return: edges 0.4 and 1.6 become 0 and 2.
sys::Rect ToPlatform(const YxRect &iRect) {
    return sys::Rect{Pixel(iRect.left), Pixel(iRect.top), Pixel(iRect.right), Pixel(iRect.bottom)};
}

YxRect FromPlatform(const sys::Rect &iRect) {
    return YxRect(float(iRect.left), float(iRect.top), float(iRect.right), float(iRect.bottom));
}

// Takes the platform query as a parameter so that the client and window variants share one
// conversion. oRect is written only when the query succeeds.
BOOL ReadRect(bool (*iRead)(wnd::Node *, sys::Rect &), YxWindowHandle iWindow, YxRect &oRect) {
    sys::Rect rect;
    if (!iRead(iWindow, rect))
        return FALSE;
    oRect = FromPlatform(rect);
    return TRUE;
}

// The conversion runs on a copy, so the caller's point keeps its value when iMove fails.
BOOL MovePoint(bool (*iMove)(wnd::Node *, sys::Point &), YxWindowHandle iWindow, YxPoint &ioPoint) {
    sys::Point point{ioPoint.x, ioPoint.y};
    if (!iMove(iWindow, point))
        return FALSE;
    ioPoint = YxPoint{point.x, point.y};
    return TRUE;
}

} // namespace

// ---------------------------------------------------------------------------
// Keyboard

char YxScanCodeToAscii(DWORD iScanCode, const BYTE *iKeyStates) {
    return inp::ScanCodeToAscii(iScanCode, iKeyStates);
}

// Returns the name's size with its terminator, also when oName is null, so a caller can ask for
// the size first. A buffer of YX_KEY_NAME_SIZE bytes is enough for any name. Codes above 0x7F fold
// into the extended bit: 0x11C is looked up as 0x9C.
int YxScanCodeToKeyName(DWORD iScanCode, char *oName) {
    // Seven bits of code and the extended-key bit, as the key-name table knows keys.
    const DWORD code = (iScanCode & 0x7F) | (iScanCode > 0x7F ? 0x80 : 0);
    std::string name = inp::ScanCodeToKeyName(code);
    // Cuts a long name to leave one byte for the terminator, which keeps the copy below within
    // YX_KEY_NAME_SIZE.
    if (name.size() >= size_t(YX_KEY_NAME_SIZE))
        name.resize(YX_KEY_NAME_SIZE - 1);
    if (oName)
        memcpy(oName, name.c_str(), name.size() + 1);
    return int(name.size()) + 1;
}

// ---------------------------------------------------------------------------
// Mouse cursor and windows

int YxShowMouseCursor(BOOL iShow) {
    return wnd::ShowCursor(iShow != FALSE);
}

BOOL YxSetMouseCursor(YXCURSOR_POINTER iKind) {
    switch (iKind) {
    case YXCURSOR_NORMALSELECT:
        wnd::SetCursor(wnd::CursorKind::Arrow);
        break;
    case YXCURSOR_BUSY:
        wnd::SetCursor(wnd::CursorKind::Busy);
        break;
    case YXCURSOR_MOVE:
        wnd::SetCursor(wnd::CursorKind::Move);
        break;
    // Other kinds leave the cursor as it is, and the call still returns TRUE.
    default:
        break;
    }
    return TRUE;
}

BOOL YxAreMouseButtonsSwapped() {
    return wnd::AreMouseButtonsSwapped() ? TRUE : FALSE;
}

YxWindowHandle YxWindowFromPoint(const YxPoint &iPoint) {
    return wnd::WindowFromPoint(sys::Point{iPoint.x, iPoint.y});
}

BOOL YxGetClientRect(YxWindowHandle iWindow, YxRect &oRect) {
    return ReadRect(wnd::GetClientRect, iWindow, oRect);
}

BOOL YxGetWindowRect(YxWindowHandle iWindow, YxRect &oRect) {
    return ReadRect(wnd::GetWindowRect, iWindow, oRect);
}

BOOL YxScreenToClient(YxWindowHandle iWindow, YxPoint &ioPoint) {
    return MovePoint(wnd::ScreenToClient, iWindow, ioPoint);
}

BOOL YxClientToScreen(YxWindowHandle iWindow, YxPoint &ioPoint) {
    return MovePoint(wnd::ClientToScreen, iWindow, ioPoint);
}

YxWindowHandle YxSetParent(YxWindowHandle iWindow, YxWindowHandle iParent) {
    return wnd::SetParent(iWindow, iParent);
}

YxWindowHandle YxGetParent(YxWindowHandle iWindow) {
    return wnd::GetParent(iWindow);
}

BOOL YxPostMessage(YxWindowHandle iWindow, DWORD iMessage, uintptr_t iWParam, intptr_t iLParam) {
    return wnd::PostMessage(iWindow, iMessage, iWParam, iLParam);
}

// The unnamed last argument is accepted but has no effect.
BOOL YxMoveWindow(YxWindowHandle iWindow, int iX, int iY, int iWidth, int iHeight, BOOL) {
    return wnd::MoveWindow(iWindow, iX, iY, iWidth, iHeight) ? TRUE : FALSE;
}

int YxMessageBox(YxWindowHandle iWindow, const char *iText, const char *iCaption, DWORD iType) {
    return sys::MessageBox(wnd::GetSdlWindow(iWindow), iText, iCaption, iType);
}

// ---------------------------------------------------------------------------
// Fonts and text

fonts::Font *YxCreateFont(const char *iFaceName, int iPointSize, int iWeight, BOOL iItalic, BOOL iUnderline) {
    // Converts points to pixels with rounding: at 96 pixels per inch, 12 points would give 12 x 96
    // / 72 = 16. The height is then passed on negated.
    const int height = MulDiv(iPointSize, fonts::kScreenPixelsPerInch, kPointsPerInch);
    return fonts::CreateFont(iFaceName, -height, iWeight, iItalic != FALSE, iUnderline != FALSE);
}

BOOL YxGetFontInfo(const fonts::Font *iFont, YxFontDesc &oDesc) {
    fonts::FontDesc desc;
    if (!fonts::GetFontDesc(iFont, desc))
        return FALSE;
    oDesc.faceName = desc.face.c_str();
    oDesc.height = desc.height;
    oDesc.weight = desc.weight;
    oDesc.italic = desc.italic ? 1 : 0;
    oDesc.underline = desc.underline ? 1 : 0;
    return TRUE;
}

BOOL YxDeleteFont(fonts::Font *iFont) {
    if (!iFont)
        return FALSE;
    fonts::DeleteFont(iFont);
    return TRUE;
}

// Ends the life of a bitmap such as one from YxCreateBitmap, whose allocation this delete matches;
// the pointer must not be used afterwards.
BOOL YxDeleteBitmap(fonts::Bitmap *iBitmap) {
    if (!iBitmap)
        return FALSE;
    delete iBitmap;
    return TRUE;
}

BOOL YxDrawText(const fonts::Font *iFont, fonts::Bitmap *ioBitmap, const char *iText, const YxRect &iRect,
                DWORD iFlags, DWORD iBackground, DWORD iForeground) {
    // Must come before strlen, which needs a valid string.
    if (!iText)
        return FALSE;
    return fonts::DrawText(iFont, ioBitmap, iText, int32_t(strlen(iText)), ToPlatform(iRect),
                           DrawFormat(iFlags), iBackground & kColourMask, iForeground & kColourMask)
               ? TRUE
               : FALSE;
}

// Unlike YxDrawText, passes the text on without testing or measuring it, with -1 in place of a
// length.
BOOL YxDrawTextW(const fonts::Font *iFont, fonts::Bitmap *ioBitmap, const char16_t *iText,
                 const YxRect &iRect, DWORD iFlags, DWORD iBackground, DWORD iForeground) {
    return fonts::DrawTextW(iFont, ioBitmap, iText, -1, ToPlatform(iRect), DrawFormat(iFlags),
                            iBackground & kColourMask, iForeground & kColourMask)
               ? TRUE
               : FALSE;
}
