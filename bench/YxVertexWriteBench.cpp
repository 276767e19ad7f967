// Vertices per second through YxWriteVertices, on its block-copy path
// (source already laid out as 0x112) and on its per-component path
// (separate arrays), against a plain copy of the same bytes.
#include "rasterizers/common/YxVertexFormat.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr DWORD kFormat = 0x112; // position, normal, one texture set
// 12 bytes of position, 12 of normal and 8 of texture coordinates, all floats, with no padding.
constexpr int kStride = 32;

// Source and destination buffers for one vertex count. Everything is allocated in the constructor,
// so the timed loops only write: 64 vertices take 2048 interleaved bytes, 4096 take 131072.
struct Arrays {
    explicit Arrays(int iCount)
        : positions(3 * iCount, 1.0f), normals(3 * iCount, 0.5f), uvs(2 * iCount, 0.25f),
          interleaved(size_t(iCount) * kStride, 7), destination(size_t(iCount) * kStride) {}

    // Describes three tightly packed arrays, with strides of 12, 12 and 8 bytes. The result points
    // into this object's vectors, so it is valid only while the object lives and they are not
    // resized.
    YxPrimitiveData Separate(int iCount) {
        YxPrimitiveData data;
        data.VertexCount = iCount;
        data.Flags = YXVD_POSITIONS | YXVD_NORMALS | YXVD_TEXCOORDS1;
        data.Positions = YxStridedData(positions.data(), 12);
        data.Normals = YxStridedData(normals.data(), 12);
        data.TexCoords[0] = YxStridedData(uvs.data(), 8);
        return data;
    }

    YxPrimitiveData Interleaved(int iCount) {
        YxPrimitiveData data;
        data.VertexCount = iCount;
        // Uses the same format and stride that the benchmark later asks YxWriteVertices for; that
        // match is what allows whole blocks to be copied.
        YxBuildPrimitiveData(interleaved.data(), kFormat, kStride, data);
        return data;
    }

    std::vector<float> positions, normals, uvs;
    std::vector<BYTE> interleaved, destination;
};

void BM_WriteVerticesBlockCopy(benchmark::State &state) {
    const int count = int(state.range(0));
    Arrays arrays(count);
    const YxPrimitiveData data = arrays.Interleaved(count);
    for (auto _ : state) {
        benchmark::DoNotOptimize(YxWriteVertices(arrays.destination.data(), kFormat, kStride, data));
        // The same destination is overwritten on each iteration, so the compiler must be made to
        // assume that the bytes are read in between.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_WriteVerticesBlockCopy)->Arg(64)->Arg(4096);

void BM_WriteVerticesPerComponent(benchmark::State &state) {
    const int count = int(state.range(0));
    Arrays arrays(count);
    // Format, stride and destination are as in the block-copy run; only the source layout differs,
    // so the gap between the two is the cost of gathering each vertex from three arrays.
    const YxPrimitiveData data = arrays.Separate(count);
    for (auto _ : state) {
        benchmark::DoNotOptimize(YxWriteVertices(arrays.destination.data(), kFormat, kStride, data));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_WriteVerticesPerComponent)->Arg(64)->Arg(4096);

void BM_PlainCopyOfTheVertexBytes(benchmark::State &state) {
    const int count = int(state.range(0));
    Arrays arrays(count);
    for (auto _ : state) {
        // Copies exactly the bytes the other two produce, with no format handling, as the
        // yardstick for both.
        memcpy(arrays.destination.data(), arrays.interleaved.data(), size_t(count) * kStride);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PlainCopyOfTheVertexBytes)->Arg(64)->Arg(4096);

} // namespace
