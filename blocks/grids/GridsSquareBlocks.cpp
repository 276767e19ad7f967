/*
 * Implements blocks that read, write, search and fill the squares of grid layers, and the table
 * that registers them. The table rows name creation functions, which declare inputs, outputs and
 * parameters and attach the function that does a block's work. Those functions read their
 * parameters by position, so a change in declaration order must be matched in the reads. Blocks
 * that take a 3D position share one helper to find the grid and square, while the layer-wide ones
 * walk the active grids of the manager. The only state kept between runs is one block's search
 * position, stored in its behavior's local parameter.
 */
#include "blocks/grids/GridsSquareBlocks.h"

#include "blocks/grids/GridManager.h"
#include "blocks/grids/GridsLayerSlider.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMBehaviorContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMGrid.h"
#include "render/entities/ZMLayer.h"

#include <algorithm>
#include <cstdio>

namespace Grids {

namespace {

constexpr ZMGUID kAuthorGuid(0x5A4F524D, 0x414E454C);
constexpr ZMDWORD kVersion = 0x10000;
constexpr const char *kCategory = "Grids/Basic";
constexpr int kRebuildMessage = 12;

// A failed read gives the caller's default: the value is assigned again afterwards, so anything
// the call may have left in it is dropped. The caller gets no sign of the failure.
int ReadInt(ZMBehavior *iBehavior, int iPosition, int iDefault) {
    int value = iDefault;
    if (iBehavior->GetInputParameterValue(iPosition, &value) != ZMERR_OK)
        value = iDefault;
    return value;
}

YxVector ReadVector(ZMBehavior *iBehavior, int iPosition) {
    YxVector value(0.0f, 0.0f, 0.0f);
    if (iBehavior->GetInputParameterValue(iPosition, &value) != ZMERR_OK)
        value = YxVector(0.0f, 0.0f, 0.0f);
    return value;
}

// An object of another class is returned as null, so callers need only one null test before using
// the result as a 3D entity.
ZM3dEntity *ReadEntity(ZMBehavior *iBehavior, int iPosition) {
    ZMObject *object = iBehavior->GetInputParameterObject(iPosition);
    return ZMIsChildClassOf(object, ZMCID_3DENTITY) ? static_cast<ZM3dEntity *>(object) : nullptr;
}

// Serves the blocks that finish in a single run. It is called before their work, so Out is active
// even when they then find no manager, grid, layer or entity; graphs can rely on the flow going
// on.
void PassThrough(ZMBehavior *iBehavior) {
    iBehavior->ActivateInput(0, FALSE);
    iBehavior->ActivateOutput(0);
}

// The grid under a position and its square there.
struct Square {
    // Stays null when there is no manager or no preferred grid for the position; x and z are then
    // 0 and mean nothing, so test this first.
    ZMGrid *grid = nullptr;
    int x = 0, z = 0;
};

Square FindSquare(ZMContext *iContext, YxVector iPosition, ZM3dEntity *iReference) {
    Square square;
    GridManager *manager = GridsGetManager(iContext);
    square.grid = manager ? manager->GetPreferredGrid(&iPosition, iReference) : nullptr;
    if (square.grid) {
        YxVector local;
        // The position, given relative to the reference entity, is brought into the grid's own
        // space, where one unit is one square. Dropping the fraction gives the indices: local x
        // 3.7 and z 5.2 lead to square (3, 5).
        square.grid->InverseTransform(&local, &iPosition, iReference);
        square.x = static_cast<int>(local.x), square.z = static_cast<int>(local.z);
    }
    return square;
}

// A plain narrowing to a byte would wrap 300 round to 44; the clamp gives 255 instead, and -5
// becomes 0.
ZMSquare ClampToByte(int iValue) {
    return static_cast<ZMSquare>(std::clamp(iValue, 0, 255));
}

// Declares inputs and outputs in list order, and that order fixes the indices used by
// ActivateInput and ActivateOutput: with {"Out", "Loop Out"}, output 0 is Out and output 1 is Loop
// Out.
ZMBehaviorPrototype *NewPrototype(const char *iName, std::initializer_list<const char *> iInputs,
                                  std::initializer_list<const char *> iOutputs) {
    ZMBehaviorPrototype *prototype = ZMCreateBehaviorPrototype(iName);
    for (const char *input : iInputs)
        prototype->DeclareInput(input);
    for (const char *output : iOutputs)
        prototype->DeclareOutput(output);
    prototype->SetFlags(1);
    return prototype;
}

// Adapts a declaring lambda to the creation signature the table needs. The out pointer is written
// only on success; otherwise it is left as it was and the error code tells the caller.
template <class Declare> ZMERROR MakePrototype(ZMBehaviorPrototype **oPrototype, Declare iDeclare) {
    ZMBehaviorPrototype *prototype = iDeclare();
    if (!prototype)
        return -6;
    *oPrototype = prototype;
    return ZMERR_OK;
}

ZMERROR CreateFillLayerProto(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(oPrototype, [] {
        ZMBehaviorPrototype *prototype = NewPrototype("Fill Layer", {"In"}, {"Out"});
        // Positions count from 0 in declaration order, separately for in and out parameters:
        // FillLayerBehavior reads the layer as 0 and the value as 1.
        prototype->DeclareInParameter("Layer", GUID_LAYERTYPE, "- default -");
        prototype->DeclareInParameter("Value", GUID_INT, "255");
        prototype->SetFunction(FillLayerBehavior);
        return prototype;
    });
}

ZMERROR CreateGetSquareProto(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(oPrototype, [] {
        ZMBehaviorPrototype *prototype = NewPrototype("Get Square From 3D Pos", {"In"}, {"Out"});
        prototype->DeclareInParameter("Pos3d", GUID_VECTOR, "0,0,0");
        prototype->DeclareInParameter("Ref", GUID_3DENTITY);
        prototype->DeclareInParameter("Layer", GUID_LAYERTYPE, "- default -");
        // The block writes this on each run, 0 included, so the declared 255 is only what it holds
        // before the first one.
        prototype->DeclareOutParameter("Value", GUID_INT, "255");
        prototype->SetFunction(GetSquareFrom3DPosBehavior);
        return prototype;
    });
}

ZMERROR CreateGetPosFromValueProto(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(oPrototype, [] {
        // In starts a new search and Loop In continues it. Loop Out reports one square per run,
        // and Out says that no more are left.
        ZMBehaviorPrototype *prototype =
            NewPrototype("Get Pos From Value", {"In", "Loop In"}, {"Out", "Loop Out"});
        prototype->DeclareInParameter("Layer", GUID_LAYERTYPE, "- default -");
        prototype->DeclareInParameter("Value", GUID_INT, "255");
        prototype->DeclareInParameter("Test", GUID_COMPOPERATOR, "Equal");
        prototype->DeclareOutParameter("Pos3d", GUID_VECTOR);
        prototype->DeclareOutParameter("Grid Ref", GUID_3DENTITY);
        // Untyped buffer for an Enumeration. The behavior sets it with an explicit size, so adding
        // a field to that struct needs no change here.
        prototype->DeclareLocalParameter("local", GUID_VOIDBUF);
        prototype->SetFunction(GetPosFromValueBehavior);
        return prototype;
    });
}

ZMERROR CreateSetGridPriorityProto(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(oPrototype, [] {
        ZMBehaviorPrototype *prototype = NewPrototype("Set Grid Priority", {"In"}, {"Out"});
        prototype->DeclareInParameter("Priority", GUID_INT, "0");
        prototype->SetBehaviorFlags(0x40000);
        prototype->SetFunction(SetGridPriorityBehavior);
        return prototype;
    });
}

ZMERROR CreateSetSquareProto(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(oPrototype, [] {
        ZMBehaviorPrototype *prototype = NewPrototype("Set Square From 3D Pos", {"In"}, {"Out"});
        prototype->DeclareInParameter("Pos 3D", GUID_VECTOR, "0,0,0");
        prototype->DeclareInParameter("Ref", GUID_3DENTITY);
        prototype->DeclareInParameter("Layer", GUID_LAYERTYPE, "- default -");
        prototype->DeclareInParameter("Value", GUID_INT, "255");
        prototype->SetFunction(SetSquareFrom3DPosBehavior);
        return prototype;
    });
}

ZMERROR CreateSwitchIfSquareProto(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(oPrototype, [] {
        // Declares the smallest form, with one layer. When more layer inputs are added, the
        // callback creates the matching outputs and value parameters, following the naming begun
        // here with Layer1 and Value1.
        ZMBehaviorPrototype *prototype = NewPrototype("Switch If Square", {"In"}, {"None", "Layer1"});
        prototype->DeclareInParameter("Pos 3D", GUID_VECTOR, "0,0,0");
        prototype->DeclareInParameter("Ref", GUID_3DENTITY);
        prototype->DeclareInParameter("Layer1", GUID_LAYERTYPE, "- default -");
        prototype->DeclareOutParameter("Value1", GUID_INT);
        prototype->SetBehaviorFlags(0xE000200);
        prototype->SetFunction(SwitchIfSquareBehavior);
        prototype->SetCallbackFunction(SwitchIfSquareCallback);
        return prototype;
    });
}

ZMERROR CreateEntityFillProto(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(oPrototype, [] {
        ZMBehaviorPrototype *prototype = NewPrototype("3D Entity Fill", {"In"}, {"Out"});
        prototype->DeclareInParameter("Object", GUID_3DENTITY);
        prototype->DeclareInParameter("Solid Layer", GUID_LAYERTYPE);
        prototype->DeclareInParameter("Shape Layer", GUID_LAYERTYPE);
        prototype->DeclareInParameter("Value", GUID_INT, "255");
        // The behavior reads this setting back as local parameter 0, so a local parameter declared
        // ahead of it would shift that index.
        prototype->DeclareSetting("Only Bounding Box", GUID_BOOL, "TRUE");
        prototype->SetFunction(EntityFillBehavior);
        return prototype;
    });
}

// One row of the registration table. The version comes last with a default, so that a row names it
// only when it differs from kVersion, as the Layer Slider row does.
struct BlockDeclaration {
    const char *name;
    ZMGUID guid;
    const char *description;
    ZM_CLASSID compatibleClass;
    ZMPROTOTYPECREATIONFCT create;
    ZMDWORD version = kVersion;
};

// Rows are registered from top to bottom, so their order is the order of the declarations in the
// array. The compatible class has to agree with what a behavior expects as target:
// SetGridPriorityBehavior turns down everything but a grid.
const BlockDeclaration kBlocks[] = {
    {"Fill Layer", ZM_FILLLAYER_GUID, "Fills a layer type with a value, in every grid.", ZMCID_BEOBJECT,
     CreateFillLayerProto},
    {"Get Square From 3D Pos", ZM_GETSQUAREFROM3DPOS_GUID, "Gets the value of a square.", ZMCID_BEOBJECT,
     CreateGetSquareProto},
    {"Get Pos From Value", ZM_GETPOSFROMVALUE_GUID,
     "Gets the positions of all squares of a layer whose value passes a test.", ZMCID_BEOBJECT,
     CreateGetPosFromValueProto},
    {"Layer Slider", ZM_LAYERSLIDER_GUID,
     "Impede the 3d object to enter into no-null squares of a specific layers.", ZMCID_3DENTITY,
     CreateLayerSliderProto, 0x20000},
    {"Set Grid Priority", ZM_SETGRIDPRIORITY_GUID, "Sets the grid's priority.", ZMCID_GRID,
     CreateSetGridPriorityProto},
    {"Set Square From 3D Pos", ZM_SETSQUAREFROM3DPOS_GUID, "Sets the value of a square.", ZMCID_BEOBJECT,
     CreateSetSquareProto},
    {"Switch If Square", ZM_SWITCHIFSQUARE_GUID,
     "Chooses its output by the values of several layers at a position.", ZMCID_BEOBJECT,
     CreateSwitchIfSquareProto},
    {"3D Entity Fill", ZM_3DENTITYFILL_GUID,
     "Fills grid layers using the bounding box or the shape of a 3D entity.", ZMCID_BEOBJECT,
     CreateEntityFillProto},
};

// "Get Pos From Value"'s enumeration state, kept in its "local" buffer.
struct Enumeration {
    int x = 0, z = 0, grid = 0, test = 1;
};

// A "Test" outside the six comparisons matches no square.
bool Passes(int iTest, int iSquare, int iValue) {
    switch (iTest) {
    case 1:
        return iSquare == iValue;
    case 2:
        return iSquare != iValue;
    case 3:
        return iSquare < iValue;
    case 4:
        return iSquare <= iValue;
    case 5:
        return iSquare > iValue;
    case 6:
        return iSquare >= iValue;
    default:
        return false;
    }
}

// The next passing square from the state on, the state moved past it.
ZMGrid *NextSquare(GridManager *iManager, Enumeration &ioState, int iLayerType, int iValue) {
    // Moving on to another grid resets both x and z, since the column and row reached in one grid
    // mean nothing in the next.
    for (; ioState.grid < iManager->GetGridObjectCount(GRID_FLAG_SCENE);
         ++ioState.grid, ioState.x = 0, ioState.z = 0) {
        ZMGrid *grid = iManager->GetGridObject(ioState.grid, GRID_FLAG_SCENE);
        // Missing or inactive grids and grids without this layer type leave the layer null. The
        // row loop tests the layer first, so it ends at once without touching the grid pointer.
        ZMLayer *layer = grid && grid->IsActive() ? grid->GetLayer(iLayerType) : nullptr;
        for (; layer && ioState.z < grid->GetLength(); ++ioState.z, ioState.x = 0)
            for (; ioState.x < grid->GetWidth(); ++ioState.x) {
                ZMSquare square = 0;
                layer->GetValue(ioState.x, ioState.z, &square);
                if (Passes(ioState.test, static_cast<int>(square), iValue))
                    return grid;
            }
    }
    return nullptr;
}

} // namespace

void RegisterSquareBlockDeclarations(XObjectDeclarationArray *oDeclarations) {
    // Takes everything but author and category from the row, so a new block needs a row in the
    // table and no change here.
    for (const BlockDeclaration &block : kBlocks)
        ZMRegisterBehavior(*oDeclarations,
                           ZMCreateBlockDeclaration({kAuthorGuid, "Zormanel", block.version}, block.name,
                                                    block.description, kCategory, block.guid,
                                                    block.compatibleClass, block.create));
}

int FillLayerBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    PassThrough(behavior);
    const int type = ReadInt(behavior, 0, 1);
    const ZMSquare value = ClampToByte(ReadInt(behavior, 1, 255));
    GridManager *manager = GridsGetManager(iContext.Context);
    const int count = manager ? manager->GetGridObjectCount(GRID_FLAG_SCENE) : 0;
    // Grids without the layer are passed over; none is created for them.
    for (int i = 0; i < count; ++i) {
        ZMGrid *grid = manager->GetGridObject(i, GRID_FLAG_SCENE);
        ZMLayer *layer = grid && grid->IsActive() ? grid->GetLayer(type) : nullptr;
        // The squares lie in one block of width times length entries, so a 16 by 8 grid has 128 of
        // them filled in one go, without a call per square.
        ZMSquare *squares = layer ? layer->GetSquareArray() : nullptr;
        if (squares)
            std::fill(squares, squares + grid->GetWidth() * grid->GetLength(), value);
    }
    return ZMBR_OK;
}

int GetSquareFrom3DPosBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    PassThrough(behavior);
    const Square square = FindSquare(iContext.Context, ReadVector(behavior, 0), ReadEntity(behavior, 1));
    ZMLayer *layer = square.grid ? square.grid->GetLayer(ReadInt(behavior, 2, 1)) : nullptr;
    // Stays 0 when no grid or no layer is found, and is written out all the same, so the result
    // never keeps the value of an earlier run. A graph can't tell a square holding 0 from a
    // position off the grids.
    ZMSquare value = 0;
    if (layer)
        layer->GetValue(square.x, square.z, &value);
    const int written = static_cast<int>(value);
    behavior->SetOutputParameterValue(0, &written);
    return ZMBR_OK;
}

int SetSquareFrom3DPosBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    PassThrough(behavior);
    const Square square = FindSquare(iContext.Context, ReadVector(behavior, 0), ReadEntity(behavior, 1));
    ZMLayer *layer = square.grid ? square.grid->GetLayer(ReadInt(behavior, 2, 1)) : nullptr;
    // Without a grid or layer there is nothing to write to; the block still reports success, and
    // Out is already active.
    if (!layer)
        return ZMBR_OK;
    ZMSquare value = ClampToByte(ReadInt(behavior, 3, 255));
    layer->SetValue(square.x, square.z, &value);
    return ZMBR_OK;
}

int SetGridPriorityBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    ZMObject *target = behavior->GetTarget();
    // The cast below depends on this test. A wrong target ends the run with an error and without
    // activating Out.
    if (!ZMIsChildClassOf(target, ZMCID_GRID))
        return ZMBR_TARGETERROR;
    static_cast<ZMGrid *>(target)->SetGridPriority(ReadInt(behavior, 0, 0));
    behavior->ActivateOutput(0);
    return ZMBR_OK;
}

int SwitchIfSquareBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    behavior->ActivateInput(0, FALSE);
    const Square square = FindSquare(iContext.Context, ReadVector(behavior, 0), ReadEntity(behavior, 1));
    bool any = false;
    // Inputs 0 and 1 are the position and its reference, so layer i is input i + 1, its value is
    // output parameter i - 1 and its flow output is i. With two layers there are four inputs: i =
    // 2 reads input 3, writes value 1 and may activate output 2, then i = 1 does the same one
    // place lower. The loop doesn't stop at a hit, so several outputs can become active in one
    // run.
    for (int i = behavior->GetInputParameterCount() - 2; square.grid && i >= 1; --i) {
        ZMLayer *layer = square.grid->GetLayer(ReadInt(behavior, i + 1, 1));
        if (!layer)
            continue;
        ZMSquare value = 0;
        layer->GetValue(square.x, square.z, &value);
        const int written = static_cast<int>(value);
        behavior->SetOutputParameterValue(i - 1, &written);
        if (written != 0) {
            behavior->ActivateOutput(i);
            any = true;
        }
    }
    // Output 0 is the None branch, taken when no layer had a non-zero square, which includes
    // finding no grid at all.
    if (!any)
        behavior->ActivateOutput(0);
    return ZMBR_OK;
}

// Keeps outputs and value parameters in step with the layer inputs, which the behavior's index
// arithmetic depends on. With three layers there are five inputs, four outputs (None and Layer1 to
// Layer3) and three value parameters.
int SwitchIfSquareCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    if (iContext.CallbackMessage != kRebuildMessage)
        return ZMBR_OK;
    const int layers = std::max(behavior->GetInputParameterCount() - 2, 0);
    char name[32];
    while (behavior->GetOutputCount() < layers + 1) {
        // The current count is already the number of the new layer, as None takes index 0: with
        // None and Layer1 present, the count 2 gives Layer2. Value parameters have no such extra
        // entry, hence the + 1 in their name.
        std::snprintf(name, sizeof(name), "Layer%d", behavior->GetOutputCount());
        behavior->AddOutput(name);
    }
    // Removing from the end leaves the indices of the remaining outputs unchanged.
    while (behavior->GetOutputCount() > layers + 1)
        behavior->DeleteOutput(behavior->GetOutputCount() - 1);
    while (behavior->GetOutputParameterCount() < layers) {
        std::snprintf(name, sizeof(name), "Value%d", behavior->GetOutputParameterCount() + 1);
        behavior->CreateOutputParameter(name, GUID_INT);
    }
    // Removal only takes the parameter off the behavior and hands it back, so it is destroyed here
    // as a separate step.
    while (behavior->GetOutputParameterCount() > layers)
        iContext.Context->DestroyObject(
            behavior->RemoveOutputParameter(behavior->GetOutputParameterCount() - 1));
    if (!behavior->GetInputParameter(0))
        return ZMBR_OK;
    const int layerType =
        iContext.ParameterManager ? iContext.ParameterManager->GuidToType(GUID_LAYERTYPE) : -1;
    // Added inputs may have come with some other type; from index 2 on they are all made layer
    // types. Position and reference, at 0 and 1, are left alone.
    for (int i = behavior->GetInputParameterCount() - 1; i >= 2; --i) {
        ZMParameterIn *input = behavior->GetInputParameter(i);
        if (input && input->GetType() != layerType)
            input->SetGUID(GUID_LAYERTYPE, TRUE);
    }
    return ZMBR_OK;
}

int GetPosFromValueBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    // Layer and value are read on every run, so changing them in mid-loop affects the squares
    // still to come. The test is read only on In and then carried in the state.
    const int type = ReadInt(behavior, 0, 1), value = ReadInt(behavior, 1, 255);
    Enumeration state;
    if (behavior->IsInputActive(0)) {
        behavior->ActivateInput(0, FALSE);
        state.test = ReadInt(behavior, 2, 1);
    } else {
        behavior->ActivateInput(1, FALSE);
        behavior->GetLocalParameterValue(0, &state);
    }
    GridManager *manager = GridsGetManager(iContext.Context);
    ZMGrid *grid = manager ? NextSquare(manager, state, type, value) : nullptr;
    if (!grid) {
        // The state now lies past the last grid, so a further Loop In ends here again until In
        // restarts the search.
        behavior->SetLocalParameterValue(0, &state, sizeof(state));
        behavior->ActivateOutput(0);
        return ZMBR_OK;
    }
    // Centre of the square in the grid's own coordinates: square (2, 1) gives (2.5, 0.5, 1.5). The
    // position is meaningful only together with the Grid Ref written below.
    const YxVector centre(state.x + 0.5f, 0.5f, state.z + 0.5f);
    behavior->SetOutputParameterValue(0, &centre);
    ZM_ID id = grid->GetID();
    behavior->SetOutputParameterValue(1, &id);
    // Steps past the reported square before saving. If x reaches the grid's width, the next search
    // finds the row finished and moves to the following one.
    ++state.x;
    behavior->SetLocalParameterValue(0, &state, sizeof(state));
    behavior->ActivateOutput(1);
    return ZMBR_OK;
}

int EntityFillBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    PassThrough(behavior);
    GridManager *manager = GridsGetManager(iContext.Context);
    if (!manager)
        return ZMBR_MISSINGOBJECT;
    ZM3dEntity *entity = ReadEntity(behavior, 0);
    if (!entity)
        return ZMBR_OK;
    // A layer that can't be read becomes -1 here, not the 1 used by the other blocks. The value
    // also goes to the manager as read, without passing through ClampToByte.
    const int solid = ReadInt(behavior, 1, -1), shape = ReadInt(behavior, 2, -1);
    int value = ReadInt(behavior, 3, 255);
    BOOL boxOnly = FALSE;
    if (behavior->GetLocalParameterValue(0, &boxOnly) != ZMERR_OK)
        boxOnly = FALSE;
    // The box needs only the entity's bounds, while the other branch hands over the entity itself
    // for its shape. A setting that can't be read counts as FALSE and leads to the shape.
    if (boxOnly)
        manager->FillBoundingBox(entity->GetBoundingBox(), solid, shape, &value);
    else
        manager->FillGridWithObjectShape(entity, solid, shape, &value);
    return ZMBR_OK;
}

} // namespace Grids
