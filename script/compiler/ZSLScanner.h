#pragma once
// Cuts the source text of one script into tokens for the parser, keeping the
// compiler's line up to date and interning the text of every token that
// carries one. The token language itself is the generated scanner's. One
// scanner belongs to each compiler object, which drives one compilation at a
// time.

class XString;
class ZSLCompiler;

class ZSLScanner {
public:
    explicit ZSLScanner(ZSLCompiler &ioCompiler) : m_Compiler(ioCompiler) {}
    ~ZSLScanner() { Release(); }
    ZSLScanner(const ZSLScanner &) = delete;
    ZSLScanner &operator=(const ZSLScanner &) = delete;

    // The next tokens come from the start of this zero-terminated text,
    // whatever was left unread of the one before. The text must stay until
    // the end of input is read.
    void Start(const char *iText);
    // The next token code, 0 at the end of the input. A token with a value
    // sets ioValue to its interned text; the others leave it as it was.
    int Next(XString *&ioValue);
    // Frees the scanner's buffers; the next Start begins afresh.
    void Release();

    // For the generated scanner.
    int Read(char *oBuffer, int iMaximum);
    XString *Intern(const char *iText);
    void NewLine();
    void CountLines(const char *iText, int iLength);
    void ReportUnclosedComment();
    // The generated scanner cannot go on (memory ran out): the scan ends.
    [[noreturn]] void Fail(const char *iMessage);

private:
    struct Failure {
        const char *message;
    };

    // Generated; iState is the generated scanner's state.
    int Scan(XString *&oValue, void *iState);
    // Reports why the scan ended early; the input counts as read.
    void Stop(const char *iMessage);

    ZSLCompiler &m_Compiler;
    void *m_State = nullptr;
    const char *m_Text = "";
    int m_Position = 0;
    int m_Length = 0;
    // Set after a failure: the input counts as read to its end.
    bool m_Failed = false;
};
