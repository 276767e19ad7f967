#pragma once
// Inside a state chunk: the layout of its closed buffer, of sub-chunks held
// in a parent's data, of the identifier chain and of the position lists,
// with the checks that make a stored form safe to read and to walk.

#include "engine/persistence/ZMChunkParser.h"
#include "engine/persistence/ZMStateChunk.h"

#include <functional>
#include <initializer_list>
#include <utility>

// References and object sequences of layouts before version 4.
constexpr DWORD ZM_OLDREFERENCE_MARK[3] = {0xE32BC4C9, 0x134212E3, 0xFCBAE9DC};
constexpr DWORD ZM_OLDSEQUENCE_MARK[5] = {0xE192BD47, 0x13246628, 0x13EAB3CE, 0x7891AEFC, 0x13984562};

// Calls iVisit(position, isSequence) for each entry; FALSE at the first
// malformed entry (a -1 with nothing after it, or another negative value).
// A template: every chunk read checks its lists, entry by entry.
template <class Visit> BOOL ZMForEachListEntry(const ZMChunkList &iList, Visit &&iVisit) {
    for (int i = 0; i < iList.count; ++i) {
        int entry = static_cast<int>(iList.entries[i]);
        if (entry == -1) {
            if (++i >= iList.count)
                return FALSE;
            iVisit(static_cast<int>(iList.entries[i]), TRUE);
        } else if (entry >= 0) {
            iVisit(entry, FALSE);
        } else {
            return FALSE;
        }
    }
    return TRUE;
}

// Whether every list entry names words inside the data (the elements of
// sequences are checked where they are used).
BOOL ZMCheckChunkLists(const ZMChunkView &iView);

// Splits iWordCount words [N, data, lists by iFlags] into a view. FALSE when
// a count runs past the words or a list names words outside the data.
BOOL ZMSplitClosedBuffer(DWORD *iWords, int iWordCount, BYTE iFlags, int iVersion, ZMChunkView &oView);
// The same split of words whose split succeeded before, with nothing checked
// again. Inline: every read and renumbering of a loaded chunk takes it.
inline ZMChunkView ZMSplitSoundBuffer(DWORD *iWords, int iWordCount, BYTE iFlags, int iVersion) {
    ZMChunkView view;
    view.version = iVersion;
    if (iWordCount <= 0)
        return view;
    view.count = static_cast<int>(iWords[0]);
    view.data = iWords + 1;
    DWORD *at = view.data + view.count;
    for (auto [flag, list] : {std::pair<BYTE, ZMChunkList *>{ZM_CHUNK_OBJECTLIST, &view.objects},
                              {ZM_CHUNK_SUBCHUNKLIST, &view.subChunks},
                              {ZM_CHUNK_MANAGERLIST, &view.managers}})
        if (iFlags & flag) {
            *list = {at + 1, static_cast<int>(*at)};
            at += 1 + list->count;
        }
    return view;
}
// The words [N, data, each non-empty list], and their view.
// Empty when no storage is left.
ZMChunkView ZMJoinClosedBuffer(const ZMChunkView &iView, ZMChunkBuffer &oWords);
// How many words joining the view gives: N, the data, each non-empty list
// with its count. Inline: every stored form read asks.
inline int ZMJoinedWords(const ZMChunkView &iView) {
    auto listWords = [](const ZMChunkList &iList) { return iList.count ? 1 + iList.count : 0; };
    return 1 + iView.count + listWords(iView.objects) + listWords(iView.subChunks) +
           listWords(iView.managers);
}

// The words a sub-chunk entry takes in its parent's data, and what it holds.
struct ZMSubChunkEntry {
    int words = 0;
    BOOL empty = FALSE;
    BOOL older = FALSE; // the layout before version 4: data words only
    ZM_CLASSID classID = 0;
    BYTE dataVersion = 0;
    BYTE chunkVersion = 0;
    BOOL bound = FALSE;
    ZMChunkView view;
};
// Reads the entry at iWords, iAvailable words being left in the parent's
// data. FALSE when it runs past them or its lists are malformed.
BOOL ZMReadSubChunkEntry(DWORD *iWords, int iAvailable, int iParentVersion, ZMSubChunkEntry &oEntry);

// The identifier pair after iPair in the chain, -1 at its end or when the
// link leaves the data. Inline: every identifier seek follows the chain.
inline int ZMNextIdentifier(const DWORD *iData, int iCount, int iPair) {
    if (iPair < 0 || iPair + 1 >= iCount)
        return -1;
    int next = static_cast<int>(iData[iPair + 1]);
    if (next <= 0 || next >= iCount - 1)
        return -1;
    return next;
}
// The first pair holding iIdentifier, following the chain from word 0; -1 when absent.
int ZMFindIdentifier(const DWORD *iData, int iCount, DWORD iIdentifier);
// Walks the chain from word 0 once into the chain facts of ioFacts; iCurrent
// is the pair the next search starts after. oLast, when given, receives the
// last pair reached (-1 for data too short to hold one).
void ZMSurveyChain(const DWORD *iData, int iCount, int iCurrent, ZMChunkFacts &ioFacts, int *oLast = nullptr);
// The first pair holding iIdentifier, following the chain from the pair
// after iCurrent to its end, then from word 0 round to iCurrent; -1 when
// absent.
int ZMWalkToIdentifier(const DWORD *iData, int iCount, int iCurrent, DWORD iIdentifier);
// The same answer, without the walk where iFacts can tell it. Inline: most
// searches of a load are answered here.
inline int ZMFindIdentifierAfter(const ZMChunkFacts &iFacts, const DWORD *iData, int iCount, int iCurrent,
                                 DWORD iIdentifier) {
    if (iFacts.whole) {
        if (!iFacts.MayHold(iIdentifier))
            return -1;
        // The first search after a rewind usually asks for the first pair,
        // which the walk would come back to last.
        if (iCurrent == 0 && iFacts.firstAlone && iData[0] == iIdentifier)
            return 0;
    }
    return ZMWalkToIdentifier(iData, iCount, iCurrent, iIdentifier);
}

// Calls iVisit on the view and on every sub-chunk nested in it; returns the sum.
int ZMWalkChunk(ZMChunkView &iView, const std::function<int(ZMChunkView &)> &iVisit);
