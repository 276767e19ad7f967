// The module's records, its start and end.

#include "blocks/particles/ParticleSystemsLibrary.h"

#include "blocks/common/BlockLibraries.h"
#include "blocks/particles/ClothSystemBlock.h"
#include "blocks/particles/ParticleSystemBlocks.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterTypes.h"
#include "engine/core/ZMContext.h"

namespace ParticleSystems {

namespace {

// Static, because ZMGetPluginInfo returns pointers into it that must outlive the call.
ZMPluginInfo g_Info[2];

// The names are also used in the defaults of the block prototype and must be spelled alike in
// both. Flag values are single bits that add up: the default "Color,Size,Texture" of the
// evolutions is 2 + 1 + 4 = 7, and the default deflectors, from "Plane" to "Object", make 63 and
// leave out the impact outputs and "Die On Impact".
const LibraryType kTypes[] = {
    {"Particle Rendering", kHiddenEnumType, PARTICLE_RENDERING_GUID,
     "Point=1,Line=2,Sprite=3,Object=4,Orientable Sprite=5,Radial Sprite=6,Fast "
     "Sprite=7,Comet=8,PointSprite=9,"
     "FixedPointSprite=10"},
    {"Loop Mode", kEnumType, LOOP_MODE_GUID, "No Loop=0,Loop=1,To and Fro=2"},
    {"Evolutions", kHiddenFlagsType, EVOLUTIONS_GUID, "Size=1,Color=2,Texture=4"},
    {"Variances", kHiddenFlagsType, VARIANCES_GUID,
     "Speed=1,Angular Speed=2,Lifespan=4,Emission=8,Initial Size=16,Ending Size=32,Bounce=64,Weight=128,"
     "Surface=256,Initial Color=512,Ending Color=1024,Initial Texture=2048,Texture Speed=4096"},
    {"Particle Interactors Managing", kHiddenFlagsType, INTERACTORS_MANAGING_GUID,
     "Gravity=1,Global Wind=2,Local Wind=4,Magnet=8,Vortex=16,Disruption Box=32,Atmosphere=64,Mutation "
     "Box=128,"
     "Tunnel=256,Projector=512"},
    {"Particle Deflectors Managing", kHiddenFlagsType, DEFLECTORS_MANAGING_GUID,
     "Plane=1,Infinite Plane=2,Cylinder=4,Sphere=8,Box=16,Object=32,Outputs Impacts=64,Die On Impact=128"},
};

// Must name each structure registered below: this list hides them at the start and unregisters
// them at the end, so one left out would stay visible and outlive the module.
const ZMGUID kStructures[] = {MUTATION_ELEMENTS_GUID, TUNNEL_VALUES_GUID, DEFLECTORS_GUID,
                              OBJECT_DEFLECTORS_GUID};

// In each call the member names and the type GUIDs after them pair up by position, so both must
// change together.
void RegisterStructures(ZMParameterManager *iTypes) {
    iTypes->RegisterStructureType(MUTATION_ELEMENTS_GUID, "Mutation Elements",
                                  "Size,SizeSpeed,Color,ColorSpeed", GUID_FLOAT, GUID_FLOAT, GUID_COLOR,
                                  GUID_FLOAT);
    iTypes->RegisterStructureType(TUNNEL_VALUES_GUID, "Tunnel Values",
                                  "Velocity,Radius,Attraction Shape,Attraction Speed,Attraction Direction",
                                  GUID_FLOAT, GUID_FLOAT, GUID_FLOAT, GUID_FLOAT, GUID_FLOAT);
    iTypes->RegisterStructureType(DEFLECTORS_GUID, "Deflectors", "Response,Friction,Density", GUID_FLOAT,
                                  GUID_FLOAT, GUID_PERCENTAGE);
    // Shares its display name with the structure before it; only the GUID and the added fourth
    // member tell them apart.
    iTypes->RegisterStructureType(OBJECT_DEFLECTORS_GUID, "Deflectors",
                                  "Response,Friction,Density,Smoothed Normal", GUID_FLOAT, GUID_FLOAT,
                                  GUID_PERCENTAGE, GUID_BOOL);
    // The flag can only be set once the types exist, hence after the registrations.
    for (ZMGUID guid : kStructures)
        if (ZMParameterTypeDesc *desc = iTypes->GetParameterTypeDescriptionByGuid(guid))
            desc->m_TypeFlags |= ZM_PARAMETERTYPE_HIDDEN;
}

} // namespace

// Has to equal the size of g_Info and the indices accepted below.
int ZMGetPluginInfoCount() {
    return 2;
}

// Both records are filled anew at each call, whatever the index; one other than 0 or 1 gives null.
// Only the manager's record carries the start and end functions, so the blocks' record has none to
// run.
ZMPluginInfo *ZMGetPluginInfo(int iIndex) {
    FillLibraryRecord(g_Info[0], PARTICLE_SYSTEMS_LIBRARY_GUID, "Particle Systems Building Blocks",
                      "Particle Systems Building Blocks", ZM_PLUGIN_BEHAVIOR_DLL, nullptr, nullptr);
    FillLibraryRecord(g_Info[1], PARTICLE_MANAGER_GUID, "Particle Systems Manager", "Particle Manager",
                      ZM_PLUGIN_MANAGER_DLL, InitInstance, ExitInstance);
    return iIndex == 0 || iIndex == 1 ? &g_Info[iIndex] : nullptr;
}

// The nine particle-system blocks come before the cloth.
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations) {
    RegisterParticleSystemDeclarations(*oDeclarations);
    ZMRegisterBehavior(*oDeclarations, ClothSystemDeclaration());
}

// The new manager's pointer is not kept here; ExitInstance gets it back through the context.
ZMERROR InitInstance(ZMContext *iContext) {
    new ParticleManager(iContext);
    RegisterLibraryTypes(iContext, kTypes);
    RegisterStructures(iContext->GetParameterManager());
    return ZMERR_OK;
}

// Undoes InitInstance in the same order: the manager first, then the enum and flag types, then the
// structures.
ZMERROR ExitInstance(ZMContext *iContext) {
    delete ParticleSystemsGetManager(iContext);
    UnregisterLibraryTypes(iContext, kTypes);
    for (ZMGUID guid : kStructures)
        iContext->GetParameterManager()->UnregisterParameterType(guid);
    return ZMERR_OK;
}

} // namespace ParticleSystems
