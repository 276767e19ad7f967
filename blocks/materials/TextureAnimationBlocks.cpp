// The blocks that move a mesh's texture coordinates over time: a sine
// swing around the texture centre and a fixed scroll per run.

#include "blocks/materials/Materials_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "foundation/math/YxVector.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Materials {
namespace {

// Moves a mesh's texture coordinates a little on each run, in two different ways. The sine block
// saves the original coordinates in a local when it is attached, computes each swing from that
// copy, and puts the copy back when it is detached. The scroller keeps no state: it adds its step
// to whatever the mesh currently holds. Both reach the coordinates through ChannelUVs and call
// ModifierUVMove once they have finished writing.
constexpr const char *kCategory = "Materials-Textures/Animation";
constexpr float kTwoPi = 6.2831855f;

enum SineInput { kXAmplitude, kYAmplitude, kVelocity, kSineChannel };
enum SineLocal { kSaved, kTime };
enum ScrollerInput { kScrollVector, kScrollChannel };

struct UV {
    float u, v;
};

// The coordinates of one channel, a byte stride apart.
class ChannelUVs {
public:
    ChannelUVs(ZMMesh *iMesh, int iChannel) {
        // Assigned in the body on purpose: m_Stride is declared after m_Bytes, so in an
        // initializer list its default of 0 would be applied after this call and wipe out the
        // stride it returned.
        m_Bytes = static_cast<char *>(iMesh->GetModifierUVs(&m_Stride, iChannel));
        // Without coordinates the count is 0, so loops bounded by Count() never reach the
        // unchecked operator[].
        m_Count = m_Bytes ? ChannelUVCount(iMesh, iChannel) : 0;
    }
    int Count() const { return m_Count; }
    UV &operator[](int iIndex) { return *reinterpret_cast<UV *>(m_Bytes + std::size_t(iIndex) * m_Stride); }

private:
    char *m_Bytes = nullptr;
    ZMDWORD m_Stride = 0;
    int m_Count = 0;
};

// The pairs saved in local 0, as many as it holds whole.
struct SavedUVs {
    const UV *pairs = nullptr;
    int count = 0;
};

SavedUVs ReadSaved(ZMBehavior *iBlock) {
    const ZMParameterLocal *local = iBlock->GetLocalParameter(kSaved);
    const void *bytes = local ? iBlock->GetLocalParameterReadDataPtr(kSaved) : nullptr;
    if (!bytes)
        return {};
    // The pointer leads into the parameter's own buffer, so it must not be kept once the local is
    // rewritten. Division drops an incomplete pair: 20 bytes give 2.
    return {static_cast<const UV *>(bytes), local->GetDataSize() / int(sizeof(UV))};
}

// -1 stands for the mesh's main coordinates and 0 upwards for its extra channels; with two
// channels, -1, 0 and 1 pass.
bool IsUVChannel(ZMMesh *iMesh, int iChannel) {
    return iChannel >= -1 && iChannel < iMesh->GetChannelCount();
}

void SwingUVs(ZMBehavior *iBlock, ZMMesh *iMesh, int iChannel, float iTime) {
    const float ax = ReadInput(iBlock, kXAmplitude, 0.1f);
    const float ay = ReadInput(iBlock, kYAmplitude, 0.1f);
    const float w = ReadInput(iBlock, kVelocity, 1.0f);
    const SavedUVs saved = ReadSaved(iBlock);
    ChannelUVs uvs(iMesh, iChannel);
    const int n = uvs.Count();
    // The mesh may have gained or lost coordinates since they were saved, so the shorter count
    // decides.
    for (int i = 0; i < std::min(n, saved.count); ++i) {
        // Starting from the saved pair rather than the current one keeps the swing from building
        // up run after run.
        const UV base = saved.pairs[i];
        // Spreads the phase over the coordinates from -2 to just under 2 radians, so they ripple
        // instead of moving together. Of 100, number 0 starts at -2 and number 50 at 0.
        const float theta = (float(i) / float(n) - 0.5f) * 4.0f + iTime * w;
        // The swing grows with the distance from the centre, and a coordinate at 0.5 stays still.
        // With u = 0, amplitude 0.1 and theta 0, the result is 0.05.
        uvs[i].u = base.u + std::cos(theta) * (0.5f - base.u) * ax;
        uvs[i].v = base.v + std::sin(theta) * (0.5f - base.v) * ay;
    }
    iMesh->ModifierUVMove(iChannel);
}

float AdvanceTime(ZMBehavior *iBlock, float iTime, float iDeltaTime) {
    const float w = ReadInput(iBlock, kVelocity, 1.0f);
    float t = iTime + iDeltaTime * 0.001f;
    // Takes off one full period so the time stays small and keeps its precision. At velocity 2 the
    // period is about 3.14, so 3.2 becomes about 0.06. A zero velocity never passes the test, so
    // it never divides.
    if (t * w > kTwoPi)
        t -= kTwoPi / w;
    return t;
}

int ZMTextureSine(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    // The owner, not the target, because TextureSineCallback saves and restores the owner's
    // coordinates.
    ZMMesh *mesh = ZMMesh::Cast(block->GetOwner());
    if (!mesh)
        return ZMBR_TARGETERROR;
    const int channel = ReadInput(block, kSineChannel, -1);
    if (!IsUVChannel(mesh, channel))
        return ZMBR_PARAMETERERROR;
    const float t = ReadLocal(block, kTime, 0.0f);
    SwingUVs(block, mesh, channel, t);
    // Advanced after the swing, so the first run uses the time as stored. The frame time arrives
    // in milliseconds and is kept in seconds.
    WriteLocal(block, kTime, AdvanceTime(block, t, iContext.DeltaTime));
    return ZMBR_OK;
}

void SaveUVs(ZMBehavior *iBlock, ZMMesh *iMesh) {
    ChannelUVs uvs(iMesh, -1);
    // Packed without the mesh's stride, which lets ReadSaved treat the local as a plain array.
    std::vector<UV> pairs(std::size_t(uvs.Count()));
    for (int i = 0; i < uvs.Count(); ++i)
        pairs[std::size_t(i)] = uvs[i];
    iBlock->SetLocalParameterValue(kSaved, pairs.data(), int(pairs.size() * sizeof(UV)));
}

// Writes to channel -1, the one SaveUVs read. With nothing saved the mesh is left as it is.
void RestoreUVs(ZMBehavior *iBlock, ZMMesh *iMesh) {
    const SavedUVs saved = ReadSaved(iBlock);
    if (!saved.pairs || !iBlock->GetLocalParameterWriteDataPtr(kSaved))
        return;
    ChannelUVs uvs(iMesh, -1);
    for (int i = 0; i < std::min(uvs.Count(), saved.count); ++i)
        uvs[i] = saved.pairs[i];
    iMesh->ModifierUVMove(-1);
}

int ZMTextureScroller(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMMesh *mesh = ZMMesh::Cast(block->GetTarget());
    if (!mesh)
        return ZMBR_TARGETERROR;
    const Yx2DVector step = ReadInput(block, kScrollVector, Yx2DVector(0, 0));
    const int channel = ReadInput(block, kScrollChannel, -1);
    if (!IsUVChannel(mesh, channel))
        return ZMBR_OK;
    ChannelUVs uvs(mesh, channel);
    if (uvs.Count() == 0)
        return ZMBR_OK;
    // Patch meshes have all their coordinates moved; other meshes no more than one per vertex.
    const int n =
        ZMIsChildClassOf(mesh, ZMCID_PATCHMESH) ? uvs.Count() : std::min(mesh->GetVertexCount(), uvs.Count());
    // Whole units are taken off so the values don't grow without end, which a repeating texture
    // doesn't show. With step 0.1 and a first u of 1.05, du is -0.9 and u becomes 0.15. The shift
    // is fixed before the loop changes uvs[0], and is the same for each coordinate so that their
    // spacing holds.
    const float du = step.x - std::trunc(uvs[0].u);
    const float dv = step.y - std::trunc(uvs[0].v);
    for (int i = 0; i < n; ++i) {
        uvs[i].u += du;
        uvs[i].v += dv;
    }
    mesh->ModifierUVMove(channel);
    return ZMBR_OK;
}

// The two unnamed locals must stay in the order of SineLocal: the saved coordinates, then the
// time.
ZMERROR CreateTextureSinePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Texture Sine",
                          {"In"},
                          {"Out"},
                          {{kInput, "X Amplitude", GUID_FLOAT, "0.1"},
                           {kInput, "Y Amplitude", GUID_FLOAT, "0.1"},
                           {kInput, "Velocity", GUID_FLOAT, "1"},
                           {kInput, "Channel", GUID_INT, "-1"},
                           {kLocal, nullptr, GUID_VOIDBUF},
                           {kLocal, nullptr, GUID_FLOAT, "0.0"}},
                          0,
                          ZMTextureSine,
                          TextureSineCallback},
                         oPrototype);
}

ZMERROR CreateTextureScrollerPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Texture Scroller",
         {"In"},
         {"Out"},
         {{kInput, "Scroll Vector", GUID_2DVECTOR, "0.1,0.1"}, {kInput, "Channel", GUID_INT, "-1"}},
         0x00040000,
         ZMTextureScroller},
        oPrototype);
}

} // namespace

// Attaching saves the coordinates that SwingUVs needs as its base; detaching undoes the swing.
// Other messages do nothing.
int TextureSineCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMMesh *mesh = ZMMesh::Cast(block->GetOwner());
    if (!mesh)
        return ZMBR_OK;
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_ATTACH)
        SaveUVs(block, mesh);
    else if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_DETACH)
        RestoreUVs(block, mesh);
    return ZMBR_OK;
}

ZMObjectDeclaration *TextureScrollerDeclaration() {
    return DeclareBlock({"Texture Scroller", ZMGUID(0xf11d010a, 0xfb1d010a),
                         "Scrolls the UV coords of a mesh's material (or one of its channel).", kCategory,
                         ZMCID_MESH, CreateTextureScrollerPrototype});
}

ZMObjectDeclaration *TextureSineDeclaration() {
    return DeclareBlock(
        {"Texture Sine", ZMGUID(0x4fe0646e, 0x7e0635c9),
         "Produces a sinusoidal displacement on the UV coords of a mesh's material (or one of "
         "its channel).",
         kCategory, ZMCID_MESH, CreateTextureSinePrototype});
}

} // namespace Materials
