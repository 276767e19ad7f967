/*
 * Stamps each image properties record with its own size and the identifier of its reader, after
 * the common part has received the format's extension.
 */
#include "plugins/readers/ZMImageProperties.h"

namespace {

// Properties is deduced as the derived record, so the size covers the option fields too: 92 for
// PNG, which lets ZMImageReaderBase recognise a whole record.
template <class Properties> void Describe(Properties &ioRecord, ZMGUID iReader) {
    ioRecord.m_Size = sizeof(Properties);
    ioRecord.m_ReaderGuid = iReader;
}

} // namespace

ZMBmpProperties::ZMBmpProperties() : ZMBitmapProperties("bmp") {
    Describe(*this, ZMGUID(0x614a243f, 0x437b3343));
}

ZMTgaProperties::ZMTgaProperties() : ZMBitmapProperties("tga") {
    Describe(*this, ZMGUID(0xbca97223, 0x48578bca));
}

ZMPcxProperties::ZMPcxProperties() : ZMBitmapProperties("pcx") {
    Describe(*this, ZMGUID(0x585c7216, 0x33302657));
}

ZMTiffProperties::ZMTiffProperties() : ZMBitmapProperties("Tif") {
    Describe(*this, ZMGUID(0x1c9165c2, 0x177a7391));
}

ZMJpegProperties::ZMJpegProperties() : ZMBitmapProperties("jpg") {
    Describe(*this, ZMGUID(0x4ae51ac4, 0x04587d76));
}

ZMPngProperties::ZMPngProperties() : ZMBitmapProperties("png") {
    Describe(*this, ZMGUID(0x02d45c7b, 0x4aac16ec));
}
