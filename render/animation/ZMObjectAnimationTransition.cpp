// Rebuilding an object animation as a transition between two others.

#include "render/animation/ZMObjectAnimation.h"

#include "foundation/memory/YxMemoryManager.h"
#include "render/animation/ZMMorphController.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <cstring>

namespace {

// The rotation opposite to q, as the transitions form it.
YxQuaternion Inverse(const YxQuaternion &q) {
    // This is the conjugate with all four signs flipped. Since q and -q describe the same
    // rotation, it undoes a unit quaternion just as the conjugate does, but its components differ
    // in sign from the conjugate's, which matters to code that compares or interpolates them
    // directly.
    return YxQuaternion(q.x, q.y, q.z, -q.w);
}

// Key records begin with their time and value: edits in place keep the rest.
template <class Value>
void WriteKey(ZMKeyController *iController, int iIndex, float iTime, const Value &iValue) {
    // Value must be the exact value type of the controller's keys, since the copy relies on the
    // value following the time directly. A wrong type would overwrite the fields behind it or
    // leave the value half written.
    BYTE *key = static_cast<BYTE *>(iController->GetKey(iIndex));
    memcpy(key, &iTime, sizeof(float));
    memcpy(key + sizeof(float), &iValue, sizeof(Value));
}

// The local record has the layout of a linear key: a time, then the value. Use it with controllers
// made from the linear classes, whose keys hold nothing more.
template <class Value> void AddKey(ZMKeyController *iController, float iTime, const Value &iValue) {
    struct {
        float time;
        Value value;
    } key{iTime, iValue};
    iController->AddKey(&key);
}

enum class FirstMorphKey { Captured, Source, Mesh };

// The two morph keys of a transition: a controller that has two keys of
// the right size already is reused.
ZMMorphController *TwoMorphKeys(ZMAnimationKeySet &ioKeys, int iVertexCount, float iLength, BOOL iNormals) {
    // Reuse also requires that both keys already have position arrays, because the caller writes
    // through those pointers. The times and the presence of normals are brought up to date, and
    // the old vertex data is left for the caller to overwrite.
    ZMMorphController *morph = ioKeys.GetMorphController();
    if (morph && morph->GetKeyCount() == 2 && morph->GetMorphVertexCount() == iVertexCount &&
        morph->Keys()[0].positions && morph->Keys()[1].positions) {
        morph->Keys()[0].time = 0.0f;
        morph->Keys()[1].time = iLength;
        morph->SetKeyNormals(0, iNormals);
        morph->SetKeyNormals(1, iNormals);
        return morph;
    }
    morph = static_cast<ZMMorphController *>(ioKeys.CreateController(ZM_KEYCONTROLLER_MORPH));
    // The vertex count is set before the keys are added, so that it is known when they are
    // created.
    morph->SetMorphVertexCount(iVertexCount);
    morph->AddKey(0.0f, iNormals);
    morph->AddKey(iLength, iNormals);
    // Null tells the caller that the two keys could not be made, and it then leaves the morph data
    // alone.
    return morph->GetKeyCount() == 2 ? morph : nullptr;
}

// Writes one entry per mesh vertex, so the key must have room for at least that many.
// RebuildTransitionMorph checks this before choosing the mesh. A key with 300 entries and a mesh
// of 250 vertices gets its first 250 filled, and the rest are not written.
void MeshMorphKey(ZMMesh *iMesh, const ZMMorphKey &oKey, BOOL iNormals) {
    for (int i = 0; i < iMesh->GetVertexCount(); ++i) {
        iMesh->GetVertexPosition(i, &oKey.positions[i]);
        if (iNormals) {
            YxVector normal;
            iMesh->GetVertexNormal(i, &normal);
            oKey.normals[i] = ZMCompressNormal(normal);
        }
    }
}

// Indexed by the channel kind that RebuildTwoKeys receives. The classes sit at 1, 2, 4 and 8, and
// the zeros between them stand for no channel.
const ZMDWORD kLinearClass[] = {
    0, ZMCONTROLLER_LINEARPOSITION, ZMCONTROLLER_LINEARROTATION, 0, ZMCONTROLLER_LINEARSCALE, 0, 0,
    0, ZMCONTROLLER_LINEARSCALEAXIS};

} // namespace

// A morph target held while the channels are rebuilt.
struct ZMObjectAnimation::TransitionMorph {
    // What the sources held before anything was rebuilt.
    int toVertices = 0;
    BOOL fromMorph = FALSE;
    BOOL fromHasMorph = FALSE;
    BOOL withNormals = FALSE;
    // A morph target of this animation, captured when it is its own source.
    YxScratch buffer;
    YxVector *positions = nullptr;
    ZMCompressedNormal *normals = nullptr;

    // Both arrays share one buffer, positions first, so the pointers are valid only as long as
    // this buffer is neither resized nor destroyed. The normals are cleared first, because the
    // source isn't asked for them when iNormals is FALSE.
    void Capture(ZMObjectAnimation *iSource, float iTime, int iCount, BOOL iNormals) {
        buffer.Reserve(iCount * int(sizeof(YxVector) + sizeof(ZMCompressedNormal)));
        positions = static_cast<YxVector *>(buffer.GetData());
        normals = reinterpret_cast<ZMCompressedNormal *>(positions + iCount);
        memset(normals, 0, sizeof(ZMCompressedNormal) * iCount);
        iSource->EvaluateMorphTarget(iTime, iCount, positions, sizeof(YxVector),
                                     iNormals ? normals : nullptr);
    }
};

// Two keys {0, start} and {length, end}, in place when the channel has two already.
void ZMObjectAnimation::RebuildTwoKeys(ZMDWORD iKind, BOOL iInUse, float iLength, const void *iStart,
                                       const void *iEnd) {
    // A channel that can't be blended is removed, so keys from an earlier use of this animation
    // don't keep playing.
    if (!iInUse) {
        m_KeySet->DestroyController(iKind);
        return;
    }
    // The kind decides how the untyped start and end are read: vectors for position and scale,
    // quaternions otherwise. Callers must pass pointers of the matching type.
    const BOOL vector = iKind == ZM_KEYCONTROLLER_POSITION || iKind == ZM_KEYCONTROLLER_SCALE;
    ZMKeyController *controller = m_KeySet->GetController(iKind);
    const BOOL inPlace = controller && controller->GetKeyCount() == 2;
    if (!inPlace)
        controller = m_KeySet->CreateController(kLinearClass[iKind]);
    auto put = [&](int iIndex, float iTime, const void *iValue) {
        if (vector && inPlace)
            WriteKey(controller, iIndex, iTime, *static_cast<const YxVector *>(iValue));
        else if (vector)
            AddKey(controller, iTime, *static_cast<const YxVector *>(iValue));
        else if (inPlace)
            WriteKey(controller, iIndex, iTime, *static_cast<const YxQuaternion *>(iValue));
        else
            AddKey(controller, iTime, *static_cast<const YxQuaternion *>(iValue));
    };
    put(0, 0.0f, iStart);
    put(1, iLength, iEnd);
}

// One key a frame, the velocity changing evenly from the start's to the end's.
void ZMObjectAnimation::RebuildVelocityPositions(float iLength, const YxVector &iVFrom,
                                                 const YxVector &iVTo) {
    // At least one interval, so the division by n below is defined. A length of 10 gives keys at
    // 0, 1, ... 10. A length of 10.5 still gives ten intervals, spaced 1.05 apart.
    const int n = std::max(int(iLength), 1);
    ZMKeyController *controller = m_KeySet->GetPositionController();
    const BOOL inPlace = controller && controller->GetKeyCount() >= n + 1;
    if (!inPlace)
        controller = m_KeySet->CreateController(ZMCONTROLLER_LINEARPOSITION);
    // The change of velocity per frame. The loop adds it to v and then adds v to p. On one axis,
    // with velocities 1 and 3 and a length of 2, a is 1, and the keys at times 0, 1 and 2 get 1, 3
    // and 6.
    const YxVector a = (iVTo - iVFrom) * (1.0f / iLength);
    YxVector v = iVFrom, p = iVFrom;
    for (int i = 0; i <= n; ++i) {
        const float time = float(i) / float(n) * iLength;
        if (inPlace)
            WriteKey(controller, i, time, p);
        else
            AddKey(controller, time, p);
        v += a;
        p += v;
    }
    // A reused controller may hold more keys than needed. The surplus keys get times past the end,
    // so the times stay in ascending order and these keys lie outside the transition: with n = 10
    // and a length of 10, key 12 moves to time 12.
    for (int k = n + 1; inPlace && k < controller->GetKeyCount(); ++k) {
        const float time = float(k) / float(n) * iLength;
        memcpy(controller->GetKey(k), &time, sizeof(float));
    }
}

void ZMObjectAnimation::CreateTransition(float iLength, ZMObjectAnimation *iFrom, float iFromStep,
                                         ZMObjectAnimation *iTo, float iToStep, BOOL iUseVelocity,
                                         BOOL iTakeOrientation, const ZMTransitionStart *iStart) {
    if (!iFrom || !iTo)
        return;
    // The morph state of the sources is recorded first, since iFrom may be this animation and the
    // rebuild would change the answers. Morphing from the source needs equal vertex counts, and
    // normals take part only if both sides have them.
    TransitionMorph morph;
    morph.toVertices = iTo->GetMorphVertexCount();
    morph.fromHasMorph = iFrom->HasMorphInfo();
    morph.fromMorph =
        morph.fromHasMorph && iTo->HasMorphInfo() && iFrom->GetMorphVertexCount() == morph.toVertices;
    morph.withNormals = morph.fromMorph && iFrom->HasMorphNormalInfo() && iTo->HasMorphNormalInfo();
    // When this animation is its own source, its target is copied out now, because the first morph
    // key may later be written over the very data it comes from.
    if (morph.fromMorph && iFrom == this)
        morph.Capture(this, iFromStep * GetLength(), morph.toVertices, morph.withNormals);

    // A channel takes part only if both sides have it. With rotation keys on one side alone there
    // is nothing to blend towards, and RebuildTwoKeys removes the channel.
    const BOOL usePosition = iFrom->HasPositionInfo() && iTo->HasPositionInfo();
    const BOOL useScale = iFrom->HasScaleInfo() && iTo->HasScaleInfo();
    const BOOL useRotation = iFrom->HasRotationInfo() && iTo->HasRotationInfo();
    const BOOL useScaleAxis = iFrom->HasScaleAxisInfo() && iTo->HasScaleAxisInfo();

    // A start given by the caller replaces the sampled one entirely. Otherwise only the channels
    // in use are sampled, and the others keep the defaults of ZMTransitionStart.
    ZMTransitionStart start;
    if (iStart)
        start = *iStart;
    else
        iFrom->EvaluateKeys(iFromStep, useRotation ? &start.rotation : nullptr,
                            usePosition ? &start.position : nullptr, useScale ? &start.scale : nullptr,
                            useScaleAxis ? &start.scaleAxis : nullptr);
    YxQuaternion undo;
    // Takes the turn the source has made since its first frame out of the start rotation. For
    // turns about one axis, a source going from 10 to 100 degrees has a delta of 90, and a start
    // of 100 degrees becomes 10.
    if (iTakeOrientation) {
        YxQuaternion r0, r1, delta, turned;
        iFrom->EvaluateRotation(0.0f, &r0);
        iFrom->EvaluateRotation(iFromStep * iFrom->GetLength(), &r1);
        YxQuaternionMultiply(delta, r1, Inverse(r0));
        delta.Normalize();
        undo = Inverse(delta);
        YxQuaternionMultiply(turned, start.rotation, undo);
        start.rotation = turned;
    }
    ZMTransitionStart end;
    iTo->EvaluateKeys(iToStep, &end.rotation, &end.position, &end.scale, &end.scaleAxis);
    YxVector vFrom, vTo;
    if (iUseVelocity) {
        iFrom->GetVelocity(iFromStep, &vFrom);
        // The start velocity is turned by the same amount as the start rotation, otherwise the
        // object would move in a direction that no longer fits the way it faces.
        if (iTakeOrientation) {
            YxMatrix turn;
            undo.ToMatrix(turn);
            Yx3DRotateVector(&vFrom, turn, &vFrom);
        }
        iTo->GetVelocity(iToStep, &vTo);
    }

    // From here this animation is overwritten, so the start and end values and the velocities had
    // to be sampled above. It becomes a plain keyed animation: without the merged flag the
    // evaluators read its own controllers and not the cleared sources.
    m_SourceA = m_SourceB = nullptr;
    m_MergeFactor = 0.5f;
    m_CurrentStep = 0.0f;
    m_Flags &= ~ZM_OBJECTANIMATION_MERGED;
    // Set before the morph step, which may take its first key from this entity's mesh.
    m_Entity = iTo->m_Entity;
    m_KeySet->SetLength(iLength);

    if (usePosition && iUseVelocity)
        RebuildVelocityPositions(iLength, vFrom * (1.0f / (0.02f * iFrom->GetLength())),
                                 vTo * (1.0f / (0.02f * iTo->GetLength())));
    else
        RebuildTwoKeys(ZM_KEYCONTROLLER_POSITION, usePosition, iLength, &start.position, &end.position);
    RebuildTwoKeys(ZM_KEYCONTROLLER_SCALE, useScale, iLength, &start.scale, &end.scale);
    RebuildTwoKeys(ZM_KEYCONTROLLER_ROTATION, useRotation, iLength, &start.rotation, &end.rotation);
    RebuildTwoKeys(ZM_KEYCONTROLLER_SCALEAXIS, useScaleAxis, iLength, &start.scaleAxis, &end.scaleAxis);
    RebuildTransitionMorph(iLength, iFrom, iFromStep, iTo, iToStep, morph);
}

// Morph keys at 0 and the length: the first from the source (or this
// animation before it was rebuilt) or from the entity's mesh, the second from
// the destination; with nothing to start from the morph keys stay as they are.
void ZMObjectAnimation::RebuildTransitionMorph(float iLength, ZMObjectAnimation *iFrom, float iFromStep,
                                               ZMObjectAnimation *iTo, float iToStep,
                                               const TransitionMorph &iMorph) {
    if (!iTo->HasMorphInfo()) {
        m_KeySet->DestroyController(ZM_KEYCONTROLLER_MORPH);
        return;
    }
    ZMMesh *mesh = m_Entity ? m_Entity->GetCurrentMesh() : nullptr;
    const int toVertices = iMorph.toVertices;
    // Three cases: equal counts start from the source, a source without morph starts from the mesh
    // if it fits, and anything else returns early. For a destination of 300 vertices, a source of
    // 200 changes nothing, while a source without morph and a mesh of 250 starts from the mesh.
    FirstMorphKey first;
    BOOL normals = iMorph.withNormals;
    if (iMorph.fromMorph) {
        first = iFrom == this ? FirstMorphKey::Captured : FirstMorphKey::Source;
    } else if (!iMorph.fromHasMorph && mesh && mesh->GetVertexCount() <= toVertices) {
        first = FirstMorphKey::Mesh;
        normals = iTo->HasMorphNormalInfo();
    } else {
        return;
    }
    ZMMorphController *morph = TwoMorphKeys(*m_KeySet, toVertices, iLength, normals);
    if (!morph)
        return;
    // The key records are const, but the arrays they point to are writable, and the evaluations
    // below fill them in place.
    const ZMMorphKey &a = morph->Keys()[0], &b = morph->Keys()[1];
    iTo->EvaluateMorphTarget(iToStep * iTo->GetLength(), toVertices, b.positions, sizeof(YxVector),
                             normals ? b.normals : nullptr);
    if (first == FirstMorphKey::Captured) {
        memcpy(a.positions, iMorph.positions, sizeof(YxVector) * toVertices);
        if (normals)
            memcpy(a.normals, iMorph.normals, sizeof(ZMCompressedNormal) * toVertices);
    } else if (first == FirstMorphKey::Source) {
        iFrom->EvaluateMorphTarget(iFromStep * iFrom->GetLength(), toVertices, a.positions, sizeof(YxVector),
                                   normals ? a.normals : nullptr);
    } else {
        MeshMorphKey(mesh, a, normals);
    }
}
