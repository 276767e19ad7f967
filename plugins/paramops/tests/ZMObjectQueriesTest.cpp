/*
 * Checks the operations that answer questions about objects: activity, derivation, contents of
 * arrays and groups, overlap of boxes, and the state of a wave sound. Many go through Ask, which
 * sets the output to a known value, connects the given objects and runs the operation. That preset
 * lets a test tell an output the function left alone from one it set to zero. Make and Array
 * create the objects in the fixture's context, while the box checks pass plain float values.
 */
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMWaveSound.h"
#include "engine/testing/ZMTestSoundManager.h"
#include "plugins/paramops/ZMOperationGuids.h"
#include "plugins/paramops/tests/ZMParamOpFixture.h"

#include <cmath>

namespace {

// 1000 bytes a second: a byte is a millisecond.
const ZMWaveFormat kFormat = {ZM_WAVE_FORMAT_PCM, 1, 1000, 1000, 1, 8, 0};

class ObjectQueriesTest : public ParamOpTest {
protected:
    ZMParameterLocal *Id(ZMObject *iObject) {
        return Source(GUID_OBJECT, iObject ? iObject->GetID() : ZM_ID(0));
    }
    // The operation on objects (null leaves an input unconnected), its output first set to iKept.
    template <class T = int>
    T Ask(ZMGUID iOperation, ZMGUID iResult, ZMGUID iFirstType, ZMObject *iFirst,
          ZMGUID iSecondType = GUID_NONE, ZMObject *iSecond = nullptr, T iKept = T{}) {
        ZMParameterOperation *operation = NewOperation(iOperation, iResult, iFirstType, iSecondType);
        EXPECT_NE(operation->GetOperationFunction(), nullptr);
        // The preset has to come before the run. Its size is sizeof(T), so T must be the type the
        // result is stored as: int for a flag, float for a time, YxVector for a vector.
        operation->GetOutParameter()->SetValue(&iKept, sizeof(T));
        if (iFirst)
            operation->GetInParameter1()->SetDirectSource(Id(iFirst));
        if (iSecond)
            operation->GetInParameter2()->SetDirectSource(Id(iSecond));
        return Result<T>(operation);
    }
    // The cast is unchecked, so iClass must be the class of T or one derived from it.
    template <class T> T *Make(ZM_CLASSID iClass, const char *iName = nullptr) {
        return static_cast<T *>(Context().CreateObject(iClass, iName));
    }
    // Cells are given as floats and converted by column type: 7 becomes 7.0, the integer 7 or the
    // text "7", and a fraction is cut off except in a float column. A row may be shorter than
    // iColumns but not longer, since each cell looks up its column's type.
    ZMDataArray *Array(std::vector<ZM_ARRAYTYPE> iColumns, std::vector<std::vector<float>> iRows) {
        ZMDataArray *array = Make<ZMDataArray>(ZMCID_DATAARRAY);
        for (ZM_ARRAYTYPE type : iColumns)
            array->InsertColumn(-1, type, "c");
        for (const auto &row : iRows) {
            array->AddRow();
            for (size_t c = 0; c < row.size(); ++c) {
                int r = array->GetRowCount() - 1;
                // SetElementValue gets an address, so the variable behind it must have the
                // column's own type.
                if (iColumns[c] == ZMARRAYTYPE_FLOAT) {
                    float value = row[c];
                    array->SetElementValue(r, int(c), &value);
                } else if (iColumns[c] == ZMARRAYTYPE_STRING) {
                    array->SetElementStringValue(r, int(c), std::to_string(int(row[c])).c_str());
                } else {
                    int value = int(row[c]);
                    array->SetElementValue(r, int(c), &value);
                }
            }
        }
        return array;
    }
};

TEST_F(ObjectQueriesTest, ActivityAndDerivation) {
    ZMBeObject *object = Make<ZMBeObject>(ZMCID_BEOBJECT);
    ZMObject *basic = Make<ZMObject>(ZMCID_OBJECT);
    ZMBehavior *script = Make<ZMBehavior>(ZMCID_BEHAVIOR);
    EXPECT_EQ(Ask(ZM_OP_ISACTIVE, GUID_BOOL, GUID_SCRIPT, script), 0);
    script->Activate(TRUE);
    EXPECT_EQ(Ask(ZM_OP_ISACTIVE, GUID_BOOL, GUID_SCRIPT, script), 1);
    EXPECT_EQ(Ask(ZM_OP_ISACTIVE, GUID_BOOL, GUID_BEOBJECT, object), 0) << "no current scene";
    EXPECT_EQ(Ask(ZM_OP_ISACTIVE, GUID_BOOL, GUID_SCRIPT, nullptr, GUID_NONE, nullptr, 5), 5);

    // A behavioral object is an object but not the reverse, a class counts as derived from itself,
    // and a script is not a behavioral object.
    const struct {
        ZMObject *first, *second;
        int expected;
    } derivations[] = {{object, basic, 1}, {basic, object, 0}, {object, object, 1}, {script, object, 0}};
    for (const auto &d : derivations)
        EXPECT_EQ(Ask(ZM_OP_ISDERIVEDFROM, GUID_BOOL, GUID_OBJECT, d.first, GUID_OBJECT, d.second),
                  d.expected);
    EXPECT_EQ(Ask(ZM_OP_ISDERIVEDFROM, GUID_BOOL, GUID_OBJECT, object, GUID_OBJECT, nullptr, 7), 7)
        << "both must resolve";
    // The signature takes a plain object, yet the answer is the object's real class.
    EXPECT_EQ(Ask(ZM_OP_GETTYPE, GUID_CLASSID, GUID_OBJECT, script), ZMCID_BEHAVIOR);
}

TEST_F(ObjectQueriesTest, ContentsOfArraysAndGroups) {
    const auto i = ZMARRAYTYPE_INT, f = ZMARRAYTYPE_FLOAT, s = ZMARRAYTYPE_STRING;
    auto equal = [&](ZMDataArray *a, ZMDataArray *b) {
        return Ask(ZM_OP_ISCONTENTEQUAL, GUID_BOOL, GUID_DATAARRAY, a, GUID_DATAARRAY, b);
    };
    EXPECT_EQ(equal(nullptr, nullptr), 1);
    EXPECT_EQ(equal(Array({i}, {{1}}), nullptr), 0);
    // The second rows differ in the sign of zero: -0.0 and 0.0 have different bits but equal
    // values, so comparing bytes would fail here.
    EXPECT_EQ(equal(Array({i, f, s}, {{1, 2.5f, 7}, {2, -0.0f, 8}}),
                    Array({i, f, s}, {{1, 2.5f, 7}, {2, 0.0f, 8}})),
              1)
        << "floats compare as values";
    EXPECT_EQ(equal(Array({i, f}, {{1, 2}}), Array({f, i}, {{2, 1}})), 0) << "columns in another order";
    // "7" is the start of "70", so the texts must match to their end.
    EXPECT_EQ(equal(Array({s}, {{7}}), Array({s}, {{70}})), 0);
    EXPECT_EQ(equal(Array({i}, {{1}, {2}}), Array({i}, {{1}})), 0);

    ZMGroup *a = Make<ZMGroup>(ZMCID_GROUP), *b = Make<ZMGroup>(ZMCID_GROUP);
    ZMBeObject *x = Make<ZMBeObject>(ZMCID_BEOBJECT), *y = Make<ZMBeObject>(ZMCID_BEOBJECT);
    a->AddObject(x);
    a->AddObject(y);
    b->AddObject(y);
    auto same = [&]() { return Ask(ZM_OP_ISCONTENTEQUAL, GUID_BOOL, GUID_GROUP, a, GUID_GROUP, b); };
    EXPECT_EQ(same(), 0);
    b->AddObject(x);
    EXPECT_EQ(same(), 1) << "in any order";
    EXPECT_EQ(Ask(ZM_OP_ISCONTENTEQUAL, GUID_BOOL, GUID_GROUP, nullptr, GUID_GROUP, nullptr), 1);
    EXPECT_EQ(Ask(ZM_OP_GETCOUNT, GUID_INT, GUID_GROUP, a), 2);

    // Four rows against three columns keep the two counts apart; the plain count is the number of
    // rows.
    ZMDataArray *counted = Array({i, f, s}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {0, 0, 0}});
    EXPECT_EQ(Ask(ZM_OP_GETCOUNT, GUID_INT, GUID_DATAARRAY, counted), 4);
    EXPECT_EQ(Ask(ZM_OP_GETROWCOUNT, GUID_INT, GUID_DATAARRAY, counted), 4);
    EXPECT_EQ(Ask(ZM_OP_GETCOLUMNCOUNT, GUID_INT, GUID_DATAARRAY, counted), 3);
    EXPECT_EQ(Ask(ZM_OP_GETCOUNT, GUID_INT, GUID_DATAARRAY, nullptr, GUID_NONE, nullptr, -1), -1);
    ZMParameterOperation *collectionCount =
        NewOperation(ZM_OP_GETCOUNT, GUID_INT, GUID_OBJECTARRAY, GUID_NONE);
    EXPECT_EQ(Result<int>(collectionCount), 0) << "an unconnected collection";
}

// Parameter cells are equal when their values have the same size and bytes.
TEST_F(ObjectQueriesTest, ParameterColumnsCompareTheirValues) {
    auto array = [&](ZMGUID iType, std::vector<float> iValue) {
        ZMDataArray *made = Make<ZMDataArray>(ZMCID_DATAARRAY);
        made->InsertColumn(-1, ZMARRAYTYPE_PARAMETER, "p", iType);
        made->AddRow();
        made->SetElementValue(0, 0, iValue.data(), int(iValue.size() * sizeof(float)));
        return made;
    };
    // The third case compares the bytes of 0.0 and -0.0, which differ in the sign bit although the
    // floats are equal. The last one writes the bytes of the float 1 into both cells, so the
    // column types are what sets them apart.
    const struct {
        const char *label;
        ZMDataArray *a, *b;
        int expected;
    } cases[] = {
        {"same vectors", array(GUID_VECTOR, {1, 2, 3}), array(GUID_VECTOR, {1, 2, 3}), 1},
        {"the last float differs", array(GUID_VECTOR, {1, 2, 3}), array(GUID_VECTOR, {1, 2, 4}), 0},
        {"-0.0 is another value", array(GUID_FLOAT, {0.0f}), array(GUID_FLOAT, {-0.0f}), 0},
        {"another parameter type", array(GUID_FLOAT, {1}), array(GUID_INT, {1}), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Ask(ZM_OP_ISCONTENTEQUAL, GUID_BOOL, GUID_DATAARRAY, c.a, GUID_DATAARRAY, c.b), c.expected)
            << c.label;
}

TEST_F(ObjectQueriesTest, BoxesOverlapOnEveryAxis) {
    // Takes the lower corner first but stores the upper one first, the order a box value has in
    // memory.
    auto box = [](float x0, float y0, float z0, float x1, float y1, float z1) {
        return Floats(GUID_BOX, {x1, y1, z1, x0, y0, z0});
    };
    const ZMTestValue unit = box(0, 0, 0, 1, 1, 1);
    // Ranges include their ends: [0, 1] and [1, 2] on x share 1 and collide, while [0, 1] and
    // [1.5, 2] on z do not, and one separated axis is enough for 0. The last two cases mirror each
    // other, so testing just one box's corners against the other cannot pass both.
    const struct {
        const char *label;
        ZMTestValue a, b;
        int expected;
    } cases[] = {
        {"equal boxes", unit, unit, 1},
        {"an unconnected box", unit, Unconnected(GUID_BOX), 0},
        {"touching faces", unit, box(1, 0, 0, 2, 1, 1), 1},
        {"apart on z", unit, box(0, 0, 1.5f, 1, 1, 2), 0},
        // A spans B on x: no corner of A lies in B's range there.
        {"a spans b", box(-5, 0, 0, 5, 1, 1), box(-1, 0, 0, 1, 1, 1), 1},
        {"b spans a", box(-1, 0, 0, 1, 1, 1), box(-5, 0, 0, 5, 1, 1), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Result<int>(BuildValues(ZM_OP_ISCOLLISION, GUID_BOOL, c.a, c.b)), c.expected);
    }
    // An unconnected vector reads as (0, 0, 0), which lies inside this box and on a corner of the
    // unit box. An unconnected box, in contrast, gives 0 above.
    const ZMTestValue around = box(-1, -1, -1, 1, 1, 1);
    EXPECT_EQ(Result<int>(BuildValues(ZM_OP_ISCOLLISION, GUID_BOOL, around, Unconnected(GUID_VECTOR))), 1)
        << "the origin";
    EXPECT_EQ(Result<int>(BuildValues(ZM_OP_ISCOLLISION, GUID_BOOL, unit, Unconnected(GUID_VECTOR))), 1)
        << "on the bound";
    EXPECT_EQ(Result<int>(BuildValues(ZM_OP_ISCOLLISION, GUID_BOOL, unit, Floats(GUID_VECTOR, {2, 0, 0}))),
              0);
}

TEST_F(ObjectQueriesTest, WaveSoundReadings) {
    ZMTestSoundManager *manager = new ZMTestSoundManager(&Context());
    ZMWaveSound *sound = Make<ZMWaveSound>(ZMCID_WAVESOUND, "sound");
    ZMWaveFormat format = kFormat;
    // 3000 bytes at 1000 bytes a second last 3000 ms, the length expected below.
    ASSERT_EQ(sound->Create(ZM_WAVESOUND_POINT, &format, 3000), ZMERR_OK);
    sound->SetGain(0.25f);
    sound->SetCone(90.0f, 180.0f, 0.5f);
    sound->SetMinMaxDistance(2.0f, 40.0f);
    sound->SetLoopMode(TRUE);
    sound->Play();
    // The play position is set by hand so that the played time is a known number: byte 1500 is
    // 1500 ms.
    manager->GetTestSource(sound->GetSource())->m_PlayPosition = 1500;

    EXPECT_EQ(Ask<float>(ZM_OP_GETPLAYEDTIME, GUID_TIME, GUID_WAVESOUND, sound), 1500.0f);
    EXPECT_EQ(Ask<float>(ZM_OP_GETLENGTH, GUID_FLOAT, GUID_WAVESOUND, sound), 3000.0f);
    EXPECT_EQ(Ask(ZM_OP_GETSAMPLINGRATE, GUID_INT, GUID_WAVESOUND, sound), 1000);
    EXPECT_EQ(Ask<float>(ZM_OP_GETGAIN, GUID_FLOAT, GUID_WAVESOUND, sound), 0.25f);
    EXPECT_EQ(Ask(ZM_OP_ISLOOPING, GUID_BOOL, GUID_WAVESOUND, sound), 1);
    EXPECT_EQ(Ask(ZM_OP_ISPLAYING, GUID_BOOL, GUID_WAVESOUND, sound), 1);
    EXPECT_EQ(Ask(ZM_OP_ISPAUSED, GUID_BOOL, GUID_WAVESOUND, sound), 0);
    EXPECT_EQ(Ask(ZM_OP_ISSTREAMING, GUID_BOOL, GUID_WAVESOUND, sound), 0);
    // The cone was set in degrees and is read in radians: 90 gives acos(0), half of pi, and 180
    // gives acos(-1), pi. Converting may round, hence the tolerant comparison for the angles,
    // while the third value comes back exactly.
    YxVector cone = Ask<YxVector>(ZM_OP_GETCONE, GUID_VECTOR, GUID_WAVESOUND, sound);
    EXPECT_FLOAT_EQ(cone.x, float(std::acos(0.0)));
    EXPECT_FLOAT_EQ(cone.y, float(std::acos(-1.0)));
    EXPECT_EQ(cone.z, 0.5f);
    Yx2DVector distances = Ask<Yx2DVector>(ZM_OP_GETMINMAX, GUID_2DVECTOR, GUID_WAVESOUND, sound);
    EXPECT_EQ(distances.x, 2.0f);
    EXPECT_EQ(distances.y, 40.0f);
    EXPECT_EQ(Ask<float>(ZM_OP_GETPITCH, GUID_FLOAT, GUID_WAVESOUND, nullptr, GUID_NONE, nullptr, 9.0f), 9.0f)
        << "no sound leaves the output";
    // A connected object of another class is treated like a missing one: the output stays.
    EXPECT_EQ(Ask<float>(ZM_OP_GETGAIN, GUID_FLOAT, GUID_WAVESOUND, Make<ZMObject>(ZMCID_OBJECT), GUID_NONE,
                         nullptr, 9.0f),
              9.0f)
        << "not a sound";
}

TEST_F(ObjectQueriesTest, SoundFileNamesGoThroughTheOutputsText) {
    new ZMTestSoundManager(&Context());
    ZMWaveSound *sound = Make<ZMWaveSound>(ZMCID_WAVESOUND);
    // Built by hand because Ask returns a value of fixed size and the same operation is run twice
    // here.
    ZMParameterOperation *name = NewOperation(ZM_OP_GETSOUNDFILENAME, GUID_STRING, GUID_WAVESOUND, GUID_NONE);
    name->GetInParameter1()->SetDirectSource(Id(sound));
    name->GetOutParameter()->SetStringValue("before");
    name->DoOperation();
    EXPECT_STREQ(static_cast<const char *>(name->GetOutParameter()->GetReadDataPtr(FALSE)), "before")
        << "no file name keeps the text";
    sound->SetSoundFileName("boom.wav");
    // The second run reads the new name from the sound through the same connection. The text
    // pointer is fetched again, since the new string may be stored elsewhere.
    name->DoOperation();
    EXPECT_STREQ(static_cast<const char *>(name->GetOutParameter()->GetReadDataPtr(FALSE)), "boom.wav");
}

} // namespace
