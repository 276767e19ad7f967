#include "engine/behavior/parameters/ZMParameterManager.h"

#include "engine/behavior/parameters/ZMParameterCopy.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterStrings.h"
#include "engine/behavior/parameters/ZMParameterTypeFunctions.h"
#include "engine/core/ZMClassRegistry.h"
#include "foundation/containers/XClassArray.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr ZMGUID kMessageManagerGuid(0x466A0FAC, 0);
constexpr ZMGUID kAttributeManagerGuid(0x3D242466, 0);
constexpr int kReplaceDependencies = 3;

struct ValueType {
    const char *name;
    ZMGUID guid;
    ZMGUID parent;
    int size;
    ZMDWORD flags;
    ZMPARAMETERCREATEDEFAULTFUNCTION create;
    ZMPARAMETERDELETEFUNCTION release;
    ZMPARAMETERSAVELOADFUNCTION saveLoad;
    ZMPARAMETERCHECKFUNCTION check;
    ZMPARAMETERCOPYFUNCTION copy;
    ZMPARAMETERSTRINGFUNCTION text;
    ZMGUID manager;
    ZM_CLASSID cid;
};

constexpr ZMDWORD kVariable = ZM_PARAMETERTYPE_VARIABLESIZE;
constexpr ZMDWORD kHidden = ZM_PARAMETERTYPE_HIDDEN;
constexpr ZMDWORD kRaw = ZM_PARAMETERTYPE_RAWDATA;

// The registration order fixes the type indices: "Percentage" must be 23.
const ValueType kValueTypes[] = {
    {"None", GUID_NONE, {}, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {}, 0},
    {"Buffer",
     GUID_VOIDBUF,
     {},
     10,
     kVariable | kHidden | kRaw,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     ZMBufferCopy,
     nullptr,
     {},
     0},
    {"Copy Dependencies",
     GUID_COPYDEPENDENCIES,
     {},
     4,
     0,
     ZMDependenciesCreate<ZM_DEPENDENCIES_COPY>,
     ZMDependenciesDelete,
     ZMDependenciesSaveLoad<ZM_DEPENDENCIES_COPY>,
     nullptr,
     ZMDependenciesCopy,
     nullptr,
     {},
     0},
    {"Delete Dependencies",
     GUID_DELETEDEPENDENCIES,
     {},
     4,
     0,
     ZMDependenciesCreate<ZM_DEPENDENCIES_DELETE>,
     ZMDependenciesDelete,
     ZMDependenciesSaveLoad<ZM_DEPENDENCIES_DELETE>,
     nullptr,
     ZMDependenciesCopy,
     nullptr,
     {},
     0},
    {"Replace Dependencies",
     GUID_REPLACEDEPENDENCIES,
     {},
     4,
     0,
     ZMDependenciesCreate<kReplaceDependencies>,
     ZMDependenciesDelete,
     ZMDependenciesSaveLoad<kReplaceDependencies>,
     nullptr,
     ZMDependenciesCopy,
     nullptr,
     {},
     0},
    {"Save Dependencies",
     GUID_SAVEDEPENDENCIES,
     {},
     4,
     0,
     ZMDependenciesCreate<ZM_DEPENDENCIES_SAVE>,
     ZMDependenciesDelete,
     ZMDependenciesSaveLoad<ZM_DEPENDENCIES_SAVE>,
     nullptr,
     ZMDependenciesCopy,
     nullptr,
     {},
     0},
    {"Float", GUID_FLOAT, {}, 4, 0, nullptr, nullptr, nullptr, nullptr, nullptr, ZMFloatStringFunc, {}, 0},
    {"Angle",
     GUID_ANGLE,
     GUID_FLOAT,
     4,
     0,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     ZMAngleStringFunc,
     {},
     0},
    {"Float Slider",
     GUID_FLOATSLIDER,
     GUID_FLOAT,
     12,
     0,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     ZMSliderCopy,
     ZMSliderStringFunc,
     {},
     0},
    {"Integer", GUID_INT, {}, 4, 0, nullptr, nullptr, nullptr, nullptr, nullptr, ZMIntStringFunc, {}, 0},
    {"Time",
     GUID_TIME,
     GUID_FLOAT,
     4,
     0,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     ZMTimeStringFunc,
     {},
     0},
    {"Boolean",
     GUID_BOOL,
     GUID_INT,
     4,
     0,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     ZMBoolStringFunc,
     {},
     0},
    {"String",
     GUID_STRING,
     {},
     64,
     kVariable | kRaw,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     ZMBufferCopy,
     ZMStringStringFunc,
     {},
     0},
    {"Vector",
     GUID_VECTOR,
     {},
     12,
     0,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     ZMFixedCopy,
     ZMVectorStringFunc,
     {},
     0},
    {"Euler Angles",
     GUID_EULERANGLES,
     GUID_VECTOR,
     12,
     0,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     ZMFixedCopy,
     ZMEulerStringFunc,
     {},
     0},
    {"Quaternion",
     GUID_QUATERNION,
     {},
     16,
     0,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     ZMFixedCopy,
     ZMVector4StringFunc,
     {},
     0},
    {"Vector 4D",
     GUID_VECTOR4,
     GUID_QUATERNION,
     16,
     0,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     ZMFixedCopy,
     ZMVector4StringFunc,
     {},
     0},
    {"Rectangle",
     GUID_RECT,
     {},
     16,
     0,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     ZMFixedCopy,
     ZMRectStringFunc,
     {},
     0},
    {"Vector 2D",
     GUID_2DVECTOR,
     {},
     8,
     0,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     ZMFixedCopy,
     ZMVector2StringFunc,
     {},
     0},
    {"Matrix",
     GUID_MATRIX,
     {},
     64,
     0,
     ZMMatrixCreate,
     nullptr,
     nullptr,
     nullptr,
     ZMFixedCopy,
     ZMMatrixStringFunc,
     {},
     0},
    {"Color",
     GUID_COLOR,
     {},
     16,
     0,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     ZMFixedCopy,
     ZMColorStringFunc,
     {},
     0},
    {"Box", GUID_BOX, {}, 24, 0, nullptr, nullptr, nullptr, nullptr, ZMFixedCopy, ZMBoxStringFunc, {}, 0},
    {"Collection",
     GUID_OBJECTARRAY,
     {},
     4,
     0,
     ZMCollectionCreate,
     ZMCollectionDelete,
     ZMCollectionSaveLoad,
     ZMCollectionCheck,
     ZMCollectionCopy,
     ZMCollectionStringFunc,
     {},
     0},
    {"Percentage",
     GUID_PERCENTAGE,
     GUID_FLOAT,
     4,
     0,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     ZMPercentageStringFunc,
     {},
     0},
    {"Message",
     GUID_MESSAGE,
     {},
     4,
     0,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     ZMMessageStringFunc,
     kMessageManagerGuid,
     0},
    {"2D Curve",
     GUID_2DCURVE,
     {},
     4,
     0,
     ZMCurveCreate,
     ZMCurveDelete,
     ZMCurveSaveLoad,
     nullptr,
     ZMCurveCopy,
     nullptr,
     {},
     0},
    {"Attribute",
     GUID_ATTRIBUTE,
     {},
     4,
     0,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     ZMAttributeStringFunc,
     kAttributeManagerGuid,
     0},
    {"Script",
     GUID_SCRIPT,
     GUID_OBJECT,
     4,
     0,
     nullptr,
     nullptr,
     nullptr,
     ZMObjectCheck,
     nullptr,
     ZMObjectStringFunc,
     {},
     ZMCID_BEHAVIOR},
    {"State Chunk",
     GUID_STATECHUNK,
     {},
     4,
     0,
     ZMChunkCreate,
     ZMChunkDelete,
     ZMChunkSaveLoad,
     nullptr,
     ZMChunkCopy,
     nullptr,
     {},
     0},
    {"Pointer",
     GUID_POINTER,
     {},
     4,
     kHidden,
     nullptr,
     nullptr,
     ZMPointerSaveLoad,
     nullptr,
     ZMNoCopy,
     nullptr,
     {},
     0},
    {"Unicode String",
     GUID_UNICODESTRING,
     GUID_STRING,
     0,
     kVariable | kRaw,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     ZMBufferCopy,
     nullptr,
     {},
     0},
};

struct NamedValuesType {
    const char *name;
    ZMGUID guid;
    const char *declaration;
    BOOL flags;
};

const NamedValuesType kNamedValuesTypes[] = {
    {"Direction", GUID_DIRECTION, "X=1,-X=2,Y=3,-Y=4,Z=5,-Z=6", FALSE},
    {"Texture Blend Mode", GUID_BLENDMODE,
     "Decal=1,Modulate=2,DecalAlpha=3,ModulateAlpha=4,DecalMask=5,ModulateMask=6,Copy=7,Add=8", FALSE},
    {"Filter Mode", GUID_FILTERMODE,
     "Nearest=1,Linear=2,MipNearest=3,MipLinear=4,LinearMipNearest=5,LinearMipLinear=6,Anisotropic=7", FALSE},
    {"Blend Factor", GUID_BLENDFACTOR,
     "Zero=1,One=2,Source Color=3,Inverse Source Color=4,Source Alpha=5,Inverse Source Alpha=6,Destination "
     "Alpha=7,"
     "Inverse Destination Alpha=8,Destination Color=9,Inverse Destination Color=10,Source Alpha "
     "Saturation=11,"
     "Both Source Alpha=12,Both Inverse Source Alpha=13",
     FALSE},
    {"Fill Mode", GUID_FILLMODE, "Point=1,WireFrame=2,Solid=3,OnlyZ=4", FALSE},
    {"Lit Mode", GUID_LITMODE, "Prelit=0,Lit=1", FALSE},
    {"Mode of Shading", GUID_SHADEMODE, "Flat=1,Gouraud=2", FALSE},
    {"Global Shade Mode", GUID_GLOBALEXMODE, "Wireframe=0,Flat=1,Gouraud=2,Material Default=4", FALSE},
    {"Z Compare Function", GUID_ZFUNC,
     "Never=1,Less=2,Equal=3,Less Equal=4,Greater=5,Not Equal=6,Greater Equal=7,Always=8", FALSE},
    {"Address Mode", GUID_ADDRESSMODE, "Wrap=1,Mirror=2,Clamp=3,Border=4", FALSE},
    {"Wrap Mode", GUID_WRAPMODE, "None=0,V Looping=1,U Looping=2,UV Looping=3", FALSE},
    {"3DSprite Mode", GUID_3DSPRITEMODE, "Billboard=0,XRotate=1,YRotate=2,Orientable=3", FALSE},
    {"Fog Mode", GUID_FOGMODE, "None=0,Exponential=1,Exponential Squared=2,Linear=3", FALSE},
    {"Light Type", GUID_LIGHTTYPE, "Point=1,Spot=2,Directional=3", FALSE},
    {"Comparison Operator", GUID_COMPOPERATOR,
     "Equal=1,Not Equal=2,Less than=3,Less or equal=4,Greater than=5,Greater or equal=6", FALSE},
    {"Binary Operator", GUID_BINARYOPERATOR, "+=1,-=2,*=3,/=4", FALSE},
    {"Sets Operator", GUID_SETOPERATOR, "Union=1,Intersection=2,Subtraction=3", FALSE},
    {"Sprite Text Alignment", GUID_SPRITETEXTALIGNMENT,
     "Center=1,Left=2,Right=4,Top=8,Bottom=16,VCenter=32,HCenter=64", FALSE},
    {"Array Column Type", GUID_ARRAYTYPE, "Integer=1,Float=2,String=3,Object=4,Parameter=5", FALSE},
    {"Filter", GUID_FILTER,
     "1=1,2=2,3=4,4=8,5=16,6=32,7=64,8=128,9=256,10=512,11=1024,12=2048,13=4096,14=8192,15=16384,16=32768,17="
     "65536,"
     "18=131072,19=262144,20=524288,21=1048576,22=2097152,23=4194304,24=8388608,25=16777216,26=33554432,"
     "27=67108864,28=134217728,29=268435456,30=536870912,31=1073741824,32=2147483648",
     TRUE},
    {"Scene Activity Options", GUID_SCENEACTIVITYFLAGS,
     "Scene Defaults=0,Force activate=1,Force deactivate=2,Do nothing=3", FALSE},
    {"Scene Reset Options", GUID_SCENERESETFLAGS, "Scene Defaults=0,Force Reset=1,Do nothing=2", FALSE},
    {"Render Options", GUID_RENDEROPTIONS,
     "Background Sprites=1,Foreground Sprites=2,Use Camera Ratio=8,Clear ZBuffer=16,Clear Back Buffer=32,"
     "Clear Stencil Buffer=64,Buffer Swapping=128,Clear Only Viewport=256,Vertical Sync=512,Disable "
     "Rendering=1024,"
     "Disable 3D Only=4096",
     TRUE},
    {"Pixel Format", GUID_PIXELFORMAT,
     "Unknown=0,32 bits ARGB 8888=1,32 bits RGB  888=2,24 bits RGB  888=3,16 bits RGB  565=4,16 bits RGB  "
     "555=5,"
     "16 bits ARGB 1555=6,16 bits ARGB 4444=7,8 bits RGB  332=8,8 bits ARGB 2222=9,32 bits ABGR 8888=10,"
     "32 bits RGBA 8888=11,32 bits BGRA 8888=12,32 bits BGR  888=13,24 bits BGR  888=14,16 bits BGR  565=15,"
     "16 bits BGR  555=16,16 bits ABGR 1555=17,16 bits ABGR 4444=18,Compressed DXT1=19,Compressed DXT2=20,"
     "Compressed DXT3=21,Compressed DXT4=22,Compressed DXT5=23,V8U8 BumpMap=24,V16U16 BumpMap=25,"
     "L6V5U5 BumpMap=26,L8V8U8 BumpMap=27",
     FALSE},
    {"Axis", GUID_AXIS, "X=0,Y=1,Z=2", FALSE},
    {"Support", GUID_SUPPORT, "Front=0,Center=1,Back=2", FALSE},
    {"SystemCaching", GUID_BITMAP_SYSTEMCACHING, "Procedural=0,VideoShadow=1,Discard=2", FALSE},
    {"Host Platform", GUID_HOSTPLATFORM, "Unknown=-1,Windows=0,Mac=1,XBox=2,WinCE=3,Linux=4,PSX2=5", FALSE},
};

const char *const kShaderTypes[] = {"Shader", "Shader Technique", "Shader Pass"};
const ZMGUID kShaderGuids[] = {GUID_SHADER, GUID_TECHNIQUE, GUID_PASS};

ZMParameterTypeDesc DescriptionOf(const ValueType &iType) {
    ZMParameterTypeDesc desc;
    desc.m_Guid = iType.guid;
    desc.m_DerivedFrom = iType.parent;
    desc.m_TypeName = iType.name;
    desc.m_DefaultSize = iType.size;
    desc.m_TypeFlags = iType.flags;
    desc.m_CreateDefaultFunction = iType.create;
    desc.m_DeleteFunction = iType.release;
    desc.m_SaveLoadFunction = iType.saveLoad;
    desc.m_CheckFunction = iType.check;
    desc.m_CopyFunction = iType.copy;
    desc.m_StringFunction = iType.text;
    desc.m_ManagerGuid = iType.manager;
    desc.m_Cid = iType.cid;
    return desc;
}

const char *DisplayName(ZM_CLASSID iClass) {
    ZMClassDesc *desc = ZMGetClassDesc(iClass);
    return desc->m_NameFct ? desc->m_NameFct(iClass) : nullptr;
}

// The parameter type of the nearest ancestor class that has one.
ZMGUID InheritedParameterType(ZM_CLASSID iClass) {
    ZM_CLASSID parent = ZMGetClassDesc(iClass)->m_Parent;
    for (int steps = 0;
         steps < ZMGetClassCount() && parent > 0 && parent < ZMGetClassCount() && parent != iClass; ++steps) {
        ZMClassDesc *desc = ZMGetClassDesc(parent);
        if (!desc->m_Parameter.IsNull())
            return desc->m_Parameter;
        if (desc->m_Parent == parent)
            break;
        parent = desc->m_Parent;
    }
    return ZMGUID();
}

struct NamedValue {
    XString name;
    int value;
};

// "name=value" entries sorted by name (case-sensitive), joined with ','.
XString SortedDeclaration(XClassArray<NamedValue> &ioEntries) {
    std::stable_sort(ioEntries.Begin(), ioEntries.End(), [](const NamedValue &a, const NamedValue &b) {
        return strcmp(a.name.CStr(), b.name.CStr()) < 0;
    });
    XString text;
    for (int i = 0; i < ioEntries.Size(); ++i) {
        if (i > 0)
            text += ',';
        text += ioEntries[i].name;
        text += '=';
        text += ioEntries[i].value;
    }
    return text;
}

} // namespace

void ZMParameterManager::RegisterBuiltinTypes() {
    for (const ValueType &type : kValueTypes) {
        ZMParameterTypeDesc desc = DescriptionOf(type);
        RegisterParameterType(desc);
    }
    for (const NamedValuesType &type : kNamedValuesTypes) {
        if (type.flags)
            RegisterFlagsType(type.guid, type.name, type.declaration);
        else
            RegisterEnumType(type.guid, type.name, type.declaration);
    }
    RegisterClassTypes();
    for (int i = 0; i < 3; ++i) {
        ZMParameterTypeDesc desc;
        desc.m_Guid = kShaderGuids[i];
        desc.m_DerivedFrom = GUID_STRING;
        desc.m_TypeName = kShaderTypes[i];
        desc.m_DefaultSize = 64;
        desc.m_TypeFlags = ZM_PARAMETERTYPE_VARIABLESIZE;
        desc.m_CopyFunction = ZMBufferCopy;
        desc.m_StringFunction = ZMStringStringFunc;
        RegisterParameterType(desc);
    }
}

// One object type per class with a parameter type, then the enum of the
// classes themselves and the enum of the parameter types.
void ZMParameterManager::RegisterClassTypes() {
    XClassArray<NamedValue> classes;
    for (ZM_CLASSID c = 1; c < ZMGetClassCount(); ++c) {
        const char *name = DisplayName(c);
        if (name)
            classes.PushBack({name, c});
        ZMGUID guid = ZMGetClassDesc(c)->m_Parameter;
        if (guid.IsNull())
            continue;
        ZMParameterTypeDesc desc;
        desc.m_Guid = guid;
        desc.m_DerivedFrom = InheritedParameterType(c);
        desc.m_TypeName = name;
        desc.m_DefaultSize = 4;
        desc.m_Cid = c;
        desc.m_CheckFunction = ZMObjectCheck;
        desc.m_CopyFunction = ZMInPlaceCopy;
        desc.m_StringFunction = ZMObjectStringFunc;
        RegisterParameterType(desc);
    }
    RegisterEnumType(GUID_CLASSID, "Registered Class", SortedDeclaration(classes).CStr());
    RegisterEnumType(GUID_PARAMETERTYPE, "Registered Parameter", "NA=0");
    GetParameterTypeDescriptionByGuid(GUID_PARAMETERTYPE)->m_CreateDefaultFunction =
        ZMRegisteredParameterCreate;
}

void ZMParameterManager::UpdateRegisteredParameterEnum() {
    if (m_RegisteredParameterCurrent)
        return;
    XClassArray<NamedValue> types;
    for (int i = 0; i < m_Types.Size(); ++i) {
        const ZMParameterTypeDesc *type = m_Types[i];
        if (type && type->m_Valid && type->m_TypeName.Length() > 0 &&
            !(type->m_TypeFlags & ZM_PARAMETERTYPE_HIDDEN))
            types.PushBack({type->m_TypeName, i});
    }
    ChangeEnumDeclaration(GUID_PARAMETERTYPE, SortedDeclaration(types).CStr());
    m_RegisteredParameterCurrent = TRUE;
}
