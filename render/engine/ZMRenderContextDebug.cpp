// The interactive debug render mode of the present step: the frame stays on
// the screen with the names of what was drawn (and the render states) laid
// over it until a key says how to go on; and the render-state dump.

#include "platform/fonts/fonts.h"
#include "platform/input/input.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"

#include <algorithm>
#include <string>

namespace ZM2_3D {

namespace {

constexpr uint16_t kKeyR = 'R';
// The pause between two looks at the keys, used both while waiting for a command and while waiting
// for keys to come up.
constexpr uint32_t kKeyPollPause = 10;
// An extra pause at each line step, so that a held Up or Down scrolls at a pace the eye can
// follow: nothing waits for these two keys to be released between steps.
constexpr uint32_t kLineStepPause = 30;
const char kDebugTitle[] = "DEBUG RENDER MODE : Insert, Page Up, End , R , Up/Down\n\n";

// The text panels: the lines from the top left corner, the states beside them.
constexpr int kOverlayWidth = 500;
constexpr int kOverlayHeight = 400;
// The two panels meet at x = 300 and end with the captured area, so a change to either of them or
// to the overlay size has to keep all three in agreement.
constexpr sys::Rect kLinesRect{0, 0, 300, 400};
constexpr sys::Rect kStatesRect{300, 1, 500, 400};
constexpr int32_t kOverlayFontHeight = -12;

const char *const kOnOff[] = {"Off", "On"};
// This table and those down to kStencilOperations are indexed by the state's numeric value, so the
// order of the names must follow the rasterizer's values. The first name also stands for a value
// outside the table.
const char *const kFillModes[] = {"Unknown", "Point", "Wireframe", "Solid"};
const char *const kShadeModes[] = {"Unknown", "Flat", "Gouraud", "Phong"};
const char *const kCullModes[] = {"Unknown", "None", "CW", "CCW"};
const char *const kCompareFunctions[] = {"Unknown", "Never",    "Less",         "Equal", "LessEqual",
                                         "Greater", "NotEqual", "GreaterEqual", "Always"};
const char *const kBlendModes[] = {
    "Unknown",  "Zero",        "One",      "SrcColor",    "InvSrcColor", "SrcAlpha",     "InvSrcAlpha",
    "DstAlpha", "InvDstAlpha", "DstColor", "InvDstColor", "SrcAlphaSat", "BothSrcAlpha", "BothInvSrcAlpha"};
const char *const kFogModes[] = {"None", "Exp", "Exp2", "Linear"};
const char *const kStencilOperations[] = {"Unknown", "Keep",   "Zero", "Replace", "IncrSat",
                                          "DecrSat", "Invert", "Incr", "Decr"};

// Looks a value up in a table whose first entry belongs to iFirst; testing against iFirst first
// keeps the unsigned subtraction from wrapping round. With kCullModes a value of 3 gives "CCW",
// while 7 lies past the four names and gives "Unknown". kFogModes falls back to "None" in the same
// way.
template <size_t N> const char *NameOf(const char *const (&iNames)[N], DWORD iValue, DWORD iFirst = 0) {
    return iValue >= iFirst && iValue - iFirst < N ? iNames[iValue - iFirst] : iNames[0];
}

// The rasterizer context's states, as the dump reads them.
class StateReader {
public:
    explicit StateReader(ZMRasterizerContext *iRasterizer) : m_Rasterizer(iRasterizer) {}
    DWORD operator()(DWORD iState) const {
        // Starting from 0 makes a state that the rasterizer writes nothing for read as "Off" or as
        // a table's first name.
        DWORD value = 0;
        m_Rasterizer->GetRenderState(iState, &value);
        return value;
    }
    const char *OnOff(DWORD iState) const { return kOnOff[(*this)(iState) ? 1 : 0]; }

private:
    ZMRasterizerContext *m_Rasterizer;
};

// The labels bring their own leading line break, so no separator is added between one entry and
// the next.
void Append(XString &ioText, const char *iLabel, const std::string &iValue) {
    ioText += iLabel;
    ioText += iValue.c_str();
}

void Append(XString &ioText, const char *iLabel, const char *iValue) {
    ioText += iLabel;
    ioText += iValue;
}

// Blends the colour into the pixels where the text's ink is, the ink moved by (dx, dy).
void LayInk(YxImageDesc &ioFrame, const fonts::Bitmap &iInk, int iDx, int iDy, BYTE iLevel) {
    for (int y = 0; y < ioFrame.Height; ++y) {
        // Asks for the ink row that falls on frame row y once the ink is moved down by iDy. A null
        // row has no ink to lay and leaves the frame's row as it is.
        const uint8_t *ink = iInk.Line(y - iDy);
        if (!ink)
            continue;
        BYTE *row = ioFrame.Image + y * ioFrame.BytesPerLine;
        // Clipped at both ends: a positive iDx starts that far into the row, and the loop stops at
        // the edge of the frame or of the moved ink, whichever comes first.
        for (int x = std::max(iDx, 0); x < ioFrame.Width && x - iDx < iInk.width; ++x) {
            // The ink has three bytes a pixel and is drawn in black and white, so the first byte
            // alone serves as coverage. The frame has four bytes a pixel, and the fourth is left
            // alone. A byte of 100 under coverage 51 with level 255 becomes (100 * 204 + 255 * 51)
            // / 255 = 131.
            const int coverage = ink[3 * (x - iDx)];
            for (int c = 0; c < 3; ++c)
                row[4 * x + c] = BYTE((row[4 * x + c] * (255 - coverage) + iLevel * coverage) / 255);
        }
    }
}

// White text with a black shadow below and to the right, offset from the panel.
void LayText(YxImageDesc &ioFrame, fonts::Font *iFont, const XString &iText, const sys::Rect &iRect,
             int iOffset, BOOL iDoubleShadow) {
    fonts::Bitmap ink;
    // The text is drawn once, into a bitmap as large as the frame, and that bitmap is then laid at
    // several offsets. When the bitmap or the text cannot be made, the frame keeps its pixels.
    if (!ink.Create(ioFrame.Width, ioFrame.Height) ||
        !fonts::DrawText(iFont, &ink, iText.CStr(), -1, iRect, fonts::kDrawNoClip, 0x000000, 0xFFFFFF))
        return;
    // The black copies go down first so that the white one covers them where they overlap. With an
    // offset of 1 and the double shadow, black lies at 2 and 3 and white at 1.
    LayInk(ioFrame, ink, iOffset + 1, iOffset + 1, 0);
    if (iDoubleShadow)
        LayInk(ioFrame, ink, iOffset + 2, iOffset + 2, 0);
    LayInk(ioFrame, ink, iOffset, iOffset, 255);
}

// Turns the first of these keys found down into debug flags. End changes no flag: the mode simply
// stays on, so the next present stops in the loop again. Step flags are only added here, so
// RunDebugLoop must have cleared the old ones before.
BOOL LeavesTheLoop(DWORD &ioState) {
    if (inp::IsKeyDown(inp::kVirtualKeyInsert))
        ioState |= ZM_DEBUGRENDER_STEPOBJECT;
    else if (inp::IsKeyDown(inp::kVirtualKeyHome))
        ioState |= ZM_DEBUGRENDER_TONEXTFRAME;
    else if (inp::IsKeyDown(inp::kVirtualKeyPageUp))
        ioState |= ZM_DEBUGRENDER_STEPBATCH;
    else if (inp::AreKeysDown({inp::kVirtualKeyControl, inp::kVirtualKeyAlt, inp::kVirtualKeyF11}))
        ioState &= ~DWORD(ZM_DEBUGRENDER_ON);
    else if (!inp::IsKeyDown(inp::kVirtualKeyEnd))
        return FALSE;
    return TRUE;
}

} // namespace

// Lines are gathered only while the mode is on. The newest line becomes the current one, so the
// text opens at the end of the list wherever the user had scrolled to before.
void ZMRenderContext::AddDebugLine(const char *iLine) {
    if (!(m_DebugState & ZM_DEBUGRENDER_ON))
        return;
    m_DebugLines.PushBack(XString(iLine));
    m_CurrentLine = m_DebugLines.Size() - 1;
}

// Must agree with the tests that lead BackToFront and RunDebugMode into RunDebugLoop. BackToFront
// asks here before it presents, because the picture the loop lays its text over has to be captured
// by then.
BOOL ZMRenderContext::WillRunDebugLoop() const {
    return m_RenderManager->GetSettings().EnableDebugMode && (m_DebugState & ZM_DEBUGRENDER_ON) &&
           !(m_DebugState & ZM_DEBUGRENDER_TONEXTFRAME);
}

// Keeps the top left part of the back buffer, 500 by 400 pixels or less on a smaller surface. An
// empty m_DebugFrame afterwards means that there is no capture, and ShowDebugText then shows
// nothing.
void ZMRenderContext::CaptureDebugFrame() {
    const YxRect panel(0.0f, 0.0f, float(std::min(GetWidth(), kOverlayWidth)),
                       float(std::min(GetHeight(), kOverlayHeight)));
    m_DebugFrame.clear();
    m_DebugFrameImage = YxImageDesc();
    // The first call has no pixel memory to fill and serves to get the byte count and the layout;
    // the second copies the pixels into the buffer sized from that count.
    const int bytes = m_RasterizerContext->CopyToMemoryBuffer(&panel, YXBUFFER_BACKBUFFER, m_DebugFrameImage);
    if (bytes <= 0)
        return;
    m_DebugFrame.resize(size_t(bytes));
    m_DebugFrameImage.Image = m_DebugFrame.data();
    if (m_RasterizerContext->CopyToMemoryBuffer(&panel, YXBUFFER_BACKBUFFER, m_DebugFrameImage) <= 0)
        m_DebugFrame.clear();
}

void ZMRenderContext::BuildDebugText() {
    m_DebugText = kDebugTitle;
    const int count = m_DebugLines.Size();
    if (!count)
        return;
    // A setting of 0 or less still shows one line.
    const int shown = std::max(m_RenderManager->GetSettings().DebugModeLineCount, 1);
    m_CurrentLine = std::min(m_CurrentLine, count - 1);
    const int first = std::max(0, m_CurrentLine - shown + 1);
    for (int i = first; i < std::min(first + shown, count); ++i) {
        m_DebugText += m_DebugLines[i];
        m_DebugText += "\n";
    }
}

// The captured frame goes back to the screen with the texts over it.
void ZMRenderContext::ShowDebugText() {
    if (m_DebugFrame.empty() || !m_DebugText.Length())
        return;
    // The texts go onto a copy because the loop may come here many times for one capture; drawn on
    // m_DebugFrame itself, they would pile up on one another.
    std::vector<BYTE> pixels = m_DebugFrame;
    YxImageDesc frame = m_DebugFrameImage;
    frame.Image = pixels.data();
    fonts::Font *font = fonts::CreateFont("Arial", kOverlayFontHeight, fonts::kWeightNormal, false, false);
    if (!font)
        return;
    LayText(frame, font, m_DebugText, kLinesRect, 1, TRUE);
    if (m_DebugState & ZM_DEBUGRENDER_SHOWSTATES)
        LayText(frame, font, m_RenderStateText, kStatesRect, 0, FALSE);
    fonts::DeleteFont(font);
    const YxRect panel(0.0f, 0.0f, float(frame.Width), float(frame.Height));
    m_RasterizerContext->CopyFromMemoryBuffer(&panel, YXBUFFER_BACKBUFFER, frame);
    // Present is called rather than BackToFront, which would enter the debug mode again and count
    // another frame.
    Present();
}

// BackToFront calls this after the present. While the to-next-frame flag is set the loop is
// skipped; DrawScene clears that flag when the next scene starts.
void ZMRenderContext::RunDebugMode() {
    if ((m_DebugState & ZM_DEBUGRENDER_ON) && !(m_DebugState & ZM_DEBUGRENDER_TONEXTFRAME))
        RunDebugLoop();
    // Tested with the mode off as well, which is how it gets switched on, stepping by object from
    // the start. Waiting for Control and Alt to come up keeps one press from acting twice.
    if (inp::AreKeysDown({inp::kVirtualKeyControl, inp::kVirtualKeyAlt, inp::kVirtualKeyF11})) {
        m_DebugState = (m_DebugState & ~DWORD(ZM_DEBUGRENDER_STEPBATCH | ZM_DEBUGRENDER_TONEXTFRAME)) |
                       ZM_DEBUGRENDER_ON | ZM_DEBUGRENDER_STEPOBJECT;
        inp::WaitForKeysReleased({inp::kVirtualKeyControl, inp::kVirtualKeyAlt}, kKeyPollPause);
    }
}

// Shows the frame and waits for a key: R, Up and Down change what is shown,
// the others say how drawing goes on.
void ZMRenderContext::RunDebugLoop() {
    for (;;) {
        // Each turn starts without step flags, so the key that ends the wait alone decides how
        // drawing goes on.
        m_DebugState &=
            ~DWORD(ZM_DEBUGRENDER_STEPOBJECT | ZM_DEBUGRENDER_STEPBATCH | ZM_DEBUGRENDER_TONEXTFRAME);
        BuildDebugText();
        if (m_DebugState & ZM_DEBUGRENDER_SHOWSTATES)
            BuildRenderStateText();
        ShowDebugText();
        if (WaitForDebugKey())
            break;
    }
    // End is not in this list, so holding it runs through one stop after another. Control and Alt
    // are there because RunDebugMode tests Control+Alt+F11 right after the loop: the press that
    // has just switched the mode off would switch it on again.
    inp::WaitForKeysReleased({inp::kVirtualKeyInsert, inp::kVirtualKeyHome, inp::kVirtualKeyUp,
                              inp::kVirtualKeyDown, inp::kVirtualKeyPageUp, inp::kVirtualKeyControl,
                              inp::kVirtualKeyAlt, kKeyR},
                             kKeyPollPause);
}

// TRUE when a key ends the wait, FALSE when the frame must be shown again.
BOOL ZMRenderContext::WaitForDebugKey() {
    const int shown = m_RenderManager->GetSettings().DebugModeLineCount;
    for (;; inp::WaitBetweenKeyPolls(kKeyPollPause)) {
        if (inp::IsKeyDown(kKeyR)) {
            // Waiting for the release makes one press toggle the states once, however long the key
            // is held.
            inp::WaitForKeysReleased({kKeyR}, kKeyPollPause);
            m_DebugState ^= ZM_DEBUGRENDER_SHOWSTATES;
            return FALSE;
        }
        if (inp::IsKeyDown(inp::kVirtualKeyUp) && m_CurrentLine >= shown) {
            inp::WaitBetweenKeyPolls(kLineStepPause);
            --m_CurrentLine;
            return FALSE;
        }
        if (inp::IsKeyDown(inp::kVirtualKeyDown) && m_CurrentLine < m_DebugLines.Size() - 1) {
            inp::WaitBetweenKeyPolls(kLineStepPause);
            ++m_CurrentLine;
            return FALSE;
        }
        if (LeavesTheLoop(m_DebugState))
            return TRUE;
    }
}

// Reads the states afresh at each call. Settings that matter only while a feature is enabled are
// listed only then, so a missing Z, alpha test, blending, fog, specular or stencil entry means
// that the feature is off.
void ZMRenderContext::BuildRenderStateText() {
    const StateReader state(m_RasterizerContext);
    XString &text = m_RenderStateText;
    text = "-* Render States *-\n";
    Append(text, "\nClipping : ", state.OnOff(YXRENDERSTATE_CLIPPING));
    Append(text, "\nLighting : ", state.OnOff(YXRENDERSTATE_LIGHTING));
    Append(text, "\nAntialias : ", state.OnOff(YXRENDERSTATE_ANTIALIAS));
    Append(text, "\nPerspective Texture : ", state.OnOff(YXRENDERSTATE_TEXTUREPERSPECTIVE));
    Append(text, "\nFill Mode : ", NameOf(kFillModes, state(YXRENDERSTATE_FILLMODE)));
    Append(text, "\nShade Mode : ", NameOf(kShadeModes, state(YXRENDERSTATE_SHADEMODE)));
    Append(text, "\nCull Mode : ", NameOf(kCullModes, state(YXRENDERSTATE_CULLMODE)));
    if (state(YXRENDERSTATE_ZENABLE)) {
        Append(text, "\nZ Write : ", state.OnOff(YXRENDERSTATE_ZWRITEENABLE));
        Append(text, "\nZ Cmp Function : ", NameOf(kCompareFunctions, state(YXRENDERSTATE_ZFUNC)));
        Append(text, "\nZBias : ", std::to_string(state(YXRENDERSTATE_ZBIAS)));
    }
    if (state(YXRENDERSTATE_ALPHATESTENABLE)) {
        Append(text, "\nAlpha Cmp Func : ", NameOf(kCompareFunctions, state(YXRENDERSTATE_ALPHAFUNC)));
        Append(text, "\nAlpha Ref Value : ", std::to_string(state(YXRENDERSTATE_ALPHAREF)));
    }
    Append(text, "\nDithering : ", state.OnOff(YXRENDERSTATE_DITHERENABLE));
    // One of the names has to be a std::string, since + cannot join two C strings. The source
    // factor comes first, as in "SrcAlpha/InvSrcAlpha".
    if (state(YXRENDERSTATE_ALPHABLENDENABLE))
        Append(text, "\nAlpha Blending : ",
               std::string(NameOf(kBlendModes, state(YXRENDERSTATE_SRCBLEND))) + "/" +
                   NameOf(kBlendModes, state(YXRENDERSTATE_DESTBLEND)));
    if (state(YXRENDERSTATE_FOGENABLE)) {
        Append(text, "\nPixel Fog : ", NameOf(kFogModes, state(YXRENDERSTATE_FOGPIXELMODE)));
        Append(text, "\nVertex Fog : ", NameOf(kFogModes, state(YXRENDERSTATE_FOGVERTEXMODE)));
    }
    if (state(YXRENDERSTATE_SPECULARENABLE))
        Append(text, "\nSpecular : ", state(YXRENDERSTATE_LOCALVIEWER) ? "Local Viewer" : "Infinite");
    Append(text, "\nEdge Antialias : ", state.OnOff(YXRENDERSTATE_EDGEANTIALIAS));
    if (state(YXRENDERSTATE_STENCILENABLE)) {
        Append(text, "\nStencil Fail : ", NameOf(kStencilOperations, state(YXRENDERSTATE_STENCILFAIL)));
        Append(text, "\nStencil ZFail : ", NameOf(kStencilOperations, state(YXRENDERSTATE_STENCILZFAIL)));
        Append(text, "\nStencil Pass : ", NameOf(kStencilOperations, state(YXRENDERSTATE_STENCILPASS)));
        Append(text, "\nStencil Cmp Func : ", std::to_string(state(YXRENDERSTATE_STENCILFUNC)));
        Append(text, "\nStencil Ref Value : ", std::to_string(state(YXRENDERSTATE_STENCILREF)));
        Append(text, "\nStencil Mask : ", std::to_string(state(YXRENDERSTATE_STENCILMASK)));
        Append(text, "\nStencil Write Mask : ", std::to_string(state(YXRENDERSTATE_STENCILWRITEMASK)));
    }
    Append(text, "\nNormal Normalization : ", state.OnOff(YXRENDERSTATE_NORMALIZENORMALS));
    Append(text, "\nClip Planes Enabled : ", std::to_string(state(YXRENDERSTATE_CLIPPLANEENABLE)));
    Append(text, "\nInverse Winding : ", state.OnOff(YXRENDERSTATE_INVERSEWINDING));
    Append(text, "\nTexture Target : ", state.OnOff(YXRENDERSTATE_TEXTURETARGET));
}

} // namespace ZM2_3D
