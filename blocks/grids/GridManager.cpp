/*
 * Keeps the table of layer types, finds the grid a position lies in, and writes object shapes and
 * boxes into grid layers. A type is known by its index in m_Types: 0 stands for invalid or not
 * found, 1 is the default, and later ones are appended, tied to an attribute type and listed in
 * the layer type enum. Because indices can differ between sessions, saving renumbers the types in
 * use and loading matches them again by layer name. For that, PreSave must come first, then the
 * UseTypeInSavedFile calls, then SaveData, which ends the numbering. The path engine exists only
 * after a reset and is driven from PreProcess.
 */
#include "blocks/grids/GridManager.h"

#include "blocks/grids/GridPathEngine.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/persistence/file/ZMFile.h"
#include "foundation/containers/XHashTable.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/geometry/YxIntersect.h"
#include "foundation/math/YxRandom.h"
#include "foundation/memory/YxMemoryManager.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMGrid.h"
#include "render/entities/ZMLayer.h"
#include "render/meshes/YxIntersectionDesc.h"
#include "render/meshes/ZMMeshKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// LoadData also compares layer names with this text to recognise type 1, so changing it affects
// files saved with the old name.
constexpr const char *kDefaultTypeName = "- default -";
constexpr const char *kClassificationCategory = "Grid Classification";
constexpr const char *kPathFindingCategory = "Grid Path Finding";
constexpr ZMGUID kCollisionStructGuid(0x638737d6, 0x0f783eae);
constexpr ZMDWORD kAttributeFlags = 32;

// A colour bright enough on the grid display: one channel, chosen at
// random, is kept in the lower half of its range.
YxColor RandomLayerColor() {
    // The sum of two random bits is 0, 1 or 2 with chances of 1/4, 1/2 and 1/4. Through
    // kChannelOfChoice that darkens green, red or blue, so red is the one held back half of the
    // time.
    const int dark = (YxRand() & 1) + (YxRand() & 1);
    constexpr int kChannelOfChoice[3] = {1, 0, 2};
    float channels[3];
    for (int channel = 0; channel < 3; ++channel) {
        // The dark channel gets at most 127, about 0.498 after scaling; the others can reach 255,
        // which is 1.
        const int mask = channel == kChannelOfChoice[dark] ? 0x7F : 0xFF;
        channels[channel] = static_cast<float>(YxRand() & mask) * 0.003921569f;
    }
    return YxColor(channels[0], channels[1], channels[2], 1.0f);
}

// Only a box with Min above Max on some axis counts as empty; a flat box with equal values
// doesn't.
bool IsEmptyBox(const YxBbox &iBox) {
    return iBox.Min.x > iBox.Max.x || iBox.Min.y > iBox.Max.y || iBox.Min.z > iBox.Max.z;
}

// Gives null for an object of another class, so callers have to test the result.
ZMGrid *AsGrid(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_GRID) ? static_cast<ZMGrid *>(iObject) : nullptr;
}

// Each of the three low bits picks Max for one axis: corner 5 is binary 101 and gives Max.x,
// Min.y, Max.z.
YxVector BoxCorner(const YxBbox &iBox, int iCorner) {
    return YxVector((iCorner & 1) ? iBox.Max.x : iBox.Min.x, (iCorner & 2) ? iBox.Max.y : iBox.Min.y,
                    (iCorner & 4) ? iBox.Max.z : iBox.Min.z);
}

// A rectangle of squares with both ends included. Widen only ever grows it, so callers start with
// the low ends at the top of the grid and the high ends at 0.
struct SquareRange {
    int x0, z0, x1, z1;
    void Widen(ZMGrid *iGrid, const YxBbox &iBox) {
        // All eight corners are converted, because on a grid that is turned against the world axes
        // any of them may be the outermost.
        for (int corner = 0; corner < 8; ++corner) {
            const YxVector position = BoxCorner(iBox, corner);
            int x = 0, z = 0;
            iGrid->Get2dCoordsFrom3dPos(&position, &x, &z);
            x0 = std::min(x0, x), z0 = std::min(z0, z), x1 = std::max(x1, x), z1 = std::max(z1, z);
        }
    }
    // Pulls both ends onto the grid, so a range wholly outside ends up on the border squares. The
    // grid must be at least one square wide and long, as std::clamp needs its low bound not to
    // exceed the high one.
    void Clamp(int iWidth, int iLength) {
        x0 = std::clamp(x0, 0, iWidth - 1), x1 = std::clamp(x1, 0, iWidth - 1);
        z0 = std::clamp(z0, 0, iLength - 1), z1 = std::clamp(z1, 0, iLength - 1);
    }
};

bool OverlapsGrid(ZMGrid *iGrid, const YxBbox &iBox) {
    return iGrid && iGrid->IsActive() == TRUE && YxIntersect::AABBAABB(iBox, iGrid->GetBoundingBox());
}

// Whether the chunk holds a parameter whose type is the layer type.
// A created object takes over its record's name.
const char *RecordName(const ZMFileObject *iRecord) {
    // The record's own name comes first, then that of its object; with neither the result is null.
    if (iRecord->m_Name)
        return iRecord->m_Name;
    return iRecord->m_Object ? iRecord->m_Object->GetName() : nullptr;
}

bool HoldsLayerTypeParameter(ZMStateChunk *iChunk) {
    // Reading starts afresh, and the guid is read only if the identifier was found.
    iChunk->StartRead();
    return iChunk->SeekIdentifier(0x40) && iChunk->ReadGuid() == GUID_LAYERTYPE;
}

} // namespace

GridManager *GridsGetManager(ZMContext *iContext) {
    // Null if the context's grid manager is of another class.
    return dynamic_cast<GridManager *>(ZMGetGridManager(iContext));
}

GridManager::GridManager(ZMContext *iContext)
    : ZMGridManagerBase(iContext, GRIDMANAGER_GUID, "Grid Manager") {
    // Types 0 and 1 exist before the manager is registered, so nobody can reach it with an empty
    // table.
    InitLayerTypes();
    iContext->RegisterNewManager(this);
}

GridManager::~GridManager() = default;

ZMERROR GridManager::PreProcess() {
    // There is no engine before the first reset or after everything has been cleared.
    if (m_Engine)
        m_Engine->Process();
    return ZMERR_OK;
}

ZMERROR GridManager::OnReset() {
    // Destroys the old engine first; assigning alone would build the new one while the old one
    // still existed.
    m_Engine.reset();
    m_Engine = std::make_unique<GridPathEngine>(this, m_Context->GetMessageManager(),
                                                m_Context->GetAttributeManager());
    return ZMERR_OK;
}

int GridManager::SequenceToBeDeleted(ZM_ID *, int) {
    return m_Engine ? m_Engine->CheckDeletedObjects() : 0;
}

// Layer types.

void GridManager::InitLayerTypes() {
    m_SaveCounter = 0;
    m_SaveTable.clear();
    m_Types.clear();
    AddLayerType("invalid layer type", YxColor(0.0f, 0.0f, 0.0f, 1.0f), GUID_NONE);
    AddLayerType("xxx", YxColor(0.9098039f, 0.9098039f, 0.1921569f, 1.0f), GUID_INT);
}

void GridManager::AddLayerType(const char *iName, const YxColor &iColor, ZMGUID iGuid) {
    // The -1 says that no attribute type belongs to this layer type yet.
    m_Types.push_back({iName, iColor, iGuid, -1});
}

void GridManager::ClearLayerTypes() {
    // Works by name, so the attributes go before the list does. Types 0 and 1 vanish as well, and
    // InitLayerTypes must follow before anything uses the table, since RebuildLayerTypeEnum reads
    // m_Types[1] unchecked.
    ZMAttributeManager *attributes = m_Context->GetAttributeManager();
    for (int type = 1; attributes && type < GetLayerTypeCount(); ++type)
        attributes->UnregisterAttributeTypeByName(m_Types[type].name.c_str());
    m_Types.clear();
}

// A result of 0 means unknown, a null name included. The search runs from the end, so the newest
// type wins if two share a name.
int GridManager::GetLayerTypeFromName(const char *iName) {
    if (!iName)
        return 0;
    for (int type = GetLayerTypeCount() - 1; type >= 0; --type)
        if (m_Types[type].name == iName)
            return type;
    return 0;
}

const char *GridManager::GetLayerTypeName(int iType) {
    return IsType(iType) ? m_Types[iType].name.c_str() : nullptr;
}

ZMERROR GridManager::SetLayerTypeName(int iType, const char *iName) {
    if (!IsType(iType) || !iName)
        return ZMERR_NOTFOUND;
    // A name held by any type from 1 up is refused, even if iType itself already has it.
    if (GetLayerTypeFromName(iName) != 0)
        return ZMERR_ALREADYPRESENT;
    ZMAttributeManager *attributes = m_Context->GetAttributeManager();
    // The attribute is renamed along with the type, because ClearLayerTypes later looks it up by
    // the type's name.
    if (attributes && attributes->IsAttributeIndexValid(m_Types[iType].attribute))
        attributes->SetAttributeNameByType(m_Types[iType].attribute, iName);
    m_Types[iType].name = iName;
    RebuildLayerTypeEnum();
    return ZMERR_OK;
}

void GridManager::RebuildLayerTypeEnum() {
    // Type 0 is left out, so it can't be picked. With types "a" and "b" after the default, the
    // text is "- default -=1,a=2,b=3".
    std::string text = m_Types[1].name + "=1";
    for (int type = 2; type < GetLayerTypeCount(); ++type)
        text += "," + m_Types[type].name + "=" + std::to_string(type);
    if (ZMParameterManager *parameters = m_Context->GetParameterManager())
        parameters->ChangeEnumDeclaration(GUID_LAYERTYPE, text.c_str());
}

int GridManager::RegisterLayerType(const char *iName) {
    if (!iName)
        return 0;
    // Registering a known name again returns its index and creates nothing.
    if (int known = GetLayerTypeFromName(iName))
        return known;
    // Added without a name first, so that SetLayerTypeName does the duplicate check and rebuilds
    // the enum with the new type in it.
    AddLayerType("", RandomLayerColor(), GUID_INT);
    const int type = GetLayerTypeCount() - 1;
    ZMAttributeManager *attributes = m_Context->GetAttributeManager();
    if (SetLayerTypeName(type, iName) == ZMERR_OK && attributes) {
        // A float, since the linker search accepts only float attributes as a price; the default
        // "1" equals the price it uses when there is no value.
        const int attribute =
            attributes->RegisterAttributeType(iName, GUID_FLOAT, ZMCID_BEOBJECT, kAttributeFlags);
        attributes->SetAttributeDefaultValue(attribute, "1");
        attributes->AddCategory(kPathFindingCategory, 0);
        attributes->SetAttributeCategory(attribute, kPathFindingCategory);
        // Remembered so that a later SetLayerTypeName can rename the attribute too.
        m_Types[type].attribute = attribute;
    }
    return type;
}

ZMERROR GridManager::UnregisterLayerType(const char *) {
    return ZMERR_OK;
}

int GridManager::SetLayerTypeGuid(int iType, ZMGUID iGuid) {
    // This setter and the two colour methods answer 0 for success and -1 for an index or pointer
    // they can't use.
    if (!IsType(iType))
        return -1;
    m_Types[iType].guid = iGuid;
    return 0;
}

ZMGUID GridManager::GetLayerTypeGuid(int iType) {
    return IsType(iType) ? m_Types[iType].guid : GUID_NONE;
}

int GridManager::SetLayerTypeColor(int iType, const YxColor *iColor) {
    if (!IsType(iType) || !iColor)
        return -1;
    m_Types[iType].color = *iColor;
    return 0;
}

int GridManager::GetLayerTypeColor(int iType, YxColor *oColor) {
    if (!IsType(iType) || !oColor)
        return -1;
    *oColor = m_Types[iType].color;
    return 0;
}

// Classifications.

int GridManager::GetClassificationFromName(const char *iName) {
    // Without an attribute manager the answer is -1, as in RegisterClassification.
    ZMAttributeManager *attributes = m_Context->GetAttributeManager();
    return attributes ? attributes->GetAttributeTypeByName(iName) : -1;
}

const char *GridManager::GetClassificationName(int iClassification) {
    ZMAttributeManager *attributes = m_Context->GetAttributeManager();
    return attributes ? attributes->GetAttributeNameByType(iClassification) : nullptr;
}

int GridManager::RegisterClassification(const char *iName) {
    ZMAttributeManager *attributes = m_Context->GetAttributeManager();
    if (!attributes)
        return -1;
    const int classification =
        attributes->RegisterAttributeType(iName, ZMGUID(0, 0), ZMCID_3DENTITY, kAttributeFlags);
    attributes->SetAttributeCategory(classification, kClassificationCategory);
    return classification;
}

// Context callbacks.

ZMERROR GridManager::OnZMInit() {
    // Starts again from the two built-in types, dropping whatever was registered since
    // construction.
    ClearLayerTypes();
    InitLayerTypes();
    ZMParameterManager *parameters = m_Context->GetParameterManager();
    ZMAttributeManager *attributes = m_Context->GetAttributeManager();
    // The table is still usable in this case, but it has no enum and no attributes behind it.
    if (!parameters || !attributes)
        return ZMERR_OK;
    // The enum has to exist before type 1 is renamed, because SetLayerTypeName replaces the enum's
    // declaration; "*=1" only holds the place until then.
    parameters->RegisterEnumType(GUID_LAYERTYPE, "Layer Type", "*=1");
    SetLayerTypeName(1, kDefaultTypeName);
    parameters->RegisterStructureType(kCollisionStructGuid, "Collision",
                                      "Collision Mask,Collision Radius,Avoid Radius", GUID_FILTER, GUID_FLOAT,
                                      GUID_FLOAT);
    // Categories are added before the attributes that are put into them.
    attributes->AddCategory("Grid Manager", 4);
    m_ClassificationCategory = attributes->AddCategory(kClassificationCategory, 0);
    attributes->AddCategory(kPathFindingCategory, 0);
    m_GridAttribute = attributes->RegisterAttributeType("Grid", ZMGUID(0, 0), ZMCID_3DENTITY, 36);
    attributes->SetAttributeCategory(m_GridAttribute, "Grid Manager");
    const int obstacle =
        attributes->RegisterAttributeType("Path Finding Obstacle", kCollisionStructGuid, ZMCID_BEOBJECT, 32);
    attributes->SetAttributeCategory(obstacle, kPathFindingCategory);
    RegisterClassification("- Default Grid Class -");
    DeclareToScripts();
    return ZMERR_OK;
}

ZMERROR GridManager::PostClearAll() {
    // Its problems and followers named objects that are gone; the next reset
    // makes a fresh engine.
    m_Engine.reset();
    // The enum itself was registered in OnZMInit, so here renaming type 1 is enough to shrink it
    // back to the default entry.
    ClearLayerTypes();
    InitLayerTypes();
    SetLayerTypeName(1, kDefaultTypeName);
    return ZMERR_OK;
}

// Grid lists and lookups.

const XObjectPointerArray &GridManager::GetGridArray(int iFlag) {
    ZMAttributeManager *attributes = m_Context->GetAttributeManager();
    // An unknown flag gives the member list m_NoGrids, so callers can loop over the returned
    // reference without a check.
    if (!attributes || (iFlag != GRID_FLAG_SCENE && iFlag != GRID_FLAG_LEVEL))
        return m_NoGrids;
    return iFlag == GRID_FLAG_SCENE ? attributes->GetAttributeListPtr(m_GridAttribute)
                                    : attributes->GetGlobalAttributeListPtr(m_GridAttribute);
}

int GridManager::GetGridObjectCount(int iFlag) {
    return GetGridArray(iFlag).Size();
}

ZMGrid *GridManager::GetGridObject(int iPosition, int iFlag) {
    const XObjectPointerArray &grids = GetGridArray(iFlag);
    // Null for a position out of range and also for a listed object that is no grid.
    return iPosition >= 0 && iPosition < grids.Size() ? AsGrid(grids[iPosition]) : nullptr;
}

ZMGrid *GridManager::GetNearestGrid(YxVector *iPosition, ZM3dEntity *iReference) {
    ZMGrid *best = nullptr;
    float bestDistance = 1e8f;
    const XObjectPointerArray &grids = GetGridArray(GRID_FLAG_SCENE);
    // The position is tested in the loop condition, so a null one finds no grid.
    for (int i = 0; iPosition && i < grids.Size(); ++i) {
        ZMGrid *grid = AsGrid(grids[i]);
        if (!grid || !grid->IsActive())
            continue;
        YxVector local;
        // In a grid's own space one unit is one square, so the distance is measured in squares of
        // that grid and not in world units.
        grid->InverseTransform(&local, iPosition, iReference);
        // Measured to the middle of the grid's box, not to its edge: for a 10 by 20 grid that is
        // (5, 0.5, 10). A position inside a large grid can therefore be nearer to a small one
        // beside it.
        const float dx = local.x - grid->GetWidth() / 2.0f, dy = local.y - 0.5f;
        const float dz = local.z - grid->GetLength() / 2.0f;
        const float distance = std::sqrt(dy * dy + dz * dz + dx * dx);
        if (distance < bestDistance)
            best = grid, bestDistance = distance;
    }
    return best;
}

BOOL GridManager::IsInGrid(ZMGrid *iGrid, YxVector *iPosition, ZM3dEntity *iReference) {
    if (!iGrid || !iPosition || !iGrid->IsActive())
        return FALSE;
    YxVector local;
    iGrid->InverseTransform(&local, iPosition, iReference);
    // Lower bounds are included and upper ones are not: on a grid 10 wide, 0 is inside and 10 is
    // outside. The height must lie in the grid's one unit thick box.
    return local.x >= 0.0f && local.x < iGrid->GetWidth() && local.z >= 0.0f &&
           local.z < iGrid->GetLength() && local.y >= 0.0f && local.y < 1.0f;
}

ZMGrid *GridManager::GetPreferredGrid(YxVector *iPosition, ZM3dEntity *iReference) {
    ZMGrid *best = nullptr;
    int bestPriority = -100000000;
    const XObjectPointerArray &grids = GetGridArray(GRID_FLAG_SCENE);
    for (int i = 0; i < grids.Size(); ++i) {
        ZMGrid *grid = AsGrid(grids[i]);
        // Only a strictly higher priority replaces the best, so among equals the first grid in the
        // list wins. IsInGrid also turns down null and inactive grids.
        if (IsInGrid(grid, iPosition, iReference) && grid->GetGridPriority() > bestPriority)
            best = grid, bestPriority = grid->GetGridPriority();
    }
    return best;
}

// Fills.

void GridManager::FillGridWithObjectShape(ZM3dEntity *iEntity, int iLayerType, void *iFillValue) {
    if (!iEntity || IsEmptyBox(iEntity->GetBoundingBox()))
        return;
    const YxBbox box = iEntity->GetBoundingBox();
    YxVector position;
    iEntity->GetPosition(&position);
    // Only the preferred grid at the entity's position is filled, even if the shape reaches over
    // others.
    ZMGrid *grid = GetPreferredGrid(&position, nullptr);
    ZMLayer *layer = grid ? grid->GetLayer(iLayerType) : nullptr;
    if (!layer)
        return;
    int xMax = 0, zMax = 0, xMin = 0, zMin = 0;
    grid->Get2dCoordsFrom3dPos(&box.Max, &xMax, &zMax);
    grid->Get2dCoordsFrom3dPos(&box.Min, &xMin, &zMin);
    // On a turned grid the box's Max corner may fall on the lower square, so both ends are sorted.
    SquareRange range{std::min(xMin, xMax), std::min(zMin, zMax), std::max(xMin, xMax), std::max(zMin, zMax)};
    range.Clamp(grid->GetWidth(), grid->GetLength());
    for (int z = range.z0; z <= range.z1; ++z)
        for (int x = range.x0; x <= range.x1; ++x) {
            // Each square is tested by one vertical ray through its centre, from the bottom to the
            // top of the grid's box. Parts of the shape that miss the centre leave the square
            // unset.
            const YxVector from(x + 0.5f, 0.0f, z + 0.5f), to(x + 0.5f, 1.0f, z + 0.5f);
            YxIntersectionDesc hit;
            if (iEntity->RayIntersection(&from, &to, &hit, grid) == 1)
                layer->SetValue(x, z, iFillValue);
        }
}

void GridManager::FillGridWithObjectShape(ZM3dEntity *iEntity, int iSolidLayerType, int iShapeLayerType,
                                          void *iFillValue) {
    if (!iEntity || IsEmptyBox(iEntity->GetBoundingBox()))
        return;
    const YxBbox box = iEntity->GetBoundingBox();
    // Unlike the other overload, this one goes through each active grid whose box meets the
    // entity's.
    for (int i = 0; i < GetGridObjectCount(GRID_FLAG_SCENE); ++i) {
        ZMGrid *grid = GetGridObject(i, GRID_FLAG_SCENE);
        if (!OverlapsGrid(grid, box))
            continue;
        // The outline needs a square of room around the shape.
        SquareRange range{grid->GetWidth(), grid->GetLength(), 0, 0};
        range.Widen(grid, box);
        // Corners on squares 3 to 5 give 2 to 7, which the clamp then cuts to the grid.
        range.x0 -= 1, range.z0 -= 1, range.x1 += 2, range.z1 += 2;
        range.Clamp(grid->GetWidth(), grid->GetLength());
        FillShape(iEntity, grid, range.x0, range.z0, range.x1, range.z1, iSolidLayerType, iShapeLayerType,
                  iFillValue);
    }
}

void GridManager::FillShape(ZM3dEntity *iEntity, ZMGrid *iGrid, int iX0, int iZ0, int iX1, int iZ1,
                            int iSolidLayerType, int iShapeLayerType, void *iFillValue) {
    // One column and one row more than the range needs: columns 2 to 7 are six and get a pitch of
    // 7.
    const int pitch = iX1 - iX0 + 2;
    YxMemoryManager *memory = YxMemoryManager::Instance();
    BYTE *mask = static_cast<BYTE *>(memory->GetScratchData(pitch * (iZ1 - iZ0 + 2)));
    // Without scratch memory nothing is written to either layer.
    if (!mask)
        return;
    auto at = [&](int iX, int iZ) -> BYTE & { return mask[(iZ - iZ0) * pitch + (iX - iX0)]; };
    for (int z = iZ0; z <= iZ1; ++z)
        for (int x = iX0; x <= iX1; ++x) {
            const YxVector from(x + 0.5f, 0.0f, z + 0.5f), to(x + 0.5f, 1.0f, z + 0.5f);
            YxIntersectionDesc hit;
            const int hits =
                iEntity->RayIntersection(&from, &to, &hit, iGrid, ZMRAYINTERSECTION_FIRSTCONTACT);
            // The mask holds 1 where the ray meets the shape within the grid's height, otherwise
            // 0.
            at(x, z) = hits == 1 && hit.Distance <= 1.0f;
        }
    // A layer type of -1 switches this part off, and so does a grid without that layer; the
    // outline below follows the same rule.
    if (ZMLayer *solid = iSolidLayerType != -1 ? iGrid->GetLayer(iSolidLayerType) : nullptr)
        for (int z = iZ0; z <= iZ1; ++z)
            for (int x = iX0; x <= iX1; ++x)
                if (at(x, z))
                    solid->SetValue(x, z, iFillValue);
    // The outline needs the finished mask, as it looks at neighbours on all four sides. It marks
    // squares outside the shape: a lone solid square at (4, 4) marks (3, 4), (5, 4), (4, 3) and
    // (4, 5) but not the diagonal (3, 3).
    if (ZMLayer *shape = iShapeLayerType != -1 ? iGrid->GetLayer(iShapeLayerType) : nullptr)
        for (int z = iZ0; z <= iZ1; ++z)
            for (int x = iX0; x <= iX1; ++x) {
                if (at(x, z))
                    continue;
                // The range tests keep the neighbour lookups inside the mask.
                if ((x < iX1 && at(x + 1, z)) || (x > iX0 && at(x - 1, z)))
                    shape->SetValue(x, z, iFillValue);
                if ((z < iZ1 && at(x, z + 1)) || (z > iZ0 && at(x, z - 1)))
                    shape->SetValue(x, z, iFillValue);
            }
    // Any return added after the mask is obtained has to release it too.
    memory->ReleaseScratch(mask);
}

void GridManager::FillBoundingBox(const YxBbox &iBox, int iSolidLayerType, int iShapeLayerType,
                                  void *iFillValue) {
    if (IsEmptyBox(iBox))
        return;
    for (int i = 0; i < GetGridObjectCount(GRID_FLAG_SCENE); ++i) {
        ZMGrid *grid = GetGridObject(i, GRID_FLAG_SCENE);
        if (!OverlapsGrid(grid, iBox))
            continue;
        // No extra margin here, because FillRect draws the outline on the rectangle's own border
        // squares and not around it.
        SquareRange range{grid->GetWidth() - 1, grid->GetLength() - 1, 0, 0};
        range.Widen(grid, iBox);
        range.Clamp(grid->GetWidth(), grid->GetLength());
        FillRect(grid, range.x0, range.z0, range.x1, range.z1, iSolidLayerType, iShapeLayerType, iFillValue);
    }
}

void GridManager::FillRect(ZMGrid *iGrid, int iX0, int iZ0, int iX1, int iZ1, int iSolidLayerType,
                           int iShapeLayerType, void *iFillValue) {
    if (ZMLayer *solid = iSolidLayerType != -1 ? iGrid->GetLayer(iSolidLayerType) : nullptr)
        for (int x = iX0; x <= iX1; ++x)
            for (int z = iZ0; z <= iZ1; ++z)
                solid->SetValue(x, z, iFillValue);
    ZMLayer *shape = iShapeLayerType != -1 ? iGrid->GetLayer(iShapeLayerType) : nullptr;
    if (!shape)
        return;
    // Two columns, then two rows. The corners are set twice with the same value, and a rectangle
    // one square wide just repeats its column.
    for (int x : {iX0, iX1})
        for (int z = iZ0; z <= iZ1; ++z)
            shape->SetValue(x, z, iFillValue);
    for (int z : {iZ0, iZ1})
        for (int x = iX0; x <= iX1; ++x)
            shape->SetValue(x, z, iFillValue);
}

// Layer types across save and load.

ZMERROR GridManager::PreSave() {
    // The table leads from a type's index to its number in the file, where 0 means not used so
    // far. The default type keeps 1, and 2 is the next number to give out.
    m_SaveTable.assign(GetLayerTypeCount(), 0);
    if (m_SaveTable.size() > 1)
        m_SaveTable[1] = 1;
    m_SaveCounter = 2;
    return ZMERR_OK;
}

int GridManager::UseTypeInSavedFile(int iType) {
    if (iType < 0 || iType >= static_cast<int>(m_SaveTable.size()))
        return 0;
    // Numbers follow the order of first use: if type 4 is asked for and then type 2, they become 2
    // and 3, and asking again returns the same. Type 0 stays 0, and without PreSave the answer is
    // always 0.
    if (m_SaveTable[iType] == 0 && iType != 0)
        m_SaveTable[iType] = m_SaveCounter++;
    return m_SaveTable[iType];
}

void GridManager::RemapLayerTypes(ZMFile *iFile, const int *iTable, int iCount, bool iLoading) {
    ZMParameterManager *parameters = m_Context->GetParameterManager();
    // Needed for saving only, where a parameter's type is compared with it.
    const int layerType = parameters ? parameters->GuidToType(GUID_LAYERTYPE) : -1;
    for (int i = 0; iFile && i < iFile->GetObjectCount(); ++i) {
        ZMFileObject *record = iFile->GetFileObject(i);
        if (!record->m_Chunk)
            continue;
        if (ZMClassIsChildOf(record->m_ClassID, ZMCID_PARAMETER)) {
            if (!record->m_Object)
                continue;
            // When saving, the live parameter tells its type; when loading, the guid stored in the
            // chunk is read instead.
            const bool holds = iLoading
                                   ? HoldsLayerTypeParameter(record->m_Chunk)
                                   : static_cast<ZMParameter *>(record->m_Object)->GetType() == layerType;
            if (holds)
                record->m_Chunk->RemapParameterInt(GUID_LAYERTYPE, iTable, iCount);
        } else if (ZMClassIsChildOf(record->m_ClassID, ZMCID_SCENE) ||
                   ZMClassIsChildOf(record->m_ClassID, ZMCID_LEVEL)) {
            // Scene and level chunks are remapped without a test of what they hold.
            record->m_Chunk->RemapParameterInt(GUID_LAYERTYPE, iTable, iCount);
        }
    }
}

ZMStateChunk *GridManager::SaveData(ZMFile *iFile) {
    // An empty table means PreSave hasn't run, so there are no numbers to apply.
    if (m_SaveTable.empty())
        return nullptr;
    RemapLayerTypes(iFile, m_SaveTable.data(), static_cast<int>(m_SaveTable.size()), false);
    ZMStateChunk *chunk = nullptr;
    // The counter moves past 2 only when a type other than the default has been given a number.
    if (m_SaveCounter > 2) {
        // Empty: its presence tells that the file uses types of its own.
        chunk = ZMCreateStateChunk(0, iFile);
        chunk->StartWrite();
        chunk->CloseChunk();
    }
    // Cleared only after the remapping, which reads the table; from here on UseTypeInSavedFile
    // answers 0 until the next PreSave.
    m_SaveTable.clear();
    m_SaveCounter = 0;
    return chunk;
}

ZMERROR GridManager::LoadData(ZMStateChunk *, ZMFile *iFile) {
    m_SaveTable.clear();
    m_SaveCounter = 0;
    // Leads from a number in the file to the index in this session, with 0 and 1 the same in both.
    XArray<int> table;
    table.PushBack(0);
    table.PushBack(1);
    XHashTable<XString, int> met;
    for (int i = 0; iFile && i < iFile->GetObjectCount(); ++i) {
        ZMFileObject *record = iFile->GetFileObject(i);
        const char *name = RecordName(record);
        // Each new layer name takes the next file number, so the layer records must come in the
        // order in which saving numbered their types. The name is inserted last, so only layers
        // that pass the other tests count as met.
        if (record->m_ClassID != ZMCID_LAYER || !name || !strcmp(name, kDefaultTypeName) ||
            !met.Insert(XString(name), 0).added)
            continue;
        const int type = GetLayerTypeFromName(name);
        // Say the file has layers "a", "b", "a" and this session knows only "b", as type 2. "a" is
        // registered as 3, and the table becomes 0, 1, 3, 2.
        table.PushBack(type != 0 ? type : RegisterLayerType(name));
    }
    // With two entries the file uses no types beyond the default, and its numbers already fit.
    if (table.Size() > 2)
        RemapLayerTypes(iFile, table.Begin(), table.Size(), true);
    return ZMERR_OK;
}
