#pragma once
// "Object Slider": a 3D entity, seen as a sphere around its position, is
// pushed out of the faces of a group's objects that it enters, so that it
// slides along walls and floors. The sphere-triangle test is offered on its
// own for the tests and the benchmark that measure it.

#include "engine/behavior/ZMDeclarationRegistry.h"
#include "foundation/math/YxVector.h"

class ZMMesh;

namespace Collision {

// One sphere against the faces of one mesh; the face index moves on, the
// rest stays for the whole mesh.
struct SphereTriangleTest {
    ZMMesh *m_Mesh = nullptr;
    int m_Face = 0;
    const YxVector *m_Center = nullptr;
    // Where a contact writes the nearest point of the face.
    YxVector *m_Nearest = nullptr;
    float m_Radius = 1;
    float m_RadiusSquared = 1;
    const BYTE *m_Positions = nullptr;
    ZMDWORD m_PositionStride = sizeof(YxVector);
    const BYTE *m_Normals = nullptr;
    ZMDWORD m_NormalStride = sizeof(YxVector);
    // Three vertex indices a face.
    const WORD *m_Faces = nullptr;
};

// TRUE, with the face's point nearest the centre written out, when the
// sphere enters the face from its front side. A face with two equal
// vertices has no front and touches nothing.
BOOL SphereTriangleContact(SphereTriangleTest &ioTest);

ZMObjectDeclaration *ObjectSliderDeclaration();
ZMERROR CreateObjectSliderPrototype(ZMBehaviorPrototype **oPrototype);
int ObjectSliderBehavior(const ZMBehaviorContext &iContext);
int ObjectSliderCallback(const ZMBehaviorContext &iContext);

} // namespace Collision
