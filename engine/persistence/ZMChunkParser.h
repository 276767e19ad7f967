#pragma once
// The reader and the writer a state chunk works through.

#include "engine/persistence/ZMChunkLayout.h"

class ZMChunkParser : public ZMPoolAllocated {
public:
    virtual ~ZMChunkParser() = default;
    virtual BOOL IsReader() const = 0;
    virtual BOOL IsWriter() const = 0;
};

// Reads the closed buffer in place.
class ZMChunkReader : public ZMChunkParser {
public:
    BOOL IsReader() const override { return TRUE; }
    BOOL IsWriter() const override { return FALSE; }
    int Remaining() const { return view.count - position; }

    int position = 0;
    int identifier = 0; // the current identifier pair
    ZMChunkView view;
};

class ZMChunkWriter : public ZMChunkParser {
public:
    // The most words a chunk holds; larger writes are refused.
    static constexpr int MAXWORDS = 0x4000000;

    BOOL IsReader() const override { return FALSE; }
    BOOL IsWriter() const override { return TRUE; }
    // Room for iWords at the position, growing the data to the next power of
    // two of words; new words are zero.
    BOOL Reserve(int iWords);
    int Size() const { return position > recordedSize ? position : recordedSize; }

    int position = 0;
    // The first and last identifier pairs written, -1 before the first.
    int firstIdentifier = -1;
    int lastIdentifier = -1;
    int recordedSize = 0;
    XArray<DWORD> data; // every element is in use: the size is the capacity
    XArray<DWORD> objects;
    XArray<DWORD> subChunks;
    XArray<DWORD> managers;
};
