#include "rasterizers/common/ZMRasterizerTypes.h"

int ZMObjectKindBit(DWORD iKind) {
    for (int bit = 0; bit < ZMRASTERIZER_OBJECTKINDS; ++bit)
        if (iKind == (1u << bit))
            return bit;
    return -1;
}

DWORD YxGetRenderStateDefault(DWORD iState) {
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
