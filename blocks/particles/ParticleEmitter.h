#pragma once
// The run-time object behind one particle-system block: a fixed pool of
// particles linked into a free list and a live list, the block's
// parameters copied into it, and bursts that place and orient particles by
// the emitter's shape.

#include "engine/core/ZMTypes.h"
#include "foundation/containers/XArray.h"
#include "foundation/math/YxColor.h"
#include "foundation/math/YxVector.h"
#include "render/entities/ZMCallbackRecord.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZMBehavior;
class ParticleManager;
class ZM3dEntity;
namespace ZM2_3D {
class ZMRenderContext;
}

// No particle: the end of a list.
constexpr std::int32_t kNoParticle = -1;

// Links are pool positions, 4 bytes each, so that a particle keeps its
// 128 bytes and its four vectors their 16-byte boundaries on every target.
struct Particle {
    YxColor colour;
    YxColor colourDelta;
    // The fourth float: rotation angle (sprites, objects) or spreading.
    YxVector4 position;
    // The fourth float: angular speed or spreading variation.
    YxVector4 velocity;
    float lifespan;
    std::int32_t previous;
    std::int32_t next;
    float lastStep;
    float size;
    float sizeDelta;
    float bounce;
    float weight;
    float surface;
    int frame;
    float frameTime;
    float textureSpeed;
    float random;
    YxVector oldPosition;
};
static_assert(sizeof(Particle) == 128, "the update treats particles as 128-byte records");

struct ParticleTrail {
    int writePosition = 0;
    int filledCount = 0;
    std::unique_ptr<Particle[]> copies;
};

struct ParticleImpact {
    YxVector position;
    YxVector direction;
    Yx2DVector textureCoordinates;
    ZM3dEntity *object;
};

// Flags of "Evolutions".
enum ParticleEvolution { PE_SIZE = 1, PE_COLOR = 2, PE_TEXTURE = 4 };
// Flags of "Variances".
enum ParticleVariance {
    PV_SPEED = 1,
    PV_ANGULARSPEED = 2,
    PV_LIFESPAN = 4,
    PV_EMISSION = 8,
    PV_INITIALSIZE = 16,
    PV_ENDINGSIZE = 32,
    PV_BOUNCE = 64,
    PV_WEIGHT = 128,
    PV_SURFACE = 256,
    PV_INITIALCOLOR = 512,
    PV_ENDINGCOLOR = 1024,
    PV_INITIALTEXTURE = 2048,
    PV_TEXTURESPEED = 4096,
};
// Flags of "Particle Interactors Managing".
enum ParticleInteractor {
    PI_GRAVITY = 1,
    PI_GLOBALWIND = 2,
    PI_LOCALWIND = 4,
    PI_MAGNET = 8,
    PI_VORTEX = 16,
    PI_DISRUPTIONBOX = 32,
    PI_ATMOSPHERE = 64,
    PI_MUTATIONBOX = 128,
    PI_TUNNEL = 256,
    PI_PROJECTOR = 512,
};
constexpr int kWindInteractors = PI_GLOBALWIND | PI_LOCALWIND | PI_ATMOSPHERE;
// Flags of "Particle Deflectors Managing": the six shapes, then the two options.
enum ParticleDeflector {
    DF_PLANE = 1,
    DF_INFINITEPLANE = 2,
    DF_CYLINDER = 4,
    DF_SPHERE = 8,
    DF_BOX = 16,
    DF_OBJECT = 32,
};
constexpr int kDeflectorShapes = 0x3F;
constexpr int kOutputsImpacts = 64;
constexpr int kDieOnImpact = 128;
// Values of "Particle Rendering".
enum ParticleRendering {
    PR_POINT = 1,
    PR_LINE = 2,
    PR_SPRITE = 3,
    PR_OBJECT = 4,
    PR_ORIENTABLESPRITE = 5,
    PR_RADIALSPRITE = 6,
    PR_FASTSPRITE = 7,
    PR_COMET = 8,
    PR_POINTSPRITE = 9,
    PR_FIXEDPOINTSPRITE = 10,
};

// The two forms of the process-wide generator: centred in [-1, 1] and unit in [0, 1].
float ParticleCentredRandom();
float ParticleUnitRandom();

class ParticleEmitter {
public:
    // The class name is accepted for the record and not used.
    ParticleEmitter(ZMContext *iContext, ZM_ID iOwner, const char *iClassName);
    virtual ~ParticleEmitter();
    ParticleEmitter(const ParticleEmitter &) = delete;
    ParticleEmitter &operator=(const ParticleEmitter &) = delete;

    // Sets the particle's position (and, for some shapes, its direction).
    virtual void PlaceParticle(Particle &ioParticle) = 0;
    // Sets the particle's direction from the yaw and pitch variances.
    virtual void OrientParticle(Particle &ioParticle);

    // A new pool of the pool size with trails of the trail count; the live
    // particles die. A size that does not fit in memory keeps the old pool
    // and is reported on the console; FALSE then.
    BOOL AllocatePool();
    void ReadSettings(ZMBehavior *iBehavior);
    void ReadInputs(ZMBehavior *iBehavior);
    // One burst.
    void Emit();
    // Moves every live particle by the frame's delta time (milliseconds);
    // those whose life ran out at the last update go back to the free list.
    void Update(float iDelta);
    int GetImpactCount() const { return m_Impacts.Size(); }
    const ParticleImpact &GetImpact(int iPosition) const { return m_Impacts[iPosition]; }
    void AddImpact(const ParticleImpact &iImpact);
    // The texture, filtering, shading and blending of the textured modes.
    void SetRenderStates(ZM2_3D::ZMRenderContext *iContext, BOOL iGouraud) const;
    // The owner callback that draws the rendering mode (with the trail
    // count); null for a mode without one.
    ZMRenderCallBackFunction GetDrawFunction() const;
    // Unlinks the particle from the live list onto the free list; its successor.
    Particle *Kill(Particle &ioParticle);
    // The owner as an entity; null when it is gone.
    ZM3dEntity *OwnerEntity() const;
    int GetNextImpact() const { return m_NextImpact; }
    // The next impact of the last update to hand out, passed; null when all were.
    const ParticleImpact *TakeNextImpact() {
        return m_NextImpact < m_Impacts.Size() ? &m_Impacts[m_NextImpact++] : nullptr;
    }

    void SetManager(ParticleManager *iManager) { m_Manager = iManager; }
    ParticleManager *GetManager() const { return m_Manager; }
    void SetBehavior(ZMBehavior *iBehavior) { m_Behavior = iBehavior; }
    ZMBehavior *GetBehavior() const { return m_Behavior; }
    void SetShapeMesh(ZM_ID iMesh) { m_ShapeMesh = iMesh; }
    ZM_ID GetShapeMesh() const { return m_ShapeMesh; }
    ZM_ID GetOwner() const { return m_Owner; }

    int GetPoolSize() const { return m_PoolSize; }
    int GetTrailCount() const { return m_TrailCount; }
    int GetLiveCount() const { return m_LiveCount; }
    int GetMaximumLive() const { return m_MaximumLive; }
    // The live list from its head; null at its end.
    Particle *GetLiveParticles() const { return m_Live; }
    Particle *Next(const Particle &iParticle) const { return At(iParticle.next); }
    const ParticleTrail *GetTrail(int iPosition) const;
    // The recorded states of a particle of the pool.
    const ParticleTrail *TrailOf(const Particle &iParticle) const { return GetTrail(PositionOf(&iParticle)); }
    int GetRenderingMode() const { return m_RenderingMode; }
    int GetEvolutions() const { return m_Evolutions; }
    int GetVariances() const { return m_Variances; }
    int GetInteractors() const { return m_Interactors; }
    int GetDeflectors() const { return m_Deflectors; }
    int GetSourceBlend() const { return m_SourceBlend; }
    int GetDestinationBlend() const { return m_DestinationBlend; }
    ZM_ID GetObjectsGroup() const { return m_ObjectsGroup; }
    ZM_ID GetTexture() const { return m_Texture; }
    int GetFrameCount() const { return m_FrameCount; }
    float GetInitialSize() const { return m_InitialSize; }
    int GetDeflectorMessage() const { return m_DeflectorMessage; }

protected:
    float Vary(float iBase, float iVariance, int iFlag) const;
    ZMContext *Context() const { return m_Context; }
    float YawVariance() const { return m_YawVariance; }
    float PitchVariance() const { return m_PitchVariance; }

private:
    Particle *At(std::int32_t iPosition) const;
    std::int32_t PositionOf(const Particle *iParticle) const;
    // The next free particle moved to the front of the live list; null when none is free.
    Particle *TakeFree();
    void SetFourthComponents(Particle &ioParticle) const;
    void SetColours(Particle &ioParticle, float iInverseLife) const;
    void SetSizes(Particle &ioParticle, float iInverseLife) const;
    void SetTextureFrames(Particle &ioParticle) const;
    void SetFactors(Particle &ioParticle) const;
    float GravityPull(float iDelta) const;
    void AnimateTexture(Particle &ioParticle, float iStep) const;
    void RecordTrail(const Particle &iParticle);
    BOOL VersionMatches(ZMBehavior *iBehavior) const;
    void ReadPoolSettings(ZMBehavior *iBehavior);
    void EnableInputs(ZMBehavior *iBehavior) const;
    void ShapeImpactPins(ZMBehavior *iBehavior) const;
    void ShapeCountPin(ZMBehavior *iBehavior) const;
    void ReadVariances(ZMBehavior *iBehavior);
    void ReadEvolutionInputs(ZMBehavior *iBehavior);

    ZM_ID m_Owner = 0;
    ZM_ID m_Texture = 0;
    ZM_ID m_ObjectsGroup = 0;
    int m_DeflectorMessage = -1;
    float m_YawVariance = 0, m_PitchVariance = 0;
    float m_Speed = 0, m_SpeedVariance = 0;
    float m_AngularSpeed = 0, m_AngularSpeedVariance = 0;
    float m_InitialSize = 0, m_InitialSizeVariance = 0;
    float m_EndingSize = 0, m_EndingSizeVariance = 0;
    float m_Weight = 0, m_WeightVariance = 0;
    float m_Surface = 0, m_SurfaceVariance = 0;
    float m_Bounce = 0, m_BounceVariance = 0;
    Particle *m_Live = nullptr;
    std::unique_ptr<unsigned char[]> m_PoolBlock;
    Particle *m_Pool = nullptr;
    Particle *m_Free = nullptr;
    int m_PoolSize = 100;
    int m_MaximumLive = 0;
    int m_LiveCount = 0;
    int m_Emission = 0, m_EmissionVariance = 0;
    float m_Lifespan = 0, m_LifespanVariance = 0;
    int m_TrailCount = 0;
    std::vector<ParticleTrail> m_Trails;
    int m_SourceBlend = 0, m_DestinationBlend = 0;
    YxColor m_InitialColour = YxColor(0.6f, 0.6f, 1.0f, 0.0f);
    YxColor m_InitialColourVariance = YxColor(0, 0, 0, 0);
    YxColor m_EndingColour = YxColor(0, 0, 0, 0);
    YxColor m_EndingColourVariance = YxColor(0, 0, 0, 0);
    int m_InitialFrame = 0, m_InitialFrameVariance = 0;
    int m_TextureSpeed = 0, m_TextureSpeedVariance = 0;
    int m_FrameCount = 0, m_TextureLoop = 0;
    int m_Evolutions = 0, m_Variances = 0, m_Interactors = 0, m_Deflectors = 0;
    int m_RenderingMode = PR_SPRITE;
    ZM_ID m_ShapeMesh = 0;
    ZMContext *m_Context;
    XArray<ParticleImpact> m_Impacts;
    int m_NextImpact = 0;
    ZMBehavior *m_Behavior = nullptr;
    ParticleManager *m_Manager = nullptr;
};
