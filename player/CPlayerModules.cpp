/*
 * Describes the plug-ins and rasterizers linked into the program as constant tables and replays
 * them into a plug-in manager. CPlayerGetModules and CPlayerGetRasterizers hand out views of the
 * tables, while CPlayerRegisterModules and CPlayerAddRasterizers accept any such view, so a caller
 * can feed them other rows. The order of the rows is the order of registration. Nothing here
 * records what was registered; the results are kept by the manager.
 */
#include "player/CPlayerModules.h"

#include "blocks/3dtransfo/Transfo3DLibrary.h"
#include "blocks/bbaddons/BBAddonsLibrary.h"
#include "blocks/bbaddons2/BBAddons2Library.h"
#include "blocks/cameras/CamerasLibrary.h"
#include "blocks/characters/CharacterLibrary.h"
#include "blocks/collision/CollisionLibrary.h"
#include "blocks/controllers/ControllersLibrary.h"
#include "blocks/grids/GridsLibrary.h"
#include "blocks/interface/InterfaceLibrary.h"
#include "blocks/lights/LightsLibrary.h"
#include "blocks/logics/LogicsLibrary.h"
#include "blocks/materials/MaterialsLibrary.h"
#include "blocks/meshes/MeshesLibrary.h"
#include "blocks/midi/MidiPlugin.h"
#include "blocks/narratives/NarrativesLibrary.h"
#include "blocks/particles/ParticleSystemsLibrary.h"
#include "blocks/sounds/SoundsLibrary.h"
#include "blocks/video/VideoBlocks.h"
#include "blocks/visuals/VisualsLibrary.h"
#include "blocks/worldenv/WorldEnvLibrary.h"
#include "physics/blocks/PhysicsLibrary.h"
#include "player/blocks/QuorpDateTimeBB.h"
#include "player/blocks/QuorpInputBB.h"
#include "plugins/managers/DX5InputPlugin.h"
#include "plugins/managers/ZMDirectSoundPlugin.h"
#include "plugins/managers/ZMVideoManagerPlugin.h"
#include "plugins/paramops/ZMParamOp.h"
#include "plugins/readers/ZMReaderPlugins.h"
#include "rasterizers/dx7/ZMDX7Rasterizer.h"
#include "rasterizers/opengl/ZMGLRasterizer.h"
#include "render/engine/ZMRenderEngine.h"
#include "script/manager/ZMFlagEnumManager.h"
#include "script/manager/ZSLPlugin.h"

namespace {

// With no bit set, every plug-in of the row is registered with a null declaration function.
constexpr DWORD kNone = 0;
// The value is 1, so in a row with two plug-ins, such as Grids, index 0 gets the declaration
// function and index 1 gets null. The function is thus handed over once for the whole module.
constexpr DWORD kAt0 = CPLAYER_DECLARATIONS_AT(0);
// Used by the rows whose plug-in count comes from a constant of the library: each index below 32
// gets the function, so the mask need not change when the count does.
constexpr DWORD kEvery = CPLAYER_DECLARATIONS_AT_EVERY_INDEX;

// name, count, information, declarations, reader, declaration indexes
constexpr CPlayerModule kModules[] = {
    {"zm2_3d", 1, ZM2_3D::ZMGetPluginInfo, nullptr, nullptr, kNone},
    {"Zormanel Reader", 4, ZormanelReader::ZMGetPluginInfo, nullptr, ZormanelReader::ZMGetReader, kNone},
    {"Image Reader", 3, ImageReader::ZMGetPluginInfo, nullptr, ImageReader::ZMGetReader, kNone},
    {"AVI Reader", 1, AviReader::ZMGetPluginInfo, nullptr, AviReader::ZMGetReader, kNone},
    {"PNG Reader", 1, PngReader::ZMGetPluginInfo, nullptr, PngReader::ZMGetReader, kNone},
    {"JPG Reader", 1, JpgReader::ZMGetPluginInfo, nullptr, JpgReader::ZMGetReader, kNone},
    {"Wav Reader", 3, WavReader::ZMGetPluginInfo, nullptr, WavReader::ZMGetReader, kNone},
    {"Tiff Reader", 1, TiffReader::ZMGetPluginInfo, nullptr, TiffReader::ZMGetReader, kNone},
    {"ZMParamOp", 1, ZMParamOp::ZMGetPluginInfo, nullptr, nullptr, kNone},
    {"InputManager", 1, DX5Input::ZMGetPluginInfo, nullptr, nullptr, kNone},
    {"SoundManager", 1, SoundManager::ZMGetPluginInfo, nullptr, nullptr, kNone},
    {"ZMFEMgr", 1, ZMFEMgr::ZMGetPluginInfo, nullptr, nullptr, kNone},
    {"VideoManager", 1, VideoManager::ZMGetPluginInfo, nullptr, nullptr, kNone},
    {"3DTransfo", 2, Transfo3D::ZMGetPluginInfo, Transfo3D::RegisterBehaviorDeclarations, nullptr, kAt0},
    {"BBAddons", 1, BBAddons::ZMGetPluginInfo, BBAddons::RegisterBehaviorDeclarations, nullptr, kAt0},
    {"BBAddons2", 1, BBAddons2::ZMGetPluginInfo, BBAddons2::RegisterBehaviorDeclarations, nullptr, kAt0},
    {"Cameras", 1, Cameras::ZMGetPluginInfo, Cameras::RegisterBehaviorDeclarations, nullptr, kAt0},
    {"Character", 1, Character::ZMGetPluginInfo, Character::RegisterBehaviorDeclarations, nullptr, kAt0},
    {"Collision", 3, Collision::ZMGetPluginInfo, Collision::RegisterBehaviorDeclarations, nullptr,
     CPLAYER_DECLARATIONS_AT(2)},
    {"Controllers", 1, Controllers::ZMGetPluginInfo, Controllers::RegisterBehaviorDeclarations, nullptr,
     kAt0},
    {"Grids", 2, Grids::ZMGetPluginInfo, Grids::RegisterBehaviorDeclarations, nullptr, kAt0},
    {"Interface", 2, Interface::ZMGetPluginInfo, Interface::RegisterBehaviorDeclarations, nullptr, kAt0},
    {"Lights", 1, Lights::ZMGetPluginInfo, Lights::RegisterBehaviorDeclarations, nullptr, kAt0},
    {"Logics", 1, Logics::ZMGetPluginInfo, Logics::RegisterBehaviorDeclarations, nullptr, kAt0},
    {"Materials", 1, Materials::ZMGetPluginInfo, Materials::RegisterBehaviorDeclarations, nullptr, kAt0},
    {"Meshes", 2, Meshes::ZMGetPluginInfo, Meshes::RegisterBehaviorDeclarations, nullptr, kAt0},
    {"Midi", 2, Midi::ZMGetPluginInfo, Midi::RegisterBehaviorDeclarations, nullptr, kAt0},
    {"Narratives", 1, Narratives::ZMGetPluginInfo, Narratives::RegisterBehaviorDeclarations, nullptr, kAt0},
    {"ParticleSystems", 2, ParticleSystems::ZMGetPluginInfo, ParticleSystems::RegisterBehaviorDeclarations,
     nullptr, kAt0},
    {"Sounds", 1, Sounds::ZMGetPluginInfo, Sounds::RegisterBehaviorDeclarations, nullptr, kAt0},
    {"ZSL", 2, ZSL::ZMGetPluginInfo, ZSL::RegisterBehaviorDeclarations, nullptr, kAt0},
    {"Video", 1, Video::ZMGetPluginInfo, Video::RegisterBehaviorDeclarations, nullptr, kAt0},
    {"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations, nullptr, kAt0},
    {"WorldEnv", 1, WorldEnv::ZMGetPluginInfo, WorldEnv::RegisterBehaviorDeclarations, nullptr, kAt0},
    {"Physics", 2, Physics::ZMGetPluginInfo, Physics::RegisterBehaviorDeclarations, nullptr, kAt0},
    {"QuorpInputBB", QuorpInputBB::kPluginCount, QuorpInputBB::ZMGetPluginInfo,
     QuorpInputBB::RegisterBehaviorDeclarations, nullptr, kEvery},
    {"QuorpDateTimeBB", QuorpDateTimeBB::kPluginCount, QuorpDateTimeBB::ZMGetPluginInfo,
     QuorpDateTimeBB::RegisterBehaviorDeclarations, nullptr, kEvery},
};

// Adapts a function taking a ZMRasterizerInfo pointer to the untyped signature of the rasterizer
// list. Fill is a template argument, so each instantiation is a plain function of its own and
// needs no stored state.
template <ZM_RASTERIZER_INFO_FUNCTION Fill> void RasterizerInfo(void *oInfo) {
    // The cast checks nothing: oInfo must point to a ZMRasterizerInfo.
    Fill(static_cast<ZMRasterizerInfo *>(oInfo));
}

// On an empty list the DirectX 7 entry lands at position 0 and the OpenGL one at 1; swapping them
// here swaps them in the manager.
const ZMRASTERIZERINFOFCT kRasterizers[] = {RasterizerInfo<ZMDX7RasterizerInfo>,
                                            RasterizerInfo<ZMGLRasterizerInfo>};

} // namespace

// The view covers static storage, so it stays valid for the whole run and the caller frees
// nothing.
std::span<const CPlayerModule> CPlayerGetModules() {
    return kModules;
}

// iManager must not be null. A second call with the same rows makes the same registrations again,
// as no earlier call is remembered.
void CPlayerRegisterModules(ZMPluginManager *iManager, std::span<const CPlayerModule> iModules) {
    for (const CPlayerModule &module : iModules) {
        // Indexes start again at 0 for each module. "Zormanel Reader", with a count of 4, makes
        // four plug-in calls for 0 to 3 and then one library call.
        for (int i = 0; i < module.m_PluginCount; ++i) {
            // A row without an information function still makes its full number of calls, each
            // with null information.
            ZMPluginInfo *info = module.m_GetPluginInfo ? module.m_GetPluginInfo(i) : nullptr;
            // The range test must come before the shift, because shifting a 32-bit value by 32 or
            // more is undefined. Collision's mask is 4: shifted by 0, 1 and 2 it gives 4, 2 and 1,
            // and only the last has its low bit set, so index 2 alone declares.
            const BOOL declares = i < 32 && ((module.m_DeclarationIndexes >> i) & 1);
            iManager->RegisterStaticPlugin(i, info, declares ? module.m_Declarations : nullptr,
                                           module.m_CreateReader);
        }
        // Comes after the loop, so the module's plug-ins are already registered when its name and
        // count are.
        iManager->RegisterStaticLibrary(module.m_Name, module.m_PluginCount);
    }
}

std::span<const ZMRASTERIZERINFOFCT> CPlayerGetRasterizers() {
    return kRasterizers;
}

// Appends without looking for duplicates, so calling it twice with the same functions lists each
// of them twice.
void CPlayerAddRasterizers(ZMPluginManager *iManager, std::span<const ZMRASTERIZERINFOFCT> iRasterizers) {
    // Must stay a reference: appending to a copy would leave the manager's list unchanged.
    XArray<ZMRASTERIZERINFOFCT> &rasterizers = iManager->GetRasterizerInfoFunctions();
    for (ZMRASTERIZERINFOFCT fill : iRasterizers)
        rasterizers.PushBack(fill);
}
