/*
 * Runs the sound, sprite and texture loaders against real files, with and without a worker thread.
 * A threaded load takes two steps: the first Run starts the worker and asks for another frame, and
 * a later Run without an activated input collects the result once the request is marked done. The
 * tests reach the worker and its request through the block's local parameters, so they can wait
 * for the worker or hold it in the middle of a decode. Images come from ImageMagick, sounds from a
 * scripted test reader. Threaded blocks are stopped before the fixture goes away.
 */
#include "NarrativesFixture.h"

#include "blocks/narratives/NarrativesLoadRequests.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/core/ZMUtilities.h"
#include "engine/core/ZMWaveSound.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMTestSoundManager.h"
#include "engine/testing/ZMTestSoundReader.h"
#include "foundation/system/YxThread.h"
#include "platform/testing/ScratchFolder.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZMSprite.h"

#include <atomic>
#include <cstdio>
#include <latch>
#include <thread>

namespace {

using Narratives::ImageLoadRequest;
using Narratives::SoundLoadRequest;

// Positions of the loaders' local parameters, in the order in which their prototypes declare them.
enum { kThreadLocal, kRequestLocal, kThreadSetting };

// The standard output of a command of the test tools.
std::vector<BYTE> RunTool(const std::string &iCommand) {
    std::vector<BYTE> output;
    FILE *pipe = popen((iCommand + " 2>/dev/null").c_str(), "r");
    // Without a pipe the result is simply empty; MakePng then fails on its pixel count. A command
    // that runs but exits with an error is reported below with its text.
    if (!pipe)
        return output;
    BYTE block[4096];
    for (size_t n; (n = fread(block, 1, sizeof(block), pipe)) > 0;)
        output.insert(output.end(), block, block + n);
    EXPECT_EQ(pclose(pipe), 0) << iCommand;
    return output;
}

class LoadersTest : public NarrativesFixture {
protected:
    // NewObject needs the context and the level, both ready because the base constructor has
    // finished.
    LoadersTest() : m_Owner(NewObject("Loader Owner")) {}
    // The reader script is shared by the whole process, so it is put back to its defaults here.
    // Block sizes, stated sizes and decode hooks would otherwise leak into the next test.
    ~LoadersTest() override { ZMTestSoundReaders::Script() = ZMTestSoundReaderScript(); }

    // Textures and sprites are not made by their classes yet: made in a
    // block of the context's memory, as creation functions make objects.
    template <class T> T *NewImageObject(const char *iName) {
        T *object = new (ZMAllocateObjectBlock(&Context(), sizeof(T))) T(&Context(), iName);
        // Recording makes the object known to the object manager like one made by CreateObject, so
        // it is not deleted by the test.
        Context().GetObjectManager()->RecordNewObject(object);
        return object;
    }
    ZMBehavior *NewLoader(ZMGUID iDeclaration, ZMObject *iTarget, const std::string &iFile, BOOL iThreaded) {
        ZMBehavior *block = NewTargetedBlock(iDeclaration, iTarget);
        // The owner is a behavioral object apart from the target, since a texture, sprite or sound
        // is what the block acts on and not what it belongs to.
        block->SetOwner(m_Owner);
        SetText(block, 0, iFile);
        // The setting also decides the block's inputs: the tests find a second one, "Kill Thread",
        // on a threaded image loader and a single input on an unthreaded one.
        SetSetting<BOOL>(block, kThreadSetting, iThreaded);
        return block;
    }
    // Request must be the type the loader stores: ImageLoadRequest for sprites and textures,
    // SoundLoadRequest for sounds. The pointer is borrowed from the block and is gone after a kill
    // or a reset.
    template <class Request> Request *RequestOf(ZMBehavior *iBlock) {
        Request *request = nullptr;
        iBlock->GetLocalParameterValue(kRequestLocal, &request);
        return request;
    }
    YxThread *WorkerOf(ZMBehavior *iBlock) {
        YxThread *worker = nullptr;
        iBlock->GetLocalParameterValue(kThreadLocal, &worker);
        return worker;
    }
    // Waits until the worker has set "done".
    template <class Request> Request *WaitDone(ZMBehavior *iBlock) {
        Request *request = RequestOf<Request>(iBlock);
        // Acquire ordering keeps later reads of the request's other fields, such as m_Data, from
        // moving ahead of this load. A block without a request returns null at once instead of
        // waiting.
        while (request && !request->m_Done.load(std::memory_order_acquire))
            std::this_thread::yield();
        return request;
    }
    // A PNG of the size made by ImageMagick, with its pixels as ImageMagick
    // decodes them (ARGB words).
    std::string MakePng(const char *iName, int iWidth, int iHeight, std::vector<DWORD> &oPixels) {
        const std::string path = m_Folder / iName;
        // The fixed seed makes the picture repeatable. Alpha rises with the column as i/w, so in a
        // 13 pixel wide image column 0 is 0 and column 6 is 6/13, which exposes a loader that
        // drops alpha or mixes up columns.
        RunTool("convert -seed 7 -size " + std::to_string(iWidth) + "x" + std::to_string(iHeight) +
                " plasma:fractal -alpha set -channel A -fx 'i/w' PNG32:'" + path + "'");
        const std::vector<BYTE> rgba = RunTool("convert '" + path + "' rgba:-");
        oPixels.clear();
        // Four bytes in R, G, B, A order become one ARGB word: 10 20 30 80 in hexadecimal gives
        // 0x80102030.
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
            oPixels.push_back(DWORD(rgba[i + 3]) << 24 | rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]);
        EXPECT_EQ(oPixels.size(), size_t(iWidth * iHeight));
        return path;
    }
    static std::vector<DWORD> SlotPixels(ZMBitmapData &iBitmap, int iSlot) {
        std::vector<DWORD> pixels;
        // Row by row from the top, the order in which MakePng lists its pixels, so the two vectors
        // compare directly. In a 5 by 4 image, pixel (2, 1) is at index 7.
        for (int y = 0; y < iBitmap.GetHeight(); ++y)
            for (int x = 0; x < iBitmap.GetWidth(); ++x)
                pixels.push_back(iBitmap.GetPixel(x, y, iSlot));
        return pixels;
    }
    // Sends the reset callback, which ends the worker and releases its request.
    void Stop(ZMBehavior *iBlock) { iBlock->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_RESET); }

    ZMBeObject *m_Owner;
    ScratchFolder m_Folder;
};

TEST_F(LoadersTest, AThreadedTextureLoadGivesThePixelsOfThePng) {
    std::vector<DWORD> expected;
    const std::string path = MakePng("picture.png", 13, 7, expected);
    auto *texture = NewImageObject<ZMTexture>("Wall");
    ZMBehavior *load = NewLoader(ZM_TEXTURELOAD_GUID, texture, path, TRUE);
    // Parameter 1 is the slot to fill. It is counted apart from the activation inputs, where
    // position 1 is "Kill Thread".
    SetInput<int>(load, 1, 2);
    ASSERT_EQ(load->GetInputCount(), 2);
    EXPECT_STREQ(load->GetInput(1)->GetName(), "Kill Thread");
    EXPECT_EQ(Run(load), ZMBR_ACTIVATENEXTFRAME);
    YxThread *worker = WorkerOf(load);
    ASSERT_NE(worker, nullptr);
    EXPECT_STREQ(worker->GetName().CStr(), "TextureLoader");
    ImageLoadRequest *request = WaitDone<ImageLoadRequest>(load);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->m_Error.load(), 0);
    EXPECT_EQ(request->m_Slot, 2);
    // -1 activates nothing: this frame just polls the request, finds it done and hands the pixels
    // to the texture.
    EXPECT_EQ(Run(load, -1), ZMBR_OK);
    EXPECT_EQ(TakeOutputs(load), std::vector<int>{0});
    ZMBitmapData &bitmap = texture->GetBitmapData();
    // Loading into slot 2 makes the bitmap grow to slots 0, 1 and 2.
    ASSERT_EQ(bitmap.GetSlotCount(), 3);
    EXPECT_EQ(bitmap.GetWidth(), 13);
    EXPECT_EQ(SlotPixels(bitmap, 2), expected);
    EXPECT_STREQ(bitmap.GetSlotFileName(2), path.c_str());
    EXPECT_NE(bitmap.GetSaveFormat(), nullptr);
    EXPECT_EQ(request->m_Reader, nullptr) << "the reader is released";

    // The worker stays for the next request.
    SetInput<int>(load, 1, 0);
    EXPECT_EQ(Run(load), ZMBR_ACTIVATENEXTFRAME);
    EXPECT_EQ(WorkerOf(load), worker);
    WaitDone<ImageLoadRequest>(load);
    EXPECT_EQ(Run(load, -1), ZMBR_OK);
    EXPECT_EQ(SlotPixels(bitmap, 0), expected);

    // Activates "Kill Thread". Both pointers must be null afterwards, so that a later start cannot
    // pick up a worker that has ended.
    Run(load, 1);
    EXPECT_EQ(WorkerOf(load), nullptr) << "Kill Thread";
    EXPECT_EQ(RequestOf<ImageLoadRequest>(load), nullptr);
}

TEST_F(LoadersTest, AnUnthreadedLoadReadsAtOnce) {
    std::vector<DWORD> expected;
    const std::string path = MakePng("sprite.png", 5, 4, expected);
    auto *sprite = NewImageObject<ZMSprite>("Icon");
    ZMBehavior *load = NewLoader(ZM_SPRITELOAD_GUID, sprite, path, FALSE);
    EXPECT_EQ(load->GetInputCount(), 1);
    EXPECT_EQ(Run(load), ZMBR_OK);
    EXPECT_EQ(TakeOutputs(load), std::vector<int>{0});
    EXPECT_EQ(WorkerOf(load), nullptr);
    EXPECT_EQ(SlotPixels(sprite->GetBitmapData(), 0), expected);

    // A negative slot is refused through the "Error" output while the result stays ZMBR_OK. The
    // threaded case behaves the same within the first frame, and no worker is made for it.
    SetInput<int>(load, 1, -1);
    EXPECT_EQ(Run(load), ZMBR_OK);
    EXPECT_EQ(TakeOutputs(load), std::vector<int>{1}) << "a negative slot";
    SetSetting<BOOL>(load, kThreadSetting, TRUE);
    EXPECT_EQ(Run(load), ZMBR_OK);
    EXPECT_EQ(TakeOutputs(load), std::vector<int>{1}) << "a negative slot, threaded";
    EXPECT_EQ(WorkerOf(load), nullptr);

    // The target here is a behavioral object, not a sprite, and that gives an error result instead
    // of an output.
    EXPECT_EQ(Run(NewLoader(ZM_SPRITELOAD_GUID, m_Owner, path, FALSE)), ZMBR_PARAMETERERROR)
        << "not a sprite";
}

TEST_F(LoadersTest, AnExtensionWithoutReaderFailsOnceTheWorkerIsDone) {
    // The file exists, so the start is accepted. The lack of a reader for "xyz" comes to light on
    // the worker, which is why the failure output appears on the polling frame and not on the
    // first.
    const std::string path = m_Folder.Write("picture.xyz", "not an image");
    auto *texture = NewImageObject<ZMTexture>("Wall");
    ZMBehavior *load = NewLoader(ZM_TEXTURELOAD_GUID, texture, path, TRUE);
    EXPECT_EQ(Run(load), ZMBR_ACTIVATENEXTFRAME);
    EXPECT_TRUE(TakeOutputs(load).empty());
    EXPECT_EQ(WaitDone<ImageLoadRequest>(load)->m_Error.load(), 1);
    EXPECT_EQ(Run(load, -1), ZMBR_OK);
    EXPECT_EQ(TakeOutputs(load), std::vector<int>{1});
    // A failed load leaves the texture without any slot.
    EXPECT_EQ(texture->GetBitmapData().GetSlotCount(), 0);
    Stop(load);
}

TEST_F(LoadersTest, AnEmptyTextureNameFailsEvenWhilePolling) {
    std::vector<DWORD> expected;
    const std::string path = MakePng("picture.png", 3, 3, expected);
    auto *texture = NewImageObject<ZMTexture>("Wall");
    ZMBehavior *load = NewLoader(ZM_TEXTURELOAD_GUID, texture, path, TRUE);
    EXPECT_EQ(Run(load), ZMBR_ACTIVATENEXTFRAME);
    // The name is read again on the polling frame, so emptying it fails the load whether or not
    // the worker has finished.
    SetText(load, 0, "");
    EXPECT_EQ(Run(load, -1), ZMBR_OK);
    EXPECT_EQ(TakeOutputs(load), std::vector<int>{1});
    // An empty name and a missing file are both noticed before a worker is started, so these
    // blocks fail in their first frame.
    for (const std::string &file : {std::string(), m_Folder / "missing.png"}) {
        ZMBehavior *other = NewLoader(ZM_TEXTURELOAD_GUID, texture, file, TRUE);
        EXPECT_EQ(Run(other), ZMBR_OK) << file;
        EXPECT_EQ(TakeOutputs(other), std::vector<int>{1}) << file;
        EXPECT_EQ(WorkerOf(other), nullptr) << file;
    }
    Stop(load);
}

class SoundLoadersTest : public LoadersTest {
protected:
    // Sets up a sound whose sizes can be worked out by hand: 8000 bytes last 1000 ms and come in
    // 80 blocks of 100, and the stream buffer of 100 ms holds 800 bytes.
    SoundLoadersTest() : m_Readers({"tsd"}) {
        m_Manager = new ZMTestSoundManager(&Context());
        m_Manager->SetStreamBufferDuration(100);
        m_Sound = Create<ZMWaveSound>(ZMCID_WAVESOUND, "Voice");
        // 8000 bytes a second: a second of sound, in blocks of 100 bytes.
        const ZMWaveFormat format = {ZM_WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
        std::vector<BYTE> data(8000);
        // The value wraps at 256 and neighbouring bytes differ, so a shifted or repeated block
        // shows up. Byte 799 is 5593 modulo 256, which is 217.
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = BYTE(i * 7);
        m_Path = m_Folder / "voice.tsd";
        ZMWriteTestSound(m_Path, format, 1000, data);
        ZMTestSoundReaders::Script().m_BlockSize = 100;
    }

    ZMTestSoundReaders m_Readers;
    ZMTestSoundManager *m_Manager = nullptr;
    ZMWaveSound *m_Sound = nullptr;
    std::string m_Path;
};

TEST_F(SoundLoadersTest, AStreamedThreadedLoadReadsOnlyTheStreamBuffer) {
    ZMBehavior *load = NewLoader(ZM_SOUNDLOAD_GUID, m_Sound, m_Path, TRUE);
    SetInput<BOOL>(load, 1, TRUE);
    EXPECT_EQ(Run(load), ZMBR_ACTIVATENEXTFRAME);
    EXPECT_STREQ(WorkerOf(load)->GetName().CStr(), "Sound Loader Thread");
    EXPECT_TRUE(m_Sound->GetFileStreaming());
    SoundLoadRequest *request = WaitDone<SoundLoadRequest>(load);
    EXPECT_EQ(request->m_Error.load(), 0);
    EXPECT_EQ(request->m_Data.size(), 800u) << "100 ms of 8000 bytes a second";
    // 800 bytes in blocks of 100 take 8 decodes; a ninth would mean that the worker read past the
    // stream buffer.
    EXPECT_EQ(ZMTestSoundReaders::GetDecodeCount(), 8);
    EXPECT_EQ(request->m_StreamBufferMs, 100);
    EXPECT_EQ(Run(load, -1), ZMBR_OK);
    EXPECT_EQ(TakeOutputs(load), std::vector<int>{0});
    ZMTestSoundSource *source = m_Manager->GetTestSource(m_Sound->GetSource());
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->m_Streamed);
    EXPECT_EQ(source->m_Data.size(), 800u);
    EXPECT_EQ(source->m_Data[799], BYTE(799 * 7));
    EXPECT_EQ(m_Sound->GetReader() != nullptr, true) << "the rest streams later from the reader";
    Stop(load);
}

TEST_F(SoundLoadersTest, AWholeThreadedLoadFillsTheSound) {
    ZMBehavior *load = NewLoader(ZM_SOUNDLOAD_GUID, m_Sound, m_Path, TRUE);
    EXPECT_EQ(Run(load), ZMBR_ACTIVATENEXTFRAME);
    EXPECT_EQ(WaitDone<SoundLoadRequest>(load)->m_Data.size(), 8000u);
    EXPECT_EQ(Run(load, -1), ZMBR_OK);
    EXPECT_EQ(TakeOutputs(load), std::vector<int>{0});
    ZMTestSoundSource *source = m_Manager->GetTestSource(m_Sound->GetSource());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->m_Data.size(), 8000u);
    // With all 8000 bytes in the source nothing is left to stream, so the reader is released,
    // unlike after a streamed load.
    EXPECT_TRUE(m_Sound->GetState() & ZMWAVESOUND_FULLYBUFFERED);
    EXPECT_EQ(m_Sound->GetReader(), nullptr);
    EXPECT_EQ(m_Sound->GetSoundLength(), 1000);
    Stop(load);
}

// A reader's size is an estimate: a whole sound, or a streamed one whose
// estimate fits its stream buffer, is read to the reader's end.
TEST_F(SoundLoadersTest, AThreadedLoadReadsUntilTheReaderEndsWhateverItsEstimate) {
    struct Case {
        const char *label;
        BOOL streamed;
        // Bytes the reader claims to hold; the file itself has 8000 in each case. In the last case
        // 400 is below the 800 of the stream buffer, so the sound counts as one that fits and is
        // read whole.
        int statedSize;
    } cases[] = {{"whole, half the size stated", FALSE, 4000},
                 {"whole, no size stated", FALSE, 0},
                 {"streamed, less than the stream buffer stated", TRUE, 400}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ZMTestSoundReaders::Script().m_StatedSize = c.statedSize;
        ZMBehavior *load = NewLoader(ZM_SOUNDLOAD_GUID, m_Sound, m_Path, TRUE);
        SetInput<BOOL>(load, 1, c.streamed);
        EXPECT_EQ(Run(load), ZMBR_ACTIVATENEXTFRAME);
        EXPECT_EQ(WaitDone<SoundLoadRequest>(load)->m_Data.size(), 8000u);
        EXPECT_EQ(Run(load, -1), ZMBR_OK);
        EXPECT_EQ(TakeOutputs(load), std::vector<int>{0});
        ZMTestSoundSource *source = m_Manager->GetTestSource(m_Sound->GetSource());
        ASSERT_NE(source, nullptr);
        ASSERT_EQ(source->m_Data.size(), 8000u);
        EXPECT_EQ(source->m_Data[7999], BYTE(7999 * 7));
        EXPECT_TRUE(m_Sound->GetState() & ZMWAVESOUND_FULLYBUFFERED);
        // The cases share one sound, so each block's worker is ended before the next block starts.
        Stop(load);
    }
}

TEST_F(SoundLoadersTest, AResetWhileDecodingStopsTheWorkerBetweenTwoBlocks) {
    // The request exists only after Run has returned, and the worker may reach the hook before
    // that. The hook therefore waits for this pointer to be set before it looks at m_Quit.
    std::atomic<SoundLoadRequest *> running{nullptr};
    std::latch decoding(1);
    ZMTestSoundReaders::Script().m_OnDecode = [&](int iDecode) {
        // Decodes are numbered from 0, so the hook holds the second block. It releases the latch
        // and then stays in that decode until the worker is told to quit.
        if (iDecode != 1)
            return;
        decoding.count_down();
        SoundLoadRequest *request;
        while (!(request = running.load()) || !request->m_Quit.load())
            std::this_thread::yield();
    };
    ZMBehavior *load = NewLoader(ZM_SOUNDLOAD_GUID, m_Sound, m_Path, TRUE);
    EXPECT_EQ(Run(load), ZMBR_ACTIVATENEXTFRAME);
    running = RequestOf<SoundLoadRequest>(load);
    // Past this line the worker is known to be inside its second decode, so the reset really
    // interrupts a load in progress.
    decoding.wait();
    load->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_RESET);
    // Blocks 0 and 1 were decoded and the loop ended there. The checks that follow rely on the
    // callback having waited for the worker.
    EXPECT_EQ(ZMTestSoundReaders::GetDecodeCount(), 2) << "no block after the one being decoded";
    EXPECT_EQ(WorkerOf(load), nullptr);
    EXPECT_EQ(RequestOf<SoundLoadRequest>(load), nullptr);
    EXPECT_EQ(ZMTestSoundReaders::GetLiveReaders(), 0) << "the record's reader went with it";

    // The hook is removed while no worker runs. The next load would otherwise wait in it for a
    // quit that never comes.
    ZMTestSoundReaders::Script().m_OnDecode = nullptr;
    EXPECT_EQ(Run(load), ZMBR_ACTIVATENEXTFRAME);
    EXPECT_NE(WorkerOf(load), nullptr) << "the next start makes a new worker";
    WaitDone<SoundLoadRequest>(load);
    EXPECT_EQ(Run(load, -1), ZMBR_OK);
    EXPECT_EQ(TakeOutputs(load), std::vector<int>{0});
    // Detaching ends the worker in the same way as a reset.
    load->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_DETACH);
    EXPECT_EQ(WorkerOf(load), nullptr);
}

// The record is the worker's until it is done: a start meanwhile stops the
// worker and hands the new request to a new one.
TEST_F(SoundLoadersTest, AStartWhileDecodingRestartsTheWorker) {
    std::atomic<SoundLoadRequest *> running{nullptr};
    std::latch decoding(1);
    ZMTestSoundReaders::Script().m_OnDecode = [&](int iDecode) {
        // The pointer value 1 marks the hold as spent. It is compared but never dereferenced, and
        // it lets the second worker pass its own decode 1 without counting the latch down again or
        // waiting for a quit.
        if (iDecode != 1 || running.load() == reinterpret_cast<SoundLoadRequest *>(1))
            return;
        decoding.count_down();
        SoundLoadRequest *request;
        while (!(request = running.load()) || !request->m_Quit.load())
            std::this_thread::yield();
        running = reinterpret_cast<SoundLoadRequest *>(1);
    };
    ZMBehavior *load = NewLoader(ZM_SOUNDLOAD_GUID, m_Sound, m_Path, TRUE);
    EXPECT_EQ(Run(load), ZMBR_ACTIVATENEXTFRAME);
    running = RequestOf<SoundLoadRequest>(load);
    decoding.wait();
    // A second start while the first decode is held. It sets m_Quit on the old request, which
    // frees the hook, and the pointer read on the next line belongs to the new request.
    EXPECT_EQ(Run(load), ZMBR_ACTIVATENEXTFRAME);
    SoundLoadRequest *request = WaitDone<SoundLoadRequest>(load);
    // One opening per worker: the second load opens the file anew instead of continuing with the
    // first reader.
    EXPECT_EQ(ZMTestSoundReaders::GetOpenings().size(), 2u);
    EXPECT_EQ(ZMTestSoundReaders::GetLiveReaders(), 1) << "the first worker's reader went with its record";
    EXPECT_EQ(request->m_Data.size(), 8000u) << "the second request read the whole sound";
    EXPECT_EQ(Run(load, -1), ZMBR_OK);
    EXPECT_EQ(TakeOutputs(load), std::vector<int>{0});
    Stop(load);
}

TEST_F(SoundLoadersTest, AReloadedBlockMakesAWorkerOfItsOwn) {
    ZMBehavior *first = NewLoader(ZM_SOUNDLOAD_GUID, m_Sound, m_Path, TRUE);
    EXPECT_EQ(Run(first), ZMBR_ACTIVATENEXTFRAME);
    WaitDone<SoundLoadRequest>(first);
    // Saved while the first block still has a live worker and request. If the state carried those
    // two pointers over, both blocks would use and release the same thread.
    ZMStateChunk *state = ZMSaveObjectState(first, 0xFFFFFFFF);
    ZMBehavior *second = NewLoader(ZM_SOUNDLOAD_GUID, m_Sound, m_Path, TRUE);
    ASSERT_EQ(ZMReadObjectState(second, state), ZMERR_OK);
    // The chunk returned by ZMSaveObjectState belongs to the caller and is no longer needed once
    // it has been read.
    ZMDeleteStateChunk(state);
    EXPECT_EQ(WorkerOf(second), nullptr);
    EXPECT_EQ(RequestOf<SoundLoadRequest>(second), nullptr);
    EXPECT_EQ(Run(second), ZMBR_ACTIVATENEXTFRAME);
    // Each block must have its own pair, since each is stopped separately below.
    EXPECT_NE(WorkerOf(second), WorkerOf(first));
    EXPECT_NE(RequestOf<SoundLoadRequest>(second), RequestOf<SoundLoadRequest>(first));
    WaitDone<SoundLoadRequest>(second);
    Stop(first);
    Stop(second);
}

TEST_F(SoundLoadersTest, AnUnthreadedSoundLoadNamesTheFile) {
    ZMBehavior *load = NewLoader(ZM_SOUNDLOAD_GUID, m_Sound, m_Path, FALSE);
    EXPECT_EQ(load->GetInputCount(), 1);
    EXPECT_EQ(Run(load), ZMBR_OK);
    EXPECT_EQ(TakeOutputs(load), std::vector<int>{0});
    // Without a worker the sound itself is given the file name, and the load succeeds within a
    // single frame.
    EXPECT_STREQ(m_Sound->GetSoundFileName(), m_Path.c_str());
    // With no sound as target the run ends in a parameter error.
    EXPECT_EQ(Run(NewLoader(ZM_SOUNDLOAD_GUID, nullptr, m_Path, FALSE)), ZMBR_PARAMETERERROR);
}

} // namespace
