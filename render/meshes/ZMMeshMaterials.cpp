/*
 * Decides, before a mesh is drawn, which of its channels can share the first pass as extra texture
 * stages and which need a pass of their own. PrepareMaterials is the entry point: while the
 * context, the mesh and the materials are unchanged it only restores buffer flags, otherwise it
 * rebuilds the group flags, the channel mode and the channel list. The rebuild puts opaque groups
 * before transparent ones and then walks the channels in order, asking NeedsOwnPass and the
 * rasterizer about them. Stamps kept in the mesh tell whether earlier choices still hold.
 */
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerDriver.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderManager.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>

namespace {

// Vertex formats of a channel's own pass: position and one texture set, plus
// diffuse and specular (prelit) or a normal (lit).
const DWORD kChannelFormatUnlit = 258;
const DWORD kChannelFormatPrelit = 450;
const DWORD kChannelFormatLit = 274;
// The lit format 274 is 258 + 16, so it has this bit already, and adding it for an effect changes
// the other two formats alone.
const DWORD kFormatNormal = 0x10;

// Both factor pairs give source times destination: 0 * source + source * destination, or
// destination * source + 0 * destination.
bool IsModulating(const ZMMeshChannel &iChannel) {
    return (iChannel.SourceBlend == YXBLEND_ZERO && iChannel.DestBlend == YXBLEND_SRCCOLOR) ||
           (iChannel.SourceBlend == YXBLEND_DESTCOLOR && iChannel.DestBlend == YXBLEND_ZERO);
}

bool HasEffect(const ZMMaterial *iMaterial) {
    return iMaterial && iMaterial->GetEffect() != YXEFFECT_NONE;
}

// Without a context or driver the answer is 1, which leaves ChooseSinglePassChannels no stage to
// merge a channel into.
int TextureStageCount(ZMRasterizerContext *iContext) {
    ZMRasterizerDriver *driver = iContext ? iContext->GetDriver() : nullptr;
    return driver ? int(driver->m_3DCaps.MaxNumberTextureStage) : 1;
}

} // namespace

// Materials take their stamps from the render manager's counter: none is
// newer than the counter, so a look that finds no change moves the mesh's
// stamp up to it and the next look while nothing changed reads no material.
inline BOOL ZMMesh::MaterialsModified() {
    const DWORD now = m_RenderManager ? m_RenderManager->GetChangeStamp() : 0;
    // Without a render manager there is no counter to trust, so the groups are scanned on each
    // call.
    if (m_RenderManager && now <= m_MaterialStamp)
        return FALSE;
    for (int g = 1; g < m_Groups.Size(); ++g)
        if (m_Groups[g]->m_Material && m_Groups[g]->m_Material->GetModificationStamp() > m_MaterialStamp)
            return TRUE;
    m_MaterialStamp = std::max(m_MaterialStamp, now);
    return FALSE;
}

void ZMMesh::PrepareMaterials(ZMRasterizerContext *iContext) {
    EnsureOptimized();
    // A format stamp of 0xFFFFFFFF forces the full path whatever the change stamp is.
    // MaterialsModified comes last because it may have to read the materials of the groups.
    if (iContext == m_LastContext && m_FormatStamp != 0xFFFFFFFF && m_FormatStamp >= m_ChangeStamp &&
        !MaterialsModified()) {
        // The choices stand, but a merged channel whose buffer flag was cleared since then gets it
        // back, and the refill count restarts.
        for (int i = 0; i < m_SinglePassChannels.Size(); ++i) {
            ZMMeshChannel *channel = Channel(m_SinglePassChannels[i]);
            if (channel && !(channel->Flags & YXCHANNEL_INBUFFER)) {
                channel->Flags |= YXCHANNEL_INBUFFER;
                m_FramesSinceRefill = 0;
            }
        }
        return;
    }
    m_LastContext = iContext;
    // Ties the choices below to the mesh's present state: a later, higher change stamp fails the
    // test above.
    m_FormatStamp = m_ChangeStamp;
    m_ChannelMode = 0;
    for (int g = 1; g < m_Groups.Size(); ++g) {
        ZMMaterialGroup &group = *m_Groups[g];
        group.m_Flags = 0;
        if (!group.m_Material)
            continue;
        m_MaterialStamp = std::max(m_MaterialStamp, group.m_Material->GetModificationStamp());
        if (HasEffect(group.m_Material))
            m_ChannelMode |= ZM_CHANNELMODE_EFFECT;
        if (group.m_Material->IsAlphaTransparent() && group.m_Material->GetFillMode() == YXFILL_SOLID &&
            group.m_Material->IsTwoSided())
            group.m_Flags |= ZM_GROUP_TWOPASS;
    }
    // Raised to the counter as well, so that the next MaterialsModified can return before its loop
    // if nothing moved.
    if (m_RenderManager)
        m_MaterialStamp = std::max(m_MaterialStamp, m_RenderManager->GetChangeStamp());
    // Ordering comes first because AddEffectChannels, at the end of the channel choice, reads the
    // effect of whichever group stands at index 1.
    OrderGroupsByTransparency();
    ChooseSinglePassChannels(iContext);
}

// Opaque groups draw before transparent ones, each kind in its own order;
// faces keep naming their group.
void ZMMesh::OrderGroupsByTransparency() {
    auto transparent = [](const ZMMaterialGroup *g) {
        return g->m_Material && g->m_Material->IsAlphaTransparent();
    };
    bool seenTransparent = false, needed = false;
    for (int g = 1; g < m_Groups.Size(); ++g) {
        if (transparent(m_Groups[g]))
            seenTransparent = true;
        else if (seenTransparent)
            needed = true;
    }
    if (!needed)
        return;
    XArray<ZMMaterialGroup *> ordered;
    XArray<WORD> newIndex(m_Groups.Size());
    newIndex.Resize(m_Groups.Size());
    // Group 0 stays at index 0 and takes no part in the ordering.
    ordered.PushBack(m_Groups[0]);
    newIndex[0] = 0;
    // Two passes keep the order within each kind. If groups 1 and 3 are transparent and 2 is
    // opaque, the new order is 0, 2, 1, 3 and newIndex is 0, 2, 1, 3.
    for (int pass = 0; pass < 2; ++pass)
        for (int g = 1; g < m_Groups.Size(); ++g)
            if (transparent(m_Groups[g]) == (pass == 1)) {
                newIndex[g] = WORD(ordered.Size());
                ordered.PushBack(m_Groups[g]);
            }
    m_Groups = ordered;
    // Faces hold group indices, so they are mapped to the new places or they would change
    // material.
    for (int f = 0; f < m_Faces.Size(); ++f)
        m_Faces[f].MaterialGroup = newIndex[m_Faces[f].MaterialGroup];
}

BOOL ZMMesh::NeedsOwnPass(const ZMMeshChannel &iChannel, int iStage, int iLastStage) {
    ZMMaterial *material = iChannel.Material;
    // The caller has already checked that the material is not null. With the link setting on, a
    // transparent mesh alone does not force a separate pass.
    BOOL linked = m_RenderManager && m_RenderManager->GetSettings().LinkLightMapTransparency;
    if (iStage >= iLastStage || (m_ChannelMode & ZM_CHANNELMODE_EFFECT) || iChannel.FaceIndices ||
        (IsTransparent() && !linked) || !material->GetTexture(0) || HasEffect(material))
        return TRUE;
    if (IsModulating(iChannel))
        return FALSE;
    // False where the source factor is ZERO and the destination factor is neither SRCCOLOR nor
    // INVSRCCOLOR.
    bool blends = iChannel.SourceBlend != YXBLEND_ZERO || iChannel.DestBlend == YXBLEND_SRCCOLOR ||
                  iChannel.DestBlend == YXBLEND_INVSRCCOLOR;
    if (!blends || (m_Flags & YXMESH_PRELITMODE) || (iChannel.Flags & YXCHANNEL_NOTLIT))
        return FALSE;
    YXTEXTURE_BLENDMODE mode = material->GetTextureBlendMode();
    return mode != YXTEXTUREBLEND_DECAL && mode != YXTEXTUREBLEND_DECALALPHA && mode != YXTEXTUREBLEND_COPY;
}

void ZMMesh::ChooseSinglePassChannels(ZMRasterizerContext *iContext) {
    int stages = TextureStageCount(iContext);
    // Channels go to stage + 1, so stage 0 is left out. Four stages give a last stage of 3 and
    // room for three channels, at stages 1 to 3.
    int lastStage = stages < 2 ? 0 : stages - 1, stage = 0, lastOwn = -1;
    bool prelit = (m_Flags & YXMESH_PRELITMODE) != 0;
    m_SinglePassChannels.Resize(0);
    for (int i = 0; i < m_Channels.Size(); ++i) {
        ZMMeshChannel &channel = m_Channels[i];
        // Drops the results of the previous choice, so that a channel that no longer merges does
        // not keep its old flags.
        channel.Flags &= ~(YXCHANNEL_MONO | YXCHANNEL_LAST | YXCHANNEL_ALPHABLEND);
        if (channel.SourceBlend == YXBLEND_SRCALPHA && channel.DestBlend == YXBLEND_INVSRCALPHA)
            channel.Flags |= YXCHANNEL_ALPHABLEND;
        if (IsModulating(channel))
            channel.Flags |= YXCHANNEL_NOTLIT;
        channel.VertexFormat = (channel.Flags & YXCHANNEL_NOTLIT) ? kChannelFormatUnlit
                               : prelit                           ? kChannelFormatPrelit
                                                                  : kChannelFormatLit;
        if (HasEffect(channel.Material))
            channel.VertexFormat |= kFormatNormal;
        if (!channel.Material || !(channel.Flags & YXCHANNEL_ACTIVE))
            continue;
        BOOL ownPass = NeedsOwnPass(channel, stage, lastStage);
        // The blend pair is packed with the source in the high digit: factors 2 and 5 give 0x25.
        // If the rasterizer refuses the preset, the channel falls through to its own pass.
        if (!ownPass && iContext &&
            iContext->SetTextureStageState(stage + 1, YXTSS_COMBINEPRESET,
                                           DWORD(channel.SourceBlend) << 4 | DWORD(channel.DestBlend))) {
            channel.Flags |= YXCHANNEL_MONO;
            if (!(channel.Flags & YXCHANNEL_INBUFFER)) {
                channel.Flags |= YXCHANNEL_INBUFFER;
                m_FramesSinceRefill = 0;
            }
            // Read before the channel is appended, so the first merged channel gets coordinate set
            // 1 and the next one set 2.
            iContext->SetTextureStageState(stage + 1, YXTSS_TEXCOORDINDEX,
                                           DWORD(m_SinglePassChannels.Size() + 1));
            ++stage;
            m_SinglePassChannels.PushBack(i);
        } else {
            m_ChannelMode |= ZM_CHANNELMODE_OWNPASS;
            // Uses up the remaining stages, so later channels also need their own pass. Otherwise
            // one of them could be drawn in the first pass, ahead of this channel.
            stage = lastStage;
            lastOwn = i;
        }
    }
    if (lastOwn >= 0)
        m_Channels[lastOwn].Flags |= YXCHANNEL_LAST;
    AddEffectChannels();
}

// A material effect of two or three textures draws the first channels as its
// extra textures, whatever the rules above chose.
void ZMMesh::AddEffectChannels() {
    if (!(m_ChannelMode & ZM_CHANNELMODE_EFFECT) || m_Groups.Size() < 2 || !m_Groups[1]->m_Material)
        return;
    YX_EFFECT effect = m_Groups[1]->m_Material->GetEffect();
    // Three textures with a single channel add nothing rather than one of the two.
    int count = effect == YXEFFECT_2TEXTURES                             ? 1
                : effect == YXEFFECT_3TEXTURES && m_Channels.Size() >= 2 ? 2
                                                                         : 0;
    // A channel merged above is already in the list and must not appear twice.
    for (int i = 0; i < count && i < m_Channels.Size(); ++i)
        m_SinglePassChannels.AddIfNotHere(i);
}
