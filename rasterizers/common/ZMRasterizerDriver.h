#pragma once
// One display adapter as one rasterizer drives it: what it can do (read
// directly by the render engine when it describes its drivers) and the
// drawing contexts it created, which it owns.

#include "foundation/containers/XArray.h"
#include "foundation/containers/XString.h"
#include "rasterizers/common/ZMRasterizerObjects.h"
#include "rasterizers/common/ZMRasterizerTypes.h"

class ZMRasterizerDriver {
public:
    explicit ZMRasterizerDriver(ZMRasterizer *iOwner);
    ZMRasterizerDriver(const ZMRasterizerDriver &) = delete;
    ZMRasterizerDriver &operator=(const ZMRasterizerDriver &) = delete;
    // Deletes the contexts still in the list and the texture formats.
    virtual ~ZMRasterizerDriver();

    // Virtual operations, in slot order.

    // A new context of this driver, kept in its list.
    virtual ZMRasterizerContext *CreateContext();
    // Removes the context from the list and deletes it; TRUE.
    virtual BOOL DestroyContext(ZMRasterizerContext *iContext);

    // Takes ownership of the format.
    void AddTextureFormat(ZMTextureDesc *iFormat) { m_TextureFormats.PushBack(iFormat); }

    // The description fields, in order.
    BOOL m_Hardware = FALSE;
    // 1 once the capabilities are filled.
    BOOL m_CapsUpToDate = FALSE;
    ZMRasterizer *m_Owner;
    // The implementation's word: the DirectX 7 driver's place in its sorted list.
    DWORD m_DriverIndex = 0;
    XArray<ZMDisplayMode> m_DisplayModes;
    XArray<ZMTextureDesc *> m_TextureFormats;
    ZM3dCapabilities m_3DCaps;
    ZM2dCapabilities m_2DCaps;
    XString m_Desc;
    XArray<ZMRasterizerContext *> m_Contexts;
    BOOL m_Stereo = FALSE;
};
