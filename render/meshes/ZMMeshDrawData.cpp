// What one draw of a mesh sends: the vertex data flags, the format code and
// vertex size they give, and the strided arrays over the mesh's own data.

#include "rasterizers/common/YxVertexFormat.h"
#include "render/meshes/ZMMesh.h"

namespace {

constexpr int kVertexStride = int(sizeof(ZMMeshVertex));
constexpr int kColorStride = int(sizeof(ZMMeshColor));
constexpr int kBlendStride = int(sizeof(ZMMeshBlendData));
// The format's size code of a typed channel's element, by channel type.
constexpr DWORD kSizeCodes[] = {YXTEXCOORD_2FLOATS, YXTEXCOORD_1FLOAT, YXTEXCOORD_2FLOATS, YXTEXCOORD_3FLOATS,
                                YXTEXCOORD_4FLOATS};

} // namespace

inline DWORD ZMMesh::DrawDataFlags() const {
    // Each single-pass channel shifts the texture coordinate flag one place: no channels give
    // YXVD_TEXCOORDS1, two give YXVD_TEXCOORDS1 << 2, which leaves room for the mesh's own
    // coordinates.
    DWORD flags = (YXVD_TEXCOORDS1 << m_SinglePassChannels.Size()) | YXVD_POSITIONS;
    // Three weights shift YXVD_WEIGHTS1 by two. The test also keeps a count of zero from shifting
    // by -1.
    if (m_BlendWeightCount > 0)
        flags |= (YXVD_WEIGHTS1 << (m_BlendWeightCount - 1)) | YXVD_MATRIXINDICES;
    if (m_Flags & YXMESH_GENTANSPACE)
        flags |= YXVD_TANGENTSPACE;
    if (m_Flags & YXMESH_USECOLORANDNORMAL)
        flags |= YXVD_NORMALS | YXVD_COLORS;
    else if (m_Flags & YXMESH_PRELITMODE)
        flags |= YXVD_COLORS | YXVD_SPECULARCOLORS;
    else
        flags |= YXVD_NORMALS;
    return flags;
}

// Settles the format and vertex size first, then points the strided arrays at the mesh's own
// storage without copying it. The pointers go stale when an array is reallocated, so the addresses
// and sizes are compared on each call.
void ZMMesh::BuildDrawData(DWORD iClipFlag) {
    const DWORD flags = DrawDataFlags() | iClipFlag;
    // The format and the size follow from the flags and the channel types
    // alone: a draw like the last one reuses them.
    if (flags != m_FormatFlags) {
        m_FormatFlags = flags;
        m_FlagsFormat = ZMGetVertexFormat(flags, nullptr);
    }
    // The channel sizes go into a local copy, so m_FlagsFormat still matches m_FormatFlags when a
    // channel changes its type.
    DWORD format = m_FlagsFormat;
    // Set 0 holds the mesh's own coordinates. With tangent space, sets 1 and 2 carry tangents and
    // binormals, so the channels start at 3.
    const int firstChannelSet = (m_Flags & YXMESH_GENTANSPACE) ? 3 : 1;
    for (int i = 0; i < m_SinglePassChannels.Size(); ++i)
        if (const ZMMeshChannel *channel = GetChannel(m_SinglePassChannels[i]))
            if (channel->Type != CHANNELTYPE_MATERIAL)
                format |= YxTexCoordSize(kSizeCodes[channel->Type], firstChannelSet + i);
    if (format != m_VertexFormat) {
        m_VertexFormat = format;
        m_VertexSize = YxGetVertexSize(format);
    }
    // The clip flag is left out because it changes no array: a draw that differs only in clipping
    // still matches and just gets its flags rewritten.
    const DrawDataSource source{flags & ~YXVD_CLIP, m_Vertices.Begin(),  m_Vertices.Size(), m_Colors.Begin(),
                                m_Colors.Size(),    m_BlendData.Begin(), m_BlendData.Size()};
    // Level of detail, channel data and tangents can change without showing in the source, so
    // draws that use them are rebuilt each time.
    const bool keepable =
        !m_Progressive && m_SinglePassChannels.Size() == 0 && !(m_Flags & YXMESH_GENTANSPACE);
    if (keepable && source == m_DrawDataSource) {
        m_DrawData.Flags = flags;
        return;
    }
    // A draw that can't be kept overwrites m_DrawData, so the source remembered from an earlier
    // draw must go as well.
    m_DrawDataSource = keepable ? source : DrawDataSource();

    YxPrimitiveData &data = m_DrawData;
    data.Clear();
    data.Flags = flags;
    data.VertexCount = m_Vertices.Size();
    if (m_Progressive && m_Progressive->VerticesUsed < data.VertexCount)
        data.VertexCount = m_Progressive->VerticesUsed;
    if (m_Vertices.Size() == 0)
        return;
    // Morph vertices stand in for the mesh's own only when there is one for each mesh vertex.
    const BOOL morphing = m_Progressive && m_Progressive->GeoMorphEnabled &&
                          m_Progressive->MorphVertices.Size() == m_Vertices.Size();
    ZMMeshVertex &vertex = morphing ? m_Progressive->MorphVertices[0] : m_Vertices[0];
    data.Positions = YxStridedData(vertex.Pos, kVertexStride);
    data.Normals = YxStridedData(vertex.Normal, kVertexStride);
    data.TexCoords[0] = YxStridedData(&vertex.u, kVertexStride);
    if (m_Colors.Size() > 0) {
        data.Colors = YxStridedData(&m_Colors[0].Diffuse, kColorStride);
        data.SpecularColors = YxStridedData(&m_Colors[0].Specular, kColorStride);
    }
    if ((m_Flags & YXMESH_GENTANSPACE) && m_Tangents.Size() > 0 && m_Binormals.Size() > 0) {
        data.TexCoords[1] = YxStridedData(&m_Tangents[0], int(sizeof(YxVector)));
        data.TexCoords[2] = YxStridedData(&m_Binormals[0], int(sizeof(YxVector)));
    }
    if (m_BlendData.Size() > 0) {
        if (m_BlendWeightCount > 0)
            data.Weights = YxStridedData(m_BlendData[0].Weights, kBlendStride);
        // The indices take the place of the last weight.
        const int slot = m_BlendWeightCount > 0 ? m_BlendWeightCount - 1 : 0;
        // With three weights the slot is 2, so the indices are read 8 bytes into each blend entry;
        // with none they are read from its start.
        data.MatIndices = YxStridedData(reinterpret_cast<DWORD *>(&m_BlendData[0]) + slot, kBlendStride);
    }
    for (int i = 0; i < m_SinglePassChannels.Size() && firstChannelSet + i < YX_MAXTEXCOORDSETS; ++i) {
        const ZMMeshChannel *channel = GetChannel(m_SinglePassChannels[i]);
        if (!channel)
            continue;
        // A channel without data of its own, or flagged YXCHANNEL_SAMEUV, reads the coordinates of
        // set 0, with the stride of the vertices.
        data.TexCoords[firstChannelSet + i] =
            channel->Data && !(channel->Flags & YXCHANNEL_SAMEUV)
                ? YxStridedData(channel->Data, ZMChannelElementSize(channel->Type))
                : YxStridedData(&vertex.u, kVertexStride);
    }
}
