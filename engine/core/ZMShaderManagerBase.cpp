/*
 * Runs one-shot callbacks around a frame, publishes an effect's techniques as an enum parameter
 * type, and answers which lights are nearest to an object. The callback lists are filled between
 * frames and emptied as they run. Light lists are built on demand, cached by object id and owned
 * by this manager, which drops them when the context's object count changes. Entities, lights and
 * materials are reached through library links that may be absent, in which case the work is
 * skipped.
 */
#include "engine/core/ZMShaderManagerBase.h"

#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMEntityLibraryLink.h"
#include "engine/core/ZMObject.h"
#include "engine/core/ZMRenderContext.h"
#include "foundation/math/YxVector.h"

#include <algorithm>
#include <cmath>

ZMShaderManagerBase::~ZMShaderManagerBase() {
    m_PreFrameCallbacks.Clear();
    m_PostFrameCallbacks.Clear();
    ClearLightCache();
}

// A clear still runs the pending pre-frame callbacks instead of dropping them; post-frame
// callbacks stay queued.
ZMERROR ZMShaderManagerBase::PreClearAll() {
    RunCallbacks(m_PreFrameCallbacks);
    return ZMERR_OK;
}

ZMERROR ZMShaderManagerBase::PreProcess() {
    RunCallbacks(m_PreFrameCallbacks);
    return ZMERR_OK;
}

ZMERROR ZMShaderManagerBase::PostProcess() {
    RunCallbacks(m_PostFrameCallbacks);
    return ZMERR_OK;
}

void ZMShaderManagerBase::RunCallbacks(XArray<ZMShaderCallback> &ioList) {
    // A callback may add the next frame's callbacks: run a detached list.
    XArray<ZMShaderCallback> list = ioList;
    // Cleared before the calls, so callbacks added while running remain for the next run and the
    // ones run now are not repeated.
    ioList.Clear();
    for (int i = 0; i < list.Size(); ++i)
        list[i].function(list[i].data);
}

void ZMShaderManagerBase::AddPreFrameCallback(ZMShaderFrameCallback iFunction, void *iData) {
    // Added at the front: after adding A and then B, B runs first. Post-frame callbacks run in the
    // order they were added.
    m_PreFrameCallbacks.PushFront({iFunction, iData});
}

void ZMShaderManagerBase::AddPostFrameCallback(ZMShaderFrameCallback iFunction, void *iData) {
    m_PostFrameCallbacks.PushBack({iFunction, iData});
}

void ZMShaderManagerBase::RegisterTechniqueEnum(ZMShaderTechniques *iEffect) {
    const ZMBehaviorLibraryLink *link = ZMGetBehaviorLibraryLink();
    if (!iEffect || !link)
        return;
    XString text;
    // Techniques named Flat and Glow produce "Flat=0,Glow=1", so the enum value is the technique
    // index. A null name leaves the part before the equals sign empty.
    for (int i = 0; i < iEffect->GetTechniqueCount(); ++i) {
        if (i > 0)
            text += ',';
        const char *name = iEffect->GetTechniqueName(i);
        text += name ? name : "";
        text += '=';
        text += i;
    }
    // A type that already exists gets its declaration replaced, since registering is only for the
    // first time.
    if (link->GuidToType && link->GuidToType(m_Context, ZM_TECHNIQUE_ENUM_GUID) >= 0) {
        if (link->ChangeEnumDeclaration)
            link->ChangeEnumDeclaration(m_Context, ZM_TECHNIQUE_ENUM_GUID, text.CStr());
        return;
    }
    if (link->RegisterEnumType &&
        link->RegisterEnumType(m_Context, ZM_TECHNIQUE_ENUM_GUID, "Technique", text.CStr()) == ZMERR_OK &&
        link->HideParameterType)
        link->HideParameterType(m_Context, ZM_TECHNIQUE_ENUM_GUID);
}

// The cache owns its lists, so references returned by GetNearestLights are invalid after this.
void ZMShaderManagerBase::ClearLightCache() {
    for (auto it = m_LightCache.Begin(); it != m_LightCache.End(); ++it)
        delete it->value;
    m_LightCache.Clear();
}

// The result refers to the cached list and can be longer than iMaxCount: after a request for 8
// lights, a request for 4 gets the same 8. Callers should limit their own loop.
const XArray<ZMLightDistance> &ZMShaderManagerBase::GetNearestLights(ZMObject *iObject, int iMaxCount,
                                                                     BOOL iSort) {
    static const XArray<ZMLightDistance> kNone;
    if (!iObject)
        return kNone;
    if (m_Context->GetObjectsCount() != m_CachedObjectCount) {
        ClearLightCache();
        m_CachedObjectCount = m_Context->GetObjectsCount();
    }
    XArray<ZMLightDistance> *lights = nullptr;
    if (XArray<ZMLightDistance> **cached = m_LightCache.FindPtr(iObject->GetID()))
        lights = *cached;
    else
        lights = m_LightCache.Insert(iObject->GetID(), new XArray<ZMLightDistance>).it->value;
    // A list shorter than the request is rebuilt, so with 2 usable lights and a maximum of 4 this
    // happens on each call.
    if (lights->Size() < iMaxCount)
        FillNearestLights(iObject, iMaxCount, iSort, *lights);
    return *lights;
}

// Starts from empty: refilling a partly filled list would list lights twice.
// Sorted, the nearest of all candidates are kept.
void ZMShaderManagerBase::FillNearestLights(ZMObject *iObject, int iMaxCount, BOOL iSort,
                                            XArray<ZMLightDistance> &oLights) {
    oLights.Clear();
    const ZMEntityLibraryLink *link = ZMGetEntityLibraryLink();
    ZMRenderContext *renderContext = m_Context->GetPlayerRenderContext();
    ZM3dEntity *entity = ZMObjectEntity(iObject);
    // Returns with the list empty when there is no light library, player render context or entity
    // to measure from.
    if (!link || !link->LightClassID || !link->IsLightActive || !renderContext || !entity)
        return;
    YxVector position;
    ZMGetEntityPosition(entity, &position);
    const XObjectPointerArray &candidates = m_Context->GetObjectListByType(link->LightClassID, TRUE);
    for (int i = 0; i < candidates.Size(); ++i) {
        ZMObject *light = candidates[i];
        // Unsorted, the first iMaxCount usable lights are enough; sorted, the scan must go on
        // because the nearest may come last.
        if (!iSort && oLights.Size() >= iMaxCount)
            break;
        if (!renderContext->IsObjectAttached(light) || !light->IsVisible() || !link->IsLightActive(light))
            continue;
        YxVector lightPosition;
        ZMGetEntityPosition(ZMObjectEntity(light), &lightPosition);
        YxVector d = lightPosition - position;
        oLights.PushBack({light->GetID(), sqrtf(d.x * d.x + d.y * d.y + d.z * d.z)});
    }
    if (iSort) {
        // Distances 5, 2 and 9 with a maximum of 2 leave 2 and 5. The stable sort keeps lights at
        // equal distance in candidate order.
        std::stable_sort(
            oLights.Begin(), oLights.End(),
            [](const ZMLightDistance &a, const ZMLightDistance &b) { return a.distance < b.distance; });
        if (oLights.Size() > iMaxCount)
            oLights.Resize(iMaxCount < 0 ? 0 : iMaxCount);
    }
}

// Needed after a shader changes, because records hold a technique index and parameter objects made
// for its earlier state.
void ZMShaderManagerBase::RefreshMaterialsUsingShader(ZMShader *iShader) {
    const ZMEntityLibraryLink *link = ZMGetEntityLibraryLink();
    if (!iShader || !link || !link->MaterialClassID || !link->GetMaterialShader)
        return;
    const XObjectPointerArray &materials = m_Context->GetObjectListByType(link->MaterialClassID, FALSE);
    for (int i = 0; i < materials.Size(); ++i) {
        ZMObject *material = materials[i];
        ZMShaderRecord *record = link->GetMaterialShader(material);
        if (!record || record->m_Shader != iShader)
            continue;
        // Refresh normally replaces this index through SelectTechnique; when the shader is not
        // valid Refresh changes nothing and 0 remains.
        record->m_TechniqueIndex = 0;
        record->Refresh(material);
    }
}
