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

const BOOL kModes[] = {FALSE, TRUE};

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
    std::map<std::string, int> sizes;
    for (const auto &row : ZSLBindingRows("render_methods.txt")) {
        if (row[0] == "enum") {
            sizes[row[1]] = int(ZSLNumber(row[2]));
            continue;
        }
        if (row[0] != "value")
            continue;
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
    ASSERT_EQ(type, Registry().FindType("CloudAttributeDescription"));
    EXPECT_EQ(type->GetSize(), int(sizeof(CloudAttributeDescription)));
    EXPECT_EQ(type->GetFlags() & ZSL_CLASS_VALUE, ZMDWORD(ZSL_CLASS_VALUE));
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
        for (const auto &[name, address] : kMembers) {
            if (row[2] == name) {
                EXPECT_EQ(member->GetOffset(), int(static_cast<const char *>(address) - base)) << name;
            }
        }
    }
}

struct DefaultCase {
    const char *call;
    const char *seen;
    std::vector<double> arguments;
};

class ZSLRenderMethodsTest : public ZSLManagerFixtureOn<ZMTestRenderEngine> {
protected:
    typedef std::vector<std::pair<std::string, std::string>> Hosts;
    typedef std::vector<std::pair<std::string, ZMDWORD>> Words;
    // Compiles the body in both modes and runs it each time; the states.
    std::vector<ZMDWORD> RunBoth(const std::string &iBody, const Hosts &iHosts, const Words &iWords,
                                 const std::function<void()> &iAfterRun = {}) {
        std::vector<ZMDWORD> states;
        for (BOOL release : kModes) {
            std::string messages;
            EXPECT_TRUE(CompileScript("void main() {\n" + iBody + "\n}\n", release, iHosts, &messages))
                << messages << iBody;
            states.push_back(RunScript(iWords));
            if (iAfterRun)
                iAfterRun();
        }
        return states;
    }
    // Each call on the spy (host "o" of the type; "name" a String) reaches it with the
    // arguments of the case, in both modes.
    template <class Spy>
    void ExpectDefaults(const char *iType, Spy &ioSpy, std::initializer_list<DefaultCase> iCases) {
        for (const DefaultCase &c : iCases) {
            std::vector<std::string> names;
            std::vector<std::vector<double>> arguments;
            const auto states = RunBoth(std::string("o.") + c.call + ";", {{"o", iType}, {"name", "String"}},
                                        {{"o", Word(&ioSpy)}, {"name", Word(&m_Name)}}, [&] {
                                            names.push_back(ioSpy.seen.name);
                                            arguments.push_back(ioSpy.seen.arguments);
                                            ioSpy.seen = ZMSeenCalls();
                                        });
            for (size_t i = 0; i < states.size(); ++i) {
                EXPECT_EQ(states[i], ZMDWORD(ZSL_STATE_HALTED)) << c.call;
                EXPECT_EQ(names[i], c.seen) << c.call;
                EXPECT_EQ(arguments[i], c.arguments) << c.call;
            }
        }
    }

    XString m_Name{"selection"};
};

TEST_F(ZSLRenderMethodsTest, MaterialAndTextureCallsPassTheirDefaults) {
    ZMSpyMaterial material(&Context(), "material");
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
    ExpectDefaults("Texture", texture,
                   {
                       {"UseMipmap()", "UseMipmap", {-1}},
                       {"UseMipmap(3)", "UseMipmap", {3}},
                       {"LoadImage(\"a.bmp\")", "LoadImage", {0}},
                   });
}

TEST_F(ZSLRenderMethodsTest, CloudMeshGridAndCurvePointCallsPassTheirDefaults) {
    ZMSpyPointCloud cloud(&Context(), "cloud");
    ExpectDefaults("PointCloud", cloud,
                   {
                       {"CreateSelection(name)", "CreateSelection", {250000}},
                       {"ClearAllData()", "ClearAllData", {1, 1}},
                       {"ClearAllData(FALSE)", "ClearAllData", {0, 1}},
                       {"CreateFromArray(null)", "CreateFromArray", {0, -1, -1}},
                   });
    ZMSpyMesh mesh(&Context(), "mesh");
    ExpectDefaults(
        "PatchMesh", mesh,
        {
            {"UVChanged()", "UVChanged", {-1}},
            {"GetModifierUVCount()", "GetModifierUVCount", {-1}},
            {"SetVertexTextureCoordinates(0, 0.5, 0.25)", "SetVertexTextureCoordinates", {0, 0.5, 0.25, -1}},
            {"GetTVCount()", "GetTVCount", {-1}},
            {"ScaleVertices(1.0, 2.0, 3.0)", "ScaleVertices", {1, 2, 3, 0}},
        });
    ZMSpyGrid grid(&Context(), "grid");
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

} // namespace
