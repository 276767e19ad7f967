#pragma once
// A bare CFF font (no sfnt wrapper, so not TrueType) written byte by byte:
// the family given, the glyphs space to Z of the standard character set,
// each a box of its own width.

#include <cstdint>
#include <string>
#include <vector>

namespace bare_cff {

using Bytes = std::vector<uint8_t>;

inline void Append(Bytes &ioTo, const Bytes &iFrom) {
    ioTo.insert(ioTo.end(), iFrom.begin(), iFrom.end());
}

// An INDEX with 2-byte offsets.
inline Bytes Index(const std::vector<Bytes> &iItems) {
    Bytes index{uint8_t(iItems.size() >> 8), uint8_t(iItems.size())};
    if (iItems.empty())
        return index;
    index.push_back(2);
    uint32_t offset = 1;
    auto pushOffset = [&] {
        index.push_back(uint8_t(offset >> 8));
        index.push_back(uint8_t(offset));
    };
    pushOffset();
    for (const Bytes &item : iItems) {
        offset += uint32_t(item.size());
        pushOffset();
    }
    for (const Bytes &item : iItems)
        Append(index, item);
    return index;
}

inline Bytes DictInt(int32_t iValue) {
    return {29, uint8_t(iValue >> 24), uint8_t(iValue >> 16), uint8_t(iValue >> 8), uint8_t(iValue)};
}

inline Bytes CharInt(int iValue) {
    return {28, uint8_t(iValue >> 8), uint8_t(iValue)};
}

// Glyph g of the standard character set (1 space, 2 exclam ... 59 Z).
inline Bytes Glyph(int iGlyph) {
    const int width = 200 + 10 * iGlyph;
    Bytes glyph = CharInt(width);
    if (iGlyph >= 2) {
        for (int v : {50, 0})
            Append(glyph, CharInt(v));
        glyph.push_back(21); // rmoveto
        for (int v : {width - 100, 0, 0, 700, 100 - width, 0})
            Append(glyph, CharInt(v));
        glyph.push_back(5); // rlineto
    }
    glyph.push_back(14); // endchar
    return glyph;
}

// The PostScript name is the family without its spaces.
inline std::string Font(const std::string &iFamily) {
    const Bytes header{1, 0, 4, 2};
    Bytes postScriptName;
    for (char c : iFamily)
        if (c != ' ')
            postScriptName.push_back(uint8_t(c));
    const Bytes names = Index({postScriptName});
    const std::string &family = iFamily;
    const Bytes strings = Index({Bytes(family.begin(), family.end())});
    const Bytes globalSubrs = Index({});
    std::vector<Bytes> glyphs;
    for (int g = 0; g < 60; ++g)
        glyphs.push_back(Glyph(g));
    const Bytes charStrings = Index(glyphs);
    const Bytes privateDict{139, 20}; // defaultWidthX 0
    // FamilyName and FullName (string 391), FontBBox, CharStrings, Private.
    auto topDict = [&](int32_t iCharStrings, int32_t iPrivate) {
        Bytes dict{248, 27, 3, 248, 27, 2};
        for (int v : {0, -200, 800, 800})
            Append(dict, CharInt(v));
        dict.push_back(5);
        Append(dict, DictInt(iCharStrings));
        dict.push_back(17);
        Append(dict, DictInt(int32_t(privateDict.size())));
        Append(dict, DictInt(iPrivate));
        dict.push_back(18);
        return dict;
    };
    const size_t topSize = Index({topDict(0, 0)}).size();
    const int32_t charStringsAt =
        int32_t(header.size() + names.size() + topSize + strings.size() + globalSubrs.size());
    const int32_t privateAt = charStringsAt + int32_t(charStrings.size());
    Bytes font = header;
    for (const Bytes &part :
         {names, Index({topDict(charStringsAt, privateAt)}), strings, globalSubrs, charStrings, privateDict})
        Append(font, part);
    return std::string(font.begin(), font.end());
}

} // namespace bare_cff
