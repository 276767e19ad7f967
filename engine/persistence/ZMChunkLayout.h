#pragma once
// Inside a state chunk: the layout of its closed buffer, of sub-chunks held
// in a parent's data, of the identifier chain and of the position lists,
// with the checks that make a stored form safe to read and to walk.

#include "engine/persistence/ZMChunkParser.h"
#include "engine/persistence/ZMStateChunk.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>

// References and object sequences of layouts before version 4.
constexpr DWORD ZM_OLDREFERENCE_MARK[3] = {0xE32BC4C9, 0x134212E3, 0xFCBAE9DC};
constexpr DWORD ZM_OLDSEQUENCE_MARK[5] = {0xE192BD47, 0x13246628, 0x13EAB3CE, 0x7891AEFC, 0x13984562};

// The bytes before a stored form's words: data version, class id, layout
// version and flags.
constexpr int ZM_CHUNK_STOREDHEADER = 4;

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

// Words a manager value takes: two GUID words, then the value (single) or
// the count and two GUID words before the values (sequence).
constexpr int ZM_CHUNK_MANAGERWORDS = 3;

// Whether every entry of a list names iHead words inside a data of iCount
// words, from a single entry's position or from a sequence's count word (the
// elements of sequences are checked where they are used).
BOOL ZMCheckChunkList(const ZMChunkList &iList, int iCount, int iHead);
// The same of every list of the view. Inline: most chunks of a load hold no
// list at all.
inline BOOL ZMCheckChunkLists(const ZMChunkView &iView) {
    return (!iView.objects.count || ZMCheckChunkList(iView.objects, iView.count, 1)) &&
           (!iView.subChunks.count || ZMCheckChunkList(iView.subChunks, iView.count, 1)) &&
           (!iView.managers.count || ZMCheckChunkList(iView.managers, iView.count, ZM_CHUNK_MANAGERWORDS));
}

// Lays out a view of the older layouts, whose counts stand together ahead
// of the words: iCounts[0] data words from iData on, then the object,
// sub-chunk and manager lists of the other three counts. FALSE when a count
// is negative, the words would run past iAvailable words from iData, or a
// list names words outside the data.
BOOL ZMLayOutCountedView(DWORD *iData, const int (&iCounts)[4], int64_t iAvailable, int iVersion,
                         ZMChunkView &oView);

// Takes a count word and the list after it from iWords[ioAt...]; FALSE when
// it runs past iEnd.
inline BOOL ZMTakeChunkList(DWORD *iWords, int64_t &ioAt, int iEnd, ZMChunkList &oList) {
    if (ioAt >= iEnd)
        return FALSE;
    int count = static_cast<int>(iWords[ioAt]);
    if (count < 0 || ioAt + 1 + count > iEnd)
        return FALSE;
    oList.entries = iWords + ioAt + 1;
    oList.count = count;
    ioAt += 1 + count;
    return TRUE;
}

// Splits iWordCount words [N, data, lists by iFlags] into a view. FALSE when
// a count runs past the words or a list names words outside the data.
// oExact, when given, tells whether the words are all the view's and every
// list the flags name holds entries: whether joining the view gives them
// back. Inline: every chunk a load reads is split.
[[gnu::always_inline]] inline BOOL ZMSplitClosedBuffer(DWORD *iWords, int iWordCount, BYTE iFlags,
                                                       int iVersion, ZMChunkView &oView,
                                                       BOOL *oExact = nullptr) {
    oView = ZMChunkView();
    oView.version = iVersion;
    if (iWordCount <= 0)
        return TRUE;
    int count = static_cast<int>(iWords[0]);
    if (count < 0 || 1 + static_cast<int64_t>(count) > iWordCount)
        return FALSE;
    oView.data = iWords + 1;
    oView.count = count;
    int64_t at = 1 + static_cast<int64_t>(count);
    if ((iFlags & ZM_CHUNK_OBJECTLIST) && !ZMTakeChunkList(iWords, at, iWordCount, oView.objects))
        return FALSE;
    if ((iFlags & ZM_CHUNK_SUBCHUNKLIST) && !ZMTakeChunkList(iWords, at, iWordCount, oView.subChunks))
        return FALSE;
    if ((iFlags & ZM_CHUNK_MANAGERLIST) && !ZMTakeChunkList(iWords, at, iWordCount, oView.managers))
        return FALSE;
    if (oExact) {
        constexpr BYTE lists = ZM_CHUNK_OBJECTLIST | ZM_CHUNK_SUBCHUNKLIST | ZM_CHUNK_MANAGERLIST;
        *oExact = at == iWordCount && oView.ListFlags() == (iFlags & lists);
    }
    return ZMCheckChunkLists(oView);
}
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
// last pair reached (-1 for data too short to hold one). Inline: every chunk
// read surveys its chain, most of them from word 0 with a chain of a pair or two.
inline void ZMSurveyChain(const DWORD *iData, int iCount, int iCurrent, ZMChunkFacts &ioFacts,
                          int *oLast = nullptr) {
    ioFacts.ForgetChain();
    ioFacts.chainKnown = TRUE;
    if (oLast)
        *oLast = iCount >= 2 ? 0 : -1;
    if (iCount < 2)
        return;
    const DWORD first = iData[0];
    DWORD identifiers = ZMChunkFacts::Bit(first);
    BOOL current = iCurrent == 0;
    BOOL firstAlone = TRUE;
    // As many pairs as every search visits at most: a longer or looping
    // chain is left to the searches' own walks.
    int pair = 0;
    for (int steps = iCount / 2; steps > 0; --steps) {
        int next = ZMNextIdentifier(iData, iCount, pair);
        if (next < 0)
            break;
        pair = next;
        identifiers |= ZMChunkFacts::Bit(iData[pair]);
        current |= pair == iCurrent;
        firstAlone &= iData[pair] != first;
    }
    if (oLast)
        *oLast = pair;
    ioFacts.identifiers = identifiers;
    ioFacts.whole = current && ZMNextIdentifier(iData, iCount, pair) < 0;
    ioFacts.firstAlone = firstAlone;
}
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
        // Sections are mostly read in the order they were written: the
        // walk's first step, taken here, finds them.
        int next = ZMNextIdentifier(iData, iCount, iCurrent);
        if (next >= 0 && iData[next] == iIdentifier)
            return next;
    }
    return ZMWalkToIdentifier(iData, iCount, iCurrent, iIdentifier);
}

// Calls iVisit on the view and on every sub-chunk nested in it; returns the sum.
int ZMWalkChunk(ZMChunkView &iView, const std::function<int(ZMChunkView &)> &iVisit);
