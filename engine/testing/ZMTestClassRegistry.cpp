/*
 * Starts the process-wide class registry for a test and shuts it down afterwards. In between,
 * RegisterCoreTree fills it from a fixed table of ids, parents and names, and
 * RegisterCoreObjectClasses adds the core's own classes on top, so the tree must come first. Both
 * end by updating the hierarchy, after their last registration.
 */
#include "engine/testing/ZMTestClassRegistry.h"

#include "engine/core/ZMEngine.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMObject.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/ZMTestNode.h"

namespace {

// One row of the core tree. The root names itself as its parent, which is why the first row has
// the same id twice.
struct CoreClass {
    ZM_CLASSID id;
    ZM_CLASSID parent;
    const char *name;
};

// In the core's registration order: every parent comes before its children.
const CoreClass kCoreTree[] = {
    {ZMCID_OBJECT, ZMCID_OBJECT, "Basic Object"},
    {ZMCID_PARAMETERIN, ZMCID_OBJECT, "Parameter In"},
    {ZMCID_PARAMETER, ZMCID_OBJECT, "Parameter"},
    {ZMCID_PARAMETEROUT, ZMCID_PARAMETER, "Parameter Out"},
    {ZMCID_PARAMETERLOCAL, ZMCID_PARAMETER, "Parameter Local"},
    {ZMCID_PARAMETERVARIABLE, ZMCID_PARAMETERLOCAL, "Variable Parameter"},
    {ZMCID_PARAMETEROPERATION, ZMCID_OBJECT, "Parameter Operation"},
    {ZMCID_BEHAVIORLINK, ZMCID_OBJECT, "Behavior Link"},
    {ZMCID_BEHAVIORIO, ZMCID_OBJECT, "Behavior IO"},
    {ZMCID_SCENEOBJECT, ZMCID_OBJECT, "Scene Object"},
    {ZMCID_SYNCHRO, ZMCID_OBJECT, "Synchronization Object"},
    {ZMCID_STATE, ZMCID_OBJECT, "State"},
    {ZMCID_CRITICALSECTION, ZMCID_OBJECT, "Critical Section"},
    {ZMCID_INTERFACEOBJECTMANAGER, ZMCID_OBJECT, "ZormanelInterfaceObject"},
    {ZMCID_BEOBJECT, ZMCID_SCENEOBJECT, "Behavioral Object"},
    {ZMCID_BEHAVIOR, ZMCID_SCENEOBJECT, "Behavior"},
    {ZMCID_SCENE, ZMCID_BEOBJECT, "Scene"},
    {ZMCID_LEVEL, ZMCID_BEOBJECT, "Level"},
    {ZMCID_GROUP, ZMCID_BEOBJECT, "Group"},
    {ZMCID_SOUND, ZMCID_BEOBJECT, "Sound"},
    {ZMCID_DATAARRAY, ZMCID_BEOBJECT, "Array"},
    {ZMCID_WAVESOUND, ZMCID_SOUND, "Wave Sound"},
    {ZMCID_MIDISOUND, ZMCID_SOUND, "Midi Sound"},
};

} // namespace

ZMTestClassRegistry::ZMTestClassRegistry() {
    ZMClassRegistryStartUp();
    // The test node classes are forgotten along with the old registry, as class registrations do
    // not outlast it.
    ZMForgetTestNodeClasses();
}

ZMTestClassRegistry::~ZMTestClassRegistry() {
    ZMClassRegistryShutdown();
}

void ZMTestClassRegistry::RegisterCoreTree() {
    // The same name function serves each row, because ZMTestCoreClassName finds the name from the
    // class id it is given. The null arguments leave these classes without a creation function.
    for (const CoreClass &c : kCoreTree)
        ZMClassRegister(c.id, c.parent, nullptr, nullptr, ZMReleaseObjectInstance, ZMTestCoreClassName,
                        nullptr, nullptr);
    ZMClassRegisterOf<ZMObject>(ZMObject::m_ClassID);
    ZMUpdateClassHierarchy();
}

void ZMTestClassRegistry::RegisterCoreObjectClasses() {
    ZMRegisterCoreClasses();
    ZMUpdateClassHierarchy();
}

// Searches the table, not the registry, so it answers even before anything is registered. The text
// is a literal and must not be freed.
const char *ZMTestCoreClassName(ZM_CLASSID iClass) {
    for (const CoreClass &c : kCoreTree)
        if (c.id == iClass)
            return c.name;
    return nullptr;
}
