/*
 * Registers the render engine's classes with the core from one constant table.
 * RegisterRenderClasses walks the table in order, allocates an id for a class that still has 0,
 * looks up its dependency options and passes everything on to the core. Each entry has a callback
 * of its own, generated from its table index, which ties the class's parameter type to its id and
 * runs the class's own registration. Once the whole table is in, the class hierarchy is updated
 * and the entity library started.
 */
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMRenderContext.h"
#include "render/animation/ZMKeyedAnimation.h"
#include "render/animation/ZMObjectAnimation.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderEngine.h"
#include "render/engine/ZMRenderEngine_internal.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZM3dObject.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMCharacter.h"
#include "render/entities/ZMCurve.h"
#include "render/entities/ZMEntityLibrary.h"
#include "render/entities/ZMGrid.h"
#include "render/entities/ZMKinematicChain.h"
#include "render/entities/ZMLayer.h"
#include "render/entities/ZMLight.h"
#include "render/entities/ZMPlace.h"
#include "render/entities/ZMPointCloud.h"
#include "render/entities/ZMSprite.h"
#include "render/entities/ZMSprite3D.h"
#include "render/entities/ZMSpriteText.h"
#include "render/meshes/ZMMesh.h"
#include "render/meshes/ZMPatchMesh.h"

#include <array>
#include <typeinfo>
#include <utility>

namespace {

struct RenderClass {
    // A pointer, because an id can still be 0 when the table is built and is filled in during
    // registration; lookups through it see the current value.
    ZM_CLASSID *id;
    // Held by value, so a parent must have an id that is fixed at compile time.
    ZM_CLASSID parent;
    const char *name;
    // Null for a class that cannot make objects yet.
    ZMClassCreationFct create;
    // Gives back what create makes.
    ZMClassReleaseFct release;
    // The parameter type of references to objects of the class, or none.
    ZMGUID parameterType;
    // The class's own registration work, or null.
    ZMClassRegisterFct registerClass = nullptr;
    // Null for a class that takes its nearest built ancestor's options.
    ZMDependenciesNameFct dependencies = nullptr;
    // Goes with dependencies: OptionsOf tests only that one and then hands out both, so they are
    // set together.
    ZMDependenciesCountFct dependencyCount = nullptr;
    // The class's C++ type when it keeps ZMObject's empty CheckPostDeletion.
    const std::type_info *quietAfterDeletion = nullptr;
};

// Fills an entry from the static members of T, which must offer m_ClassID, Register,
// GetDependencies and GetDependenciesCount. The Material entry is written out by hand and leaves
// the last three out, so it has no registration work and takes inherited options.
template <class T>
constexpr RenderClass BuiltClass(ZM_CLASSID iParent, const char *iName, ZMGUID iParameterType) {
    return {.id = &T::m_ClassID,
            .parent = iParent,
            .name = iName,
            .create = ZMCreateObjectInstance<T>,
            .release = ZMObjectReleaseFct<T>(),
            .parameterType = iParameterType,
            .registerClass = T::Register,
            .dependencies = T::GetDependencies,
            .dependencyCount = T::GetDependenciesCount,
            .quietAfterDeletion = ZMQuietAfterDeletion<T> ? &typeid(T) : nullptr};
}

// In registration order; a parent is registered before its children.
const RenderClass kClasses[] = {
    BuiltClass<ZM2_3D::ZMRenderContext>(ZMCID_OBJECT, "Render Context", ZMGUID()),
    BuiltClass<ZMKinematicChain>(ZMCID_OBJECT, "Kinematic Chain", GUID_KINEMATICCHAIN),
    {&ZMMaterial::m_ClassID, ZMCID_BEOBJECT, "Material", ZMCreateObjectInstance<ZMMaterial>,
     ZMObjectReleaseFct<ZMMaterial>(), GUID_MATERIAL},
    BuiltClass<ZMTexture>(ZMCID_BEOBJECT, "Texture", GUID_TEXTURE),
    BuiltClass<ZMMesh>(ZMCID_BEOBJECT, "Mesh", GUID_MESH),
    BuiltClass<ZMPatchMesh>(ZMCID_MESH, "Patch Mesh", GUID_PATCHMESH),
    BuiltClass<ZMAnimation>(ZMCID_SCENEOBJECT, "Animation", GUID_ANIMATION),
    BuiltClass<ZMKeyedAnimation>(ZMCID_ANIMATION, "Keyed Animation", GUID_ANIMATION),
    BuiltClass<ZMObjectAnimation>(ZMCID_SCENEOBJECT, "Object Animation", GUID_OBJECTANIMATION),
    BuiltClass<ZMLayer>(ZMCID_OBJECT, "Grid Layer", ZMGUID()),
    BuiltClass<ZMRenderObject>(ZMCID_BEOBJECT, "Render Object", GUID_RENDEROBJECT),
    BuiltClass<ZM2dEntity>(ZMCID_RENDEROBJECT, "2D Entity", GUID_2DENTITY),
    BuiltClass<ZM3dEntity>(ZMCID_RENDEROBJECT, "3D Entity", GUID_3DENTITY),
    BuiltClass<ZMCamera>(ZMCID_3DENTITY, "Camera", GUID_CAMERA),
    BuiltClass<ZMLight>(ZMCID_3DENTITY, "Light", GUID_LIGHT),
    BuiltClass<ZMCurvePoint>(ZMCID_3DENTITY, "Curve Point", GUID_CURVEPOINT),
    BuiltClass<ZMCurve>(ZMCID_3DENTITY, "Curve", GUID_CURVE),
    BuiltClass<ZM3dObject>(ZMCID_3DENTITY, "3D Object", GUID_OBJECT3D),
    BuiltClass<ZMSprite3D>(ZMCID_3DENTITY, "3D Sprite", GUID_SPRITE3D),
    BuiltClass<ZMCharacter>(ZMCID_3DENTITY, "Character", GUID_CHARACTER),
    BuiltClass<ZMPlace>(ZMCID_3DENTITY, "Place", GUID_PLACE),
    // The 3D entity's type: references to grids are references to 3D entities.
    BuiltClass<ZMGrid>(ZMCID_3DENTITY, "Grid", GUID_3DENTITY),
    BuiltClass<ZM3dPointCloud>(ZMCID_3DENTITY, "3D Points Cloud", GUID_3DPOINTCLOUD),
    BuiltClass<ZMBodyPart>(ZMCID_3DOBJECT, "Body Part", GUID_BODYPART),
    BuiltClass<ZMTargetCamera>(ZMCID_CAMERA, "Target Camera", GUID_TARGETCAMERA),
    BuiltClass<ZMTargetLight>(ZMCID_LIGHT, "Target Light", GUID_TARGETLIGHT),
    BuiltClass<ZMSprite>(ZMCID_2DENTITY, "Sprite", GUID_SPRITE),
    BuiltClass<ZMSpriteText>(ZMCID_SPRITE, "Sprite Text", GUID_SPRITETEXT),
};

constexpr int kClassCount = sizeof(kClasses) / sizeof(kClasses[0]);

// The registration callback of class N: the hierarchy update asks each
// class for the parameter type of references to its objects.
template <int N> void RegisterClassType() {
    // Classes listed with an empty ZMGUID have no parameter type for references and skip this
    // step.
    if (!kClasses[N].parameterType.IsNull())
        ZMClassRegisterAssociatedParameter(*kClasses[N].id, kClasses[N].parameterType);
    if (kClasses[N].registerClass)
        kClasses[N].registerClass();
}

// A callback takes no arguments, so the table index is built into its type: element 3 is
// RegisterClassType<3>, which reads the Texture entry. Table and callbacks thus stay in step when
// entries move.
template <int... N> constexpr auto RegistrationCallbacks(std::integer_sequence<int, N...>) {
    return std::array<ZMClassRegisterFct, sizeof...(N)>{RegisterClassType<N>...};
}

// Adding or removing an entry means changing this number too.
static_assert(kClassCount == 28);

const auto kRegisterCallbacks = RegistrationCallbacks(std::make_integer_sequence<int, kClassCount>());

// One function serves as the name callback of all the entries; an id outside the table gives null.
const char *RenderClassName(ZM_CLASSID iClass) {
    for (const RenderClass &entry : kClasses)
        if (*entry.id == iClass)
            return entry.name;
    return nullptr;
}

const RenderClass *FindRenderClass(ZM_CLASSID iClass) {
    for (const RenderClass &entry : kClasses)
        if (*entry.id == iClass)
            return &entry;
    return nullptr;
}

struct DependencyOptions {
    ZMDependenciesNameFct names;
    ZMDependenciesCountFct count;
};

// A class that does not name its options takes those of its nearest
// ancestor that does.
DependencyOptions OptionsOf(ZM_CLASSID iClass) {
    // Climbs the parents until an entry names its options or the table is left. Material has none,
    // its parent ZMCID_BEOBJECT is not in the table, and so the last line answers with those of
    // ZMBeObject.
    const RenderClass *entry = FindRenderClass(iClass);
    if (entry && entry->dependencies)
        return {entry->dependencies, entry->dependencyCount};
    if (entry)
        return OptionsOf(entry->parent);
    if (iClass == ZMCID_OBJECT)
        return {ZMObject::GetDependencies, ZMObject::GetDependenciesCount};
    if (iClass == ZMCID_SCENEOBJECT)
        return {ZMSceneObject::GetDependencies, ZMSceneObject::GetDependenciesCount};
    return {ZMBeObject::GetDependencies, ZMBeObject::GetDependenciesCount};
}

} // namespace

namespace ZM2_3D {

void RegisterRenderClasses() {
    ZMRegisterRenderLogCategory();
    for (int i = 0; i < kClassCount; ++i) {
        const RenderClass &entry = kClasses[i];
        // Ids that are already set are kept, so fixed ids are untouched. This must come before
        // OptionsOf, which finds the entry by its id.
        if (*entry.id == 0)
            *entry.id = ZMAllocateClassId();
        const DependencyOptions options = OptionsOf(*entry.id);
        ZMClassRegister(*entry.id, entry.parent, kRegisterCallbacks[i], entry.create, entry.release,
                        RenderClassName, options.names, options.count);
        if (entry.quietAfterDeletion)
            ZMClassRegisterQuietAfterDeletion(*entry.id, *entry.quietAfterDeletion);
    }
    // Only after the loop, as the update calls the registration callbacks and needs the classes
    // and their parents to be known.
    ZMUpdateClassHierarchy();
    ZMEntityLibraryStartUp();
}

} // namespace ZM2_3D
