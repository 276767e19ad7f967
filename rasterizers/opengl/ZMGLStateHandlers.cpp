/*
 * Translates the engine's numbered render and texture stage states into fixed-function OpenGL
 * calls. Fill builds three tables of handlers indexed by state: one that sends a render state, one
 * that reads a render state back, and one that sends a stage state. A sending handler returns TRUE
 * when the value is accepted and FALSE when it is refused. GL often sets several engine states in
 * one call, so a handler combines its new value with the related values held by the context. Some
 * colour operations cannot be finished until the stage's arguments are known; their handler marks
 * the stage, and CompleteCombiner finishes it later. The stencil operation table and the point
 * attenuation are file-wide, so all contexts share them.
 */
#include "rasterizers/opengl/ZMGLStateHandlers.h"

#include "rasterizers/opengl/ZMGLRasterizerContext.h"
#include "rasterizers/opengl/ZMGLRasterizerDriver.h"
#include "rasterizers/opengl/ZMGLTexture.h"

#include <cstring>

// The tables belong to the class, not to a context, and hold nothing useful until Fill has run. A
// null entry means that the state has no handler, so test an entry before calling it.
ZMGLStateHandlers::SetHandler ZMGLStateHandlers::Set[YXRENDERSTATE_COUNT];
ZMGLStateHandlers::GetHandler ZMGLStateHandlers::Get[YXRENDERSTATE_COUNT];
ZMGLStateHandlers::StageHandler ZMGLStateHandlers::Stage[YXTEXTURESTAGESTATE_COUNT];

namespace {

using Context = ZMGLRasterizerContext;

// Lookup tables, indexed by engine values.
constexpr GLenum kBlend[] = {GL_ZERO,
                             GL_ZERO,
                             GL_ONE,
                             GL_SRC_COLOR,
                             GL_ONE_MINUS_SRC_COLOR,
                             GL_SRC_ALPHA,
                             GL_ONE_MINUS_SRC_ALPHA,
                             GL_DST_ALPHA,
                             GL_ONE_MINUS_DST_ALPHA,
                             GL_DST_COLOR,
                             GL_ONE_MINUS_DST_COLOR,
                             GL_SRC_ALPHA_SATURATE,
                             GL_SRC_ALPHA,
                             GL_ONE_MINUS_SRC_ALPHA};
// Entries 1 to 8 are the eight comparisons from never to always. Entry 0 repeats GL_EQUAL, so a
// zero value is accepted by the depth, alpha and stencil functions rather than refused.
constexpr GLenum kCompare[] = {GL_EQUAL,   GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                               GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// Not constant, unlike its neighbours: SetStencilWrap rewrites entries 7 and 8. Entries 4 and 5
// saturate whatever that choice is.
GLenum g_StencilOp[] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR, GL_DECR};
constexpr GLenum kFill[] = {GL_FILL, GL_POINT, GL_LINE, GL_FILL};
constexpr GLenum kEnvironment[] = {GL_MODULATE, GL_REPLACE,  GL_MODULATE, GL_DECAL, GL_MODULATE,
                                   GL_DECAL,    GL_MODULATE, GL_REPLACE,  GL_ADD};
// Entries 0 to 2 need no mipmaps, the later ones do. The magnification handler and the
// single-level case of the minification handler rely on that split at 2.
constexpr GLenum kFilter[] = {GL_NEAREST,
                              GL_NEAREST,
                              GL_LINEAR,
                              GL_NEAREST_MIPMAP_NEAREST,
                              GL_NEAREST_MIPMAP_LINEAR,
                              GL_LINEAR_MIPMAP_NEAREST,
                              GL_LINEAR_MIPMAP_LINEAR,
                              GL_LINEAR_MIPMAP_LINEAR};
// Indexed by a stage argument once its two flag bits are removed. Indices 2 to 5 all read the
// stage's texture.
constexpr GLenum kSource[] = {GL_PRIMARY_COLOR_ARB, GL_PREVIOUS_ARB, GL_TEXTURE,
                              GL_TEXTURE,           GL_TEXTURE,      GL_TEXTURE};
constexpr GLenum kFogModes[] = {GL_EXP, GL_EXP2, GL_LINEAR};

// Flag bits carried by a stage argument beside its source index. They must be masked off before
// the index is looked up in kSource.
constexpr DWORD kComplement = 0x10;
constexpr DWORD kAlphaReplicate = 0x20;

// The constant, linear and quadratic terms GL uses to shrink points with distance. The initial 1,
// 0, 0 leaves the size unchanged. GL takes the three together, so a change to one term sends the
// whole array.
float g_PointAttenuation[3] = {1.0f, 0.0f, 0.0f};

// Bounds-checked table read. On an index past the end oValue is left untouched, which lets a
// caller preset a fallback, as CompleteCombiner does with GL_TEXTURE.
template <size_t N> BOOL Lookup(const GLenum (&iTable)[N], DWORD iValue, GLenum &oValue) {
    if (iValue >= N)
        return FALSE;
    oValue = iTable[iValue];
    return TRUE;
}

// Float states travel as raw bits in a DWORD, so this copies the bits and converts nothing:
// 0x3F800000 gives 1.0. The copy through memcpy avoids reading an integer through a float pointer,
// which the language does not define.
float AsFloat(DWORD iValue) {
    float value;
    memcpy(&value, &iValue, sizeof(value));
    return value;
}

DWORD FloatBits(float iValue) {
    DWORD bits;
    memcpy(&bits, &iValue, sizeof(bits));
    return bits;
}

// Reorders packed ARGB into the red, green, blue, alpha order GL expects. For example 0x80FF4000
// gives 1.0, 0.251, 0.0 and 0.502.
void ArgbToFloats(DWORD iColor, float oColor[4]) {
    oColor[0] = float((iColor >> 16) & 0xFF) / 255.0f;
    oColor[1] = float((iColor >> 8) & 0xFF) / 255.0f;
    oColor[2] = float(iColor & 0xFF) / 255.0f;
    oColor[3] = float(iColor >> 24) / 255.0f;
}

// Inverse of ArgbToFloats. Values outside 0 to 1 are clamped first so that no channel spills into
// its neighbour, and adding 0.5 rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128.
DWORD FloatsToArgb(const float iColor[4]) {
    auto byte = [](float iValue) {
        return DWORD(iValue <= 0 ? 0 : iValue >= 1 ? 255 : iValue * 255.0f + 0.5f);
    };
    return byte(iColor[3]) << 24 | byte(iColor[0]) << 16 | byte(iColor[1]) << 8 | byte(iColor[2]);
}

// Any nonzero value turns the capability on, so a masked bit such as v & 4 can be passed directly.
void Enable(GLenum iCapability, DWORD iOn) {
    if (iOn)
        glEnable(iCapability);
    else
        glDisable(iCapability);
}

DWORD Enabled(GLenum iCapability) {
    return glIsEnabled(iCapability) ? 1 : 0;
}

// GL leaves the variable alone when it rejects a name, so the zero set beforehand is what a failed
// query returns. Float works the same way.
DWORD Integer(GLenum iName) {
    GLint value = 0;
    glGetIntegerv(iName, &value);
    return DWORD(value);
}

float Float(GLenum iName) {
    GLfloat value = 0;
    glGetFloatv(iName, &value);
    return value;
}

// GL takes both factors in one call, so changing one factor means sending the other again. Both
// are looked up before the call: if either is out of range, the current blending stays as it was.
BOOL SetBlend(DWORD iSource, DWORD iDestination) {
    GLenum source, destination;
    if (!Lookup(kBlend, iSource, source) || !Lookup(kBlend, iDestination, destination))
        return FALSE;
    glBlendFunc(source, destination);
    return TRUE;
}

// The engine's reference is a byte value while GL wants 0 to 1, so 128 is sent as 128 / 255 =
// 0.502.
BOOL SetAlphaFunc(DWORD iFunction, DWORD iReference) {
    GLenum function;
    if (!Lookup(kCompare, iFunction, function))
        return FALSE;
    glAlphaFunc(function, float(iReference) / 255.0f);
    return TRUE;
}

// The three operations go to GL together. One bad value refuses the whole set and leaves GL
// unchanged.
BOOL SetStencilOp(DWORD iFail, DWORD iDepthFail, DWORD iPass) {
    GLenum fail, depthFail, pass;
    if (!Lookup(g_StencilOp, iFail, fail) || !Lookup(g_StencilOp, iDepthFail, depthFail) ||
        !Lookup(g_StencilOp, iPass, pass))
        return FALSE;
    glStencilOp(fail, depthFail, pass);
    return TRUE;
}

BOOL SetStencilFunc(DWORD iFunction, DWORD iReference, DWORD iMask) {
    GLenum function;
    if (!Lookup(kCompare, iFunction, function))
        return FALSE;
    glStencilFunc(function, GLint(iReference), iMask);
    return TRUE;
}

// Mode 0 switches fog off, and modes 1 to 3 switch it on and choose the curve, so mode 3 reads
// kFogModes[2], GL_LINEAR. Larger values are accepted without changing anything. GL has one fog
// switch, so this writes the same one as the YXRENDERSTATE_FOGENABLE handler, and the later call
// wins.
BOOL SetFogMode(DWORD iMode) {
    if (iMode == 0) {
        glDisable(GL_FOG);
        return TRUE;
    }
    if (iMode > 3)
        return TRUE;
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GLint(kFogModes[iMode - 1]));
    return TRUE;
}

// Switches coordinate generation from iFirst up to Q on the active unit, relying on the
// consecutive GL names of S, T, R and Q. With iFirst 2 it touches R and Q; with 4 or more it does
// nothing.
void SetCoordinateGeneration(int iFirst, BOOL iOn) {
    for (int i = iFirst; i < 4; ++i)
        Enable(GLenum(GL_TEXTURE_GEN_S + i), iOn);
}

// The combiner of an operation; 1 when the draw must complete it.
int Combine(DWORD iOperation, GLenum iCombine, GLenum iScale) {
    // iCombine and iScale choose the colour or the alpha half of the combiner, so both operation
    // handlers share this switch. Operations 18 to 21 and 26 send nothing here and just report
    // themselves pending, while unknown ones leave the unit unchanged and return 0.
    GLenum function = 0;
    float scale = 1.0f;
    int pending = 0;
    switch (iOperation) {
    case 0:
        function = GL_REPLACE;
        pending = 1;
        break;
    case 4:
    case 5:
    case 6:
        function = GL_MODULATE;
        // The shift gives the result scale: operations 4, 5 and 6 scale by 1, 2 and 4. Below, 8
        // and 9 scale by 1 and 2 in the same way.
        scale = float(1 << (iOperation - 4));
        break;
    case 7:
        function = GL_ADD;
        break;
    case 8:
    case 9:
        function = GL_ADD_SIGNED_ARB;
        scale = float(1 << (iOperation - 8));
        break;
    case 10:
        function = GL_SUBTRACT_ARB;
        break;
    case 11:
    case 12:
    case 13:
    case 16:
        // Interpolation needs a third argument, the weight, which the two engine arguments do not
        // supply. CompleteCombiner fills it in.
        function = GL_INTERPOLATE_ARB;
        pending = 1;
        break;
    case 18:
    case 19:
    case 20:
    case 21:
    case 26:
        return 1;
    default:
        return 0;
    }
    // The function and scale take effect only while the unit is in combine mode, so the mode is
    // sent with them.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, iCombine, GLint(function));
    glTexEnvf(GL_TEXTURE_ENV, iScale, scale);
    return pending;
}

// Splits an argument into a GL source and the operand that says how to read it. With iAlpha FALSE,
// 0x12 is the texture's inverted colour and 0x22 is the texture's alpha spread over the colour
// channels. An unknown source is refused before anything is sent.
BOOL SetArgument(DWORD iValue, GLenum iSource, GLenum iOperand, BOOL iAlpha) {
    GLenum source;
    if (!Lookup(kSource, iValue & ~(kComplement | kAlphaReplicate), source))
        return FALSE;
    GLenum operand;
    // GL accepts just alpha operands in the alpha half of the combiner, so the replicate flag
    // makes no difference there.
    if (iAlpha)
        operand = (iValue & kComplement) ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    else if (iValue & kAlphaReplicate)
        operand = (iValue & kComplement) ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    else
        operand = (iValue & kComplement) ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
    glTexEnvi(GL_TEXTURE_ENV, iSource, GLint(source));
    glTexEnvi(GL_TEXTURE_ENV, iOperand, GLint(operand));
    return TRUE;
}

} // namespace

// Helpers that work on a context, shared by the handler lambdas and by CompleteCombiner.
struct ZMGLStateHandlers::Impl {
    // The GL_POINT_SIZE_MAX parameter bounds the sizes sent.
    static float BelowPointMaximum(const Context &iContext, float iSize) {
        // Without the point parameter functions the maximum cannot be queried, so the size passes
        // through unbounded.
        if (!iContext.m_GL.PointParameterf)
            return iSize;
        const float maximum = Float(GL_POINT_SIZE_MAX_ARB);
        return iSize > maximum ? maximum : iSize;
    }

    static void SendAttenuation(const Context &iContext) {
        if (iContext.m_GL.PointParameterfv)
            iContext.m_GL.PointParameterfv(GL_POINT_DISTANCE_ATTENUATION_ARB, g_PointAttenuation);
    }

    // Stores one attenuation term divided by the square of the viewport height. GL multiplies the
    // point size by 1 / sqrt(attenuation), so the division scales the size by the height: with
    // height 600 and a constant term of 1, the term becomes 1 / 360000 and the factor 600. An
    // empty viewport is skipped, as it would divide by zero, and an unchanged term is not sent
    // again.
    static BOOL SetAttenuationCoefficient(Context &ioContext, int iIndex, DWORD iValue) {
        const float height = float(ioContext.m_Viewport.Height);
        if (height <= 0.0f)
            return TRUE;
        const float coefficient = AsFloat(iValue) / (height * height);
        if (coefficient != g_PointAttenuation[iIndex]) {
            g_PointAttenuation[iIndex] = coefficient;
            SendAttenuation(ioContext);
        }
        return TRUE;
    }

    // Null when the stage has no texture, which callers must check. The cast is unchecked, so a
    // context's stage textures have to be ZMGLTextureDesc objects.
    static ZMGLTextureDesc *BoundTexture(const Context &iContext, int iStage) {
        return static_cast<ZMGLTextureDesc *>(iContext.GetStageTexture(iStage));
    }

    // Falls back to the 2D target for an empty stage, so that there is a valid target to switch on
    // or off.
    static GLenum StageTarget(const Context &iContext, int iStage) {
        const ZMGLTextureDesc *texture = BoundTexture(iContext, iStage);
        return texture ? texture->Target() : GLenum(GL_TEXTURE_2D);
    }

    static BOOL CanCombine(const Context &iContext) { return iContext.m_GLDriver->m_Found.TextureEnvCombine; }

    // Plain GL_CLAMP mixes the border colour into filtered edges, so clamping to the edge is
    // preferred where the driver has it. Address values other than clamp and border end up
    // repeating.
    static GLint WrapMode(const Context &iContext, DWORD iAddress) {
        if (iAddress == YXTEXTURE_ADDRESSCLAMP)
            return iContext.m_GLDriver->m_Found.TextureEdgeClamp ? GL_CLAMP_TO_EDGE : GL_CLAMP;
        return iAddress == YXTEXTURE_ADDRESSBORDER ? GL_CLAMP_TO_BORDER_ARB : GL_REPEAT;
    }

    // The sampler handlers act on the bound texture only, which keeps the value.
    static BOOL SetWrap(Context &ioContext, int iStage, DWORD iValue, BOOL iU, BOOL iV) {
        // Wrapping belongs to the texture object in GL, not to the unit. With no texture bound
        // there is nothing to set, and the call still succeeds.
        ZMGLTextureDesc *texture = BoundTexture(ioContext, iStage);
        if (!texture)
            return TRUE;
        if (iU)
            texture->AddressU = iValue;
        if (iV)
            texture->AddressV = iValue;
        // glTexParameteri changes the texture bound to the active unit, so the stage's unit must
        // be selected first.
        ioContext.SelectUnit(iStage);
        const GLint mode = WrapMode(ioContext, iValue);
        if (iU)
            glTexParameteri(texture->Target(), GL_TEXTURE_WRAP_S, mode);
        if (iV)
            glTexParameteri(texture->Target(), GL_TEXTURE_WRAP_T, mode);
        return TRUE;
    }

    // Applies a whole-stage preset. Value 0 ends the texture chain at iStage, three other values
    // switch the stage's target on with a simple environment mode, and the rest are refused.
    // Without the function that selects units every value is refused.
    static BOOL SetPreset(Context &ioContext, int iStage, DWORD iValue) {
        if (!ioContext.m_GL.ActiveTexture)
            return FALSE;
        const int units = ioContext.TextureUnitCount();
        if (iValue == 0) {
            ioContext.SelectUnit(iStage);
            ioContext.m_State.Target(iStage, StageTarget(ioContext, iStage), FALSE);
            // Later stages are switched off as well and their textures forgotten. With four units
            // and iStage 1, stages 2 and 3 are cleared if they hold textures, while stage 1 keeps
            // its texture pointer.
            for (int later = iStage + 1; later < units; ++later) {
                if (!BoundTexture(ioContext, later))
                    continue;
                ioContext.SelectUnit(later);
                // StageTarget reads the stage's texture, so this must come before the pointer is
                // cleared, or a cube map would be taken for a 2D texture.
                ioContext.m_State.Target(later, StageTarget(ioContext, later), FALSE);
                ioContext.m_StageTextures[later] = nullptr;
            }
            // Leaves unit 0 active whichever stage was ended.
            ioContext.SelectUnit(0);
            return TRUE;
        }
        const BOOL known = iValue == 19 || ((iValue == 145 || iValue == 34) && iStage < units);
        if (!known)
            return FALSE;
        ioContext.SelectUnit(iStage);
        ioContext.m_State.Target(iStage, StageTarget(ioContext, iStage), TRUE);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, iValue == 34 ? GL_ADD : GL_MODULATE);
        return TRUE;
    }

    static BOOL SetCoordinateIndex(Context &ioContext, int iStage, DWORD iValue) {
        // The low byte names the vertex coordinate set and the high word the way coordinates are
        // generated: 0x20001 means set 1 with eye-linear generation. The set is recorded even when
        // the generation mode is refused below.
        ioContext.m_TexCoordSet[iStage] = int(iValue & 0xFF);
        if (!ioContext.m_GLDriver->m_Found.TextureCubeMap)
            return TRUE;
        if (iValue < 0x10000) {
            SetCoordinateGeneration(0, FALSE);
            return TRUE;
        }
        GLint mode;
        switch (iValue & 0xFFFF0000) {
        case 0x10000:
            mode = GL_NORMAL_MAP_ARB;
            break;
        case 0x20000:
            mode = GL_EYE_LINEAR;
            break;
        case 0x30000:
            mode = GL_REFLECTION_MAP_ARB;
            break;
        default:
            return FALSE;
        }
        ioContext.SelectUnit(iStage);
        // The number of generated coordinates comes from the stage's transform flags, so those
        // must already be stored. Bit 0x100 asks for all four, otherwise the low byte is the
        // count. Flags of 2 generate S and T; flags of 0x103 give 4, cut to 3 for the map modes.
        const DWORD flags = ioContext.m_StageStates[iStage][YXTSS_TEXTURETRANSFORMFLAGS].Value;
        int count = (flags & 0x100) ? 4 : int(flags & 0xFF);
        // The map modes give three coordinates; GL refuses them for Q.
        const int most = mode == GL_EYE_LINEAR ? 4 : 3;
        count = count > most ? most : count;
        for (int i = 0; i < count; ++i) {
            glEnable(GLenum(GL_TEXTURE_GEN_S + i));
            glTexGeni(GLenum(GL_S + i), GL_TEXTURE_GEN_MODE, mode);
        }
        return TRUE;
    }
};

// Chooses whether stencil operations 7 and 8 wrap or saturate. It changes the table and sends
// nothing, so call it before those operations are set; one already sent to GL stays as it is. The
// choice applies to all contexts.
void ZMGLStateHandlers::SetStencilWrap(BOOL iWrap) {
    g_StencilOp[7] = iWrap ? GL_INCR_WRAP_EXT : GL_INCR;
    g_StencilOp[8] = iWrap ? GL_DECR_WRAP_EXT : GL_DECR;
}

// Finishes a stage whose colour operation was left pending, once its arguments are known. It
// selects no unit, so the stage's unit must be active already. Stages not marked 1 are left alone.
// On success the mark becomes -1, which tells the colour operation handler that argument slots
// were overwritten; operations it cannot finish keep their mark.
void ZMGLStateHandlers::CompleteCombiner(Context &ioContext, int iStage) {
    if (ioContext.m_CombinerSetup[iStage] != 1 || !Impl::CanCombine(ioContext))
        return;
    const auto &states = ioContext.m_StageStates[iStage];
    const DWORD operation = states[YXTSS_COLOROP].Value;
    const DWORD colorArgs[2] = {states[YXTSS_COLORARG1].Value, states[YXTSS_COLORARG2].Value};
    auto source = [](int iSource, GLenum iWhat, GLenum iOperand, BOOL iAlpha) {
        glTexEnvi(GL_TEXTURE_ENV, GLenum((iAlpha ? GL_SOURCE0_ALPHA_ARB : GL_SOURCE0_RGB_ARB) + iSource),
                  GLint(iWhat));
        glTexEnvi(GL_TEXTURE_ENV, GLenum((iAlpha ? GL_OPERAND0_ALPHA_ARB : GL_OPERAND0_RGB_ARB) + iSource),
                  GLint(iOperand));
    };
    // Reduces an argument to its GL source and ignores the flag bits. An unknown source keeps the
    // preset GL_TEXTURE, because Lookup does not write on failure.
    auto lookup = [](DWORD iArgument) {
        GLenum value = GL_TEXTURE;
        Lookup(kSource, iArgument & ~(kComplement | kAlphaReplicate), value);
        return value;
    };
    switch (operation) {
    case 0:
        // Combine chose GL_REPLACE for this operation, so reading the previous stage's result
        // passes it through unchanged.
        source(0, GL_PREVIOUS_ARB, GL_SRC_COLOR, FALSE);
        source(0, GL_PREVIOUS_ARB, GL_SRC_ALPHA, TRUE);
        break;
    case 11:
        // Interpolation computes s0 * s2 + s1 * (1 - s2). With s0 the inverse of zero, that is
        // one, this becomes arg1 + arg2 * (1 - arg1), a sum that cannot pass 1: two arguments of
        // 0.5 give 0.75. Colour and alpha are both set up.
        for (BOOL alpha : {FALSE, TRUE}) {
            const DWORD args[2] = {states[alpha ? YXTSS_ALPHAARG1 : YXTSS_COLORARG1].Value,
                                   states[alpha ? YXTSS_ALPHAARG2 : YXTSS_COLORARG2].Value};
            // GL takes no zero source: the constant colour, black as nothing sets it, stands in.
            source(0, GL_CONSTANT_ARB, alpha ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE_MINUS_SRC_COLOR, alpha);
            source(1, lookup(args[1]), alpha ? GL_SRC_ALPHA : GL_SRC_COLOR, alpha);
            source(2, lookup(args[0]), alpha ? GL_SRC_ALPHA : GL_SRC_COLOR, alpha);
        }
        break;
    case 12:
    case 13:
    case 16: {
        // Three blends that differ in whose alpha is the weight. Slot 2 receives it, so a weight
        // of 0.25 gives a quarter of the first argument and three quarters of the second.
        const GLenum what = operation == 12   ? GL_PRIMARY_COLOR_ARB
                            : operation == 13 ? GL_TEXTURE
                                              : GL_PREVIOUS_ARB;
        source(2, what, GL_SRC_ALPHA, FALSE);
        source(2, what, GL_SRC_ALPHA, TRUE);
        break;
    }
    case 18:
    case 19:
    case 20:
    case 21: {
        // These operations compute p * second + q, where p and q are two readings of the first
        // argument. For 18, p is its alpha and q its colour: alpha 0.5, colour 0.2 and a second
        // argument of 0.6 give 0.5 * 0.6 + 0.2 = 0.5.
        static const GLenum kP[4] = {GL_SRC_ALPHA, GL_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA,
                                     GL_ONE_MINUS_SRC_COLOR};
        static const GLenum kQ[4] = {GL_SRC_COLOR, GL_SRC_ALPHA, GL_SRC_COLOR, GL_SRC_ALPHA};
        const GLenum p = kP[operation - 18], q = kQ[operation - 18];
        const GLenum first = lookup(colorArgs[0]), second = lookup(colorArgs[1]);
        const ZMGLExtensions &found = ioContext.m_GLDriver->m_Found;
        if (found.TextureEnvCombine4) {
            // This mode adds two products, s0 * s1 + s2 * s3. Inverting a zero source makes s3
            // equal to one, so q is added unscaled.
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE4_NV);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_ADD);
            glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 1.0f);
            source(0, first, p, FALSE);
            source(1, second, GL_SRC_COLOR, FALSE);
            source(2, first, q, FALSE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE3_RGB_NV, GL_ZERO);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND3_RGB_NV, GL_ONE_MINUS_SRC_COLOR);
        } else if (found.TextureEnvCombine3) {
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
            // This function computes s0 * s2 + s1, so q goes into slot 1 and the second argument
            // into slot 2, the reverse of the branch above.
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE_ADD_ATI);
            glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 1.0f);
            source(0, first, p, FALSE);
            source(1, first, q, FALSE);
            source(2, second, GL_SRC_COLOR, FALSE);
        } else {
            // Neither extension is present, so the stage stays marked 1 and its combiner is
            // untouched.
            return;
        }
        break;
    }
    default:
        return;
    }
    // Records that the slots no longer match the stage's stored arguments. The next colour
    // operation uses this to have them sent again.
    ioContext.m_CombinerSetup[iStage] = -1;
}

// ---------------------------------------------------------------------------
// The tables

void ZMGLStateHandlers::Fill() {
    // Clearing first leaves null for states not assigned below, and lets Fill be run again.
    for (SetHandler &handler : Set)
        handler = nullptr;
    for (GetHandler &handler : Get)
        handler = nullptr;
    for (StageHandler &handler : Stage)
        handler = nullptr;
    // For states that have no GL call here: the value is accepted and nothing is sent.
    auto accept = [](Context &, DWORD) { return TRUE; };
    auto zero = [](Context &) { return DWORD(0); };

    // Enable returns nothing, so the comma expression supplies the handler's TRUE. The other
    // one-line handlers do the same.
    Set[YXRENDERSTATE_ANTIALIAS] = [](Context &, DWORD v) { return Enable(GL_LINE_SMOOTH, v), TRUE; };
    Set[YXRENDERSTATE_TEXTUREPERSPECTIVE] = [](Context &, DWORD v) {
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, v ? GL_NICEST : GL_FASTEST);
        return TRUE;
    };
    Set[YXRENDERSTATE_ZENABLE] = [](Context &, DWORD v) { return Enable(GL_DEPTH_TEST, v), TRUE; };
    Set[YXRENDERSTATE_FILLMODE] = [](Context &, DWORD v) {
        GLenum mode;
        if (!Lookup(kFill, v, mode))
            return FALSE;
        glPolygonMode(GL_FRONT_AND_BACK, mode);
        return TRUE;
    };
    Set[YXRENDERSTATE_SHADEMODE] = [](Context &, DWORD v) {
        // Any value other than flat shades smoothly, so none is refused.
        glShadeModel(v == YXSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
        return TRUE;
    };
    Set[YXRENDERSTATE_LINEPATTERN] = [](Context &, DWORD v) {
        glLineStipple(1, GLushort(v));
        return TRUE;
    };
    Set[YXRENDERSTATE_ZWRITEENABLE] = [](Context &, DWORD v) {
        glDepthMask(v ? GL_TRUE : GL_FALSE);
        return TRUE;
    };
    Set[YXRENDERSTATE_ALPHATESTENABLE] = [](Context &, DWORD v) { return Enable(GL_ALPHA_TEST, v), TRUE; };
    // The new factor comes from v and the other one from the context. The alpha and stencil
    // handlers below pair their values in the same way.
    Set[YXRENDERSTATE_SRCBLEND] = [](Context &c, DWORD v) {
        return SetBlend(v, c.RenderStateValue(YXRENDERSTATE_DESTBLEND));
    };
    Set[YXRENDERSTATE_DESTBLEND] = [](Context &c, DWORD v) {
        return SetBlend(c.RenderStateValue(YXRENDERSTATE_SRCBLEND), v);
    };
    Set[YXRENDERSTATE_CULLMODE] = [](Context &c, DWORD v) {
        if (v == YXCULL_NONE) {
            glDisable(GL_CULL_FACE);
            return TRUE;
        }
        glEnable(GL_CULL_FACE);
        // Drawing into a texture turns the picture upside down, as inverse winding does.
        const BOOL flipped = (c.m_RenderToTexture != 0) != (c.m_InverseWinding != 0);
        // The direction named by v is the one to be culled, so the opposite one becomes the front
        // face, given that GL culls back faces by default. YXCULL_CCW alone selects GL_CW; one
        // flip turns that into GL_CCW, and two flips cancel out.
        const BOOL clockwise = (v == YXCULL_CCW) != flipped;
        glFrontFace(clockwise ? GL_CW : GL_CCW);
        return TRUE;
    };
    Set[YXRENDERSTATE_ZFUNC] = [](Context &, DWORD v) {
        GLenum function;
        if (!Lookup(kCompare, v, function))
            return FALSE;
        glDepthFunc(function);
        return TRUE;
    };
    Set[YXRENDERSTATE_ALPHAREF] = [](Context &c, DWORD v) {
        return SetAlphaFunc(c.RenderStateValue(YXRENDERSTATE_ALPHAFUNC), v);
    };
    Set[YXRENDERSTATE_ALPHAFUNC] = [](Context &c, DWORD v) {
        return SetAlphaFunc(v, c.RenderStateValue(YXRENDERSTATE_ALPHAREF));
    };
    Set[YXRENDERSTATE_DITHERENABLE] = [](Context &, DWORD v) { return Enable(GL_DITHER, v), TRUE; };
    Set[YXRENDERSTATE_ALPHABLENDENABLE] = [](Context &, DWORD v) { return Enable(GL_BLEND, v), TRUE; };
    Set[YXRENDERSTATE_FOGENABLE] = [](Context &, DWORD v) { return Enable(GL_FOG, v), TRUE; };
    Set[YXRENDERSTATE_SPECULARENABLE] = [](Context &c, DWORD v) {
        // Recorded in the context, with no GL call made here.
        c.m_Specular = v != 0;
        return TRUE;
    };
    Set[YXRENDERSTATE_FOGCOLOR] = [](Context &, DWORD v) {
        float color[4];
        ArgbToFloats(v, color);
        glFogfv(GL_FOG_COLOR, color);
        return TRUE;
    };
    Set[YXRENDERSTATE_FOGPIXELMODE] = [](Context &, DWORD v) { return SetFogMode(v); };
    // Copies the entry set just above, so the two lines must stay in this order. Pixel and vertex
    // fog modes drive the same GL fog, and the last one set counts.
    Set[YXRENDERSTATE_FOGVERTEXMODE] = Set[YXRENDERSTATE_FOGPIXELMODE];
    Set[YXRENDERSTATE_FOGSTART] = [](Context &, DWORD v) { return glFogf(GL_FOG_START, AsFloat(v)), TRUE; };
    Set[YXRENDERSTATE_FOGEND] = [](Context &, DWORD v) { return glFogf(GL_FOG_END, AsFloat(v)), TRUE; };
    Set[YXRENDERSTATE_FOGDENSITY] = [](Context &, DWORD v) {
        return glFogf(GL_FOG_DENSITY, AsFloat(v)), TRUE;
    };
    for (DWORD state : {YXRENDERSTATE_EDGEANTIALIAS, YXRENDERSTATE_ZBIAS, YXRENDERSTATE_RANGEFOGENABLE,
                        YXRENDERSTATE_TEXTUREFACTOR, YXRENDERSTATE_COLORVERTEX})
        Set[state] = accept;
    for (DWORD state = YXRENDERSTATE_WRAP0; state <= YXRENDERSTATE_WRAP7; ++state)
        Set[state] = accept;
    Set[YXRENDERSTATE_STENCILENABLE] = [](Context &, DWORD v) { return Enable(GL_STENCIL_TEST, v), TRUE; };
    Set[YXRENDERSTATE_STENCILFAIL] = [](Context &c, DWORD v) {
        return SetStencilOp(v, c.RenderStateValue(YXRENDERSTATE_STENCILZFAIL),
                            c.RenderStateValue(YXRENDERSTATE_STENCILPASS));
    };
    Set[YXRENDERSTATE_STENCILZFAIL] = [](Context &c, DWORD v) {
        return SetStencilOp(c.RenderStateValue(YXRENDERSTATE_STENCILFAIL), v,
                            c.RenderStateValue(YXRENDERSTATE_STENCILPASS));
    };
    Set[YXRENDERSTATE_STENCILPASS] = [](Context &c, DWORD v) {
        return SetStencilOp(c.RenderStateValue(YXRENDERSTATE_STENCILFAIL),
                            c.RenderStateValue(YXRENDERSTATE_STENCILZFAIL), v);
    };
    Set[YXRENDERSTATE_STENCILFUNC] = [](Context &c, DWORD v) {
        return SetStencilFunc(v, c.RenderStateValue(YXRENDERSTATE_STENCILREF),
                              c.RenderStateValue(YXRENDERSTATE_STENCILMASK));
    };
    Set[YXRENDERSTATE_STENCILREF] = [](Context &c, DWORD v) {
        return SetStencilFunc(c.RenderStateValue(YXRENDERSTATE_STENCILFUNC), v,
                              c.RenderStateValue(YXRENDERSTATE_STENCILMASK));
    };
    Set[YXRENDERSTATE_STENCILMASK] = [](Context &c, DWORD v) {
        return SetStencilFunc(c.RenderStateValue(YXRENDERSTATE_STENCILFUNC),
                              c.RenderStateValue(YXRENDERSTATE_STENCILREF), v);
    };
    Set[YXRENDERSTATE_STENCILWRITEMASK] = [](Context &, DWORD v) { return glStencilMask(v), TRUE; };
    Set[YXRENDERSTATE_CLIPPING] = [](Context &c, DWORD v) {
        if (c.m_GLDriver->m_Found.ClipVolumeHint)
            glHint(GL_CLIP_VOLUME_CLIPPING_HINT_EXT, v ? GL_NICEST : GL_FASTEST);
        return TRUE;
    };
    Set[YXRENDERSTATE_LIGHTING] = [](Context &, DWORD v) { return Enable(GL_LIGHTING, v), TRUE; };
    Set[YXRENDERSTATE_AMBIENT] = [](Context &, DWORD v) {
        float color[4];
        ArgbToFloats(v, color);
        // The ambient light is made opaque whatever alpha the engine's colour carries.
        color[3] = 1.0f;
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, color);
        return TRUE;
    };
    Set[YXRENDERSTATE_LOCALVIEWER] = [](Context &, DWORD v) {
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GLint(v));
        return TRUE;
    };
    Set[YXRENDERSTATE_NORMALIZENORMALS] = [](Context &, DWORD v) { return Enable(GL_NORMALIZE, v), TRUE; };
    Set[YXRENDERSTATE_CLIPPLANEENABLE] = [](Context &, DWORD v) {
        // Bit i controls plane i, so a value of 5 enables planes 0 and 2 and disables the rest.
        // The loop stops at GL's plane count and at the 32 bits of the value.
        const int planes = int(Integer(GL_MAX_CLIP_PLANES));
        for (int i = 0; i < planes && i < 32; ++i)
            Enable(GLenum(GL_CLIP_PLANE0 + i), v & (1u << i));
        return TRUE;
    };
    Set[YXRENDERSTATE_POINTSIZE] = [](Context &c, DWORD v) {
        glPointSize(Impl::BelowPointMaximum(c, AsFloat(v)));
        return TRUE;
    };
    Set[YXRENDERSTATE_POINTSIZE_MIN] = [](Context &c, DWORD v) {
        if (c.m_GL.PointParameterf)
            c.m_GL.PointParameterf(GL_POINT_SIZE_MIN_ARB, AsFloat(v));
        return TRUE;
    };
    Set[YXRENDERSTATE_POINTSPRITEENABLE] = [](Context &c, DWORD v) {
        if (!c.m_GL.PointParameterf)
            return TRUE;
        Enable(GL_POINT_SPRITE_ARB, v);
        // Coordinate replacement is stored per texture unit, so the loop visits them all. The
        // active unit is saved here and restored afterwards, so that later calls still reach the
        // unit they expect.
        const GLint active = GLint(Integer(GL_ACTIVE_TEXTURE_ARB));
        for (int unit = 0; unit < c.TextureUnitCount(); ++unit) {
            if (c.m_GL.ActiveTexture)
                c.m_GL.ActiveTexture(GLenum(GL_TEXTURE0_ARB + unit));
            glTexEnvf(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, v ? 1.0f : 0.0f);
        }
        if (c.m_GL.ActiveTexture)
            c.m_GL.ActiveTexture(GLenum(active));
        c.m_PointSprite = v != 0;
        return TRUE;
    };
    Set[YXRENDERSTATE_POINTSCALEENABLE] = [](Context &c, DWORD v) {
        if (!c.m_GL.PointParameterfv)
            return TRUE;
        // Switching scaling off restores 1, 0, 0, which keeps points at their set size. Switching
        // it on sends the terms gathered so far.
        if (!v) {
            g_PointAttenuation[0] = 1.0f;
            g_PointAttenuation[1] = g_PointAttenuation[2] = 0.0f;
        }
        Impl::SendAttenuation(c);
        return TRUE;
    };
    Set[YXRENDERSTATE_POINTSCALE_A] = [](Context &c, DWORD v) {
        return Impl::SetAttenuationCoefficient(c, 0, v);
    };
    Set[YXRENDERSTATE_POINTSCALE_B] = [](Context &c, DWORD v) {
        return Impl::SetAttenuationCoefficient(c, 1, v);
    };
    Set[YXRENDERSTATE_POINTSCALE_C] = [](Context &c, DWORD v) {
        return Impl::SetAttenuationCoefficient(c, 2, v);
    };
    Set[YXRENDERSTATE_POINTSIZE_MAX] = [](Context &c, DWORD v) {
        if (c.m_GL.PointParameterf)
            c.m_GL.PointParameterf(GL_POINT_SIZE_MAX_ARB, Impl::BelowPointMaximum(c, AsFloat(v)));
        return TRUE;
    };
    Set[YXRENDERSTATE_TEXTURETARGET] = [](Context &c, DWORD v) {
        c.m_RenderToTexture = v != 0;
        // The front-face direction depends on this flag, so the stored cull mode is marked
        // invalid. Nothing is sent here: the new direction reaches GL when the cull mode handler
        // runs again. Inverse winding below follows the same rule.
        c.m_RenderStates[YXRENDERSTATE_CULLMODE].Flags &= ~DWORD(ZMSTATE_VALID);
        return TRUE;
    };
    Set[YXRENDERSTATE_INVERSEWINDING] = [](Context &c, DWORD v) {
        c.m_InverseWinding = v != 0;
        c.m_RenderStates[YXRENDERSTATE_CULLMODE].Flags &= ~DWORD(ZMSTATE_VALID);
        return TRUE;
    };

    // Get handlers, asked only while the cache holds no value.
    Get[YXRENDERSTATE_TEXTUREPERSPECTIVE] = [](Context &) {
        return DWORD(Integer(GL_PERSPECTIVE_CORRECTION_HINT) == GL_NICEST);
    };
    Get[YXRENDERSTATE_ZENABLE] = [](Context &) { return Enabled(GL_DEPTH_TEST); };
    Get[YXRENDERSTATE_DITHERENABLE] = [](Context &) { return Enabled(GL_DITHER); };
    Get[YXRENDERSTATE_ALPHABLENDENABLE] = [](Context &) { return Enabled(GL_BLEND); };
    Get[YXRENDERSTATE_FOGENABLE] = [](Context &) { return Enabled(GL_FOG); };
    Get[YXRENDERSTATE_STENCILENABLE] = [](Context &) { return Enabled(GL_STENCIL_TEST); };
    Get[YXRENDERSTATE_NORMALIZENORMALS] = [](Context &) { return Enabled(GL_NORMALIZE); };
    Get[YXRENDERSTATE_POINTSPRITEENABLE] = [](Context &c) {
        return c.m_GL.PointParameterf ? Enabled(GL_POINT_SPRITE_ARB) : DWORD(0);
    };
    Get[YXRENDERSTATE_ZWRITEENABLE] = [](Context &) { return Integer(GL_DEPTH_WRITEMASK); };
    Get[YXRENDERSTATE_SPECULARENABLE] = [](Context &c) { return DWORD(c.m_Specular != 0); };
    Get[YXRENDERSTATE_TEXTURETARGET] = [](Context &c) { return DWORD(c.m_RenderToTexture != 0); };
    Get[YXRENDERSTATE_INVERSEWINDING] = [](Context &c) { return DWORD(c.m_InverseWinding != 0); };
    Get[YXRENDERSTATE_FOGCOLOR] = [](Context &) {
        float color[4] = {};
        glGetFloatv(GL_FOG_COLOR, color);
        return FloatsToArgb(color);
    };
    Get[YXRENDERSTATE_STENCILREF] = [](Context &) { return Integer(GL_STENCIL_REF); };
    Get[YXRENDERSTATE_STENCILMASK] = [](Context &) { return Integer(GL_STENCIL_VALUE_MASK); };
    Get[YXRENDERSTATE_STENCILWRITEMASK] = [](Context &) { return Integer(GL_STENCIL_WRITEMASK); };
    Get[YXRENDERSTATE_LOCALVIEWER] = [](Context &) { return Integer(GL_LIGHT_MODEL_LOCAL_VIEWER); };
    Get[YXRENDERSTATE_CLIPPLANEENABLE] = [](Context &) {
        DWORD bits = 0;
        const int planes = int(Integer(GL_MAX_CLIP_PLANES));
        // Mirrors the setter: plane i is returned in bit i, within the same two limits.
        for (int i = 0; i < planes && i < 32; ++i)
            bits |= Enabled(GLenum(GL_CLIP_PLANE0 + i)) << i;
        return bits;
    };
    Get[YXRENDERSTATE_POINTSIZE] = [](Context &c) {
        const float size = Float(GL_POINT_SIZE);
        return FloatBits(c.m_PointSprite ? size * float(c.m_Viewport.Height) : size);
    };
    Get[YXRENDERSTATE_POINTSIZE_MIN] = [](Context &c) {
        return c.m_GL.PointParameterf ? FloatBits(Float(GL_POINT_SIZE_MIN_ARB)) : DWORD(0);
    };
    Get[YXRENDERSTATE_POINTSIZE_MAX] = [](Context &c) {
        return c.m_GL.PointParameterf ? FloatBits(Float(GL_POINT_SIZE_MAX_ARB)) : DWORD(0);
    };
    Get[YXRENDERSTATE_POINTSCALEENABLE] = [](Context &) { return DWORD(1); };
    Get[YXRENDERSTATE_POINTSCALE_A] = [](Context &) { return FloatBits(g_PointAttenuation[0]); };
    Get[YXRENDERSTATE_POINTSCALE_B] = [](Context &) { return FloatBits(g_PointAttenuation[1]); };
    Get[YXRENDERSTATE_POINTSCALE_C] = [](Context &) { return FloatBits(g_PointAttenuation[2] * 1000.0f); };
    for (DWORD state : {YXRENDERSTATE_ANTIALIAS, YXRENDERSTATE_FILLMODE, YXRENDERSTATE_SHADEMODE,
                        YXRENDERSTATE_LINEPATTERN, YXRENDERSTATE_ALPHATESTENABLE, YXRENDERSTATE_SRCBLEND,
                        YXRENDERSTATE_DESTBLEND, YXRENDERSTATE_EDGEANTIALIAS, YXRENDERSTATE_ZBIAS,
                        YXRENDERSTATE_RANGEFOGENABLE, YXRENDERSTATE_TEXTUREFACTOR})
        Get[state] = zero;
    // These ranges depend on the numeric order of the render states. They are filled after the
    // individual readers, so a state that has its own reader must not be numbered inside one, or
    // that reader would be replaced by zero.
    for (DWORD state = YXRENDERSTATE_CULLMODE; state <= YXRENDERSTATE_ALPHAFUNC; ++state)
        Get[state] = zero;
    for (DWORD state = YXRENDERSTATE_FOGPIXELMODE; state <= YXRENDERSTATE_FOGDENSITY; ++state)
        Get[state] = zero;
    for (DWORD state = YXRENDERSTATE_STENCILFAIL; state <= YXRENDERSTATE_STENCILFUNC; ++state)
        Get[state] = zero;
    for (DWORD state = YXRENDERSTATE_WRAP0; state <= YXRENDERSTATE_LIGHTING; ++state)
        Get[state] = zero;
    for (DWORD state = YXRENDERSTATE_AMBIENT; state <= YXRENDERSTATE_COLORVERTEX; ++state)
        Get[state] = zero;

    // Texture stages.
    Stage[YXTSS_COLOROP] = [](Context &c, int s, DWORD v) {
        if (!Impl::CanCombine(c))
            return FALSE;
        // A completed combiner overwrote argument slots. Clearing the valid flags keeps the stored
        // arguments from passing for what GL holds. This must precede the assignment to
        // m_CombinerSetup below, which erases the -1 mark.
        if (c.m_CombinerSetup[s] == -1)
            for (DWORD state : {YXTSS_COLORARG1, YXTSS_COLORARG2, YXTSS_ALPHAARG1, YXTSS_ALPHAARG2})
                c.m_StageStates[s][state].Flags &= ~DWORD(ZMSTATE_VALID);
        c.SelectUnit(s);
        c.m_CombinerSetup[s] = Combine(v, GL_COMBINE_RGB_ARB, GL_RGB_SCALE_ARB);
        return TRUE;
    };
    Stage[YXTSS_COLORARG1] = [](Context &c, int, DWORD v) {
        return BOOL(Impl::CanCombine(c) && SetArgument(v, GL_SOURCE0_RGB_ARB, GL_OPERAND0_RGB_ARB, FALSE));
    };
    Stage[YXTSS_COLORARG2] = [](Context &c, int, DWORD v) {
        return BOOL(Impl::CanCombine(c) && SetArgument(v, GL_SOURCE1_RGB_ARB, GL_OPERAND1_RGB_ARB, FALSE));
    };
    Stage[YXTSS_ALPHAOP] = [](Context &c, int s, DWORD v) {
        if (!Impl::CanCombine(c))
            return FALSE;
        c.SelectUnit(s);
        // The pending result is dropped: completion is driven by the colour operation alone.
        Combine(v, GL_COMBINE_ALPHA_ARB, GL_ALPHA_SCALE);
        return TRUE;
    };
    Stage[YXTSS_ALPHAARG1] = [](Context &c, int, DWORD v) {
        return BOOL(Impl::CanCombine(c) && SetArgument(v, GL_SOURCE0_ALPHA_ARB, GL_OPERAND0_ALPHA_ARB, TRUE));
    };
    Stage[YXTSS_ALPHAARG2] = [](Context &c, int, DWORD v) {
        return BOOL(Impl::CanCombine(c) && SetArgument(v, GL_SOURCE1_ALPHA_ARB, GL_OPERAND1_ALPHA_ARB, TRUE));
    };
    Stage[YXTSS_TEXCOORDINDEX] = Impl::SetCoordinateIndex;
    Stage[YXTSS_ADDRESS] = [](Context &c, int s, DWORD v) { return Impl::SetWrap(c, s, v, TRUE, TRUE); };
    Stage[YXTSS_ADDRESSU] = [](Context &c, int s, DWORD v) { return Impl::SetWrap(c, s, v, TRUE, FALSE); };
    Stage[YXTSS_ADDRESSV] = [](Context &c, int s, DWORD v) { return Impl::SetWrap(c, s, v, FALSE, TRUE); };
    Stage[YXTSS_BORDERCOLOR] = [](Context &c, int s, DWORD v) {
        ZMGLTextureDesc *texture = Impl::BoundTexture(c, s);
        if (!texture)
            return TRUE;
        // The colour is kept with the texture in either case, but goes to GL just on hardware
        // drivers.
        texture->BorderColor = v;
        c.SelectUnit(s);
        if (c.m_GLDriver->m_Hardware) {
            float color[4];
            ArgbToFloats(v, color);
            glTexParameterfv(texture->Target(), GL_TEXTURE_BORDER_COLOR, color);
        }
        return TRUE;
    };
    Stage[YXTSS_MAGFILTER] = [](Context &c, int s, DWORD v) {
        ZMGLTextureDesc *texture = Impl::BoundTexture(c, s);
        if (!texture)
            return TRUE;
        texture->MagFilter = v;
        c.SelectUnit(s);
        // GL magnifies with nearest or linear filtering and has no mipmap modes there, so larger
        // values become 2, GL_LINEAR.
        glTexParameteri(texture->Target(), GL_TEXTURE_MAG_FILTER, GLint(kFilter[v > 2 ? 2 : v]));
        return TRUE;
    };
    Stage[YXTSS_MINFILTER] = [](Context &c, int s, DWORD v) {
        ZMGLTextureDesc *texture = Impl::BoundTexture(c, s);
        GLenum filter;
        // A mipmap filter on a texture without a full chain makes it incomplete in GL, so with
        // fewer than two levels it is lowered to GL_LINEAR: 6 is sent as entry 2. The lookup
        // precedes the texture test, so a bad value is refused even on an empty stage.
        if (!Lookup(kFilter, texture && texture->MipMapCount < 2 && v > 2 ? 2 : v, filter))
            return FALSE;
        if (!texture)
            return TRUE;
        // Keeps the requested filter, not the lowered one that may have been sent.
        texture->MinFilter = v;
        c.SelectUnit(s);
        glTexParameteri(texture->Target(), GL_TEXTURE_MIN_FILTER, GLint(filter));
        return TRUE;
    };
    Stage[YXTSS_TEXTURETRANSFORMFLAGS] = [](Context &c, int s, DWORD v) {
        c.SelectUnit(s);
        // The low three bits count the coordinates in use, and generation is switched off for
        // those beyond: 2 switches off R and Q, 0 all four. Switching generation on is left to
        // SetCoordinateIndex.
        if ((v & 7) < 4)
            SetCoordinateGeneration(int(v & 7), FALSE);
        return TRUE;
    };
    Stage[YXTSS_BLENDMODE] = [](Context &c, int s, DWORD v) {
        GLenum mode;
        if (!Lookup(kEnvironment, v, mode))
            return FALSE;
        c.SelectUnit(s);
        // Replaces the unit's environment mode, the same GL setting that Combine and SetPreset
        // write. The last of them to run decides how the stage mixes.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLint(mode));
        ++c.m_CacheMisses;
        return TRUE;
    };
    Stage[YXTSS_COMBINEPRESET] = Impl::SetPreset;
}
