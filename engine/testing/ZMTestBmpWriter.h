#pragma once
// A fake image writer for tests: it saves 32-bit images as uncompressed
// 32-bit BMP files (a 14-byte file header, a 40-byte information header,
// then the rows from the bottom up, blue, green, red, alpha bytes), which
// image tools read. It is registered as the bitmap reader plug-in of the
// extensions given ("bmp" unless told otherwise) while it lives; it reads
// nothing.

#include <initializer_list>

class ZMTestBmpWriter {
public:
    explicit ZMTestBmpWriter(std::initializer_list<const char *> iExtensions = {"bmp"});
    ~ZMTestBmpWriter();
    ZMTestBmpWriter(const ZMTestBmpWriter &) = delete;
    ZMTestBmpWriter &operator=(const ZMTestBmpWriter &) = delete;
};
