// The pool, the settings and inputs of the block, and one burst.

#include "blocks/particles/ParticleEmitter.h"

#include "blocks/common/BlockPrototypes.h"
#include "blocks/particles/ParticleManager.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMGroup.h"
#include "foundation/math/YxRandom.h"
#include "render/entities/ZM3dEntity.h"

#include <cmath>
#include <cstdint>
#include <new>

using Blocks::ReadInput;
using Blocks::ReadLocal;

namespace {

// AllocatePool adds this many bytes to the block so that the first particle can be moved up to a
// multiple of 16.
constexpr std::uint64_t kPoolAlignment = 16;

// Positions of the block's local parameters and settings.
enum Setting {
    // These numbers are the positions at which ReadLocal and GetLocalParameter look, so they must
    // follow the order of the block's local parameters.
    kMaximumNumberSetting = 3,
    kRenderingSetting = 4,
    kSourceBlendSetting = 5,
    kDestinationBlendSetting = 6,
    kObjectsSetting = 7,
    kEvolutionsSetting = 8,
    kVariancesSetting = 9,
    kDeflectorsSetting = 10,
    kMessageSetting = 11,
    kInteractorsSetting = 12,
    kDisplaySetting = 13,
    kParticleCountSetting = 14,
    kTrailSetting = 15,
};

// Positions of the block's input parameters.
enum Input {
    // The numbering runs on from 2 without gaps, so inserting an entry shifts all that follow.
    // ReadEvolutionInputs also relies on each variance coming directly after its value.
    kYawVariance = 2,
    kPitchVariance,
    kSpeed,
    kSpeedVariance,
    kAngularSpeed,
    kAngularSpeedVariance,
    kLifespan,
    kLifespanVariance,
    kMaximumNumber,
    kEmission,
    kEmissionVariance,
    kInitialSize,
    kInitialSizeVariance,
    kEndingSize,
    kEndingSizeVariance,
    kBounce,
    kBounceVariance,
    kWeight,
    kWeightVariance,
    kSurface,
    kSurfaceVariance,
    kInitialColour,
    kInitialColourVariance,
    kEndingColour,
    kEndingColourVariance,
    kTexture,
    kInitialFrame,
    kInitialFrameVariance,
    kTextureSpeed,
    kTextureSpeedVariance,
    kFrameCount,
    kTextureLoop,
};

// Position of the impact loop pin among both the inputs and the outputs, behind the three pins at
// 0 to 2.
constexpr int kImpactsLoopIn = 3;
// The impact parameters take output positions 0 to 3, which puts "Particle Count" at 4 when both
// are present and at 0 when it is alone.
constexpr int kImpactParameters = 4;

bool Has(int iFlags, int iFlag) {
    return (iFlags & iFlag) != 0;
}

// The current value goes in as ReadInput's third argument and the result replaces it; T follows
// from the member, so its type must suit the input.
template <class T> void ReadInto(ZMBehavior *iBehavior, int iPosition, T &ioValue) {
    ioValue = ReadInput(iBehavior, iPosition, ioValue);
}

// FALSE, with the records left empty, when memory runs out.
bool ResizeTrails(std::vector<ParticleTrail> &oTrails, size_t iCount) {
    try {
        oTrails.resize(iCount);
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

void DestroyOutputParameter(ZMBehavior *iBehavior, int iPosition) {
    // Removing the parameter only hands it back; the context then destroys it. A null result means
    // there is nothing to destroy.
    if (ZMParameterOut *parameter = iBehavior->RemoveOutputParameter(iPosition))
        iBehavior->GetContext()->DestroyObject(parameter);
}

} // namespace

float ParticleCentredRandom() {
    // Spreads the draw evenly around zero: 0 gives -1 and 32767 gives 1.
    return (static_cast<float>(YxRand()) - 16383.5f) * (2.0f / 32767.0f);
}

float ParticleUnitRandom() {
    // Both ends are included: a draw of 32767 gives 1, so code that compares or scales with this
    // value has to reckon with 1 itself.
    return static_cast<float>(YxRand()) * (1.0f / 32767.0f);
}

ParticleEmitter::ParticleEmitter(ZMContext *iContext, ZM_ID iOwner, const char *)
    : m_Owner(iOwner), m_Context(iContext) {
    AllocatePool();
}

ParticleEmitter::~ParticleEmitter() = default;

// Builds the new pool and trails in local variables and touches the members only once everything
// has been obtained, so a failure returns FALSE with the old pool still in use. Success drops all
// live particles, because both lists start afresh.
BOOL ParticleEmitter::AllocatePool() {
    const std::uint64_t count = m_PoolSize > 0 ? static_cast<std::uint64_t>(m_PoolSize) : 0;
    const std::uint64_t trail = m_TrailCount > 0 ? static_cast<std::uint64_t>(m_TrailCount) : 0;
    std::uint64_t poolBytes = 0, trailBytes = 0;
    std::unique_ptr<unsigned char[]> block;
    std::vector<ParticleTrail> trails;
    // The sizes come from user settings, so each product is checked for overflow in 64 bits and
    // then against SIZE_MAX, which is the tighter limit where size_t has 32 bits.
    bool fits = !__builtin_mul_overflow(count, sizeof(Particle), &poolBytes) &&
                !__builtin_add_overflow(poolBytes, kPoolAlignment, &poolBytes) &&
                !__builtin_mul_overflow(trail, sizeof(Particle), &trailBytes) &&
                !__builtin_mul_overflow(trailBytes, count, &trailBytes) && poolBytes <= SIZE_MAX &&
                trailBytes <= SIZE_MAX;
    if (fits) {
        block.reset(new (std::nothrow) unsigned char[static_cast<size_t>(poolBytes)]);
        fits = block != nullptr;
    }
    if (fits && trail > 0) {
        fits = ResizeTrails(trails, static_cast<size_t>(count));
        // One array of trail copies per particle. The first failed allocation ends the loop, and
        // the arrays already made are freed with the local vector.
        for (ParticleTrail &entry : trails) {
            if (!fits)
                break;
            entry.copies.reset(new (std::nothrow) Particle[static_cast<size_t>(trail)]);
            fits = entry.copies != nullptr;
        }
    }
    if (!fits) {
        m_Context->OutputToConsoleExBeep("Not enough memory for %d particles with %d trail particles each",
                                         m_PoolSize, m_TrailCount);
        return FALSE;
    }
    m_PoolBlock = std::move(block);
    void *start = m_PoolBlock.get();
    size_t space = static_cast<size_t>(poolBytes);
    // m_Pool points into m_PoolBlock, which owns the memory; the extra bytes requested above leave
    // room for the shift.
    m_Pool = static_cast<Particle *>(std::align(kPoolAlignment, sizeof(Particle) * count, start, space));
    for (std::uint64_t i = 0; i < count; ++i) {
        Particle *particle = new (m_Pool + i) Particle{};
        // Chains all particles into the free list by position: with a count of 3 the links are 1,
        // 2 and kNoParticle.
        particle->next = i + 1 < count ? static_cast<std::int32_t>(i + 1) : kNoParticle;
    }
    m_Free = count ? m_Pool : nullptr;
    m_Live = nullptr;
    m_LiveCount = 0;
    m_Trails = std::move(trails);
    return TRUE;
}

const ParticleTrail *ParticleEmitter::GetTrail(int iPosition) const {
    // m_Trails has one entry per pool position, or none when the pool was built without trails;
    // then every position gives null.
    if (iPosition < 0 || iPosition >= static_cast<int>(m_Trails.size()))
        return nullptr;
    return &m_Trails[static_cast<size_t>(iPosition)];
}

// Lists link particles by their position in the pool, with kNoParticle standing for null. At and
// PositionOf convert between the two forms.
Particle *ParticleEmitter::At(std::int32_t iPosition) const {
    return iPosition == kNoParticle ? nullptr : m_Pool + iPosition;
}

// The pointer must be null or point into the current pool, since the position is its distance from
// m_Pool.
std::int32_t ParticleEmitter::PositionOf(const Particle *iParticle) const {
    return iParticle ? static_cast<std::int32_t>(iParticle - m_Pool) : kNoParticle;
}

// The owner is looked up by its ID at each call instead of being kept as a pointer. Callers must
// expect null when it is not a 3D entity.
ZM3dEntity *ParticleEmitter::OwnerEntity() const {
    ZMObject *owner = m_Context->GetObject(m_Owner);
    return ZMIsChildClassOf(owner, ZMCID_3DENTITY) ? static_cast<ZM3dEntity *>(owner) : nullptr;
}

// Spreads the base evenly by up to the variance either way: base 10 with variance 2 gives 8 to 12.
// Without the flag the base comes back unchanged and no random number is drawn.
float ParticleEmitter::Vary(float iBase, float iVariance, int iFlag) const {
    return Has(m_Variances, iFlag) ? iBase + ParticleCentredRandom() * iVariance : iBase;
}

// Needs a 3D owner, which Emit checks beforehand. With both variances at 0 the local direction is
// (0, 0, 1), so particles leave along the owner's Z axis. Emit multiplies the result by the speed
// afterwards.
void ParticleEmitter::OrientParticle(Particle &ioParticle) {
    const float k = std::cos(ParticleCentredRandom() * m_PitchVariance);
    const float x = std::sin(ParticleCentredRandom() * m_YawVariance) * k;
    const float z = std::cos(ParticleCentredRandom() * m_YawVariance) * k;
    const float y = std::sin(ParticleCentredRandom() * m_PitchVariance);
    const YxVector local(x, y, z);
    YxVector direction;
    OwnerEntity()->TransformVector(&direction, &local);
    ioParticle.velocity.x = direction.x;
    ioParticle.velocity.y = direction.y;
    ioParticle.velocity.z = direction.z;
}

// Moves the head of the free list to the head of the live list. Free particles are linked through
// next alone, live ones in both directions, so previous is set here.
Particle *ParticleEmitter::TakeFree() {
    Particle *particle = m_Free;
    if (!particle)
        return nullptr;
    // The free list must advance before next is overwritten with the link into the live list.
    m_Free = At(particle->next);
    particle->previous = kNoParticle;
    particle->next = PositionOf(m_Live);
    if (m_Live)
        m_Live->previous = PositionOf(particle);
    m_Live = particle;
    ++m_LiveCount;
    return particle;
}

void ParticleEmitter::Emit() {
    int count = m_Emission;
    // The cast cuts toward zero: emission 10 with variance 5 and a draw of -0.5 gives 10 - 2 = 8.
    // A large variance can bring the count to 0 or below, which emits nothing.
    if (Has(m_Variances, PV_EMISSION))
        count += static_cast<int>(ParticleCentredRandom() * static_cast<float>(m_EmissionVariance));
    // Shapes place particles on their owner; without one nothing can be placed.
    if (count <= 0 || !OwnerEntity())
        return;
    // The burst ends early when the pool is used up or the live limit is reached. Testing m_Free
    // here is what makes it valid to dereference TakeFree below.
    for (int i = 0; i < count && m_Free && m_LiveCount < m_MaximumLive; ++i) {
        Particle &particle = *TakeFree();
        PlaceParticle(particle);
        OrientParticle(particle);
        // Kept for the particle's life: the plane deflector compares it with its density, so the
        // same particles are let through at each update.
        particle.random = ParticleUnitRandom();
        const float speed = Vary(m_Speed, m_SpeedVariance, PV_SPEED);
        particle.velocity.x *= speed;
        particle.velocity.y *= speed;
        particle.velocity.z *= speed;
        SetFourthComponents(particle);
        const float lifespan = Vary(m_Lifespan, m_LifespanVariance, PV_LIFESPAN);
        particle.lifespan = lifespan;
        // Turns a total change into a change per unit of time for the colour and size steps that
        // follow.
        const float inverseLife = 1.0f / lifespan;
        SetColours(particle, inverseLife);
        SetSizes(particle, inverseLife);
        SetTextureFrames(particle);
        SetFactors(particle);
    }
}

// The w components carry values that depend on the rendering mode and are cleared first, because a
// recycled particle still holds those of its last use.
void ParticleEmitter::SetFourthComponents(Particle &ioParticle) const {
    const auto spin = [this] {
        return Has(m_Variances, PV_ANGULARSPEED)
                   ? m_AngularSpeed + ParticleCentredRandom() * m_AngularSpeedVariance
                   : 0.0f;
    };
    ioParticle.position.w = 0;
    ioParticle.velocity.w = 0;
    switch (m_RenderingMode) {
    case PR_LINE:
    case PR_ORIENTABLESPRITE:
    case PR_COMET:
        // These modes store the angular speed and its variance as they are, with no random draw
        // per particle.
        ioParticle.position.w = m_AngularSpeed;
        ioParticle.velocity.w = m_AngularSpeedVariance;
        break;
    case PR_OBJECT: {
        ZMObject *group = m_Context->GetObject(m_ObjectsGroup);
        const int members =
            ZMIsChildClassOf(group, ZMCID_GROUP) ? static_cast<ZMGroup *>(group)->GetObjectCount() : 0;
        // In object mode frame holds a choice among the group's members. SetTextureFrames, which
        // runs later, leaves it alone because it returns early for this mode.
        ioParticle.frame = static_cast<int>(ParticleUnitRandom() * static_cast<float>(members));
        ioParticle.velocity.w = spin();
        break;
    }
    case PR_SPRITE:
    case PR_FASTSPRITE:
        ioParticle.velocity.w = spin();
        break;
    default:
        break;
    }
}

void ParticleEmitter::SetColours(Particle &ioParticle, float iInverseLife) const {
    // The channels are walked as four consecutive floats starting at r, so this depends on
    // YxColor's layout.
    float *colour = &ioParticle.colour.r;
    float *delta = &ioParticle.colourDelta.r;
    const float *initial = &m_InitialColour.r;
    const float *initialVariance = &m_InitialColourVariance.r;
    for (int c = 0; c < 4; ++c)
        colour[c] = Vary(initial[c], initialVariance[c], PV_INITIALCOLOR);
    const float *ending = &m_EndingColour.r;
    const float *endingVariance = &m_EndingColourVariance.r;
    // The initial colour must already be set, since the step runs from this particle's varied
    // start to its varied end. From 0.2 to 1 over a lifespan of 4 the step is 0.25 * 0.8 = 0.2.
    for (int c = 0; c < 4; ++c)
        delta[c] = Has(m_Evolutions, PE_COLOR)
                       ? iInverseLife * (Vary(ending[c], endingVariance[c], PV_ENDINGCOLOR) - colour[c])
                       : 0.0f;
}

void ParticleEmitter::SetSizes(Particle &ioParticle, float iInverseLife) const {
    ioParticle.size = Vary(m_InitialSize, m_InitialSizeVariance, PV_INITIALSIZE);
    // Measured from the size just drawn, so the particle arrives at its ending size when its
    // lifespan is over: from 1 to 3 over a lifespan of 2 the step is 1. Without size evolution it
    // stays 0.
    ioParticle.sizeDelta =
        Has(m_Evolutions, PE_SIZE)
            ? iInverseLife * (Vary(m_EndingSize, m_EndingSizeVariance, PV_ENDINGSIZE) - ioParticle.size)
            : 0.0f;
}

void ParticleEmitter::SetTextureFrames(Particle &ioParticle) const {
    // Cleared for every mode, before the early return, so that a recycled particle does not keep
    // an old animation speed.
    ioParticle.textureSpeed = 0;
    switch (m_RenderingMode) {
    case PR_SPRITE:
    case PR_ORIENTABLESPRITE:
    case PR_RADIALSPRITE:
    case PR_FASTSPRITE:
    case PR_COMET:
        break;
    default:
        return;
    }
    ioParticle.frame = m_InitialFrame;
    // The variance only adds to the initial frame: frame 2 with variance 4 and a draw of 0.5 gives
    // frame 4.
    if (Has(m_Variances, PV_INITIALTEXTURE))
        ioParticle.frame +=
            static_cast<int>(ParticleUnitRandom() * static_cast<float>(m_InitialFrameVariance));
    ioParticle.frameTime = 0;
    // With a single frame there is nothing to animate, so the speed stays 0 even when texture
    // evolution is on.
    if (Has(m_Evolutions, PE_TEXTURE) && m_FrameCount > 1)
        ioParticle.textureSpeed = Vary(static_cast<float>(m_TextureSpeed),
                                       static_cast<float>(m_TextureSpeedVariance), PV_TEXTURESPEED);
}

// Bounce, weight and surface are drawn only when a deflector or interactor that calls for them is
// on; otherwise the particle keeps whatever value it had.
void ParticleEmitter::SetFactors(Particle &ioParticle) const {
    if (Has(m_Deflectors, kDeflectorShapes))
        ioParticle.bounce = Vary(m_Bounce, m_BounceVariance, PV_BOUNCE);
    if (Has(m_Interactors, PI_GRAVITY))
        ioParticle.weight = Vary(m_Weight, m_WeightVariance, PV_WEIGHT);
    // Deflectors multiply the velocity by this to find where the movement began, so a new particle
    // needs a value from the start.
    ioParticle.lastStep = 0.01f;
    if (Has(m_Interactors, kWindInteractors))
        ioParticle.surface = Vary(m_Surface, m_SurfaceVariance, PV_SURFACE);
}

BOOL ParticleEmitter::VersionMatches(ZMBehavior *iBehavior) const {
    ZMParameterLocal *message = iBehavior->GetLocalParameter(kMessageSetting);
    // The type of the message setting tells whether the attached block has the expected layout. A
    // block without that setting is accepted.
    if (!message || message->GetGUID() == GUID_MESSAGE)
        return TRUE;
    ZMObject *owner = iBehavior->GetOwner();
    m_Context->OutputToConsoleExBeep(
        "Wrong Particle System Version. Please Delete and Reattach : %s on object %s",
        iBehavior->GetName() ? iBehavior->GetName() : "", owner && owner->GetName() ? owner->GetName() : "");
    return FALSE;
}

// A changed size or trail count rebuilds the pool only if the new value is above 0. Going from 5
// trail particles to 0 at the same size just stores the 0 and leaves the pool as it is.
void ParticleEmitter::ReadPoolSettings(ZMBehavior *iBehavior) {
    const int trail = ReadLocal(iBehavior, kTrailSetting, m_TrailCount);
    const int size = ReadLocal(iBehavior, kMaximumNumberSetting, m_PoolSize);
    const bool rebuild = (size != m_PoolSize && size > 0) || (trail != m_TrailCount && trail > 0);
    const int oldSize = m_PoolSize, oldTrail = m_TrailCount;
    // The pool size is that of the pool: a size of 0 or less keeps the pool,
    // its size and the trail count its trails were built with.
    if (rebuild && size <= 0)
        return;
    m_TrailCount = trail;
    if (!rebuild)
        return;
    m_PoolSize = size;
    if (!AllocatePool()) {
        // AllocatePool kept the old pool, so the old numbers have to return with it; otherwise the
        // size would no longer describe the pool.
        m_PoolSize = oldSize;
        m_TrailCount = oldTrail;
    }
}

void ParticleEmitter::ReadSettings(ZMBehavior *iBehavior) {
    // After a version mismatch nothing is read, because the positions in Setting could then refer
    // to other parameters.
    if (!iBehavior || !VersionMatches(iBehavior))
        return;
    ReadPoolSettings(iBehavior);
    const BOOL display = ReadLocal<BOOL>(iBehavior, kDisplaySetting, FALSE);
    if (m_Manager)
        m_Manager->SetInteractorsDisplay(display);
    m_RenderingMode = ReadLocal(iBehavior, kRenderingSetting, m_RenderingMode);
    m_SourceBlend = ReadLocal(iBehavior, kSourceBlendSetting, m_SourceBlend);
    m_DestinationBlend = ReadLocal(iBehavior, kDestinationBlendSetting, m_DestinationBlend);
    m_Evolutions = m_Variances = m_Interactors = m_Deflectors = 0;
    m_Evolutions = ReadLocal(iBehavior, kEvolutionsSetting, 0);
    m_Variances = ReadLocal(iBehavior, kVariancesSetting, 0);
    m_Deflectors = ReadLocal(iBehavior, kDeflectorsSetting, 0);
    m_Interactors = ReadLocal(iBehavior, kInteractorsSetting, 0);
    // The flags must be read before this point, as the next three calls shape the block's inputs
    // and pins from them. ShapeCountPin comes after ShapeImpactPins because the count parameter's
    // position depends on the impact parameters.
    EnableInputs(iBehavior);
    ShapeImpactPins(iBehavior);
    ShapeCountPin(iBehavior);
    m_ObjectsGroup = ReadLocal<ZM_ID>(iBehavior, kObjectsSetting, 0);
    m_DeflectorMessage = ReadLocal(iBehavior, kMessageSetting, m_DeflectorMessage);
}

// An input is enabled only when a setting uses it. The variance of an ending value, a bounce, a
// weight or a surface needs two conditions: its own flag and the feature it belongs to.
void ParticleEmitter::EnableInputs(ZMBehavior *iBehavior) const {
    const int e = m_Evolutions, v = m_Variances;
    const bool deflects = Has(m_Deflectors, kDeflectorShapes);
    const bool gravity = Has(m_Interactors, PI_GRAVITY);
    const bool wind = Has(m_Interactors, kWindInteractors);
    const struct {
        int input;
        bool enabled;
    } inputs[] = {
        {kEndingSize, Has(e, PE_SIZE)},
        {kEndingColour, Has(e, PE_COLOR)},
        {kTextureSpeed, Has(e, PE_TEXTURE)},
        {kTextureLoop, Has(e, PE_TEXTURE)},
        {kSpeedVariance, Has(v, PV_SPEED)},
        {kAngularSpeedVariance, Has(v, PV_ANGULARSPEED)},
        {kLifespanVariance, Has(v, PV_LIFESPAN)},
        {kEmissionVariance, Has(v, PV_EMISSION)},
        {kInitialSizeVariance, Has(v, PV_INITIALSIZE)},
        {kInitialColourVariance, Has(v, PV_INITIALCOLOR)},
        {kInitialFrameVariance, Has(v, PV_INITIALTEXTURE)},
        {kEndingColourVariance, Has(e, PE_COLOR) && Has(v, PV_ENDINGCOLOR)},
        {kEndingSizeVariance, Has(e, PE_SIZE) && Has(v, PV_ENDINGSIZE)},
        {kTextureSpeedVariance, Has(e, PE_TEXTURE) && Has(v, PV_TEXTURESPEED)},
        {kBounce, deflects},
        {kBounceVariance, deflects && Has(v, PV_BOUNCE)},
        {kWeight, gravity},
        {kWeightVariance, gravity && Has(v, PV_WEIGHT)},
        {kSurface, wind},
        {kSurfaceVariance, wind && Has(v, PV_SURFACE)},
    };
    for (const auto &entry : inputs)
        iBehavior->EnableInputParameter(entry.input, entry.enabled ? TRUE : FALSE);
}

void ParticleEmitter::ShapeImpactPins(ZMBehavior *iBehavior) const {
    if (!Has(m_Deflectors, kOutputsImpacts)) {
        iBehavior->DeleteInput(kImpactsLoopIn);
        iBehavior->DeleteOutput(kImpactsLoopIn);
        // Only the impact parameters go: a lone "Particle Count" keeps its links.
        const int outputs = iBehavior->GetOutputParameterCount();
        // 4 outputs are the impact parameters alone, 5 are those plus "Particle Count"; any other
        // number means there are none to remove. Going from 3 down to 0 keeps the remaining
        // positions valid.
        if (outputs == kImpactParameters || outputs == kImpactParameters + 1)
            for (int position = kImpactParameters - 1; position >= 0; --position)
                DestroyOutputParameter(iBehavior, position);
        return;
    }
    // Three inputs mean that the impact pin does not exist yet. With any other number the pins are
    // left alone, so reading the settings again does not add them twice.
    if (iBehavior->GetInputCount() != 3)
        return;
    // All outputs go, a "Particle Count" included, so that the impact parameters get positions 0
    // to 3. ShapeCountPin then creates the count again at 4.
    while (iBehavior->GetOutputParameterCount() > 0)
        DestroyOutputParameter(iBehavior, iBehavior->GetOutputParameterCount() - 1);
    iBehavior->CreateInput("Impacts Loop In");
    iBehavior->CreateOutput("Impacts Loop Out");
    iBehavior->CreateOutputParameter("Impact Position", GUID_VECTOR);
    iBehavior->CreateOutputParameter("Impact Direction", GUID_VECTOR);
    iBehavior->CreateOutputParameter("Impact Object", GUID_3DENTITY);
    iBehavior->CreateOutputParameter("Impact Texture Coordinates", GUID_2DVECTOR);
}

void ParticleEmitter::ShapeCountPin(ZMBehavior *iBehavior) const {
    const int outputs = iBehavior->GetOutputParameterCount();
    if (ReadLocal<BOOL>(iBehavior, kParticleCountSetting, FALSE)) {
        // The count is missing when there are no outputs or just the 4 impact parameters; with 1
        // or 5 it is already there.
        if (outputs == 0 || outputs == kImpactParameters)
            iBehavior->CreateOutputParameter("Particle Count", GUID_INT);
        return;
    }
    // A single output is the count itself, at 0. With 5 it sits at 4, behind the impact
    // parameters.
    DestroyOutputParameter(iBehavior, outputs == 1 ? 0 : kImpactParameters);
}

// Relies on the flags from ReadSettings: ReadVariances and ReadEvolutionInputs skip values whose
// feature is off, and those members keep what they held before.
void ParticleEmitter::ReadInputs(ZMBehavior *iBehavior) {
    if (!iBehavior)
        return;
    ReadInto(iBehavior, kYawVariance, m_YawVariance);
    ReadInto(iBehavior, kPitchVariance, m_PitchVariance);
    ReadInto(iBehavior, kSpeed, m_Speed);
    ReadInto(iBehavior, kAngularSpeed, m_AngularSpeed);
    ReadInto(iBehavior, kInitialSize, m_InitialSize);
    ReadInto(iBehavior, kLifespan, m_Lifespan);
    ReadInto(iBehavior, kMaximumNumber, m_MaximumLive);
    ReadInto(iBehavior, kEmission, m_Emission);
    ReadInto(iBehavior, kInitialColour, m_InitialColour);
    ReadInto(iBehavior, kTexture, m_Texture);
    ReadInto(iBehavior, kInitialFrame, m_InitialFrame);
    ReadInto(iBehavior, kFrameCount, m_FrameCount);
    ReadInto(iBehavior, kTextureLoop, m_TextureLoop);
    ReadVariances(iBehavior);
    ReadEvolutionInputs(iBehavior);
}

// Covers the variances that depend on their own flag alone. Those tied to an evolution, a
// deflector or an interactor are read in ReadEvolutionInputs.
void ParticleEmitter::ReadVariances(ZMBehavior *iBehavior) {
    const int v = m_Variances;
    if (Has(v, PV_SPEED))
        ReadInto(iBehavior, kSpeedVariance, m_SpeedVariance);
    if (Has(v, PV_ANGULARSPEED))
        ReadInto(iBehavior, kAngularSpeedVariance, m_AngularSpeedVariance);
    if (Has(v, PV_LIFESPAN))
        ReadInto(iBehavior, kLifespanVariance, m_LifespanVariance);
    if (Has(v, PV_EMISSION))
        ReadInto(iBehavior, kEmissionVariance, m_EmissionVariance);
    if (Has(v, PV_INITIALSIZE))
        ReadInto(iBehavior, kInitialSizeVariance, m_InitialSizeVariance);
    if (Has(v, PV_INITIALCOLOR))
        ReadInto(iBehavior, kInitialColourVariance, m_InitialColourVariance);
    if (Has(v, PV_INITIALTEXTURE))
        ReadInto(iBehavior, kInitialFrameVariance, m_InitialFrameVariance);
}

void ParticleEmitter::ReadEvolutionInputs(ZMBehavior *iBehavior) {
    const int e = m_Evolutions, v = m_Variances;
    // Each row pairs a value with the variance that follows it in Input. The pointers are untyped,
    // so each member must have the type of the input it is filled from.
    const struct {
        bool read;
        int input;
        void *value;
        bool readVariance;
        void *variance;
    } groups[] = {
        {Has(e, PE_SIZE), kEndingSize, &m_EndingSize, Has(v, PV_ENDINGSIZE), &m_EndingSizeVariance},
        {Has(e, PE_COLOR), kEndingColour, &m_EndingColour, Has(v, PV_ENDINGCOLOR), &m_EndingColourVariance},
        {Has(e, PE_TEXTURE), kTextureSpeed, &m_TextureSpeed, Has(v, PV_TEXTURESPEED),
         &m_TextureSpeedVariance},
        {Has(m_Deflectors, kDeflectorShapes), kBounce, &m_Bounce, Has(v, PV_BOUNCE), &m_BounceVariance},
        {Has(m_Interactors, PI_GRAVITY), kWeight, &m_Weight, Has(v, PV_WEIGHT), &m_WeightVariance},
        {Has(m_Interactors, kWindInteractors), kSurface, &m_Surface, Has(v, PV_SURFACE), &m_SurfaceVariance},
    };
    // Each value is read over its previous content: a parameter without a source leaves it.
    for (const auto &group : groups) {
        // With the feature off its variance is skipped too, even if the variance flag is set,
        // which matches what EnableInputs enables.
        if (!group.read)
            continue;
        iBehavior->GetInputParameterValue(group.input, group.value);
        if (group.readVariance)
            iBehavior->GetInputParameterValue(group.input + 1, group.variance);
    }
}
