/*
 * Registers the test behavior class under the scene object class, then updates the hierarchy.
 */
#include "engine/testing/ZMTestBehavior.h"

ZM_DEFINE_CLASS(ZMTestBehavior, ZMCID_BEHAVIOR, "Behavior");

void ZMTestBehavior::Register() {}

void ZMTestBehavior::RegisterClass() {
    ZMClassRegisterOf<ZMTestBehavior>(ZMCID_SCENEOBJECT);
    ZMUpdateClassHierarchy();
}
