// The lightmap computation: per receiver its face groups, per group a
// texture spanning the group's two largest axes, the lights and occluders
// that can matter to the group, and the lighting of every texel sample.

#include "blocks/bbaddons/ZMLightmapGenerator.h"

#include "blocks/bbaddons/ZMLightmapFaceGraph.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMRenderContext.h"
#include "engine/core/ZMUtilities.h"
#include "foundation/geometry/YxIntersect.h"
#include "foundation/memory/YxMemoryManager.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMLight.h"
#include "render/meshes/YxIntersectionDesc.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <unordered_map>

namespace {

// Bakes lighting into one texture per face group and keeps the results until Clear or the next
// Compute. The setters fill the receiver, occluder and light lists; Compute then takes the
// receivers in turn, and ComputeGroup prepares a patch, the world plane and rectangle, the lights
// and the occluders before any texel is lit. These steps talk through members, so their order
// matters: each reads what earlier ones left there. LightPoint and TraceToLight share
// m_CurrentLight, which indexes both m_LightSamples and m_LightOccluders, so those two must keep
// the order of m_AffectingLights.
constexpr const char *kOutOfMemory = "Not enough memory for Lighmap Calculation : try work on smaller meshes";
// Slightly below zero, so that a point on a triangle's edge still counts as inside when rounding
// pushes its coefficient just under 0.
constexpr float kCoefficientEpsilon = -1.1920929e-07f;
// Samples are lifted this far along the normal, so that a traced segment ends in front of the
// surface and not in it.
constexpr float kSurfaceOffset = 0.01f;
// Directional lights have no usable start point, so their segments begin this far back along the
// light; an occluder farther away than that casts no shadow.
constexpr float kDirectionalDistance = 100000.0f;
// The outer ring takes one texel on each side, so a side of 4 leaves 2 inner texels. The texel
// loops divide by side - 2, and ExtrapolateBorder reads two texels inward.
constexpr int kMinimumSide = 4;
constexpr YX_PIXELFORMAT kLightmapVideoFormat = YX_PIXELFORMAT(2);

// The smallest power of two not below the value (0 stays 0), from the lowest set bit.
int PowerOfTwoAbove(int iValue) {
    if (iValue <= 0)
        return 0;
    // Doubling the lowest set bit reaches the answer through powers of two: 12 starts at 4 and
    // goes 8, 16, while 16 starts at 16 and stops at once. TextureSide keeps the value below
    // ZM_LIGHTMAP_MAXSIDE, so the doubling has a bound.
    int side = iValue & -iValue;
    while (side < iValue)
        side *= 2;
    return side;
}

int TextureSide(float iResolution, float iScaledExtent) {
    const double texels = double(iResolution) * double(iScaledExtent);
    // Infinity and NaN are caught here because converting them to int is undefined.
    if (!std::isfinite(texels))
        return kMinimumSide;
    // The fraction is dropped before rounding up, so below the cap 16.9 texels give a side of 16,
    // while 17 give 32.
    const int side = texels >= ZM_LIGHTMAP_MAXSIDE ? ZM_LIGHTMAP_MAXSIDE : PowerOfTwoAbove(int(texels));
    return std::max(side, kMinimumSide);
}

// Position along an axis of extent D mapped into texels 1 .. side-2; a flat axis gives the middle.
float TexelCoordinate(float iValue, float iMin, float iExtent, int iSide) {
    // A group with no extent on this axis would otherwise divide by zero.
    if (iExtent == 0)
        return 0.5f;
    // Keeps the group off the outer ring: with a side of 8 the minimum maps to 0.125 and the
    // maximum to 0.875, which are texel borders 1 and 7.
    return (iValue - iMin) / iExtent * (1.0f - 2.0f / float(iSide)) + 1.0f / float(iSide);
}

// Drops the fourth component. The callers take row 3 as a light's position and row 2 as its
// direction.
YxVector Row(const YxMatrix &iMatrix, int iRow) {
    const YxVector4 &row = iMatrix[iRow];
    return YxVector(row.x, row.y, row.z);
}

// Locks the surface and views it as 32-bit pixels. A non-null result must be paired with a
// release; callers that get null return without one.
uint32_t *Pixels(ZMTexture *iTexture) {
    return reinterpret_cast<uint32_t *>(iTexture->GetBitmapData().LockSurfacePtr(-1));
}

// Used after the first fill, when the video format still has to be set; the later border and blur
// passes release the surface directly.
void ReleasePixels(ZMTexture *iTexture) {
    ZMBitmapData &bitmap = iTexture->GetBitmapData();
    bitmap.ReleaseSurfacePtr();
    bitmap.SetDesiredVideoFormat(kLightmapVideoFormat);
}

// Per red, green and blue clamp(2a - b); alpha 255.
uint32_t Extrapolate(uint32_t a, uint32_t b) {
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        // Signed arithmetic is needed because the result can leave the byte range: 100 and 80 give
        // 120, 200 and 100 give 300 and clamp to 255, 10 and 40 give -20 and clamp to 0.
        const int value = 2 * int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        out |= uint32_t(std::clamp(value, 0, 255)) << shift;
    }
    return out;
}

} // namespace

// The outer ring from the two texels inside it, the sides first, then the rows with the corners.
void ZMLightmapGenerator::ExtrapolateBorder(ZMTexture *ioTexture) {
    ZMBitmapData &bitmap = ioTexture->GetBitmapData();
    const int w = bitmap.GetWidth();
    const int h = bitmap.GetHeight();
    uint32_t *p = Pixels(ioTexture);
    if (!p)
        return;
    auto at = [&](int x, int y) -> uint32_t & { return p[size_t(y) * size_t(w) + size_t(x)]; };
    // With fewer than three texels across there are no two inner texels to extrapolate from, so
    // the side columns are left alone.
    if (w > 2 && h > 2)
        for (int y = 1; y <= h - 2; ++y) {
            at(0, y) = Extrapolate(at(1, y), at(2, y));
            at(w - 1, y) = Extrapolate(at(w - 2, y), at(w - 3, y));
        }
    // Must follow the side columns: the corner (0, 0) is computed from (0, 1) and (0, 2), which
    // are side texels written just before.
    if (h > 2)
        for (int x = 0; x < w; ++x) {
            at(x, 0) = Extrapolate(at(x, 1), at(x, 2));
            at(x, h - 1) = Extrapolate(at(x, h - 2), at(x, h - 3));
        }
    bitmap.ReleaseSurfacePtr();
}

namespace {

float Wrapped(float x, YXTEXTURE_ADDRESSMODE iMode) {
    // Truncation goes toward zero, so -0.25 leaves a fraction of -0.25, which the next step turns
    // into 0.75.
    const float whole = std::trunc(x);
    float f = x - whole;
    if (f < 0)
        f += 1.0f;
    switch (iMode) {
    case YXTEXTURE_ADDRESSWRAP:
        return f;
    // An odd whole part runs the fraction backwards: 1.25 gives 0.75, while 2.25 gives 0.25.
    case YXTEXTURE_ADDRESSMIRROR:
        return (long long)whole % 2 ? 1.0f - f : f;
    case YXTEXTURE_ADDRESSCLAMP:
    // Border mode is handled like clamp, so no border colour enters the transmission.
    case YXTEXTURE_ADDRESSBORDER:
        return std::clamp(x, 0.0f, 1.0f);
    default:
        return x;
    }
}

// Texel index along a side, kept inside the image whatever the coordinate.
int TexelIndex(float iCoordinate, int iSide) {
    const float texel = float(iSide - 1) * iCoordinate;
    // Written as a negated test so that NaN also lands on texel 0. With a side of 256, a
    // coordinate of 0.5 gives 127 and 1.0 gives 255.
    if (!(texel > 0))
        return 0;
    return texel >= float(iSide - 1) ? iSide - 1 : int(texel);
}

// A null object gives a null entity, so callers can pass list entries straight in and test only
// the result.
ZM3dEntity *AsEntity(ZMObject *iObject) {
    return dynamic_cast<ZM3dEntity *>(iObject);
}

// Members that are not 3D entities cannot receive or occlude.
void TakeEntities(XObjectPointerArray &oList, ZMGroup *iGroup, int iFirst, int iEnd) {
    // The range counts group members, not entities taken: a skipped member still uses up its
    // place.
    for (int i = std::max(iFirst, 0); i < iEnd; ++i)
        if (ZM3dEntity *entity = AsEntity(iGroup->GetObject(i)))
            oList.PushBack(entity);
}

// Here iCount limits the objects taken, not the list positions visited, and a negative count means
// no limit.
void TakeClass(XObjectPointerArray &oList, ZMContext *iContext, ZM_CLASSID iClass, int iFirst, int iCount) {
    const XArray<ZM_ID> *ids = iContext->GetObjectsListByClassID(iClass);
    if (!ids)
        return;
    int taken = 0;
    for (int i = std::max(iFirst, 0); i < ids->Size(); ++i) {
        if (iCount >= 0 && taken >= iCount)
            break;
        ZMObject *object = iContext->GetObject((*ids)[i]);
        // The class must match exactly, so an object of a derived class is passed over; an ID that
        // no longer resolves is skipped as well.
        if (object && object->GetClassID() == iClass) {
            oList.PushBack(object);
            ++taken;
        }
    }
}

} // namespace

// The face graph of the receiver being computed, gone however the computation leaves.
struct ZMLightmapGroupScope {
    // Turns an allocation failure into a readable error. The destructor does not run if this
    // constructor throws, but m_FaceGraph has not been assigned by then.
    ZMLightmapGroupScope(ZMLightmapGenerator &ioGenerator, ZMMesh *iMesh) : m_Generator(ioGenerator) {
        try {
            m_Generator.m_FaceGraph = new ZMLightmapFaceGraph(iMesh);
        } catch (const std::bad_alloc &) {
            throw std::runtime_error(kOutOfMemory);
        }
    }
    ~ZMLightmapGroupScope() {
        delete m_Generator.m_FaceGraph;
        m_Generator.m_FaceGraph = nullptr;
    }
    ZMLightmapGenerator &m_Generator;
};

ZMLightmapGenerator::ZMLightmapGenerator(ZMContext *iContext) : m_Context(iContext) {
    m_Ambient = YxColor(0, 0, 0, 0);
}

// The drawing callbacks name the generator: none may outlive it.
ZMLightmapGenerator::~ZMLightmapGenerator() {
    // Detaching comes before Clear, so that no callback is left registered when the results are
    // freed.
    DetachDrawing();
    Clear(TRUE);
}

void ZMLightmapGenerator::SetReceivers(ZMGroup *iGroup, int iFirst, int iCount) {
    m_Receivers.Clear();
    if (!iGroup) {
        TakeClass(m_Receivers, m_Context, ZMCID_3DOBJECT, iFirst, iCount);
        return;
    }
    const int size = iGroup->GetObjectCount();
    // Comparing with size - iFirst caps the range without adding two large numbers. For 10
    // members, first 8 and count 5 end at 10; first 2 and count 3 end at 5.
    const int end = iCount < 0 || iCount > size - iFirst ? size : iFirst + iCount;
    TakeEntities(m_Receivers, iGroup, iFirst, end);
}

void ZMLightmapGenerator::SetOccluders(ZMGroup *iGroup) {
    m_Occluders.Clear();
    if (iGroup)
        TakeEntities(m_Occluders, iGroup, 0, iGroup->GetObjectCount());
    else
        TakeClass(m_Occluders, m_Context, ZMCID_3DOBJECT, 0, -1);
}

void ZMLightmapGenerator::SetLights(ZMGroup *iGroup) {
    m_Lights.Clear();
    if (!iGroup) {
        TakeClass(m_Lights, m_Context, ZMCID_LIGHT, 0, -1);
        // TakeClass matches one exact class, so target lights need a pass of their own; the group
        // branch below accepts derived light classes in one test.
        TakeClass(m_Lights, m_Context, ZMCID_TARGETLIGHT, 0, -1);
        return;
    }
    for (int i = 0; i < iGroup->GetObjectCount(); ++i) {
        ZMObject *member = iGroup->GetObject(i);
        if (member && ZMIsChildClassOf(member, ZMCID_LIGHT))
            m_Lights.PushBack(member);
    }
}

// With FALSE the textures stay in the context and the generator merely forgets them, so their
// lifetime passes to the caller.
void ZMLightmapGenerator::Clear(BOOL iDestroyTextures) {
    if (iDestroyTextures)
        for (auto &entry : m_Results)
            for (auto &patch : entry->patches)
                DestroyTexture(patch->texture, 1);
    m_Results.clear();
}

void ZMLightmapGenerator::DestroyTexture(ZMTexture *iTexture, ZMDWORD iFlags) {
    if (iTexture)
        m_Context->DestroyObject(iTexture, iFlags);
}

void ZMLightmapGenerator::Compute(float iResolution, float iThresholdCosine, int iSupersampling,
                                  int iBlurPasses) {
    Clear(TRUE);
    // At least one sample per texel, which also keeps the step finite. A value of 4 gives a step
    // of 0.25 and 16 samples per texel.
    m_Supersampling = std::max(iSupersampling, 1);
    m_SampleStep = 1.0f / float(m_Supersampling);
    m_TestedBoxes = 0;
    m_BoxHits = 0;
    ZMRenderContext *render = m_Context->GetPlayerRenderContext();
    // Without a render context the ambient light is black. It is added once per texel in Texel and
    // is not subject to shadows.
    m_Ambient = YxColor(render ? render->GetAmbientLight() : 0);
    m_Ambient.a = 1.0f;
    m_BlurPasses = iBlurPasses;
    for (int i = 0; i < m_Receivers.Size(); ++i)
        ComputeObject(AsEntity(m_Receivers[i]), iResolution, iThresholdCosine);
}

void ZMLightmapGenerator::ComputeObject(ZM3dEntity *iReceiver, float iResolution, float iThresholdCosine) {
    ZMMesh *mesh = iReceiver ? iReceiver->GetCurrentMesh() : nullptr;
    if (!mesh || mesh->GetFaceCount() == 0)
        return;
    m_CurrentObject = iReceiver;
    m_CurrentMesh = mesh;
    // Read once per receiver; ComputeGroup uses it to size the textures by scaled extent.
    iReceiver->GetScale(&m_Scale, FALSE);
    m_Results.push_back(std::make_unique<ZMLightmapObject>());
    ZMLightmapObject &entry = *m_Results.back();
    entry.object = iReceiver->GetID();
    // The scope lasts to the end of this method, so m_FaceGraph and the groups it hands out stay
    // valid through packing.
    ZMLightmapGroupScope scope(*this, mesh);
    m_FaceGraph->Group(iThresholdCosine);
    for (m_CurrentGroup = 0; m_CurrentGroup < m_FaceGraph->GetGroupCount(); ++m_CurrentGroup)
        ComputeGroup(entry, m_FaceGraph->GetGroup(m_CurrentGroup), m_CurrentGroup, iResolution);
    PackObjectTextures(entry);
}

// The pair of axes with the largest scaled extents, the larger one first.
void ZMLightmapGenerator::ChooseAxes(const YxVector &iScaled) {
    // Leaves out the smallest extent. For (4, 1, 10) the larger of x and y is x, z beats the
    // smaller one, and the pair x, z is then swapped to make z major and x minor.
    const int larger = iScaled.x > iScaled.y ? 0 : 1;
    const float smaller = std::min(iScaled.x, iScaled.y);
    const int pair[2] = {smaller <= iScaled.z ? larger : 0, smaller <= iScaled.z ? 2 : 1};
    const bool secondLarger = iScaled[pair[1]] > iScaled[pair[0]];
    m_MajorAxis = secondLarger ? pair[1] : pair[0];
    m_MinorAxis = secondLarger ? pair[0] : pair[1];
}

void ZMLightmapGenerator::ComputeGroup(ZMLightmapObject &ioEntry, const ZMLightmapFaceGroup &iGroup,
                                       int iIndex, float iResolution) {
    m_Group = &iGroup;
    const YxVector extent = iGroup.box.Max - iGroup.box.Min;
    const YxVector scaled(2 * m_Scale.x * extent.x, 2 * m_Scale.y * extent.y, 2 * m_Scale.z * extent.z);
    ChooseAxes(scaled);
    // With a resolution of 1, a scale of 1 and an extent of 5, the scaled extent is 10 and the
    // side becomes 16, if the cap allows it.
    const int w = TextureSide(iResolution, scaled[m_MajorAxis]);
    const int h = TextureSide(iResolution, scaled[m_MinorAxis]);

    char name[512];
    const char *receiverName = m_CurrentObject->GetName();
    // A long receiver name is cut to fit the buffer, and a missing one becomes an empty prefix.
    std::snprintf(name, sizeof(name), "%s - face %d", receiverName ? receiverName : "", iIndex);
    auto *texture = static_cast<ZMTexture *>(m_Context->CreateObject(ZMCID_TEXTURE, name));
    ioEntry.patches.push_back(std::make_unique<ZMLightmapPatch>());
    ZMLightmapPatch &patch = *ioEntry.patches.back();
    patch.texture = texture;

    // Maps a mesh vertex to its place in the patch, so that faces can be re-indexed: if mesh
    // vertex 40 is the third one added, it becomes index 2.
    std::unordered_map<int, int> position;
    for (int vertex : iGroup.vertices) {
        position.emplace(vertex, int(patch.vertices.size()));
        ZMLightmapVertex out;
        YxVector p;
        m_CurrentMesh->GetVertexPosition(vertex, &p);
        out.x = p.x;
        out.y = p.y;
        out.z = p.z;
        out.sourceVertex = vertex;
        // The same axes and box must be used here as in BuildRectangle and the texel loops, or the
        // texels would not lie under the vertices they light.
        out.u = TexelCoordinate(p[m_MajorAxis], iGroup.box.Min[m_MajorAxis], extent[m_MajorAxis], w);
        out.v = TexelCoordinate(p[m_MinorAxis], iGroup.box.Min[m_MinorAxis], extent[m_MinorAxis], h);
        patch.vertices.push_back(out);
    }
    for (int face : iGroup.faces) {
        int v[3];
        m_CurrentMesh->GetFaceVertexIndex(face, v[0], v[1], v[2]);
        for (int vertex : v) {
            auto found = position.find(vertex);
            patch.indices.push_back(found == position.end() ? 0xFFFF : uint16_t(found->second));
        }
        patch.faceNumbers.push_back(uint16_t(face));
    }
    YxVector corners[3];
    for (int k = 0; k < 3; ++k) {
        // The clamp keeps the missing-vertex index 0xFFFF inside the array. A group holds at least
        // one face, so the patch is not empty.
        const ZMLightmapVertex &vertex =
            patch.vertices[std::min<size_t>(patch.indices[k], patch.vertices.size() - 1)];
        const YxVector local(vertex.x, vertex.y, vertex.z);
        m_CurrentObject->Transform(&corners[k], &local);
    }
    // The first face of the group supplies the plane for the whole group. BuildRectangle projects
    // onto it, SelectLights needs the projected corners, and SelectOccluders needs the chosen
    // lights, so these calls cannot be reordered.
    m_GroupPlane.Create(corners[0], corners[1], corners[2]);
    BuildRectangle(iGroup);
    SelectLights(iGroup);
    SelectOccluders();
    LightTexture(patch, w, h);
}

void ZMLightmapGenerator::LightTexture(ZMLightmapPatch &ioPatch, int iWidth, int iHeight) {
    ZMTexture *texture = ioPatch.texture;
    const bool lit = m_AffectingLights.Size() > 0;
    // A group that no light reaches needs a single colour, so it gets a 2 x 2 texture instead of
    // the full size.
    if (!texture || !texture->Create(lit ? iWidth : 2, lit ? iHeight : 2, 32, 0))
        return;
    uint32_t *pixels = Pixels(texture);
    if (!pixels)
        return;
    if (!lit) {
        // All coordinates move to the centre, since the layout computed for the full texture no
        // longer applies.
        for (ZMLightmapVertex &vertex : ioPatch.vertices)
            vertex.u = vertex.v = 0.5f;
        std::fill(pixels, pixels + 4, m_Ambient.GetRGBA());
    } else {
        // The texel loops write the inner texels alone, so the outer ring keeps this fill colour
        // until ExtrapolateBorder replaces it.
        std::fill(pixels, pixels + size_t(iWidth) * size_t(iHeight), YxColorFromFloats(1, 0, 1, 0.5f));
        if (m_Group->smooth)
            ComputeSmoothTexels(pixels, iWidth, iHeight);
        else
            ComputeFlatTexels(pixels, iWidth, iHeight);
    }
    // The surface is released before the border and blur passes because they lock it again
    // themselves.
    ReleasePixels(texture);
    // A negative pass count skips the border as well as the blur, while 0 still fills in the
    // border.
    if (!lit || m_BlurPasses < 0)
        return;
    if (m_BlurPasses == 0)
        ExtrapolateBorder(texture);
    // The centre weight is 0, so a texel becomes the weighted mean of its eight neighbours. The
    // weights add up to 24, which ZMLightmapBlur works out itself when given a scale of 0.
    static const int kBlurKernel[9] = {2, 4, 2, 4, 0, 4, 2, 4, 2};
    for (int pass = 0; pass < m_BlurPasses; ++pass) {
        // Refreshed before each pass: the blur reads the ring for the texels beside it but copies
        // the ring through unchanged.
        ExtrapolateBorder(texture);
        ZMLightmapBlur(texture, kBlurKernel, 0);
    }
}

void ZMLightmapGenerator::BuildRectangle(const ZMLightmapFaceGroup &iGroup) {
    // The axis numbers 0, 1 and 2 add up to 3, so major 2 and minor 0 leave axis 1.
    const int third = 3 - m_MajorAxis - m_MinorAxis;
    const YxVector &lo = iGroup.box.Min;
    const YxVector &hi = iGroup.box.Max;
    // The order is a contract: corner 0 to 3 runs along the major axis and 0 to 1 along the minor
    // one, and ComputeFlatTexels takes its steps from those two edges.
    const float corners[4][2] = {{lo[m_MajorAxis], lo[m_MinorAxis]},
                                 {lo[m_MajorAxis], hi[m_MinorAxis]},
                                 {hi[m_MajorAxis], hi[m_MinorAxis]},
                                 {hi[m_MajorAxis], lo[m_MinorAxis]}};
    YxVector local[4];
    for (int k = 0; k < 4; ++k) {
        local[k][m_MajorAxis] = corners[k][0];
        local[k][m_MinorAxis] = corners[k][1];
        local[k][third] = hi[third];
    }
    Yx3DMultiplyMatrixVectorMany(m_BoxCorners, m_CurrentObject->GetWorldMatrix(), local, 4, sizeof(YxVector));
    m_RectangleNormal =
        Normalize(CrossProduct(m_BoxCorners[3] - m_BoxCorners[0], m_BoxCorners[1] - m_BoxCorners[0]));
    // Moves each corner along the rectangle's normal onto the group's plane, so it slides in depth
    // but keeps its place across the texture. The box corner is stored first, as the value to
    // stand if LinePlane writes none.
    for (int k = 0; k < 4; ++k) {
        float distance = 0;
        m_PlaneCorners[k] = m_BoxCorners[k];
        YxIntersect::LinePlane(YxRay(m_BoxCorners[k], m_BoxCorners[k] + m_RectangleNormal), m_GroupPlane,
                               m_PlaneCorners[k], distance);
    }
}

void ZMLightmapGenerator::SelectLights(const ZMLightmapFaceGroup &iGroup) {
    // A smooth group's normals vary from sample to sample, so one plane cannot rule a light out;
    // LightPoint decides for each sample instead.
    if (iGroup.smooth) {
        m_AffectingLights = m_Lights;
        return;
    }
    m_AffectingLights.Clear();
    for (int i = 0; i < m_Lights.Size(); ++i) {
        auto *light = dynamic_cast<ZMLight *>(m_Lights[i]);
        if (!light)
            continue;
        const YxVector pos = Row(light->GetWorldMatrix(), 3);
        // Signed distance from the plane: a light with a negative value lies behind the group.
        const float d = DotProduct(m_GroupPlane.m_Normal, pos) + m_GroupPlane.m_D;
        if (d < 0)
            continue;
        if (light->GetType() == YX_LIGHTDIREC) {
            m_AffectingLights.PushBack(light);
            continue;
        }
        const float r = light->GetRange();
        if (r < d)
            continue;
        for (int k = 0; k < 4; ++k) {
            const YxVector &start = m_PlaneCorners[k];
            const YxVector edge = Normalize(m_PlaneCorners[(k + 1) % 4] - start);
            const YxVector w = pos - start;
            const float along = DotProduct(w, edge);
            // Squared distance from the light to the edge's line, by Pythagoras. For w = (3, 4, 0)
            // and an edge along x this is 25 - 9 = 16, which is within a range of 5. The break
            // keeps a light from being added twice.
            if (SquareMagnitude(w) - along * along < r * r) {
                m_AffectingLights.PushBack(light);
                break;
            }
        }
    }
}

void ZMLightmapGenerator::SelectOccluders() {
    m_LightSamples.clear();
    for (int j = 0; j < m_AffectingLights.Size(); ++j) {
        auto *light = static_cast<ZMLight *>(m_AffectingLights[j]);
        const YxMatrix &world = light->GetWorldMatrix();
        // Copies what LightPoint needs, so that the light objects are not queried for every
        // sample. The cone angles are full angles, hence the halves: a 60 degree cone stores cos
        // 30, about 0.866.
        m_LightSamples.push_back({int(light->GetType()), Row(world, 3), Normalize(Row(world, 2)),
                                  light->GetColor(), light->GetConstantAttenuation(),
                                  light->GetLinearAttenuation(), light->GetQuadraticAttenuation(),
                                  light->GetRange(), std::cos(0.5f * light->GetFallOff()),
                                  std::cos(0.5f * light->GetHotSpot()), light->GetFallOffShape()});
    }
    // The winding of the rectangle decides which way the side planes face. Negating them when it
    // agrees with the group's plane lets the test below treat values up to 0 as inside.
    const bool flip = DotProduct(m_RectangleNormal, m_GroupPlane.m_Normal) > 0;
    // Grows but does not shrink, which keeps the inner lists' storage between groups. Leftover
    // lists are not reached, because m_CurrentLight stops at the size of m_LightSamples.
    m_LightOccluders.resize(std::max<size_t>(m_LightOccluders.size(), size_t(m_AffectingLights.Size())));
    for (int j = 0; j < m_AffectingLights.Size(); ++j) {
        const YxVector pos = Row(AsEntity(m_AffectingLights[j])->GetWorldMatrix(), 3);
        YxPlane sides[4];
        for (int k = 0; k < 4; ++k) {
            // Each plane holds one edge of the rectangle and the light's position; together the
            // four bound the pyramid between them.
            sides[k].Create(m_PlaneCorners[k], m_PlaneCorners[(k + 1) % 4], pos);
            if (flip)
                sides[k] = -sides[k];
        }
        std::vector<ZM3dEntity *> &list = m_LightOccluders[size_t(j)];
        list.clear();
        for (int i = 0; i < m_Occluders.Size(); ++i) {
            ZM3dEntity *occluder = AsEntity(m_Occluders[i]);
            ZMMesh *mesh = occluder ? occluder->GetCurrentMesh() : nullptr;
            if (!mesh)
                continue;
            const YxBbox &box = mesh->GetLocalBox();
            const YxMatrix &world = occluder->GetWorldMatrix();
            // An occluder stays in the list unless its whole box is classed behind the group's
            // plane or outside one of the sides. The receiver itself may be listed; TraceToLight
            // sorts out its own faces.
            bool inside = m_GroupPlane.Classify(box, world) >= 0;
            for (int k = 0; inside && k < 4; ++k)
                inside = sides[k].Classify(box, world) <= 0;
            if (inside)
                list.push_back(occluder);
        }
    }
}

uint32_t ZMLightmapGenerator::Texel(const YxColor &iSum) const {
    // One over the number of samples: with a supersampling of 2 the step is 0.5 and the weight
    // 0.25 for 4 samples. The ambient light is added after averaging.
    const float weight = m_SampleStep * m_SampleStep;
    const YxColor c(iSum.r * weight + m_Ambient.r, iSum.g * weight + m_Ambient.g,
                    iSum.b * weight + m_Ambient.b, 1.0f);
    return c.GetRGBA();
}

void ZMLightmapGenerator::ComputeFlatTexels(uint32_t *ioPixels, int iWidth, int iHeight) {
    const YxVector &n = m_GroupPlane.m_Normal;
    // The inner texels alone span the rectangle, hence side - 2, which matches the mapping in
    // TexelCoordinate.
    const YxVector stepU = (m_PlaneCorners[3] - m_PlaneCorners[0]) * (1.0f / float(iWidth - 2));
    const YxVector stepV = (m_PlaneCorners[1] - m_PlaneCorners[0]) * (1.0f / float(iHeight - 2));
    const YxVector subU = stepU * m_SampleStep;
    const YxVector subV = stepV * m_SampleStep;
    // Half a substep places samples at the centres of their cells: with a supersampling of 2 they
    // fall at 1/4 and 3/4 of the texel.
    const YxVector first = m_PlaneCorners[0] + n * kSurfaceOffset + subU * 0.5f + subV * 0.5f;
    for (int y = 1; y <= iHeight - 2; ++y)
        for (int x = 1; x <= iWidth - 2; ++x) {
            const YxVector base = first + stepU * float(x - 1) + stepV * float(y - 1);
            YxColor sum(0, 0, 0, 0);
            for (int t = 0; t < m_Supersampling; ++t)
                for (int s = 0; s < m_Supersampling; ++s)
                    LightPoint(sum, base + subU * float(s) + subV * float(t), n);
            ioPixels[size_t(y) * size_t(iWidth) + size_t(x)] = Texel(sum);
        }
}

void ZMLightmapGenerator::ComputeSmoothTexels(uint32_t *ioPixels, int iWidth, int iHeight) {
    const ZMLightmapFaceGroup &group = *m_Group;
    const YxVector extent = group.box.Max - group.box.Min;
    // Steps are in the receiver's local space here, because the samples are compared with
    // untransformed mesh positions.
    const float stepA = extent[m_MajorAxis] / float(iWidth - 2);
    const float stepB = extent[m_MinorAxis] / float(iHeight - 2);
    const float subA = stepA * m_SampleStep;
    const float subB = stepB * m_SampleStep;
    struct Triangle {
        YxVector position[3];
        YxVector normal[3];
    };
    // Positions and normals are gathered once, since the search below goes through the triangles
    // for each texel.
    std::vector<Triangle> triangles(group.faces.size());
    for (size_t f = 0; f < group.faces.size(); ++f) {
        int v[3];
        m_CurrentMesh->GetFaceVertexIndex(group.faces[f], v[0], v[1], v[2]);
        for (int k = 0; k < 3; ++k) {
            m_CurrentMesh->GetVertexPosition(v[k], &triangles[f].position[k]);
            m_CurrentMesh->GetVertexNormal(v[k], &triangles[f].normal[k]);
        }
    }
    // Fills c with the point's weights in the triangle, worked out over the two texture axes, and
    // tells whether the point lies inside. The output is overwritten on each call, failed ones
    // included.
    auto coefficients = [&](const Triangle &iTriangle, const YxVector &iPoint, float c[3]) {
        YxIntersect::GetPointCoefficients(iPoint, iTriangle.position[0], iTriangle.position[1],
                                          iTriangle.position[2], m_MajorAxis, m_MinorAxis, c[0], c[1], c[2]);
        return c[0] >= kCoefficientEpsilon && c[1] >= kCoefficientEpsilon && c[2] >= kCoefficientEpsilon;
    };
    for (int y = 1; y <= iHeight - 2; ++y)
        for (int x = 1; x <= iWidth - 2; ++x) {
            YxVector base = group.box.Min;
            base[m_MajorAxis] += float(x - 1) * stepA;
            base[m_MinorAxis] += float(y - 1) * stepB;
            // If no triangle covers the texel, the last one stands in; otherwise the first match
            // is used.
            const Triangle *chosen = &triangles.back();
            float c[3];
            for (const Triangle &triangle : triangles)
                if (coefficients(triangle, base, c)) {
                    chosen = &triangle;
                    break;
                }
            YxColor sum(0, 0, 0, 0);
            for (int t = 0; t < m_Supersampling; ++t)
                for (int s = 0; s < m_Supersampling; ++s) {
                    YxVector sample = base;
                    sample[m_MajorAxis] += float(s) * subA;
                    sample[m_MinorAxis] += float(t) * subB;
                    YxVector world;
                    // Recomputes c for this sample, since it still holds the weights of an earlier
                    // point. A sample outside the triangle has nothing to interpolate and is lit
                    // with the normal of the group's plane.
                    if (!coefficients(*chosen, sample, c)) {
                        m_CurrentObject->Transform(&world, &sample);
                        LightPoint(sum, world, m_GroupPlane.m_Normal);
                        continue;
                    }
                    YxVector local(0, 0, 0);
                    YxVector normal(0, 0, 0);
                    for (int k = 0; k < 3; ++k) {
                        // Interpolating the position restores the height on the third axis, where
                        // the sample itself carries just the box minimum.
                        local = local + chosen->position[k] * c[k];
                        normal = normal + chosen->normal[k] * c[k];
                    }
                    YxVector worldNormal;
                    m_CurrentObject->Transform(&world, &local);
                    m_CurrentObject->TransformVector(&worldNormal, &normal);
                    // Interpolation and the receiver's scale both change the length, and the
                    // lighting formula expects a unit normal.
                    worldNormal = Normalize(worldNormal);
                    LightPoint(sum, world + worldNormal * kSurfaceOffset, worldNormal);
                }
            ioPixels[size_t(y) * size_t(iWidth) + size_t(x)] = Texel(sum);
        }
}

void ZMLightmapGenerator::LightPoint(YxColor &ioSum, const YxVector &iPoint, const YxVector &iNormal) {
    // The loop counter is a member because TraceToLight uses it to pick this light's occluder
    // list.
    for (m_CurrentLight = 0; m_CurrentLight < int(m_LightSamples.size()); ++m_CurrentLight) {
        const LightSample &light = m_LightSamples[size_t(m_CurrentLight)];
        float intensity = 0;
        YxVector from = light.position;
        if (light.type == YX_LIGHTPOINT || light.type == YX_LIGHTSPOT) {
            const YxVector v = light.position - iPoint;
            const float dist = Magnitude(v);
            if (!(dist < light.range))
                continue;
            const YxVector toLight = v * (1.0f / dist);
            // t is 1 at the light and 0 at the edge of its range. The attenuation values are
            // factors of a polynomial in t, not a divisor: with constant 0, linear 1 and quadratic
            // 0, a point at a quarter of the range gets 0.75.
            const float t = (light.range - dist) / light.range;
            intensity =
                DotProduct(iNormal, toLight) * (light.constant + (light.linear + light.quadratic * t) * t);
            if (light.type == YX_LIGHTSPOT) {
                const float cosA = -DotProduct(light.direction, toLight);
                if (cosA <= light.cosFallOff)
                    continue;
                float spot = 1.0f;
                // Between the two cones the strength ramps from 0 to 1: with cosines 0.5 and 0.9,
                // a value of 0.7 gives 0.5, and a shape of 2 makes that 0.25. If the cones
                // coincide this branch cannot be reached, so the division is never by zero.
                if (cosA <= light.cosHotSpot) {
                    spot = (cosA - light.cosFallOff) / (light.cosHotSpot - light.cosFallOff);
                    if (light.shape != 1.0f)
                        spot = std::pow(spot, light.shape);
                }
                intensity *= spot;
            }
        } else if (light.type == YX_LIGHTDIREC) {
            intensity = -DotProduct(light.direction, iNormal);
            from = iPoint + light.direction * -kDirectionalDistance;
        } else
            continue;
        YxColor transmission;
        // Testing the intensity first spares the costly trace for surfaces turned away from the
        // light; a NaN from a sample exactly at the light fails the test too.
        if (intensity > 0 && TraceToLight(m_CurrentObject, from, iPoint, transmission)) {
            ioSum.r += transmission.r * light.colour.r * intensity;
            ioSum.g += transmission.g * light.colour.g * intensity;
            ioSum.b += transmission.b * light.colour.b * intensity;
            ioSum.a += transmission.a * light.colour.a * intensity;
        }
    }
}

BOOL ZMLightmapGenerator::IsGroupFace(int iFace) const {
    return std::find(m_Group->faces.begin(), m_Group->faces.end(), iFace) != m_Group->faces.end();
}

// The first occluder of the light's list that the segment hits decides, not the nearest.
BOOL ZMLightmapGenerator::TraceToLight(ZM3dEntity *iReceiver, const YxVector &iFrom, const YxVector &iTo,
                                       YxColor &oTransmission) {
    // Full white is the answer for an unobstructed segment and the base that GetTransmission
    // blends into.
    oTransmission = YxColor(1, 1, 1, 0);
    if (size_t(m_CurrentLight) >= m_LightOccluders.size())
        return TRUE;
    const std::vector<ZM3dEntity *> &list = m_LightOccluders[size_t(m_CurrentLight)];
    if (list.empty())
        return TRUE;
    const float length = Magnitude(iTo - iFrom);
    const YxRay segment(iFrom, iTo);
    for (ZM3dEntity *occluder : list) {
        ++m_TestedBoxes;
        // The box test is cheap and screens out most of the work before the exact intersection;
        // the counters record both stages.
        if (!YxIntersect::SegmentBox(segment, occluder->GetBoundingBox(FALSE)))
            continue;
        ++m_BoxHits;
        YxIntersectionDesc hit;
        // A hit farther from the light than the sample lies behind it and casts no shadow: with
        // the sample at 10, a hit at 12 is ignored.
        if (!occluder->RayIntersection(&iFrom, &iTo, &hit, nullptr, ZM_RAYINTERSECTION(0)) ||
            hit.Distance > length)
            continue;
        // Faces of the group being lit do not shadow it, but the receiver's other faces can.
        if (occluder == iReceiver && IsGroupFace(hit.FaceIndex))
            continue;
        return GetTransmission(occluder, hit, oTransmission);
    }
    return TRUE;
}

BOOL ZMLightmapGenerator::GetTransmission(ZM3dEntity *iOccluder, const YxIntersectionDesc &iHit,
                                          YxColor &ioTransmission) {
    ZMMesh *mesh = iOccluder->GetCurrentMesh();
    ZMMaterial *material = mesh ? mesh->GetFaceMaterial(iHit.FaceIndex) : nullptr;
    // FALSE means the light is fully blocked, which includes a face without a material.
    if (!material || !material->IsAlphaTransparent())
        return FALSE;
    YxColor c = material->GetDiffuse();
    if (ZMTexture *texture = material->GetTexture(0)) {
        ZMBitmapData &bitmap = texture->GetBitmapData();
        const YXTEXTURE_ADDRESSMODE mode = material->GetTextureAddressMode();
        const int x = TexelIndex(Wrapped(iHit.TexU, mode), bitmap.GetWidth());
        const int y = TexelIndex(Wrapped(iHit.TexV, mode), bitmap.GetHeight());
        const YxColor texel(bitmap.GetPixel(x, y, -1));
        c = YxColor(c.r * texel.r, c.g * texel.g, c.b * texel.b, c.a * texel.a);
    }
    const float a = c.a;
    // Blends the surface colour over the light by its alpha: with alpha 0.25, red 0.4 and full
    // light, 0.1 + 0.75 leaves 0.85. An alpha of 1 passes light in the surface's own colour.
    ioTransmission.r = a * c.r + (1 - a) * ioTransmission.r;
    ioTransmission.g = a * c.g + (1 - a) * ioTransmission.g;
    ioTransmission.b = a * c.b + (1 - a) * ioTransmission.b;
    ioTransmission.a = a + (1 - a) * ioTransmission.a;
    return TRUE;
}

void ZMLightmapBlur(ZMTexture *ioTexture, const int iKernel[9], int iScale) {
    if (!ioTexture)
        return;
    if (iScale == 0) {
        for (int k = 0; k < 9; ++k)
            iScale += iKernel[k];
        // A kernel whose weights cancel out would otherwise divide by zero.
        if (iScale == 0)
            iScale = 1;
    }
    ZMBitmapData &bitmap = ioTexture->GetBitmapData();
    const int w = bitmap.GetWidth();
    const int h = bitmap.GetHeight();
    uint32_t *pixels = Pixels(ioTexture);
    if (!pixels)
        return;
    YxMemoryManager *memory = YxMemoryManager::Instance();
    // The result goes to a separate buffer because later texels must still read unblurred
    // neighbours. If no buffer is available the texture stays as it was, and the surface is still
    // released.
    auto *out = static_cast<uint32_t *>(memory->GetScratchData(w * h * 4));
    if (out) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t at = size_t(y) * size_t(w) + size_t(x);
                // The outer ring lacks some of its neighbours, so it is copied as it is.
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                    out[at] = pixels[at];
                    continue;
                }
                uint32_t packed = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    int sum = 0;
                    // The kernel is stored by columns: c moves along x and r along y, which
                    // matters for a kernel that is not symmetric.
                    for (int c = 0; c < 3; ++c)
                        for (int r = 0; r < 3; ++r)
                            sum += iKernel[3 * c + r] *
                                   int((pixels[size_t(y + r - 1) * size_t(w) + size_t(x + c - 1)] >> shift) &
                                       0xFF);
                    // The mask wraps values and does not clamp them. Non-negative weights divided
                    // by their own sum stay within 0 to 255, but another scale can overflow the
                    // byte.
                    packed |= (uint32_t(sum / iScale) & 0xFF) << shift;
                }
                out[at] = packed;
            }
        std::memcpy(pixels, out, size_t(w) * size_t(h) * 4);
        memory->ReleaseScratch(out);
    }
    bitmap.ReleaseSurfacePtr();
}
