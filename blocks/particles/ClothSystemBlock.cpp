// "Cloth System": hangs a cloth on its target entity and steps it every
// frame from "On" to "Off". The cloth is kept by block, made again whenever
// the block is created or loaded; its "Pointer" local only mirrors it.

#include "blocks/particles/ClothSystemBlock.h"

#include "blocks/common/BlockPrototypes.h"
#include "blocks/common/BlockRecords.h"
#include "blocks/particles/Cloth.h"
#include "blocks/particles/ParticleManager.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMDataArray.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>

namespace ParticleSystems {

namespace {

using namespace Blocks;

// These enums are positions in the lists of CreateClothSystemPrototype, so an entry added or moved
// there must be matched here.
enum { kOn, kOff };
enum { kExitOn, kExitOff };
enum { kHangArray, kMaterial, kPointMass, kDamping, kTightness, kGravity, kIterations };
// Settings are numbered together with the locals, and the unnamed pointer is declared first; the
// grid resolution is therefore local 1, not 0.
enum { kClothLocal, kResolutionSetting, kSizeSetting, kMappingSetting, kBackMaterialSetting };

// Holds the cloth of each block; callers test for null where a block may have none.
BlockRecords<Cloth> g_Cloths;

Cloth *ClothOf(ZMBehavior *iBlock) {
    return g_Cloths.Of(iBlock);
}

// Gives null for an empty parameter and for an object of another class, so the cast is made on
// materials alone.
ZMMaterial *MaterialOf(ZMObject *iObject) {
    return iObject && ZMIsChildClassOf(iObject, ZMCID_MATERIAL) ? static_cast<ZMMaterial *>(iObject)
                                                                : nullptr;
}

// The result is not needed: a refused grid has no points, and later steps then do nothing. The
// fallback values repeat the prototype's default strings, so change both together.
void BuildGrid(ZMBehavior *iBlock, Cloth &ioCloth) {
    ioCloth.BuildGrid(ReadLocal(iBlock, kResolutionSetting, Yx2DVector(30, 30)),
                      ReadLocal(iBlock, kSizeSetting, Yx2DVector(10, 10)),
                      ReadLocal(iBlock, kMappingSetting, Yx2DVector(10, 10)),
                      MaterialOf(iBlock->GetInputParameterObject(kMaterial)),
                      MaterialOf(iBlock->GetLocalParameterObject(kBackMaterialSetting)));
}

void DestroyCloth(ZMBehavior *iBlock) {
    g_Cloths.Free(iBlock, kClothLocal);
}

// The local's bytes are never taken for a cloth: after a load or a copy
// they are whatever the file or the source block held.
void CreateCloth(ZMBehavior *iBlock) {
    g_Cloths.New(iBlock, kClothLocal, iBlock->GetContext());
}

// The hang pairs of the array: an object column and a "Vector 2D" column;
// any other layout hangs nothing.
void HangFromArray(ZMBehavior *iBlock, Cloth &ioCloth) {
    // Runs each frame before the array is read, so a pair that was removed or changed lets go of
    // its old point.
    ioCloth.ClearHangObjects();
    ZMObject *object = iBlock->GetInputParameterObject(kHangArray);
    // An empty grid has to stop here, since the index computed below would name a point that does
    // not exist.
    if (!object || !ZMIsChildClassOf(object, ZMCID_DATAARRAY) || ioCloth.GetParticleCount() == 0)
        return;
    const ZMDataArray &array = *static_cast<ZMDataArray *>(object);
    // The column count is tested first because the other tests read columns 0 and 1. The GUID test
    // ensures that the values fit the Yx2DVector they are copied into.
    if (array.GetColumnCount() <= 1 || array.GetColumnType(0) != ZMARRAYTYPE_OBJECT ||
        array.GetColumnType(1) != ZMARRAYTYPE_PARAMETER || array.GetColumnParameterGuid(1) != GUID_2DVECTOR)
        return;
    for (int row = 0; row < array.GetRowCount(); ++row) {
        ZMObject *hang = array.GetElementObject(row, 0);
        if (!hang || !ZMIsChildClassOf(hang, ZMCID_3DENTITY))
            continue;
        Yx2DVector uv(0, 0);
        array.GetElementValue(row, 1, &uv);
        // Only (u, v) in 0..1 name a point of the grid; NaN counts as 0.
        const float u = uv.x > 0 ? std::min(uv.x, 1.0f) : 0.0f, v = uv.y > 0 ? std::min(uv.y, 1.0f) : 0.0f;
        // Fractions are cut, not rounded. On a 30 by 30 grid, (1, 0.5) gives column 29 and row 14
        // (from 14.5), so point 14 * 30 + 29 = 449. If two array rows name the same point, the
        // later one wins.
        const int r = static_cast<int>(static_cast<float>(ioCloth.GetRows() - 1) * v);
        const int c = static_cast<int>(static_cast<float>(ioCloth.GetColumns() - 1) * u);
        ioCloth.GetParticle(r * ioCloth.GetColumns() + c).hangObject = static_cast<ZM3dEntity *>(hang);
    }
}

void ReadInputs(ZMBehavior *iBlock, Cloth &ioCloth) {
    ZMMesh *mesh = ioCloth.GetMesh();
    ZMMaterial *material = MaterialOf(iBlock->GetInputParameterObject(kMaterial));
    ZMMaterial *first = mesh && mesh->GetMaterialCount() > 0 ? mesh->GetMaterial(0) : nullptr;
    // Swaps the material on the existing mesh; rebuilding the grid for it would put the points
    // back at rest.
    if (mesh && first != material)
        mesh->ReplaceMaterial(first, material, FALSE);
    ioCloth.SetInversePointMass(1 / ReadInput(iBlock, kPointMass, 1.0f));
    ioCloth.SetDamping(ReadInput(iBlock, kDamping, 0.95f));
    // Recomputes the constraint lengths every frame, which also brings them up to date after a
    // callback has built a new grid.
    ioCloth.SetTightness(ReadInput(iBlock, kTightness, 1.0f));
    ioCloth.SetGravity(ReadInput(iBlock, kGravity, YxVector(0, -9.8f, 0)));
    ioCloth.SetIterations(ReadInput(iBlock, kIterations, 1));
}

int ClothSystemBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // "On" goes on to step the cloth in the same frame. It is tested before "Off", so if both are
    // active "Off" is left set while "On" is handled.
    if (block->IsInputActive(kOn)) {
        block->ActivateInput(kOn, FALSE);
        block->ActivateOutput(kExitOn);
    } else if (block->IsInputActive(kOff)) {
        block->ActivateInput(kOff, FALSE);
        block->ActivateOutput(kExitOff);
        // Returning without asking for another frame is what stops the simulation; the cloth and
        // its last shape are kept.
        return ZMBR_OK;
    }
    Cloth *cloth = ClothOf(block);
    if (!cloth)
        return ZMBR_ACTIVATENEXTFRAME;
    // The entity comes first, because hung positions, gravity and winds are converted into its
    // frame. Hang pairs and inputs must then be in place before Step uses them.
    cloth->SetEntity(TargetEntity(block));
    HangFromArray(block, *cloth);
    ReadInputs(block, *cloth);
    cloth->Step(iContext.DeltaTime);
    return ZMBR_ACTIVATENEXTFRAME;
}

int ClothSystemCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_DELETE:
        DestroyCloth(block);
        break;
    case ZMBEHAVIOR_CALLBACK_ATTACH:
        if (Cloth *cloth = ClothOf(block))
            cloth->SetEntity(TargetEntity(block));
        break;
    // Detaching takes the mesh off the entity but keeps the cloth, so a later attach can show it
    // again.
    case ZMBEHAVIOR_CALLBACK_DETACH:
        if (Cloth *cloth = ClothOf(block))
            cloth->SetEntity(nullptr);
        break;
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_LOAD:
        // Must precede the two uses of ClothOf below, which dereference its result without a test.
        CreateCloth(block);
        // A newly created block leaves the cloth without an entity until it is attached, reset or
        // run.
        if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_LOAD)
            ClothOf(block)->SetEntity(TargetEntity(block));
        BuildGrid(block, *ClothOf(block));
        break;
    case ZMBEHAVIOR_CALLBACK_RESET:
        if (Cloth *cloth = ClothOf(block)) {
            cloth->SetEntity(TargetEntity(block));
            // Rebuilding lays the points out flat again, at rest and with nothing hung.
            BuildGrid(block, *cloth);
        }
        break;
    // Resolution, size, mapping and back material are read in BuildGrid alone, so an edit takes
    // effect through a rebuild, which also loses the current shape.
    case ZMBEHAVIOR_CALLBACK_SETTINGSEDITED:
        if (Cloth *cloth = ClothOf(block))
            BuildGrid(block, *cloth);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

// The default strings match the fallbacks given to ReadInput and ReadLocal above, such as
// "0,-9.8,0" for the gravity. The pointer local has no default, since CreateCloth fills it.
ZMERROR CreateClothSystemPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Cloth System",
                          {"On", "Off"},
                          {"Exit On", "Exit Off"},
                          {{kInput, "Hang Array", GUID_DATAARRAY},
                           {kInput, "Material", GUID_MATERIAL},
                           {kInput, "Point Mass", GUID_FLOAT, "1"},
                           {kInput, "Damping", GUID_FLOAT, "0.95"},
                           {kInput, "Tightness", GUID_FLOAT, "1"},
                           {kInput, "Gravity", GUID_VECTOR, "0,-9.8,0"},
                           {kInput, "Iterations", GUID_INT, "1"},
                           {kLocal, nullptr, GUID_POINTER},
                           {kSetting, "Grid Resolution", GUID_2DVECTOR, "30,30"},
                           {kSetting, "Grid Size", GUID_2DVECTOR, "10,10"},
                           {kSetting, "Grid Mapping", GUID_2DVECTOR, "10,10"},
                           {kSetting, "Back Material", GUID_MATERIAL}},
                          ZMBEHAVIOR_TARGETABLE,
                          ClothSystemBehavior,
                          ClothSystemCallback,
                          0xFFFFFFFF,
                          1},
                         oPrototype);
}

} // namespace

// Declares the block for 3D entities, the kind of target that can show the mesh, and names the
// particle manager, from which the cloth gets its winds and deflectors.
ZMObjectDeclaration *ClothSystemDeclaration() {
    return DeclareBlock({"Cloth System", CLOTH_SYSTEM_GUID, "Creates a cloth system (spring & mass system).",
                         "Particles/Cloth", ZMCID_3DENTITY, CreateClothSystemPrototype, 0x00010000,
                         PARTICLE_MANAGER_GUID});
}

} // namespace ParticleSystems
