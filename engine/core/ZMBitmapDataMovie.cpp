// A movie whose frames feed slot 0 of a bitmap.
#include "engine/core/ZMBitmapData.h"

#include "engine/core/ZMMovieReader.h"
#include "engine/core/ZMPluginManager.h"
#include "foundation/files/YxPathSplitter.h"
#include "foundation/images/YxBlitter.h"

void ZMBitmapData::DropMovie() {
    if (!m_Movie)
        return;
    // The reader is released through the record, so this comes before the record is deleted.
    if (m_Movie->m_Reader)
        m_Movie->m_Reader->Release();
    delete m_Movie;
    m_Movie = nullptr;
}

// With a movie the count is its frames, not the slots held in memory: the frames share slot 0.
int ZMBitmapData::GetSlotCount() const {
    if (m_Movie)
        return m_Movie->m_Reader ? m_Movie->m_Reader->GetMovieFrameCount() : 0;
    return m_Slots.Size();
}

int ZMBitmapData::GetCurrentSlot() const {
    return m_Movie ? m_Movie->m_CurrentFrame : m_CurrentSlot;
}

const char *ZMBitmapData::GetMovieFileName() const {
    return m_Movie ? m_Movie->m_FileName.CStr() : nullptr;
}

// Needs a movie to be set. The frame must match the bitmap's size exactly, and the current frame
// number moves only after the pixels have been copied, so a failed read leaves it as it was.
BOOL ZMBitmapData::ShowMovieFrame(int iFrame) {
    Slot *slot = GetSlot(0);
    YxImageDesc frame;
    if (!m_Movie->m_Reader || !slot || !slot->m_Pixels ||
        m_Movie->m_Reader->ReadFrame(iFrame, &frame) != ZMERR_OK || !frame.Image || frame.Width != m_Width ||
        frame.Height != m_Height)
        return FALSE;
    YxBlitImage(frame, SlotDesc(*slot));
    m_Movie->m_CurrentFrame = iFrame;
    m_BitmapFlags |= ZMBITMAPDATA_FORCERESTORE;
    return TRUE;
}

BOOL ZMBitmapData::LoadMovieFile(const char *iName) {
    DropMovie();
    if (!iName || !*iName)
        return FALSE;
    YxPathSplitter parts(iName);
    ZMMovieReader *reader = static_cast<ZMMovieReader *>(
        ZMGetPluginManager()->GetMovieReader(ZMFileExtension(parts.GetExtension())));
    YxImageDesc frame;
    // The file is opened and its first frame read before any slot is destroyed, so an unreadable
    // movie leaves the slots alone, though the previous movie is already gone.
    if (!reader || reader->OpenFile(iName) != ZMERR_OK || reader->ReadFrame(0, &frame) != ZMERR_OK) {
        if (reader)
            reader->Release();
        return FALSE;
    }
    DestroySlotsFrom(0);
    m_BitmapFlags |= ZMBITMAPDATA_INVALID;
    m_CurrentSlot = 0;
    // Until the Movie record exists nothing else holds the reader, so a failure here must release
    // it.
    if (!CreateImage(frame.Width, frame.Height, 32, 0)) {
        reader->Release();
        return FALSE;
    }
    m_Movie = new Movie;
    m_Movie->m_FileName = iName;
    m_Movie->m_Reader = reader;
    return ShowMovieFrame(0);
}
