#pragma once
// A fake image writer for tests: it saves 32-bit images as uncompressed
// 32-bit BMP files (a 14-byte file header, a 40-byte information header,
// then the rows from the bottom up, blue, green, red, alpha bytes), which
// image tools read. It is registered as the bitmap reader plug-in of the
// "bmp" extension while it lives; it reads nothing.

class ZMTestBmpWriter {
public:
    ZMTestBmpWriter();
    ~ZMTestBmpWriter();
    ZMTestBmpWriter(const ZMTestBmpWriter &) = delete;
    ZMTestBmpWriter &operator=(const ZMTestBmpWriter &) = delete;
};
