// One frame of the live particles: gravity, integration, evolutions,
// texture frames, lifetime, trails and the owner's box, between the
// interactors and the deflectors. Colour, colour
// delta, position and velocity are moved as aligned 4-float vectors.

#include "blocks/particles/ParticleEmitter.h"

#include "blocks/particles/ParticleInteractors.h"
#include "blocks/particles/ParticleManager.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMContext.h"
#include "foundation/geometry/YxGeometry.h"
#include "render/entities/ZM3dEntity.h"

#include <cmath>
#include <xmmintrin.h>

namespace {

// Loop modes of "Texture Loop".
enum { kNoLoop = 0, kLoop = 1, kToAndFro = 2 };

// Larger than the expected coordinates, so the first particle replaces it in the minimum; its
// negation starts the maximum. The 16-byte alignment is required by _mm_load_ps.
alignas(16) const float kBoxStart[4] = {1e6f, 1e6f, 1e6f, 1e6f};
alignas(16) const float kOnes[4] = {1, 1, 1, 1};

} // namespace

// Moves a particle from the doubly linked live list to the head of the free list and returns its
// old successor, so that a walk over the live list can go on. The successor is taken before the
// links are overwritten.
Particle *ParticleEmitter::Kill(Particle &ioParticle) {
    const std::int32_t position = PositionOf(&ioParticle);
    if (m_TrailCount > 0 && position < static_cast<std::int32_t>(m_Trails.size())) {
        // The trail belongs to the pool slot, not to the particle, so it is emptied here;
        // otherwise the next particle in this slot would start with the copies of the dead one.
        m_Trails[static_cast<size_t>(position)].writePosition = 0;
        m_Trails[static_cast<size_t>(position)].filledCount = 0;
    }
    Particle *next = At(ioParticle.next);
    if (Particle *previous = At(ioParticle.previous))
        previous->next = ioParticle.next;
    else
        m_Live = next;
    if (next)
        next->previous = ioParticle.previous;
    ioParticle.previous = kNoParticle;
    ioParticle.next = PositionOf(m_Free);
    m_Free = &ioParticle;
    --m_LiveCount;
    return next;
}

// Velocity change for a particle of weight 1 over the step: the values of the gravity carriers are
// summed, and a carrier without a readable value adds nothing.
float ParticleEmitter::GravityPull(float iDelta) const {
    if (!m_Manager)
        return 0;
    const XObjectPointerArray &carriers =
        m_Context->GetAttributeManager()->GetAttributeListPtr(m_Manager->GetAttributeType(PA_GRAVITY));
    float sum = 0;
    for (int i = 0; i < carriers.Size(); ++i) {
        ZMObject *value = static_cast<ZMBeObject *>(carriers[i])
                              ->GetAttributeParameter(m_Manager->GetAttributeType(PA_GRAVITY));
        float gravity = 0;
        if (value && static_cast<ZMParameter *>(value)->GetValue(&gravity) == ZMERR_OK)
            sum += gravity;
    }
    return iDelta * sum;
}

// The speed's size is the time per frame and its sign the direction. It must not be 0, or the loop
// would never end; Update checks that before calling.
void ParticleEmitter::AnimateTexture(Particle &ioParticle, float iStep) const {
    ioParticle.frameTime += iStep;
    const float step = std::fabs(ioParticle.textureSpeed);
    // The direction of this update; a reversal by To and Fro counts from the next one.
    const int direction = ioParticle.textureSpeed < 0 ? -1 : 1;
    while (ioParticle.frameTime > step) {
        ioParticle.frame += direction;
        if (ioParticle.frame >= m_FrameCount) {
            // With 4 frames, stepping past frame 3 gives 0 when looping, 2 for to and fro, as
            // frame 3 has just been shown, and 3 without a loop.
            ioParticle.frame =
                m_TextureLoop == kLoop ? 0 : m_FrameCount - (m_TextureLoop == kToAndFro ? 2 : 1);
            if (m_TextureLoop == kToAndFro)
                ioParticle.textureSpeed = -ioParticle.textureSpeed;
        } else if (ioParticle.frame < 0) {
            ioParticle.frame =
                m_TextureLoop == kLoop ? m_FrameCount - 1 : (m_TextureLoop == kToAndFro ? 1 : 0);
            if (m_TextureLoop == kToAndFro)
                ioParticle.textureSpeed = -ioParticle.textureSpeed;
        }
        ioParticle.frameTime -= step;
    }
}

// Fills the copies in order, then treats them as a ring in which writePosition is the oldest. With
// a trail of 3, the fourth copy replaces copy 0 and the position moves to 1.
void ParticleEmitter::RecordTrail(const Particle &iParticle) {
    ParticleTrail &trail = m_Trails[static_cast<size_t>(PositionOf(&iParticle))];
    if (trail.filledCount < m_TrailCount) {
        trail.copies[static_cast<size_t>(trail.filledCount++)] = iParticle;
        return;
    }
    trail.copies[static_cast<size_t>(trail.writePosition)] = iParticle;
    trail.writePosition = (trail.writePosition + 1) % m_TrailCount;
}

void ParticleEmitter::AddImpact(const ParticleImpact &iImpact) {
    m_Impacts.PushBack(iImpact);
}

void ParticleEmitter::Update(float iDelta) {
    // Cleared before the early return, so that impacts of the last frame do not linger once no
    // particle is alive.
    m_Impacts.Clear();
    m_NextImpact = 0;
    if (!m_Live)
        return;
    const bool gravity = (m_Interactors & PI_GRAVITY) != 0;
    const float pull = gravity ? GravityPull(iDelta) : 0;
    // Run before the integration, so a velocity changed here already counts in this frame's move.
    if (m_Manager)
        ParticleRunInteractors(*m_Manager, *this, iDelta);
    const bool sizes = (m_Evolutions & PE_SIZE) != 0;
    const bool frames = (m_Evolutions & PE_TEXTURE) != 0 && m_RenderingMode != PR_OBJECT;
    // RecordTrail indexes the trails by pool position without a check, so they are used only when
    // there is one for each pool slot.
    const bool trails = m_TrailCount > 0 && static_cast<int>(m_Trails.size()) == m_PoolSize;
    const __m128 zero = _mm_setzero_ps();
    const __m128 ones = _mm_load_ps(kOnes);
    __m128 boxMin = _mm_load_ps(kBoxStart);
    __m128 boxMax = _mm_sub_ps(zero, boxMin);
    for (Particle *particle = m_Live; particle;) {
        Particle &p = *particle;
        // A particle whose lifespan ran out in the last update is removed here, one update later.
        // Kill supplies the next particle, because p.next now links the free list.
        if (p.lifespan <= 0) {
            particle = Kill(p);
            continue;
        }
        // The last step is cut to the time left: with 5 to live and a frame of 20 the particle
        // moves for 5, and its lifespan ends at exactly 0.
        const float dt = iDelta > p.lifespan ? p.lifespan : iDelta;
        const __m128 step = _mm_set1_ps(dt);
        p.oldPosition = YxVector(p.position.x, p.position.y, p.position.z);
        if (gravity)
            p.velocity.y += pull * p.weight;
        const __m128 old = _mm_load_ps(&p.position.x);
        const __m128 moved = _mm_add_ps(old, _mm_mul_ps(_mm_load_ps(&p.velocity.x), step));
        _mm_store_ps(&p.position.x, moved);
        // Both ends of the move are included, so the box covers the path as well as the final
        // place.
        boxMin = _mm_min_ps(boxMin, _mm_min_ps(old, moved));
        boxMax = _mm_max_ps(boxMax, _mm_max_ps(old, moved));
        const __m128 colour =
            _mm_add_ps(_mm_load_ps(&p.colour.r), _mm_mul_ps(_mm_load_ps(&p.colourDelta.r), step));
        _mm_store_ps(&p.colour.r, _mm_min_ps(_mm_max_ps(colour, zero), ones));
        if (sizes)
            p.size += p.sizeDelta * dt;
        if (frames && p.textureSpeed != 0)
            AnimateTexture(p, dt);
        p.lifespan -= dt;
        p.lastStep = dt;
        if (trails)
            RecordTrail(p);
        particle = At(p.next);
    }
    alignas(16) float low[4], high[4];
    _mm_store_ps(low, boxMin);
    _mm_store_ps(high, boxMax);
    const YxBbox box(YxVector(low[0], low[1], low[2]), YxVector(high[0], high[1], high[2]));
    if (ZM3dEntity *owner = OwnerEntity())
        owner->SetBoundingBox(&box, FALSE);
    // Comes after the loop because oldPosition, position and lastStep then describe the finished
    // move of each live particle.
    if (m_Manager)
        ParticleRunDeflectors(*m_Manager, *this, iDelta);
}
