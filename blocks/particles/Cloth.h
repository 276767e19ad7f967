#pragma once
// A rectangular cloth: a grid of mass points joined by distance
// constraints, moved by Verlet integration under gravity and the particle
// winds, pinned to hanging objects, kept out of the particle deflectors and
// shown through a mesh of its own. Positions are in the frame of the entity
// that shows the mesh.

#include "foundation/math/YxVector.h"

#include <cstdint>
#include <memory>

class ParticleManager;
class ZM3dEntity;
class ZMContext;
class ZMMaterial;
class ZMMesh;

// 16-byte aligned, so that the vector pass loads a position as 4 floats.
struct alignas(16) ClothParticle {
    YxVector position;
    YxVector previousPosition;
    ZM3dEntity *hangObject;
};

// The largest grid, in points, that a cloth accepts.
constexpr std::int64_t kClothMaximumPoints = 1 << 20;

class Cloth {
public:
    explicit Cloth(ZMContext *iContext);
    ~Cloth();
    Cloth(const Cloth &) = delete;
    Cloth &operator=(const Cloth &) = delete;

    void SetEntity(ZM3dEntity *iEntity);
    ZM3dEntity *GetEntity() const { return m_Entity; }
    ZMMesh *GetMesh() const { return m_Mesh; }

    // FALSE, with no particle, no face and a console message, for a
    // resolution below 2 or beyond kClothMaximumPoints in either direction.
    BOOL BuildGrid(const Yx2DVector &iResolution, const Yx2DVector &iSize, const Yx2DVector &iMapping,
                   ZMMaterial *iMaterial, ZMMaterial *iBackMaterial);
    // Frame time in milliseconds.
    void Step(float iFrameTime);

    int GetColumns() const { return m_Columns; }
    int GetRows() const { return m_Rows; }
    int GetParticleCount() const { return m_Columns * m_Rows; }
    ClothParticle &GetParticle(int iIndex) { return m_Particles[iIndex]; }
    void ClearHangObjects();

    void SetInversePointMass(float iValue) { m_InversePointMass = iValue; }
    void SetDamping(float iValue) { m_Damping = iValue; }
    void SetGravity(const YxVector &iValue) { m_Gravity = iValue; }
    void SetIterations(int iValue) { m_Iterations = iValue; }
    // The squares of tightness times the horizontal, vertical and diagonal spacing.
    void SetTightness(float iTightness);
    float GetSmoothedFrameTime() const { return m_SmoothedFrameTime; }
    void SetSmoothedFrameTime(float iValue) { m_SmoothedFrameTime = iValue; }

private:
    void Integrate(float iDt);
    void Relax(float iDt);
    YxVector Acceleration(float iDt) const;
    void LocalWinds(float iDt);
    void Deflect();
    void DeflectInfinitePlanes();
    void DeflectSpheres();
    void DeflectBoxes();
    void DeflectObjects();
    template <class Solver> void ConstraintPass(Solver &ioSolver);
    void CopyToMesh();
    void Refuse(const char *iReason);

    ZMContext *m_Context;
    ZMMesh *m_Mesh = nullptr;
    ZM3dEntity *m_Entity = nullptr;
    ZMMaterial *m_BackMaterial = nullptr;
    ParticleManager *m_ParticleManager = nullptr;
    int m_Columns = 0, m_Rows = 0;
    float m_InversePointMass = 1.0f;
    float m_Damping = 0.95f;
    YxVector m_Gravity = YxVector(0, -9.8f, 0);
    int m_Iterations = 1;
    float m_RestLengths[3] = {0, 0, 0};
    float m_ConstraintLengths[3] = {0, 0, 0};
    std::unique_ptr<ClothParticle[]> m_Particles;
    float m_SmoothedFrameTime = 15.0f;
};
