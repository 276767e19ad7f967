// "Render Curve": the target curve drawn after itself from the points of
// its line mesh, as a ribbon, a cross of two ribbons, a tube, a ribbon of
// constant screen width or its plain line, rebuilt at every drawing.
// Coincident points or a tangent along "Up" give no direction: the previous
// point's vector is kept, so that no NaN reaches the draw.

#include "blocks/visuals/Effects_internal.h"
#include "blocks/visuals/VisualsLibrary.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "foundation/containers/YxStrided.h"
#include "foundation/math/YxMatrix.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerDriver.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMVertexBuffer.h"
#include "render/entities/ZMCurve.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace Visuals {
namespace {

// Values are indices into the lists of CreateRenderCurvePrototype and must follow their order.
// Mode is compared with the integer stored in the "Render Mode" setting, so its order matters as
// well.
enum Input { kOn, kOff };
enum Output { kExitOn, kExitOff };
enum Parameter { kMaterial, kSize, kTextureScale, kTextureOffset, kUp, kTubeLighting, kTubeTesselation };
enum Local { kRenderMode };
enum Mode { kPlane, kCross, kTube, k2D, kLine };

// The driver stores vertex colours with red in the low byte.
constexpr DWORD kRedLowCapability = 0x4000;
constexpr DWORD kRibbonFlags = YXVD_POSITIONS | YXVD_CLIP | YXVD_COLORS | YXVD_TEXCOORDS1;
// A lit tube carries normals in place of colours, so its Colors pointer may be null; Write and
// WriteRing test both pointers for that reason.
constexpr DWORD kLitTubeFlags =
    ZM_VERTEXDATA_DYNAMIC | YXVD_POSITIONS | YXVD_NORMALS | YXVD_CLIP | YXVD_TEXCOORDS1;
constexpr DWORD kTubeFlags = ZM_VERTEXDATA_DYNAMIC | kRibbonFlags;
// The most vertices 16-bit indices reach.
constexpr int kMaxIndexedVertices = 65535;

// Inputs of one drawing. What size means depends on the mode: half the width of the plane ribbon
// (x), half the widths of the two cross ribbons (x along up, y along side), the tube's radii (x
// along side, y along up), or a width relative to the view in 2D (x). ReadSettings leaves colour
// at 0 and the callback fills it in, since it depends on the mode.
struct CurveSettings {
    DWORD colour;
    Yx2DVector size;
    Yx2DVector textureScale;
    float textureOffset;
    YxVector up;
    BOOL lighting;
    int tesselation;
};

// The unit vector, or the fallback when it has no direction.
YxVector UnitOr(const YxVector &iVector, const YxVector &iFallback) {
    const float length = Magnitude(iVector);
    // Written as a negated comparison so that a NaN length also takes the fallback; an infinite
    // one is caught by the second test. The fallback is returned as given, without being
    // normalized.
    if (!(length > 1e-12f) || !std::isfinite(length))
        return iFallback;
    return iVector * (1.0f / length);
}

// The points of the curve's line mesh in its space, and the tangent at each.
struct CurvePath {
    std::vector<YxVector> points;
    std::vector<YxVector> tangents;
    int Count() const { return int(points.size()); }
};

// Each tangent points from the previous point to this one, and iStart stands in for the point
// before the first. A repeated point keeps the last tangent: from start (-1,0,0), the points
// (0,0,0), (0,0,0), (0,2,0) give (1,0,0), (1,0,0), (0,1,0). Direction (0,0,1) serves if the first
// step has none.
void FillTangents(CurvePath &ioPath, const YxVector &iStart) {
    YxVector previous = iStart;
    YxVector tangent(0, 0, 1);
    ioPath.tangents.resize(ioPath.points.size());
    for (size_t i = 0; i < ioPath.points.size(); ++i) {
        tangent = UnitOr(ioPath.points[i] - previous, tangent);
        ioPath.tangents[i] = tangent;
        previous = ioPath.points[i];
    }
}

// Creates the line mesh on first use; callers still have to test the result for null.
ZMMesh *LineMesh(ZMCurve *iCurve) {
    if (!iCurve->GetCurrentMesh())
        iCurve->CreateLineMesh();
    return iCurve->GetCurrentMesh();
}

// False for a curve without a line mesh or with fewer than 2 points.
bool ReadPath(ZMCurve *iCurve, CurvePath &oPath) {
    ZMMesh *mesh = LineMesh(iCurve);
    ZMDWORD stride = 0;
    const auto *positions = mesh ? static_cast<const BYTE *>(mesh->GetPositionsPtr(&stride)) : nullptr;
    const int count = mesh ? mesh->GetVertexCount() : 0;
    // Two points are the least the renderers can take: TextureU divides by the count minus one,
    // and the 2D mode reads points[1].
    if (!positions || count < 2)
        return false;
    oPath.points.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        oPath.points[size_t(i)] = *reinterpret_cast<const YxVector *>(positions + size_t(i) * stride);
    YxVector start, next;
    iCurve->GetLocalPos(0, &start);
    iCurve->GetLocalPos(0.01f, &next);
    // The first point has no predecessor, so one is made up a unit behind the curve's start,
    // against the direction between positions 0 and 0.01 along it. The first tangent then follows
    // the curve itself.
    FillTangents(oPath, start - UnitOr(next - start, YxVector(0, 0, 1)));
    return true;
}

// Spreads the texture by point index, not by distance, so it stretches where points lie far apart.
// Index 2 of 5 points with scale 3 and offset 0.25 gives 2 / 4 * 3 + 0.25 = 1.75. Needs a count of
// at least 2.
float TextureU(const CurveSettings &iSettings, int iIndex, int iCount) {
    return float(iIndex) / float(iCount - 1) * iSettings.textureScale.x + iSettings.textureOffset;
}

void Write(YxPrimitiveData *ioData, int iVertex, const YxVector &iPosition, float iU, float iV,
           DWORD iColour) {
    YxStridedWrite(ioData->Positions.Ptr, ioData->Positions.Stride, iVertex, iPosition);
    YxStridedWrite(ioData->TexCoords[0].Ptr, ioData->TexCoords[0].Stride, iVertex, Yx2DVector(iU, iV));
    if (ioData->Colors.Ptr)
        YxStridedWrite(ioData->Colors.Ptr, ioData->Colors.Stride, iVertex, iColour);
}

// The side and the up vector a point's frame takes from an up direction;
// both keep the previous ones when the tangent runs along it.
struct Frame {
    YxVector side{1, 0, 0};
    YxVector up{0, 1, 0};
};
// Up does not have to be perpendicular to the tangent: the side is taken first, then a new up from
// tangent and side. Up (0,1,0) with tangent (0,0,1) gives side (1,0,0) and up (0,1,0) again. The
// previous frame is used just where a cross product vanishes.
Frame FrameAt(const YxVector &iUp, const YxVector &iTangent, const Frame &iPrevious) {
    Frame frame;
    frame.side = UnitOr(CrossProduct(iUp, iTangent), iPrevious.side);
    frame.up = UnitOr(CrossProduct(iTangent, frame.side), iPrevious.up);
    return frame;
}

} // namespace

void ZMCurveRenderPlane(ZM2_3D::ZMRenderContext *iRender, const CurvePath &iPath,
                        const CurveSettings &iSettings) {
    const int n = iPath.Count();
    YxPrimitiveData *data = iRender->GetDrawPrimitiveStructure(kRibbonFlags, 2 * n);
    if (!data)
        return;
    Frame frame;
    // The "Up" input seeds the first point; after that each point takes its up from the one
    // before, so the ribbon turns gradually along the curve. The other modes go back to "Up" at
    // each point.
    frame.up = iSettings.up;
    for (int i = 0; i < n; ++i) {
        frame = FrameAt(frame.up, iPath.tangents[size_t(i)], frame);
        const YxVector side = frame.side * iSettings.size.x;
        const float u = TextureU(iSettings, i, n);
        Write(data, 2 * i, iPath.points[size_t(i)] - side, u, 0, iSettings.colour);
        Write(data, 2 * i + 1, iPath.points[size_t(i)] + side, u, iSettings.textureScale.y, iSettings.colour);
    }
    // No indices: the vertices already lie in strip order.
    iRender->DrawPrimitive(YXPRIMITIVE_TRIANGLESTRIP, nullptr, 0, data);
}

void ZMCurveRenderCross(ZM2_3D::ZMRenderContext *iRender, const CurvePath &iPath,
                        const CurveSettings &iSettings) {
    const int n = iPath.Count();
    // Room for two ribbons in one request: slots 0 to 2n - 1 hold the first, complete with colours
    // and texture coordinates, and slots 2n to 4n - 1 hold just the positions of the second.
    YxPrimitiveData *data = iRender->GetDrawPrimitiveStructure(kRibbonFlags, 4 * n);
    if (!data)
        return;
    Frame frame;
    for (int i = 0; i < n; ++i) {
        frame = FrameAt(iSettings.up, iPath.tangents[size_t(i)], frame);
        const YxVector &p = iPath.points[size_t(i)];
        const float u = TextureU(iSettings, i, n);
        Write(data, 2 * i, p + frame.up * iSettings.size.x, u, 0, iSettings.colour);
        Write(data, 2 * i + 1, p - frame.up * iSettings.size.x, u, iSettings.textureScale.y,
              iSettings.colour);
        YxStridedWrite(data->Positions.Ptr, data->Positions.Stride, 2 * n + 2 * i,
                       p + frame.side * iSettings.size.y);
        YxStridedWrite(data->Positions.Ptr, data->Positions.Stride, 2 * n + 2 * i + 1,
                       p - frame.side * iSettings.size.y);
    }
    // The request was for 4n vertices, but each draw must cover one ribbon. This has to be set
    // before the structure is copied below, so that the second draw gets the same count.
    data->VertexCount = 2 * n;
    iRender->DrawPrimitive(YXPRIMITIVE_TRIANGLESTRIP, nullptr, 0, data);
    YxPrimitiveData second = *data;
    // Only the position pointer moves. With 10 points it goes to slot 20, while colours and
    // texture coordinates still start at slot 0, so both ribbons share them.
    second.Positions.Ptr = static_cast<BYTE *>(data->Positions.Ptr) + size_t(2 * n) * data->Positions.Stride;
    iRender->DrawPrimitive(YXPRIMITIVE_TRIANGLESTRIP, nullptr, 0, &second);
}

namespace {

// The tube's vertices of one ring over points [iFirst, iFirst + iCount), from slot iSlot on.
void WriteRing(YxPrimitiveData *ioData, int iSlot, const CurvePath &iPath, const CurveSettings &iSettings,
               int iRing, int iFirst, int iCount) {
    const int n = iPath.Count();
    const float angle = float(iRing) * 2.0f * std::numbers::pi_v<float> / float(iSettings.tesselation);
    const float v = angle * iSettings.textureScale.y / (2.0f * std::numbers::pi_v<float>);
    const float c = std::cos(angle), s = std::sin(angle);
    Frame frame;
    for (int i = iFirst; i < iFirst + iCount; ++i) {
        // The frame depends on "Up" and the point's tangent, not on the ring, so rings computed
        // separately agree at each point and the tube closes.
        frame = FrameAt(iSettings.up, iPath.tangents[size_t(i)], frame);
        const YxVector offset = frame.side * (c * iSettings.size.x) + frame.up * (s * iSettings.size.y);
        const int slot = iSlot + i - iFirst;
        Write(ioData, slot, iPath.points[size_t(i)] + offset, TextureU(iSettings, i, n), v, iSettings.colour);
        // The normal points straight out from the curve. If both sizes are 0 the offset has no
        // direction and the side vector is used.
        if (ioData->Normals.Ptr)
            YxStridedWrite(ioData->Normals.Ptr, ioData->Normals.Stride, slot, UnitOr(offset, frame.side));
    }
}

DWORD TubeFlags(const CurveSettings &iSettings) {
    return iSettings.lighting ? kLitTubeFlags : kTubeFlags;
}

// Every ring in one vertex array, one strip snaking over the rings.
void DrawWholeTube(ZM2_3D::ZMRenderContext *iRender, const CurvePath &iPath, const CurveSettings &iSettings) {
    const int n = iPath.Count(), t = iSettings.tesselation;
    YxPrimitiveData *data = iRender->GetDrawPrimitiveStructure(TubeFlags(iSettings), t * n);
    WORD *indices = data ? iRender->GetDrawPrimitiveIndices(2 * t * n) : nullptr;
    if (!indices)
        return;
    for (int k = 0; k < t; ++k)
        WriteRing(data, k * n, iPath, iSettings, k, 0, n);
    WORD *index = indices;
    for (int k = 0; k < t; ++k) {
        // The last ring joins up with ring 0, which closes the tube.
        const int next = (k + 1) % t;
        for (int step = 0; step < n; ++step) {
            // Odd rings run backwards, so each begins where the one before ended and the strip
            // never jumps across the tube. With 3 rings of 2 points the indices are 0 2 1 3, 3 5 2
            // 4, 4 0 5 1; the repeated 3 and 4 give triangles without area that draw nothing.
            const int j = k % 2 == 0 ? step : n - 1 - step;
            *index++ = WORD(k * n + j);
            *index++ = WORD(next * n + j);
        }
    }
    iRender->DrawPrimitive(YXPRIMITIVE_TRIANGLESTRIP, indices, 2 * t * n, data);
}

// Too many vertices for 16-bit indices: each pair of rings, over runs of
// points that share their end point, as a strip of its own.
void DrawTubeInBatches(ZM2_3D::ZMRenderContext *iRender, const CurvePath &iPath,
                       const CurveSettings &iSettings) {
    const int n = iPath.Count(), t = iSettings.tesselation;
    // Two rings of 32767 points make 65534 vertices, which still fits 16-bit indices.
    constexpr int kRun = kMaxIndexedVertices / 2;
    for (int k = 0; k < t; ++k)
        for (int first = 0; first < n - 1; first += kRun - 1) {
            const int count = std::min(kRun, n - first);
            YxPrimitiveData *data = iRender->GetDrawPrimitiveStructure(TubeFlags(iSettings), 2 * count);
            WORD *indices = data ? iRender->GetDrawPrimitiveIndices(2 * count) : nullptr;
            if (!indices)
                return;
            WriteRing(data, 0, iPath, iSettings, k, first, count);
            WriteRing(data, count, iPath, iSettings, (k + 1) % t, first, count);
            for (int j = 0; j < count; ++j) {
                // The second ring's vertices start at slot count, so pairing j with count + j
                // zigzags between the two rings.
                indices[2 * j] = WORD(j);
                indices[2 * j + 1] = WORD(count + j);
            }
            iRender->DrawPrimitive(YXPRIMITIVE_TRIANGLESTRIP, indices, 2 * count, data);
        }
}

} // namespace

void ZMCurveRenderTube(ZM2_3D::ZMRenderContext *iRender, const CurvePath &iPath,
                       const CurveSettings &iSettings) {
    // The single strip of DrawWholeTube reverses direction from ring to ring, which flips the
    // winding of its triangles; with culling on, every other side would disappear.
    iRender->SetState(YXRENDERSTATE_CULLMODE, YXCULL_NONE);
    if (iSettings.tesselation * iPath.Count() <= kMaxIndexedVertices)
        DrawWholeTube(iRender, iPath, iSettings);
    else
        DrawTubeInBatches(iRender, iPath, iSettings);
}

// Builds the ribbon in camera space, where widening it across the line of sight is a matter of x
// and y alone, then draws it with identity matrices so that the points are not transformed twice.
void ZMCurveRender2D(ZM2_3D::ZMRenderContext *iRender, const CurvePath &iPath,
                     const CurveSettings &iSettings) {
    iRender->SetState(YXRENDERSTATE_CULLMODE, YXCULL_NONE);
    const int n = iPath.Count();
    YxPrimitiveData *data = iRender->GetDrawPrimitiveStructure(kRibbonFlags, 2 * n);
    if (!data)
        return;
    YxRect view;
    iRender->GetViewRect(view);
    const float w = view.right - view.left, h = view.bottom - view.top;
    const YxMatrix world = iRender->GetWorldTransformationMatrix();
    const YxMatrix viewMatrix = iRender->GetViewTransformationMatrix();
    YxMatrix worldView;
    // World first, then view: one matrix takes the curve's local points to camera space.
    Yx3DMultiplyMatrix(worldView, viewMatrix, world);
    CurvePath camera;
    camera.points.resize(iPath.points.size());
    for (int i = 0; i < n; ++i)
        Yx3DMultiplyMatrixVector(&camera.points[size_t(i)], worldView, &iPath.points[size_t(i)]);
    // Tangents are computed again from the camera-space points, as the local ones of iPath do not
    // fit there. The predecessor of the first point is again placed one unit back.
    FillTangents(camera, camera.points[0] - UnitOr(camera.points[1] - camera.points[0], YxVector(0, 0, 1)));
    YxVector across(1, 0, 0);
    for (int i = 0; i < n; ++i) {
        const YxVector &q = camera.points[size_t(i)];
        const YxVector &tangent = camera.tangents[size_t(i)];
        // The tangent's x and y turned by a quarter. Where the curve runs straight along the view
        // axis both are 0, and the previous direction is kept, initially (1,0,0).
        across = UnitOr(YxVector(-tangent.y, tangent.x, 0), across);
        // Multiplying by depth cancels the perspective divide. With size 8 and a view 800 wide,
        // the x offset is 0.5 at depth 50 and 1.0 at depth 100, the same width on screen. Height
        // divides the y part, so the view's proportions are taken into account.
        const YxVector offset(across.x * iSettings.size.x * q.z / w, across.y * iSettings.size.x * q.z / h,
                              0);
        const float u = TextureU(iSettings, i, n);
        Write(data, 2 * i, q - offset, u, iSettings.textureScale.y, iSettings.colour);
        Write(data, 2 * i + 1, q + offset, u, 0, iSettings.colour);
    }
    YxMatrix identity;
    identity.SetIdentity();
    iRender->SetWorldTransformationMatrix(identity);
    iRender->SetViewTransformationMatrix(identity);
    iRender->DrawPrimitive(YXPRIMITIVE_TRIANGLESTRIP, nullptr, 0, data);
    // Both matrices are put back after the draw, since what is rendered later depends on them.
    iRender->SetWorldTransformationMatrix(world);
    iRender->SetViewTransformationMatrix(viewMatrix);
}

// Uses the curve's line mesh directly instead of a CurvePath, and writes the colour into that
// mesh, where it stays.
void ZMCurveRenderLine(ZM2_3D::ZMRenderContext *iRender, ZMCurve *iCurve, DWORD iColour) {
    ZMMesh *mesh = LineMesh(iCurve);
    if (!mesh)
        return;
    // The first vertex stands for all of them, so the mesh is repainted when the colour changes
    // and not on each drawing.
    if (mesh->GetVertexCount() > 0 && mesh->GetVertexColor(0) != iColour)
        for (int i = 0; i < mesh->GetVertexCount(); ++i)
            mesh->SetVertexColor(i, iColour);
    mesh->Render(iRender, iCurve);
}

namespace {

// Tube vertices take their byte order from the driver's capability bit; with no rasterizer context
// or driver at hand the RGBA order is used. The other modes do not go through here.
DWORD TubeColour(ZM2_3D::ZMRenderContext *iRender, const YxColor &iColour) {
    ZMRasterizerContext *raster = iRender->GetRasterizerContext();
    ZMRasterizerDriver *driver = raster ? raster->GetDriver() : nullptr;
    const BOOL redLow = driver && (driver->m_3DCaps.RasterizerCaps & kRedLowCapability);
    return redLow ? iColour.GetABGR() : iColour.GetRGBA();
}

CurveSettings ReadSettings(ZMBehavior *iBlock) {
    CurveSettings settings{};
    settings.size = ReadInput(iBlock, kSize, Yx2DVector(1, 1));
    settings.textureScale = ReadInput(iBlock, kTextureScale, Yx2DVector(1, 1));
    settings.textureOffset = ReadInput(iBlock, kTextureOffset, 0.0f);
    settings.up = ReadInput(iBlock, kUp, YxVector(0, 1, 0));
    settings.lighting = ReadInput<BOOL>(iBlock, kTubeLighting, FALSE);
    // Fewer than three sides enclose no volume, and 0 would make WriteRing divide by zero.
    settings.tesselation = std::max(3, ReadInput(iBlock, kTubeTesselation, 3));
    return settings;
}

} // namespace

ZMObjectDeclaration *RenderCurveDeclaration() {
    return DeclareBlock({"Render Curve", ZMGUID(0x215c7794, 0x7ac40f5d),
                         "Renders the target curve with a material.", "Visuals/FX", ZMCID_CURVE,
                         CreateRenderCurvePrototype});
}

ZMERROR CreateRenderCurvePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Render Curve",
                          {"On", "Off"},
                          {"Exit On", "Exit Off"},
                          {{kInput, "Material", GUID_MATERIAL},
                           {kInput, "Size", GUID_2DVECTOR, "1.0,1.0"},
                           {kInput, "Texture Scale", GUID_2DVECTOR, "1,1"},
                           {kInput, "Texture Offset", GUID_FLOAT, "0"},
                           {kInput, "Up", GUID_VECTOR, "0,1,0"},
                           {kInput, "Tube Lighting", GUID_BOOL, "FALSE"},
                           {kInput, "Tube Tesselation", GUID_INT, "3"},
                           {kSetting, "Render Mode", ZM_CURVERENDERING_GUID, "Cross"}},
                          0x40000,
                          ZMRenderCurve},
                         oPrototype);
}

// Attaches the drawing callback anew on each run. "Exit On" and "Exit Off" fire whether or not the
// target is a curve.
int ZMRenderCurve(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (TakeInput(block, kOn))
        block->ActivateOutput(kExitOn);
    auto *curve = dynamic_cast<ZMCurve *>(block->GetTarget());
    if (TakeInput(block, kOff)) {
        block->ActivateOutput(kExitOff);
        if (curve)
            curve->DetachPostRenderCallBack(ZMRenderCurveCallback, IdArgument(block));
        return ZMBR_OK;
    }
    // Without a curve the block ends here instead of waiting for one, so it takes a new "On" to
    // start it again.
    if (!curve)
        return ZMBR_OK;
    curve->AttachPostRenderCallBack(ZMRenderCurveCallback, IdArgument(block), TRUE, TRUE);
    return ZMBR_ACTIVATENEXTFRAME;
}

// Draws right after the curve itself. The argument leads back to the block, and a null block means
// there are no settings to draw with. Material and colour are settled first, then the mode picks
// the renderer.
void ZMRenderCurveCallback(ZMRenderContext *iContext, ZMRenderObject *iObject, void *iArgument) {
    ZM2_3D::ZMRenderContext *render = EngineContext(iContext);
    auto *curve = dynamic_cast<ZMCurve *>(iObject);
    ZMBehavior *block = render && curve ? BlockOfArgument(render->GetContext(), iArgument) : nullptr;
    if (!block)
        return;
    // White is used when no material is connected; the current render states then stay as they
    // are.
    YxColor colour(1, 1, 1, 1);
    if (auto *material = dynamic_cast<ZMMaterial *>(block->GetInputParameterObject(kMaterial))) {
        material->SetAsCurrent(render, TRUE, 0);
        colour = material->GetDiffuse();
    }
    CurveSettings settings = ReadSettings(block);
    const int mode = ReadLocal(block, kRenderMode, int(kCross));
    // Set after ReadSettings, which returns a colour of 0.
    settings.colour = mode == kTube ? TubeColour(render, colour) : colour.GetRGBA();
    // The plain line needs no points or tangents, so it leaves before ReadPath and its minimum of
    // two points.
    if (mode == kLine) {
        ZMCurveRenderLine(render, curve, settings.colour);
        return;
    }
    CurvePath path;
    if (!ReadPath(curve, path))
        return;
    switch (mode) {
    case kPlane:
        ZMCurveRenderPlane(render, path, settings);
        break;
    case kCross:
        ZMCurveRenderCross(render, path, settings);
        break;
    case kTube:
        ZMCurveRenderTube(render, path, settings);
        break;
    case k2D:
        ZMCurveRender2D(render, path, settings);
        break;
    // A mode value outside the enum draws nothing.
    default:
        break;
    }
}

} // namespace Visuals
