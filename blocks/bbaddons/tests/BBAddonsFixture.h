#pragma once
// The "BBAddons" library in a block test context, with the helpers its
// tests share: caster entities, meshes of shared or separate corners, and
// blocks given the pins a stored composition gives them (the library's
// prototypes record none).

#include "blocks/bbaddons/BBAddonsLibrary.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <vector>

class ZMBehavior;

inline ZMBlockTestModule BBAddonsModule() {
    return {"BBAddons", 1, BBAddons::ZMGetPluginInfo, BBAddons::RegisterBehaviorDeclarations};
}

// A unit cube centred on the origin whose 12 faces share 8 corners, in the
// face order and winding of the kit's 24-vertex box.
ZMMesh *MakeSharedCornerCube(ZMBlockTestContext &ioKit, const char *iName);
// A 3D object (a caster or receiver may only be one) showing the mesh.
ZM3dEntity *MakeObject3D(ZMBlockTestContext &ioKit, const char *iName, ZMMesh *iMesh,
                         const YxVector &iPosition = YxVector(0, 0, 0));
int AttributeType(ZMBlockTestContext &ioKit, const char *iName);

struct Pins {
    std::vector<const char *> inputs;
    std::vector<const char *> outputs;
    std::vector<std::pair<const char *, ZMGUID>> inParameters;
    std::vector<std::pair<const char *, ZMGUID>> outParameters;
};
// Gives the block its inputs, outputs and parameters, as loading does.
void AddPins(ZMBehavior *ioBlock, const Pins &iPins);
