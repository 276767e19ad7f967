// The foundation's value types declared to scripts under their short names,
// the engine's integer aliases, the two integer types that stand for
// attribute and message types, and the stopwatch "Timer".

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XBitArray.h"
#include "foundation/containers/XString.h"
#include "foundation/files/YxMemoryMappedFile.h"
#include "foundation/geometry/YxDistance.h"
#include "foundation/geometry/YxFrustum.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/geometry/YxIntersect.h"
#include "foundation/geometry/YxRect.h"
#include "foundation/math/YxColor.h"
#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxQuaternion.h"
#include "foundation/math/YxVector.h"
#include "foundation/system/YxProfiler.h"
#include "render/meshes/YxIntersectionDesc.h"
#include "script/manager/ZSLManager.h"

namespace {

// One row of the class table that DeclareValueTypes walks. The other registrations refer to a
// class by engineName, while scriptName is the short name scripts write, so renaming an engineName
// here means changing the same text in the method and member registrations too.
struct ValueType {
    const char *engineName;
    int size;
    const char *scriptName;
    ZMDWORD flags;
    // Declared right after the type.
    const char *base;
};

// Scripts reserve the engine type's own size for a value.
#define ZSL_CHECK_SIZE(T, size) static_assert(sizeof(T) == (size), #T " is not the size scripts reserve")

// These checks compare the engine types with literal numbers, not with kValueTypes. A type whose
// size changes stops the build here, and the same new number then has to go into its table row as
// well, since nothing ties the two together.
ZSL_CHECK_SIZE(YxVector, 12);
ZSL_CHECK_SIZE(Yx2DVector, 8);
ZSL_CHECK_SIZE(YxVector4, 16);
ZSL_CHECK_SIZE(YxMatrix, 64);
ZSL_CHECK_SIZE(YxQuaternion, 16);
ZSL_CHECK_SIZE(YxRect, 16);
ZSL_CHECK_SIZE(YxBbox, 24);
ZSL_CHECK_SIZE(YxSphere, 16);
ZSL_CHECK_SIZE(YxRay, 24);
ZSL_CHECK_SIZE(YxCone, 32);
ZSL_CHECK_SIZE(YxColor, 16);
ZSL_CHECK_SIZE(YxOBB, 60);
ZSL_CHECK_SIZE(YxFrustum, 172);
ZSL_CHECK_SIZE(YxPlane, 16);
ZSL_CHECK_SIZE(YxIntersect, 1);
ZSL_CHECK_SIZE(YxIntersectionDesc, 48);
ZSL_CHECK_SIZE(XBaseString, 8);
ZSL_CHECK_SIZE(XString, 8);
ZSL_CHECK_SIZE(XStringTokenizer, 8);
ZSL_CHECK_SIZE(YxTimeProfiler, 16);
ZSL_CHECK_SIZE(YxDistance, 1);
ZSL_CHECK_SIZE(XBitArray, 8);
// This platform's mapping keeps its handles apart: the value is smaller than
// the storage scripts reserve, which scripts never fill (no member, no method).
static_assert(sizeof(YxMemoryMappedFile) <= 20);
ZSL_CHECK_SIZE(XObjectPointerArray, 12);
// "long" is one of the aliases of "int".
static_assert(sizeof(long) == sizeof(int));

// A base has to stand above the types derived from it, because the base link is made as soon as
// the derived row is registered: YxVector comes before YxVector4, and XBaseString before XString.
// Sizes are in bytes and repeat the numbers checked above.
const ValueType kValueTypes[] = {
    {"YxVector", 12, "Vector", ZSL_CLASS_VALUE, nullptr},
    {"Yx2DVector", 8, "Vector2D", ZSL_CLASS_VALUE, nullptr},
    {"YxVector4", 16, "Vector4", ZSL_CLASS_VALUE, "YxVector"},
    {"YxMatrix", 64, "Matrix", ZSL_CLASS_VALUE, nullptr},
    {"YxQuaternion", 16, "Quaternion", ZSL_CLASS_VALUE, nullptr},
    {"YxRect", 16, "Rect", ZSL_CLASS_VALUE, nullptr},
    {"YxBbox", 24, "Bbox", ZSL_CLASS_VALUE, nullptr},
    {"YxSphere", 16, "Sphere", ZSL_CLASS_VALUE, nullptr},
    {"YxRay", 24, "Ray", ZSL_CLASS_VALUE, nullptr},
    {"YxCone", 32, "Cone", ZSL_CLASS_VALUE, nullptr},
    {"YxColor", 16, "Color", ZSL_CLASS_VALUE, nullptr},
    {"YxOBB", 60, "OBB", ZSL_CLASS_VALUE, nullptr},
    {"YxFrustum", 172, "Frustum", ZSL_CLASS_VALUE, nullptr},
    {"YxPlane", 16, "Plane", ZSL_CLASS_VALUE, nullptr},
    {"YxIntersect", 1, "Intersect", ZSL_CLASS_VALUE, nullptr},
    {"YxIntersectionDesc", 48, "IntersectionDesc", ZSL_CLASS_VALUE, nullptr},
    {"XBaseString", 8, "BaseString", ZSL_CLASS_VALUE, nullptr},
    {"XString", 8, "String", ZSL_CLASS_VALUE, "XBaseString"},
    {"XStringTokenizer", 8, "StringTokenizer", ZSL_CLASS_VALUE, nullptr},
    {"YxTimeProfiler", 16, "Timer", ZSL_CLASS_VALUE, nullptr},
    {"YxDistance", 1, "Distance", ZSL_CLASS_VALUE, nullptr},
    {"XBitArray", 8, "BitArray", ZSL_CLASS_VALUE, nullptr},
    {"YxMemoryMappedFile", 20, "MemoryMappedFile", ZSL_CLASS_VALUE, nullptr},
    // A value type that is also the engine's object-pointer array.
    {"XObjectPointerArray", 12, "ObjectArray", ZSL_CLASS_VALUE | ZSL_CLASS_OBJECT_ARRAY, nullptr},
};

// Maps a name found in signature texts to the script type it stands for, so a text may say "DWORD"
// where scripts know "int".
struct Alias {
    const char *name;
    const char *type;
};

// The engine's names that signature texts use.
const Alias kAliases[] = {
    {"XBOOL", "bool"},   {"ZMBOOL", "bool"}, {"WORD", "short"},  {"XWORD", "short"},
    {"ZMWORD", "short"}, {"DWORD", "int"},   {"ZMDWORD", "int"}, {"XDWORD", "int"},
    {"long", "int"},     {"ZMERROR", "int"}, {"ZM_ID", "int"},   {"ZMBYTE", "char"},
};

// Ties an engine integer type to its script name and to the GUID of the behavior parameter type
// that carries it.
struct ParameterInteger {
    const char *engineName;
    const char *scriptName;
    ZMGUID guid;
};

// Integers whose values behavior parameters of these types hold.
const ParameterInteger kParameterIntegers[] = {
    {"ZMAttributeType", "Attribute", GUID_ATTRIBUTE},
    {"ZMMessageType", "Message", GUID_MESSAGE},
};

// A row without a parameter list, which is enough because the stopwatch methods listed below take
// no arguments.
struct TimerMethod {
    const char *name;
    const char *result;
    ZSLFunctionPointer function;
};

} // namespace

// Runs in three passes: classes with their bases, then plain aliases, then the two parameter
// integers.
void ZSLManager::DeclareValueTypes() {
    for (const ValueType &type : kValueTypes) {
        RegisterClass(type.engineName, type.size, type.scriptName, type.flags);
        // A null base means the type stands alone and gets no link.
        if (type.base)
            RegisterBaseClasses(type.engineName, type.base, static_cast<const char *>(nullptr));
    }
    for (const Alias &alias : kAliases)
        RegisterTypedef(alias.name, alias.type, nullptr);
    // Both types are plain "int" underneath. Unlike the aliases above, they pass a script name as
    // third argument, and the GUID is mapped to that script name rather than to the engine name.
    for (const ParameterInteger &integer : kParameterIntegers) {
        RegisterTypedef(integer.engineName, "int", integer.scriptName);
        MapTypeToParameterGuid(integer.guid, integer.scriptName);
    }
}

// Registration takes the address of a function pointer, not the pointer itself, so the constructor
// and the method table are static and their addresses stay valid after this method returns.
void ZSLManager::RegisterTimerMethods() {
    static const ZSLFunctionPointer kConstructor = ZSLConstructorThunk<YxTimeProfiler>();
    // Constructors are global functions named "__new" followed by the engine name, not the script
    // name "Timer".
    RegisterGlobalFunction("__newYxTimeProfiler", &kConstructor, FALSE, 0, "void");
    static const TimerMethod kMethods[] = {
        {"Current", "float", ZSLMethodThunk<&YxTimeProfiler::Current>()},
        {"Reset", "void", ZSLMethodThunk<&YxTimeProfiler::Reset>()},
        {"Split", "float", ZSLMethodThunk<&YxTimeProfiler::Split>()},
    };
    // The methods attach to the engine name declared in kValueTypes. The zero stands where a
    // parameter count fits, with the result type after it.
    for (const TimerMethod &method : kMethods)
        RegisterMethod("YxTimeProfiler", method.name, FALSE, &method.function, TRUE, 0, method.result);
}
