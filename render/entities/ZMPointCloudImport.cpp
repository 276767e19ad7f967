// Building a cloud from an ASCII point file (with an optional ".desc"
// description), from point arrays and from a data array.

#include "engine/core/ZMContext.h"
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMPathManager.h"
#include "foundation/files/YxFile.h"
#include "foundation/files/YxMemoryMappedFile.h"
#include "foundation/system/YxCLocale.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZMFinite.h"
#include "render/entities/ZMPointCloud.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale.h>

namespace {

// The window searched for the first line feed, and also the smallest file size accepted, because
// the search reads this many bytes from the mapping.
constexpr int kFirstLineLimit = 256;
// Point indices are kept in 28 bits.
constexpr int kMaxPoints = 1 << 28;
// The shortest line a point can take ("0 0 0" and its line feed).
constexpr int kMinLineBytes = 6;
// A precision vector shorter than this counts as not given.
constexpr float kEpsilon = 1.1920929e-07f;

// Indexed by the format number from DetectFormat. kFieldCounts, the switch in ParseLine and the
// three FormatHas tests depend on this order, so change them together.
const char *const kPatterns[8] = {
    "%f %f %f",
    "%f %f %f %i",
    "%f %f %f %f %f %f",
    "%f %f %f %f %f %f %d",
    "%f %f %f %d %d %d",
    "%f %f %f %d %d %d %d",
    "%f %f %f %d %d %d %f %f %f",
    "%f %f %f %d %d %d %f %f %f %d",
};
constexpr int kFieldCounts[8] = {3, 4, 6, 7, 6, 7, 9, 10};

// Each odd format is the even one before it with an intensity appended: 4 is position and colour,
// 5 adds the intensity.
BOOL FormatHasIntensity(int iFormat) {
    return iFormat & 1;
}
BOOL FormatHasNormals(int iFormat) {
    return iFormat == 2 || iFormat == 3 || iFormat >= 6;
}
BOOL FormatHasColors(int iFormat) {
    return iFormat >= 4;
}

// The format of the point file from its first line, -1 when invalid; the
// file's size comes back too.
int DetectFormat(const char *iPath, DWORD &oSize) {
    // The size is set before any refusal, because CreateFromAscFile hands it to ReadDescription
    // even when the format comes back as -1.
    YxMemoryMappedFile mapping(iPath);
    oSize = mapping.GetFileSize();
    const char *base = static_cast<const char *>(mapping.GetBase());
    if (!base || oSize < DWORD(kFirstLineLimit))
        return -1;
    const void *feed = std::memchr(base, '\n', kFirstLineLimit);
    if (!feed)
        return -1;
    char line[kFirstLineLimit + 1];
    const size_t length = static_cast<const char *>(feed) - base;
    // The mapped bytes carry no terminator, so the line is copied and closed before sscanf reads
    // it. The feed lies within the first 256 bytes, so the length is at most 255 and fits.
    std::memcpy(line, base, length);
    line[length] = '\0';
    float v[10];
    // Everything is read as floats, since integer fields convert too; only the number of fields
    // and the sum of the fourth to sixth matter below.
    const int read = std::sscanf(line, "%f %f %f %f %f %f %f %f %f %f", &v[0], &v[1], &v[2], &v[3], &v[4],
                                 &v[5], &v[6], &v[7], &v[8], &v[9]);
    switch (read) {
    case 3:
        return 0;
    case 4:
        return 1;
    case 6:
        // Six fields may be normals or colours. The components of a unit normal add up to at most
        // about 1.73, so "0 0 1" (sum 1) gives format 2, while "128 64 32" (sum 224) gives format
        // 4. This first line decides for the whole file.
        return v[3] + v[4] + v[5] <= 2.0f ? 2 : 4;
    case 7:
        return v[3] + v[4] + v[5] <= 2.0f ? 3 : 5;
    case 9:
        return 6;
    case 10:
        return 7;
    // Counts that match no format, such as 5 or 8, end here.
    default:
        return -1;
    }
}

// One line of a point file in file order: x z y, then the format's fields.
struct PointLine {
    // The callers reuse one PointLine for the whole file, so fields their format lacks keep these
    // zeros.
    float x = 0, z = 0, y = 0;
    float nx = 0, nz = 0, ny = 0;
    int red = 0, green = 0, blue = 0;
    int intensity = 0;
};

// Succeeds only if every field of the format converts; text after the last field is ignored. On
// failure some fields may already be overwritten, so callers must not use the result. Both loading
// loops stop at the first line refused here.
BOOL ParseLine(const char *iLine, int iFormat, PointLine &o) {
    const char *pattern = kPatterns[iFormat];
    int read = 0;
    switch (iFormat) {
    case 0:
        read = std::sscanf(iLine, pattern, &o.x, &o.z, &o.y);
        break;
    case 1:
        read = std::sscanf(iLine, pattern, &o.x, &o.z, &o.y, &o.intensity);
        break;
    case 2:
        read = std::sscanf(iLine, pattern, &o.x, &o.z, &o.y, &o.nx, &o.nz, &o.ny);
        break;
    case 3:
        read = std::sscanf(iLine, pattern, &o.x, &o.z, &o.y, &o.nx, &o.nz, &o.ny, &o.intensity);
        break;
    case 4:
        read = std::sscanf(iLine, pattern, &o.x, &o.z, &o.y, &o.red, &o.green, &o.blue);
        break;
    case 5:
        read = std::sscanf(iLine, pattern, &o.x, &o.z, &o.y, &o.red, &o.green, &o.blue, &o.intensity);
        break;
    case 6:
        read = std::sscanf(iLine, pattern, &o.x, &o.z, &o.y, &o.red, &o.green, &o.blue, &o.nx, &o.nz, &o.ny);
        break;
    default:
        read = std::sscanf(iLine, pattern, &o.x, &o.z, &o.y, &o.red, &o.green, &o.blue, &o.nx, &o.nz, &o.ny,
                           &o.intensity);
        break;
    }
    return read == kFieldCounts[iFormat];
}

// Coordinates that are not numbers (the scanner reads "inf" and "nan") make
// the whole file unusable: the cloud and its octree need finite points.
BOOL IsFinite(const PointLine &iLine) {
    return ZMIsFinite(YxVector(iLine.x, iLine.y, iLine.z)) &&
           ZMIsFinite(YxVector(iLine.nx, iLine.ny, iLine.nz));
}

void ReportInvalidFile(ZMContext *iContext, const char *iFileName) {
    if (iContext)
        iContext->OutputToConsoleEx("Invalid Asc File:%s", iFileName);
}

// Keeps the top 5, 6 and 5 bits of 8-bit channels: (255, 128, 0) becomes 31, 32 and 0, packed as
// 0xFC00. The masks stop a value above 255 from spilling into the neighbouring channel.
WORD Color565(int iRed, int iGreen, int iBlue) {
    return static_cast<WORD>((((iRed >> 3) & 31) << 11) | (((iGreen >> 2) & 63) << 5) | ((iBlue >> 3) & 31));
}

// What a description file says, in cloud units once transformed.
struct Description {
    int Points = 0;
    YxVector Precision;
    YxBbox Box;
    YxVector Translate;
    float Rescale = 1.0f;
};

// The format must hold three float conversions. The file's second number goes to z and its third
// to y, as in the point lines.
BOOL ReadVectorLine(YxFile &iFile, const char *iFormat, YxVector &oVector) {
    float x, y, z;
    if (iFile.Scanf(iFormat, &x, &z, &y) != 3)
        return FALSE;
    oVector = YxVector(x, y, z);
    return ZMIsFinite(oVector);
}

// Every line must be read and make sense: a point count the indices and the
// point file can hold, a box in order and a finite, positive scale.
BOOL ReadDescription(const char *iPath, DWORD iPointFileSize, Description &o) {
    YxFile file;
    if (!file.Open(iPath, YXFILE_TEXTREAD))
        return FALSE;
    int version = 0, format = 0;
    float precision[3];
    YxVector min, max;
    // The lines must come in exactly this order, and the chain stops at the first that fails.
    // Version and Format must be present, but their values are not consulted: the format used is
    // the one detected in the point file.
    BOOL ok = file.Scanf("Version %d\n", &version) == 1 && file.Scanf("Points %d\n", &o.Points) == 1 &&
              file.Scanf("Format %d\n", &format) == 1 &&
              file.Scanf("Precision (%g,%g,%g)\n", &precision[0], &precision[2], &precision[1]) == 3 &&
              ReadVectorLine(file, "BoxMin (%f,%f,%f)\n", min) &&
              ReadVectorLine(file, "BoxMax (%f,%f,%f)\n", max) &&
              ReadVectorLine(file, "Translate (%f,%f,%f)\n", o.Translate) &&
              file.Scanf("Rescale %f\n", &o.Rescale) == 1;
    file.Close();
    // The extra one allows for a last line without a line feed: a 600-byte file can hold at most
    // 101 points. This bounds the declared count before it is used to size anything.
    const int64_t fileCapacity = iPointFileSize / kMinLineBytes + 1;
    ok = ok && o.Points > 0 && o.Points < kMaxPoints && o.Points <= fileCapacity &&
         std::isfinite(o.Rescale) && o.Rescale > 0.0f && min.x <= max.x && min.y <= max.y && min.z <= max.z;
    if (!ok)
        return FALSE;
    // Precision is a distance, so it is scaled but not translated.
    o.Precision = YxVector(precision[0], precision[1], precision[2]) * o.Rescale;
    // Translate first, then scale, exactly as CreateFromAscFile does for each point; otherwise
    // points would fall outside the box. A minimum of 10 with a translation of -8 and a scale of
    // 0.5 becomes 1.
    o.Box = YxBbox((min + o.Translate) * o.Rescale, (max + o.Translate) * o.Rescale);
    return TRUE;
}

} // namespace

// TRUE means only that a name was given, not that the file exists. Without a context or path
// manager the name is used as it stands.
BOOL ZM3dPointCloud::ResolvePath(const char *iName, XString &oPath) const {
    if (!iName)
        return FALSE;
    oPath = iName;
    if (ZMPathManager *paths = m_Context ? m_Context->GetPathManager() : nullptr)
        paths->ResolveFileName(oPath, DATA_PATH_IDX);
    return TRUE;
}

void ZM3dPointCloud::ResetLoadFrame() {
    m_LoadScale = m_InverseLoadScale = 1.0f;
    m_LoadOffset = YxVector(0, 0, 0);
}

BOOL ZM3dPointCloud::CreateFromAscFile(const char *iFileName) {
    XString path;
    if (!ResolvePath(iFileName, path))
        return FALSE;
    // From here on the earlier cloud is gone, even if the load then fails; only a null name leaves
    // it in place.
    ClearAllData(TRUE, TRUE);
    ResetLoadFrame();
    // Scanning must accept a point as the decimal separator whatever the user's locale. The scope
    // lasts until this method returns, so it also covers the two-step load.
    const YxCLocaleScope numbers;
    DWORD size = 0;
    const int format = DetectFormat(path.CStr(), size);
    XString descName = path;
    descName += ".desc";
    Description desc;
    const BOOL onePass = ReadDescription(descName.CStr(), size, desc);
    // Also reached when a description exists but ReadDescription refused one of its values.
    if (!onePass && m_Context)
        m_Context->OutputToConsoleEx("Warning : No .Desc File found :%s, loading cloud in two steps",
                                     descName.CStr());
    if (format < 0) {
        ReportInvalidFile(m_Context, iFileName);
        return FALSE;
    }
    if (!onePass)
        return CreateFromAscFileTwoSteps(path.CStr(), format);

    m_LoadScale = desc.Rescale;
    // ReadDescription accepts only positive scales, so this never divides by zero.
    m_InverseLoadScale = 1.0f / desc.Rescale;
    m_LoadOffset = desc.Translate;
    m_Precision = desc.Precision;
    SetPointCount(desc.Points);
    // The built-in columns are set either way, so one switched on by an earlier load is switched
    // off when this format lacks it.
    UseCloudAttribute(CLOUD_ATTRIBUTE_INTENSITY, FormatHasIntensity(format));
    UseNormals(FormatHasNormals(format));
    UseColors(FormatHasColors(format));
    YxFile file;
    if (!file.Open(path.CStr(), YXFILE_TEXTREAD))
        return FALSE;
    StartBuild(desc.Box);
    char line[4096];
    PointLine read;
    BOOL finite = TRUE;
    // The order of the tests matters: the declared count is checked before a line is consumed, and
    // finiteness only after a successful parse. So finite turns FALSE only for a bad number, not
    // at the end of the file or at a line that does not parse.
    while (m_PointsInserted < desc.Points && file.ReadLine(line, sizeof line) &&
           ParseLine(line, format, read) && (finite = IsFinite(read))) {
        CloudPointEntry entry;
        entry.Position = (YxVector(read.x, read.y, read.z) + desc.Translate) * desc.Rescale;
        entry.Color = Color565(read.red, read.green, read.blue);
        entry.NormalCode = EncodeNormal(read.nx, read.ny);
        entry.Intensity = static_cast<WORD>(read.intensity);
        // The counter is not advanced in this loop; both the index and the loop's limit rely on
        // InsertPoint to move it on.
        entry.Index = m_PointsInserted;
        InsertPoint(entry);
    }
    file.Close();
    // The build is closed even after a bad number, before the partial cloud is thrown away below.
    FinishBuild();
    if (finite)
        return TRUE;
    ClearAllData(TRUE, TRUE);
    ResetLoadFrame();
    ReportInvalidFile(m_Context, iFileName);
    return FALSE;
}

// Used when there is no usable description: the points are gathered first, then CreateFromPoints
// derives the box and precision from them. The caller has already cleared the cloud and set the
// number locale.
BOOL ZM3dPointCloud::CreateFromAscFileTwoSteps(const char *iPath, int iFormat) {
    YxFile file;
    if (!file.Open(iPath, YXFILE_TEXTREAD))
        return FALSE;
    std::vector<YxVector> positions, normals;
    std::vector<ZMDWORD> colors;
    std::vector<BYTE> intensities;
    char line[4096];
    PointLine read;
    // CreateFromPoints refuses kMaxPoints or more, so a longer file is cut one short of that
    // instead of being rejected.
    while (static_cast<int>(positions.size()) < kMaxPoints - 1 && file.ReadLine(line, sizeof line) &&
           ParseLine(line, iFormat, read)) {
        if (!IsFinite(read)) {
            ReportInvalidFile(m_Context, iPath);
            return FALSE;
        }
        positions.emplace_back(read.x, read.y, read.z);
        normals.emplace_back(read.nx, read.ny, read.nz);
        // Packed as alpha, red, green, blue from the high byte down, the layout CreateFromPoints
        // unpacks.
        colors.push_back(0xFF000000 | ((read.red & 0xFF) << 16) | ((read.green & 0xFF) << 8) |
                         (read.blue & 0xFF));
        intensities.push_back(static_cast<BYTE>(read.intensity));
    }
    file.Close();
    // A zero precision asks CreateFromPoints to work one out.
    YxVector precision(0, 0, 0);
    // A file that yields no point gives a count of 0, which CreateFromPoints refuses.
    return CreateFromPoints(static_cast<int>(positions.size()), positions.data(),
                            FormatHasNormals(iFormat) ? normals.data() : nullptr,
                            FormatHasColors(iFormat) ? colors.data() : nullptr,
                            FormatHasIntensity(iFormat) ? intensities.data() : nullptr, precision);
}

BOOL ZM3dPointCloud::CreateFromPoints(int iCount, const YxVector *iPositions, const YxVector *iNormals,
                                      const ZMDWORD *iColors, const BYTE *iIntensities,
                                      YxVector &ioPrecision) {
    if (iCount <= 0 || iCount >= kMaxPoints || !iPositions)
        return FALSE;
    // All input is checked before anything is cleared, so a refused call leaves the existing cloud
    // as it was.
    for (int i = 0; i < iCount; ++i)
        if (!ZMIsFinite(iPositions[i]) || (iNormals && !ZMIsFinite(iNormals[i])))
            return FALSE;
    ClearAllData(TRUE, TRUE);
    ResetLoadFrame();
    YxBbox box;
    for (int i = 0; i < iCount; ++i)
        box.Merge(iPositions[i]);
    const float length = std::sqrt(ioPrecision.x * ioPrecision.x + ioPrecision.y * ioPrecision.y +
                                   ioPrecision.z * ioPrecision.z);
    if (length < kEpsilon) {
        // The default is a fraction of the box along each axis: with 5e-06, an axis 200 units long
        // gets 0.001. The caller receives the result through ioPrecision.
        const float factor = Settings() ? Settings()->DefaultPrecision : 5e-06f;
        ioPrecision = (box.Max - box.Min) * factor;
    }
    m_Precision = ioPrecision;
    SetPointCount(iCount);
    StartBuild(box);
    UseNormals(iNormals != nullptr);
    UseColors(iColors != nullptr);
    UseCloudAttribute(CLOUD_ATTRIBUTE_INTENSITY, iIntensities != nullptr);
    for (int i = 0; i < iCount; ++i) {
        CloudPointEntry entry;
        entry.Position = iPositions[i];
        // The shifts drop the low bits of each 8-bit channel and the alpha: 0xFFFF8000 gives 31,
        // 32 and 0, so 0xFC00, the same as Color565.
        if (iColors)
            entry.Color = static_cast<WORD>((((iColors[i] >> 19) & 31) << 11) |
                                            (((iColors[i] >> 10) & 63) << 5) | ((iColors[i] >> 3) & 31));
        if (iIntensities)
            entry.Intensity = iIntensities[i];
        if (iNormals)
            entry.NormalCode = EncodeNormal(iNormals[i].x, iNormals[i].y);
        entry.Index = m_PointsInserted;
        InsertPoint(entry);
    }
    FinishBuild();
    return TRUE;
}

BOOL ZM3dPointCloud::CreateFromArray(ZMDataArray *iArray, int iColumn1, int iColumn2, int iColumn3) {
    if (!iArray || iArray->GetRowCount() == 0)
        return FALSE;
    const int columns = iArray->GetColumnCount();
    // Also rejects the default -1 of the second and third columns, which only the three-float
    // layout needs.
    const auto valid = [&](int iColumn) { return iColumn >= 0 && iColumn < columns; };
    const int rows = iArray->GetRowCount();
    std::vector<YxVector> positions(rows);
    const ZM_ARRAYTYPE type = valid(iColumn1) ? iArray->GetColumnType(iColumn1) : ZM_ARRAYTYPE(0);
    BOOL supported = TRUE;
    if (type == ZMARRAYTYPE_STRING) {
        const YxCLocaleScope numbers;
        for (int r = 0; r < rows; ++r) {
            const char *text = ZMDataArrayCellText(*iArray->GetElement(r, iColumn1));
            // A row without readable text still yields a point, so point indices stay equal to row
            // numbers. Missing numbers remain zero: "1 2" gives x 1, z 2 and y 0.
            float x = 0, y = 0, z = 0;
            if (text)
                std::sscanf(text, "%f %f %f", &x, &z, &y);
            positions[r] = YxVector(x, y, z);
        }
    } else if (type == ZMARRAYTYPE_PARAMETER) {
        for (int r = 0; r < rows && supported; ++r) {
            int size = 0;
            const void *data = ZMDataArrayParameterData(*iArray->GetElement(r, iColumn1), &size);
            // Each cell must hold exactly one vector; the first that does not ends the loop and
            // refuses the whole array. The bytes are copied as they are, without the y and z swap
            // of the text cells.
            supported = data && size == static_cast<int>(sizeof(YxVector));
            if (supported)
                std::memcpy(&positions[r], data, sizeof(YxVector));
        }
    } else if (type == ZMARRAYTYPE_FLOAT && valid(iColumn2) && valid(iColumn3) &&
               iArray->GetColumnType(iColumn2) == ZMARRAYTYPE_FLOAT &&
               iArray->GetColumnType(iColumn3) == ZMARRAYTYPE_FLOAT) {
        // Columns map straight to x, y and z here, unlike the text cells, whose second number is
        // z.
        for (int r = 0; r < rows; ++r)
            positions[r] = YxVector(ZMDataArrayCellFloat(*iArray->GetElement(r, iColumn1)),
                                    ZMDataArrayCellFloat(*iArray->GetElement(r, iColumn2)),
                                    ZMDataArrayCellFloat(*iArray->GetElement(r, iColumn3)));
    } else {
        supported = FALSE;
    }
    // Refused before CreateFromPoints is called, so the current cloud is kept.
    if (!supported) {
        if (m_Context)
            m_Context->OutputToConsole(
                "Cloud::CreateFromArray : Unsupported data type in array (expecting floats , "
                "vector parameters or string)",
                FALSE);
        return FALSE;
    }
    YxVector precision(0, 0, 0);
    return CreateFromPoints(rows, positions.data(), nullptr, nullptr, nullptr, precision);
}
