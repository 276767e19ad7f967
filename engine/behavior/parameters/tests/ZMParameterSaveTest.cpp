/*
 * Checks that behavior parameters survive being saved to a state chunk and loaded back, and that
 * loading copes with older or ill-fitting data. Round-trip tests build a parameter, save it, then
 * load the chunk into a second parameter that often starts with a different type, value or flag,
 * so a check passes only if Load did the work. The other tests write chunks by hand in the layout
 * Load expects: start writing, version, section identifier, type GUID, payload, close. The
 * fixture's context is shared by everything a test creates, which lets saved references resolve to
 * the same live objects.
 */
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMTestObject.h"
#include "engine/testing/behavior/ZMTestParameterContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Owns a chunk for the length of a scope. Load is handed only the raw pointer from get(), so one
// chunk can be loaded several times and is still freed here.
typedef std::unique_ptr<ZMStateChunk> ChunkPtr;

class ParameterSaveTest : public ::testing::Test {
protected:
    // With no arguments this passes a default-constructed GUID and no name, which suits targets
    // whose type is meant to come from the chunk.
    template <class T> T *Make(ZMGUID iType = ZMGUID(), const char *iName = nullptr) {
        return m_Params.Make<T>(iType, iName);
    }
    static ChunkPtr Save(ZMObject *iObject) { return ChunkPtr(iObject->Save(nullptr, 0)); }
    // Copies raw bytes with no conversion, so T has to match what was stored: reading a float
    // parameter as int yields its bit pattern, not a rounded number.
    template <class T> static T ValueOf(ZMParameter *iParameter) {
        T value;
        memcpy(&value, iParameter->GetReadDataPtr(FALSE), sizeof(T));
        return value;
    }
    // T is deduced from the argument, so the literal decides the size written: 1.25f stores four
    // bytes, while 1.25 would store an eight-byte double.
    template <class T> static void Set(ZMParameter *iParameter, T iValue) {
        iParameter->SetValue(&iValue, sizeof(T));
    }

    // A parameter chunk written by hand: the value section with its mode
    // word, the rest up to the caller.
    static ChunkPtr ValueChunk(ZMGUID iGuid, int iMode) {
        // The chunk is returned still open for writing. The caller appends the payload that goes
        // with iMode and must call CloseChunk before loading it.
        ChunkPtr chunk(ZMCreateStateChunk(ZMCID_PARAMETER));
        chunk->StartWrite();
        chunk->SetDataVersion(10);
        chunk->WriteIdentifier(0x40);
        chunk->WriteGuid(iGuid);
        chunk->WriteInt(iMode);
        return chunk;
    }

    ZMTestParameterContext m_Params;
};

TEST_F(ParameterSaveTest, ValuesComeBackWithTheirType) {
    // The text serves as both input and expected output, so it has to be spelled exactly as
    // GetStringValue prints it.
    struct Case {
        ZMGUID type;
        const char *text;
    } cases[] = {
        {GUID_FLOAT, "2.5"},
        {GUID_INT, "-7"},
        {GUID_VECTOR, "1,2,3"},
        {GUID_STRING, "some text"},
        {GUID_MATRIX, "[1,2,3,4][0,1,0,0][0,0,1,0][5,6,7,1]"},
        {GUID_DIRECTION, "-Y"},
        {GUID_RENDEROPTIONS, "Foreground Sprites,Clear ZBuffer"},
        {GUID_COLOR, "255,0,51,255"},
    };
    for (const Case &c : cases) {
        ZMParameter *saved = Make<ZMParameter>(c.type);
        ASSERT_EQ(saved->SetStringValue(c.text), ZMERR_OK) << c.text;
        ChunkPtr chunk = Save(saved);
        EXPECT_EQ(chunk->GetChunkClassID(), ZMCID_PARAMETER);
        // Starts as a bool, a type absent from the table, so a matching GUID afterwards can only
        // have come from the chunk.
        ZMParameter *loaded = Make<ZMParameter>(GUID_BOOL);
        ASSERT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
        EXPECT_EQ(loaded->GetGUID(), c.type) << "the loaded type replaces the one held";
        // GetStringValue is given no buffer size, so the array must hold the longest text in the
        // table: the matrix, 36 characters plus the terminator.
        char text[128];
        loaded->GetStringValue(text);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(loaded->GetDataSize(), saved->GetDataSize());
    }
}

TEST_F(ParameterSaveTest, OutputsKeepTheirDestinations) {
    ZMParameterOut *out = Make<ZMParameterOut>(GUID_FLOAT, "out");
    ZMParameterLocal *first = Make<ZMParameterLocal>(GUID_FLOAT);
    ZMParameterOut *second = Make<ZMParameterOut>(GUID_ANGLE);
    out->AddDestination(first);
    out->AddDestination(second);
    Set(out, 1.25f);
    ChunkPtr chunk = Save(out);
    EXPECT_EQ(chunk->GetChunkClassID(), ZMCID_PARAMETEROUT);
    ZMParameterOut *loaded = Make<ZMParameterOut>();
    // A destination present before loading shows that Load replaces the list: appending would give
    // a count of 3 instead of 2.
    loaded->AddDestination(Make<ZMParameterLocal>());
    ASSERT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
    ASSERT_EQ(loaded->GetDestinationCount(), 2);
    EXPECT_EQ(loaded->GetDestination(0), first);
    EXPECT_EQ(loaded->GetDestination(1), second);
    EXPECT_EQ(ValueOf<float>(loaded), 1.25f);
}

TEST_F(ParameterSaveTest, LocalsKeepTheirSettingsAndMyselfMarks) {
    ZMParameterLocal *setting = Make<ZMParameterLocal>(GUID_INT);
    setting->ModifyObjectFlags(ZM_PARAMETEROUT_SETTINGS, 0);
    Set(setting, 12);
    ZMParameterLocal *loaded = Make<ZMParameterLocal>();
    // The temporary chunk lives until the end of the full expression, so it outlasts the Load call
    // that reads it.
    ASSERT_EQ(loaded->Load(Save(setting).get(), nullptr), ZMERR_OK);
    EXPECT_TRUE(loaded->GetObjectFlags() & ZM_PARAMETEROUT_SETTINGS);
    EXPECT_EQ(ValueOf<int>(loaded), 12);

    ZMTestObject *owner = ZMTestObject::Create(&m_Params.Context(), ZMCID_OBJECT, "Owner");
    ZMParameterLocal *myself = Make<ZMParameterLocal>();
    myself->SetOwner(owner);
    myself->SetAsMyselfParameter(TRUE);
    ChunkPtr chunk = Save(myself);
    // The chunk has to be switched to reading before a section can be sought. SeekIdentifier gives
    // 0 when the section is absent.
    chunk->StartRead();
    EXPECT_EQ(chunk->SeekIdentifier(0x40), 0) << "a myself local saves no value";
    ZMParameterLocal *back = Make<ZMParameterLocal>();
    ASSERT_EQ(back->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_TRUE(back->IsMyselfParameter());
    EXPECT_FALSE(back->GetObjectFlags() & ZM_PARAMETEROUT_SETTINGS);
    // The chunk holds no value section, so the ID checked next cannot come from it; it follows
    // from the owner set here.
    back->SetOwner(owner);
    EXPECT_EQ(ValueOf<ZM_ID>(back), owner->GetID());
}

TEST_F(ParameterSaveTest, InputsKeepTheirSourceSharingAndState) {
    ZMParameterOut *source = Make<ZMParameterOut>(GUID_FLOAT);
    Set(source, 8.0f);
    ZMParameterIn *direct = Make<ZMParameterIn>(GUID_FLOAT);
    direct->SetDirectSource(source);
    // Only the direct input is disabled, so the two IsEnabled checks below expect opposite answers
    // and show that each input saves its own state.
    direct->Enable(FALSE);
    ZMParameterIn *shared = Make<ZMParameterIn>(GUID_FLOAT);
    shared->ShareSourceWith(direct);

    ZMParameterIn *loadedDirect = Make<ZMParameterIn>();
    // The target is marked as shared beforehand although the chunk describes a direct source; the
    // load must still end with source as the real source.
    loadedDirect->ModifyObjectFlags(ZM_PARAMETERIN_SHARED, 0);
    ASSERT_EQ(loadedDirect->Load(Save(direct).get(), nullptr), ZMERR_OK);
    EXPECT_EQ(loadedDirect->GetGUID(), GUID_FLOAT);
    EXPECT_EQ(loadedDirect->GetRealSource(), source);
    EXPECT_FALSE(loadedDirect->IsEnabled());
    ZMParameterIn *loadedShared = Make<ZMParameterIn>();
    ASSERT_EQ(loadedShared->Load(Save(shared).get(), nullptr), ZMERR_OK);
    EXPECT_TRUE(loadedShared->IsShared());
    EXPECT_TRUE(loadedShared->IsEnabled());
    EXPECT_EQ(loadedShared->GetSharedSource(), direct);
    float value = 0.0f;
    // The value is reached in two steps, from the shared input to direct and from there to source,
    // which holds 8. That direct is disabled does not stop the read.
    EXPECT_EQ(loadedShared->GetValue(&value), ZMERR_OK);
    EXPECT_EQ(value, 8.0f);
}

TEST_F(ParameterSaveTest, InputsRefuseSourcesThatAreNotParameters) {
    ZMTestObject *object = ZMTestObject::Create(&m_Params.Context(), ZMCID_OBJECT);
    ZMStateChunk *base = ZMCreateStateChunk(ZMCID_PARAMETERIN);
    base->StartWrite();
    base->SetDataVersion(10);
    base->WriteIdentifier(0x1000);
    base->WriteGuid(GUID_FLOAT);
    // The reference is a plain object where a source parameter belongs. Load still succeeds and
    // takes the type, but leaves the source null.
    base->WriteObject(object);
    base->CloseChunk();
    ChunkPtr chunk(base);
    ZMParameterIn *in = Make<ZMParameterIn>();
    ASSERT_EQ(in->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(in->GetGUID(), GUID_FLOAT);
    EXPECT_EQ(in->GetDirectSource(), nullptr);
}

TEST_F(ParameterSaveTest, OlderInputLayoutsLoad) {
    ZMParameterOut *source = Make<ZMParameterOut>(GUID_INT);
    ZMParameterIn *shared = Make<ZMParameterIn>(GUID_INT);
    shared->SetDirectSource(source);
    struct Case {
        const char *what;
        BYTE version;
        DWORD identifier;
        BOOL sharedExpected;
    } cases[] = {{"old layout, direct", 0, 0x200, FALSE},
                 {"old layout, shared", 0, 0x100, TRUE},
                 {"four references", 10, 0x400, FALSE}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ZMStateChunk *chunk = ZMCreateStateChunk(ZMCID_PARAMETERIN);
        chunk->StartWrite();
        chunk->SetDataVersion(c.version);
        // Version 0 splits the data: section 0x400 holds just the type GUID, and a second section
        // carries the reference, its identifier telling direct (0x200) from shared (0x100).
        // Version 10 keeps the GUID and the references together in 0x400.
        if (c.version == 0) {
            chunk->WriteIdentifier(0x400);
            chunk->WriteGuid(GUID_ID);
            chunk->WriteIdentifier(c.identifier);
            // The cast gives both branches a common type, since input and output pointers do not
            // convert to each other.
            chunk->WriteObject(c.sharedExpected ? static_cast<ZMObject *>(shared) : source);
        } else {
            chunk->WriteIdentifier(0x400);
            chunk->WriteGuid(GUID_INT);
            chunk->WriteObject(nullptr);
            chunk->WriteObject(nullptr);
            // The source comes after two null references, so its position in the section matters.
            chunk->WriteObject(source);
        }
        chunk->CloseChunk();
        ChunkPtr owned(chunk);
        ZMParameterIn *in = Make<ZMParameterIn>();
        ASSERT_EQ(in->Load(owned.get(), nullptr), ZMERR_OK);
        EXPECT_EQ(in->IsShared(), c.sharedExpected);
        // In the shared case the chunk refers to the shared input, not to source; the real source
        // is found by going on through that input's own direct source.
        EXPECT_EQ(in->GetRealSource(), source);
        // Version 0 chunks were written with GUID_ID and must come back as GUID_OBJECT, while the
        // version 10 chunk keeps GUID_INT.
        EXPECT_EQ(in->GetGUID(), c.version == 0 ? GUID_OBJECT : GUID_INT) << "old GUIDs are replaced";
    }
}

TEST_F(ParameterSaveTest, UnknownTypesLeaveTheParameterTypelessWithAWarning) {
    ChunkPtr chunk = ValueChunk(ZMGUID(0xDEAD, 0xBEEF), 1);
    chunk->WriteBufferDwords(4, "abc");
    chunk->CloseChunk();
    ZMParameter *p = Make<ZMParameter>(GUID_FLOAT, "Lost");
    // Cleared after the parameter is made and just before the load, so the single line counted
    // below belongs to Load.
    m_Params.Context().ClearConsole();
    EXPECT_EQ(p->Load(chunk.get(), nullptr), ZMERR_INVALIDARGUMENT);
    // The parameter held a float type before, so -1 shows that a failed load drops the old type
    // instead of keeping it.
    EXPECT_EQ(p->GetType(), -1);
    ASSERT_EQ(m_Params.Context().GetConsoleLines().size(), 1u);
    EXPECT_EQ(m_Params.Context().GetConsoleLines()[0].text,
              "Lost : Unknown Parameter Type (Dll declaring this parameter is maybe absent)");
    EXPECT_TRUE(m_Params.Context().GetConsoleLines()[0].beep);
}

TEST_F(ParameterSaveTest, OldTimeValuesAreWholeMilliseconds) {
    ChunkPtr chunk = ValueChunk(GUID_OLDTIME, 1);
    int ms = 1500;
    chunk->WriteBufferDwords(sizeof(ms), &ms);
    chunk->CloseChunk();
    ZMParameter *p = Make<ZMParameter>();
    ASSERT_EQ(p->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(p->GetGUID(), GUID_TIME);
    // The stored integer is converted, not reinterpreted: 1500 becomes 1500.0f, whereas its raw
    // bits read as a float would be a tiny number near zero.
    EXPECT_EQ(ValueOf<float>(p), 1500.0f);
}

TEST_F(ParameterSaveTest, StoredBuffersShorterThanTheTypeKeepTheDefault) {
    struct Case {
        ZMGUID type;
        int size;
        BOOL kept;
    } cases[] = {{GUID_INT, 2, FALSE},    {GUID_INT, 0, FALSE},    {GUID_INT, 4, TRUE},
                 {GUID_VECTOR, 8, FALSE}, {GUID_VECTOR, 12, TRUE}, {GUID_STRING, 3, TRUE}};
    // The first byte is 1 and the expected defaults begin with 0, so looking at one byte tells a
    // stored value from a default.
    const char bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (const Case &c : cases) {
        ChunkPtr chunk = ValueChunk(c.type, 1);
        chunk->WriteBufferDwords(c.size, c.size ? bytes : nullptr);
        chunk->CloseChunk();
        ZMParameter *p = Make<ZMParameter>();
        ASSERT_EQ(p->Load(chunk.get(), nullptr), ZMERR_OK);
        EXPECT_EQ(p->GetGUID(), c.type);
        const BYTE *value = static_cast<const BYTE *>(p->GetReadDataPtr(FALSE));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value[0], c.kept ? 1 : 0) << "size " << c.size;
        // A refused buffer leaves the default size too: the 2-byte int reports its type's
        // m_DefaultSize, while the 3-byte string, whose length may vary, reports 3.
        EXPECT_EQ(p->GetDataSize(), c.kept ? c.size : p->GetTypeDesc()->m_DefaultSize);
    }
}

TEST_F(ParameterSaveTest, SpecialValuesSaveTheirOwnWay) {
    // A type index is saved as the type's GUID.
    ZMParameter *type = Make<ZMParameter>(GUID_PARAMETERTYPE);
    Set(type, m_Params.Manager()->GuidToType(GUID_VECTOR));
    ChunkPtr chunk = Save(type);
    chunk->StartRead();
    ASSERT_TRUE(chunk->SeekIdentifier(0x40));
    // Skips the parameter's own type GUID, which comes before the mode word; the reads must follow
    // the order in which the section was written.
    chunk->ReadGuid();
    EXPECT_EQ(chunk->ReadInt(), 1);
    EXPECT_EQ(chunk->ReadGuid(), GUID_VECTOR);
    ZMParameter *typeBack = Make<ZMParameter>();
    ASSERT_EQ(typeBack->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(ValueOf<int>(typeBack), m_Params.Manager()->GuidToType(GUID_VECTOR));

    // An object id is saved as a reference.
    ZMTestObject *object = ZMTestObject::Create(&m_Params.Context(), ZMCID_OBJECT);
    ZMParameter *reference = Make<ZMParameter>(GUID_OBJECT);
    Set(reference, object->GetID());
    // Assigning frees the previous chunk, which typeBack has already finished loading.
    chunk = Save(reference);
    chunk->StartRead();
    chunk->SeekIdentifier(0x40);
    chunk->ReadGuid();
    EXPECT_EQ(chunk->ReadInt(), 2);
    ZMParameter *referenceBack = Make<ZMParameter>();
    ASSERT_EQ(referenceBack->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(referenceBack->GetValueObject(), object);

    // A message index is a value of the message manager, with no mode word.
    ZMParameter *message = Make<ZMParameter>(GUID_MESSAGE);
    Set(message, 3);
    chunk = Save(message);
    chunk->StartRead();
    chunk->SeekIdentifier(0x40);
    chunk->ReadGuid();
    // This number stands right after the type GUID, where the other values have mode 1 or 2.
    EXPECT_EQ(chunk->ReadDword(), 0x466A0FACu);
    ZMParameter *messageBack = Make<ZMParameter>();
    ASSERT_EQ(messageBack->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(ValueOf<int>(messageBack), 3);

    // An operation's result is saved without value.
    ZMParameterOut *result = Make<ZMParameterOut>(GUID_FLOAT);
    result->ModifyObjectFlags(ZM_PARAMETEROUT_PARAMOP | ZM_PARAMETEROUT_DELETEAFTERUSE, 0);
    Set(result, 4.0f);
    chunk = Save(result);
    ZMParameterOut *resultBack = Make<ZMParameterOut>(GUID_FLOAT);
    resultBack->ModifyObjectFlags(ZM_PARAMETEROUT_PARAMOP | ZM_PARAMETEROUT_DELETEAFTERUSE, 0);
    // A value different from the saved 4 shows that the load leaves the target's own value alone:
    // 1 must still be there afterwards.
    Set(resultBack, 1.0f);
    ASSERT_EQ(resultBack->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(ValueOf<float>(resultBack), 1.0f);
    EXPECT_TRUE(resultBack->GetObjectFlags() & ZM_PARAMETEROUT_PARAMOP) << "the result mark stays";
    EXPECT_FALSE(resultBack->GetObjectFlags() & ZM_PARAMETEROUT_DELETEAFTERUSE);

    // A parameter saved only for reference has no value section body.
    ZMParameter *reference2 = Make<ZMParameter>(GUID_FLOAT);
    reference2->ModifyObjectFlags(ZM_OBJECT_ONLYFORFILEREFERENCE, 0);
    chunk = Save(reference2);
    chunk->StartRead();
    // The 8 bytes are the type GUID alone, with no mode word or value after it.
    EXPECT_EQ(chunk->SeekIdentifierAndReturnSize(0x40), 8);
}

TEST_F(ParameterSaveTest, PointerValuesDoNotSurviveALoad) {
    ZMParameter *pointer = Make<ZMParameter>(GUID_POINTER);
    Set(pointer, reinterpret_cast<void *>(0x1234));
    ChunkPtr chunk = Save(pointer);
    ZMParameter *back = Make<ZMParameter>(GUID_POINTER);
    // A non-null starting value separates the outcomes: 0x5678 would mean the load left it alone,
    // 0x1234 that it restored the saved pointer. Null is expected.
    Set(back, reinterpret_cast<void *>(0x5678));
    ASSERT_EQ(back->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(ValueOf<void *>(back), nullptr);
    ZMParameter *copy = Make<ZMParameter>(GUID_POINTER);
    ASSERT_EQ(copy->CopyValue(pointer), ZMERR_OK);
    EXPECT_EQ(ValueOf<void *>(copy), nullptr) << "pointers are not copied";
}

TEST_F(ParameterSaveTest, ModesThatDoNotFitTheTypeLeaveTheValue) {
    // What a damaged file may say instead of the type's own save: a buffer,
    // an object, a manager value.
    auto asBuffer = [](ZMStateChunk &c) {
        // All three writers carry 0x54, here as little-endian bytes, so one comparison after the
        // load can spot the number whichever mode delivered it.
        const BYTE bytes[4] = {0x54, 0, 0, 0};
        c.WriteBufferDwords(4, bytes);
    };
    auto asObject = [](ZMStateChunk &c) { c.WriteObjectID(0x54); };
    auto asManager = [](ZMStateChunk &c) {
        c.WriteDword(0);
        c.WriteInt(0x54);
    };
    struct Mode {
        int word;
        // The lambdas capture nothing, so they convert to plain function pointers and a Mode can
        // be copied into the second table below.
        void (*write)(ZMStateChunk &);
    } modes[] = {{1, asBuffer}, {2, asObject}, {0x466A0FAC, asManager}};
    const ZMGUID held[] = {GUID_OBJECTARRAY,        GUID_2DCURVE,
                           GUID_STATECHUNK,         GUID_COPYDEPENDENCIES,
                           GUID_DELETEDEPENDENCIES, GUID_REPLACEDEPENDENCIES,
                           GUID_SAVEDEPENDENCIES,   GUID_POINTER};
    for (ZMGUID type : held)
        for (const Mode &mode : modes) {
            SCOPED_TRACE(::testing::Message() << std::hex << type.d1 << " mode " << mode.word);
            ChunkPtr chunk = ValueChunk(type, mode.word);
            mode.write(*chunk);
            chunk->CloseChunk();
            // Each chunk is loaded twice: into a float parameter, whose type must change during
            // the load, and into one that already has the type.
            for (BOOL typed : {FALSE, TRUE}) {
                ZMParameter *p = Make<ZMParameter>(typed ? type : GUID_FLOAT);
                void *before = ValueOf<void *>(p);
                ASSERT_EQ(p->Load(chunk.get(), nullptr), ZMERR_OK);
                ASSERT_EQ(p->GetGUID(), type);
                EXPECT_NE(ValueOf<void *>(p), reinterpret_cast<void *>(0x54));
                // Only a parameter that already had the type can be expected to keep its value;
                // for the float one the change of type replaces it.
                if (typed) {
                    EXPECT_EQ(ValueOf<void *>(p), before);
                }
                char text[256];
                // The text itself is not checked. The call makes the parameter use whatever value
                // the load left, and the destruction after it does the same for its release.
                p->GetStringValue(text);
                m_Params.Context().DestroyObject(p);
            }
        }

    // Plain types take only the modes they are saved with.
    struct Plain {
        ZMGUID type;
        Mode mode;
    } plain[] = {{GUID_FLOAT, modes[1]}, {GUID_INT, modes[2]}};
    for (const Plain &k : plain) {
        ChunkPtr chunk = ValueChunk(k.type, k.mode.word);
        k.mode.write(*chunk);
        chunk->CloseChunk();
        ZMParameter *p = Make<ZMParameter>(k.type);
        // Writes the integer's bytes even into the float parameter. ValueOf<int> reads the same
        // four bytes back, so 7 compares equal for both types if the load left them alone.
        Set(p, 7);
        ASSERT_EQ(p->Load(chunk.get(), nullptr), ZMERR_OK);
        EXPECT_EQ(ValueOf<int>(p), 7) << k.mode.word;
    }
}

} // namespace
