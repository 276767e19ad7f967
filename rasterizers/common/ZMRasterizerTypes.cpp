/*
 * Turns an object kind into its table bit and gives each render state's starting value, both from
 * the argument alone.
 */
#include "rasterizers/common/ZMRasterizerTypes.h"

// Every object lookup of every draw asks it: no loop.
int ZMObjectKindBit(DWORD iKind) {
    // Clearing the lowest set bit leaves zero only for a single bit: 64 gives 6, while 3 leaves 2
    // and yields -1.
    if (iKind == 0 || iKind >= (1u << ZMRASTERIZER_OBJECTKINDS) || (iKind & (iKind - 1)) != 0)
        return -1;
    return __builtin_ctz(iKind);
}

DWORD YxGetRenderStateDefault(DWORD iState) {
    // Cases are grouped by number, not meaning: 2 is YXSHADE_GOURAUD for shading and YXBLEND_ONE
    // for the source blend.
    switch (iState) {
    case YXRENDERSTATE_ZENABLE:
    case YXRENDERSTATE_ZWRITEENABLE:
    case YXRENDERSTATE_STENCILFAIL:
    case YXRENDERSTATE_STENCILZFAIL:
    case YXRENDERSTATE_STENCILPASS:
    case YXRENDERSTATE_CLIPPING:
    case YXRENDERSTATE_LIGHTING:
    case YXRENDERSTATE_LOCALVIEWER:
    case YXRENDERSTATE_NORMALIZENORMALS:
    case YXRENDERSTATE_DESTBLEND:
        return 1;
    case YXRENDERSTATE_SHADEMODE:
    case YXRENDERSTATE_SRCBLEND:
        return 2;
    case YXRENDERSTATE_FILLMODE:
    case YXRENDERSTATE_CULLMODE:
        return 3;
    case YXRENDERSTATE_ZFUNC:
        return YXCMP_LESSEQUAL;
    case YXRENDERSTATE_ALPHAFUNC:
    case YXRENDERSTATE_STENCILFUNC:
        return YXCMP_ALWAYS;
    case YXRENDERSTATE_STENCILMASK:
    case YXRENDERSTATE_STENCILWRITEMASK:
        return 0xFFFFFFFF;
    case YXRENDERSTATE_TEXTUREFACTOR:
        return 0xFF000000;
    default:
        return 0;
    }
}
