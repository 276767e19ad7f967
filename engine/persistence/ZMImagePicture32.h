#pragma once
// The 32-bit form of a picture that the image forms of state chunks store:
// the picture itself, or a converted copy that lives as long as this.

#include "foundation/images/YxBlitter.h"
#include "foundation/images/YxPixelFormat.h"

#include <memory>

class ZMPicture32 {
public:
    explicit ZMPicture32(const YxImageDesc &iDesc) : m_Desc(iDesc) {
        if (iDesc.BitsPerPixel == 32)
            return;
        m_Pixels.reset(new BYTE[4 * iDesc.Width * iDesc.Height]);
        m_Desc = YxMakeImageDesc(_32_ARGB8888, iDesc.Width, iDesc.Height, m_Pixels.get());
        YxBlitImage(iDesc, m_Desc);
        if (!iDesc.AlphaMask)
            m_Desc.AlphaMask = 0;
    }
    const YxImageDesc &Desc() const { return m_Desc; }

private:
    YxImageDesc m_Desc;
    std::unique_ptr<BYTE[]> m_Pixels;
};
