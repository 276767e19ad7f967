#pragma once
// The lightmap generator: for receiving 3D objects, occluders and lights,
// one texture per group of nearly coplanar faces of each receiver holding
// the light that reaches each texel, shadowed or tinted by the occluders;
// then the packing of an object's textures into one, the static "LM"
// objects, the drawing over the receivers and the saved results.

#include "engine/persistence/ZMIdentifiers.h"
#include "foundation/containers/XArray.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/math/YxColor.h"
#include "foundation/math/YxMatrix.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZMContext;
class ZMGroup;
class ZMMesh;
class ZMObject;
class ZMRenderContext;
class ZMRenderObject;
class ZMStateChunk;
class ZMTexture;
class ZM3dEntity;
class ZMLightmapFaceGraph;
struct ZMLightmapFaceGroup;
struct YxIntersectionDesc;

// Saved as eight little-endian 32-bit words.
struct ZMLightmapVertex {
    float x = 0, y = 0, z = 0;
    uint32_t colour = 0xFFFFFFFF;
    uint32_t specular = 0;
    float u = 0, v = 0;
    int32_t sourceVertex = 0;
};
static_assert(sizeof(ZMLightmapVertex) == 32, "a lightmap vertex is saved as eight words");

struct ZMLightmapPatch {
    ZMTexture *texture = nullptr;
    std::vector<ZMLightmapVertex> vertices;
    std::vector<uint16_t> indices;
    // Mesh face of each patch face; not saved.
    std::vector<uint16_t> faceNumbers;
};

struct ZMLightmapObject {
    ZM_ID object = 0;
    std::vector<std::unique_ptr<ZMLightmapPatch>> patches;
};

// The saved results start with it.
constexpr uint32_t ZM_LIGHTMAP_CHUNK_IDENTIFIER = 0x44D1FC;
// Largest texture side a group may ask for.
constexpr int ZM_LIGHTMAP_MAXSIDE = 2048;
// The static copies index their vertices with 16-bit sums.
constexpr int ZM_LIGHTMAP_MAXSTATICVERTICES = 65535;

class ZMLightmapGenerator {
public:
    explicit ZMLightmapGenerator(ZMContext *iContext);
    ZMLightmapGenerator(const ZMLightmapGenerator &) = delete;
    ZMLightmapGenerator &operator=(const ZMLightmapGenerator &) = delete;
    // Destroys the textures it still owns.
    ~ZMLightmapGenerator();

    // Members first..first+count-1 of the group (negative count: all), or
    // without a group the context's objects of class exactly 3D object.
    void SetReceivers(ZMGroup *iGroup, int iFirst, int iCount);
    void SetOccluders(ZMGroup *iGroup);
    // The group's lights, or every light then every target light.
    void SetLights(ZMGroup *iGroup);
    void Compute(float iResolution, float iThresholdCosine, int iSupersampling, int iBlurPasses);
    void BuildStaticObjects(ZMContext *iContext);
    void Clear(BOOL iDestroyTextures);
    void AttachDrawing();
    void DetachDrawing();
    void SaveResults(ZMStateChunk *iChunk);
    // Any count beyond what the chunk holds, or an index beyond its patch's
    // vertices, leaves the results empty.
    void LoadResults(ZMStateChunk *iChunk);
    void SetTexturesPrivate(BOOL iOn);
    void PackObjectTextures(ZMLightmapObject &ioEntry);

    const std::vector<std::unique_ptr<ZMLightmapObject>> &GetResults() const { return m_Results; }
    // The drawing callback drops entries whose object is gone.
    void DrawResults(ZMRenderContext *iRenderContext, ZMRenderObject *iObject);

    // Written by "Lightmap" before each frame's drawing.
    int m_ShowPolygons = 0;
    uint32_t m_Opacity = 0xFFFFFFFF;

private:
    friend struct ZMLightmapGroupScope;
    void ComputeObject(ZM3dEntity *iReceiver, float iResolution, float iThresholdCosine);
    void ComputeGroup(ZMLightmapObject &ioEntry, const ZMLightmapFaceGroup &iGroup, int iIndex,
                      float iResolution);
    void ChooseAxes(const YxVector &iScaled);
    void LightTexture(ZMLightmapPatch &ioPatch, int iWidth, int iHeight);
    void BuildRectangle(const ZMLightmapFaceGroup &iGroup);
    void SelectLights(const ZMLightmapFaceGroup &iGroup);
    void SelectOccluders();
    void ComputeFlatTexels(uint32_t *ioPixels, int iWidth, int iHeight);
    void ComputeSmoothTexels(uint32_t *ioPixels, int iWidth, int iHeight);
    uint32_t Texel(const YxColor &iSum) const;
    static void ExtrapolateBorder(ZMTexture *ioTexture);
    void LightPoint(YxColor &ioSum, const YxVector &iPoint, const YxVector &iNormal);
    BOOL TraceToLight(ZM3dEntity *iReceiver, const YxVector &iFrom, const YxVector &iTo,
                      YxColor &oTransmission);
    BOOL GetTransmission(ZM3dEntity *iOccluder, const YxIntersectionDesc &iHit, YxColor &ioTransmission);
    BOOL IsGroupFace(int iFace) const;
    void DestroyTexture(ZMTexture *iTexture, ZMDWORD iFlags);
    void AddToComposition(ZMObject *iObject);
    void BuildStaticObject(ZMContext *iContext, const ZMLightmapObject &iEntry, ZM3dEntity *iSource);
    void DrawEntry(ZMRenderContext *iRenderContext, ZMLightmapObject &ioEntry);
    BOOL ReadResults(ZMStateChunk *iChunk);

    ZMContext *m_Context;
    std::vector<std::unique_ptr<ZMLightmapObject>> m_Results;
    XObjectPointerArray m_Receivers;
    XObjectPointerArray m_Occluders;
    // What one affecting light gives every sample of the group, read once per group.
    struct LightSample {
        int type;
        YxVector position;
        YxVector direction;
        YxColor colour;
        float constant, linear, quadratic, range;
        float cosFallOff, cosHotSpot, shape;
    };
    // One list per affecting light, grown with the affecting lights.
    std::vector<std::vector<ZM3dEntity *>> m_LightOccluders;
    std::vector<LightSample> m_LightSamples;
    XObjectPointerArray m_Lights;
    XObjectPointerArray m_AffectingLights;
    int m_CurrentLight = 0;
    int m_TestedBoxes = 0;
    int m_BoxHits = 0;
    ZMLightmapFaceGraph *m_FaceGraph = nullptr;
    const ZMLightmapFaceGroup *m_Group = nullptr;
    int m_CurrentGroup = 0;
    int m_MajorAxis = 0;
    int m_MinorAxis = 1;
    YxVector m_BoxCorners[4];
    YxVector m_PlaneCorners[4];
    YxVector m_RectangleNormal;
    ZM3dEntity *m_CurrentObject = nullptr;
    ZMMesh *m_CurrentMesh = nullptr;
    YxColor m_Ambient;
    int m_Supersampling = 1;
    float m_SampleStep = 1.0f;
    YxPlane m_GroupPlane;
    YxVector m_Scale;
    int m_BlurPasses = 0;
    // The C runtime's sequence from seed 1, private so that other users of rand keep theirs.
    uint32_t m_ColourSeed = 1;
};

// The post-render callback of AttachDrawing; the argument is the generator.
void ZMLightmapPostRender(ZMRenderContext *iRenderContext, ZMRenderObject *iObject, void *iGenerator);
// The 3 x 3 kernel (column-major: kernel[3c + r]) over every texel but the
// outer ring, divided by the scale (0: the kernel sum, itself 1 when 0).
void ZMLightmapBlur(ZMTexture *ioTexture, const int iKernel[9], int iScale);
