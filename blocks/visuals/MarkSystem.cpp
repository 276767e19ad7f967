// "Mark System": single, continuous or decal marks added on each "Mark",
// kept and drawn by the block's mark pool; its settings choose the mode,
// which reshapes the block's inputs, outputs and tenth and eleventh input
// parameters.

#include "blocks/common/BlockRecords.h"
#include "blocks/visuals/Visuals_internal.h"
#include "blocks/visuals/ZMMarkPool.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMTimeManager.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM3dEntity.h"

#include <cstdint>

namespace Visuals {
namespace {

// The prototype declares the first three; the fourth, and its output, exist just while the marks
// are continuous. Their presence is recognised by an input count of 4 instead of 3.
enum Input { kOn, kOff, kMark, kEndMark };
enum Output { kExitOn, kExitOff, kExitMark, kExitEndMark };
// The last two positions depend on the mode. Position 10 is a direction vector for single marks, a
// float texture scale for continuous ones and a boolean for decals; position 11 exists for decals
// alone. Code that reads them has to know the mode first.
enum Parameter {
    kPosition,
    kNormal,
    kReferential,
    kColor,
    kSize,
    kMaterial,
    kLifespan,
    kFadingTime,
    kUVs,
    kPositionOffset,
    kModeParameter,
    kDecalDirection,
};
// Follows the order of the local and setting rows in the prototype, which share one numbering; the
// pool's local comes before the settings.
enum Local { kPool, kMaximumMarks, kContinuousMarks, kSupportingEntity, kDecalMarks, kRandomOrientation };

constexpr int kDefaultMaximum = 200;
// The texture scale used for drawing unless the marks are continuous and their input supplies one.
constexpr float kDefaultTextureScale = 0.2f;
// Half the side of the box given to a plain supporting entity, which therefore spans 20000 units
// on each axis.
constexpr float kSupportExtent = 10000;

// Each block's own pool; the local keeps only its address, and after a load
// it holds nothing of this run.
Blocks::BlockRecords<ZMMarkPool> g_Pools;

// Null when the block has no pool, so callers test the result.
ZMMarkPool *Pool(ZMBehavior *iBlock) {
    return g_Pools.Of(iBlock);
}

void FreePool(ZMBehavior *iBlock) {
    g_Pools.Free(iBlock, kPool);
}

ZMMarkPool *NewPool(ZMBehavior *iBlock) {
    return g_Pools.New(iBlock, kPool);
}

// ZMMarkPoolRender turns this back into an id and looks the block up, so no pointer to a block
// that may have been deleted is kept.
void *AsArgument(ZM_ID iId) {
    return reinterpret_cast<void *>(uintptr_t(iId));
}

// Position iPosition made the named parameter of that type, created when the block has just that many.
void ShapeParameter(ZMBehavior *iBlock, int iPosition, const char *iName, ZMGUID iType) {
    // An existing parameter is changed in place, not replaced. A position past the next free one
    // is ignored: with 10 parameters, a request for position 11 creates nothing, since the new one
    // would land at 10.
    if (ZMParameterIn *parameter =
            iPosition < iBlock->GetInputParameterCount() ? iBlock->GetInputParameter(iPosition) : nullptr) {
        parameter->SetName(iName);
        parameter->SetGUID(iType);
    } else if (iBlock->GetInputParameterCount() == iPosition) {
        iBlock->CreateInputParameter(iName, iType);
    }
}

// Removing a parameter from the block hands it back, and it must then be destroyed here. A
// position that does not exist is ignored, so the call can be repeated.
void DropParameter(ZMContext *iContext, ZMBehavior *iBlock, int iPosition) {
    if (iPosition < iBlock->GetInputParameterCount())
        if (ZMParameterIn *parameter = iBlock->RemoveInputParameter(iPosition))
            iContext->DestroyObject(parameter);
}

// The count of 4 shows that the extra input is there; without the test, a second call would try to
// delete an input and an output that are already gone.
void DropEndMark(ZMBehavior *iBlock) {
    if (iBlock->GetInputCount() == 4) {
        iBlock->DeleteInput(kEndMark);
        iBlock->DeleteOutput(kExitEndMark);
    }
}

// Brings the pool and the block's shape in line with the settings. It runs on creation, load,
// reset and every edit of the settings, so each step checks the present shape and changes nothing
// when it already fits. Without a pool the shape is still adjusted.
void SizeAndShape(ZMContext *iContext, ZMBehavior *iBlock, ZMMarkPool *iPool) {
    const int maximum = ReadLocal<int>(iBlock, kMaximumMarks, kDefaultMaximum);
    const BOOL continuous = ReadLocal<BOOL>(iBlock, kContinuousMarks, FALSE);
    BOOL decals = ReadLocal<BOOL>(iBlock, kDecalMarks, FALSE);
    // Continuous marks win over decals. The corrected value is written back because AddMark reads
    // the setting again for each mark.
    if (decals && continuous) {
        iContext->OutputToConsole("Decal Marks are incompatible with Continuoud Marks : Decal disabled",
                                  TRUE);
        decals = FALSE;
        WriteLocal(iBlock, kDecalMarks, decals);
    }
    // Comes after the conflict is settled, so that the pool is not set up for decals that have
    // just been disabled.
    if (iPool)
        iPool->Resize(maximum, decals);
    if (continuous) {
        // Input and output are added together, and just when absent; otherwise each edit of the
        // settings would add another pair.
        if (iBlock->GetInputCount() == 3) {
            iBlock->CreateInput("End Mark");
            iBlock->CreateOutput("Exit End Mark");
        }
        ShapeParameter(iBlock, kModeParameter, "Texture Scale", GUID_FLOAT);
        DropParameter(iContext, iBlock, kDecalDirection);
        return;
    }
    if (decals) {
        // Position 10 is shaped before 11 because ShapeParameter appends just at the next free
        // position.
        ShapeParameter(iBlock, kModeParameter, "Whole Faces", GUID_BOOL);
        ShapeParameter(iBlock, kDecalDirection, "Direction", GUID_VECTOR);
    } else {
        ShapeParameter(iBlock, kModeParameter, "Direction", GUID_VECTOR);
        DropParameter(iContext, iBlock, kDecalDirection);
    }
    DropEndMark(iBlock);
}

// Chooses where the marks are drawn: after the supporting entity if one is set, otherwise after
// the scene of the run's render context. With neither, nothing is registered. MarkSystemBehavior
// calls this on each run that is not an "Off".
void RegisterDrawing(const ZMBehaviorContext &iContext, ZMBehavior *iBlock) {
    void *argument = AsArgument(iBlock->GetID());
    if (auto *support = dynamic_cast<ZM3dEntity *>(iBlock->GetLocalParameterObject(kSupportingEntity))) {
        // A plain entity has no box of its own; a derived one keeps its box.
        if (support->GetClassID() == ZMCID_3DENTITY) {
            const YxBbox box(YxVector(-kSupportExtent, -kSupportExtent, -kSupportExtent),
                             YxVector(kSupportExtent, kSupportExtent, kSupportExtent));
            support->SetBoundingBox(&box, TRUE);
        }
        support->AttachPostRenderCallBack(ZMMarkPoolRender, argument, TRUE, TRUE);
    } else if (iContext.MainRenderContext) {
        iContext.MainRenderContext->AddPostRenderCallBack(ZMMarkPoolRender, argument, TRUE, FALSE);
    }
}

// Collects what all modes have in common. Direction and whole faces are left to AddMark, because
// the parameter at position 10 has a different type in each mode.
ZMMarkRequest ReadRequest(ZMBehavior *iBlock, BOOL iEnd) {
    ZMMarkRequest request;
    request.position = ReadInput(iBlock, kPosition, YxVector(0, 0, 0));
    request.normal = ReadInput(iBlock, kNormal, YxVector(0, 0, 0));
    request.referential = InputEntity(iBlock, kReferential);
    request.color = ReadInput(iBlock, kColor, YxColor(1, 1, 1, 1));
    request.size = ReadInput(iBlock, kSize, 1.0f);
    ZMObject *material = iBlock->GetInputParameterObject(kMaterial);
    // The request carries the material's id, with 0 standing for no material.
    request.material = material ? material->GetID() : 0;
    request.lifespan = ReadInput(iBlock, kLifespan, 5000.0f);
    request.fadingTime = ReadInput(iBlock, kFadingTime, 1000.0f);
    request.uvs = ReadInput(iBlock, kUVs, YxRect(0, 0, 0, 0));
    request.offset = ReadInput(iBlock, kPositionOffset, 0.0f);
    request.randomOrientation = ReadLocal<BOOL>(iBlock, kRandomOrientation, FALSE);
    request.end = iEnd;
    return request;
}

// Picks the pool's method from the settings and reads position 10 with the type SizeAndShape gave
// it for that mode. Decals are examined first, and one that can't be made prints a message and
// adds nothing.
void AddMark(ZMContext *iContext, ZMBehavior *iBlock, ZMMarkPool &ioPool, BOOL iEnd) {
    ZMMarkRequest request = ReadRequest(iBlock, iEnd);
    const BOOL continuous = ReadLocal<BOOL>(iBlock, kContinuousMarks, FALSE);
    if (ReadLocal<BOOL>(iBlock, kDecalMarks, FALSE)) {
        if (continuous) {
            iContext->OutputToConsole("Decal Marks can't be continuous", TRUE);
        } else if (request.referential && request.referential->GetCurrentMesh()) {
            request.direction = ReadInput(iBlock, kDecalDirection, YxVector(0, 0, 0));
            request.wholeFaces = ReadInput<BOOL>(iBlock, kModeParameter, FALSE);
            ioPool.AddDecalMark(request);
        } else {
            iContext->OutputToConsole("Decal Marks need a referential with a mesh", TRUE);
        }
    } else if (continuous) {
        ioPool.AddContinuousMark(request);
    } else {
        // Position 10 is the direction here, whereas a decal takes its direction from position 11.
        request.direction = ReadInput(iBlock, kModeParameter, YxVector(0, 0, 0));
        ioPool.AddSingleMark(request);
    }
}

} // namespace

ZMObjectDeclaration *MarkSystemDeclaration() {
    return DeclareBlock({"Mark System", ZMGUID(0x09a06075, 0x760a4720),
                         "Creates single or continuous marks on surfaces.", "Visuals/FX", ZMCID_BEOBJECT,
                         CreateMarkSystemPrototype});
}

// Describes the shape for single marks: three inputs and eleven input parameters. SizeAndShape
// starts from it and adds "End Mark" or the twelfth parameter as the mode requires.
ZMERROR CreateMarkSystemPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Mark System",
                          {"On", "Off", "Mark"},
                          {"Exit On", "Exit Off", "Exit Mark"},
                          {{kInput, "Position", GUID_VECTOR, "0,0,0"},
                           {kInput, "Normal", GUID_VECTOR, "0,1,0"},
                           {kInput, "Referential", GUID_3DENTITY},
                           {kInput, "Color and Alpha", GUID_COLOR, "255,255,255,255"},
                           {kInput, "Size", GUID_FLOAT, "1"},
                           {kInput, "Material", GUID_MATERIAL},
                           {kInput, "Lifespan", GUID_TIME, "0m 5s 0ms"},
                           {kInput, "Fading Time", GUID_TIME, "0m 1s 0ms"},
                           {kInput, "UVs", GUID_RECT, "0,0,0,0"},
                           {kInput, "Position Offset", GUID_FLOAT, "0"},
                           {kInput, "Direction", GUID_VECTOR},
                           {kLocal, nullptr, GUID_POINTER},
                           {kSetting, "Maximum Marks", GUID_INT, "200"},
                           {kSetting, "Continuous Marks", GUID_BOOL, "FALSE"},
                           {kSetting, "Supporting Entity", GUID_3DENTITY},
                           {kSetting, "Decal Marks", GUID_BOOL, "FALSE"},
                           {kSetting, "Random Orientation", GUID_BOOL, "FALSE"}},
                          0x7000000,
                          MarkSystemBehavior,
                          MarkSystemCallback},
                         oPrototype);
}

// Once started, the block asks for each next frame until "Off". "On" empties the pool and
// continues in the same run, so a "Mark" arriving with it is added to the emptied pool.
int MarkSystemBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMMarkPool *pool = Pool(block);
    if (TakeInput(block, kOn)) {
        block->ActivateOutput(kExitOn);
        if (pool)
            pool->Clear();
    } else if (TakeInput(block, kOff)) {
        block->ActivateOutput(kExitOff);
        // Returns before the drawing is registered and without asking for another frame. The marks
        // stay in the pool until an "On", a reset or the pool's release.
        return ZMBR_OK;
    }
    // Done before the marks are looked at, so existing marks are registered for drawing in frames
    // that add none.
    RegisterDrawing(iContext, block);
    BOOL end = FALSE;
    // The count is checked first because the input exists in continuous mode alone.
    if (block->GetInputCount() > kEndMark && TakeInput(block, kEndMark)) {
        block->ActivateOutput(kExitEndMark);
        end = TRUE;
    } else if (!block->IsInputActive(kMark)) {
        return ZMBR_ACTIVATENEXTFRAME;
    }
    // If "Mark" and "End Mark" arrive together, both outputs are activated but a single mark is
    // added, with its end flag set.
    if (TakeInput(block, kMark))
        block->ActivateOutput(kExitMark);
    if (pool)
        AddMark(iContext.Context, block, *pool, end);
    return ZMBR_ACTIVATENEXTFRAME;
}

// Owns the life of the pool: made on creation or load, emptied on reset, freed on deletion. An
// edit of the settings goes to SizeAndShape with the existing pool.
int MarkSystemCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_DELETE:
        FreePool(block);
        break;
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_LOAD: {
        // A second creation or load must not leak the pool made before.
        FreePool(block);
        ZMMarkPool *pool = NewPool(block);
        pool->Clear();
        SizeAndShape(iContext.Context, block, pool);
        break;
    }
    case ZMBEHAVIOR_CALLBACK_RESET:
        if (ZMMarkPool *pool = Pool(block))
            pool->Clear();
        SizeAndShape(iContext.Context, block, Pool(block));
        break;
    case ZMBEHAVIOR_CALLBACK_SETTINGSEDITED:
        SizeAndShape(iContext.Context, block, Pool(block));
        break;
    default:
        break;
    }
    return ZMERR_OK;
}

} // namespace Visuals

// Draws one block's pool, found through the id in the argument. A block that has been deleted or
// has no pool ends the call without drawing.
void ZMMarkPoolRender(ZMRenderContext *iRender, ZMRenderObject *, void *iArgument) {
    auto *render = dynamic_cast<ZM2_3D::ZMRenderContext *>(iRender);
    if (!render)
        return;
    ZMContext *context = render->GetContext();
    auto *block =
        dynamic_cast<ZMBehavior *>(context->GetObject(ZM_ID(reinterpret_cast<uintptr_t>(iArgument))));
    ZMMarkPool *pool = block ? Visuals::Pool(block) : nullptr;
    if (!pool)
        return;
    // Marks age here and not in the block's behavior, so their time advances when this callback
    // runs. The update precedes the drawing, which thus shows the marks at their current age.
    pool->Update(context->GetTimeManager()->GetLastDeltaTime());
    float scale = Visuals::kDefaultTextureScale;
    // The mode must be tested before reading, as the parameter at this position is a vector or a
    // boolean in the other modes.
    if (Blocks::ReadLocal<BOOL>(block, Visuals::kContinuousMarks, FALSE))
        scale = Blocks::ReadInput(block, Visuals::kModeParameter, scale);
    pool->Draw(render, context, scale);
}
