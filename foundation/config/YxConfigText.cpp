// The configuration text format: reading into a store and writing it out.

#include "foundation/config/YxConfigStore.h"
#include "foundation/files/YxFile.h"
#include "foundation/files/YxTextLines.h"

#include <cstring>

namespace {

// Lines longer than this are cut; their rest is read as the next line.
constexpr int kLineBuffer = 1024;

BOOL IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// Drops leading and trailing spaces, tabs and line feeds in place.
char *Trim(char *ioText) {
    while (IsBlank(*ioText))
        ++ioText;
    char *end = ioText + strlen(ioText);
    while (end > ioText && IsBlank(end[-1]))
        --end;
    *end = 0;
    return ioText;
}

// Reads lines into the tree, following the section tags.
class ConfigReader {
public:
    explicit ConfigReader(YxConfigSection *iRoot) : m_Current(iRoot) {}

    // FALSE, with the message set, when the line is malformed.
    BOOL Handle(char *ioLine) {
        char *line = Trim(ioLine);
        if (*line == 0 || *line == '#')
            return TRUE;
        return *line == '<' ? Tag(line + 1) : Entry(line);
    }

    XString m_Message;

private:
    BOOL Entry(char *ioLine) {
        char *equal = strchr(ioLine, '=');
        if (!equal) {
            m_Message = "can't find equal ('=') separator";
            return FALSE;
        }
        *equal = 0;
        m_Current->AddEntry(Trim(ioLine), Trim(equal + 1));
        return TRUE;
    }

    BOOL Tag(char *ioTag) {
        char *end = strrchr(ioTag, '>');
        if (!end) {
            m_Message = "can't find end of section tag";
            return FALSE;
        }
        *end = 0;
        return *ioTag == '/' ? Close(ioTag + 1) : Open(ioTag);
    }

    BOOL Open(const char *iName) {
        YxConfigSection *section = m_Current->GetOrCreateSubSection(iName);
        if (!section) {
            m_Message = XString("can't create subsection ") + iName + " in " + m_Current->GetName();
            return FALSE;
        }
        m_Current = section;
        return TRUE;
    }

    // A closing tag at the top level (even one naming the root) has no section
    // to close: the reader would be left without a current section.
    BOOL Close(const char *iName) {
        if (strcmp(iName, m_Current->GetName()) != 0 || !m_Current->GetParent()) {
            m_Message = XString("closing bad section : ") + iName + " != " + m_Current->GetName();
            return FALSE;
        }
        m_Current = m_Current->GetParent();
        return TRUE;
    }

    YxConfigSection *m_Current;
};

void SetMessage(XString *oMessage, const XString &iText) {
    if (oMessage)
        *oMessage = iText;
}

// Feeds every line that iNextLine gives to a reader; FALSE at the first
// malformed one, with oMessage set.
template <class NextLine>
BOOL ReadLines(YxConfigSection *iRoot, NextLine iNextLine, int *oLine, XString *oMessage) {
    ConfigReader reader(iRoot);
    char line[kLineBuffer];
    for (int count = 1; iNextLine(line); ++count) {
        if (!reader.Handle(line)) {
            SetMessage(oMessage, reader.m_Message);
            return FALSE;
        }
        if (oLine)
            *oLine = count;
    }
    return TRUE;
}

void Indent(YxFile *iFile, int iIndent) {
    iFile->Printf("%*s", iIndent, "");
}

void WriteEntries(const YxConfigSection *iSection, YxFile *iFile, int iIndent) {
    YxConfigEntryIterator it = iSection->BeginEntries();
    while (YxConfigEntry *entry = iSection->NextEntry(it)) {
        Indent(iFile, iIndent);
        iFile->Printf("%s = %s\n", entry->GetName(), entry->GetValue());
    }
}

void WriteSubSections(const YxConfigSection *iSection, YxFile *iFile, int iIndent, int iStep) {
    YxConfigSectionIterator it = iSection->BeginSubSections();
    while (YxConfigSection *section = iSection->NextSubSection(it))
        section->Write(iFile, iIndent, iStep);
}

} // namespace

BOOL YxConfigSection::Write(YxFile *iFile, int iIndent, int iStep) const {
    if (!iFile)
        return FALSE;
    Indent(iFile, iIndent);
    iFile->Printf("<%s>\n", GetName());
    WriteEntries(this, iFile, iIndent + iStep);
    WriteSubSections(this, iFile, iIndent + iStep, iStep);
    Indent(iFile, iIndent);
    iFile->Printf("</%s>\n", GetName());
    return TRUE;
}

BOOL YxConfigStore::SaveToFile(const char *iFileName) const {
    YxFile file;
    if (!iFileName || !file.Open(iFileName, YXFILE_TEXTWRITE))
        return FALSE;
    WriteEntries(m_Root, &file, 0);
    WriteSubSections(m_Root, &file, 0, m_Step);
    return TRUE;
}

BOOL YxConfigStore::BuildFromFile(const char *iFileName, int *oLine, XString *oMessage) {
    Clear();
    if (oLine)
        *oLine = 0;
    if (!iFileName) {
        SetMessage(oMessage, "null filename");
        return FALSE;
    }
    YxFile file;
    if (!file.Open(iFileName, YXFILE_TEXTREAD)) {
        SetMessage(oMessage, XString("can't open file : ") + iFileName);
        return FALSE;
    }
    auto nextLine = [&file](char *oBuffer) { return file.ReadLine(oBuffer, kLineBuffer); };
    if (!ReadLines(m_Root, nextLine, oLine, oMessage))
        return FALSE;
    if (!file.IsEOF() || !file.IsValid()) {
        SetMessage(oMessage, "Fails at the end.");
        return FALSE;
    }
    SetMessage(oMessage, "OK");
    return TRUE;
}

BOOL YxConfigStore::BuildFromText(const char *iText, int *oLine, XString *oMessage) {
    Clear();
    if (oLine)
        *oLine = 0;
    const char *cursor = iText;
    auto nextLine = [&cursor](char *oBuffer) { return YxReadLine(cursor, oBuffer, kLineBuffer); };
    if (!ReadLines(m_Root, nextLine, oLine, oMessage))
        return FALSE;
    SetMessage(oMessage, "OK");
    return TRUE;
}
