// The engine's 2D curves ("Curve2D") and their control points
// ("Curve2DPoint") in scripts. Every change a script makes to a point is
// followed by its curve's update.

#include "engine/behavior/ZM2dCurve.h"
#include "script/bindings/ZSLCheckedRows.h"

namespace {

// Gives scripts 2D curves and their control points by registering one static table of checked rows
// per class. Engine methods are bound directly where they suit, and two derived structs supply the
// rest: ScriptCurve guards deletion by address, and ScriptPoint stores a point's values and then
// calls NotifyUpdate. Both structs act on plain engine objects, so they must not gain data
// members.
struct ScriptCurve : ZM2dCurve {
    float Length() const { return GetLength(); }
    int PointCount() const { return GetControlPointCount(); }
    // A point of another curve, or none, changes no point; the curve is
    // brought up to date all the same.
    void Delete(ZM2dCurvePoint *iPoint) {
        // Point 0 is asked for only when the curve has points; an empty curve leaves first null
        // and goes straight to Update.
        ZM2dCurvePoint *first = GetControlPointCount() > 0 ? GetControlPoint(0) : nullptr;
        // Relies on the points lying side by side in memory. With four points, first to first + 3
        // lead to a deletion, while first + 4 or null only bring an Update.
        if (first && iPoint >= first && iPoint < first + GetControlPointCount())
            DeleteControlPoint(iPoint);
        else
            Update();
    }
};

struct ScriptPoint : ZM2dCurvePoint {
    ZM2dCurve *Curve() const { return m_Curve; }
    // Stores before notifying, so that the update works from the new value; the four setters below
    // keep the same order.
    void Bias(float iBias) {
        m_Bias = iBias;
        NotifyUpdate();
    }
    void Tension(float iBias) {
        m_Tension = iBias;
        NotifyUpdate();
    }
    void Continuity(float iBias) {
        m_Continuity = iBias;
        NotifyUpdate();
    }
    void InTangent(const Yx2DVector &iInTangent) {
        m_InTangent = iInTangent;
        NotifyUpdate();
    }
    void OutTangent(const Yx2DVector &iOutTangent) {
        m_OutTangent = iOutTangent;
        NotifyUpdate();
    }
};

typedef ZM2dCurve C;
typedef ZM2dCurvePoint P;

} // namespace

void ZSLManager::Register2dCurveMethods() {
    // Length, point count and deletion go through ScriptCurve; the other four rows call the
    // engine's methods as they are.
    static const ZSLBinding kMethods[] = {
        ZSLMethodRow<&ScriptCurve::Length>("GetLength", {"float", {}}),
        ZSLMethodRow<&ScriptCurve::PointCount>("GetControlPointCount", {"int", {}}),
        ZSLMethodRow<&C::GetY>("GetY", {"float", {"float iX"}}),
        ZSLMethodRow<&ScriptCurve::Delete>("DeleteControlPoint", {"void", {"ZM2dCurvePoint* iPoint"}}),
        ZSLMethodRow<&C::AddControlPoint>("AddControlPoint", {"void", {"const Yx2DVector& iPosition"}}),
        ZSLMethodRow<&C::GetControlPoint>("GetControlPoint", {"ZM2dCurvePoint*", {"int iIndex"}}),
        ZSLMethodRow<&C::GetPos>("GetPos", {"ZMERROR", {"float iStep", "Yx2DVector* oPos"}}),
    };
    ZSLRegisterMethods(*this, "ZM2dCurve", kMethods);
}

void ZSLManager::Register2dCurvePointMethods() {
    // The five setters taken from ScriptPoint write the fields themselves, whereas SetLinear,
    // UseTCB and SetPosition bind the engine's own methods.
    static const ZSLBinding kMethods[] = {
        ZSLMethodRow<&ScriptPoint::Curve>("GetCurve", {"ZM2dCurve*", {}}),
        ZSLMethodRow<&P::GetBias>("GetBias", {"float", {}}),
        ZSLMethodRow<&P::GetTension>("GetTension", {"float", {}}),
        ZSLMethodRow<&P::GetContinuity>("GetContinuity", {"float", {}}),
        ZSLMethodRow<&P::IsTCB>("IsTCB", {"BOOL", {}}),
        ZSLMethodRow<&P::IsLinear>("IsLinear", {"BOOL", {}}),
        ZSLMethodRow<&P::GetLength>("GetLength", {"float", {}}),
        ZSLMethodRow<&P::GetPosition>("GetPosition", {"const Yx2DVector&", {}}),
        ZSLMethodRow<&P::GetInTangent>("GetInTangent", {"const Yx2DVector&", {}}),
        ZSLMethodRow<&P::GetOutTangent>("GetOutTangent", {"const Yx2DVector&", {}}),
        ZSLMethodRow<&ScriptPoint::Bias>("SetBias", {"void", {"float iBias"}}),
        ZSLMethodRow<&ScriptPoint::Tension>("SetTension", {"void", {"float iBias"}}),
        ZSLMethodRow<&ScriptPoint::Continuity>("SetContinuity", {"void", {"float iBias"}}),
        ZSLMethodRow<&P::SetLinear>("SetLinear", {"void", {"BOOL iLinear"}}),
        ZSLMethodRow<&P::UseTCB>("UseTCB", {"void", {"BOOL iUse"}}),
        ZSLMethodRow<&P::SetPosition>("SetPosition", {"void", {"const Yx2DVector& iPosition"}}),
        ZSLMethodRow<&ScriptPoint::InTangent>("SetInTangent", {"void", {"const Yx2DVector& iInTangent"}}),
        ZSLMethodRow<&ScriptPoint::OutTangent>("SetOutTangent", {"void", {"const Yx2DVector& iOutTangent"}}),
    };
    ZSLRegisterMethods(*this, "ZM2dCurvePoint", kMethods);
}
