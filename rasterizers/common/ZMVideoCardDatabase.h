#pragma once
// The video-card database: a configuration text file of known adapters and
// the faults of their drivers. Every top-level section is one record, in
// file order (its own name is not used):
//
//     <AnyName>
//         Company = ...          Renderer = ...        DeviceDesc = ...
//         ExactVersion = 1.2.3   or  UpToVersion = 1.2.3
//         OnlyIn16Bpp = 1  OnlyIn32Bpp = 1  MaxTextureWidth = 512
//         MaxTextureHeight = 512  Bug_ClampEdge = 1
//         <Bug_RGBA>  _16_RGB565 = 1 ...  </Bug_RGBA>
//         <Os>  YXOS_WIN2K = 1 ...  </Os>
//     </AnyName>
//
// Only the presence of an entry counts in Bug_RGBA and Os.

#include "foundation/containers/XArray.h"
#include "foundation/containers/XString.h"
#include "foundation/system/YxOperatingSystem.h"

struct ZMVideoCardRecord {
    XString Company;
    // Empty: every renderer of the company.
    XString Renderer;
    // Matched when the company is not.
    XString DeviceDesc;
    XString Version;
    // 1 when the version came from ExactVersion; with both keys UpToVersion wins.
    DWORD ExactVersion = 0;
    // YX_OSINFO values the record is limited to; empty: every system.
    XArray<DWORD> Os;
    int OnlyIn16Bpp = 0;
    int OnlyIn32Bpp = 0;
    int MaxTextureWidth = 0; // 0: no override
    int MaxTextureHeight = 0;
    int BugClampEdge = 0;
    // YX_PIXELFORMAT values the driver gets wrong.
    XArray<DWORD> BugRGBA;
};

class ZMVideoCardDatabase {
public:
    ZMVideoCardDatabase() = default;
    ~ZMVideoCardDatabase() { Clear(); }
    ZMVideoCardDatabase(const ZMVideoCardDatabase &) = delete;
    ZMVideoCardDatabase &operator=(const ZMVideoCardDatabase &) = delete;

    // Replaces the records by the file's; TRUE when it opened and had a section.
    BOOL Load(const char *iPath);
    // The first record that applies, over the records in file order:
    // - the company matches exactly and the record's renderer is empty or
    //   the renderer; otherwise the record has a device description equal
    //   to the argument's;
    // - when both versions are given: ExactVersion records need the same
    //   text, UpToVersion records a version strictly above theirs;
    // - with a non-zero depth, OnlyIn16Bpp needs 16 and OnlyIn32Bpp 32;
    // - the record's systems are empty or hold iOs.
    const ZMVideoCardRecord *Find(const char *iCompany, const char *iRenderer, const char *iVersion,
                                  const char *iDeviceDesc, int iBpp, YX_OSINFO iOs) const;

    int GetRecordCount() const { return m_Records.Size(); }
    const ZMVideoCardRecord *GetRecord(int iIndex) const { return m_Records[iIndex]; }
    void Clear();

private:
    XArray<ZMVideoCardRecord *> m_Records;
};
