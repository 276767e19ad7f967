/*
 * Supplies a counting block whose reading of each frame ends up in a list the test owns.
 * DeclareProbe stores the reading and the list in two globals and files the declaration,
 * CreateProbe describes the pins, and Probe does the work of a frame. The globals are shared by
 * every probe, so a later DeclareProbe redirects them all.
 */
#include "ZMBlockKitSupport.h"

#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"

namespace {

std::function<int(const ZMBehaviorContext &)> g_Reading;
// Not owned: the list has to outlive the last run of a probe that writes to it.
std::vector<int> *g_Readings = nullptr;

int Probe(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    // The count lives in the output parameter between frames, and nothing here resets it. With
    // Frames at 3 the runs write 1, 2 and 3; the first two ask for another frame and the third
    // fires the output.
    int count = 0, frames = 1;
    block->GetOutputParameterValue(0, &count);
    block->GetInputParameterValue(0, &frames);
    ++count;
    block->SetOutputParameterValue(0, &count, sizeof(count));
    if (g_Reading && g_Readings)
        g_Readings->push_back(g_Reading(iContext));
    if (count < frames)
        return ZMBR_ACTIVATENEXTFRAME;
    block->ActivateOutput(0);
    return ZMBR_OK;
}

ZMERROR CreateProbe(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = ZMCreateBehaviorPrototype("Probe");
    prototype->DeclareInput("In");
    prototype->DeclareOutput("Out");
    prototype->DeclareInParameter("Frames", GUID_INT, "1");
    prototype->DeclareOutParameter("Count", GUID_INT, "0");
    prototype->SetFunction(Probe);
    *oPrototype = prototype;
    return ZMERR_OK;
}

} // namespace

void DeclareProbe(std::function<int(const ZMBehaviorContext &)> iReading, std::vector<int> *oReadings) {
    g_Reading = std::move(iReading);
    g_Readings = oReadings;
    ZMObjectDeclaration *declaration = ZMCreateObjectDeclaration("Probe");
    declaration->SetGuid(kProbeGuid);
    declaration->SetCreationFunction(CreateProbe);
    declaration->SetCompatibleClassId(ZMCID_BEOBJECT);
    ZMInsertObjectDeclaration(declaration);
}
