#pragma once
// The nine emitter shapes. Each places particles on its owner's unit shape,
// which the owner's transform scales, turns and moves: a point, a line of
// length 2 along X, a 2 x 2 square and a disc of radius 1 in XY, a 2 x 2 x 2
// cube, a cylinder of radius 1 around Z from z = -1 to 1, a sphere of radius
// 1, the faces of the owner's mesh, or the owner curve.

#include "blocks/particles/ParticleEmitter.h"

class ZMCurve;
class ZMMesh;

class PointEmitter : public ParticleEmitter {
public:
    PointEmitter(ZMContext *iContext, ZM_ID iOwner) : ParticleEmitter(iContext, iOwner, "PointEmitter") {}
    void PlaceParticle(Particle &ioParticle) override;
};

class LinearEmitter : public ParticleEmitter {
public:
    LinearEmitter(ZMContext *iContext, ZM_ID iOwner) : ParticleEmitter(iContext, iOwner, "LinearEmitter") {}
    void PlaceParticle(Particle &ioParticle) override;
};

class PlanarEmitter : public ParticleEmitter {
public:
    PlanarEmitter(ZMContext *iContext, ZM_ID iOwner) : ParticleEmitter(iContext, iOwner, "PlanarEmitter") {}
    void PlaceParticle(Particle &ioParticle) override;
};

class CubicEmitter : public ParticleEmitter {
public:
    CubicEmitter(ZMContext *iContext, ZM_ID iOwner) : ParticleEmitter(iContext, iOwner, "CubicEmitter") {}
    void PlaceParticle(Particle &ioParticle) override;
};

class DiscEmitter : public ParticleEmitter {
public:
    DiscEmitter(ZMContext *iContext, ZM_ID iOwner) : ParticleEmitter(iContext, iOwner, "DiscEmitter") {}
    void PlaceParticle(Particle &ioParticle) override;
};

// Sets the direction as it places: out of the cylinder's axis.
class CylindricalEmitter : public ParticleEmitter {
public:
    CylindricalEmitter(ZMContext *iContext, ZM_ID iOwner)
        : ParticleEmitter(iContext, iOwner, "CylindricalEmitter") {}
    void PlaceParticle(Particle &ioParticle) override;
    void OrientParticle(Particle &) override {}
};

// Sets the direction as it places: out of the sphere's centre.
class SphericalEmitter : public ParticleEmitter {
public:
    SphericalEmitter(ZMContext *iContext, ZM_ID iOwner)
        : ParticleEmitter(iContext, iOwner, "SphericalEmitter") {}
    void PlaceParticle(Particle &ioParticle) override;
    void OrientParticle(Particle &) override {}
};

// Emits from a random point of a random face of its source mesh, along the
// face normal turned by the variances.
class ObjectEmitter : public ParticleEmitter {
public:
    ObjectEmitter(ZMContext *iContext, ZM_ID iOwner) : ParticleEmitter(iContext, iOwner, "ObjectEmitter") {}
    void PlaceParticle(Particle &ioParticle) override;
    void OrientParticle(Particle &) override {}
    // The owner's current mesh, set by the block before each update.
    void SetEmissionSource(ZMMesh *iMesh) { m_Source = iMesh; }
    ZMMesh *GetEmissionSource() const { return m_Source; }

private:
    ZMMesh *m_Source = nullptr;
};

// Emits from a random point of the owner curve, along its up axis turned by the variances.
class CurveEmitter : public ParticleEmitter {
public:
    CurveEmitter(ZMContext *iContext, ZM_ID iOwner);
    void PlaceParticle(Particle &ioParticle) override;
    void OrientParticle(Particle &ioParticle) override;
    ZMCurve *GetEmissionSource() const { return m_Curve; }

private:
    ZMCurve *m_Curve;
};
