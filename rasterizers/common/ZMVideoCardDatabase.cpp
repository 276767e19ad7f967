/*
 * Loads video card records from a configuration file, one per section, and finds the first that
 * applies to a given adapter, version, colour depth and system. Load turns sections into heap
 * records through ReadRecord; Find puts them through four tests in list order, and a record must
 * pass all four. The database owns the records, so a pointer from Find dangles after the next
 * Clear or Load.
 */
#include "rasterizers/common/ZMVideoCardDatabase.h"

#include "foundation/config/YxConfigStore.h"
#include "foundation/images/YxPixelFormat.h"

#include <cstdio>
#include <cstring>

namespace {

struct NamedValue {
    const char *name;
    DWORD value;
};

// The names each list recognises, in the order their values are added.
const NamedValue kPixelFormats[] = {
    {"_32_ARGB8888", _32_ARGB8888},
    {"_32_RGB888", _32_RGB888},
    {"_24_RGB888", _24_RGB888},
    {"_16_RGB565", _16_RGB565},
    {"_16_RGB555", _16_RGB555},
    {"_16_ARGB1555", _16_ARGB1555},
    {"_16_ARGB4444", _16_ARGB4444},
    {"_8_RGB332", _8_RGB332},
    {"_8_ARGB2222", _8_ARGB2222},
    {"_DXT1", _DXT1},
    {"_DXT3", _DXT3},
    {"_DXT5", _DXT5},
};

const NamedValue kSystems[] = {
    {"YXOS_WIN95", YXOS_WIN95},   {"YXOS_WIN98", YXOS_WIN98},       {"YXOS_WINNT4", YXOS_WINNT4},
    {"YXOS_WIN2K", YXOS_WIN2K},   {"YXOS_WINXP", YXOS_WINXP},       {"YXOS_MACOS9", YXOS_MACOS9},
    {"YXOS_MACOSX", YXOS_MACOSX}, {"YXOS_LINUXX86", YXOS_LINUXX86},
};

template <size_t N>
void ReadPresence(const YxConfigSection *iSection, const NamedValue (&iNames)[N], XArray<DWORD> &oValues) {
    // Without the subsection the list stays empty, which SystemMatches takes as no restriction on
    // systems.
    if (!iSection)
        return;
    // Only the entry's presence counts: its value isn't read, and names outside the table are
    // ignored.
    for (const NamedValue &named : iNames)
        if (iSection->FindEntry(named.name))
            oValues.PushBack(named.value);
}

const char *ReadText(const YxConfigSection *iSection, const char *iName) {
    const YxConfigEntry *entry = iSection->FindEntry(iName);
    return entry ? entry->GetValue() : nullptr;
}

int ReadInteger(const YxConfigSection *iSection, const char *iName) {
    const YxConfigEntry *entry = iSection->FindEntry(iName);
    int value = 0;
    // A missing entry and an unreadable number both give 0, which leaves the depth limits off.
    if (!entry || !entry->ReadInt(&value))
        return 0;
    return value;
}

ZMVideoCardRecord *ReadRecord(const YxConfigSection *iSection) {
    ZMVideoCardRecord *record = new ZMVideoCardRecord;
    record->Company = ReadText(iSection, "Company");
    record->Renderer = ReadText(iSection, "Renderer");
    record->DeviceDesc = ReadText(iSection, "DeviceDesc");
    // UpToVersion wins: ExactVersion is looked up only when it is absent.
    if (const char *upTo = ReadText(iSection, "UpToVersion")) {
        record->Version = upTo;
    } else if (const char *exact = ReadText(iSection, "ExactVersion")) {
        record->Version = exact;
        record->ExactVersion = 1;
    }
    record->OnlyIn16Bpp = ReadInteger(iSection, "OnlyIn16Bpp");
    record->OnlyIn32Bpp = ReadInteger(iSection, "OnlyIn32Bpp");
    record->MaxTextureWidth = ReadInteger(iSection, "MaxTextureWidth");
    record->MaxTextureHeight = ReadInteger(iSection, "MaxTextureHeight");
    record->BugClampEdge = ReadInteger(iSection, "Bug_ClampEdge");
    ReadPresence(iSection->FindSubSection("Bug_RGBA"), kPixelFormats, record->BugRGBA);
    ReadPresence(iSection->FindSubSection("Os"), kSystems, record->Os);
    return record;
}

struct Version {
    DWORD part[3] = {};
};

// Missing parts stay 0; the numbers compare as unsigned values.
Version ParseVersion(const char *iText) {
    int parts[3] = {};
    // Reading stops at the first part that doesn't fit, so "5.1" gives 5, 1, 0. The text must not
    // be null; VersionMatches has ruled that out.
    sscanf(iText, "%d.%d.%d", &parts[0], &parts[1], &parts[2]);
    Version version;
    for (int i = 0; i < 3; ++i)
        version.part[i] = DWORD(parts[i]);
    return version;
}

BOOL IsAbove(const Version &iVersion, const Version &iBound) {
    // The first differing part decides: 4.10.0 is above 4.9.9, because 10 and 9 compare as
    // numbers. Equal versions aren't above each other.
    for (int i = 0; i < 3; ++i)
        if (iVersion.part[i] != iBound.part[i])
            return iVersion.part[i] > iBound.part[i];
    return FALSE;
}

BOOL IsEmpty(const char *iText) {
    return !iText || !*iText;
}

BOOL IdentityMatches(const ZMVideoCardRecord &iRecord, const char *iCompany, const char *iRenderer,
                     const char *iDeviceDesc) {
    // Once the company matches, the renderer alone decides: the description isn't consulted even
    // if the renderer differs. A record without a renderer covers all of that company's cards.
    if (!IsEmpty(iCompany) && iRecord.Company == iCompany)
        return iRecord.Renderer.Length() == 0 || iRecord.Renderer == (iRenderer ? iRenderer : "");
    // A record without a description names no adapter by description: an
    // empty argument must not make a record of another company apply.
    return iRecord.DeviceDesc.Length() > 0 && iRecord.DeviceDesc == (iDeviceDesc ? iDeviceDesc : "");
}

BOOL VersionMatches(const ZMVideoCardRecord &iRecord, const char *iVersion) {
    // A missing version on either side places no limit.
    if (iRecord.Version.Length() == 0 || IsEmpty(iVersion))
        return TRUE;
    // Compared as text, so "4.1" and "4.1.0" differ here.
    if (iRecord.ExactVersion)
        return iRecord.Version == iVersion;
    return IsAbove(ParseVersion(iVersion), ParseVersion(iRecord.Version.CStr()));
}

BOOL DepthMatches(const ZMVideoCardRecord &iRecord, int iBpp) {
    // A depth of 0 skips both limits. With both flags set no other depth passes: 32 fails the
    // first test and 16 the second.
    if (iBpp == 0)
        return TRUE;
    if (iRecord.OnlyIn16Bpp && iBpp != 16)
        return FALSE;
    return !iRecord.OnlyIn32Bpp || iBpp == 32;
}

BOOL SystemMatches(const ZMVideoCardRecord &iRecord, YX_OSINFO iOs) {
    return iRecord.Os.Size() == 0 || iRecord.Os.IsHere(DWORD(iOs));
}

} // namespace

void ZMVideoCardDatabase::Clear() {
    for (int i = 0; i < m_Records.Size(); ++i)
        delete m_Records[i];
    m_Records.Clear();
}

BOOL ZMVideoCardDatabase::Load(const char *iPath) {
    // Clearing comes before the path check, so a null path also empties the database.
    Clear();
    if (!iPath)
        return FALSE;
    // A malformed line ends the reading; the sections before it still count.
    YxConfigStore store;
    store.BuildFromFile(iPath, nullptr, nullptr);
    YxConfigSectionIterator it = store.BeginSections();
    while (const YxConfigSection *section = store.NextSection(it))
        m_Records.PushBack(ReadRecord(section));
    // Success means at least one section was read, whatever BuildFromFile returned.
    return m_Records.Size() > 0;
}

const ZMVideoCardRecord *ZMVideoCardDatabase::Find(const char *iCompany, const char *iRenderer,
                                                   const char *iVersion, const char *iDeviceDesc, int iBpp,
                                                   YX_OSINFO iOs) const {
    for (int i = 0; i < m_Records.Size(); ++i) {
        const ZMVideoCardRecord &record = *m_Records[i];
        // The first match wins, so a narrow record has to stand before a broader one that also
        // fits.
        if (IdentityMatches(record, iCompany, iRenderer, iDeviceDesc) && VersionMatches(record, iVersion) &&
            DepthMatches(record, iBpp) && SystemMatches(record, iOs))
            return &record;
    }
    return nullptr;
}
