/*
 * Each class here overrides virtual operations, writes the operation's name and its arguments as
 * doubles into a record, then either passes the call on to the real class or stops there with a
 * fixed answer. Where a call is passed on, it is noted first, so whatever the base calls back on
 * the same object finds the record already taken. A record is never reset by the spies, so a test
 * needs a new object, or a new ZMSeenCalls assigned to `seen`, for each call it checks.
 */
#pragma once
// Render classes that note the arguments their bound operations receive, for
// the tests of the script bindings' defaults. Each spy keeps the first call's
// arguments in `seen`.

#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZMCurve.h"
#include "render/entities/ZMGrid.h"
#include "render/entities/ZMPointCloud.h"
#include "render/meshes/ZMPatchMesh.h"

#include <string>
#include <vector>

// The first call seen (a call the engine makes from it does not count),
// with its arguments.
struct ZMSeenCalls {
    // Also the marker for an unused record: while it is empty, the next Note is kept.
    std::string name;
    // In parameter order, leaving out parameters a spy does not note; a noted pointer becomes 1
    // when set and 0 when null.
    std::vector<double> arguments;
    // The name must not be empty, or the record would still count as unused and the next call
    // would overwrite it.
    void Note(const char *iName, std::vector<double> iArguments) {
        if (!name.empty())
            return;
        name = iName;
        arguments = std::move(iArguments);
    }
};

class ZMSpyMaterial : public ZMMaterial {
public:
    using ZMMaterial::ZMMaterial;
    // The comma operator runs Note before the base call, and the base still changes the material's
    // state.
    void SetZFunc(YXCMPFUNC f) override { seen.Note("SetZFunc", {double(f)}), ZMMaterial::SetZFunc(f); }
    void SetAlphaFunc(YXCMPFUNC f) override {
        seen.Note("SetAlphaFunc", {double(f)}), ZMMaterial::SetAlphaFunc(f);
    }
    void SetAlphaRef(BYTE r) override { seen.Note("SetAlphaRef", {double(r)}), ZMMaterial::SetAlphaRef(r); }
    void EnableZWrite(BOOL e) override {
        seen.Note("EnableZWrite", {double(e)}), ZMMaterial::EnableZWrite(e);
    }
    ZMTexture *GetTexture(int i) const override {
        seen.Note("GetTexture", {double(i)});
        return ZMMaterial::GetTexture(i);
    }
    // Stops here with FALSE, so nothing is applied to the context and a test may pass null, noted
    // as 0.
    BOOL SetAsCurrent(ZM2_3D::ZMRenderContext *c, BOOL lit, int stage) override {
        seen.Note("SetAsCurrent", {double(c != nullptr), double(lit), double(stage)});
        return FALSE;
    }
    // Mutable because const operations such as GetTexture write to it.
    mutable ZMSeenCalls seen;
};

class ZMSpyTexture : public ZMTexture {
public:
    using ZMTexture::ZMTexture;
    // The comma expression yields its right operand, so the caller gets the base's answer.
    BOOL UseMipmap(int n) override { return seen.Note("UseMipmap", {double(n)}), ZMTexture::UseMipmap(n); }
    // Only the slot is noted; no image is read and the answer is 0.
    int LoadImage(const char *, int slot) override { return seen.Note("LoadImage", {double(slot)}), 0; }
    ZMSeenCalls seen;
};

class ZMSpyPointCloud : public ZM3dPointCloud {
public:
    using ZM3dPointCloud::ZM3dPointCloud;
    CloudSelection *CreateSelection(const XString &n, int iMax) override {
        seen.Note("CreateSelection", {double(iMax)});
        return ZM3dPointCloud::CreateSelection(n, iMax);
    }
    // Reports TRUE although the cloud keeps its data.
    BOOL ClearAllData(BOOL a, BOOL s) override {
        return seen.Note("ClearAllData", {double(a), double(s)}), TRUE;
    }
    BOOL CreateFromArray(ZMDataArray *, int c1, int c2, int c3) override {
        return seen.Note("CreateFromArray", {double(c1), double(c2), double(c3)}), FALSE;
    }
    ZMSeenCalls seen;
};

class ZMSpyMesh : public ZMPatchMesh {
public:
    using ZMPatchMesh::ZMPatchMesh;
    void UVChanged(int c) override { seen.Note("UVChanged", {double(c)}), ZMPatchMesh::UVChanged(c); }
    int GetModifierUVCount(int c) const override {
        seen.Note("GetModifierUVCount", {double(c)});
        return ZMPatchMesh::GetModifierUVCount(c);
    }
    // Floats widen to double without a cast, while the ints need one because braces reject
    // narrowing. The widened value is that of the float: 0.5f compares equal to 0.5, but 0.1f does
    // not equal 0.1.
    void SetVertexTextureCoordinates(int i, float u, float v, int c) override {
        seen.Note("SetVertexTextureCoordinates", {double(i), u, v, double(c)});
        ZMPatchMesh::SetVertexTextureCoordinates(i, u, v, c);
    }
    int GetTVCount(int c) const override {
        seen.Note("GetTVCount", {double(c)});
        return ZMPatchMesh::GetTVCount(c);
    }
    void ModifierUVMove(int c) override { seen.Note("ModifierUVMove", {double(c)}); }
    void SetModifierUV(int i, float u, float v, int c) override {
        seen.Note("SetModifierUV", {double(i), u, v, double(c)});
    }
    // The output pointers are neither noted nor written, so the caller's variables keep their
    // values. The channel is therefore the second argument: index 5 with channel -1 gives {5, -1}.
    void GetModifierUV(int i, float *, float *, int c) override {
        seen.Note("GetModifierUV", {double(i), double(c)});
    }
    void GetVertexTextureCoordinates(int i, float *, float *, int c) override {
        seen.Note("GetVertexTextureCoordinates", {double(i), double(c)});
    }
    // Returns null and leaves the ZMDWORD output unwritten.
    void *GetTextureCoordinatesPtr(ZMDWORD *, int c) override {
        seen.Note("GetTextureCoordinatesPtr", {double(c)});
        return nullptr;
    }
    void SetTVPatchCount(int n, int c) override { seen.Note("SetTVPatchCount", {double(n), double(c)}); }
    int GetTVPatchCount(int c) const override { return seen.Note("GetTVPatchCount", {double(c)}), 0; }
    void SetTVCount(int n, int c) override { seen.Note("SetTVCount", {double(n), double(c)}); }
    void SetTV(int i, float u, float v, int c) override { seen.Note("SetTV", {double(i), u, v, double(c)}); }
    void GetTV(int i, float *, float *, int c) const override { seen.Note("GetTV", {double(i), double(c)}); }
    void ActivateChannel(int i, BOOL a) override { seen.Note("ActivateChannel", {double(i), double(a)}); }
    void LitChannel(int i, BOOL l) override { seen.Note("LitChannel", {double(i), double(l)}); }
    void Clean(BOOL k) override { seen.Note("Clean", {double(k)}); }
    // Adds no channel and returns -1; the material is noted only as present or absent.
    int AddChannelExt(ZMMaterial *m, BOOL copy, ChannelType t) override {
        return seen.Note("AddChannelExt", {double(m != nullptr), double(copy), double(t)}), -1;
    }
    void ScaleVertices(float x, float y, float z, YxVector *p) override {
        seen.Note("ScaleVertices", {x, y, z, double(p != nullptr)});
        ZMPatchMesh::ScaleVertices(x, y, z, p);
    }
    mutable ZMSeenCalls seen;
};

class ZMSpyGrid : public ZMGrid {
public:
    using ZMGrid::ZMGrid;
    // The text is not kept, but the recorded name tells a null string from a real one, and both
    // from the overload taking a type.
    ZMLayer *AddLayer(const char *n, int f) override {
        return seen.Note(n ? "AddLayer name" : "AddLayer null", {double(f)}), nullptr;
    }
    ZMLayer *AddLayer(int t, int f) override {
        return seen.Note("AddLayer type", {double(t), double(f)}), nullptr;
    }
    void ConstructMeshTexture(float o) override { seen.Note("ConstructMeshTexture", {o}); }
    ZMSeenCalls seen;
};

class ZMSpyCurvePoint : public ZMCurvePoint {
public:
    using ZMCurvePoint::ZMCurvePoint;
    void SetLinear(BOOL l) override { seen.Note("SetLinear", {double(l)}), ZMCurvePoint::SetLinear(l); }
    void UseTCB(BOOL u) override { seen.Note("UseTCB", {double(u)}), ZMCurvePoint::UseTCB(u); }
    ZMSeenCalls seen;
};
