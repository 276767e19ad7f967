// GUID values for scripts: the value type "GUID" with its two words, its
// constructor and comparisons, and the GUID of every built-in parameter
// type by its PGUID name (the engine's table of those GUIDs).

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "script/compiler/ZSLRegistry.h"
#include "script/manager/ZSLManager.h"

#include <iterator>

namespace {

// The PGUID names, each the index of its type's GUID below.
const char *const kGuidNames[] = {
    "GUID_NONE",
    "GUID_VOIDBUF",
    "GUID_FLOAT",
    "GUID_ANGLE",
    "GUID_PERCENTAGE",
    "GUID_INT",
    "GUID_KEY",
    "GUID_BOOL",
    "GUID_STRING",
    "GUID_RECT",
    "GUID_VECTOR",
    "GUID_2DVECTOR",
    "GUID_QUATERNION",
    "GUID_EULERANGLES",
    "GUID_MATRIX",
    "GUID_COLOR",
    "GUID_BOX",
    "GUID_OBJECTARRAY",
    "GUID_OBJECT",
    "GUID_BEOBJECT",
    "GUID_MESH",
    "GUID_MATERIAL",
    "GUID_TEXTURE",
    "GUID_SPRITE",
    "GUID_3DENTITY",
    "GUID_CURVEPOINT",
    "GUID_LIGHT",
    "GUID_TARGETLIGHT",
    "GUID_ID",
    "GUID_CAMERA",
    "GUID_TARGETCAMERA",
    "GUID_SPRITE3D",
    "GUID_OBJECT3D",
    "GUID_BODYPART",
    "GUID_CHARACTER",
    "GUID_CURVE",
    "GUID_2DCURVE",
    "GUID_LEVEL",
    "GUID_PLACE",
    "GUID_GROUP",
    "GUID_2DENTITY",
    "GUID_RENDEROBJECT",
    "GUID_SPRITETEXT",
    "GUID_SOUND",
    "GUID_WAVESOUND",
    "GUID_MIDISOUND",
    "GUID_OBJECTANIMATION",
    "GUID_ANIMATION",
    "GUID_KINEMATICCHAIN",
    "GUID_SCENE",
    "GUID_BEHAVIOR",
    "GUID_MESSAGE",
    "GUID_SYNCHRO",
    "GUID_CRITICALSECTION",
    "GUID_STATE",
    "GUID_ATTRIBUTE",
    "GUID_CLASSID",
    "GUID_DIRECTION",
    "GUID_BLENDMODE",
    "GUID_FILTERMODE",
    "GUID_BLENDFACTOR",
    "GUID_FILLMODE",
    "GUID_LITMODE",
    "GUID_SHADEMODE",
    "GUID_GLOBALEXMODE",
    "GUID_ZFUNC",
    "GUID_ADDRESSMODE",
    "GUID_WRAPMODE",
    "GUID_3DSPRITEMODE",
    "GUID_FOGMODE",
    "GUID_LIGHTTYPE",
    "GUID_SPRITEALIGN",
    "GUID_SCRIPT",
    "GUID_LAYERTYPE",
    "GUID_STATECHUNK",
    "GUID_DATAARRAY",
    "GUID_COMPOPERATOR",
    "GUID_BINARYOPERATOR",
    "GUID_SETOPERATOR",
    "GUID_SPRITETEXTALIGNMENT",
    "GUID_OBSTACLEPRECISION",
    "GUID_OBSTACLEPRECISIONBEH",
    "GUID_OBSTACLE",
    "GUID_PATCHMESH",
    "GUID_POINTER",
    "GUID_ENUMS",
    "GUID_STRUCTS",
    "GUID_FLAGS",
    "GUID_FILTER",
    "GUID_TIME",
    "GUID_OLDTIME",
    "GUID_COPYDEPENDENCIES",
    "GUID_DELETEDEPENDENCIES",
    "GUID_SAVEDEPENDENCIES",
    "GUID_REPLACEDEPENDENCIES",
    "GUID_SCENEACTIVITYFLAGS",
    "GUID_SCENEOBJECT",
    "GUID_SCENERESETFLAGS",
    "GUID_ARRAYTYPE",
    "GUID_RENDEROPTIONS",
    "GUID_PARAMETERTYPE",
    "GUID_MATERIALEFFECT",
    "GUID_TEXGENEFFECT",
    "GUID_TEXGENREFEFFECT",
    "GUID_COMBINE2TEX",
    "GUID_COMBINE3TEX",
    "GUID_BUMPMAPPARAM",
    "GUID_TEXCOMBINE",
    "GUID_PIXELFORMAT",
    "GUID_AXIS",
    "GUID_SUPPORT",
    "GUID_BITMAP_SYSTEMCACHING",
    "GUID_OLDMESSAGE",
    "GUID_OLDATTRIBUTE",
    "GUID_3DPOINTCLOUD",
};

// The array takes its length from the list itself, so a name left out or added stops the build
// here. The order is not covered: two swapped names would still compile, and each would then reach
// scripts with the other's index.
static_assert(std::size(kGuidNames) == ZM_PGUID_COUNT);

// The engine's own comparisons (">" is its "<" with the operands swapped).
bool Equal(const ZMGUID &iV1, const ZMGUID &iV2) {
    return iV1 == iV2;
}
bool NotEqual(const ZMGUID &iV1, const ZMGUID &iV2) {
    return iV1 != iV2;
}
// This goes through the engine's operator and not through Less below, so an edit to Less changes
// "<" for scripts and leaves ">" as it is.
bool Greater(const ZMGUID &iV1, const ZMGUID &iV2) {
    return iV2 < iV1;
}
// Scripts' own: "<" looks at both words, "<=" and ">=" at the first only.
bool Less(const ZMGUID &iV1, const ZMGUID &iV2) {
    // d2 decides only on a tie of d1. {1, 5} < {1, 7} holds because the first words match and 5 <
    // 7; {2, 0} < {1, 9} fails on both sides of the ||, as 2 is neither below nor equal to 1.
    return iV1.d1 < iV2.d1 || (iV1.d1 == iV2.d1 && iV1.d2 < iV2.d2);
}
bool LessOrEqual(const ZMGUID &iV1, const ZMGUID &iV2) {
    return iV1.d1 <= iV2.d1;
}
bool GreaterOrEqual(const ZMGUID &iV1, const ZMGUID &iV2) {
    return iV1.d1 >= iV2.d1;
}

// One row of the operator table in RegisterGuidTypes. The row stores the thunk because
// registration takes the address of the pointer, not the pointer itself.
struct GuidFunction {
    const char *name;
    ZSLFunctionPointer function;
};

} // namespace

// Registers the enum, then the layout of ZMGUID, then the functions whose parameter texts name
// both types. The registry must already exist, since the result of GetRegistry is dereferenced
// unchecked.
void ZSLManager::RegisterGuidTypes() {
    ZSLRegistry &registry = *GetRegistry();
    registry.RegisterEnum("PGUID");
    // A name's value is its position in kGuidNames: GUID_NONE is 0, GUID_VOIDBUF 1, GUID_FLOAT 2.
    // GetGUID hands that number on to look up the GUID, so the list has to follow the engine's
    // numbering.
    for (int i = 0; i < ZM_PGUID_COUNT; ++i)
        registry.RegisterEnumValue("PGUID", kGuidNames[i], static_cast<ZMDWORD>(i));

    // The last argument is the byte offset of the word inside ZMGUID; the 4 for d2 has to follow
    // any change to the struct's layout.
    RegisterMember("ZMGUID", "d1", "ZMDWORD", 0);
    RegisterMember("ZMGUID", "d2", "ZMDWORD", 4);

    // Static, so that the address passed on the next line stays valid after this method returns.
    // The 2 there counts the parameter texts that follow the return type.
    static const ZSLFunctionPointer kConstructor = ZSLConstructorThunk<ZMGUID, ZMDWORD, ZMDWORD>();
    RegisterGlobalFunction("__newZMGUID", &kConstructor, FALSE, 2, "void", "ZMDWORD gd1 = 0",
                           "ZMDWORD gd2 = 0");
    static const GuidFunction kComparisons[] = {
        {"==", ZSLGlobalThunk<&Equal>()},  {"!=", ZSLGlobalThunk<&NotEqual>()},
        {"<", ZSLGlobalThunk<&Less>()},    {"<=", ZSLGlobalThunk<&LessOrEqual>()},
        {">", ZSLGlobalThunk<&Greater>()}, {">=", ZSLGlobalThunk<&GreaterOrEqual>()},
    };
    // The loop variable has to be a reference: the address of its function member is passed on,
    // and a copy would be gone after each pass, while the static row stays.
    for (const GuidFunction &comparison : kComparisons)
        RegisterGlobalFunction(comparison.name, &comparison.function, FALSE, 2, "XBOOL", "const ZMGUID& v1",
                               "const ZMGUID& v2");
    static const ZSLFunctionPointer kGetGuid = ZSLGlobalThunk<&ZMGetParameterTypeGuid>();
    RegisterGlobalFunction("GetGUID", &kGetGuid, FALSE, 1, "const ZMGUID", "PGUID iGuidEnum");
}
