/*
 * Feeds a script's text piecewise to the generated scanner and hands its tokens on, while lines
 * and errors go to the compiler. Start sets the text and creates or restarts the scanner state,
 * which Next then needs. A failure inside the scan is thrown by Fail and caught in Next; from then
 * until the next Start, Next returns 0.
 */
#include "script/compiler/ZSLScanner.h"

#include "script/compiler/ZSLCompiler.h"

#include <cstdio>
#include <cstring>

// The generated scanner's life cycle, in its prefix.
typedef void *yyscan_t;
int zslscanlex_init_extra(ZSLScanner *iExtra, yyscan_t *oState);
int zslscanlex_destroy(yyscan_t iState);
void zslscanrestart(FILE *iInput, yyscan_t iState);

void ZSLScanner::Start(const char *iText) {
    m_Text = iText ? iText : "";
    m_Position = 0;
    m_Length = static_cast<int>(strlen(m_Text));
    m_Failed = false;
    if (m_State)
        zslscanrestart(nullptr, m_State);
    else if (zslscanlex_init_extra(this, &m_State) != 0)
        Stop("out of dynamic memory in yylex_init_extra()");
}

int ZSLScanner::Next(XString *&ioValue) {
    if (m_Failed || !m_State)
        return 0;
    try {
        return Scan(ioValue, m_State);
    } catch (const Failure &failure) {
        Stop(failure.message);
        return 0;
    }
}

void ZSLScanner::Release() {
    if (m_State)
        zslscanlex_destroy(m_State);
    m_State = nullptr;
}

// Copies at most what is left: with 2 characters left and room for 4 it gives 2, then 0 at the
// end.
int ZSLScanner::Read(char *oBuffer, int iMaximum) {
    int count = m_Length - m_Position < iMaximum ? m_Length - m_Position : iMaximum;
    memcpy(oBuffer, m_Text + m_Position, static_cast<size_t>(count));
    m_Position += count;
    return count;
}

XString *ZSLScanner::Intern(const char *iText) {
    return m_Compiler.Intern(iText);
}

void ZSLScanner::NewLine() {
    m_Compiler.NewLine();
}

void ZSLScanner::CountLines(const char *iText, int iLength) {
    for (int i = 0; i < iLength; ++i) {
        if (iText[i] == '\n')
            m_Compiler.NewLine();
    }
}

void ZSLScanner::ReportUnclosedComment() {
    m_Compiler.ReportError(m_Compiler.GetLine(), "parse error, expecting '*/'");
}

// The message is kept as a pointer, so it must outlive the throw.
void ZSLScanner::Fail(const char *iMessage) {
    throw Failure{iMessage};
}

void ZSLScanner::Stop(const char *iMessage) {
    m_Failed = true;
    m_Compiler.ReportError(m_Compiler.GetLine(), "error, %s", iMessage);
}
