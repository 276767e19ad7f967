/*
 * Implements the grid as a scaled entity whose cells are one local unit wide, so cell size and
 * height are set through the scale while the cell counts live in two members. Layers are separate
 * objects held by id, and an id that no longer names a layer reads as null. The display mesh is
 * derived data: showing, loading and remapping build it, hiding destroys it, and rendering
 * rebuilds it when a layer has changed. Copying runs through PrepareCopyDependencies, CopyFrom and
 * RemapDependencies, in that order.
 */
#include "render/entities/ZMGrid.h"

#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/core/ZMFileLink.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/core/ZMScene.h"
#include "engine/core/ZMUtilities.h"
#include "engine/persistence/ZMStateChunk.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderChunks.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZMGridManager.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>

namespace {

constexpr ZMDWORD kLayers = 1;
const char *const kOptionName = "Layers";
// Save writes the grid's data under this identifier and Load seeks it, so changing it would make
// Load skip the data in existing files.
constexpr DWORD kChunkGrid = 0x400000;
// The save flags that ask for a grid's data without a file.
constexpr ZMDWORD kSaveFlagsGrid = 0xFC00000;
constexpr float kDefaultHeightValidity = 10.0f;
constexpr float kDisplayOpacity = 0.5f;
// Layers, width, length, priority, orientation and the display mesh.
constexpr int kGridSize = 12 + 5 * 4;

ZMLayer *AsLayer(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_LAYER) ? static_cast<ZMLayer *>(iObject) : nullptr;
}

int ClampSize(int iSize) {
    // Zero and negative sizes become 1, which keeps the divisions in SetDimensions defined; 200
    // becomes 128.
    return std::clamp(iSize, 1, ZMGRID_MAXSIZE);
}

} // namespace

ZM_DEFINE_CLASS(ZMGrid, ZMCID_GRID, "Grid");

void ZMGrid::Register() {
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_LAYER);
    ZMClassRegisterDefaultDependencies(m_ClassID, kLayers, ZM_DEPENDENCIES_COPY);
}

const char *ZMGrid::GetDependencies(int iOption, int iMode) {
    return iOption == 0 && GetDependenciesCount(iMode) > 0 ? kOptionName : nullptr;
}

int ZMGrid::GetDependenciesCount(int iMode) {
    return iMode == ZM_DEPENDENCIES_COPY ? 1 : 0;
}

ZMGrid::ZMGrid(ZMContext *iContext, const char *iName) : ZM3dEntity(iContext, iName) {
    SetScale(1.0f, kDefaultHeightValidity, 1.0f, FALSE, TRUE);
    if (ZMAttributeManager *attributes = iContext ? iContext->GetAttributeManager() : nullptr) {
        const int type = attributes->GetAttributeTypeByName("Grid");
        if (type >= 0)
            SetAttribute(type);
    }
}

// Size and coordinates.

void ZMGrid::SetHeightValidity(float iHeight) {
    YxVector scale;
    GetScale(&scale, TRUE);
    scale.y = iHeight;
    SetScale(&scale, FALSE, TRUE);
}

float ZMGrid::GetHeightValidity() {
    YxVector scale;
    GetScale(&scale, TRUE);
    return scale.y;
}

void ZMGrid::SetDimensions(int iWidth, int iLength, float iSizeX, float iSizeY) {
    if (iWidth > ZMGRID_MAXSIZE && m_Context)
        m_Context->OutputToConsole("Grid width can not be larger than 128, clamping the value to 128", TRUE);
    if (iLength > ZMGRID_MAXSIZE && m_Context)
        m_Context->OutputToConsole("Grid height can not be larger than 128, clamping the value to 128", TRUE);
    // The clamped counts are stored before the scale is derived, so the requested total size is
    // kept even when a count is cut: 200 cells over 256 units become 128 cells of 2 units.
    m_Width = ClampSize(iWidth);
    m_Length = ClampSize(iLength);
    YxVector scale;
    GetScale(&scale, TRUE);
    scale.x = iSizeX / m_Width;
    scale.z = iSizeY / m_Length;
    SetScale(&scale, FALSE, TRUE);
    // Must come after the new counts are stored: a layer is given only the grid's id and takes its
    // size from the grid.
    for (int i = 0; i < m_Layers.Size(); ++i)
        if (ZMLayer *layer = GetLayerByIndex(i))
            layer->InitOwner(GetID());
}

float ZMGrid::Get2dCoordsFrom3dPos(const YxVector *iPosition, int *oX, int *oY) {
    YxVector local;
    InverseTransform(&local, iPosition);
    // The conversion truncates, so local X 3.7 is cell 3. The result is not limited to the grid: a
    // position outside can give an index beyond the width or length.
    if (oX)
        *oX = static_cast<int>(local.x);
    if (oY)
        *oY = static_cast<int>(local.z);
    return local.y;
}

void ZMGrid::Get3dPosFrom2dCoords(YxVector *oPosition, int iX, int iY) {
    // Half a cell is added to reach the middle: cell (3, 4) is local (3.5, 0, 4.5) before the
    // world transform.
    const YxVector centre(iX + 0.5f, 0.0f, iY + 0.5f);
    Transform(oPosition, &centre);
}

void ZMGrid::UpdateBox(BOOL iWorld) {
    LocalBox() =
        YxBbox(YxVector(0, 0, 0), YxVector(static_cast<float>(m_Width), 1.0f, static_cast<float>(m_Length)));
    if (iWorld)
        WorldBox().TransformFrom(LocalBox(), GetWorldMatrix());
    ModifyMovedFlags(YX_MOVEABLE_UPTODATE, 0);
}

BOOL ZMGrid::IsActive() {
    ZMScene *scene = m_Context ? m_Context->GetCurrentScene() : nullptr;
    return scene && scene->IsObjectActive(this);
}

// Classifications.

ZMERROR ZMGrid::AddClassification(const char *iName) {
    ZMAttributeManager *attributes = m_Context ? m_Context->GetAttributeManager() : nullptr;
    return attributes ? AddClassification(attributes->GetAttributeTypeByName(iName)) : ZMERR_NOTFOUND;
}

ZMERROR ZMGrid::AddClassification(int iClassification) {
    return SetAttribute(iClassification) ? ZMERR_OK : ZMERR_NOTFOUND;
}

ZMERROR ZMGrid::RemoveClassification(const char *iName) {
    ZMAttributeManager *attributes = m_Context ? m_Context->GetAttributeManager() : nullptr;
    return attributes ? RemoveClassification(attributes->GetAttributeTypeByName(iName)) : ZMERR_NOTFOUND;
}

ZMERROR ZMGrid::RemoveClassification(int iClassification) {
    return RemoveAttribute(iClassification) ? ZMERR_OK : ZMERR_NOTFOUND;
}

BOOL ZMGrid::HasCompatibleClass(ZM3dEntity *iEntity) {
    ZMGridManagerBase *manager = ZMGetGridManager(m_Context);
    ZMAttributeManager *attributes = m_Context ? m_Context->GetAttributeManager() : nullptr;
    if (!iEntity || !manager || !attributes)
        return FALSE;
    const int category = manager->GetClassificationCategory();
    // One shared attribute type of the manager's category is enough, so the direction of the loop
    // does not affect the answer.
    for (int i = iEntity->GetAttributeCount() - 1; i >= 0; --i) {
        const int type = iEntity->GetAttributeType(i);
        if (attributes->GetAttributeCategory(type) == category && HasAttribute(type))
            return TRUE;
    }
    return FALSE;
}

// Layers.

ZMLayer *ZMGrid::AddLayer(const char *iTypeName, int iFormat) {
    ZMGridManagerBase *manager = ZMGetGridManager(m_Context);
    const int type = manager ? manager->GetLayerTypeFromName(iTypeName) : 0;
    return type != 0 ? AddLayer(type, iFormat) : nullptr;
}

ZMLayer *ZMGrid::AddLayer(int iType, int iFormat) {
    ZMGridManagerBase *manager = ZMGetGridManager(m_Context);
    const char *name = manager ? manager->GetLayerTypeName(iType) : nullptr;
    // Refusing a type that is already present keeps types unique within the grid, on which lookup
    // and removal by type rely.
    if (!name || GetLayer(iType) || iFormat != ZMGRID_LAYER_FORMAT_NORMAL)
        return nullptr;
    ZMLayer *layer = AsLayer(m_Context->CreateObject(ZMCID_LAYER, name));
    if (!layer)
        return nullptr;
    layer->InitOwner(GetID());
    layer->SetType(iType);
    layer->SetFormat(iFormat);
    layer->SetName(name);
    m_Layers.PushBack(layer->GetID());
    return layer;
}

ZMLayer *ZMGrid::GetLayer(const char *iTypeName) {
    ZMGridManagerBase *manager = ZMGetGridManager(m_Context);
    const int type = manager ? manager->GetLayerTypeFromName(iTypeName) : 0;
    return type != 0 ? GetLayer(type) : nullptr;
}

ZMLayer *ZMGrid::GetLayer(int iType) {
    for (int i = 0; i < m_Layers.Size(); ++i)
        if (ZMLayer *layer = GetLayerByIndex(i))
            if (layer->GetType() == iType)
                return layer;
    return nullptr;
}

ZMLayer *ZMGrid::GetLayerByIndex(int iIndex) {
    return iIndex >= 0 ? AsLayer(m_Layers.GetObject(m_Context, iIndex)) : nullptr;
}

ZMERROR ZMGrid::RemoveLayer(const char *iTypeName) {
    ZMGridManagerBase *manager = ZMGetGridManager(m_Context);
    const int type = manager ? manager->GetLayerTypeFromName(iTypeName) : 0;
    return type != 0 ? RemoveLayer(type) : ZMERR_NOTFOUND;
}

ZMERROR ZMGrid::RemoveLayer(int iType) {
    ZMLayer *layer = ZMGetGridManager(m_Context) ? GetLayer(iType) : nullptr;
    if (!layer)
        return ZMERR_NOTFOUND;
    // The id leaves the list before the object is destroyed, as the destruction is asked for
    // without notification.
    m_Layers.RemoveObject(layer);
    m_Context->DestroyObject(layer, ZM_DELETION_NONOTIFICATION);
    return ZMERR_OK;
}

ZMERROR ZMGrid::RemoveAllLayers() {
    // The list is emptied first and the objects are destroyed from a copy, so the grid refers to
    // none of them while they go.
    XObjectArray layers = m_Layers;
    m_Layers.Clear();
    for (int i = 0; i < layers.Size(); ++i)
        if (ZMObject *layer = layers.GetObject(m_Context, i))
            m_Context->DestroyObject(layer, ZM_DELETION_NONOTIFICATION);
    return ZMERR_OK;
}

// Object operations.

void ZMGrid::Show(ZM_OBJECT_SHOWOPTION iShow) {
    // Read before the base class changes it, so that showing an already visible grid does not
    // build the display again.
    const BOOL wasVisible = IsVisible();
    ZM3dEntity::Show(iShow);
    if (iShow == ZMSHOW) {
        if (!wasVisible)
            ConstructMeshTexture();
    } else {
        DestroyMeshTexture();
    }
}

void ZMGrid::CheckPreDeletion() {
    ZM3dEntity::CheckPreDeletion();
    // The mesh is held by plain pointer, so it has to be let go while its flags can still be read;
    // the layer ids can wait until after the deletion.
    if (m_DisplayMesh && (m_DisplayMesh->GetObjectFlags() & ZM_OBJECT_TOBEDELETED))
        m_DisplayMesh = nullptr;
}

void ZMGrid::CheckPostDeletion() {
    ZM3dEntity::CheckPostDeletion();
    m_Layers.Check(m_Context);
}

int ZMGrid::GetMemoryOccupation() {
    // Counts four bytes for each cell of each layer and for each list slot: two layers of 10 by 20
    // cells give 1600 bytes, plus the list and the fixed part.
    return ZM3dEntity::GetMemoryOccupation() +
           (m_Layers.Size() * m_Length * m_Width + m_Layers.Capacity()) * 4 + kGridSize;
}

BOOL ZMGrid::IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) {
    if (iClass == ZMCID_LAYER && m_Layers.IsObjectHere(iObject))
        return TRUE;
    return ZM3dEntity::IsObjectUsed(iObject, iClass);
}

ZMERROR ZMGrid::PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller) {
    const BOOL copying = iContext.m_Mode == ZM_DEPENDENCIES_COPY;
    // The display is the source's own: it is not copied.
    if (copying && m_DisplayMesh)
        SetCurrentMesh(nullptr, TRUE);
    // When copying, the display is no longer the current mesh by the time the base class runs;
    // CopyFrom makes it current again on the source.
    ZMERROR result = ZM3dEntity::PrepareCopyDependencies(iContext, iCaller);
    if (result != ZMERR_OK)
        return result;
    // The layer option matters only when copying; in other modes, such as deletion, the layers go
    // along regardless.
    if (!copying || (iContext.GetClassDependencies(ZMCID_GRID) & kLayers))
        m_Layers.PrepareDependencies(iContext);
    if (iContext.m_Mode == ZM_DEPENDENCIES_DELETE && m_DisplayMesh) {
        // The materials are fetched before the mesh is handed over, since they are reached through
        // its faces. The display belongs to this grid alone, so its parts are deleted with it.
        ZMMaterial *first = m_DisplayMesh->GetFaceMaterial(0);
        ZMMaterial *second = m_DisplayMesh->GetFaceMaterial(2);
        m_DisplayMesh->PrepareCopyDependencies(iContext, TRUE);
        if (first) {
            first->PrepareCopyDependencies(iContext, TRUE);
            if (ZMTexture *texture = first->GetTexture(0))
                texture->PrepareCopyDependencies(iContext, TRUE);
        }
        if (second)
            second->PrepareCopyDependencies(iContext, TRUE);
        m_DisplayMesh = nullptr;
    }
    return ZMERR_OK;
}

ZMERROR ZMGrid::RemapDependencies(ZMDependencyContext &iContext) {
    ZMERROR result = ZM3dEntity::RemapDependencies(iContext);
    if (result != ZMERR_OK)
        return result;
    if (iContext.GetClassDependencies(ZMCID_GRID) & kLayers)
        m_Layers.Remap(iContext);
    // Comes after the layer ids are remapped, so the display is built from the layers this grid
    // ends up with.
    if (IsVisible())
        ConstructMeshTexture(kDisplayOpacity);
    return ZMERR_OK;
}

ZMERROR ZMGrid::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZM3dEntity::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK)
        return result;
    if (!ZMIsChildClassOf(iSource, ZMCID_GRID))
        return ZMERR_INVALIDPARAMETER;
    ZMGrid *source = static_cast<ZMGrid *>(iSource);
    m_Width = source->m_Width;
    m_Length = source->m_Length;
    m_GridPriority = source->m_GridPriority;
    m_Orientation = source->m_Orientation;
    // The display must not be shared: the pointer starts out null and the source's mesh is taken
    // out of this grid, while the source gets it back as its current mesh.
    m_DisplayMesh = nullptr;
    if (source->m_DisplayMesh) {
        RemoveMesh(source->m_DisplayMesh);
        if (iContext.m_Mode == ZM_DEPENDENCIES_COPY)
            source->SetCurrentMesh(source->m_DisplayMesh, TRUE);
    }
    // These are still the source's ids; RemapDependencies, under the same option, remaps them for
    // the copy.
    if (iContext.GetClassDependencies(ZMCID_GRID) & kLayers)
        m_Layers = source->m_Layers;
    return ZMERR_OK;
}

BOOL ZMGrid::Render(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags) {
    if (IsVisible() && m_DisplayMesh && m_Layers.Size() > 0) {
        BOOL stale = FALSE;
        for (int i = 0; i < m_Layers.Size() && !stale; ++i)
            if (ZMLayer *layer = GetLayerByIndex(i))
                stale = !layer->IsDisplayUpToDate();
        if (stale) {
            // The opacity is kept in the top byte of the vertex colours, so it is read before the
            // mesh is destroyed: 0x80 gives 128 / 255, about 0.5.
            const float opacity = (m_DisplayMesh->GetVertexColor(0) >> 24) / 255.0f;
            DestroyMeshTexture();
            ConstructMeshTexture(opacity);
        }
    }
    return ZM3dEntity::Render(iContext, iFlags);
}

// Persistence.

void ZMGrid::PreSave(ZMFile *iFile, ZMDWORD iFlags) {
    ZMMesh *current = GetCurrentMesh();
    for (int i = GetMeshCount() - 1; i >= 0; --i)
        if (GetMesh(i) != current)
            RemoveMesh(GetMesh(i));
    ZM3dEntity::PreSave(iFile, iFlags);
    for (int i = 0; i < m_Layers.Size(); ++i)
        if (ZMLayer *layer = GetLayerByIndex(i))
            ZMFileSaveObject(iFile, layer, iFlags);
}

ZMStateChunk *ZMGrid::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *base = ZM3dEntity::Save(iFile, iFlags);
    if (!base || (!iFile && !(iFlags & kSaveFlagsGrid)))
        return base;
    ZMStateChunk *chunk = ZMWrapStateChunk(base, m_ClassID, iFile, FALSE);
    if (!chunk)
        return nullptr;
    chunk->WriteIdentifier(kChunkGrid);
    chunk->WriteInt(m_Width);
    chunk->WriteInt(m_Length);
    // Load reads and drops this value; it has to stay so that the fields after it keep their
    // places.
    chunk->WriteInt(0);
    chunk->WriteInt(m_GridPriority);
    chunk->WriteDword(m_Orientation);
    if (iFile)
        chunk->WriteInt(1);
    m_Layers.Save(chunk, m_Context);
    // With a file, PreSave has already passed on the layers as objects; without one, their states
    // follow the list as sub-chunks in list order.
    if (!iFile)
        for (int i = 0; i < m_Layers.Size(); ++i) {
            ZMStateChunk *state = ZMSaveObjectState(GetLayerByIndex(i), iFlags);
            chunk->WriteSubChunk(state);
            ZMDeleteStateChunk(state);
        }
    // A derived class can go on writing to the chunk, so it is closed only for a plain grid.
    if (GetClassID() == m_ClassID)
        chunk->CloseChunk();
    else
        chunk->UpdateDataSize();
    return chunk;
}

ZMERROR ZMGrid::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    ZM3dEntity::Load(iChunk, iFile);
    // A state restored without a file may change the size and the layers, so the old display goes
    // now and a visible grid gets a new one at the end.
    if (!iFile && m_DisplayMesh)
        DestroyMeshTexture();
    if (iChunk->SeekIdentifier(kChunkGrid)) {
        // The display texture holds two texels a cell: sizes stay within 1 ... 128.
        m_Width = ClampSize(iChunk->ReadInt());
        m_Length = ClampSize(iChunk->ReadInt());
        iChunk->ReadInt();
        m_GridPriority = iChunk->ReadInt();
        const DWORD orientation = iChunk->ReadDword();
        // Values above 3 fall back to the free orientation; the value is unsigned, so this also
        // catches a stored negative number.
        m_Orientation = orientation <= ZMGRID_YZ ? static_cast<ZM_GRIDORIENTATION>(orientation) : ZMGRID_FREE;
        if (iFile)
            iChunk->ReadInt();
        m_Layers.Load(iChunk);
        if (!iFile)
            for (int i = 0; i < m_Layers.Size(); ++i) {
                // Read for every id, before the layer is looked up, so that a missing layer does
                // not shift the states of those after it.
                ZMStateChunk *state = iChunk->ReadSubChunk();
                if (ZMLayer *layer = GetLayerByIndex(i))
                    if (state)
                        layer->Load(state, nullptr);
                ZMDeleteStateChunk(state);
            }
        // Dead ids are dropped only now, as dropping them earlier would break the pairing of ids
        // with sub-chunks.
        m_Layers.Check(m_Context);
    }
    if (!iFile && IsVisible() && !m_DisplayMesh)
        ConstructMeshTexture(kDisplayOpacity);
    return ZMERR_OK;
}

void ZMGrid::PostLoad() {
    ZM3dEntity::PostLoad();
    // With a file, Load leaves the display to this step and builds none itself.
    if (IsVisible())
        ConstructMeshTexture(kDisplayOpacity);
}
