/*
 * Turns a description of objects, managers, dependencies and files, held in plain structs, into
 * the bytes of a composition. A caller fills the public fields and calls Build, which makes the
 * header and data blocks first because the fixed header in front declares their sizes. The version
 * field picks the layout and decides which parts exist and where object ids and names are kept.
 * The override fields change declared numbers while the content written stays the same, so an
 * image can contradict itself on purpose.
 */
#pragma once
// Writes composition files byte by byte from the format's layout, apart
// from the engine's saver, so that a fault shared by the saver and the
// loader cannot hide: both header parts, the header block (object table,
// dependency table, extra values) or the layouts before it, the data block,
// the included files, each block compressed with zlib when asked.

#include "foundation/YxTypes.h"

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

typedef std::vector<BYTE> Bytes;

// Callers fill this by position, as in {7, classId, "speed", chunk, 0x10000000}, so a new field
// belongs at the end.
struct ImageObject {
    DWORD id = 0;
    int classId = 0;
    std::string name;
    // The chunk's stored form; empty for no chunk.
    Bytes chunk;
    // The name length the table declares when not 0, for damaged files.
    DWORD declaredNameLength = 0;
};

struct ImageManager {
    ZMGUID guid;
    Bytes chunk;
};

struct ImageDependencies {
    int category = 0;
    std::vector<ZMGUID> guids;
    // The count the table declares when not 0, for damaged files.
    DWORD declaredCount = 0;
};

struct ImageFile {
    std::string name;
    std::string content;
};

class CompositionImage {
public:
    DWORD version = 8;
    DWORD writeMode = 0;
    // Whether the blocks are stored compressed (with a compression bit in the write mode).
    bool compress = false;
    DWORD productVersion = 5;
    DWORD productBuild = 0x02010001;
    std::vector<ImageObject> objects;
    std::vector<ImageManager> managers;
    std::vector<ImageDependencies> dependencies;
    std::vector<ImageFile> files;
    // Overrides of what the header and blocks declare, for damaged files.
    int objectCountDelta = 0;
    DWORD maxIdOverride = 0;
    DWORD headerSizeOverride = 0;

    // The fields are left untouched, so one description can be changed slightly and built again.
    Bytes Build() const {
        Bytes header = HeaderBlock();
        Bytes data = DataBlock();
        Bytes storedHeader = compress ? Pack(header) : header;
        Bytes storedData = compress ? Pack(data) : data;
        Bytes out(8, 0);
        // Seven letters and the terminating zero fill the eight bytes. With the six words put
        // next, the first header part is 32 bytes, the checksum at offset 8 and the write mode at
        // offset 24.
        memcpy(out.data(), "Tarq Fi", 8);
        Put(out, 0); // checksum
        Put(out, 0x26052005);
        Put(out, version);
        Put(out, 0);
        // Bit 8 is added to the caller's mode, so the declared mode agrees with the blocks packed
        // above.
        Put(out, compress ? (writeMode | 8) : writeMode);
        Put(out, version >= 8 ? static_cast<DWORD>(storedHeader.size()) : 0);
        // This second part is another 32 bytes, so the data block starts at offset 32 below
        // version 5 and at offset 64 in versions 5 and 6. It gives the data block's stored size
        // before its plain size; the two are equal when nothing is packed.
        if (version >= 5) {
            Put(out, static_cast<DWORD>(storedData.size()));
            Put(out, static_cast<DWORD>(data.size()));
            // Zero below version 6, in step with DataBlock, which leaves the managers out there.
            Put(out, static_cast<DWORD>(version >= 6 ? managers.size() : 0));
            // The delta changes the count alone: three objects with a delta of -1 declare 2, and
            // all three are still written.
            Put(out, static_cast<DWORD>(objects.size() + objectCountDelta));
            Put(out, MaxId());
            Put(out, productVersion);
            Put(out, productBuild);
            Put(out, version >= 8 ? HeaderSize(header) : 0);
        }
        // Version 7 has the object table bare: no padding, no compression and no dependency table.
        // It goes in before dataStart is taken, so the checksum does not cover it.
        if (version == 7)
            Append(out, ObjectTable(false));
        if (version >= 8)
            Append(out, storedHeader);
        size_t dataStart = out.size();
        Append(out, storedData);
        for (const ImageFile &file : files) {
            Put(out, static_cast<DWORD>(file.name.size()));
            out.insert(out.end(), file.name.begin(), file.name.end());
            Put(out, static_cast<DWORD>(file.content.size()));
            out.insert(out.end(), file.content.begin(), file.content.end());
        }
        // Runs last because the sum covers the included files too. Other versions keep the zero
        // put at offset 8.
        if (version >= 2 && version <= 7) {
            // Seed 0, from the data block to the end (the data block is plain here).
            DWORD crc = static_cast<DWORD>(adler32(0, out.data() + dataStart, out.size() - dataStart));
            memcpy(out.data() + 8, &crc, 4);
        }
        return out;
    }

    // Copies the word in the machine's own byte order.
    static void Put(Bytes &ioOut, DWORD iValue) {
        BYTE bytes[4];
        memcpy(bytes, &iValue, 4);
        ioOut.insert(ioOut.end(), bytes, bytes + 4);
    }
    static void Append(Bytes &ioOut, const Bytes &iMore) {
        ioOut.insert(ioOut.end(), iMore.begin(), iMore.end());
    }
    static DWORD Get(const Bytes &iBytes, size_t iOffset) {
        DWORD value;
        memcpy(&value, iBytes.data() + iOffset, 4);
        return value;
    }
    // Changes a built image in place; iOffset + 4 must not pass the end. The checksum is not
    // computed again, so a change in the summed part of a version 2 to 7 image leaves it stale.
    static void Set(Bytes &ioBytes, size_t iOffset, DWORD iValue) {
        memcpy(ioBytes.data() + iOffset, &iValue, 4);
    }
    static Bytes Pack(const Bytes &iPlain) {
        // compressBound gives the worst case, which can exceed the plain size. compress2 then puts
        // the real length in size, and the buffer is cut to it.
        uLongf size = compressBound(iPlain.size());
        Bytes packed(size);
        compress2(packed.data(), &size, iPlain.data(), iPlain.size(), 6);
        packed.resize(size);
        return packed;
    }
    // iSize is the room for the plain bytes, so it must be at least their true count; the result
    // shrinks to what was inflated.
    static Bytes Unpack(const BYTE *iPacked, size_t iPackedSize, size_t iSize) {
        Bytes plain(iSize);
        uLongf size = iSize;
        uncompress(plain.data(), &size, iPacked, iPackedSize);
        plain.resize(size);
        return plain;
    }

private:
    DWORD HeaderSize(const Bytes &iHeader) const {
        return headerSizeOverride ? headerSizeOverride : static_cast<DWORD>(iHeader.size());
    }
    DWORD MaxId() const {
        if (maxIdOverride)
            return maxIdOverride;
        DWORD highest = 0;
        // The top bit is masked off: ids 7, 8 and 0x80000009 give 9. Without objects the result is
        // 0.
        for (const ImageObject &object : objects)
            highest = std::max(highest, object.id & 0x7FFFFFFF);
        return highest;
    }

    Bytes ObjectTable(bool iPadded) const {
        Bytes out;
        size_t names = 0;
        for (const ImageObject &object : objects)
            names += object.name.size();
        // Rounds the names' total up to a multiple of four, which keeps the table's length one
        // too, as the other fields take 16 bytes an entry. Names of 5, 5 and 5 bytes need 1 more;
        // the outer remainder turns 4 into 0 when the total already fits.
        size_t padding = iPadded ? (4 - names % 4) % 4 : 0;
        for (size_t i = 0; i < objects.size(); ++i) {
            const ImageObject &object = objects[i];
            // The last entry alone carries the padding, and its declared length counts it: a
            // 5-byte name with 1 byte of padding declares 6.
            size_t pad = i + 1 == objects.size() ? padding : 0;
            Put(out, object.id);
            Put(out, static_cast<DWORD>(object.classId));
            Put(out, 0);
            Put(out, object.declaredNameLength ? object.declaredNameLength
                                               : static_cast<DWORD>(object.name.size() + pad));
            out.insert(out.end(), object.name.begin(), object.name.end());
            out.insert(out.end(), pad, 0);
        }
        return out;
    }

    Bytes HeaderBlock() const {
        if (version < 8)
            return Bytes();
        Bytes out = ObjectTable(true);
        Put(out, static_cast<DWORD>(dependencies.size()));
        for (const ImageDependencies &category : dependencies) {
            Put(out, static_cast<DWORD>(category.category));
            Put(out,
                category.declaredCount ? category.declaredCount : static_cast<DWORD>(category.guids.size()));
            for (ZMGUID guid : category.guids) {
                Put(out, guid.d1);
                Put(out, guid.d2);
            }
        }
        Put(out, 4);
        Put(out, static_cast<DWORD>(files.size()));
        return out;
    }

    Bytes DataBlock() const {
        Bytes out;
        // Before version 8 the block opens with the highest id and the object count, which
        // versions 5 to 7 also give in the second header part.
        if (version < 8) {
            Put(out, MaxId());
            Put(out, static_cast<DWORD>(objects.size() + objectCountDelta));
        }
        for (const ImageManager &manager : managers) {
            if (version < 6)
                break;
            Put(out, manager.guid.d1);
            Put(out, manager.guid.d2);
            Put(out, static_cast<DWORD>(manager.chunk.size()));
            Append(out, manager.chunk);
        }
        for (const ImageObject &object : objects) {
            // Below version 4 a flag after the id tells whether a chunk follows, and an object
            // without one ends there.
            if (version < 4) {
                Put(out, object.id);
                Put(out, object.chunk.empty() ? 0 : 1);
                if (object.chunk.empty())
                    continue;
                Put(out, static_cast<DWORD>(object.classId));
                Put(out, 0);
                Put(out, static_cast<DWORD>(object.chunk.size() * 4));
                Append(out, object.chunk);
                continue;
            }
            // From version 7 the id stands in the object table instead, so chunks are matched to
            // objects by order. An object without a chunk still writes a size of 0 to keep its
            // place.
            if (version < 7)
                Put(out, object.id);
            Put(out, static_cast<DWORD>(object.chunk.size()));
            Append(out, object.chunk);
        }
        return out;
    }
};
