/*
 * Checks the operations that draw random values, read the render context, the level and the scene,
 * work on texts and convert between texts and other types. Operations are created by operation,
 * result and operand types, get their sources plugged in, and are run to compare their outputs.
 * Several tests run the same operation again after the surroundings have changed, so that stale
 * outputs show. Others fix side effects that a result alone does not reveal, such as the number
 * and order of random draws or operand reads.
 */
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMMessageManager.h"
#include "engine/core/ZMRenderContext.h"
#include "engine/core/ZMScene.h"
#include "foundation/geometry/YxRect.h"
#include "foundation/math/YxColor.h"
#include "foundation/math/YxRandom.h"
#include "foundation/math/YxVector.h"
#include "plugins/paramops/ZMOperationGuids.h"
#include "plugins/paramops/tests/ZMParamOpFixture.h"
#include "render/engine/ZMRenderClassIds.h"

#include <cstring>
#include <string>

namespace {

// Close to 1/32767, the reciprocal of the highest draw, so that draws from 0 to 32767 cover 0 to
// 1.
const float kScale = 3.0518509e-05f;

// A render context whose view is a part of its window.
class ViewedRenderContext : public ZMRenderContext {
public:
    using ZMRenderContext::ZMRenderContext;
    // Differs from the window rectangle set in the test, so an operation that confuses the view
    // with the window is noticed.
    void GetViewRect(YxRect &oRect) override { oRect = YxRect(10, 20, 110, 70); }
};

class ContextOperationsTest : public ParamOpTest {
protected:
    ZMParameterLocal *Text(const char *iText) {
        ZMParameterLocal *local = NewLocal(GUID_STRING);
        // The size counts the terminating zero: "abc" is stored as 4 bytes.
        local->SetValue(iText, static_cast<int>(strlen(iText)) + 1);
        return local;
    }
    static std::string TextOf(ZMParameterOperation *iOperation) {
        ZMParameterOut *out = iOperation->GetOutParameter();
        iOperation->DoOperation();
        const char *text = static_cast<const char *>(out->GetReadDataPtr(FALSE));
        // The length is bounded by the data size, so a text without a terminating zero is not read
        // past its end.
        return text ? std::string(text, strnlen(text, out->GetDataSize())) : std::string("<none>");
    }
    // A text operation with the texts plugged in, null leaving an operand unconnected.
    ZMParameterOperation *OnTexts(ZMGUID iOperation, ZMGUID iResult, const char *iFirst,
                                  const char *iSecond) {
        // Null and "" mean different things to callers: null plugs in nothing, while "" plugs in a
        // text of length zero. Some operations answer them differently.
        ZMParameterOperation *operation = NewOperation(iOperation, iResult, GUID_STRING, GUID_STRING);
        EXPECT_NE(operation->GetOperationFunction(), nullptr);
        if (iFirst)
            operation->GetInParameter1()->SetDirectSource(Text(iFirst));
        if (iSecond)
            operation->GetInParameter2()->SetDirectSource(Text(iSecond));
        return operation;
    }
};

TEST_F(ContextOperationsTest, RandomValuesTakeDrawsInComponentOrder) {
    for (uint32_t seed : {3u, 4242u}) {
        YxSrand(seed);
        // The reference generator starts from the same seed and has to advance in step with the
        // operations. One draw too many or too few would shift the comparisons that follow.
        WindowsRand expected(seed);
        ZMParameterOperation *boolean = NewOperation(ZM_OP_RANDOM, GUID_BOOL, GUID_NONE, GUID_NONE);
        ZMParameterOperation *vector = NewOperation(ZM_OP_RANDOM, GUID_VECTOR, GUID_NONE, GUID_NONE);
        ZMParameterOperation *vector2 = NewOperation(ZM_OP_RANDOM, GUID_2DVECTOR, GUID_NONE, GUID_NONE);
        ZMParameterOperation *color = NewOperation(ZM_OP_RANDOM, GUID_COLOR, GUID_NONE, GUID_NONE);
        for (int i = 0; i < 10; ++i) {
            // The boolean is the lowest bit of a single draw. One turn of the loop uses 1 + 3 + 2
            // + 3 = 9 draws.
            EXPECT_EQ(Result<int>(boolean), expected.Next() & 1);
            YxVector v = Result<YxVector>(vector);
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(v[k], expected.Next() * kScale);
            Yx2DVector p = Result<Yx2DVector>(vector2);
            EXPECT_EQ(p.x, expected.Next() * kScale);
            EXPECT_EQ(p.y, expected.Next() * kScale);
            YxColor c = Result<YxColor>(color);
            EXPECT_EQ(c.r, expected.Next() * kScale);
            EXPECT_EQ(c.g, expected.Next() * kScale);
            EXPECT_EQ(c.b, expected.Next() * kScale);
            // Alpha is fixed at 1 and uses no draw; the next turn's boolean would fail if it did.
            EXPECT_EQ(c.a, 1.0f);
        }
    }
}

TEST_F(ContextOperationsTest, RandomComponentsReachBothEnds) {
    // Seeds whose first draw is the highest and the lowest value.
    uint32_t highest = 0, lowest = 0;
    // 0 stands for a seed not found yet, which is why the search starts at 1. It runs until both
    // seeds are found and keeps the first of each kind.
    for (uint32_t seed = 1; !highest || !lowest; ++seed) {
        int draw = WindowsRand(seed).Next();
        if (draw == 32767 && !highest)
            highest = seed;
        if (draw == 0 && !lowest)
            lowest = seed;
    }
    ZMParameterOperation *vector = NewOperation(ZM_OP_RANDOM, GUID_VECTOR, GUID_NONE, GUID_NONE);
    YxSrand(highest);
    // The comparison is exact: 32767 times the scale must round to 1.0 in single precision and not
    // stop just below or above it.
    EXPECT_EQ(Result<YxVector>(vector).x, 1.0f);
    YxSrand(lowest);
    EXPECT_EQ(Result<YxVector>(vector).x, 0.0f);
}

TEST_F(ContextOperationsTest, RenderContextReadingsAreZeroWithoutOne) {
    ZMParameterOperation *view = NewOperation(ZM_OP_GETVIEWRECT, GUID_RECT, GUID_NONE, GUID_NONE);
    ZMParameterOperation *origin = NewOperation(ZM_OP_GETSCREENORIGIN, GUID_2DVECTOR, GUID_NONE, GUID_NONE);
    ZMParameterOperation *width = NewOperation(ZM_OP_GETWIDTH, GUID_INT, GUID_NONE, GUID_NONE);
    ZMParameterOperation *height = NewOperation(ZM_OP_GETHEIGHT, GUID_INT, GUID_NONE, GUID_NONE);
    {
        // The inner block limits the life of the render context. While it exists it is the
        // player's render context, and leaving the block destroys it, which the check after the
        // block confirms.
        ViewedRenderContext renderContext(&Context(), "Main");
        ASSERT_EQ(Context().GetPlayerRenderContext(), &renderContext);
        // Gives a size of 840 - 200 = 640 by 580 - 100 = 480, with an origin away from zero, so
        // width cannot be confused with the right edge.
        renderContext.SetWindowRect(YxRect(200, 100, 840, 580));
        YxRect rect = Result<YxRect>(view);
        EXPECT_TRUE(rect.left == 10 && rect.top == 20 && rect.right == 110 && rect.bottom == 70);
        Yx2DVector corner = Result<Yx2DVector>(origin);
        EXPECT_EQ(corner.x, 200.0f);
        EXPECT_EQ(corner.y, 100.0f);
        EXPECT_EQ(Result<int>(width), 640);
        EXPECT_EQ(Result<int>(height), 480);
    }
    ASSERT_EQ(Context().GetPlayerRenderContext(), nullptr);
    // These are the operations that ran before, whose outputs still held the earlier readings. The
    // zeros must therefore be written and cannot be mere initial values.
    YxRect rect = Result<YxRect>(view);
    EXPECT_TRUE(rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0);
    Yx2DVector corner = Result<Yx2DVector>(origin);
    EXPECT_TRUE(corner.x == 0 && corner.y == 0);
    EXPECT_EQ(Result<int>(width), 0);
    EXPECT_EQ(Result<int>(height), 0);
}

TEST_F(ContextOperationsTest, CurrentSceneIsNoneWhileTheLevelSceneIsCurrent) {
    ZMParameterOperation *scene = NewOperation(ZM_OP_GETCURRENT, GUID_SCENE, GUID_NONE, GUID_NONE);
    ZMParameterOperation *level = NewOperation(ZM_OP_GETCURRENT, GUID_LEVEL, GUID_NONE, GUID_NONE);
    // Planted in both outputs to show the difference between leaving them alone, when there is no
    // level, and writing 0, when a level exists but its own scene is current.
    const ZM_ID untouched = 999;
    scene->GetOutParameter()->SetValue(&untouched);
    level->GetOutParameter()->SetValue(&untouched);
    EXPECT_EQ(Result<ZM_ID>(scene), untouched) << "no level, no current scene";
    EXPECT_EQ(Result<ZM_ID>(level), untouched);

    ZMLevel *current = static_cast<ZMLevel *>(Context().CreateObject(ZMCID_LEVEL, "Level"));
    Context().SetCurrentLevel(current);
    EXPECT_EQ(Result<ZM_ID>(level), current->GetID());
    // The same operation that kept its output above now writes 0, because a level is present.
    EXPECT_EQ(Result<ZM_ID>(scene), 0u) << "the level's own scene";
    ZMScene *room = static_cast<ZMScene *>(Context().CreateObject(ZMCID_SCENE, "Room"));
    current->AddScene(room);
    // Launching the room makes it the current scene; without that the last check would have
    // nothing to find.
    ASSERT_EQ(current->LaunchScene(room), ZMERR_OK);
    EXPECT_EQ(Result<ZM_ID>(scene), room->GetID());
}

TEST_F(ContextOperationsTest, TextsJoinCompareAndContain) {
    // An unconnected operand is not treated as an empty text: "" is contained in "abc", but
    // nothing is not, and "" does not equal nothing.
    const struct {
        const char *label;
        ZMGUID operation;
        const char *first, *second;
        int expected;
    } cases[] = {
        {"equal", ZM_OP_EQUAL, "abc", "abc", 1},
        {"case counts", ZM_OP_EQUAL, "Abc", "abc", 0},
        {"a prefix is not equal", ZM_OP_EQUAL, "ab", "abc", 0},
        {"equal with nothing", ZM_OP_EQUAL, "", nullptr, 0},
        {"contains", ZM_OP_CONTAINSTRING, "abcd", "bc", 1},
        {"does not contain", ZM_OP_CONTAINSTRING, "abc", "bd", 0},
        {"an empty text is in every text", ZM_OP_CONTAINSTRING, "abc", "", 1},
        {"two empty texts", ZM_OP_CONTAINSTRING, "", "", 1},
        {"nothing is in no text", ZM_OP_CONTAINSTRING, "abc", nullptr, 0},
        {"a longer text is not contained", ZM_OP_CONTAINSTRING, "ab", "abc", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Result<int>(OnTexts(c.operation, GUID_BOOL, c.first, c.second)), c.expected);
    }
    const struct {
        const char *first, *second, *expected;
        int length;
    } joins[] = {{"ab", "cd", "abcd", 4},
                 {"ab", nullptr, "ab", 2},
                 {nullptr, "cd", "cd", 2},
                 {nullptr, nullptr, "", 0}};
    for (const auto &join : joins) {
        ZMParameterOperation *addition = OnTexts(ZM_OP_ADDITION, GUID_STRING, join.first, join.second);
        EXPECT_EQ(TextOf(addition), join.expected);
        // The output's size includes the terminating zero: "abcd" takes 5 bytes, and joining two
        // unconnected operands still gives 1 byte.
        EXPECT_EQ(addition->GetOutParameter()->GetDataSize(), join.length + 1);
    }
    ZMParameterOperation *length = NewOperation(ZM_OP_GETLENGTH, GUID_INT, GUID_STRING, GUID_NONE);
    // An unconnected text has length 0. The length leaves out the terminating zero, so "hello"
    // gives 5 although it is stored in 6 bytes.
    EXPECT_EQ(Result<int>(length), 0);
    length->GetInParameter1()->SetDirectSource(Text("hello"));
    EXPECT_EQ(Result<int>(length), 5);
}

TEST_F(ContextOperationsTest, ContainReadsBothOperandsTwiceAndAdditionReadsOperand2First) {
    // The probes stand between the texts and the tested operation and record their runs, which
    // makes the reads of the operands visible.
    ZMParameterOperation *first = Probe(Of(GUID_STRING, 0));
    ZMParameterOperation *second = Probe(Of(GUID_STRING, 0));
    first->GetInParameter1()->SetDirectSource(Text("abc"));
    second->GetInParameter1()->SetDirectSource(Text("b"));
    const struct {
        ZMGUID operation, result;
        // The expected runs in order. For the contain operation, the first operand is read, then
        // the second twice, then the first again, so a source with side effects runs twice.
        std::vector<ZMParameterOperation *> reads;
    } cases[] = {
        {ZM_OP_CONTAINSTRING, GUID_BOOL, {first, second, second, first}},
        {ZM_OP_ADDITION, GUID_STRING, {second, first}},
        {ZM_OP_EQUAL, GUID_BOOL, {first, second}},
    };
    for (const auto &c : cases) {
        ZMParameterOperation *operation = NewOperation(c.operation, c.result, GUID_STRING, GUID_STRING);
        PlugProbes(operation, first, second);
        // The record is shared by the cases, so it is emptied right before the run to hold just
        // that operation's reads.
        ProbeRuns().clear();
        operation->DoOperation();
        EXPECT_EQ(ProbeRuns(), c.reads);
    }
}

TEST_F(ContextOperationsTest, ConvertUsesTheTypesOwnTexts) {
    ZMParameterOperation *toText = NewOperation(ZM_OP_CONVERT, GUID_STRING, GUID_FLOAT, GUID_NONE);
    ASSERT_NE(toText->GetOperationFunction(), nullptr);
    // Planted so that keeping the text can be told from writing an empty one.
    toText->GetOutParameter()->SetStringValue("previous");
    EXPECT_EQ(TextOf(toText), "previous") << "an unconnected source keeps the text";
    toText->GetInParameter1()->SetDirectSource(Source(GUID_FLOAT, 0.5f));
    EXPECT_EQ(TextOf(toText), "0.5");

    // Every listed type parses with its own conversion: its text reads back unchanged.
    const ZMGUID types[] = {GUID_FLOAT, GUID_INT,      GUID_VECTOR, GUID_QUATERNION, GUID_EULERANGLES,
                            GUID_RECT,  GUID_2DVECTOR, GUID_MATRIX, GUID_COLOR,      GUID_BOX};
    for (ZMGUID type : types) {
        SCOPED_TRACE(Manager()->GuidToName(type));
        ZMParameterLocal *original = NewLocal(type);
        // Treats the value as a row of four-byte floats, whatever its type. Different components
        // get different values, so exchanged ones would show. For the integer the bits of 0.25
        // simply make some number, which serves the round trip just as well.
        std::vector<float> values(original->GetDataSize() / 4);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = 0.25f * float(i + 1);
        original->SetValue(values.data());
        // Called with null, GetStringValue returns the length needed; one more byte leaves room
        // for the terminating zero.
        std::vector<char> text(original->GetStringValue(nullptr) + 1);
        original->GetStringValue(text.data());
        ZMParameterOperation *fromText = NewOperation(ZM_OP_CONVERT, type, GUID_STRING, GUID_NONE);
        ASSERT_NE(fromText->GetOperationFunction(), nullptr);
        fromText->GetInParameter1()->SetDirectSource(Text(text.data()));
        fromText->DoOperation();
        std::vector<char> back(fromText->GetOutParameter()->GetStringValue(nullptr) + 1);
        fromText->GetOutParameter()->GetStringValue(back.data(), FALSE);
        // Texts are compared instead of values. The check below rules out that both are empty,
        // which would pass here without proving anything.
        EXPECT_STREQ(back.data(), text.data());
        EXPECT_GT(strlen(text.data()), 0u);
    }
    ZMParameterOperation *unconnected = NewOperation(ZM_OP_CONVERT, GUID_INT, GUID_STRING, GUID_NONE);
    // An unconnected text must leave the output as it was, not parse to 0.
    const int kept = 31;
    unconnected->GetOutParameter()->SetValue(&kept);
    EXPECT_EQ(Result<int>(unconnected), kept);
}

// A name becomes the id of the first object of that name of the output's
// class, or the message type of that name.
TEST_F(ContextOperationsTest, ConvertFindsObjectsAndMessagesByName) {
    // The two objects differ in class, so asking for "Brass" as a 3D entity must give 0 although
    // an object of that name exists. "Lam" must give 0 because the whole name has to match.
    ZMObject *lamp = Context().CreateObject(ZMCID_3DENTITY, "Lamp");
    Context().CreateObject(ZMCID_MATERIAL, "Brass");
    const struct {
        ZMGUID result;
        const char *name;
        ZM_ID expected;
    } objects[] = {
        {GUID_OBJECT, "Lamp", lamp->GetID()}, {GUID_3DENTITY, "Lamp", lamp->GetID()},
        {GUID_3DENTITY, "Brass", 0},          {GUID_OBJECT, "Lam", 0},
        {GUID_OBJECT, "Nobody", 0},
    };
    for (const auto &c : objects) {
        ZMParameterOperation *convert = NewOperation(ZM_OP_CONVERT, c.result, GUID_STRING, GUID_NONE);
        ASSERT_NE(convert->GetOperationFunction(), nullptr);
        // An unknown name must overwrite this value with 0, unlike an unconnected source.
        const ZM_ID kept = 77;
        convert->GetOutParameter()->SetValue(&kept);
        convert->GetInParameter1()->SetDirectSource(Text(c.name));
        EXPECT_EQ(Result<ZM_ID>(convert), c.expected) << c.name << " as " << Manager()->GuidToName(c.result);
    }

    ZMMessageManager *messages = Context().GetMessageManager();
    ASSERT_NE(messages, nullptr);
    // Registered beforehand, so converting the same name must return this number and not add a
    // second type.
    const int known = messages->AddMessageType("Open Door");
    ZMParameterOperation *message = NewOperation(ZM_OP_CONVERT, GUID_MESSAGE, GUID_STRING, GUID_NONE);
    ASSERT_NE(message->GetOperationFunction(), nullptr);
    message->GetInParameter1()->SetDirectSource(Text("Open Door"));
    EXPECT_EQ(Result<int>(message), known);
    message->GetInParameter1()->SetDirectSource(Text("Close Door"));
    // Looking up an unknown name has a side effect: the message manager gains a type, whose name
    // is read back below.
    const int added = Result<int>(message);
    EXPECT_NE(added, known);
    EXPECT_STREQ(messages->GetMessageTypeName(added), "Close Door") << "a new name is registered";
}

} // namespace
