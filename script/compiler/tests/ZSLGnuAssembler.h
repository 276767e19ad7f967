/*
 * Turns labelled pieces of 32-bit x86 assembly text or raw bytes into the byte strings and
 * instruction texts that the GNU tools give for them. The add methods gather one source text, Run
 * writes it to a temporary folder, assembles and disassembles it, and Parse sorts the listing back
 * into blocks by label. The adds therefore come before Run, and the labels have to be unique. The
 * folder and its files last as long as the object.
 */
#pragma once
// GNU as and objdump as the reference for the run-time assembler: one
// assembly file for a whole table of cases, one assembler run and one
// disassembler run, and the decoding of each labelled block.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

struct GnuDecoded {
    std::string bytes; // hex digits, blank separated
    std::string text;  // the instructions, "; " separated, blanks collapsed
};

class GnuAssembler {
public:
    GnuAssembler() {
        // mkdtemp writes the chosen name over the X's, so the template is a writable array. If it
        // fails, m_Folder stays empty, which Run reports and the destructor skips.
        char folder[] = "/tmp/zslasmXXXXXX";
        if (mkdtemp(folder))
            m_Folder = folder;
    }
    ~GnuAssembler() {
        // rmdir removes only an empty folder, so the files go first.
        for (const std::string &file : m_Files)
            unlink(file.c_str());
        if (!m_Folder.empty())
            rmdir(m_Folder.c_str());
    }
    GnuAssembler(const GnuAssembler &) = delete;
    GnuAssembler &operator=(const GnuAssembler &) = delete;

    // A block of GNU assembly text under a label.
    void AddSource(const std::string &iLabel, const std::string &iText) {
        m_Source << iLabel << ":\n" << iText << "\n";
    }
    // A block of bytes under a label.
    void AddBytes(const std::string &iLabel, const unsigned char *iBytes, int iCount) {
        m_Source << iLabel << ":\n";
        // The bytes become one directive of decimal numbers: 0x8B, 0x79 gives " .byte 139,121".
        // Without the cast the stream would write them as characters.
        for (int i = 0; i < iCount; ++i)
            m_Source << (i == 0 ? " .byte " : ",") << static_cast<int>(iBytes[i]);
        m_Source << "\n";
    }

    // Assembles everything added; the decoded blocks by label. The error
    // text holds GNU as's messages when it failed.
    bool Run(std::map<std::string, GnuDecoded> &oBlocks, std::string &oError) {
        if (m_Folder.empty()) {
            oError = "no temporary folder";
            return false;
        }
        const std::string source = NewFile(".s");
        const std::string object = NewFile(".o");
        const std::string listing = NewFile(".txt");
        FILE *file = fopen(source.c_str(), "w");
        if (!file)
            return false;
        const std::string text = ".intel_syntax noprefix\n.text\n" + m_Source.str();
        fwrite(text.data(), 1, text.size(), file);
        fclose(file);
        const std::string errors = NewFile(".err");
        if (system(("as --32 -o " + object + " " + source + " 2>" + errors).c_str()) != 0) {
            oError = ReadFile(errors);
            return false;
        }
        if (system(("objdump -d -w -M intel " + object + " >" + listing).c_str()) != 0)
            return false;
        Parse(ReadFile(listing), oBlocks);
        return true;
    }

private:
    std::string NewFile(const char *iSuffix) {
        const std::string path = m_Folder + "/fileXXXXXX" + iSuffix;
        std::vector<char> name(path.begin(), path.end());
        name.push_back('\0');
        // mkstemps replaces the X's just before the suffix, and needs the suffix length to find
        // them.
        const int fd = mkstemps(name.data(), static_cast<int>(strlen(iSuffix)));
        if (fd >= 0)
            close(fd);
        m_Files.push_back(name.data());
        return m_Files.back();
    }
    static std::string ReadFile(const std::string &iPath) {
        std::string text;
        if (FILE *file = fopen(iPath.c_str(), "r")) {
            char buffer[4096];
            size_t n;
            while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
                text.append(buffer, n);
            fclose(file);
        }
        return text;
    }
    static std::string Collapse(const std::string &iText) {
        std::string out;
        for (char c : iText) {
            const bool blank = c == ' ' || c == '\t';
            if (blank && (out.empty() || out.back() == ' '))
                continue;
            out += blank ? ' ' : c;
        }
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        return out;
    }
    // "00000000 <label>:" opens a block; "   0:\tbytes\tinstruction" lines
    // fill it.
    static void Parse(const std::string &iListing, std::map<std::string, GnuDecoded> &oBlocks) {
        std::istringstream lines(iListing);
        std::string line;
        GnuDecoded *block = nullptr;
        while (std::getline(lines, line)) {
            const size_t open = line.find(" <");
            if (open != std::string::npos && line.size() > 2 && line.compare(line.size() - 2, 2, ">:") == 0) {
                // For "00000000 <a>:" open is 8 and the size 13, so the label is the one character
                // at position 10. Map entries don't move when others are added, so block stays
                // valid.
                block = &oBlocks[line.substr(open + 2, line.size() - open - 4)];
                continue;
            }
            const size_t tab1 = line.find('\t');
            // Skips lines before the first label and lines with no colon ahead of the first tab; a
            // missing colon gives npos, which is above tab1 too.
            if (!block || tab1 == std::string::npos || line.find(':') > tab1)
                continue;
            const size_t tab2 = line.find('\t', tab1 + 1);
            // Without a second tab the count is far too large and substr stops at the line's end:
            // such a line adds bytes but no instruction.
            const std::string bytes = Collapse(line.substr(tab1 + 1, tab2 - tab1 - 1));
            block->bytes += (block->bytes.empty() ? "" : " ") + bytes;
            if (tab2 == std::string::npos)
                continue;
            std::string text = line.substr(tab2 + 1);
            // Cuts the symbol that objdump puts behind a target address: "jmp 5 <a+0x5>" becomes
            // "jmp 5".
            const size_t comment = text.find(" <");
            if (comment != std::string::npos)
                text.erase(comment);
            block->text += (block->text.empty() ? "" : "; ") + Collapse(text);
        }
    }

    std::string m_Folder;
    std::vector<std::string> m_Files;
    std::ostringstream m_Source;
};
