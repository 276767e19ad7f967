// The point cloud, mesh, texture, material, layer, grid, 3D sprite and curve
// bindings: their registrations against the table written apart from the
// code, the defaults that calls without their last arguments pass, scripts'
// edits and queries against the same C++ calls on twin objects, and the
// checks of the memory that bound calls read and write.

#include "engine/testing/render/ZMBindingSpies.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/entities/ZMLayer.h"
#include "render/entities/ZMSprite3D.h"
#include "script/bindings/tests/ZSLRegistrationRows.h"
#include "script/manager/ZSLThunks.h"

#include <cstring>
#include <functional>

namespace {

// Passed as the release argument of CompileScript: FALSE gives word code, TRUE machine code.
// Results gathered over this array keep that order, so index 0 belongs to the word code run.
const BOOL kModes[] = {FALSE, TRUE};

// Enumeration rows carry their kind in row[0], while the rows kept here carry a type name there
// and the kind, such as "member", in row[1]. Dropping them lets callers read the two columns
// without a check. The order of the table is kept, since the registration order is compared with
// it.
std::vector<std::vector<std::string>> MethodRows() {
    std::vector<std::vector<std::string>> rows;
    for (auto &row : ZSLBindingRows("render_methods.txt"))
        if (row[0] != "enum" && row[0] != "value")
            rows.push_back(row);
    return rows;
}

class ZSLRenderMethodsRegistrationTest : public ZSLRegistrationRowsFixture {};

TEST_F(ZSLRenderMethodsRegistrationTest, EveryRowIsRegisteredInItsOrder) {
    const auto rows = MethodRows();
    auto counts = CountKinds(rows);
    // These numbers stand apart from the table, so a method dropped from both the table and the
    // registrations still fails here. Adding a bound method means a new row and a higher count.
    const std::pair<const char *, int> kCounts[] = {
        {"PointCloud", 68}, {"CloudSelection", 19}, {"CloudIterator", 14}, {"Mesh", 110},
        {"PatchMesh", 30},  {"Texture", 10},        {"Material", 55},      {"Layer", 14},
        {"Grid", 28},       {"Sprite3D", 10},       {"Curve", 23},         {"CurvePoint", 15},
    };
    for (const auto &[type, count] : kCounts)
        EXPECT_EQ(counts[type]["method"], count) << type;
    ExpectRegisteredInOrder(rows);
    ExpectMethodCounts(rows);
}

TEST_F(ZSLRenderMethodsRegistrationTest, EnumerationsHoldTheirValues) {
    // Counts down the values still owed to each enumeration. An enum row sets the declared number
    // and each value row takes one off, so an enum declared with 3 and followed by two value rows
    // ends at 1 and fails. The enum row has to come before its values, because the assignment
    // would overwrite earlier subtractions.
    std::map<std::string, int> sizes;
    for (const auto &row : ZSLBindingRows("render_methods.txt")) {
        if (row[0] == "enum") {
            sizes[row[1]] = int(ZSLNumber(row[2]));
            continue;
        }
        if (row[0] != "value")
            continue;
        // The lookup goes by the value's name alone, without its enumeration. The type comparison
        // below is what proves that the name belongs to the enumeration of the row.
        const ZSLConstant *value = Registry().FindEnumValue(row[2].c_str());
        ASSERT_NE(value, nullptr) << row[2];
        EXPECT_EQ(value->GetType(), Registry().FindType(row[1].c_str())) << row[2];
        EXPECT_EQ(value->GetValue(), ZSLNumber(row[3])) << row[2];
        --sizes[row[1]];
    }
    for (const auto &[name, left] : sizes)
        EXPECT_EQ(left, 0) << name << " has its values";
}

TEST_F(ZSLRenderMethodsRegistrationTest, TheAttributeDescriptionIsTheEngineStructure) {
    const ZSLType *type = Registry().FindType("CloudAttribute");
    // Both names have to lead to the same type object, not to two types of equal layout, so
    // pointers are compared.
    ASSERT_EQ(type, Registry().FindType("CloudAttributeDescription"));
    EXPECT_EQ(type->GetSize(), int(sizeof(CloudAttributeDescription)));
    // The mask leaves other flags of the type free; only the value flag is required.
    EXPECT_EQ(type->GetFlags() & ZSL_CLASS_VALUE, ZMDWORD(ZSL_CLASS_VALUE));
    // Offsets are taken from the addresses inside a real object, so the expected numbers follow
    // the layout that the compiler gives the structure in this build.
    CloudAttributeDescription sample;
    const char *base = reinterpret_cast<const char *>(&sample);
    const std::pair<const char *, const void *> kMembers[] = {
        {"ValueType", &sample.ValueType},
        {"Name", &sample.Name},
        {"BitsPerValue", &sample.BitsPerValue},
        {"Flags", &sample.Flags},
    };
    for (const auto &row : MethodRows()) {
        if (row[1] != "member")
            continue;
        const ZSLMember *member = Registry().FindMember(type, XString(row[2].c_str()));
        ASSERT_NE(member, nullptr) << row[2];
        EXPECT_EQ(member->GetType().type->GetId(), Registry().FindType(row[3].c_str())->GetId()) << row[2];
        // A member's offset is compared only if its name stands in kMembers, so a member added to
        // the structure and to the table needs an entry there as well.
        for (const auto &[name, address] : kMembers) {
            if (row[2] == name) {
                EXPECT_EQ(member->GetOffset(), int(static_cast<const char *>(address) - base)) << name;
            }
        }
    }
}

// One script call and what the spy should have recorded. The call is the text between "o." and the
// semicolon; the arguments hold the given numbers followed by the defaults, so "UseMipmap(3)"
// expects {3} and "UseMipmap()" expects {-1}.
struct DefaultCase {
    const char *call;
    const char *seen;
    std::vector<double> arguments;
};

class ZSLRenderMethodsTest : public ZSLManagerFixtureOn<ZMTestRenderEngine> {
protected:
    // Hosts pairs a variable's name with its script type for the compiler; Words pairs a name with
    // the word it holds when the run starts. Objects are handed over as their address in such a
    // word.
    typedef std::vector<std::pair<std::string, std::string>> Hosts;
    typedef std::vector<std::pair<std::string, ZMDWORD>> Words;
    // Compiles the body in both modes and runs it each time; the states.
    std::vector<ZMDWORD> RunBoth(const std::string &iBody, const Hosts &iHosts, const Words &iWords,
                                 const std::function<void()> &iAfterRun = {}) {
        std::vector<ZMDWORD> states;
        for (BOOL release : kModes) {
            std::string messages;
            // A failed compile is reported without leaving the loop, so the result still has one
            // state for each mode and callers may index it.
            EXPECT_TRUE(CompileScript("void main() {\n" + iBody + "\n}\n", release, iHosts, &messages))
                << messages << iBody;
            states.push_back(RunScript(iWords));
            // The hook runs before the next mode is compiled and run, so it sees the host words
            // and spy records of this run alone.
            if (iAfterRun)
                iAfterRun();
        }
        return states;
    }
    // Each call on the spy (host "o" of the type; "name" a String, "f" a
    // float and "i" an int for the outputs) reaches it with the
    // arguments of the case, in both modes.
    template <class Spy>
    void ExpectDefaults(const char *iType, Spy &ioSpy, std::initializer_list<DefaultCase> iCases) {
        // The hook fills names and arguments once per run, in step with the states that RunBoth
        // returns, so the same index i reads all three afterwards.
        for (const DefaultCase &c : iCases) {
            std::vector<std::string> names;
            std::vector<std::vector<double>> arguments;
            const auto states = RunBoth(std::string("o.") + c.call + ";",
                                        {{"o", iType}, {"name", "String"}, {"f", "float"}, {"i", "int"}},
                                        {{"o", Word(&ioSpy)}, {"name", Word(&m_Name)}}, [&] {
                                            names.push_back(ioSpy.seen.name);
                                            arguments.push_back(ioSpy.seen.arguments);
                                            // A fresh record keeps the modes apart: if the second
                                            // run did not reach the spy, the record of the first
                                            // would otherwise pass for it.
                                            ioSpy.seen = ZMSeenCalls();
                                        });
            for (size_t i = 0; i < states.size(); ++i) {
                EXPECT_EQ(states[i], ZMDWORD(ZSL_STATE_HALTED)) << c.call;
                EXPECT_EQ(names[i], c.seen) << c.call;
                // Numbers are compared exactly. That works because the fractions used in the
                // cases, 0.25, 0.5 and 0.75, have exact binary forms, so passing through a float
                // does not change them; a case with 0.1 would fail.
                EXPECT_EQ(arguments[i], c.arguments) << c.call;
            }
        }
    }

    // Both helpers read the host variable's word as the last run left it. A negative int survives
    // the conversion: the word 0xFFFFFFFF reads as -1.
    int Int(const char *iName) { return int(*HostWord(iName)); }
    float FloatOf(const char *iName) { return Float(*HostWord(iName)); }

    // Scripts receive the address of this string as their String host "name", so it has to outlive
    // the runs; as a fixture member it lasts for the whole test.
    XString m_Name{"selection"};
};

TEST_F(ZSLRenderMethodsTest, MaterialAndTextureCallsPassTheirDefaults) {
    ZMSpyMaterial material(&Context(), "material");
    // A null pointer counts as the number 0 in the records: SetAsCurrent(null) expects that 0
    // first and then the defaults 1 and 0. SetAlphaRef stands twice to show that a given value
    // replaces the default.
    ExpectDefaults("Material", material,
                   {
                       {"SetZFunc()", "SetZFunc", {4}},
                       {"SetAlphaFunc()", "SetAlphaFunc", {8}},
                       {"SetAlphaRef()", "SetAlphaRef", {0}},
                       {"SetAlphaRef(200)", "SetAlphaRef", {200}},
                       {"EnableZWrite()", "EnableZWrite", {1}},
                       {"GetTexture()", "GetTexture", {0}},
                       {"SetAsCurrent(null)", "SetAsCurrent", {0, 1, 0}},
                   });
    ZMSpyTexture texture(&Context(), "texture");
    // Text arguments are not among the recorded numbers, so LoadImage("a.bmp") expects only its
    // default 0.
    ExpectDefaults("Texture", texture,
                   {
                       {"UseMipmap()", "UseMipmap", {-1}},
                       {"UseMipmap(3)", "UseMipmap", {3}},
                       {"LoadImage(\"a.bmp\")", "LoadImage", {0}},
                   });
}

TEST_F(ZSLRenderMethodsTest, CloudMeshGridAndCurvePointCallsPassTheirDefaults) {
    ZMSpyPointCloud cloud(&Context(), "cloud");
    // ClearAllData(FALSE) shows that giving the first argument leaves the second at its default:
    // {0, 1} instead of {1, 1}.
    ExpectDefaults("PointCloud", cloud,
                   {
                       {"CreateSelection(name)", "CreateSelection", {250000}},
                       {"ClearAllData()", "ClearAllData", {1, 1}},
                       {"ClearAllData(FALSE)", "ClearAllData", {0, 1}},
                       {"CreateFromArray(null)", "CreateFromArray", {0, -1, -1}},
                   });
    ZMSpyMesh mesh(&Context(), "mesh");
    // The host is declared as PatchMesh, so one spy serves patch calls such as SetTVPatchCount as
    // well as calls such as ScaleVertices that other tests make on a Mesh. Output variables are
    // not recorded: GetTV(1, f, f) expects {1, -1}, the index and the default.
    ExpectDefaults(
        "PatchMesh", mesh,
        {
            {"UVChanged()", "UVChanged", {-1}},
            {"GetModifierUVCount()", "GetModifierUVCount", {-1}},
            {"SetVertexTextureCoordinates(0, 0.5, 0.25)", "SetVertexTextureCoordinates", {0, 0.5, 0.25, -1}},
            {"GetTVCount()", "GetTVCount", {-1}},
            {"ScaleVertices(1.0, 2.0, 3.0)", "ScaleVertices", {1, 2, 3, 0}},
            {"ModifierUVMove()", "ModifierUVMove", {-1}},
            {"SetModifierUV(2, 0.5, 0.75)", "SetModifierUV", {2, 0.5, 0.75, -1}},
            {"GetModifierUV(2, f, f)", "GetModifierUV", {2, -1}},
            {"GetVertexTextureCoordinates(1, f, f)", "GetVertexTextureCoordinates", {1, -1}},
            {"GetTextureCoordinatesPtr(i)", "GetTextureCoordinatesPtr", {-1}},
            {"SetTVPatchCount(3)", "SetTVPatchCount", {3, -1}},
            {"GetTVPatchCount()", "GetTVPatchCount", {-1}},
            {"SetTVCount(4)", "SetTVCount", {4, -1}},
            {"SetTV(1, 0.25, 0.5)", "SetTV", {1, 0.25, 0.5, -1}},
            {"GetTV(1, f, f)", "GetTV", {1, -1}},
            {"ActivateChannel(2)", "ActivateChannel", {2, 1}},
            {"LitChannel(2)", "LitChannel", {2, 1}},
            {"Clean()", "Clean", {0}},
            {"AddChannelExt(null)", "AddChannelExt", {0, 1, 0}},
        });
    ZMSpyGrid grid(&Context(), "grid");
    // The word after "AddLayer" in the expected name tells which overload was reached, so these
    // cases check the choice between no argument, an int and a string as well as the default.
    // AddLayer(3) expects the 3 and then the default 0.
    ExpectDefaults("Grid", grid,
                   {
                       {"AddLayer()", "AddLayer null", {0}},
                       {"AddLayer(3)", "AddLayer type", {3, 0}},
                       {"AddLayer(\"floor\")", "AddLayer name", {0}},
                       {"ConstructMeshTexture()", "ConstructMeshTexture", {0.5}},
                   });
    ZMSpyCurvePoint point(&Context(), "point");
    ExpectDefaults("CurvePoint", point,
                   {
                       {"SetLinear()", "SetLinear", {0}},
                       {"UseTCB()", "UseTCB", {1}},
                   });
}

TEST_F(ZSLRenderMethodsTest, ANewAttributeDescriptionHasTheEngineDefaults) {
    // The hosts start at 7, which is none of the expected results, so a variable that the script
    // failed to write cannot pass as a default of 0. The values are checked in the hook inside
    // RunBoth; the loop body only looks at the states.
    for (ZMDWORD state :
         RunBoth(" CloudAttribute d;\n a = d.ValueType;\n b = d.BitsPerValue;\n c = d.Flags;\n"
                 " e = d.Name.Length();\n",
                 {{"a", "int"}, {"b", "int"}, {"c", "int"}, {"e", "int"}},
                 {{"a", 7}, {"b", 7}, {"c", 7}, {"e", 7}}, [&] {
                     EXPECT_EQ(Int("a"), ATTRIBUT_INT);
                     EXPECT_EQ(Int("b"), 0);
                     EXPECT_EQ(Int("c"), 1);
                     EXPECT_EQ(Int("e"), 0);
                 }))
        EXPECT_EQ(state, ZMDWORD(ZSL_STATE_HALTED));
}

TEST_F(ZSLRenderMethodsTest, ANullSelectionOrIteratorEndsTheRun) {
    const struct {
        const char *type, *call, *line;
    } kCases[] = {
        {"CloudSelection", "n = o.GetPointCount();", "CloudSelection::GetPointCount called on a null object"},
        {"CloudSelection", "o.SetVisible(TRUE);", "CloudSelection::SetVisible called on a null object"},
        {"CloudIterator", "n = o.NextPoint();", "CloudIterator::NextPoint called on a null object"},
    };
    for (const auto &c : kCases) {
        // Cleared for every case, because the comparison below is with the whole console text and
        // lines of an earlier case would break it.
        Context().ClearConsole();
        for (ZMDWORD state : RunBoth(c.call, {{"o", c.type}, {"n", "int"}}, {{"o", 0}}))
            EXPECT_EQ(state, ZMDWORD(ZSL_STATE_CALL_FAILED)) << c.call;
        // The same line is expected twice, once from each mode, so both kinds of code have to
        // report the null object in the same words.
        const std::string line = std::string("ZSL Script 'Test Script' : ") + c.line;
        EXPECT_EQ(Context().GetConsoleTexts(), (std::vector<std::string>{line, line}));
    }
}

// The edits of the script, made by C++ on the twin.
void EditTwin(ZMMesh &ioMesh) {
    // The script in the next test repeats these calls in the same order and with the same numbers;
    // a change here needs the same change there, or the two meshes differ.
    const YxVector corners[] = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {2, 3, 1}};
    ioMesh.SetVertexCount(4);
    for (int i = 0; i < 4; ++i)
        ioMesh.SetVertexPosition(i, &corners[i]);
    ioMesh.SetFaceCount(2);
    ioMesh.SetFaceVertexIndex(0, 0, 1, 2);
    ioMesh.SetFaceVertexIndex(1, 1, 3, 2);
    ioMesh.SetVertexTextureCoordinates(3, 0.25f, 0.75f);
    ioMesh.SetVertexColor(2, 0xFF00FF00);
    // The normals are built before one is set by hand. In the reverse order the rebuilt normals
    // could replace the one set for vertex 1, and the test would no longer show that
    // SetVertexNormal works from a script.
    ioMesh.BuildNormals();
    const YxVector up(0, 0, 1);
    ioMesh.SetVertexNormal(1, &up);
    const YxVector shift(1, -1, 0.5f);
    ioMesh.ScaleVertices(2, 1, 1);
    // The cast is needed because the parameter is a pointer to a non-const vector. The null stands
    // for the second argument, which the script leaves to its default. Together the two scalings
    // have the factors 2, -1 and 0.5, all different, so exchanged axes or a lost sign would show.
    ioMesh.ScaleVertices(const_cast<YxVector *>(&shift), nullptr);
    // The channel has to exist before the next line writes to channel 0. The earlier coordinates
    // of vertex 3 went to the default channel, -1.
    ioMesh.AddChannelExt(nullptr, TRUE, CHANNELTYPE_FLOAT2);
    ioMesh.SetVertexTextureCoordinates(1, 0.5f, 0.125f, 0);
}

TEST_F(ZSLRenderMethodsTest, MeshEditsOfScriptsEqualTheSameCallsInCpp) {
    // The first part repeats EditTwin, with vectors where C++ passes pointers. The second part
    // queries the edited mesh through local output variables and copies the results to hosts,
    // where the test can read them after the run.
    const char *kScript =
        " Vector a(0.0, 0.0, 0.0);\n Vector b(2.0, 0.0, 0.0);\n Vector c(0.0, 3.0, 0.0);\n"
        " Vector d(2.0, 3.0, 1.0);\n Vector up(0.0, 0.0, 1.0);\n Vector shift(1.0, -1.0, 0.5);\n"
        " m.SetVertexCount(4);\n m.SetVertexPosition(0, a);\n m.SetVertexPosition(1, b);\n"
        " m.SetVertexPosition(2, c);\n m.SetVertexPosition(3, d);\n m.SetFaceCount(2);\n"
        " m.SetFaceVertexIndex(0, 0, 1, 2);\n m.SetFaceVertexIndex(1, 1, 3, 2);\n"
        " m.SetVertexTextureCoordinates(3, 0.25, 0.75);\n m.SetVertexColor(2, 0xFF00FF00);\n"
        " m.BuildNormals();\n m.SetVertexNormal(1, up);\n m.ScaleVertices(2.0, 1.0, 1.0);\n"
        " m.ScaleVertices(shift);\n m.AddChannelExt(null, TRUE, CHANNELTYPE_FLOAT2);\n"
        " m.SetVertexTextureCoordinates(1, 0.5, 0.125, 0);\n"
        " int i0, i1, i2;\n m.GetFaceVertexIndex(1, i0, i1, i2);\n f0 = i0;\n f1 = i1;\n f2 = i2;\n"
        " float u, v;\n m.GetVertexTextureCoordinates(3, u, v);\n tu = u;\n tv = v;\n"
        " Vector p;\n m.GetVertexPosition(3, p);\n px = p.x;\n py = p.y;\n pz = p.z;\n"
        " Vector fn = m.GetFaceNormal(0);\n nz = fn.z;\n r = m.GetRadius();\n";
    const Hosts hosts = {{"m", "Mesh"},   {"f0", "int"},   {"f1", "int"},   {"f2", "int"},
                         {"tu", "float"}, {"tv", "float"}, {"px", "float"}, {"py", "float"},
                         {"pz", "float"}, {"nz", "float"}, {"r", "float"}};
    for (BOOL release : kModes) {
        SCOPED_TRACE(release ? "machine code" : "word code");
        // Both meshes are made anew for each mode, since the edits add up: a second run on the
        // same mesh would scale the vertices again and add to its channels.
        ZMMesh scripted(&Context(), "scripted"), twin(&Context(), "twin");
        EditTwin(twin);
        std::string messages;
        ASSERT_TRUE(
            CompileScript(std::string("void main() {\n") + kScript + "}\n", release, hosts, &messages))
            << messages;
        ASSERT_EQ(RunScript({{"m", Word(&scripted)}}), ZMDWORD(ZSL_STATE_HALTED));
        ASSERT_EQ(scripted.GetVertexCount(), twin.GetVertexCount());
        for (int i = 0; i < twin.GetVertexCount(); ++i) {
            YxVector sp, tp, sn, tn;
            scripted.GetVertexPosition(i, &sp);
            twin.GetVertexPosition(i, &tp);
            scripted.GetVertexNormal(i, &sn);
            twin.GetVertexNormal(i, &tn);
            // Bytes are compared, so even 0 and -0 differ, and a zero coordinate scaled by -1
            // becomes -0. The twin therefore has to go through the same arithmetic in the same
            // order, not just reach equal values.
            EXPECT_EQ(memcmp(&sp, &tp, sizeof sp), 0) << "position " << i;
            EXPECT_EQ(memcmp(&sn, &tn, sizeof sn), 0) << "normal " << i;
            EXPECT_EQ(scripted.GetVertexColor(i), twin.GetVertexColor(i)) << i;
            // Vertex 3 was given coordinates on the default channel and vertex 1 on channel 0, so
            // both are read to notice a write that went to the wrong one.
            for (int channel : {-1, 0}) {
                float su, sv, tu, tv;
                scripted.GetVertexTextureCoordinates(i, &su, &sv, channel);
                twin.GetVertexTextureCoordinates(i, &tu, &tv, channel);
                EXPECT_EQ(su, tu) << i << " channel " << channel;
                EXPECT_EQ(sv, tv) << i << " channel " << channel;
            }
        }
        ASSERT_EQ(scripted.GetFaceCount(), twin.GetFaceCount());
        // Two faces of three indices make six WORDs. The face counts are asserted equal first, so
        // the comparison stays within both arrays.
        EXPECT_EQ(memcmp(scripted.GetFacesIndices(), twin.GetFacesIndices(), 6 * sizeof(WORD)), 0);
        EXPECT_EQ(scripted.GetChannelCount(), twin.GetChannelCount());
        EXPECT_EQ(scripted.GetChannelType(0), CHANNELTYPE_FLOAT2);
        int v0, v1, v2;
        twin.GetFaceVertexIndex(1, v0, v1, v2);
        EXPECT_EQ(std::vector<int>({Int("f0"), Int("f1"), Int("f2")}), std::vector<int>({v0, v1, v2}));
        float u, v;
        twin.GetVertexTextureCoordinates(3, &u, &v);
        EXPECT_EQ(FloatOf("tu"), u);
        EXPECT_EQ(FloatOf("tv"), v);
        YxVector p;
        twin.GetVertexPosition(3, &p);
        EXPECT_EQ(std::vector<float>({FloatOf("px"), FloatOf("py"), FloatOf("pz")}),
                  std::vector<float>({p.x, p.y, p.z}));
        EXPECT_EQ(FloatOf("nz"), twin.GetFaceNormal(0).z);
        EXPECT_EQ(FloatOf("r"), twin.GetRadius());
    }
}

TEST_F(ZSLRenderMethodsTest, CurveQueriesOfScriptsEqualTheSameCallsInCpp) {
    // One curve serves both modes, because the script only queries it. The C++ answers can
    // therefore be taken once, before the loop.
    ZMCurve curve(&Context(), "curve");
    ZMCurvePoint points[3] = {ZMCurvePoint(&Context(), "p0"), ZMCurvePoint(&Context(), "p1"),
                              ZMCurvePoint(&Context(), "p2")};
    const YxVector at[] = {{0, 0, 0}, {4, 1, 0}, {6, 5, 2}};
    for (int i = 0; i < 3; ++i) {
        points[i].SetPosition(&at[i]);
        curve.AddControlPoint(&points[i]);
    }
    // Set before any query, so that the C++ answers and the script's both see the changed tension
    // at the middle point.
    points[1].SetTension(0.5f);
    const char *kScript = " Vector p, d;\n c.GetPos(0.3, p, d);\n px = p.x;\n py = p.y;\n dz = d.z;\n"
                          " c.GetLocalPos(0.8, p);\n qy = p.y;\n len = c.GetLength();\n"
                          " n = c.GetControlPointCount();\n pl = c.GetControlPoint(1).GetLength();\n"
                          " Vector tin, tout;\n e = c.GetTangents(1, tin, tout);\n tx = tout.x;\n";
    const Hosts hosts = {{"c", "Curve"},  {"px", "float"},  {"py", "float"}, {"dz", "float"},
                         {"qy", "float"}, {"len", "float"}, {"n", "int"},    {"pl", "float"},
                         {"e", "int"},    {"tx", "float"}};
    YxVector pos, dir, local, in, out;
    curve.GetPos(0.3f, &pos, &dir);
    curve.GetLocalPos(0.8f, &local);
    const float length = curve.GetLength();
    // The returned code is kept as well, so the script's int result is compared with whatever C++
    // got rather than with a fixed success value.
    const ZMERROR tangents = curve.GetTangents(1, &in, &out);
    for (BOOL release : kModes) {
        std::string messages;
        ASSERT_TRUE(
            CompileScript(std::string("void main() {\n") + kScript + "}\n", release, hosts, &messages))
            << messages;
        ASSERT_EQ(RunScript({{"c", Word(&curve)}}), ZMDWORD(ZSL_STATE_HALTED));
        EXPECT_EQ(FloatOf("px"), pos.x);
        EXPECT_EQ(FloatOf("py"), pos.y);
        EXPECT_EQ(FloatOf("dz"), dir.z);
        EXPECT_EQ(FloatOf("qy"), local.y);
        EXPECT_EQ(FloatOf("len"), length);
        EXPECT_EQ(Int("n"), 3);
        // The script reaches this point through the curve, as the object returned by
        // GetControlPoint(1), so the line also checks that a returned object can be called on
        // directly.
        EXPECT_EQ(FloatOf("pl"), points[1].GetLength());
        EXPECT_EQ(Int("e"), tangents);
        EXPECT_EQ(FloatOf("tx"), out.x);
    }
    // The points are declared after the curve and so are destroyed before it. Taking them off
    // first keeps the curve from referring to points that are gone.
    curve.RemoveAllControlPoints();
}

// A mesh of three vertices with a two-float channel.
void MakeTriangle(ZMMesh &ioMesh) {
    const YxVector corners[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    ioMesh.SetVertexCount(3);
    for (int i = 0; i < 3; ++i)
        ioMesh.SetVertexPosition(i, &corners[i]);
    ioMesh.SetFaceCount(1);
    ioMesh.SetFaceVertexIndex(0, 0, 1, 2);
    // Channel 0 holds two floats, 8 bytes for each vertex. The memory tests below rely on that
    // size and on the valid vertices being 0 to 2.
    ioMesh.AddChannelExt(nullptr, TRUE, CHANNELTYPE_FLOAT2);
}

TEST_F(ZSLRenderMethodsTest, ScriptsCopyVertexDataThroughTheirOwnVariables) {
    ZMMesh mesh(&Context(), "mesh");
    MakeTriangle(mesh);
    const char *kScript = " Vector2D uv(0.5, 0.25);\n m.SetVertexData(1, 0, uv);\n Vector2D back;\n"
                          " m.GetVertexData(1, 0, back);\n u = back.y;\n";
    for (ZMDWORD state : RunBoth(kScript, {{"m", "Mesh"}, {"u", "float"}}, {{"m", Word(&mesh)}},
                                 [&] { EXPECT_EQ(FloatOf("u"), 0.25f); }))
        EXPECT_EQ(state, ZMDWORD(ZSL_STATE_HALTED));
    // Reading the mesh from C++ shows that the script's values arrived in the channel itself; the
    // script's own check covers only the y component, 0.25.
    float data[2] = {};
    ASSERT_TRUE(mesh.GetVertexData(1, 0, data));
    EXPECT_EQ(data[0], 0.5f);
    EXPECT_EQ(data[1], 0.25f);
}

TEST_F(ZSLRenderMethodsTest, ValuesAreReadAndWrittenOnlyInScriptMemory) {
    ZMMesh mesh(&Context(), "mesh");
    MakeTriangle(mesh);
    ZMLayer layer(&Context(), "layer");
    ZMMaterial material(&Context(), "material");
    // Ordinary memory that does not belong to the machine's data area. It starts as zeros so that
    // the last check can tell whether a call wrote to it.
    std::vector<ZMDWORD> heap(4, 0);
    ZSLMachine *machine = manager->GetMachine();
    // GetData points to words, so this is four words, or 16 bytes, into the data area.
    const ZMDWORD inside = Word(machine->GetData() + 4);
    // Four bytes before the end of the data area: a 4-byte value fits, an
    // 8-byte one does not.
    const ZMDWORD lastWord = Word(machine->GetData() + machine->GetDataSize() - 1);
    const ZMDWORD outside = Word(heap.data());
    const ZMDWORD gain = Word("Gain");
    // The last argument is the address under test, and runs tells whether the call should finish
    // or be refused. At lastWord four bytes are left: SetValue of the layer needs four and runs,
    // while GetVertexData on the two-float channel needs eight, would pass the end by four, and is
    // refused.
    const struct {
        const char *className, *method;
        const void *object;
        std::vector<ZMDWORD> arguments;
        bool runs;
    } kCases[] = {
        {"Mesh", "SetVertexData", &mesh, {1, 0, inside}, true},
        {"Mesh", "GetVertexData", &mesh, {1, 0, inside}, true},
        {"Mesh", "SetVertexData", &mesh, {1, 0, outside}, false},
        {"Mesh", "GetVertexData", &mesh, {1, 0, outside}, false},
        {"Mesh", "GetVertexData", &mesh, {1, 0, lastWord}, false},
        // No such channel or vertex: the mesh copies nothing.
        {"Mesh", "SetVertexData", &mesh, {1, 5, outside}, true},
        {"Mesh", "GetVertexData", &mesh, {7, 0, outside}, true},
        {"Layer", "SetValue", &layer, {0, 0, lastWord}, true},
        {"Layer", "GetValue2", &layer, {0, 0, inside}, true},
        {"Layer", "SetValue", &layer, {0, 0, outside}, false},
        {"Layer", "GetValue", &layer, {0, 0, outside}, false},
        {"Layer", "SetValue2", &layer, {0, 0, outside}, false},
        {"Layer", "GetValue2", &layer, {0, 0, outside}, false},
        // Without a shader the material has no parameter to copy.
        {"Material", "SetShaderParamValue", &material, {gain, outside}, true},
        {"Material", "GetShaderParamValue", &material, {gain, outside}, true},
    };
    for (const auto &c : kCases) {
        // Only the first registered overload is called, so a case for a method with several needs
        // the intended one registered first.
        const ZSLOverloadSet *set =
            Registry().FindMethods(Registry().FindType(c.className), XString(c.method));
        ASSERT_NE(set, nullptr) << c.method;
        // Cleared so that the single line expected from a refused call is known to come from this
        // case.
        Context().ClearConsole();
        const ZMDWORD state =
            CallBound(ZSLOP_NATIVE_STD_METHOD, set->GetFunctions()[0]->CodeWord1(), c.arguments, c.object);
        EXPECT_EQ(state, ZMDWORD(c.runs ? ZSL_STATE_HALTED : ZSL_STATE_CALL_FAILED))
            << c.method << " at " << std::hex << c.arguments.back();
        if (!c.runs) {
            EXPECT_EQ(Context().GetConsoleLines().size(), 1u) << c.method;
        }
    }
    EXPECT_EQ(heap, std::vector<ZMDWORD>(4, 0)) << "nothing reached memory outside the script";
}

TEST_F(ZSLRenderMethodsTest, ArraysOfTheMeshAreLentForTheirWholeSize) {
    ZMMesh mesh(&Context(), "mesh");
    MakeTriangle(mesh);
    ZMDWORD stride = 0;
    // C++ takes the block addresses up front, and the mesh is not edited afterwards, so the
    // accessors called by the programs below should return the same blocks.
    const void *positions = mesh.GetPositionsPtr(&stride);
    const void *faces = mesh.GetFacesIndices();
    ZSLMachine *machine = manager->GetMachine();
    const ZMDWORD strideWord = Word(machine->GetData());
    // Eight words in, so the copied positions do not overwrite the stride, which the accessor
    // writes to word 0.
    const ZMDWORD destination = Word(machine->GetData() + 8);
    const ZMDWORD copy = Code(Function("memcpy", 3));
    auto method = [&](const char *iName) {
        return Registry()
            .FindMethods(Registry().FindType("Mesh"), XString(iName))
            ->GetFunctions()[0]
            ->CodeWord1();
    };
    // One run: the accessor, then memcpy from the block it returned.
    auto run = [&](ZMDWORD iAccessor, std::vector<ZMDWORD> iArguments, const void *iBlock, int iCount) {
        // The program object is shared by the runs, so the code of the previous one has to go
        // before new words are emitted.
        program.ClearCode();
        // The operand count covers the arguments and three more words: the object, the number of
        // arguments and the method's code word. GetPositionsPtr with its one argument gives 4.
        program.EmitWord(ZSLOperationWord(ZSLOP_NATIVE_STD_METHOD_INT, ZMDWORD(iArguments.size()) + 3));
        for (ZMDWORD word : iArguments)
            program.EmitWord(word);
        program.EmitWord(Word(&mesh));
        program.EmitWord(ZMDWORD(iArguments.size()));
        program.EmitWord(iAccessor);
        // A plain function has no object word, so its five operands are the three arguments, their
        // number and the code word.
        program.EmitWord(ZSLOperationWord(ZSLOP_NATIVE_INT, 5));
        // The source address comes from C++ as a plain number, not from the accessor's result. The
        // copy is allowed only if the accessor called just before has lent that block to the
        // script.
        for (ZMDWORD word : {destination, Word(iBlock), ZMDWORD(iCount)})
            program.EmitWord(word);
        program.EmitWord(3);
        program.EmitWord(copy);
        program.EmitWord(ZSLOperationWord(ZSLOP_HALT, 0));
        return manager->RunProgram(&program, "Test Script");
    };
    const int size = int(stride) * 3;
    EXPECT_EQ(run(method("GetPositionsPtr"), {strideWord}, positions, size), ZMDWORD(ZSL_STATE_HALTED));
    EXPECT_EQ(memcmp(machine->GetData() + 8, positions, size_t(size)), 0);
    EXPECT_EQ(*machine->GetData(), stride) << "the stride comes back too";
    // One byte past the three vertices is refused, which fixes the end of the lent block exactly
    // where the positions end.
    EXPECT_EQ(run(method("GetPositionsPtr"), {strideWord}, positions, size + 1),
              ZMDWORD(ZSL_STATE_CALL_FAILED));
    // One face has three WORD indices, 6 bytes, so a copy of 6 runs and a copy of 8 is refused.
    EXPECT_EQ(run(method("GetFacesIndices"), {}, faces, 6), ZMDWORD(ZSL_STATE_HALTED));
    EXPECT_EQ(run(method("GetFacesIndices"), {}, faces, 8), ZMDWORD(ZSL_STATE_CALL_FAILED));
    // Earlier runs were lent this same block, so the refusal also shows that a loan does not last
    // into the next run.
    EXPECT_EQ(run(method("GetVertexCount"), {}, positions, 4), ZMDWORD(ZSL_STATE_CALL_FAILED))
        << "a block no accessor lent";
}

TEST_F(ZSLRenderMethodsTest, ABitmapMethodOnATextureReadsTheTexturesBitmap) {
    // The manager is given the address of this pointer, so static storage keeps it valid after the
    // test body has ended.
    static const ZSLFunctionPointer kWidth = ZSLMethodThunk<&ZMBitmapData::GetWidth>();
    manager->RegisterMethod("ZMBitmapData", "GetWidth", FALSE, &kWidth, TRUE, 0, "int");
    ZMTexture texture(&Context(), "texture");
    ASSERT_TRUE(texture.Create(24, 8));
    // Asserted before any script runs: the host holds the address of the texture, while GetWidth
    // needs that of the bitmap inside it. With another distance between the two, the call would
    // read the wrong memory.
    ASSERT_EQ(reinterpret_cast<char *>(&texture.GetBitmapData()) - reinterpret_cast<char *>(&texture),
              Registry().FindType("BeObject")->GetSize())
        << "scripts find the bitmap after the behavioral object";
    // Width and height differ, 24 and 8, so reading the wrong field of the bitmap would not give
    // the expected result.
    for (ZMDWORD state : RunBoth("w = t.GetWidth();", {{"t", "Texture"}, {"w", "int"}},
                                 {{"t", Word(&texture)}}, [&] { EXPECT_EQ(Int("w"), 24); }))
        EXPECT_EQ(state, ZMDWORD(ZSL_STATE_HALTED));
}

} // namespace
