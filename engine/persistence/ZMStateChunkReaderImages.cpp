// Pictures in state chunks in the forms that image readers make: tagged
// image files, and reader-encoded images with their alpha kept apart.
#include "engine/persistence/ZMBlockCodec.h"
#include "engine/persistence/ZMChunkImageServices.h"
#include "engine/persistence/ZMImagePicture32.h"
#include "engine/persistence/ZMStateChunk.h"

#include <strings.h>

#include <cstring>
#include <memory>

namespace {

// The word that opens a reader-encoded image. A lone kNoImage says nothing was stored. After the
// other two come the extension, a GUID and the encoded data; kAlphaApart then adds a count of
// distinct alpha values, followed by the value itself when the count is 1 and by a buffer
// otherwise.
enum ReaderImageKind : DWORD { kNoImage = 0, kAlphaKept = 1, kAlphaApart = 2 };

constexpr int kTagLength = 5;
constexpr int kExtensionBytes = 4;

struct Tag {
    const char *tag;
    const char *extension;
};
const Tag kTags[] = {{"ZMTGA", "tga"}, {"ZMJPG", "jpg"}, {"ZMDIB", "bmp"}, {"ZMBMP", "bmp"},
                     {"ZMTIF", "tif"}, {"ZMGIF", "gif"}, {"ZMPCX", "pcx"}};

// The extension a tag names; null for a buffer without one of the tags.
const char *TaggedExtension(const BYTE *iBuffer, int iSize) {
    // The comparison may read five bytes and the buffer need not end in a zero, so a shorter one
    // is turned away first.
    if (iSize < kTagLength)
        return nullptr;
    for (const Tag &tag : kTags)
        if (strncasecmp(reinterpret_cast<const char *>(iBuffer), tag.tag, kTagLength) == 0)
            return tag.extension;
    return nullptr;
}

// The alpha of a picture kept apart: one value, or one byte a pixel.
struct AlphaPlane {
    int distinct = 0;
    // The last value to be met for the first time, so it speaks for the whole picture only when
    // distinct is 1: bytes 255, 255, 128, 255 give distinct 2 and single 128.
    BYTE single = 0;
    std::unique_ptr<BYTE[]> bytes;
};

// Packs the alpha bytes top row first, without row padding, and counts the distinct values in the
// same pass. Pixels must be four bytes with alpha in the last, which is why WriteReaderImage hands
// over the ZMPicture32 description.
AlphaPlane SplitAlpha(const YxImageDesc &iDesc) {
    AlphaPlane alpha;
    const int count = iDesc.Width * iDesc.Height;
    alpha.bytes.reset(new BYTE[count]);
    BOOL seen[256] = {};
    for (int y = 0; y < iDesc.Height; ++y) {
        const BYTE *row = iDesc.Image + y * iDesc.BytesPerLine;
        for (int x = 0; x < iDesc.Width; ++x) {
            const BYTE value = row[4 * x + 3];
            alpha.bytes[y * iDesc.Width + x] = value;
            if (!seen[value]) {
                seen[value] = TRUE;
                ++alpha.distinct;
                alpha.single = value;
            }
        }
    }
    return alpha;
}

} // namespace

BYTE *ZMStateChunk::ReadTaggedImage(YxImageDesc &oDesc) {
    ReadDword();
    void *stored = nullptr;
    const int size = ReadBuffer(&stored);
    std::unique_ptr<BYTE[]> buffer(static_cast<BYTE *>(stored));
    if (!buffer || size <= 0)
        return nullptr;
    const char *extension = TaggedExtension(buffer.get(), size);
    // The tag is not part of the image file: 1005 bytes starting with ZMJPG, in either case, leave
    // 1000 bytes to load as jpg. An untagged buffer goes whole, as tga.
    const BYTE *file = extension ? buffer.get() + kTagLength : buffer.get();
    const int fileSize = extension ? size - kTagLength : size;
    return ZMGetChunkImageServices()->LoadImage(extension ? extension : "tga", nullptr, file, fileSize,
                                                &oDesc);
}

void ZMStateChunk::WriteReaderImage(const YxImageDesc &iDesc, ZMBitmapReader *iReader,
                                    const ZMBitmapProperties *iSettings) {
    if (!iDesc.Image || iDesc.Width <= 0 || iDesc.Height <= 0 || iDesc.Width > ZM_IMAGE_MAXSIDE ||
        iDesc.Height > ZM_IMAGE_MAXSIDE) {
        WriteDword(kNoImage);
        return;
    }
    ZMPicture32 picture(iDesc);
    BYTE *saved = nullptr;
    char extension[kExtensionBytes] = {};
    ZMGUID guid;
    BOOL keepsAlpha = FALSE;
    const int size = ZMGetChunkImageServices()->SaveImage(iReader, iSettings, picture.Desc(), &saved,
                                                          extension, &guid, &keepsAlpha);
    std::unique_ptr<BYTE[]> data(saved);
    // The kind word is still unwritten here, so a failed save leaves a complete record of one
    // word, which ReadReaderImage answers with FALSE.
    if (size <= 0 || !data) {
        WriteDword(kNoImage);
        return;
    }
    // Alpha goes apart only if the saved form loses it and the picture has some to lose.
    const BOOL apart = !keepsAlpha && picture.Desc().AlphaMask != 0;
    WriteDword(apart ? kAlphaApart : kAlphaKept);
    WriteBufferNoSize(kExtensionBytes, extension);
    WriteGuid(guid);
    WriteBuffer(size, data.get());
    if (!apart)
        return;
    AlphaPlane alpha = SplitAlpha(picture.Desc());
    WriteDword(alpha.distinct);
    if (alpha.distinct == 1)
        WriteDword(alpha.single);
    else
        WriteBuffer(iDesc.Width * iDesc.Height, alpha.bytes.get());
}

BOOL ZMStateChunk::ReadReaderImage(YxImageDesc &ioDesc) {
    const DWORD kind = ReadDword();
    if (kind != kAlphaKept && kind != kAlphaApart)
        return FALSE;
    // One byte more than is stored, so the string is terminated even when all four bytes are used.
    char extension[kExtensionBytes + 1] = {};
    ReadAndFillBufferNoSize(kExtensionBytes, extension);
    const ZMGUID guid = ReadGuid();
    void *stored = nullptr;
    const int size = ReadBuffer(&stored);
    std::unique_ptr<BYTE[]> data(static_cast<BYTE *>(stored));
    AlphaPlane alpha;
    int alphaSize = 0;
    // Alpha is taken before the data is decoded, so a picture that fails to load still leaves the
    // chunk past its whole record.
    if (kind == kAlphaApart) {
        alpha.distinct = ReadInt();
        if (alpha.distinct == 1) {
            alpha.single = static_cast<BYTE>(ReadDword());
        } else {
            void *bytes = nullptr;
            alphaSize = ReadBuffer(&bytes);
            alpha.bytes.reset(static_cast<BYTE *>(bytes));
        }
    }
    if (HasReadError() || !data)
        return FALSE;
    YxImageDesc loaded;
    std::unique_ptr<BYTE[]> pixels(
        ZMGetChunkImageServices()->LoadImage(extension, &guid, data.get(), size, &loaded));
    if (!pixels)
        return FALSE;
    // The alpha size can be checked only now, since the record holds no width or height of its
    // own.
    if (kind == kAlphaApart && alpha.distinct != 1 && alphaSize != loaded.Width * loaded.Height)
        return FALSE;
    // An Image of -1 asks for a picture to be allocated: the description becomes the loaded one
    // with tightly packed rows, 300 bytes for 100 pixels of 24 bits, and the caller owns the new
    // pixels. Otherwise the caller's picture must match in size.
    if (ioDesc.Image == reinterpret_cast<BYTE *>(-1)) {
        ioDesc = loaded;
        ioDesc.BytesPerLine = loaded.Width * loaded.BitsPerPixel / 8;
        ioDesc.Image = new BYTE[ioDesc.BytesPerLine * loaded.Height];
    } else if (!ioDesc.Image || ioDesc.Width != loaded.Width || ioDesc.Height != loaded.Height) {
        return FALSE;
    }
    YxBlitImage(loaded, ioDesc);
    if (kind == kAlphaApart && ioDesc.AlphaMask) {
        if (alpha.distinct == 1)
            YxSetImageAlpha(ioDesc, alpha.single);
        else
            YxSetImageAlphaArray(ioDesc, alpha.bytes.get());
    }
    return TRUE;
}
