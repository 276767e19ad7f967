// "Object Slider": every frame between "On" and "Off" the target, a sphere
// around its position, is pushed out of each face of the group's objects
// that it enters, along the line from the face's nearest point to the
// centre. Only the penetrating part of the move is taken back, so the
// entity slides; long moves are cut into sub-steps.

#include "blocks/collision/ObjectSlider.h"

#include "blocks/collision/CollisionBlocks_internal.h"
#include "blocks/common/BlockRecords.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMGroup.h"
#include "foundation/memory/YxMemoryManager.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <cmath>

namespace Collision {

// ---------------------------------------------------------------------------
// The sphere against one face

namespace {

const YxVector &At(const BYTE *iBase, ZMDWORD iStride, int iIndex) {
    return *reinterpret_cast<const YxVector *>(iBase + iStride * ZMDWORD(iIndex));
}

// The unit vector along iEdge with its length; FALSE for an edge of no length.
BOOL EdgeOf(const YxVector &iEdge, YxVector *oDirection, float *oLength) {
    *oLength = Magnitude(iEdge);
    if (!(*oLength > 0))
        return FALSE;
    *oDirection = iEdge * (1.0f / *oLength);
    return TRUE;
}

} // namespace

BOOL SphereTriangleContact(SphereTriangleTest &ioTest) {
    const WORD *face = ioTest.m_Faces + 3 * ioTest.m_Face;
    const YxVector &a = At(ioTest.m_Positions, ioTest.m_PositionStride, face[0]);
    const YxVector &b = At(ioTest.m_Positions, ioTest.m_PositionStride, face[1]);
    const YxVector &c = At(ioTest.m_Positions, ioTest.m_PositionStride, face[2]);
    const YxVector &s = *ioTest.m_Center;
    const float r = ioTest.m_Radius;

    // In front of the face and nearer than r to its plane. A mesh's normals
    // are unit only to about 1e-4; made exactly unit, the feet found below
    // lie in the face's plane and a push keeps the move along the face.
    const YxVector pa = s - a;
    const YxVector &meshNormal = At(ioTest.m_Normals, ioTest.m_NormalStride, ioTest.m_Face);
    const float h = DotProduct(meshNormal, pa);
    if (!(h > 0 && h < r))
        return FALSE;
    const YxVector n = Normalize(meshNormal);
    YxVector d, rr, z;
    float lab, lac, lbc;
    if (!EdgeOf(b - a, &d, &lab) || !EdgeOf(c - a, &rr, &lac) || !EdgeOf(c - b, &z, &lbc))
        return FALSE;
    // Each edge's inward-facing distance of the centre: positive outside.
    const YxVector j = CrossProduct(d, n);
    const float kab = DotProduct(pa, j);
    if (kab >= r)
        return FALSE;
    const YxVector w = CrossProduct(n, rr);
    const float kac = DotProduct(pa, w);
    if (kac >= r)
        return FALSE;
    const YxVector y = CrossProduct(z, n);
    const YxVector pb = s - b;
    const float kbc = DotProduct(pb, y);
    if (kbc >= r)
        return FALSE;

    YxVector &nearest = *ioTest.m_Nearest;
    if (kab <= 0 && kbc <= 0 && kac <= 0) {
        nearest = a + d * DotProduct(pa, d) + j * kab;
        return TRUE;
    }
    // The first edge whose region holds the centre decides; the others only
    // rule vertices out.
    BOOL candidateA = TRUE, candidateB = TRUE, candidateC = TRUE;
    auto onEdge = [&](float iK, const YxVector &iStart, const YxVector &iDirection, float iT) {
        if (h * h + iK * iK >= ioTest.m_RadiusSquared)
            return FALSE;
        nearest = iStart + iDirection * iT;
        return TRUE;
    };
    if (kbc > 0) {
        const float t = DotProduct(pb, z);
        if (t > 0 && t < lbc)
            return onEdge(kbc, b, z, t);
        if (t <= 0)
            candidateC = FALSE;
    }
    if (kab > 0) {
        const float t = DotProduct(pa, d);
        if (t > 0 && t < lab)
            return onEdge(kab, a, d, t);
        if (t <= 0)
            candidateB = FALSE;
    }
    if (kac > 0) {
        const float t = DotProduct(pa, rr);
        if (t > 0 && t < lac)
            return onEdge(kac, a, rr, t);
        if (t >= lac)
            candidateA = FALSE;
    }
    const struct {
        BOOL allowed;
        const YxVector &vertex;
    } vertices[] = {{candidateA, a}, {candidateB, b}, {candidateC, c}};
    for (const auto &vertex : vertices)
        if (vertex.allowed && Magnitude(s - vertex.vertex) < r) {
            nearest = vertex.vertex;
            return TRUE;
        }
    return FALSE;
}

// ---------------------------------------------------------------------------
// The block

namespace {

enum { kOn, kOff };
enum { kContact, kNoContact };
enum { kRadius, kGroup };
enum { kAccuracy, kPreviousRecord, kTouchedGroup, kPlaceOptimization };
// Meshes this small are tested face by face without classifying their vertices.
constexpr int kClassifyFromVertices = 65;
// A sub-step is kept this much shorter than the radius.
constexpr float kStepMargin = 0.1f;

// The previous-position record of each slider.
Blocks::BlockRecords<YxVector> g_Records;
static_assert(sizeof(YxVector) == 12, "the previous position is a 12-byte record");

// What one frame's tests share.
struct Slide {
    ZM3dEntity *moving;
    YxVector sample;
    float radius;
    int *steps;
    ZMGroup *touchedGroup;
    BOOL touched;
};

BOOL NearBox(const YxBbox &iBox, const YxVector &iPoint, float iRadius) {
    const YxVector widen(iRadius, iRadius, iRadius);
    return YxBbox(iBox.Min - widen, iBox.Max + widen).VectorIn(iPoint);
}

// The axis of the box's largest extent: x, then y, then z on ties.
int LongestAxis(const YxBbox &iBox) {
    const YxVector size = iBox.Max - iBox.Min;
    int axis = size.y > size.x ? 1 : 0;
    if (size.z > size.x && size.z > size.y)
        axis = 2;
    return axis;
}

// One code a vertex, or none when every face is to be tested.
DWORD *ClassifyAround(ZMMesh *iMesh, const SphereTriangleTest &iTest) {
    const int vertices = iMesh->GetVertexCount();
    if (vertices < kClassifyFromVertices)
        return nullptr;
    auto *codes =
        static_cast<DWORD *>(YxMemoryManager::Instance()->GetScratchData(vertices * int(sizeof(DWORD))));
    if (!codes)
        return nullptr;
    const YxVector half(iTest.m_Radius, iTest.m_Radius, iTest.m_Radius);
    const YxBbox around(*iTest.m_Center - half, *iTest.m_Center + half);
    const auto *points = reinterpret_cast<const YxVector *>(iTest.m_Positions);
    if (vertices > 2 * iMesh->GetFaceCount())
        around.ClassifyVerticesOneAxis(vertices, points, int(iTest.m_PositionStride),
                                       LongestAxis(iMesh->GetLocalBox()), codes);
    else
        around.ClassifyVertices(vertices, points, int(iTest.m_PositionStride), codes);
    return codes;
}

void SlideAgainstObject(ZMBeObject *iObject, Slide &ioSlide) {
    auto *object = dynamic_cast<ZM3dEntity *>(iObject);
    if (!object || object == ioSlide.moving ||
        !NearBox(object->GetBoundingBox(FALSE), ioSlide.sample, ioSlide.radius))
        return;
    ZMMesh *mesh = object->GetCurrentMesh();
    if (!mesh)
        return;
    YxVector center, nearest;
    ioSlide.moving->GetPosition(&center, object);
    SphereTriangleTest test;
    test.m_Mesh = mesh;
    test.m_Center = &center;
    test.m_Nearest = &nearest;
    test.m_Radius = ioSlide.radius;
    test.m_RadiusSquared = ioSlide.radius * ioSlide.radius;
    test.m_Positions = static_cast<const BYTE *>(mesh->GetPositionsPtr(&test.m_PositionStride));
    test.m_Normals = static_cast<const BYTE *>(mesh->GetFaceNormalsPtr(&test.m_NormalStride));
    test.m_Faces = mesh->GetFacesIndices();
    if (!test.m_Positions || !test.m_Normals || !test.m_Faces)
        return;
    DWORD *codes = ClassifyAround(mesh, test);
    BOOL touched = FALSE;
    for (int f = 0; f < mesh->GetFaceCount(); ++f) {
        const WORD *face = test.m_Faces + 3 * f;
        if (codes && (codes[face[0]] & codes[face[1]] & codes[face[2]]))
            continue;
        test.m_Face = f;
        if (!SphereTriangleContact(test))
            continue;
        // Out to the radius from the nearest point, along the same line.
        YxVector push = center - nearest;
        push *= ioSlide.radius / Magnitude(push) - 1;
        ioSlide.moving->Translate(&push, object, FALSE);
        center += push;
        *ioSlide.steps = 0;
        touched = TRUE;
    }
    if (codes)
        YxMemoryManager::Instance()->ReleaseScratch(codes);
    if (!touched)
        return;
    if (ioSlide.touchedGroup) {
        if (!ioSlide.touched)
            ioSlide.touchedGroup->Clear();
        ioSlide.touchedGroup->AddObject(object);
    }
    ioSlide.touched = TRUE;
}

void SlideAgainstPlace(ZM3dEntity *iNode, Slide &ioSlide, ZMGroup *iGroup) {
    if (!NearBox(iNode->GetHierarchicalBox(FALSE), ioSlide.sample, ioSlide.radius))
        return;
    for (int c = iNode->GetChildrenCount() - 1; c >= 0; --c) {
        ZM3dEntity *child = iNode->GetChild(c);
        if (!child)
            continue;
        if (child->IsInGroup(iGroup))
            SlideAgainstObject(child, ioSlide);
        if (child->GetChildrenCount() > 0)
            SlideAgainstPlace(child, ioSlide, iGroup);
    }
}

void SlideOnce(ZMContext *iContext, ZMGroup *iGroup, BOOL iPlaces, Slide &ioSlide) {
    if (!iPlaces) {
        for (int i = 0; i < iGroup->GetObjectCount(); ++i)
            SlideAgainstObject(iGroup->GetObject(i), ioSlide);
        return;
    }
    const XArray<ZM_ID> *places = iContext->GetObjectsListByClassID(ZMCID_PLACE);
    for (int i = 0; places && i < places->Size(); ++i)
        if (auto *place = dynamic_cast<ZM3dEntity *>(iContext->GetObject((*places)[i])))
            SlideAgainstPlace(place, ioSlide, iGroup);
}

// The extra sub-steps of a move: none for a radius within the margin, whose
// step length would not be finite, nor for a move of no finite length.
int SubSteps(int iAccuracy, const YxVector &iMove, float iRadius) {
    const float steps = Magnitude(iMove) / (iRadius - kStepMargin);
    if (!(iRadius > kStepMargin) || !std::isfinite(steps))
        return 0;
    return steps < float(iAccuracy) ? int(steps) : iAccuracy;
}

} // namespace

ZMObjectDeclaration *ObjectSliderDeclaration() {
    return DeclareBlock({"Object Slider", ZMGUID(0x13603db0, 0x16bc321a),
                         "Keeps a 3D entity, seen as a sphere, out of the faces of a group's objects.",
                         "Collisions/3D Entity", ZMCID_3DENTITY, CreateObjectSliderPrototype});
}

ZMERROR CreateObjectSliderPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Object Slider",
                          {"On", "Off"},
                          {"Contact", "No Contact"},
                          {{kInput, "Radius", GUID_FLOAT, "1"},
                           {kInput, "Group", GUID_GROUP},
                           {kOutput, "Reaction", GUID_VECTOR},
                           {kSetting, "Accuracy", GUID_INT, "0"},
                           {kLocal, nullptr, GUID_VOIDBUF},
                           {kSetting, "Touched Objects Group", GUID_GROUP},
                           {kSetting, "Place Optimization", GUID_BOOL}},
                          kTargetable,
                          ObjectSliderBehavior,
                          ObjectSliderCallback},
                         oPrototype);
}

int ObjectSliderCallback(const ZMBehaviorContext &iContext) {
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_DELETE:
        g_Records.Free(iContext.Behavior, kPreviousRecord);
        break;
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_LOAD:
        g_Records.New(iContext.Behavior, kPreviousRecord);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

int ObjectSliderBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (TakeInput(block, kOff))
        return ZMBR_OK;
    ZM3dEntity *target = TargetEntity(block);
    if (!target) {
        TakeInput(block, kOn);
        block->ActivateOutput(kNoContact);
        return ZMBR_TARGETERROR;
    }
    YxVector *previous = g_Records.Of(block);
    YxVector position;
    target->GetPosition(&position);
    if (TakeInput(block, kOn) && previous)
        *previous = position;
    const float radius = ReadInput(block, kRadius, 1.0f);
    const BOOL places = ReadLocal<BOOL>(block, kPlaceOptimization, FALSE);
    auto *group = dynamic_cast<ZMGroup *>(block->GetInputParameterObject(kGroup));
    if (!group)
        return ZMBR_OK;
    const int accuracy = std::max(0, ReadLocal(block, kAccuracy, 0));
    const YxVector origin = previous ? *previous : position;
    int steps = accuracy > 0 ? SubSteps(accuracy, position - origin, radius) : 0;
    const YxVector step = (position - origin) * (1.0f / float(steps + 1));
    Slide slide{target,
                accuracy > 0 ? origin : position,
                radius,
                &steps,
                dynamic_cast<ZMGroup *>(block->GetLocalParameterObject(kTouchedGroup)),
                FALSE};
    for (int done = 0; done <= steps; ++done) {
        if (accuracy > 0) {
            slide.sample += step;
            target->SetPosition(&slide.sample, nullptr, FALSE);
        }
        SlideOnce(iContext.Context, group, places, slide);
    }
    target->GetPosition(&position);
    WriteOutput(block, 0, position - slide.sample);
    if (accuracy > 0 && previous)
        *previous = position;
    block->ActivateOutput(slide.touched ? kContact : kNoContact);
    return ZMBR_ACTIVATENEXTFRAME;
}

} // namespace Collision
