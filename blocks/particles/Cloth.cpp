// The cloth's grid, its mesh and its Verlet integration under gravity and
// the particle winds.

#include "blocks/particles/Cloth.h"

#include "blocks/particles/ParticleCarriers.h"
#include "blocks/particles/ParticleManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "foundation/containers/YxStrided.h"
#include "foundation/math/YxMatrix.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <cmath>

namespace {

// Longer frames are cut so that a stall does not throw the cloth.
constexpr float kLongestFrame = 60.0f;
// Bounds the time given to one integration. A smoothed frame of 50 ms is run as 30 ms and then 20
// ms.
constexpr float kLongestSubStep = 30.0f;

} // namespace

// Mesh creation may give null, so the other methods test m_Mesh before they write to it.
Cloth::Cloth(ZMContext *iContext) : m_Context(iContext) {
    m_Mesh = static_cast<ZMMesh *>(iContext->CreateObject(ZMCID_MESH, "ClothMesh"));
    if (m_Mesh) {
        // The mesh is kept out of saved files; the block builds a new cloth after a load.
        m_Mesh->ModifyObjectFlags(ZM_OBJECT_NOTTOBESAVED, 0);
        if (ZMLevel *level = iContext->GetCurrentLevel())
            level->AddObject(m_Mesh);
    }
    m_ParticleManager = ParticleSystemsGetManager(iContext);
}

// The cloth owns its mesh but merely borrows the entity that shows it, so the entity is left
// alone.
Cloth::~Cloth() {
    if (m_Mesh)
        m_Context->DestroyObject(m_Mesh);
}

void Cloth::SetEntity(ZM3dEntity *iEntity) {
    // The block calls this every frame, so an unchanged entity must cost nothing and keep its mesh
    // in place.
    if (iEntity == m_Entity)
        return;
    if (m_Entity)
        m_Entity->RemoveMesh(m_Mesh);
    m_Entity = iEntity;
    if (m_Entity)
        m_Entity->SetCurrentMesh(m_Mesh, TRUE);
}

void Cloth::ClearHangObjects() {
    for (int i = 0; i < GetParticleCount(); ++i)
        m_Particles[i].hangObject = nullptr;
}

// Stores squares because the solvers compare them with squared distances and so need no square
// root. With tightness 2 and a spacing of 0.5 the stored value is 1. It reads the rest lengths, so
// it has to run after BuildGrid and before the next Step.
void Cloth::SetTightness(float iTightness) {
    for (int i = 0; i < 3; ++i) {
        const float length = iTightness * m_RestLengths[i];
        m_ConstraintLengths[i] = length * length;
    }
}

// Zeroes the counts together with the array: loops over GetParticleCount then do nothing, and Step
// returns at its null test.
void Cloth::Refuse(const char *iReason) {
    m_Columns = m_Rows = 0;
    m_Particles.reset();
    if (m_Mesh) {
        m_Mesh->SetFaceCount(0);
        m_Mesh->SetVertexCount(0);
    }
    m_Context->OutputToConsoleEx("Cloth System: %s", iReason);
}

BOOL Cloth::BuildGrid(const Yx2DVector &iResolution, const Yx2DVector &iSize, const Yx2DVector &iMapping,
                      ZMMaterial *iMaterial, ZMMaterial *iBackMaterial) {
    m_SmoothedFrameTime = 15.0f;
    m_BackMaterial = iBackMaterial;
    const float limit = static_cast<float>(kClothMaximumPoints);
    // Written as a negated "large enough" so that NaN, which fails every comparison, is refused as
    // well.
    if (!(iResolution.x >= 2 && iResolution.y >= 2)) {
        Refuse("a grid needs at least 2 points in each direction.");
        return FALSE;
    }
    // Each side is compared as a float first, which keeps the casts within range. The product is
    // then taken in 64 bits: 1024 by 1024 is exactly the limit and passes, while 2000 by 2000 is
    // refused although each side alone would pass.
    if (!(iResolution.x <= limit && iResolution.y <= limit) ||
        static_cast<std::int64_t>(iResolution.x) * static_cast<std::int64_t>(iResolution.y) >
            kClothMaximumPoints) {
        Refuse("the grid has too many points.");
        return FALSE;
    }
    m_Columns = static_cast<int>(iResolution.x);
    m_Rows = static_cast<int>(iResolution.y);
    const int n = m_Columns * m_Rows;
    m_Particles.reset(new ClothParticle[static_cast<size_t>(n)]);
    if (!m_Mesh)
        return FALSE;
    // A back material doubles the vertices, because the two sides share positions but need
    // opposite normals. The back copy of point i is vertex i + n.
    const int sides = m_BackMaterial ? 2 : 1;
    m_Mesh->SetVertexCount(n * sides);
    const float sStep = 1.0f / static_cast<float>(m_Columns - 1),
                tStep = 1.0f / static_cast<float>(m_Rows - 1);
    // s and t run from -0.5 to 0.5, which centres the cloth on its origin. Row 0 has t = -0.5 and
    // so lies at +size.y / 2, the top edge.
    float t = -0.5f;
    for (int r = 0; r < m_Rows; ++r, t += tStep) {
        float s = -0.5f;
        for (int c = 0; c < m_Columns; ++c, s += sStep) {
            const int i = r * m_Columns + c;
            const YxVector position(s * iSize.x, -t * iSize.y, 0);
            // Equal current and previous positions mean that the point starts at rest, and the
            // null leaves it unhung.
            m_Particles[i] = {position, position, nullptr};
            for (int side = 0; side < sides; ++side) {
                const YxVector normal(0, 0, side ? 1.0f : -1.0f);
                m_Mesh->SetVertexNormal(i + side * n, &normal);
                m_Mesh->SetVertexPosition(i + side * n, &position);
                m_Mesh->SetVertexTextureCoordinates(i + side * n, (s + 0.5f) * iMapping.x,
                                                    (t + 0.5f) * iMapping.y);
            }
        }
    }
    // Each cell between four neighbouring points gives two triangles per side: 30 by 30 points
    // make 29 * 29 = 841 cells, so 1682 faces, or 3364 with a back.
    const int cells = (m_Rows - 1) * (m_Columns - 1);
    m_Mesh->SetFaceCount(2 * cells * sides);
    int face = 0;
    for (int side = 0; side < sides; ++side)
        for (int r = 0; r < m_Rows - 1; ++r)
            for (int c = 0; c < m_Columns - 1; ++c) {
                const int a = side * n + r * m_Columns + c, w = m_Columns;
                ZMMaterial *material = side ? m_BackMaterial : iMaterial;
                // The back uses the same triangles with the opposite winding, to agree with its
                // opposite normals.
                if (side) {
                    m_Mesh->SetFaceVertexIndex(face, a, a + w + 1, a + 1);
                    m_Mesh->SetFaceVertexIndex(face + 1, a, a + w, a + w + 1);
                } else {
                    m_Mesh->SetFaceVertexIndex(face, a, a + 1, a + w + 1);
                    m_Mesh->SetFaceVertexIndex(face + 1, a, a + w + 1, a + w);
                }
                m_Mesh->SetFaceMaterial(face++, material);
                m_Mesh->SetFaceMaterial(face++, material);
            }
    m_Mesh->BuildFaceNormals();
    // Spacing is size over intervals, not over points: size 10 with 30 points gives 10 / 29, about
    // 0.345, and a diagonal of about 0.488.
    m_RestLengths[0] = iSize.x / (iResolution.x - 1);
    m_RestLengths[1] = iSize.y / (iResolution.y - 1);
    m_RestLengths[2] = std::sqrt(m_RestLengths[0] * m_RestLengths[0] + m_RestLengths[1] * m_RestLengths[1]);
    return TRUE;
}

void Cloth::Step(float iFrameTime) {
    if (!m_Particles)
        return;
    // A new frame weighs one quarter, which damps jumps in the frame time. From 15 ms, a 200 ms
    // stall is cut to 60 and gives (60 + 45) / 4 = 26.25 ms.
    m_SmoothedFrameTime = (std::min(iFrameTime, kLongestFrame) + 3 * m_SmoothedFrameTime) * 0.25f;
    for (float remaining = m_SmoothedFrameTime; remaining > 0;) {
        const float sub = std::min(remaining, kLongestSubStep);
        // The last sub-step equals what remains, so the subtraction gives exactly 0 and ends the
        // loop.
        remaining -= sub;
        // Moves the points freely, then lets Relax correct them. Both take seconds, hence the
        // factor 0.001.
        Integrate(sub * 0.001f);
        Relax(sub * 0.001f);
    }
    CopyToMesh();
}

void Cloth::CopyToMesh() {
    if (!m_Mesh || m_Mesh->GetVertexCount() < GetParticleCount())
        return;
    // Positions may be interleaved with other vertex data, so the copy advances by the mesh's
    // stride on one side and by the particle size on the other.
    ZMDWORD stride = 0;
    BYTE *vertices = static_cast<BYTE *>(m_Mesh->GetPositionsPtr(&stride));
    const int n = GetParticleCount();
    for (int side = 0; side < (m_BackMaterial ? 2 : 1); ++side)
        YxCopyStructure(n, vertices + static_cast<size_t>(side) * n * stride, static_cast<int>(stride),
                        sizeof(YxVector), &m_Particles[0].position, sizeof(ClothParticle));
    m_Mesh->ModifierVertexMove(TRUE, TRUE);
}

// A world direction in the cloth's frame.
static YxVector InClothFrame(ZM3dEntity *iCloth, const YxVector &iWorld) {
    YxVector local = iWorld;
    if (iCloth)
        iCloth->InverseTransformVector(&local, &iWorld);
    return local;
}

static YxVector ZAxis(ZM3dEntity &iEntity) {
    const YxVector4 &row = iEntity.GetWorldMatrix()[2];
    return YxVector(row.x, row.y, row.z);
}

YxVector Cloth::Acceleration(float) const {
    YxVector acceleration = InClothFrame(m_Entity, m_Gravity);
    if (!m_ParticleManager)
        return acceleration;
    // A global wind blows along the carrier's Z axis and adds 1000 times its value to the
    // acceleration: 0.01 adds 10 for an axis of length 1. The axis is not normalised here, so its
    // length counts too.
    ForEachCarrier(*m_ParticleManager, PA_GLOBALWIND, [&](ZM3dEntity &carrier, ZMParameter *value) {
        if (carrier.IsActiveInCurrentScene())
            acceleration += InClothFrame(m_Entity, ReadFloat(value) * 1000 * ZAxis(carrier));
    });
    return acceleration;
}

void Cloth::LocalWinds(float iDt) {
    if (!m_ParticleManager)
        return;
    ForEachCarrier(*m_ParticleManager, PA_LOCALWIND, [&](ZM3dEntity &carrier, ZMParameter *value) {
        if (!carrier.IsActiveInCurrentScene())
            return;
        // Strength in x and falloff in y; both stay 1 when the carrier's parameter is absent or of
        // another size.
        Yx2DVector wind(1, 1);
        if (value && value->GetDataSize() == static_cast<int>(sizeof(wind)))
            value->GetValue(&wind);
        const YxVector impulse = Normalize(InClothFrame(m_Entity, ZAxis(carrier))) * (wind.x * iDt * iDt);
        const float radius = carrier.GetRadius();
        YxMatrix toCarrier;
        Yx3DMultiplyMatrix(toCarrier, carrier.GetInverseWorldMatrix(),
                           m_Entity ? m_Entity->GetWorldMatrix() : YxMatrix::Identity());
        for (int i = 0; i < GetParticleCount(); ++i) {
            ClothParticle &particle = m_Particles[i];
            YxVector p;
            Yx3DMultiplyMatrixVector(&p, toCarrier, &particle.position);
            // The wind fills a half-open cylinder around the carrier's Z axis, starting at its
            // origin.
            if (p.z > 0 && p.x * p.x + p.y * p.y < radius * radius) {
                // Drops the point's old motion, so the push becomes its whole velocity when
                // Integrate subtracts the two positions. This is why the winds run before the loop
                // there. With a falloff of 1, a point 3 units along the axis gets 1 / 4 of the
                // impulse.
                particle.previousPosition = particle.position;
                particle.position += impulse * (1 / (p.z * wind.y + 1));
            }
        }
    });
}

void Cloth::Integrate(float iDt) {
    YxVector acceleration = Acceleration(iDt);
    LocalWinds(iDt);
    acceleration *= iDt * iDt;
    const float factor = 1 + (1 - m_Damping) * iDt;
    for (int i = 0; i < GetParticleCount(); ++i) {
        ClothParticle &particle = m_Particles[i];
        // A hung point follows its object, brought into the cloth's frame. Both positions are set,
        // so it has no velocity when it is let go.
        if (particle.hangObject) {
            YxVector world;
            particle.hangObject->GetPosition(&world);
            if (m_Entity)
                m_Entity->InverseTransform(&world, &world);
            particle.position = particle.previousPosition = world;
            continue;
        }
        // The velocity is implied by the last two positions, so it must be taken before
        // previousPosition is overwritten. Going from 1.0 to 1.2 carries 0.2 into this step.
        const YxVector velocity = particle.position - particle.previousPosition;
        particle.previousPosition = particle.position;
        particle.position += velocity * factor + acceleration;
    }
}
