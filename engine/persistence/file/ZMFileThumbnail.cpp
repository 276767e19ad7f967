// The picture a saved composition carries of what the player showed, for
// file browsers: a JPEG at most 128 pixels wide or high, stored as the last
// included file with its size and a closing mark behind the JPEG bytes.

#include "engine/persistence/file/ZMFile.h"

#include "engine/core/ZMBitmapReader.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMPathManager.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/core/ZMRenderContext.h"
#include "engine/core/ZMVariableManager.h"
#include "foundation/files/YxFile.h"
#include "foundation/images/YxResample.h"

#include <cmath>
#include <vector>

namespace {

constexpr const char *kThumbnailName = "qzthumbnail.jpg";
constexpr const char *kAntialias = "ZM2_3D/Antialias";
constexpr int kThumbnailSide = 128;
constexpr BYTE kClosingMark[] = {0xA4, 0x0E, 0x80, 0x53, 0x2D, 0x7D, 0xD4, 0x65};

// The longer side 128 pixels, the shorter in proportion.
void ThumbnailSize(int iWidth, int iHeight, int &oWidth, int &oHeight) {
    const BOOL wide = iWidth >= iHeight;
    const int shorter = static_cast<int>(
        std::lround(double(kThumbnailSide) * (wide ? iHeight : iWidth) / (wide ? iWidth : iHeight)));
    oWidth = wide ? kThumbnailSide : shorter;
    oHeight = wide ? shorter : kThumbnailSide;
}

// The context's render picture, taken without antialiasing (which the
// capture cannot read back): the render context is made again on its driver
// without it, and once more with it afterwards.
class AntialiasOff {
public:
    AntialiasOff(ZMContext *iContext, ZMRenderContext *iRenderContext)
        : m_Variables(iContext->GetVariableManager()), m_RenderContext(iRenderContext) {
        if (m_Variables && m_Variables->GetValue(kAntialias, m_Antialias) && m_Antialias != 0)
            Recreate(0);
        else
            m_Antialias = 0;
    }
    ~AntialiasOff() {
        if (m_Antialias != 0)
            Recreate(m_Antialias);
    }
    AntialiasOff(const AntialiasOff &) = delete;
    AntialiasOff &operator=(const AntialiasOff &) = delete;

private:
    void Recreate(int iAntialias) {
        m_Variables->SetValue(kAntialias, iAntialias);
        m_RenderContext->ChangeDriver(-1);
        m_RenderContext->Render();
    }

    ZMVariableManager *m_Variables;
    ZMRenderContext *m_RenderContext;
    int m_Antialias = 0;
};

// The view as a 32-bit picture; FALSE when the surface cannot be read.
BOOL Capture(ZMRenderContext *iRenderContext, YxImageDesc &oImage, std::vector<BYTE> &oPixels) {
    const int bytes = iRenderContext->CopyToMemoryBuffer(nullptr, ZM_RENDERCONTEXT_BACKBUFFER, oImage);
    if (bytes <= 0 || oImage.Width <= 0 || oImage.Height <= 0)
        return FALSE;
    oPixels.assign(static_cast<size_t>(bytes), 0);
    oImage.Image = oPixels.data();
    return iRenderContext->CopyToMemoryBuffer(nullptr, ZM_RENDERCONTEXT_BACKBUFFER, oImage) == bytes;
}

// The JPEG's height, width and byte size, then the closing mark.
BOOL AppendTrailer(const char *iPath, int iWidth, int iHeight) {
    YxFile file;
    if (!file.Open(iPath, YXFILE_READAPPEND))
        return FALSE;
    const DWORD trailer[] = {static_cast<DWORD>(iHeight), static_cast<DWORD>(iWidth),
                             static_cast<DWORD>(file.Size())};
    const BOOL written = file.Write(trailer, sizeof(trailer)) == int(sizeof(trailer)) &&
                         file.Write(kClosingMark, sizeof(kClosingMark)) == int(sizeof(kClosingMark));
    return file.Close() && written;
}

} // namespace

void ZMFile::WriteThumbnail() {
    ZMRenderContext *renderContext = m_Context->GetPlayerRenderContext();
    ZMPathManager *paths = m_Context->GetPathManager();
    if (!renderContext || !paths)
        return;
    YxRect view;
    renderContext->GetViewRect(view);
    if (view.GetWidth() < 1 || view.GetHeight() < 1)
        return;
    YxImageDesc picture;
    std::vector<BYTE> pixels;
    {
        AntialiasOff plain(m_Context, renderContext);
        if (!Capture(renderContext, picture, pixels))
            return;
    }
    int width = 0, height = 0;
    ThumbnailSize(picture.Width, picture.Height, width, height);
    if (width < 1 || height < 1)
        return;
    std::vector<BYTE> small(static_cast<size_t>(width) * height * 4);
    const YxImageDesc thumbnail = YxMakeImageDesc(_32_ARGB8888, width, height, small.data());
    YxResizeImage(picture, thumbnail);

    ZMBitmapReaderPtr writer(
        static_cast<ZMBitmapReader *>(ZMGetPluginManager()->GetBitmapReader(ZMFileExtension("jpg"))));
    if (!writer || !(writer->GetCapabilities() & ZM_READER_SAVEFILE))
        return;
    XString path;
    paths->GetTemporaryFolder(path);
    if (path.Length() == 0)
        return;
    if (path[path.Length() - 1] != '/')
        path += "/";
    path += kThumbnailName;
    if (!writer->SaveFile(path.CStr(), thumbnail, writer->GetDefaultProperties()) ||
        !AppendTrailer(path.CStr(), thumbnail.Width, thumbnail.Height))
        return;
    m_IncludedFiles.PushBack(path);
}
