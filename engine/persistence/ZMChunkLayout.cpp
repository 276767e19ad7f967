/*
 * Reads, checks and rebuilds the word layout of state chunks. Views point into the caller's words
 * rather than copying them, so they last only as long as those words; ZMJoinClosedBuffer is the
 * exception and copies into a buffer the caller supplies. Walk goes through the sub-chunk
 * positions of a view, has ZMReadSubChunkEntry decode each entry in the current or older layout,
 * and descends into the result. Counts, positions and links are treated as possibly damaged, so
 * they are bounded before use and chain searches have a step limit.
 */
#include "engine/persistence/ZMChunkLayout.h"

#include <cstdint>
#include <cstring>

BOOL ZMLayOutCountedView(DWORD *iData, const int (&iCounts)[4], int64_t iAvailable, int iVersion,
                         ZMChunkView &oView) {
    // Summed in 64 bits, since four large counts would overflow an int and slip past the check
    // below.
    int64_t total = 0;
    for (int c : iCounts) {
        if (c < 0)
            return FALSE;
        total += c;
    }
    if (total > iAvailable)
        return FALSE;
    oView = ZMChunkView();
    oView.version = iVersion;
    oView.data = iData;
    oView.count = iCounts[0];
    // The lists follow the data with no count words between them: counts of 10, 2, 1 and 0 put the
    // data at words 0 to 9, objects at 10 and 11 and the sub-chunk list at 12.
    DWORD *lists = iData + iCounts[0];
    oView.objects = {lists, iCounts[1]};
    oView.subChunks = {lists + iCounts[1], iCounts[2]};
    oView.managers = {lists + iCounts[1] + iCounts[2], iCounts[3]};
    return ZMCheckChunkLists(oView);
}

namespace {

// Deeper nesting than real saves ever make is left unwalked, so that a
// damaged form cannot exhaust the stack.
constexpr int MAXNESTING = 256;

DWORD *CopyWords(const DWORD *iWords, int iCount, DWORD *oAt) {
    // An empty run may have a null source, which memcpy must not be given.
    if (iCount > 0)
        memcpy(oAt, iWords, iCount * sizeof(DWORD));
    return oAt + iCount;
}

// Appends a non-empty list at oAt; oList becomes the copy.
DWORD *AppendList(const ZMChunkList &iList, DWORD *oAt, ZMChunkList &oList) {
    // An empty list gets no count word either, which matches the size ZMJoinedWords reserves.
    if (iList.count == 0)
        return oAt;
    *oAt = static_cast<DWORD>(iList.count);
    oList = {oAt + 1, iList.count};
    return CopyWords(iList.entries, iList.count, oAt + 1);
}

// Sub-chunk header words: S, class id, versions, N, file flag, I, C, M.
BOOL ReadCurrentEntry(DWORD *iWords, int iSize, int iParentVersion, ZMSubChunkEntry &oEntry) {
    // The manager count exists only when the parent is version 5 or later. Both header sizes
    // include S, which iSize leaves out.
    int header = iParentVersion >= 5 ? 8 : 7;
    if (iSize + 1 < header)
        return FALSE;
    // The data version is in the low byte and the chunk version in bits 16 to 23: 0x00070002 means
    // data version 2, chunk version 7.
    DWORD versions = iWords[2];
    oEntry.classID = static_cast<int>(iWords[1]);
    oEntry.dataVersion = static_cast<BYTE>(versions & 0xFF);
    oEntry.chunkVersion = static_cast<BYTE>((versions >> 16) & 0xFF);
    oEntry.bound = iWords[4] == 1;
    int counts[4] = {static_cast<int>(iWords[3]), static_cast<int>(iWords[5]), static_cast<int>(iWords[6]),
                     header == 8 ? static_cast<int>(iWords[7]) : 0};
    // The entry's size word S is not among its iSize words.
    return ZMLayOutCountedView(iWords + header, counts, iSize - (header - 1), oEntry.chunkVersion,
                               oEntry.view);
}

// Older layout: S, class id, N, one unused word, N data words.
BOOL ReadOlderEntry(DWORD *iWords, int iSize, ZMSubChunkEntry &oEntry) {
    if (iSize < 3)
        return FALSE;
    int count = static_cast<int>(iWords[2]);
    // Class id, N and the unused word make up the 3; S is again not in iSize.
    if (count < 0 || 3 + static_cast<int64_t>(count) > iSize)
        return FALSE;
    oEntry.older = TRUE;
    oEntry.classID = static_cast<int>(iWords[1]);
    oEntry.view.version = 0;
    oEntry.view.data = iWords + 4;
    oEntry.view.count = count;
    return TRUE;
}

// Visits a view before its sub-chunks. A view at the depth limit is still visited, but nothing
// below it is.
int Walk(ZMChunkView &iView, const std::function<int(ZMChunkView &)> &iVisit, int iDepth) {
    int total = iVisit(iView);
    if (iDepth >= MAXNESTING)
        return total;
    ZMForEachListEntry(iView.subChunks, [&](int p, BOOL sequence) {
        if (p < 0 || p >= iView.count)
            return;
        // A sequence's position names its count word, and its entries follow one after another.
        int at = sequence ? p + 1 : p;
        int entries = sequence ? static_cast<int>(iView.data[p]) : 1;
        for (int i = 0; i < entries; ++i) {
            ZMSubChunkEntry entry;
            // A bad entry ends only this position or sequence; the walk goes on with the next list
            // entry. A damaged count stops here too once the data runs out.
            if (!ZMReadSubChunkEntry(iView.data + at, iView.count - at, iView.version, entry))
                return;
            if (!entry.empty && !entry.older)
                total += Walk(entry.view, iVisit, iDepth + 1);
            at += entry.words;
        }
    });
    return total;
}

} // namespace

BOOL ZMCheckChunkList(const ZMChunkList &iList, int iCount, int iHead) {
    BOOL inside = TRUE;
    BOOL wellFormed = ZMForEachListEntry(iList, [&](int p, BOOL) {
        // iHead words must fit from p on: with 10 words and a head of 3, positions 0 to 7 pass.
        if (p < 0 || p + static_cast<int64_t>(iHead) > iCount)
            inside = FALSE;
    });
    return wellFormed && inside;
}

// iView must not point into oWords, which is cleared before anything is copied. Three data words
// and a one-entry sub-chunk list become [3, d, d, d, 1, s].
ZMChunkView ZMJoinClosedBuffer(const ZMChunkView &iView, ZMChunkBuffer &oWords) {
    oWords.Clear();
    ZMChunkView joined;
    joined.version = iView.version;
    // A view with nothing in it joins to no words at all, not to a lone zero count;
    // ZMSplitClosedBuffer accepts that form.
    if (!iView.data && iView.count == 0 && iView.ListFlags() == 0)
        return joined;
    if (!oWords.Resize(ZMJoinedWords(iView)))
        return joined;
    DWORD *at = oWords.Begin();
    *at = static_cast<DWORD>(iView.count);
    joined.data = at + 1;
    joined.count = iView.count;
    at = CopyWords(iView.data, iView.count, at + 1);
    at = AppendList(iView.objects, at, joined.objects);
    at = AppendList(iView.subChunks, at, joined.subChunks);
    AppendList(iView.managers, at, joined.managers);
    return joined;
}

BOOL ZMReadSubChunkEntry(DWORD *iWords, int iAvailable, int iParentVersion, ZMSubChunkEntry &oEntry) {
    oEntry = ZMSubChunkEntry();
    if (iAvailable < 1)
        return FALSE;
    int size = static_cast<int>(iWords[0]);
    // The entry takes size + 1 words, so a size equal to iAvailable is already one too many.
    if (size < 0 || size >= iAvailable)
        return FALSE;
    oEntry.words = size + 1;
    if (size == 0) {
        oEntry.empty = TRUE;
        return TRUE;
    }
    // Under a newer parent, an entry also counts as older when its third word plus 4 equals its
    // size: size 14 with a third word of 10 is read as ten data words. In the current layout that
    // word holds the versions.
    if (iParentVersion < 4 || (size >= 2 && static_cast<int64_t>(iWords[2]) + 4 == size))
        return ReadOlderEntry(iWords, size, oEntry);
    return ReadCurrentEntry(iWords, size, iParentVersion, oEntry);
}

int ZMFindIdentifier(const DWORD *iData, int iCount, DWORD iIdentifier) {
    // A damaged chain may loop: no chain holds more pairs than half the words.
    int steps = iCount / 2 + 1;
    // A pair is an identifier and the index of the next pair. When an identifier occurs twice, the
    // first in chain order is returned.
    for (int pair = iCount >= 2 ? 0 : -1; pair >= 0 && steps-- > 0;
         pair = ZMNextIdentifier(iData, iCount, pair))
        if (iData[pair] == iIdentifier)
            return pair;
    return -1;
}

int ZMWalkToIdentifier(const DWORD *iData, int iCount, int iCurrent, DWORD iIdentifier) {
    // A damaged chain that loops elsewhere ends after as many steps as the
    // data can hold pairs.
    int pair = ZMNextIdentifier(iData, iCount, iCurrent);
    // Running off the end wraps to word 0, and iCurrent is compared last, before giving up. In a
    // chain 0, 4, 9 with iCurrent 4, the order is 9, 0, 4.
    for (int steps = iCount / 2 + 1; steps > 0; --steps) {
        if (pair < 0)
            pair = 0;
        if (iData[pair] == iIdentifier)
            return pair;
        if (pair == iCurrent)
            return -1;
        pair = ZMNextIdentifier(iData, iCount, pair);
    }
    return -1;
}

int ZMWalkChunk(ZMChunkView &iView, const std::function<int(ZMChunkView &)> &iVisit) {
    return Walk(iView, iVisit, 0);
}
