// The blocks that read and change a curve's or a control point's
// properties, and add or remove control points. Each passes its
// activation on before anything else.

#include "blocks/3dtransfo/Transfo3D_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMCurve.h"

namespace Transfo3D {

namespace {

constexpr ZMDWORD kFlags = 1;
// The creation option of a point made at run time.
constexpr ZMDWORD kDynamic = 0x10;
constexpr float kPointScale = 0.4f;

// iClass is the class the block is declared for. It has to agree with the type the behavior gives
// to EditedTarget, or the block would answer with a target error on the very objects it is
// declared for.
ZMObjectDeclaration *DeclareEditBlock(const char *iName, ZMGUID iGuid, const char *iDescription,
                                      ZM_CLASSID iClass, ZMPROTOTYPECREATIONFCT iCreate) {
    return DeclareBlock({iName, iGuid, iDescription, "3D Transformations/Curve", iClass, iCreate});
}

// These blocks list no pins, so MakePrototype gives each an "In" and an "Out". No callback is
// passed either, so nothing runs for them outside an activation.
ZMERROR MakeEditPrototype(const char *iName, std::initializer_list<ParameterDescription> iParameters,
                          ZMBEHAVIORFCT iFunction, ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({iName, iParameters, kFlags, kTargetable, iFunction}, oPrototype);
}

// The target of the class, once the activation is passed on; null for none.
template <class T> T *EditedTarget(ZMBehavior *iBlock) {
    // Passing on comes before the cast, so "Out" doesn't depend on the target being there.
    // Behaviors that get their target here must not pass the activation on a second time. The cast
    // gives null for a target of another class as well as for none.
    PassOn(iBlock);
    return dynamic_cast<T *>(iBlock->GetTarget());
}

} // namespace

// "Set Curve Properties".

ZMObjectDeclaration *SetCurvePropertiesDeclaration() {
    return DeclareEditBlock("Set Curve Properties", ZMGUID(0x1257EFFA, 0xF7BEC112),
                            "Allows to set parameter values of curve", ZMCID_CURVE,
                            CreateSetCurvePropertiesPrototype);
}

ZMERROR CreateSetCurvePropertiesPrototype(ZMBehaviorPrototype **oPrototype) {
    // No default texts are given for these inputs. The values to fall back on are in
    // SetCurvePropertiesBehavior: open, 100 steps and a coefficient of 0.
    return MakeEditPrototype("Set Curve Properties",
                             {{kInput, "Open", GUID_BOOL},
                              {kInput, "Number Of Steps", GUID_INT},
                              {kInput, "Fitting Coef", GUID_FLOAT}},
                             SetCurvePropertiesBehavior, oPrototype);
}

// Each activation sets all three properties, and no input value means "leave as it is". To change
// only one, feed the others with the curve's present values, which "Get Curve Properties" provides
// under the same names and in the same order.
int SetCurvePropertiesBehavior(const ZMBehaviorContext &iContext) {
    ZMCurve *curve = EditedTarget<ZMCurve>(iContext.Behavior);
    if (!curve)
        return ZMBR_TARGETERROR;
    if (ReadInput<BOOL>(iContext.Behavior, 0, TRUE))
        curve->Open();
    else
        curve->Close();
    curve->SetStepCount(ReadInput(iContext.Behavior, 1, 100));
    curve->SetFittingCoeff(ReadInput(iContext.Behavior, 2, 0.0f));
    return ZMBR_OK;
}

// "Get Curve Properties".

ZMObjectDeclaration *GetCurvePropertiesDeclaration() {
    return DeclareEditBlock("Get Curve Properties", ZMGUID(0x1251ADFA, 0xAEBEC002),
                            "Allows to get parameter values of curve", ZMCID_CURVE,
                            CreateGetCurvePropertiesPrototype);
}

ZMERROR CreateGetCurvePropertiesPrototype(ZMBehaviorPrototype **oPrototype) {
    // The first three outputs mirror the inputs of "Set Curve Properties" in order and type, so
    // they can be linked one to one. "Length" has no counterpart there, as it follows from the
    // curve's shape.
    return MakeEditPrototype("Get Curve Properties",
                             {{kOutput, "Open", GUID_BOOL},
                              {kOutput, "Number Of Steps", GUID_INT},
                              {kOutput, "Fitting Coef", GUID_FLOAT},
                              {kOutput, "Length", GUID_FLOAT}},
                             GetCurvePropertiesBehavior, oPrototype);
}

int GetCurvePropertiesBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMCurve *curve = EditedTarget<ZMCurve>(block);
    if (!curve)
        return ZMBR_TARGETERROR;
    // The numbers are the positions in the prototype's output list, so a reordering there has to
    // be repeated here.
    WriteOutput(block, 0, curve->IsOpen());
    WriteOutput(block, 1, curve->GetStepCount());
    WriteOutput(block, 2, curve->GetFittingCoeff());
    // Asking for the length also brings the lengths of the curve's points up to date, which
    // AddControlPointBehavior relies on.
    WriteOutput(block, 3, curve->GetLength());
    return ZMBR_OK;
}

// "Set Control Point Properties".

ZMObjectDeclaration *SetControlPointPropertiesDeclaration() {
    return DeclareEditBlock("Set Control Point Properties", ZMGUID(0x1254EFFA, 0xFEBEC112),
                            "Allows to set parameter values of a control point", ZMCID_CURVEPOINT,
                            CreateSetControlPointPropertiesPrototype);
}

ZMERROR CreateSetControlPointPropertiesPrototype(ZMBehaviorPrototype **oPrototype) {
    // The order of the inputs is the one the behavior reads by number, and the same as that of the
    // outputs of "Get Control Point Properties".
    return MakeEditPrototype("Set Control Point Properties",
                             {{kInput, "Bias", GUID_FLOAT},
                              {kInput, "Tension", GUID_FLOAT},
                              {kInput, "Continuity", GUID_FLOAT},
                              {kInput, "Linear", GUID_BOOL}},
                             SetControlPointPropertiesBehavior, oPrototype);
}

int SetControlPointPropertiesBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMCurvePoint *point = EditedTarget<ZMCurvePoint>(block);
    if (!point)
        return ZMBR_TARGETERROR;
    // All four values are written at each activation. The fallbacks are 0 for the three
    // coefficients and FALSE for "Linear", so an input left unset replaces what the point had
    // before.
    point->SetBias(ReadInput(block, 0, 0.0f));
    point->SetTension(ReadInput(block, 1, 0.0f));
    point->SetContinuity(ReadInput(block, 2, 0.0f));
    point->SetLinear(ReadInput<BOOL>(block, 3, FALSE));
    return ZMBR_OK;
}

// "Get Control Point Properties".

ZMObjectDeclaration *GetControlPointPropertiesDeclaration() {
    return DeclareEditBlock("Get Control Point Properties", ZMGUID(0x1251EFFA, 0xAEBEC112),
                            "Allows to get parameter values of a control point", ZMCID_CURVEPOINT,
                            CreateGetControlPointPropertiesPrototype);
}

ZMERROR CreateGetControlPointPropertiesPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeEditPrototype("Get Control Point Properties",
                             {{kOutput, "Bias", GUID_FLOAT},
                              {kOutput, "Tension", GUID_FLOAT},
                              {kOutput, "Continuity", GUID_FLOAT},
                              {kOutput, "Linear", GUID_BOOL}},
                             GetControlPointPropertiesBehavior, oPrototype);
}

int GetControlPointPropertiesBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMCurvePoint *point = EditedTarget<ZMCurvePoint>(block);
    if (!point)
        return ZMBR_TARGETERROR;
    // Nothing on the point is changed. When there is no target the function has already returned,
    // so the outputs keep the values of the last successful read.
    WriteOutput(block, 0, point->GetBias());
    WriteOutput(block, 1, point->GetTension());
    WriteOutput(block, 2, point->GetContinuity());
    WriteOutput(block, 3, point->IsLinear());
    return ZMBR_OK;
}

// "Remove Control Point".

ZMObjectDeclaration *RemoveControlPointDeclaration() {
    return DeclareEditBlock("Remove Control Point", ZMGUID(0x1234EFFA, 0xFFBEC112),
                            "Allows to shoot a control point of the curve", ZMCID_CURVE,
                            CreateRemoveControlPointPrototype);
}

ZMERROR CreateRemoveControlPointPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeEditPrototype("Remove Control Point", {{kInput, "CurvePoint Object", GUID_CURVEPOINT}},
                             RemoveControlPointBehavior, oPrototype);
}

int RemoveControlPointBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMCurve *curve = EditedTarget<ZMCurve>(block);
    if (!curve)
        return ZMBR_TARGETERROR;
    // An empty input and an object of another class both give null here. The answer of
    // RemoveControlPoint alone decides between success and a parameter error.
    auto *point = dynamic_cast<ZMCurvePoint *>(block->GetInputParameterObject(0));
    // Whatever error the curve reports becomes ZMBR_PARAMETERERROR. This function asks for the
    // removal only and doesn't delete the point object itself.
    return curve->RemoveControlPoint(point, FALSE) == ZMERR_OK ? ZMBR_OK : ZMBR_PARAMETERERROR;
}

// "Add Control Point": a new point named "X" before the point of the
// index, at the end for an index without a point.

ZMObjectDeclaration *AddControlPointDeclaration() {
    return DeclareEditBlock("Add Control Point", ZMGUID(0x1234EEFA, 0xFFAEC112),
                            "Allows to extend a curve with a new control point", ZMCID_CURVE,
                            CreateAddControlPointPrototype);
}

ZMERROR CreateAddControlPointPrototype(ZMBehaviorPrototype **oPrototype) {
    // The block has no unnamed locals, so the two settings start the numbering: ReadLocal finds
    // "Dynamic" at 0 and "Update Percentage" at 1. Inputs and outputs are numbered separately,
    // each from 0.
    return MakeEditPrototype("Add Control Point",
                             {{kInput, "Position", GUID_VECTOR},
                              {kInput, "Referential", GUID_3DENTITY},
                              {kInput, "Prior Point Index", GUID_INT, "-1"},
                              {kOutput, "Curve Point", GUID_CURVEPOINT},
                              {kOutput, "Percentage", GUID_PERCENTAGE, "0"},
                              {kSetting, "Dynamic", GUID_BOOL, "TRUE"},
                              {kSetting, "Update Percentage", GUID_BOOL, "FALSE"}},
                             AddControlPointBehavior, oPrototype);
}

int AddControlPointBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMCurve *curve = EditedTarget<ZMCurve>(block);
    if (!curve)
        return ZMBR_TARGETERROR;
    const YxVector position = ReadInput(block, 0, YxVector(0, 0, 0));
    ZM3dEntity *referential = InputEntity(block, 1);
    const int index = ReadInput(block, 2, 0);
    // With four points, 0 to 3 insert before that point and 4 adds at the end, while 5 is refused.
    // A negative index, such as the prototype's default of -1, passes the test and adds at the end
    // too. The test comes before the creation, so a refused index leaves no stray point in the
    // context.
    if (index > curve->GetControlPointCount())
        return ZMBR_PARAMETERERROR;
    ZMCurvePoint *prior = curve->GetControlPoint(index);
    // The option has to be chosen before the point exists, because it is an argument of its
    // creation.
    const ZMDWORD options = ReadLocal<BOOL>(block, 0, TRUE) ? kDynamic : 0;
    // The class id asked for makes the static cast right, and the two must change together. A
    // failed creation stays null through the cast and is caught below.
    auto *point = static_cast<ZMCurvePoint *>(iContext.Context->CreateObject(ZMCID_CURVEPOINT, "X", options));
    if (!point)
        return ZMBR_GENERICERROR;
    // The position is read in the frame of "Referential", and set before the insertion so that the
    // curve receives a point that is already in place.
    point->SetPosition(&position, referential, FALSE);
    point->SetScale(kPointScale, kPointScale, kPointScale, FALSE, TRUE);
    curve->InsertControlPoint(prior, point);
    // Points made by this block all ask for the same name, so this output is the direct way for
    // later blocks to reach the new one.
    block->SetOutputParameterObject(0, point);
    // This has to follow the insertion, since the new point changes the curve's length and has no
    // length along the curve before it belongs to it. A point at length 3 on a curve of length 12
    // gives 0.25. With the setting off, the output keeps its former value.
    if (ReadLocal<BOOL>(block, 1, TRUE)) {
        // The curve's length first: it brings the point's length up to date.
        const float length = curve->GetLength();
        // Every point of a curve without length is at its end.
        WriteOutput(block, 1, length > 0.0f ? point->GetLength() / length : 1.0f);
    }
    return ZMBR_OK;
}

} // namespace Transfo3D
