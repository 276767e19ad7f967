#pragma once
// Helpers for the libraries whose blocks have run-time prototypes (which
// record only locals and settings): blocks given the pins a stored
// composition gives them, 3D objects showing a mesh, and a cube of shared
// corners.

#include "engine/core/ZMTypes.h"
#include "foundation/math/YxVector.h"

#include <utility>
#include <vector>

class ZMBehavior;
class ZMBlockTestContext;
class ZMMesh;
class ZM3dEntity;

struct Pins {
    std::vector<const char *> inputs;
    std::vector<const char *> outputs;
    std::vector<std::pair<const char *, ZMGUID>> inParameters;
    std::vector<std::pair<const char *, ZMGUID>> outParameters;
};
// Gives the block its inputs, outputs and parameters, as loading does.
void AddPins(ZMBehavior *ioBlock, const Pins &iPins);

// A unit cube centred on the origin whose 12 faces share 8 corners, in the
// face order and winding of the kit's 24-vertex box.
ZMMesh *MakeSharedCornerCube(ZMBlockTestContext &ioKit, const char *iName);
// A 3D object of the level, active in its scene, showing the mesh.
ZM3dEntity *MakeObject3D(ZMBlockTestContext &ioKit, const char *iName, ZMMesh *iMesh,
                         const YxVector &iPosition = YxVector(0, 0, 0));
