// Resource scripts: the parser, the loaded sets per module, the resource library (dlopen) and the lookups.

#include <QImage>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Menu.h"
#include "platform/Resources.h"
#include "platform/qt/WindowBackend.h"

namespace platform {

namespace {

// ---- Names the scripts may use
// --------------------------------------------------------------------------------------------

// (Keyed by views of the names' literals; styles name several of them in every control statement.)
const std::unordered_map<std::string_view, long>& BuiltinSymbols()
{
    // Built on the first call. #x takes the argument as written, before any macro expansion, so
    // the key is the script's spelling and the value is what the headers give it. The keys view
    // string literals, which last as long as the program, so no lookup has to own its text.
    static const std::unordered_map<std::string_view, long> table = {
#define S(x) {#x, (long)(x)}
        S(WS_OVERLAPPED),
        S(WS_POPUP),
        S(WS_CHILD),
        S(WS_VISIBLE),
        S(WS_DISABLED),
        S(WS_CLIPSIBLINGS),
        S(WS_CLIPCHILDREN),
        S(WS_CAPTION),
        S(WS_BORDER),
        S(WS_DLGFRAME),
        S(WS_VSCROLL),
        S(WS_HSCROLL),
        S(WS_SYSMENU),
        S(WS_THICKFRAME),
        S(WS_GROUP),
        S(WS_TABSTOP),
        S(WS_MINIMIZEBOX),
        S(WS_MAXIMIZEBOX),
        S(WS_OVERLAPPEDWINDOW),
        S(WS_EX_DLGMODALFRAME),
        S(WS_EX_TOPMOST),
        S(WS_EX_TRANSPARENT),
        S(WS_EX_CLIENTEDGE),
        S(WS_EX_STATICEDGE),
        S(WS_EX_CAPTIONOKBTN),
        S(DS_ABSALIGN),
        S(DS_SYSMODAL),
        S(DS_LOCALEDIT),
        S(DS_SETFONT),
        S(DS_MODALFRAME),
        S(DS_NOIDLEMSG),
        S(DS_SETFOREGROUND),
        S(DS_3DLOOK),
        S(DS_FIXEDSYS),
        S(DS_NOFAILCREATE),
        S(DS_CONTROL),
        S(DS_CENTER),
        S(DS_CENTERMOUSE),
        S(DS_CONTEXTHELP),
        S(DS_SHELLFONT),
        S(BS_PUSHBUTTON),
        S(BS_DEFPUSHBUTTON),
        S(BS_CHECKBOX),
        S(BS_AUTOCHECKBOX),
        S(BS_RADIOBUTTON),
        S(BS_3STATE),
        S(BS_AUTO3STATE),
        S(BS_GROUPBOX),
        S(BS_USERBUTTON),
        S(BS_AUTORADIOBUTTON),
        S(BS_PUSHBOX),
        S(BS_OWNERDRAW),
        S(BS_LEFTTEXT),
        S(BS_ICON),
        S(BS_BITMAP),
        S(BS_LEFT),
        S(BS_RIGHT),
        S(BS_CENTER),
        S(BS_TOP),
        S(BS_BOTTOM),
        S(BS_VCENTER),
        S(BS_PUSHLIKE),
        S(BS_MULTILINE),
        S(BS_NOTIFY),
        S(BS_FLAT),
        S(ES_LEFT),
        S(ES_CENTER),
        S(ES_RIGHT),
        S(ES_MULTILINE),
        S(ES_UPPERCASE),
        S(ES_LOWERCASE),
        S(ES_PASSWORD),
        S(ES_AUTOVSCROLL),
        S(ES_AUTOHSCROLL),
        S(ES_NOHIDESEL),
        S(ES_OEMCONVERT),
        S(ES_READONLY),
        S(ES_WANTRETURN),
        S(ES_NUMBER),
        S(SS_LEFT),
        S(SS_CENTER),
        S(SS_RIGHT),
        S(SS_ICON),
        S(SS_BLACKRECT),
        S(SS_GRAYRECT),
        S(SS_WHITERECT),
        S(SS_BLACKFRAME),
        S(SS_GRAYFRAME),
        S(SS_WHITEFRAME),
        S(SS_LEFTNOWORDWRAP),
        S(SS_OWNERDRAW),
        S(SS_BITMAP),
        S(SS_ETCHEDHORZ),
        S(SS_ETCHEDVERT),
        S(SS_ETCHEDFRAME),
        S(SS_NOPREFIX),
        S(SS_NOTIFY),
        S(SS_CENTERIMAGE),
        S(SS_SUNKEN),
        S(CBS_SIMPLE),
        S(CBS_DROPDOWN),
        S(CBS_DROPDOWNLIST),
        S(CBS_AUTOHSCROLL),
        S(CBS_OEMCONVERT),
        S(CBS_SORT),
        S(CBS_HASSTRINGS),
        S(CBS_NOINTEGRALHEIGHT),
        S(CBS_DISABLENOSCROLL),
        S(CBS_UPPERCASE),
        S(CBS_LOWERCASE),
        S(LBS_NOTIFY),
        S(LBS_SORT),
        S(LBS_NOREDRAW),
        S(LBS_MULTIPLESEL),
        S(LBS_HASSTRINGS),
        S(LBS_USETABSTOPS),
        S(LBS_NOINTEGRALHEIGHT),
        S(LBS_EXTENDEDSEL),
        S(LBS_DISABLENOSCROLL),
        S(LBS_NOSEL),
        S(LBS_STANDARD),
        S(SBS_HORZ),
        S(SBS_VERT),
        S(PBS_SMOOTH),
        S(PBS_VERTICAL),
        S(TBS_AUTOTICKS),
        S(TBS_VERT),
        S(TBS_HORZ),
        S(TBS_NOTICKS),
        S(TBS_BOTH),
        S(UDS_WRAP),
        S(UDS_SETBUDDYINT),
        S(UDS_ALIGNRIGHT),
        S(UDS_ALIGNLEFT),
        S(UDS_AUTOBUDDY),
        S(UDS_ARROWKEYS),
        S(UDS_HORZ),
        S(UDS_NOTHOUSANDS),
        S(TCS_BOTTOM),
        S(TCS_MULTILINE),
        S(TCS_FIXEDWIDTH),
        S(TCS_FOCUSNEVER),
        S(LVS_ICON),
        S(LVS_REPORT),
        S(LVS_SMALLICON),
        S(LVS_LIST),
        S(LVS_TYPEMASK),
        S(LVS_SINGLESEL),
        S(LVS_SHOWSELALWAYS),
        S(LVS_SORTASCENDING),
        S(LVS_SORTDESCENDING),
        S(LVS_NOLABELWRAP),
        S(LVS_AUTOARRANGE),
        S(LVS_EDITLABELS),
        S(LVS_OWNERDATA),
        S(LVS_NOSCROLL),
        S(LVS_ALIGNTOP),
        S(LVS_ALIGNLEFT),
        S(LVS_OWNERDRAWFIXED),
        S(LVS_NOCOLUMNHEADER),
        S(LVS_NOSORTHEADER),
        S(IDOK),
        S(IDCANCEL),
        S(IDABORT),
        S(IDRETRY),
        S(IDIGNORE),
        S(IDYES),
        S(IDNO),
        S(MF_GRAYED),
        S(MF_DISABLED),
        S(MF_CHECKED),
        S(MF_MENUBREAK),
#undef S
        {"IDC_STATIC", -1},
    };
    return table;
}

// ---- Tokens
// ---------------------------------------------------------------------------------------------------------------

// A token's text is a view: of the script for names, numbers and punctuation, and of a string's decoded text (the
// script itself when the string holds no escape, else the lexer's own copy, which lives as long as the tokens).
struct Token {
    // A fresh Token is an End token: Run closes its list with one that has just its line filled
    // in.
    enum Kind { End, Name, Number, String, Punct } kind = End;
    std::string_view text; ///< name, number, punctuation or the decoded string (UTF-8)
    // Filled for Number tokens; it stays 0 for the other kinds.
    long value = 0;
    // The line the token starts on. It goes into error messages, and since line breaks are not
    // tokens, it is also how the parser finds the end of a directive (OnLineOf).
    int line = 0;
};

// Has to be handed on by move, as a whole. Views in list can point into decoded, and a short
// string keeps its characters inside the string object itself, so they hold just as long as that
// object stays at its address. A copy's tokens would still view the first object's strings.
struct Tokens {
    std::vector<Token> list;
    std::deque<std::string> decoded; ///< the strings that held escapes, decoded (a deque never moves its elements)
};

// Character classes of the script language (ASCII; bytes above 0x7F belong to none).
bool IsSpaceChar(char c)
{
    // Plain comparisons instead of the C library's isspace: the answer does not depend on the
    // locale, and a char above 0x7F, which may be negative, is no special case.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigitChar(char c)
{
    return c >= '0' && c <= '9';
}
bool IsAlphaChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAlnumChar(char c)
{
    return IsDigitChar(c) || IsAlphaChar(c);
}
bool IsHexChar(char c)
{
    return IsDigitChar(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
char UpperChar(char c)
{
    // Folds ASCII letters and leaves other bytes as they are, so UTF-8 sequences pass through it
    // whole.
    return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
}

// Cuts a script into tokens in one pass. It keeps a view of the source, and the tokens view that
// same text, so the script's string must outlive both the lexer and the parser that takes the
// tokens; LoadScript holds it for the whole call.
class Lexer {
public:
    Lexer(std::string_view src, std::string name) : m_src(src), m_name(std::move(name)) {}

    // The script's tokens, ended by an End token; empty with *pError set when the script holds a bad token.
    Tokens Run(std::string* pError)
    {
        Tokens out;
        // A guess of one token per four characters. A denser script makes the list grow, which
        // hurts nothing, as no token points at another.
        out.list.reserve(m_src.size() / 4 + 1);
        const char* const s = m_src.data();
        size_t i = 0;
        int line = 1;
        const size_t n = m_src.size();
        while (i < n) {
            const char c = s[i];
            // Tested before the general blank check: IsSpaceChar accepts a line break too and
            // would pass it by uncounted, leaving later tokens on the wrong line.
            if (c == '\n') {
                ++line;
                ++i;
                continue;
            }
            if (IsSpaceChar(c)) {
                ++i;
                continue;
            }
            // A semicolon starts a comment just as // does. The line break is left unread, so the
            // next turn of the loop counts it.
            if (c == ';' || (c == '/' && i + 1 < n && s[i + 1] == '/')) {
                while (i < n && s[i] != '\n')
                    ++i;
                continue;
            }
            // Comments do not nest, and one without an end runs to the end of the script. The
            // closing step of two may then carry i past n, which the loop's i < n test allows for.
            if (c == '/' && i + 1 < n && s[i + 1] == '*') {
                i += 2;
                while (i + 1 < n && !(s[i] == '*' && s[i + 1] == '/')) {
                    if (s[i] == '\n')
                        ++line;
                    ++i;
                }
                i += 2;
                continue;
            }
            Token t;
            t.line = line;
            if (c == '"') {
                ++i;
                // Most strings hold no escape: their text is the script's own.
                size_t j = i;
                while (j < n && s[j] != '"' && s[j] != '\\' && s[j] != '\n')
                    ++j;
                // A quote followed by another quote is a quote inside the text, so such a string
                // goes the slow way: for "a""b" the copy starts as a, and DecodeString goes on
                // from the first inner quote to make it a"b.
                if (j < n && s[j] == '"' && !(j + 1 < n && s[j + 1] == '"')) {
                    t.text = m_src.substr(i, j - i);
                    i = j + 1;
                } else {
                    std::string& d = out.decoded.emplace_back(m_src.substr(i, j - i));
                    i = j;
                    if (!DecodeString(&i, &d)) {
                        *pError = Where(line) + "unterminated string";
                        return {};
                    }
                    // The view is taken after decoding, because appending may have moved the
                    // string's characters to a new buffer.
                    t.text = d;
                }
                t.kind = Token::String;
            } else if (IsDigitChar(c) || (c == '-' && i + 1 < n && IsDigitChar(s[i + 1]))) {
                // Takes the whole run of letters and digits, so that 0x1F and 10L are one token
                // and 12abc is reported as a bad number instead of being read as 12 and a name. A
                // minus is accepted just as the sign of a digit right behind it; there is no
                // subtraction.
                size_t j = i + 1;
                while (j < n && IsAlnumChar(s[j]))
                    ++j;
                std::string_view num = m_src.substr(i, j - i);
                // A trailing L (long) is allowed, as resource compilers do.
                if (!num.empty() && (num.back() == 'L' || num.back() == 'l'))
                    num.remove_suffix(1);
                if (!NumberOf(num, &t.value)) {
                    *pError = Where(line) + "bad number '" + std::string(num) + "'";
                    return {};
                }
                t.kind = Token::Number;
                t.text = num;
                i = j;
            } else if (IsAlphaChar(c) || c == '_' || c == '#') {
                // '#' counts as the first character alone, which makes a directive such as #define
                // a single Name token that Statement can compare directly.
                size_t j = i + 1;
                while (j < n && (IsAlnumChar(s[j]) || s[j] == '_'))
                    ++j;
                t.kind = Token::Name;
                t.text = m_src.substr(i, j - i);
                i = j;
            } else if (c == ',' || c == '|' || c == '{' || c == '}' || c == '(' || c == ')' || c == '+') {
                t.kind = Token::Punct;
                t.text = m_src.substr(i, 1);
                ++i;
            } else {
                *pError = Where(line) + "unexpected character '" + std::string(1, c) + "'";
                return {};
            }
            out.list.push_back(t);
        }
        // The closing End token carries the last line's number, so a "missing END" error names the
        // end of the script. Peek and Next rely on the list having at least this one token.
        Token e;
        e.line = line;
        out.list.push_back(e);
        return out;
    }

    std::string Where(int line) const { return m_name + ":" + std::to_string(line) + ": "; }

private:
    // The rest of a string from *pAt (just past its plain start) to its closing quote, decoded onto *pText; *pAt ends
    // past the quote. FALSE when the line or the script ends first.
    bool DecodeString(size_t* pAt, std::string* pText) const
    {
        const char* const s = m_src.data();
        const size_t n = m_src.size();
        size_t i = *pAt;
        std::string& out = *pText;
        while (i < n) {
            const char d = s[i];
            // A string cannot run over a line break. Stopping here reports the error at the line
            // where the string began, instead of taking the following lines as text.
            if (d == '\n')
                break;
            if (d == '"') {
                if (i + 1 < n && s[i + 1] == '"') {
                    out += '"';
                    i += 2;
                    continue;
                }
                *pAt = i + 1;
                return true;
            }
            // A backslash that is the script's very last character has nothing to escape: it falls
            // through to the plain copy below, and the string then counts as unterminated.
            if (d == '\\' && i + 1 < n) {
                const char e = s[i + 1];
                i += 2;
                switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '"':
                    out += '"';
                    break;
                // Takes up to four hex digits as one character code, as many as follow: \x00e9
                // gives 0xE9, written as the bytes C3 A9. In \x41BC the B and C belong to the
                // number too, so a code followed by a hex letter needs its leading zeros (\x0041BC
                // gives A, B, C).
                case 'x': {
                    int v = 0, k = 0;
                    while (k < 4 && i < n && IsHexChar(s[i])) {
                        v = v * 16 + (IsDigitChar(s[i]) ? s[i] - '0' : (UpperChar(s[i]) - 'A' + 10));
                        ++i;
                        ++k;
                    }
                    AppendUtf8(out, (unsigned)v);
                    break;
                }
                // An unknown escape loses its backslash and keeps its character: \q becomes q.
                // Image file names are decoded the same way, so a folder mark written as a
                // backslash must be doubled to survive.
                default:
                    out += e;
                    break;
                }
                continue;
            }
            out += d;
            ++i;
        }
        return false;
    }

    // A number as strtol reads it with base 0 (decimal, 0x hex, 0 octal, an optional minus), the whole text; FALSE
    // when part of it is no digit of its base.
    static bool NumberOf(std::string_view num, long* pValue)
    {
        // Plain decimals (most numbers) without the library's call.
        const bool negative = !num.empty() && num.front() == '-';
        const std::string_view digits = negative ? num.substr(1) : num;
        // At most 18 digits, so the largest sum, 999999999999999999, still fits a 64-bit long
        // without an overflow check. A leading 0 followed by more is left to strtol, which reads
        // 010 as 8 and 0x10 as 16; a lone 0 is taken here.
        if (!digits.empty() && digits.size() <= 18 && (digits.front() != '0' || digits.size() == 1)) {
            long v = 0;
            bool plain = true;
            for (const char c : digits) {
                if (!IsDigitChar(c)) {
                    plain = false;
                    break;
                }
                v = v * 10 + (c - '0');
            }
            if (plain) {
                *pValue = negative ? -v : v;
                return true;
            }
        }
        // strtol needs a closing zero, which a view into the script does not have, hence the copy.
        const std::string text(num);
        char* end = nullptr;
        *pValue = std::strtol(text.c_str(), &end, 0);
        // The number is good when strtol stopped at the very end. For 09 it reads the 0 as octal
        // and stops at the 9, so the caller reports a bad number.
        return end && !*end;
    }

    static void AppendUtf8(std::string& s, unsigned c)
    {
        // The codes come from at most four hex digits, so three bytes are enough. 0x20AC, for one,
        // takes the last branch and gives E2 82 AC.
        if (c < 0x80)
            s += (char)c;
        else if (c < 0x800) {
            s += (char)(0xC0 | (c >> 6));
            s += (char)(0x80 | (c & 0x3F));
        } else {
            s += (char)(0xE0 | (c >> 12));
            s += (char)(0x80 | ((c >> 6) & 0x3F));
            s += (char)(0x80 | (c & 0x3F));
        }
    }
    std::string_view m_src;
    std::string m_name;
};

// Carries a finished message, with script name and line, from Fail straight out of the nested
// parsing methods to LoadScript, which catches it and turns it into FALSE and *pError.
struct ParseError {
    std::string what;
};

// A recursive-descent parser: Run reads one statement after another, and each kind of statement
// has a method that takes its tokens from left to right and stores the result in the public maps.
// It works once, for one script. After a ParseError the maps may be half filled; LoadScript then
// drops them with the parser.
class Parser {
public:
    Parser(Tokens toks, std::string name, std::map<std::string, long, std::less<>>& symbols,
           const std::map<std::string, std::vector<BYTE>>& files)
        : m_tokens(std::move(toks)), m_t(m_tokens.list), m_name(std::move(name)), m_symbols(symbols), m_files(files)
    {
    }

    std::map<UINT, DialogTemplate> dialogs;
    std::map<std::wstring, UINT> dialogNames;
    std::map<UINT, MenuTemplate> menus;
    std::map<UINT, ImageResource> images;
    std::map<UINT, CString> strings;
    std::map<std::string, std::vector<BYTE>> usedFiles; ///< the bundle's files the images hold, by name

    void Run()
    {
        // Statement takes at least one token or throws, so this loop comes to an end.
        while (Peek().kind != Token::End)
            Statement();
    }

private:
    // Looking past the end gives the End token again, so callers can look ahead without checking
    // how much is left.
    const Token& Peek(size_t k = 0) const { return m_t[std::min(m_pos + k, m_t.size() - 1)]; }
    // The token read (it stays where it is while the parser lives).
    const Token& Next()
    {
        // The position stops at the End token: reading on at the end of the script returns End
        // each time, and the caller's own check then fails with a proper message.
        const Token& t = Peek();
        if (m_pos < m_t.size() - 1)
            ++m_pos;
        return t;
    }
    [[noreturn]] void Fail(const std::string& what, const Token& at) const
    {
        // As this does not return, callers such as Term need no value to give back after it.
        throw ParseError{m_name + ":" + std::to_string(at.line) + ": " + what};
    }
    // t is the keyword kw (upper case), in any case.
    static bool IsName(const Token& t, std::string_view kw)
    {
        if (t.kind != Token::Name || t.text.size() != kw.size())
            return false;
        for (size_t i = 0; i < kw.size(); ++i)
            if (UpperChar(t.text[i]) != kw[i])
                return false;
        return true;
    }
    static std::string Upper(std::string_view text)
    {
        std::string s(text);
        for (char& c : s)
            c = UpperChar(c);
        return s;
    }
    static bool IsPunct(const Token& t, char punct) { return t.kind == Token::Punct && t.text[0] == punct; }
    bool Accept(const char* punct)
    {
        // Just the first character of punct is compared, as the lexer's punctuation tokens are one
        // character long.
        if (IsPunct(Peek(), punct[0])) {
            Next();
            return true;
        }
        return false;
    }
    void Expect(const char* punct)
    {
        if (!Accept(punct))
            Fail(std::string("expected '") + punct + "'", Peek());
    }
    bool OnLineOf(const Token& a, const Token& b) const { return a.line == b.line; }

    bool LookupSymbol(std::string_view name, long* pValue) const
    {
        // The map's std::less<> lets it be searched by view without making a string. The script's
        // own #defines are asked first and so win over the built-in names. The case must match
        // here, unlike for keywords.
        auto it = m_symbols.find(name);
        if (it != m_symbols.end()) {
            *pValue = it->second;
            return true;
        }
        const auto& builtins = BuiltinSymbols();
        auto b = builtins.find(name);
        if (b != builtins.end()) {
            *pValue = b->second;
            return true;
        }
        return false;
    }

    long Term()
    {
        const Token& t = Next();
        if (t.kind == Token::Number)
            return t.value;
        if (IsPunct(t, '(')) {
            // No removal mask is passed on, so a NOT inside parentheses is an error even within a
            // style.
            long v = Expression(nullptr);
            Expect(")");
            return v;
        }
        if (t.kind == Token::Name) {
            long v;
            if (LookupSymbol(t.text, &v))
                return v;
            Fail("unknown name '" + std::string(t.text) + "'", t);
        }
        Fail("expected a number or a name", t);
    }

    // expr := ["NOT"] term { ("|" | "+") ["NOT"] term }. NOT terms go to *pRemove (or are an error without one).
    long Expression(long* pRemove)
    {
        // '+' joins the terms by OR, exactly as '|' does, with no carry. Removed bits are kept
        // apart from the sum because the caller has defaults of its own to add first: in WS_BORDER
        // | NOT WS_VISIBLE the result is WS_BORDER, and WS_VISIBLE goes to *pRemove for the caller
        // to clear at the end.
        long v = 0;
        for (;;) {
            if (IsName(Peek(), "NOT")) {
                const Token& n = Next();
                const long r = Term();
                if (!pRemove)
                    Fail("NOT is only allowed in styles", n);
                *pRemove |= r;
            } else {
                v |= Term();
            }
            if (!Accept("|") && !Accept("+"))
                break;
        }
        return v;
    }

    CString Str(const Token& t) const { return CString::FromUtf8(t.text); }

    CString ExpectString()
    {
        const Token& t = Next();
        if (t.kind != Token::String)
            Fail("expected a string", t);
        return Str(t);
    }

    // Reads a whole expression, so ids and coordinates may be #defined names or sums of terms as
    // well as plain numbers.
    int Int() { return (int)Expression(nullptr); }

    template <class Body> void Block(const Body& body)
    {
        // BEGIN and { are the same mark, as are END and }, and a block may open with one style and
        // close with the other. body must take at least one token per call, or the loop would not
        // move on.
        if (!(IsName(Peek(), "BEGIN") || IsPunct(Peek(), '{')))
            Fail("expected BEGIN", Peek());
        Next();
        while (!(IsName(Peek(), "END") || IsPunct(Peek(), '}'))) {
            // Without this test a block that is not closed would hand the End token to body and
            // give a misleading error about its contents.
            if (Peek().kind == Token::End)
                Fail("missing END", Peek());
            body();
        }
        Next();
    }

    void Statement()
    {
        const Token& t = Peek();
        if (t.kind == Token::Name && t.text == "#define") {
            Next();
            const Token& name = Next();
            if (name.kind != Token::Name)
                Fail("expected a name after #define", name);
            long v = 0;
            // The line test keeps a bare "#define FLAG" from taking the next line as its value:
            // with "101 ICON ..." below it, FLAG would become 101 and the icon would lose its id.
            // A bare name is worth 0.
            if (OnLineOf(Peek(), name) && Peek().kind != Token::End)
                v = Expression(nullptr);
            // The value has been worked out already, so the names in it must be defined further
            // up. A second #define of a name replaces the first for the statements that follow.
            m_symbols[std::string(name.text)] = v;
            return;
        }
        if (t.kind == Token::Name &&
            (t.text == "#include" || t.text == "#pragma" || t.text == "#undef" || t.text == "#if" ||
             t.text == "#ifdef" || t.text == "#ifndef" || t.text == "#endif" || t.text == "#else")) {
            // Preprocessor lines other than #define have no meaning here: the rest of the line is skipped.
            Next();
            // Conditions are not evaluated: what stands between #if, #else and #endif is read in
            // both branches, and where both define the same thing the later one stays.
            while (Peek().kind != Token::End && OnLineOf(Peek(), t))
                Next();
            return;
        }
        if (IsName(t, "STRINGTABLE")) {
            Next();
            while (Peek().kind == Token::Name && !IsName(Peek(), "BEGIN"))
                Next(); // memory options
            // The comma between id and text may be left out. An id given twice keeps its last
            // text.
            Block([&] {
                const UINT id = (UINT)Int();
                Accept(",");
                strings[id] = ExpectString();
            });
            return;
        }
        // "<id> <TYPE> ...": the id is a number, a defined name or (dialogs) a template name.
        const Token& idTok = Next();
        UINT id = 0;
        CString name;
        if (idTok.kind == Token::Number) {
            id = (UINT)idTok.value;
        } else if (idTok.kind == Token::Name) {
            // A name with a value stands for its number; a name without one is kept as text, which
            // dialogs accept as a template name and the other kinds refuse below.
            long v;
            if (LookupSymbol(idTok.text, &v))
                id = (UINT)v;
            else
                name = CString::FromUtf8(idTok.text);
        } else {
            Fail("expected a resource id", idTok);
        }
        const Token& type = Next();
        // Anything but a name leaves kw empty, which matches no type and so ends in the "unknown
        // resource type" error.
        const std::string kw = type.kind == Token::Name ? Upper(type.text) : std::string();
        if (kw == "DIALOG" || kw == "DIALOGEX") {
            if (!name.IsEmpty()) {
                // Named templates get numbers of their own above the 16-bit range.
                id = 0x10000u + (UINT)dialogNames.size();
                // Kept in upper case because FindDialog raises the name it is asked for in the
                // same way; together they make template names independent of case. The id is
                // worked out in a statement of its own, before this insertion changes the map's
                // size.
                dialogNames[name.MakeUpper().Std()] = id;
            }
            Dialog(id, type);
        } else if (kw == "MENU" || kw == "MENUEX") {
            if (!name.IsEmpty())
                Fail("a menu needs a numeric id", idTok);
            Menu(id);
        } else if (kw == "ICON" || kw == "BITMAP") {
            if (!name.IsEmpty())
                Fail("an image needs a numeric id", idTok);
            ImageResource img;
            img.id = id;
            img.isIcon = kw == "ICON";
            // One resource may list several files, separated by commas, for instance an icon in
            // several sizes. Their order matters: LoadBitmapBytes takes the first, and
            // LoadIconResource prefers the earlier of two that fit equally well.
            do {
                const Token& f = Next();
                if (f.kind != Token::String)
                    Fail("expected a file name", f);
                // The name must be spelled exactly as in the bundle, folder part and case
                // included.
                auto it = m_files.find(std::string(f.text));
                if (it == m_files.end())
                    Fail("file '" + std::string(f.text) + "' is not in the bundle", f);
                img.images.push_back(it->second);
                // Remembered with its bytes so that ReadsAs can later tell whether another bundle
                // would give this script the same images.
                usedFiles.insert(*it);
            } while (Accept(","));
            images[id] = std::move(img);
        } else {
            Fail("unknown resource type '" + std::string(type.text) + "'", type);
        }
    }

    void Dialog(UINT id, const Token& at)
    {
        DialogTemplate d;
        d.id = id;
        d.x = Int();
        Expect(",");
        d.y = Int();
        Expect(",");
        d.cx = Int();
        Expect(",");
        d.cy = Int();
        // The style of a dialog that has no STYLE statement; a STYLE replaces it altogether rather
        // than adding to it.
        d.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
        bool styleGiven = false;
        for (;;) {
            const Token& t = Peek();
            if (IsName(t, "STYLE")) {
                Next();
                long remove = 0;
                d.style = (DWORD)Expression(&remove);
                d.style &= ~(DWORD)remove;
                styleGiven = true;
            } else if (IsName(t, "EXSTYLE")) {
                Next();
                d.exStyle = (DWORD)Expression(nullptr);
            } else if (IsName(t, "CAPTION")) {
                Next();
                d.caption = ExpectString();
                // A caption implies WS_CAPTION just where no STYLE came before it. A STYLE that
                // follows overwrites the flag again, so a given style has the last word in either
                // order.
                if (!styleGiven)
                    d.style |= WS_CAPTION;
            } else if (IsName(t, "FONT")) {
                Next();
                d.fontSize = Int();
                Expect(",");
                d.fontName = ExpectString();
                // weight, italic, charset of DIALOGEX fonts
                while (Accept(","))
                    Int();
            } else if (IsName(t, "MENU") || IsName(t, "CLASS") || IsName(t, "LANGUAGE") ||
                       IsName(t, "CHARACTERISTICS") || IsName(t, "VERSION")) {
                const Token& k = Next();
                // These settings are accepted and dropped. Their values are skipped by line, not
                // parsed, so they may hold names this parser does not know, but they must not run
                // on to a second line.
                while (Peek().kind != Token::End && OnLineOf(Peek(), k))
                    Next();
            } else {
                break;
            }
        }
        Block([&] { d.controls.push_back(Control()); });
        (void)at;
        // A dialog id used twice in a script keeps the later template.
        dialogs[id] = std::move(d);
    }

    DialogControlTemplate Control()
    {
        const Token& kwTok = Next();
        if (kwTok.kind != Token::Name)
            Fail("expected a control statement", kwTok);
        const std::string kw = Upper(kwTok.text);
        const std::string_view kwView = kw;
        DialogControlTemplate c;
        DWORD def = 0;
        bool hasText = true;
        // A control statement of its own: its window class, the styles it implies, and whether a text comes first.
        struct Std {
            std::string_view kw;
            const wchar_t* cls;
            // Added to whatever style the statement itself gives; a NOT in the statement can take
            // it away again.
            DWORD style;
            bool takesText; ///< the statement starts with the control's text (or an icon's resource number)
        };
        // clang-format off
        static const Std table[] = {
            {.kw = "LTEXT", .cls = WC_STATIC, .style = SS_LEFT | WS_GROUP, .takesText = true},
            {.kw = "CTEXT", .cls = WC_STATIC, .style = SS_CENTER | WS_GROUP, .takesText = true},
            {.kw = "RTEXT", .cls = WC_STATIC, .style = SS_RIGHT | WS_GROUP, .takesText = true},
            {.kw = "PUSHBUTTON", .cls = WC_BUTTON, .style = BS_PUSHBUTTON | WS_TABSTOP, .takesText = true},
            {.kw = "DEFPUSHBUTTON", .cls = WC_BUTTON, .style = BS_DEFPUSHBUTTON | WS_TABSTOP, .takesText = true},
            {.kw = "CHECKBOX", .cls = WC_BUTTON, .style = BS_CHECKBOX | WS_TABSTOP, .takesText = true},
            {.kw = "AUTOCHECKBOX", .cls = WC_BUTTON, .style = BS_AUTOCHECKBOX | WS_TABSTOP, .takesText = true},
            {.kw = "RADIOBUTTON", .cls = WC_BUTTON, .style = BS_RADIOBUTTON, .takesText = true},
            {.kw = "AUTORADIOBUTTON", .cls = WC_BUTTON, .style = BS_AUTORADIOBUTTON, .takesText = true},
            {.kw = "STATE3", .cls = WC_BUTTON, .style = BS_3STATE | WS_TABSTOP, .takesText = true},
            {.kw = "AUTO3STATE", .cls = WC_BUTTON, .style = BS_AUTO3STATE | WS_TABSTOP, .takesText = true},
            {.kw = "GROUPBOX", .cls = WC_BUTTON, .style = BS_GROUPBOX, .takesText = true},
            {.kw = "EDITTEXT", .cls = WC_EDIT, .style = ES_LEFT | WS_BORDER | WS_TABSTOP, .takesText = false},
            {.kw = "COMBOBOX", .cls = WC_COMBOBOX, .style = CBS_SIMPLE | WS_TABSTOP, .takesText = false},
            {.kw = "LISTBOX", .cls = WC_LISTBOX, .style = LBS_NOTIFY | WS_BORDER, .takesText = false},
            {.kw = "SCROLLBAR", .cls = WC_SCROLLBAR, .style = SBS_HORZ, .takesText = false},
            {.kw = "ICON", .cls = WC_STATIC, .style = SS_ICON, .takesText = true},
        };
        // clang-format on
        const Std* std = nullptr;
        for (const Std& s : table)
            if (kwView == s.kw)
                std = &s;
        // The general form has an order of its own: text, id, class, style and then the rectangle,
        // where the short forms put the style after the rectangle. It is therefore read here in
        // full and gets no default styles from the table.
        if (kwView == std::string_view("CONTROL")) {
            c.text = Peek().kind == Token::String ? ExpectString() : CString(std::to_wstring(Int()).c_str());
            Expect(",");
            c.id = Int();
            Expect(",");
            const Token& cls = Next();
            if (cls.kind == Token::String)
                c.className = Str(cls);
            else if (cls.kind == Token::Name)
                c.className = CString::FromUtf8(cls.text); // BUTTON, EDIT, STATIC ... as keywords
            else
                Fail("expected a class name", cls);
            Expect(",");
            long remove = 0;
            const long style = Expression(&remove);
            Expect(",");
            c.x = Int();
            Expect(",");
            c.y = Int();
            Expect(",");
            c.cx = Int();
            Expect(",");
            c.cy = Int();
            if (Accept(","))
                c.exStyle = (DWORD)Expression(nullptr);
            // Child and visible are implied, and the NOT bits are cleared last so that they reach
            // the implied ones too: NOT WS_VISIBLE gives a control that starts hidden.
            c.style = ((WS_CHILD | WS_VISIBLE | (DWORD)style) & ~(DWORD)remove);
            return c;
        }
        if (!std)
            Fail("unknown control statement '" + std::string(kwTok.text) + "'", kwTok);
        c.className = std->cls;
        def = std->style;
        hasText = std->takesText;
        // Edit fields, lists, combo boxes and scroll bars start directly with their id. A number
        // in place of the text becomes "#" and the number, so ICON 133 has the text "#133", which
        // tells a resource number from a caption.
        if (hasText) {
            if (Peek().kind == Token::String)
                c.text = ExpectString();
            else
                c.text = CString((L"#" + std::to_wstring(Int())).c_str()); // ICON 133, ...
            Expect(",");
        }
        c.id = Int();
        Expect(",");
        c.x = Int();
        Expect(",");
        c.y = Int();
        // An icon may leave its size out, and 0 by 0 then stands for "not given". For the other
        // controls width and height are required.
        if (kwView == std::string_view("ICON")) {
            c.cx = c.cy = 0;
            if (Accept(",")) {
                c.cx = Int();
                Expect(",");
                c.cy = Int();
            }
        } else {
            Expect(",");
            c.cx = Int();
            Expect(",");
            c.cy = Int();
        }
        long remove = 0;
        long style = 0;
        if (Accept(",")) {
            style = Expression(&remove);
            if (Accept(","))
                c.exStyle = (DWORD)Expression(nullptr);
        }
        // The order matters: implied and default styles first, then the given ones, then the
        // removals. LTEXT with NOT WS_GROUP starts from SS_LEFT | WS_GROUP and ends without
        // WS_GROUP.
        c.style = (WS_CHILD | WS_VISIBLE | def | (DWORD)style) & ~(DWORD)remove;
        return c;
    }

    void MenuItems(std::vector<MenuItemTemplate>& items)
    {
        Block([&] {
            const Token& t = Next();
            if (IsName(t, "POPUP")) {
                MenuItemTemplate m;
                m.text = ExpectString();
                m.flags = MF_POPUP;
                while (Accept(","))
                    m.flags |= (UINT)Expression(nullptr);
                // Reads the popup's own block, which may hold further popups, to any depth. The
                // item is moved into the list after that, when it is complete.
                MenuItems(m.items);
                items.push_back(std::move(m));
            } else if (IsName(t, "MENUITEM")) {
                MenuItemTemplate m;
                if (IsName(Peek(), "SEPARATOR")) {
                    Next();
                    m.flags = MF_SEPARATOR;
                } else {
                    m.text = ExpectString();
                    Expect(",");
                    m.id = (UINT)Int();
                    // The short words such as GRAYED are not in the symbol table, so they are
                    // matched here before Expression would call them unknown names. Other options,
                    // such as MF_GRAYED or a number, go through Expression.
                    while (Accept(",")) {
                        const Token& f = Peek();
                        if (IsName(f, "GRAYED")) {
                            Next();
                            m.flags |= MF_GRAYED;
                        } else if (IsName(f, "CHECKED")) {
                            Next();
                            m.flags |= MF_CHECKED;
                        } else if (IsName(f, "INACTIVE")) {
                            Next();
                            m.flags |= MF_DISABLED;
                        } else if (IsName(f, "MENUBREAK")) {
                            Next();
                            m.flags |= MF_MENUBREAK;
                        } else {
                            m.flags |= (UINT)Expression(nullptr);
                        }
                    }
                }
                items.push_back(std::move(m));
            } else {
                Fail("expected POPUP or MENUITEM", t);
            }
        });
    }

    void Menu(UINT id)
    {
        MenuTemplate m;
        m.id = id;
        MenuItems(m.items);
        menus[id] = std::move(m);
    }

    // m_t refers to the list inside this very object, and m_tokens is declared first so that it
    // exists when m_t is bound. A copied or moved parser would go on reading the old one's tokens.
    Tokens m_tokens;
    const std::vector<Token>& m_t;
    size_t m_pos = 0;
    std::string m_name;
    // The map of the Script being read, filled beforehand with the #defines of earlier scripts;
    // this script's own are written straight into it.
    std::map<std::string, long, std::less<>>& m_symbols;
    const std::map<std::string, std::vector<BYTE>>& m_files;
};

// ---- Modules
// ---------------------------------------------------------------------------------------------------------------

struct Module {
    // Null for a module that was entered by InstallResourceSet alone; FreeLibrary refuses such a
    // handle, having nothing to close.
    void* dl = nullptr;
    // Null for a library without a resource entry. CurrentSet then falls back to the program's
    // set.
    std::shared_ptr<const ResourceSet> set;
};
// Guards the module map and the handle counter. It is recursive, so a thread that holds it can
// enter a function that locks it again.
std::recursive_mutex g_modLock;
std::map<uintptr_t, Module>& Modules()
{
    static std::map<uintptr_t, Module> m;
    return m;
}
// Module handles are numbers counted up from here, not addresses and not dlopen's handles, so they
// must go through Modules() to be used. Loading the same library twice gives two handles, and a
// freed one is not given out again.
uintptr_t g_nextModule = 0x700000;

BOOL LoadBitmapBytes(UINT id, std::vector<BYTE>* pBytes)
{
    // Bitmaps use the resource's first image, with no choice by size as for icons. The bytes are
    // copied out, so the caller does not depend on the set.
    const ImageResource* img = FindImageResource(id);
    if (!img || img->images.empty() || !pBytes)
        return FALSE;
    *pBytes = img->images.front();
    return TRUE;
}

void InstallLoaders()
{
    SetBitmapResourceLoader(&LoadBitmapBytes);
}

std::shared_ptr<const ResourceSet> ProgramSet()
{
    return ResourceSetOf(AfxGetInstanceHandle());
}
std::shared_ptr<const ResourceSet> CurrentSet()
{
    // A current module without resources counts as the program. The result is null when the
    // program has registered none either.
    auto s = ResourceSetOf(AfxGetResourceHandle());
    return s ? s : ProgramSet();
}

// Looks a resource up (`find` answers a pointer or null) in the current resource set, then in the program's own.
// Returns null where neither has it.
template <class Find> auto FindInSets(const Find& find)
{
    // The pointer returned is not owned by the caller. The shared pointers here end with the call;
    // what keeps the template alive is the module's entry or, once the library is freed, the list
    // in FreeLibrary.
    if (auto s = CurrentSet())
        if (auto* t = find(*s))
            return t;
    auto p = ProgramSet();
    return p ? find(*p) : nullptr;
}

} // namespace

// Everything one script defined, plus what is needed to recognise the same script again. It is not
// changed after LoadScript has filled it, so several sets can share one. Its templates are held by
// shared pointers: a set that takes over the script gets the same objects at the same addresses,
// not copies.
struct ResourceSet::Script {
    std::string name;
    std::string text;
    std::map<std::string, std::vector<BYTE>> files;   ///< the files its images were read from, by name
    std::map<std::string, long, std::less<>> symbols; ///< the #defines after it
    std::map<UINT, std::shared_ptr<const DialogTemplate>> dialogs;
    std::map<std::wstring, UINT> dialogNames;
    std::map<UINT, std::shared_ptr<const MenuTemplate>> menus;
    std::map<UINT, std::shared_ptr<const ImageResource>> images;
    std::map<UINT, CString> strings;

    // Whether reading `other` named `otherName` with `bundleFiles` defines what this script defined, where the
    // #defines before both are the same.
    bool ReadsAs(const std::string& otherName, std::string_view other,
                 const std::map<std::string, std::vector<BYTE>>& bundleFiles) const
    {
        if (name != otherName || text != other)
            return false;
        // Just the files this script's images used are compared; a bundle may differ in its other
        // files and still give the same result.
        for (const auto& [file, bytes] : files) {
            auto it = bundleFiles.find(file);
            if (it == bundleFiles.end() || it->second != bytes)
                return false;
        }
        return true;
    }
};

BOOL ResourceSet::LoadScript(const std::string& script, const std::string& name, std::string* pError,
                             const std::map<std::string, std::vector<BYTE>>& files)
{
    std::string err;
    Lexer lex(script, name);
    Tokens toks = lex.Run(&err);
    if (!err.empty()) {
        if (pError)
            *pError = err;
        return FALSE;
    }
    auto read = std::make_shared<Script>();
    // The parser writes #defines into this copy, so a script that fails halfway leaves the set's
    // own symbols as they were.
    read->symbols = m_symbols;
    Parser p(std::move(toks), name, read->symbols, files);
    try {
        p.Run();
    } catch (const ParseError& e) {
        if (pError)
            *pError = e.what;
        return FALSE;
    }
    read->name = name;
    read->text = script;
    read->files = std::move(p.usedFiles);
    for (auto& [k, v] : p.dialogs)
        read->dialogs[k] = std::make_shared<const DialogTemplate>(std::move(v));
    read->dialogNames = std::move(p.dialogNames);
    for (auto& [k, v] : p.menus)
        read->menus[k] = std::make_shared<const MenuTemplate>(std::move(v));
    for (auto& [k, v] : p.images)
        read->images[k] = std::make_shared<const ImageResource>(std::move(v));
    read->strings = std::move(p.strings);
    // Comes last, when nothing can fail to parse any more: up to here the set itself is untouched.
    Add(std::move(read));
    return TRUE;
}

// What a later script defines replaces what an earlier one defined under the same id.
void ResourceSet::Add(std::shared_ptr<const Script> script)
{
    // Replaced, not merged: the script's map began as a copy of the symbols before it and so
    // already holds them.
    m_symbols = script->symbols;
    for (const auto& [k, v] : script->dialogs)
        m_dialogs[k] = v;
    for (const auto& [k, v] : script->dialogNames)
        m_dialogNames[k] = v;
    for (const auto& [k, v] : script->menus)
        m_menus[k] = v;
    for (const auto& [k, v] : script->images)
        m_images[k] = v;
    for (const auto& [k, v] : script->strings)
        m_strings[k] = v;
    m_scripts.push_back(std::move(script));
}

BOOL ResourceSet::Load(const MorvaneResourceBundle& bundle, std::string* pError, const ResourceSet* shared)
{
    // Checked before any other field, as the layout of the rest is known for this version alone.
    if (bundle.version != MORVANE_RESOURCE_VERSION) {
        if (pError)
            *pError = "resource bundle of an unknown version";
        return FALSE;
    }
    std::map<std::string, std::vector<BYTE>> files;
    for (unsigned long i = 0; i < bundle.fileCount; ++i) {
        const MorvaneResourceFile& f = bundle.files[i];
        if (f.name)
            files[f.name] = std::vector<BYTE>(f.data, f.data + f.size);
    }
    // The new contents are built aside and moved in at the end, so a bundle that fails leaves this
    // set as it was.
    ResourceSet tmp;
    // A script is taken from `shared` only while every script before it was: each read starts from the #defines of
    // the scripts before it.
    size_t sharedScripts = shared ? shared->m_scripts.size() : 0;
    for (unsigned long i = 0; i < bundle.scriptCount; ++i) {
        const std::string name =
            bundle.scriptNames && bundle.scriptNames[i] ? bundle.scriptNames[i] : "script " + std::to_string(i + 1);
        const char* text = bundle.scripts[i] ? bundle.scripts[i] : "";
        // Say shared holds the scripts A, B, C and the bundle holds A, a changed B, and C. A is
        // taken over; B differs and sets the count to 0; C is then parsed anew although its text
        // is equal, because the #defines it starts from may have changed.
        if (i < sharedScripts && shared->m_scripts[i]->ReadsAs(name, text, files)) {
            tmp.Add(shared->m_scripts[i]);
            continue;
        }
        sharedScripts = 0;
        if (!tmp.LoadScript(text, name, pError, files))
            return FALSE;
    }
    *this = std::move(tmp);
    return TRUE;
}

const DialogTemplate* ResourceSet::FindDialog(UINT id) const
{
    auto it = m_dialogs.find(id);
    return it == m_dialogs.end() ? nullptr : it->second.get();
}

const DialogTemplate* ResourceSet::FindDialog(const CString& name) const
{
    CString up = name;
    // Raised on a copy, to match the upper-case names Statement stored.
    up.MakeUpper();
    auto it = m_dialogNames.find(up.Std());
    return it == m_dialogNames.end() ? nullptr : FindDialog(it->second);
}

const MenuTemplate* ResourceSet::FindMenu(UINT id) const
{
    auto it = m_menus.find(id);
    return it == m_menus.end() ? nullptr : it->second.get();
}

const ImageResource* ResourceSet::FindImage(UINT id) const
{
    auto it = m_images.find(id);
    return it == m_images.end() ? nullptr : it->second.get();
}

BOOL ResourceSet::FindString(UINT id, CString* pText) const
{
    // *pText is left alone when the id is missing. A null pText just asks whether the string
    // exists.
    auto it = m_strings.find(id);
    if (it == m_strings.end())
        return FALSE;
    if (pText)
        *pText = it->second;
    return TRUE;
}

BOOL ResourceSet::FindSymbol(const std::string& name, long* pValue) const
{
    // Searches the scripts' own #defines; the built-in style names are not found here.
    auto it = m_symbols.find(name);
    if (it == m_symbols.end())
        return FALSE;
    if (pValue)
        *pValue = it->second;
    return TRUE;
}

void InstallResourceSet(HINSTANCE hModule, std::shared_ptr<const ResourceSet> set)
{
    std::lock_guard<std::recursive_mutex> g(g_modLock);
    // Makes the entry if the module is new and leaves the library handle of an existing one in
    // place. The module lets go of its former set, so pointers found in that set hold only as long
    // as something else still shares it.
    Modules()[reinterpret_cast<uintptr_t>(hModule)].set = std::move(set);
    InstallLoaders();
}

std::shared_ptr<const ResourceSet> ResourceSetOf(HINSTANCE hModule)
{
    std::lock_guard<std::recursive_mutex> g(g_modLock);
    auto it = Modules().find(reinterpret_cast<uintptr_t>(hModule));
    // Hands out a share of the set, so the caller can go on using it after the lock is released,
    // even if another thread frees the module meanwhile.
    return it == Modules().end() ? nullptr : it->second.set;
}

void RegisterProgramResources(const MorvaneResourceBundle* pBundle)
{
    if (!pBundle)
        return;
    auto set = std::make_shared<ResourceSet>();
    std::string err;
    // A failure is reported on stderr and leaves the program without a set of its own: it runs on,
    // and lookups find nothing there.
    if (!set->Load(*pBundle, &err)) {
        std::fprintf(stderr, "the program's resources do not load: %s\n", err.c_str());
        return;
    }
    InstallResourceSet(AfxGetInstanceHandle(), set);
}

const DialogTemplate* FindDialogTemplate(UINT id)
{
    return FindInSets([&](const ResourceSet& set) { return set.FindDialog(id); });
}

const DialogTemplate* FindDialogTemplate(LPCTSTR name)
{
    if (!name)
        return nullptr;
    // A small number passed in place of a name goes to the lookup by id.
    if (IS_INTRESOURCE(name))
        return FindDialogTemplate((UINT)(ULONG_PTR)name);
    const CString key(name);
    return FindInSets([&](const ResourceSet& set) { return set.FindDialog(key); });
}

const MenuTemplate* FindMenuTemplate(UINT id)
{
    return FindInSets([&](const ResourceSet& set) { return set.FindMenu(id); });
}

const ImageResource* FindImageResource(UINT id)
{
    return FindInSets([&](const ResourceSet& set) { return set.FindImage(id); });
}

} // namespace platform

using namespace platform;

BOOL AfxLoadString(UINT nID, CString& rString)
{
    // Emptied first, so a string that is found nowhere leaves rString empty. The two steps below
    // follow FindInSets; strings are copied out instead of pointed at, so they do not go through
    // it.
    rString.Empty();
    if (auto s = CurrentSet())
        if (s->FindString(nID, &rString))
            return TRUE;
    auto p = ProgramSet();
    return p && p->FindString(nID, &rString);
}

int LoadString(HINSTANCE hInstance, UINT uID, LPTSTR lpBuffer, int nBufferMax)
{
    CString s;
    auto set = ResourceSetOf(hInstance);
    // Asks the given module first, then the current resource module and the program. If none has
    // the string, s is still empty and an empty text is what gets copied.
    if (!set || !set->FindString(uID, &s))
        AfxLoadString(uID, s);
    return platform::qt::CopyTextTo(s, lpBuffer, nBufferMax);
}

HICON LoadIconResource(UINT nID, int cx, int cy)
{
    const ImageResource* img = FindImageResource(nID);
    if (!img || img->images.empty())
        return nullptr;
    // Icons live as long as the program, as loaded icons do on the handheld: one per resource, size and set.
    static std::map<std::tuple<const void*, int, int>, HICON> cache;
    // The image's address stands for both the resource and its set. A library that took over one
    // of the program's scripts shares its image objects, and so gets the same icons from the
    // cache. Callers share the handle as well.
    auto key = std::make_tuple((const void*)img, cx, cy);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    QImage best;
    long bestScore = -1;
    for (const std::vector<BYTE>& bytes : img->images) {
        QImage q = platform::qt::DecodeImageFile(bytes.data(), bytes.size());
        if (q.isNull())
            continue;
        // How far the image is from the wanted size, in width plus height. For 20 by 20, a 16 by
        // 16 image scores 8 and a 32 by 32 one scores 24, so the first is chosen and then scaled
        // up to 20. With no size wanted, the first image that decodes is taken. On a tie the
        // earlier one stays.
        const long score = (cx <= 0 && cy <= 0) ? 0 : std::labs(q.width() - cx) + std::labs(q.height() - cy);
        if (bestScore < 0 || score < bestScore) {
            best = q;
            bestScore = score;
            if (cx <= 0 && cy <= 0)
                break;
        }
    }
    if (best.isNull())
        return nullptr;
    if (cx > 0 && cy > 0 && (best.width() != cx || best.height() != cy))
        best = best.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    HICON h = platform::qt::CreateIconFromImage(best.convertToFormat(QImage::Format_ARGB32));
    cache[key] = h;
    return h;
}

HICON CWinApp::LoadIcon(UINT nIDResource) const
{
    return LoadIconResource(nIDResource);
}

HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const
{
    // Images have numeric ids alone, as Statement refuses a named one, so a text name has nothing
    // to find.
    return IS_INTRESOURCE(lpszResourceName) ? LoadIconResource((UINT)(ULONG_PTR)lpszResourceName) : nullptr;
}

HMODULE LoadLibrary(LPCTSTR lpLibFileName)
{
    if (!lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // "Name.dll" (any folder part dropped) becomes "libName.so".
    CString n = lpLibFileName;
    // ReverseFind gives -1 when the mark is absent, so the larger result is the last separator of
    // either kind, or -1 for a bare name: "\Lang\Name.dll" is cut to "Name.dll".
    int slash = std::max(n.ReverseFind(L'\\'), n.ReverseFind(L'/'));
    if (slash >= 0)
        n = n.Mid(slash + 1);
    if (n.GetLength() > 4 && n.Right(4).CompareNoCase(L".dll") == 0)
        n = n.Left(n.GetLength() - 4);
    const std::string lib = "lib" + n.ToUtf8() + ".so";
    std::vector<std::string> candidates;
    char exe[4096];
    // readlink does not write a closing zero; one byte is held back for it and set below.
    const ssize_t len = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (len > 0) {
        exe[len] = 0;
        std::string dir(exe);
        // Keeps the last slash. For /opt/app/bin/prog the library is looked for in /opt/app/bin/
        // and then in /opt/app/bin/../res/.
        dir = dir.substr(0, dir.find_last_of('/') + 1);
        candidates.push_back(dir + lib);
        candidates.push_back(dir + "../res/" + lib);
    }
    // Without a folder in the name, dlopen searches the system's library paths. This comes last so
    // that a library beside the program is preferred.
    candidates.push_back(lib);
    void* dl = nullptr;
    // RTLD_NOW makes a library with unresolved symbols fail here instead of at a later call, and
    // the next candidate is tried. RTLD_LOCAL keeps its symbols out of later libraries' symbol
    // resolution.
    for (const std::string& c : candidates)
        if ((dl = dlopen(c.c_str(), RTLD_NOW | RTLD_LOCAL)) != nullptr)
            break;
    if (!dl) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    Module m;
    m.dl = dl;
    // The entry is optional: a library without one still gets a handle, with no set.
    if (auto entry = reinterpret_cast<MorvaneResourceEntryFn>(dlsym(dl, MORVANE_RESOURCE_ENTRY))) {
        auto set = std::make_shared<ResourceSet>();
        std::string err;
        const MorvaneResourceBundle* b = entry();
        // The bundle's memory belongs to the library, and Load copies its texts and file bytes, so
        // nothing in the set depends on the library staying open. The program's set is passed so
        // that scripts common to both are shared rather than parsed again.
        if (!b || !set->Load(*b, &err, ProgramSet().get())) {
            std::fprintf(stderr, "%s: resources do not load: %s\n", lib.c_str(), err.c_str());
            dlclose(dl);
            SetLastError(ERROR_BAD_FORMAT);
            return nullptr;
        }
        m.set = set;
    }
    // The lock is taken after loading and parsing are done, so other threads' lookups do not wait
    // for them.
    std::lock_guard<std::recursive_mutex> g(g_modLock);
    const uintptr_t h = g_nextModule++;
    Modules()[h] = m;
    InstallLoaders();
    return reinterpret_cast<HMODULE>(h);
}

BOOL FreeLibrary(HMODULE hLibModule)
{
    std::lock_guard<std::recursive_mutex> g(g_modLock);
    auto it = Modules().find(reinterpret_cast<uintptr_t>(hLibModule));
    if (it == Modules().end() || !it->second.dl) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The resource set stays readable (templates in use keep pointing at it); the library itself is closed.
    static std::vector<std::shared_ptr<const ResourceSet>> s_keep;
    // Held until the program ends: templates are handed out as bare pointers, and the icon cache
    // is keyed by image addresses, which must not be used again for another image.
    if (it->second.set)
        s_keep.push_back(it->second.set);
    dlclose(it->second.dl);
    Modules().erase(it);
    // The freed handle must not stay the current resource module, or later lookups would go on
    // naming a module that is no longer in the map.
    if (AfxGetResourceHandle() == reinterpret_cast<HINSTANCE>(hLibModule))
        AfxSetResourceHandle(nullptr);
    return TRUE;
}
