#pragma once
// A file extension as readers and saved settings keep it: at most three
// characters and a terminator, in four bytes.

class ZMFileExtension {
public:
    // One leading '.' is skipped and at most three characters are kept; null
    // gives the empty extension.
    ZMFileExtension(const char *iText = nullptr);

    const char *CStr() const { return m_Data; }
    // Letter case is ignored.
    bool operator==(const ZMFileExtension &iOther) const;

private:
    char m_Data[4];
};
static_assert(sizeof(ZMFileExtension) == 4);
