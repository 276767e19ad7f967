#pragma once
// The base of a shading-effect manager: one-shot callbacks run around the
// frame, the hidden parameter enum "Technique" naming an effect's
// techniques, the lights nearest to an object, and the refresh of the
// materials that use a shader. A derived manager gives the shaders.

#include "engine/core/ZMBaseManager.h"
#include "engine/core/ZMShader.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XHashTable.h"
#include "foundation/containers/XString.h"

// The manager materials look their shaders up in.
constexpr ZMGUID ZM_SHADERMANAGER_GUID(0xBA495345, 0x5252B45F);
// The parameter type of the "Technique" enum.
constexpr ZMGUID ZM_TECHNIQUE_ENUM_GUID(0x177B5E3C, 0x248C262A);

typedef void (*ZMShaderFrameCallback)(void *iData);

struct ZMShaderCallback {
    ZMShaderFrameCallback function;
    void *data;
};

struct ZMLightDistance {
    ZM_ID light;
    float distance;
};

class ZMShaderManagerBase : public ZMBaseManager {
public:
    ZMShaderManagerBase(ZMContext *iContext, ZMGUID iGuid, const char *iName)
        : ZMBaseManager(iContext, iGuid, iName) {}
    ~ZMShaderManagerBase() override;

    // Pre-clear-all and pre-process run the pre-frame list, post-process
    // the post-frame list; each list is emptied after its run.
    ZMERROR PreClearAll() override;
    ZMERROR PreProcess() override;
    ZMERROR PostProcess() override;
    ZMDWORD GetValidFunctionsMask() override {
        return ZM_MANAGER_PRECLEARALL | ZM_MANAGER_PREPROCESS | ZM_MANAGER_POSTPROCESS;
    }

    // The shader of that name, null when there is none.
    virtual ZMShader *GetShaderByName(const char *iName) = 0;

    // Runs before the ones already listed.
    void AddPreFrameCallback(ZMShaderFrameCallback iFunction, void *iData);
    // Runs after the ones already listed.
    void AddPostFrameCallback(ZMShaderFrameCallback iFunction, void *iData);
    // The enum "Technique" lists the effect's techniques as name=index; a
    // second call declares it again. Null does nothing.
    void RegisterTechniqueEnum(ZMShaderTechniques *iEffect);
    // At most maxCount visible, active lights of the player's render
    // context with their distances to the object, nearest first when
    // sorted. Kept per object until the context's object count changes.
    const XArray<ZMLightDistance> &GetNearestLights(ZMObject *iObject, int iMaxCount, BOOL iSort);
    // Every material using the shader starts again from technique 0.
    void RefreshMaterialsUsingShader(ZMShader *iShader);

    virtual void SetIntegerSetting(int iValue) { m_IntegerSetting = iValue; }
    virtual void SetTextSetting(const char *iText) { m_TextSetting = iText; }
    virtual void Reserved1(void *) {}
    virtual void Reserved2(void *) {}

protected:
    static void RunCallbacks(XArray<ZMShaderCallback> &ioList);
    void ClearLightCache();
    void FillNearestLights(ZMObject *iObject, int iMaxCount, BOOL iSort, XArray<ZMLightDistance> &oLights);

    int m_IntegerSetting = 0;
    XString m_TextSetting;
    XArray<ZMShaderCallback> m_PreFrameCallbacks;
    XArray<ZMShaderCallback> m_PostFrameCallbacks;
    XHashTable<ZM_ID, XArray<ZMLightDistance> *> m_LightCache;
    int m_CachedObjectCount = -1;
};
