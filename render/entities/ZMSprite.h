#pragma once
// The sprite (class ZMCID_SPRITE): a 2D entity showing one slot of its
// bitmap. This is the least form its users need until the sprite's own
// drawing and persistence are built: the bitmap and the operations on its
// slots. The render engine registers the class without a creation function
// until then.

#include "engine/core/ZMBitmapData.h"
#include "render/entities/ZM2dEntity.h"

class ZMSprite : public ZM2dEntity {
public:
    ZM_DECLARE_CLASS(ZMSprite)

    explicit ZMSprite(ZMContext *iContext = nullptr, const char *iName = nullptr);

    // Names the slot and loads its file into it (ZMBitmapData::LoadSlotImage).
    BOOL LoadImage(const char *iName, int iSlot = 0) { return m_Bitmap.LoadSlotImage(iName, iSlot); }
    // The slot's image of that size (ZMBitmapData::CreateImage).
    BOOL Create(int iWidth, int iHeight, int iBpp, int iSlot = 0) {
        return m_Bitmap.CreateImage(iWidth, iHeight, iBpp, iSlot);
    }
    int GetSlotCount() const { return m_Bitmap.GetSlotCount(); }
    BOOL SetSlotCount(int iCount) { return m_Bitmap.SetSlotCount(iCount); }
    BYTE *LockSurfacePtr(int iSlot = -1) { return m_Bitmap.LockSurfacePtr(iSlot); }
    BOOL ReleaseSurfacePtr() { return m_Bitmap.ReleaseSurfacePtr(); }
    BOOL SetSlotFileName(int iSlot, const char *iName) { return m_Bitmap.SetSlotFileName(iSlot, iName); }
    BOOL GetImageDesc(YxImageDesc &oDesc) const { return m_Bitmap.GetImageDesc(oDesc); }
    void SetSaveFormat(const ZMBitmapProperties *iFormat) { m_Bitmap.SetSaveFormat(iFormat); }
    // Deletes the video-memory copy; FALSE when there was none (there is
    // none until the sprite draws).
    virtual BOOL FreeVideoMemory();

    ZMBitmapData &GetBitmapData() { return m_Bitmap; }

private:
    ZMBitmapData m_Bitmap;
};
