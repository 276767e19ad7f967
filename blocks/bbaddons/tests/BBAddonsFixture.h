#pragma once
// The "BBAddons" library in a block test context, with the kit of run-time
// prototypes (the library's prototypes record no pins).

#include "blocks/bbaddons/BBAddonsLibrary.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMRuntimeBlockKit.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <vector>

class ZMBehavior;

inline ZMBlockTestModule BBAddonsModule() {
    return {"BBAddons", 1, BBAddons::ZMGetPluginInfo, BBAddons::RegisterBehaviorDeclarations};
}

int AttributeType(ZMBlockTestContext &ioKit, const char *iName);
