// The engine classes scripts know: the core classes and the render classes
// by their engine and script names, the members of the intersection
// description, and the static casts from an object to each bound class.

#include "engine/behavior/ZM2dCurve.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMBaseManager.h"
#include "engine/core/ZMBitmapData.h"
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/core/ZMWaveFormat.h"
#include "engine/core/ZMWaveSound.h"
#include "render/animation/ZMAnimation.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZM3dObject.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMCharacter.h"
#include "render/entities/ZMCurve.h"
#include "render/entities/ZMGrid.h"
#include "render/entities/ZMLayer.h"
#include "render/entities/ZMLight.h"
#include "render/entities/ZMPlace.h"
#include "render/entities/ZMPointCloud.h"
#include "render/entities/ZMSprite.h"
#include "render/entities/ZMSprite3D.h"
#include "render/meshes/YxIntersectionDesc.h"
#include "render/meshes/ZMMesh.h"
#include "render/meshes/ZMPatchMesh.h"
#include "script/manager/ZSLManager.h"
#include "script/manager/ZSLThunks.h"

#include <cstddef>
#include <span>

namespace {

// Flags for classes whose instances are engine objects handled by pointer. Rows such as
// "ZMBaseManager" or "CloudIterator" carry ZSL_CLASS_POINTER alone: scripts reach them by pointer,
// but they are not declared as engine objects.
constexpr ZMDWORD kObjectClass = ZSL_CLASS_POINTER | ZSL_CLASS_ENGINE_OBJECT;

// One class and its bases. A row without a script name only adds its bases
// to a class declared earlier; the bases of a class the registry refuses
// are not declared either.
struct ClassRow {
    // The key for later declarations: bases, members and methods refer to a class by this name and
    // not by its script name, so the spelling must agree across the tables and the registration
    // calls.
    const char *engineName;
    int size;
    // Null marks a row that only adds bases. Size and flags are then not read, which is why the
    // "ZM3dEntity" row of the render table can hold 0 for both.
    const char *scriptName;
    ZMDWORD flags;
    // Filled from the front. Entries left out become null, and a null first entry means that no
    // bases are declared. "ZMTexture" uses both places.
    const char *bases[2];
};

// Classes are declared with this build's sizes: scripts hold pointers to
// them and never their storage. Value classes are the engine structures.
const ClassRow kCoreClasses[] = {
    {"ZM2dCurve", int(sizeof(ZM2dCurve)), "Curve2D", ZSL_CLASS_POINTER, {}},
    {"ZM2dCurvePoint", int(sizeof(ZM2dCurvePoint)), "Curve2DPoint", ZSL_CLASS_POINTER, {}},
    {"ZMBaseManager", int(sizeof(ZMBaseManager)), "BaseManager", ZSL_CLASS_POINTER, {}},
    {"ZMRenderManager", int(sizeof(ZMRenderManager)), "RenderManager", ZSL_CLASS_POINTER, {}},
    {"ZMObject", int(sizeof(ZMObject)), "Object", kObjectClass, {}},
    {"ZMGUID", int(sizeof(ZMGUID)), "GUID", ZSL_CLASS_VALUE, {}},
    {"ZMSceneObject", int(sizeof(ZMSceneObject)), "SceneObject", kObjectClass, {"ZMObject"}},
    {"ZMBeObject", int(sizeof(ZMBeObject)), "BeObject", kObjectClass, {"ZMSceneObject"}},
    {"ZMBehavior", int(sizeof(ZMBehavior)), "Behavior", kObjectClass, {"ZMSceneObject"}},
    {"ZMGroup", int(sizeof(ZMGroup)), "Group", kObjectClass, {"ZMBeObject"}},
    {"ZMDataArray", int(sizeof(ZMDataArray)), "Array", kObjectClass, {"ZMBeObject"}},
    {"ZMScene", int(sizeof(ZMScene)), "Scene", kObjectClass, {"ZMBeObject"}},
    {"ZMLevel", int(sizeof(ZMLevel)), "Level", kObjectClass, {"ZMBeObject"}},
    {"ZMParameter", int(sizeof(ZMParameter)), "Parameter", kObjectClass, {"ZMObject"}},
    {"ZMParameterLocal", int(sizeof(ZMParameterLocal)), "ParameterLocal", kObjectClass, {"ZMParameter"}},
    {"ZMParameterOut", int(sizeof(ZMParameterOut)), "ParameterOut", kObjectClass, {"ZMParameter"}},
    {"ZMBitmapData", int(sizeof(ZMBitmapData)), "BitmapData", kObjectClass, {}},
    // Its base comes with the render classes.
    {"ZM3dEntity", int(sizeof(ZM3dEntity)), "Entity3D", kObjectClass, {}},
    {"ZMCamera", int(sizeof(ZMCamera)), "Camera", kObjectClass, {"ZM3dEntity"}},
    {"ZMWaveSound", int(sizeof(ZMWaveSound)), "WaveSound", kObjectClass, {"ZMBeObject"}},
};

// Order matters: a base stands before the rows that name it, either here or in the core table.
// "ZMRenderObject" is declared just before "ZM3dEntity" receives it as its base. The table stops
// at "ZMLayer" so that the square type can be registered before "ZMGrid".
const ClassRow kRenderClassesToLayer[] = {
    {"ZMRenderContext", int(sizeof(ZMRenderContext)), "RenderContext", kObjectClass, {"ZMObject"}},
    {"ZMRenderObject", int(sizeof(ZMRenderObject)), "RenderObject", kObjectClass, {"ZMBeObject"}},
    {"ZM3dEntity", 0, nullptr, 0, {"ZMRenderObject"}},
    {"ZM3dObject", int(sizeof(ZM3dObject)), "Object3D", kObjectClass, {"ZM3dEntity"}},
    // Declared by the core already: refused, with its base.
    {"ZMSceneObject", int(sizeof(ZMSceneObject)), "SceneObject", kObjectClass, {"ZMObject"}},
    {"ZMAnimation", int(sizeof(ZMAnimation)), "Animation", kObjectClass, {"ZMSceneObject"}},
    {"ZMCharacter", int(sizeof(ZMCharacter)), "Character", kObjectClass, {"ZM3dEntity"}},
    {"ZMBodyPart", int(sizeof(ZMBodyPart)), "BodyPart", kObjectClass, {"ZM3dObject"}},
    {"ZMLight", int(sizeof(ZMLight)), "Light", kObjectClass, {"ZM3dEntity"}},
    {"ZMTargetCamera", int(sizeof(ZMTargetCamera)), "TargetCamera", kObjectClass, {"ZMCamera"}},
    {"ZMLayer", int(sizeof(ZMLayer)), "Layer", kObjectClass, {"ZMObject"}},
};

// These rows lean on both earlier tables: "ZMTargetLight" needs "ZMLight" from the first render
// table, and "ZMTexture" needs "ZMBitmapData" from the core. Within the table, "ZMMesh" must stay
// ahead of "ZMPatchMesh" and "ZM2dEntity" ahead of "ZMSprite".
const ClassRow kRenderClassesFromGrid[] = {
    {"ZMGrid", int(sizeof(ZMGrid)), "Grid", kObjectClass, {"ZM3dEntity"}},
    {"ZMSprite3D", int(sizeof(ZMSprite3D)), "Sprite3D", kObjectClass, {"ZM3dEntity"}},
    {"ZMCurve", int(sizeof(ZMCurve)), "Curve", kObjectClass, {"ZM3dEntity"}},
    {"ZMCurvePoint", int(sizeof(ZMCurvePoint)), "CurvePoint", kObjectClass, {"ZM3dEntity"}},
    {"ZMTargetLight", int(sizeof(ZMTargetLight)), "TargetLight", kObjectClass, {"ZMLight"}},
    {"ZMMesh", int(sizeof(ZMMesh)), "Mesh", kObjectClass, {"ZMBeObject"}},
    {"ZMPatchMesh", int(sizeof(ZMPatchMesh)), "PatchMesh", kObjectClass, {"ZMMesh"}},
    {"ZMPlace", int(sizeof(ZMPlace)), "Place", kObjectClass, {"ZM3dEntity"}},
    {"ZMMaterial", int(sizeof(ZMMaterial)), "Material", kObjectClass, {"ZMBeObject"}},
    // Scripts see the bitmap after the behavioral object, where the texture
    // holds it.
    {"ZMTexture", int(sizeof(ZMTexture)), "Texture", kObjectClass, {"ZMBeObject", "ZMBitmapData"}},
    {"ZM3dPointCloud", int(sizeof(ZM3dPointCloud)), "PointCloud", kObjectClass, {"ZM3dEntity"}},
    {"CloudIterator", int(sizeof(CloudIterator)), "CloudIterator", ZSL_CLASS_POINTER, {}},
    {"CloudSelection", int(sizeof(CloudSelection)), "CloudSelection", ZSL_CLASS_POINTER, {}},
    {"ZM2dEntity", int(sizeof(ZM2dEntity)), "Entity2D", kObjectClass, {"ZMRenderObject"}},
    {"ZMSprite", int(sizeof(ZMSprite)), "Sprite", kObjectClass, {"ZM2dEntity"}},
};

struct Member {
    const char *name;
    const char *type;
    // In bytes from the start of the structure. Scripts reach the field directly through it, so a
    // wrong number would read a neighbouring field.
    int offset;
};

// Bytes 4 to 7 (the 2D entity hit) stay hidden from scripts.
const Member kIntersectionMembers[] = {
    {"Object", "ZM3dEntity*", 0},
    {"IntersectionPoint", "YxVector", 8},
    {"IntersectionNormal", "YxVector", 20},
    {"TexU", "float", 32},
    {"TexV", "float", 36},
    {"Distance", "float", 40},
    {"FaceIndex", "int", 44},
};

// The checks stop the build when the structure's layout moves away from the numbers above. The
// point at 8 takes 12 bytes, so the normal starts at 20, and its own 12 bytes put TexU at 32. The
// checks repeat the numbers instead of reading the table, so change both together.
static_assert(offsetof(YxIntersectionDesc, Object) == 0);
static_assert(offsetof(YxIntersectionDesc, IntersectionPoint) == 8);
static_assert(offsetof(YxIntersectionDesc, IntersectionNormal) == 20);
static_assert(offsetof(YxIntersectionDesc, TexU) == 32);
static_assert(offsetof(YxIntersectionDesc, TexV) == 36);
static_assert(offsetof(YxIntersectionDesc, Distance) == 40);
static_assert(offsetof(YxIntersectionDesc, FaceIndex) == 44);

struct CastRow {
    const char *className;
    const char *result;
    // Registration receives the address of this field, so a row has to live in storage that
    // outlasts the call.
    ZSLFunctionPointer function;
};

// The texts are not derived from T, so both names must be kept in step with the template argument
// by hand. T needs its own Cast: if it only inherited one, &T::Cast would name the function of its
// base.
template <class T> CastRow Cast(const char *iClass, const char *iResult) {
    return {iClass, iResult, ZSLGlobalThunk<&T::Cast>()};
}

// Works through the rows strictly in table order, which is what lets a row name a base declared
// above it.
void DeclareClassRows(ZSLManager &iManager, std::span<const ClassRow> iRows) {
    for (const ClassRow &row : iRows) {
        // A null script name skips RegisterClass and goes on to the bases. A refused class leaves
        // the loop step here: the second "ZMSceneObject" row is refused, so "ZMObject" is not
        // added to it again.
        if (row.scriptName && !iManager.RegisterClass(row.engineName, row.size, row.scriptName, row.flags))
            continue;
        // The names are followed by a null of the same pointer type as the names themselves. For
        // "ZMTexture" the list is "ZMBeObject", "ZMBitmapData", null; with a single base the
        // second entry is already null.
        if (row.bases[0])
            iManager.RegisterBaseClasses(row.engineName, row.bases[0], row.bases[1],
                                         static_cast<const char *>(nullptr));
    }
}

} // namespace

// Has to run before DeclareRenderClasses, whose rows use "ZMObject", "ZMBeObject", "ZMCamera" and
// "ZMBitmapData" as bases and complete the "ZM3dEntity" declared here.
void ZSLManager::DeclareCoreClasses() {
    DeclareClassRows(*this, kCoreClasses);
    RegisterTypedef("ZMSOUNDHANDLE", "int", "SoundHandle");
    RegisterClass("ZMWaveFormat", int(sizeof(ZMWaveFormat)), "WaveFormat", ZSL_CLASS_VALUE);
}

void ZSLManager::DeclareRenderClasses() {
    DeclareClassRows(*this, kRenderClassesToLayer);
    // Squares of a grid are integers to scripts.
    RegisterTypedef("ZMSquare", "int", nullptr);
    // Comes after the first table because "ZMGrid", "ZMCurve" and others derive from "ZM3dEntity",
    // which receives its own base only there.
    DeclareClassRows(*this, kRenderClassesFromGrid);
}

void ZSLManager::RegisterIntersectionDescMembers() {
    for (const Member &member : kIntersectionMembers)
        RegisterMember("YxIntersectionDesc", member.name, member.type, member.offset);
}

// Gives each listed class a "Cast" that takes any object and returns the class's own pointer type.
// Classes without a row, such as "ZMLayer" and "ZMRenderContext", get none from here.
void ZSLManager::RegisterCasts() {
    static const CastRow kCasts[] = {
        Cast<ZMBehavior>("ZMBehavior", "ZMBehavior*"),
        Cast<ZMGroup>("ZMGroup", "ZMGroup*"),
        Cast<ZMLevel>("ZMLevel", "ZMLevel*"),
        Cast<ZMScene>("ZMScene", "ZMScene*"),
        Cast<ZMWaveSound>("ZMWaveSound", "ZMWaveSound*"),
        Cast<ZMBeObject>("ZMBeObject", "ZMBeObject*"),
        Cast<ZMSceneObject>("ZMSceneObject", "ZMSceneObject*"),
        Cast<ZM3dEntity>("ZM3dEntity", "ZM3dEntity*"),
        Cast<ZMDataArray>("ZMDataArray", "ZMDataArray*"),
        Cast<ZMRenderObject>("ZMRenderObject", "ZMRenderObject*"),
        Cast<ZMMaterial>("ZMMaterial", "ZMMaterial*"),
        Cast<ZMTexture>("ZMTexture", "ZMTexture*"),
        Cast<ZMGrid>("ZMGrid", "ZMGrid*"),
        Cast<ZM3dObject>("ZM3dObject", "ZM3dObject*"),
        Cast<ZMBodyPart>("ZMBodyPart", "ZMBodyPart*"),
        Cast<ZMCamera>("ZMCamera", "ZMCamera*"),
        Cast<ZMTargetCamera>("ZMTargetCamera", "ZMTargetCamera*"),
        Cast<ZMCharacter>("ZMCharacter", "ZMCharacter*"),
        Cast<ZMCurve>("ZMCurve", "ZMCurve*"),
        Cast<ZMCurvePoint>("ZMCurvePoint", "ZMCurvePoint*"),
        Cast<ZMLight>("ZMLight", "ZMLight*"),
        Cast<ZMTargetLight>("ZMTargetLight", "ZMTargetLight*"),
        Cast<ZMMesh>("ZMMesh", "ZMMesh*"),
        Cast<ZMPatchMesh>("ZMPatchMesh", "ZMPatchMesh*"),
        Cast<ZMPlace>("ZMPlace", "ZMPlace*"),
        Cast<ZMSprite3D>("ZMSprite3D", "ZMSprite3D*"),
        Cast<ZMAnimation>("ZMAnimation", "ZMAnimation*"),
        Cast<ZM2dEntity>("ZM2dEntity", "ZM2dEntity*"),
        Cast<ZMSprite>("ZMSprite", "ZMSprite*"),
        Cast<ZM3dPointCloud>("ZM3dPointCloud", "ZM3dPointCloud*"),
        Cast<ZMObject>("ZMObject", "ZMObject*"),
    };
    // The row is taken by reference so that &row.function points into the static table; a copy
    // would hand over the address of a loop variable. "Cast" is called on the class and not on an
    // object, so the two flags are the reverse of those given for the arrays' methods.
    for (const CastRow &row : kCasts)
        RegisterMethod(row.className, "Cast", TRUE, &row.function, FALSE, 1, row.result, "ZMObject* iO");
}
