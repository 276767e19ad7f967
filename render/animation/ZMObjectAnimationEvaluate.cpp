// Evaluating an object animation, and applying it to its entity.

#include "render/animation/ZMObjectAnimation.h"

#include "foundation/math/YxMatrixDecompose.h"
#include "foundation/memory/YxMemoryManager.h"
#include "render/animation/ZMKeyedAnimation.h"
#include "render/animation/ZMMorphController.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMSceneGraphNode.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMBodyPart.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// One bit per channel. ApplyMatrix collects them in a mask, which tells it which parts came from
// keys and which must be read back from the entity's matrix. With every channel evaluated the mask
// is 0xF.
constexpr ZMDWORD kScaleEvaluated = 1;
constexpr ZMDWORD kScaleAxisEvaluated = 2;
constexpr ZMDWORD kPositionEvaluated = 4;
constexpr ZMDWORD kRotationEvaluated = 8;

// Linear mix: f = 0 gives a and f = 1 gives b. With f = 0.25, a component going from 0 to 8
// becomes 0 * 0.75 + 8 * 0.25 = 2.
YxVector Blend(const YxVector &a, const YxVector &b, float f) {
    return a * (1.0f - f) + b * f;
}

YxVector Row(const YxMatrix &iMatrix, int iRow) {
    return YxVector(iMatrix[iRow].x, iMatrix[iRow].y, iMatrix[iRow].z);
}

} // namespace

// An animation without a parent is never a root, so it skips the offset handling in
// EvaluateMergedPosition and ApplyMatrix.
BOOL ZMObjectAnimation::IsRootAnimation() const {
    return m_Parent && m_Parent->GetRootAnimation() == this;
}

YxVector ZMObjectAnimation::RootOffset() const {
    return m_Parent ? m_Parent->GetRootOffset() : YxVector();
}

// Rescales a time of this animation to the same fraction of the source's length, so sources of
// different lengths stay in phase. With a length of 100 here and 60 in the source, time 25 becomes
// 25 / 100 * 60 = 15. A zero length would divide by zero, so it maps to time 0.
float ZMObjectAnimation::SourceTime(ZMObjectAnimation *iSource, float iTime) {
    const float length = GetLength();
    return length == 0.0f ? 0.0f : iTime / length * iSource->GetLength();
}

// The ignore flag wins over keys and sources alike. A merged animation needs no position
// controller of its own, since its value comes from the sources. On this FALSE the output is a
// default vector, so callers must test the result before taking it for a keyed position.
BOOL ZMObjectAnimation::EvaluatePosition(float iTime, YxVector *oPosition) {
    ZMKeyController *position = m_KeySet->GetPositionController();
    if ((m_Flags & ZM_OBJECTANIMATION_IGNOREPOS) || (!IsMerged() && !position)) {
        *oPosition = YxVector();
        return FALSE;
    }
    if (!IsMerged())
        return position->Evaluate(iTime, oPosition);
    return EvaluateMergedPosition(iTime, oPosition);
}

// A root animation's sources move relative to where they stand at the
// current step, so that the character's motion stays continuous.
BOOL ZMObjectAnimation::EvaluateMergedPosition(float iTime, YxVector *oPosition) {
    ZMObjectAnimation *a = m_SourceA, *b = m_SourceB;
    // A source may itself be merged, and then its evaluation reads its own m_CurrentStep. The step
    // is therefore passed down before either source is evaluated.
    if (b)
        b->m_CurrentStep = m_CurrentStep;
    if (a)
        a->m_CurrentStep = m_CurrentStep;
    const float f = m_MergeFactor;
    const BOOL root = IsRootAnimation();
    // Where a source stands now, found on its own time scale: at step 0.5 a source of length 40 is
    // sampled at time 20.
    auto current = [this](ZMObjectAnimation *iSource) {
        YxVector at;
        iSource->EvaluatePosition(iSource->GetLength() * m_CurrentStep, &at);
        return at;
    };
    // At the exact end weights a single source is consulted. If that one is null or has no
    // position, the result is FALSE even when the other source has keys.
    if (f == 0.0f || f == 1.0f) {
        ZMObjectAnimation *source = f == 0.0f ? a : b;
        *oPosition = YxVector();
        if (!source || !source->EvaluatePosition(SourceTime(source, iTime), oPosition))
            return FALSE;
        // The root offset is taken off here because ApplyMatrix adds it back to a root animation's
        // position. Changing one place without the other would shift the character.
        if (root)
            *oPosition = *oPosition - current(source) - RootOffset();
        return TRUE;
    }
    YxVector pa, pb;
    const BOOL hasA = a && a->EvaluatePosition(SourceTime(a, iTime), &pa);
    const BOOL hasB = b && b->EvaluatePosition(SourceTime(b, iTime), &pb);
    // Each source loses its own current position before the mix, so movements are blended rather
    // than places. If a goes from 100 to 102 and b from 10 to 14, a factor of 0.5 gives (2 + 4) /
    // 2 = 3 before the offset is removed.
    if (root && hasA && hasB) {
        *oPosition = Blend(pa - current(a), pb - current(b), f) - RootOffset();
        return TRUE;
    }
    // Between the end weights one keyed source is enough. Its value is then used unweighted, since
    // mixing it with a default vector would pull the object towards the origin.
    if (!hasA && !hasB) {
        *oPosition = YxVector();
        return FALSE;
    }
    *oPosition = hasA && hasB ? Blend(pa, pb, f) : (hasA ? pa : pb);
    return TRUE;
}

// Follows the position path without the root handling, as the root offset concerns translation
// alone. When the channel is ignored or has no keys, the output is a default quaternion and the
// result FALSE.
BOOL ZMObjectAnimation::EvaluateRotation(float iTime, YxQuaternion *oRotation) {
    ZMKeyController *rotation = m_KeySet->GetRotationController();
    if ((m_Flags & ZM_OBJECTANIMATION_IGNOREROT) || (!IsMerged() && !rotation)) {
        *oRotation = YxQuaternion();
        return FALSE;
    }
    if (!IsMerged())
        return rotation->Evaluate(iTime, oRotation);
    ZMObjectAnimation *a = m_SourceA, *b = m_SourceB;
    const float f = m_MergeFactor;
    if (f == 0.0f || f == 1.0f) {
        ZMObjectAnimation *source = f == 0.0f ? a : b;
        *oRotation = YxQuaternion();
        return source && source->EvaluateRotation(SourceTime(source, iTime), oRotation);
    }
    YxQuaternion qa, qb;
    const BOOL hasA = a && a->EvaluateRotation(SourceTime(a, iTime), &qa);
    const BOOL hasB = b && b->EvaluateRotation(SourceTime(b, iTime), &qb);
    // Slerp needs two real rotations. With one source keyed, that rotation is copied whole,
    // whatever the factor.
    if (hasA && hasB)
        YxQuaternionSlerp(*oRotation, f, qa, qb);
    else
        *oRotation = hasA ? qa : (hasB ? qb : YxQuaternion());
    return hasA || hasB;
}

// The fallback is a scale of 1, not 0, so a caller that uses the output without testing the result
// doesn't collapse the object to a point.
BOOL ZMObjectAnimation::EvaluateScale(float iTime, YxVector *oScale) {
    ZMKeyController *scale = m_KeySet->GetScaleController();
    if ((m_Flags & ZM_OBJECTANIMATION_IGNORESCALE) || (!IsMerged() && !scale)) {
        *oScale = YxVector(1.0f);
        return FALSE;
    }
    if (!IsMerged())
        return scale->Evaluate(iTime, oScale);
    // There is no shortcut for factors 0 and 1 here, unlike position and rotation. A lone keyed
    // source is used at full strength at any factor, so b's scale applies even at factor 0 if a
    // has none.
    ZMObjectAnimation *a = m_SourceA, *b = m_SourceB;
    *oScale = YxVector(1.0f);
    YxVector sb(1.0f);
    const BOOL hasA = a && a->EvaluateScale(SourceTime(a, iTime), oScale);
    const BOOL hasB = b && b->EvaluateScale(SourceTime(b, iTime), &sb);
    if (hasA && hasB)
        *oScale = Blend(*oScale, sb, m_MergeFactor);
    else if (hasB)
        *oScale = sb;
    return hasA || hasB;
}

// On FALSE the output isn't written, unlike in the other channels. Callers must initialise it or
// test the result, as ApplyMatrix does through its mask.
BOOL ZMObjectAnimation::EvaluateScaleAxis(float iTime, YxQuaternion *oScaleAxis) {
    ZMKeyController *scaleAxis = m_KeySet->GetScaleAxisController();
    if ((m_Flags & ZM_OBJECTANIMATION_IGNORESCALEROT) || (!IsMerged() && !scaleAxis))
        return FALSE;
    if (!IsMerged())
        return scaleAxis->Evaluate(iTime, oScaleAxis);
    ZMObjectAnimation *a = m_SourceA, *b = m_SourceB;
    YxQuaternion qa, qb;
    const BOOL hasA = a && a->EvaluateScaleAxis(SourceTime(a, iTime), &qa);
    const BOOL hasB = b && b->EvaluateScaleAxis(SourceTime(b, iTime), &qb);
    if (hasA && hasB)
        YxQuaternionSlerp(*oScaleAxis, m_MergeFactor, qa, qb);
    else if (hasA || hasB)
        *oScaleAxis = hasA ? qa : qb;
    return hasA || hasB;
}

BOOL ZMObjectAnimation::EvaluateMorphTarget(float iTime, int iVertexCount, YxVector *oPositions,
                                            ZMDWORD iStride, ZMCompressedNormal *oNormals) {
    if (m_Flags & ZM_OBJECTANIMATION_IGNOREMORPH)
        return FALSE;
    if (IsMerged())
        return EvaluateMergedMorph(iTime, iVertexCount, oPositions, iStride, oNormals);
    ZMMorphController *morph = m_KeySet->GetMorphController();
    if (!morph)
        return FALSE;
    morph->EvaluateMorph(iTime, iVertexCount, oPositions, iStride, oNormals);
    return TRUE;
}

BOOL ZMObjectAnimation::EvaluateMergedMorph(float iTime, int iVertexCount, YxVector *oPositions,
                                            ZMDWORD iStride, ZMCompressedNormal *oNormals) {
    ZMObjectAnimation *a = m_SourceA, *b = m_SourceB;
    const int ga = a ? a->GetMorphVertexCount() : 0, gb = b ? b->GetMorphVertexCount() : 0;
    if (ga == 0)
        return gb != 0 && b->EvaluateMorphTarget(iTime, iVertexCount, oPositions, iStride, oNormals);
    // Targets with different vertex counts can't be paired vertex by vertex, so a is used alone
    // and the merge factor has no effect.
    if (ga != gb)
        return a->EvaluateMorphTarget(iTime, iVertexCount, oPositions, iStride, oNormals);
    // Only the vertices asked for are evaluated, so that no source writes
    // past the caller's arrays.
    const int n = std::clamp(iVertexCount, 0, ga);
    // One block holds the positions of a, then the positions of b, then the normals of b. Both
    // sources are evaluated tightly packed, and the caller's stride is applied only when the blend
    // is written out.
    YxScratch scratch(n * 2 * int(sizeof(YxVector) + sizeof(ZMCompressedNormal)));
    YxVector *positionsA = static_cast<YxVector *>(scratch.GetData());
    YxVector *positionsB = positionsA + n;
    ZMCompressedNormal *normalsB = reinterpret_cast<ZMCompressedNormal *>(positionsB + n);
    // The normals of a go straight into the caller's array, and those of b go to scratch to be
    // blended in afterwards. If just one source has normals, it writes directly into the caller's
    // array and no blending follows.
    const BOOL na = oNormals && a->HasMorphNormalInfo(), nb = oNormals && b->HasMorphNormalInfo();
    a->EvaluateMorphTarget(SourceTime(a, iTime), n, positionsA, sizeof(YxVector), na ? oNormals : nullptr);
    b->EvaluateMorphTarget(SourceTime(b, iTime), n, positionsB, sizeof(YxVector),
                           nb ? (na ? normalsB : oNormals) : nullptr);
    const float f = m_MergeFactor;
    // The stride counts bytes, so the output is walked as a byte pointer. This lets positions be
    // written into interleaved vertices without touching the data between them.
    BYTE *to = reinterpret_cast<BYTE *>(oPositions);
    for (int i = 0; oPositions && i < n; ++i, to += iStride)
        *reinterpret_cast<YxVector *>(to) = Blend(positionsA[i], positionsB[i], f);
    if (na && nb)
        for (int i = 0; i < n; ++i)
            oNormals[i] = ZMInterpolateNormal(oNormals[i], normalsB[i], f);
    return TRUE;
}

// Steps outside 0 to 1 are clamped, so 1.5 samples the end. Null outputs are skipped. The result
// is TRUE whichever channels had keys: position, rotation and scale then receive their defaults,
// while the scale axis keeps what the caller put there.
BOOL ZMObjectAnimation::EvaluateKeys(float iStep, YxQuaternion *oRotation, YxVector *oPosition,
                                     YxVector *oScale, YxQuaternion *oScaleAxis) {
    const float time = std::clamp(iStep, 0.0f, 1.0f) * GetLength();
    if (oPosition)
        EvaluatePosition(time, oPosition);
    if (oRotation)
        EvaluateRotation(time, oRotation);
    if (oScale)
        EvaluateScale(time, oScale);
    if (oScaleAxis)
        EvaluateScaleAxis(time, oScaleAxis);
    return TRUE;
}

// Applying.

ZMERROR ZMObjectAnimation::SetStep(float iStep, ZMAnimation *iRequester) {
    iStep = ZMFiniteStep(iStep);
    const float time = iStep * GetLength();
    if (!m_Entity)
        return ZMERR_INVALIDANIMATION;
    // A forced request passes the entity's ignore flag. It goes on as a null requester, so it
    // matches no claim below and updates the world matrix at once.
    if (iRequester == ZM_FORCED_ANIMATION)
        iRequester = nullptr;
    else if (m_Entity->GetFlags() & ZM_3DENTITY_IGNOREANIMATION)
        return ZMERR_OK;
    // A body part claimed by another animation is left alone. This counts as success, and it
    // returns before the current step is stored, so the animation keeps its earlier step.
    if (ZMIsChildClassOf(m_Entity, ZMCID_BODYPART)) {
        ZMAnimation *claim = static_cast<ZMBodyPart *>(m_Entity)->GetClaimingAnimation();
        if (claim && claim != iRequester)
            return ZMERR_OK;
    }
    // Must be set before ApplyMatrix, because merged positions are measured against m_CurrentStep.
    m_CurrentStep = iStep;
    // A character's keyed animation updates the whole hierarchy once instead.
    ApplyMatrix(time, !iRequester || !iRequester->GetCharacter());
    ApplyMorph(time);
    return ZMERR_OK;
}

void ZMObjectAnimation::ApplyMatrix(float iTime, BOOL iUpdateWorld) {
    YxVector position, scale;
    YxQuaternion rotation, scaleAxis;
    ZMDWORD mask = 0;
    if (EvaluatePosition(iTime, &position))
        mask |= kPositionEvaluated;
    if (EvaluateRotation(iTime, &rotation))
        mask |= kRotationEvaluated;
    if (EvaluateScale(iTime, &scale))
        mask |= kScaleEvaluated;
    if (EvaluateScaleAxis(iTime, &scaleAxis))
        mask |= kScaleAxisEvaluated;
    if (IsRootAnimation())
        position += RootOffset();
    // Without this exit an entity with no evaluated channel would have its matrix rebuilt for
    // nothing.
    if (!mask)
        return;
    YxMatrix local = m_Entity->GetLocalMatrix();
    // The common case of position alone writes just the translation row. Rotation and scale keep
    // their exact values instead of being taken apart and rebuilt with rounding.
    if (mask == kPositionEvaluated) {
        local[3].x = position.x;
        local[3].y = position.y;
        local[3].z = position.z;
    } else if ((mask & kScaleAxisEvaluated) && std::fabs(scaleAxis.w - 1.0f) > FLT_EPSILON) {
        // Parts without keys are filled in from the entity's present matrix. A null pointer marks
        // a part that was already evaluated, so the decomposition can't overwrite it. With every
        // channel evaluated nothing is missing and the step is skipped.
        if (mask != 0xF)
            Yx3DDecomposeMatrixTotalEx(local, (mask & kRotationEvaluated) ? nullptr : &rotation,
                                       (mask & kPositionEvaluated) ? nullptr : &position,
                                       (mask & kScaleEvaluated) ? nullptr : &scale, nullptr);
        local.RecomposeMatrixEx(position, scale, rotation, scaleAxis, 0.0f);
    } else {
        // A missing channel keeps the entity's present state: animating rotation alone leaves
        // place and size as they were. The scale is read from the row lengths, so a first row of
        // (0, 2, 0) gives an x scale of 2.
        if (!(mask & kPositionEvaluated))
            position = Row(local, 3);
        if (!(mask & kRotationEvaluated))
            rotation.FromMatrix(local, FALSE, TRUE);
        if (!(mask & kScaleEvaluated))
            scale = YxVector(Row(local, 0).Magnitude(), Row(local, 1).Magnitude(), Row(local, 2).Magnitude());
        local.RecomposeMatrix(position, scale, rotation);
    }
    if (iUpdateWorld)
        m_Entity->SetLocalMatrix(local, FALSE);
    else
        m_Entity->StoreLocalMatrix(local);
}

void ZMObjectAnimation::ApplyMorph(float iTime) {
    ZMMesh *mesh = m_Entity->GetCurrentMesh();
    // A skinned mesh takes its vertices from the skin.
    if (!HasMorphInfo() || m_Entity->GetSkin() || !mesh)
        return;
    mesh->SetFlags(mesh->GetFlags() | YXMESH_HINTDYNAMIC);
    m_Entity->GetSceneGraphNode()->InvalidateBox(TRUE);
    const int m = GetMorphVertexCount(), v = mesh->GetModifierVertexCount();
    // A target smaller than the mesh would move just part of it, so it is refused. A larger one is
    // accepted because only the first v vertices are evaluated: a target of 120 drives a mesh of
    // 100.
    if (v == 0 || m < v)
        return;
    // Normals are evaluated compressed into scratch and expanded into the mesh further down. A
    // prelit mesh gets positions alone.
    const BOOL normals = HasMorphNormalInfo() && !(mesh->GetFlags() & YXMESH_PRELITMODE);
    YxScratch scratch(normals ? v * int(sizeof(ZMCompressedNormal)) : 0);
    ZMCompressedNormal *compressed = static_cast<ZMCompressedNormal *>(scratch.GetData());
    ZMDWORD stride = 0;
    YxVector *positions = static_cast<YxVector *>(mesh->GetModifierVertices(&stride));
    EvaluateMorphTarget(iTime, v, positions, stride, compressed);
    if (!normals) {
        mesh->ModifierVertexMove(TRUE, TRUE);
        return;
    }
    ZMDWORD normalStride = 0;
    BYTE *to = static_cast<BYTE *>(mesh->GetNormalsPtr(&normalStride));
    for (int i = 0; i < v; ++i, to += normalStride)
        *reinterpret_cast<YxVector *>(to) = ZMExpandNormal(compressed[i]);
    mesh->ModifierVertexMove(FALSE, TRUE);
}
