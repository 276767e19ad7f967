/* The grammar of ZSL scripts. The rules are numbered in this order, which
 * settles every reduce/reduce choice in favour of the earlier rule; a shift
 * wins over a reduction, so an else belongs to the nearest if. Each rule
 * builds the syntax-tree nodes of its construct through the compiler object,
 * which also files top-level declarations into the program's sections. */

%code requires {
class XString;
class ZSLCompiler;
class ZSLNode;
class ZSLScanner;
}

%code {
#include "script/compiler/ZSLCompiler.h"
#include "script/compiler/ZSLScanner.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

// The parser's stacks start with room for 200 entries and double up to 10000.
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

namespace {

int zsllex(ZSLSTYPE *oValue, ZSLCompiler *, ZSLScanner *ioScanner) {
    return ioScanner->Next(oValue->text);
}

// Bison reports here only when its stacks cannot grow any further.
void zslerror(ZSLCompiler *ioCompiler, ZSLScanner *, const char *) {
    ioCompiler->ReportError(ioCompiler->GetLine(), "%s", "parser stack overflow");
}

ZSLNode *Make(ZSLCompiler *ioCompiler, ZSLNodeKind iKind, XString *iValue,
              std::initializer_list<ZSLNode *> iChildren = {}) {
    ZSLNode *node = ioCompiler->MakeNode(iKind, iValue);
    for (ZSLNode *child : iChildren)
        node->AppendChild(child);
    return node;
}

ZSLNode *Make(ZSLCompiler *ioCompiler, ZSLNodeKind iKind, std::initializer_list<ZSLNode *> iChildren = {}) {
    return Make(ioCompiler, iKind, nullptr, iChildren);
}

ZSLNode *Append(ZSLNode *ioList, ZSLNode *iChild) {
    ioList->AppendChild(iChild);
    return ioList;
}

// An object that is incremented or assigned to is a place.
ZSLNode *AsPlace(ZSLNode *ioNode) {
    if (ioNode->kind == ZSL_NODE_OBJECT)
        ioNode->kind = ZSL_NODE_VARIABLE;
    return ioNode;
}

// A member access on a member access makes the inner one a place.
ZSLNode *MemberBase(ZSLNode *ioObject) {
    if (ioObject->GetChildCount() > 0 && ioObject->GetChild(0)->kind == ZSL_NODE_MEMBER)
        ioObject->kind = ZSL_NODE_VARIABLE;
    return ioObject;
}

ZSLNode *Ident(ZSLCompiler *ioCompiler, XString *iName) {
    return Make(ioCompiler, ZSL_NODE_IDENT, iName);
}

ZSLNode *Variable(ZSLCompiler *ioCompiler, XString *iName) {
    return Make(ioCompiler, ZSL_NODE_VARIABLE, {Ident(ioCompiler, iName)});
}

} // namespace
}

%define api.prefix {zsl}
%define api.pure full
%define parse.error custom
%param {ZSLCompiler *compiler} {ZSLScanner *scanner}

/* The token value of the first token the scanner leaves without one. */
%initial-action { $<text>$ = nullptr; }

%union {
    XString *text;
    ZSLNode *node;
}

%token <text> IDENT VCHAR VSTRING VBOOL VINT VFLOAT VDOUBLE VHEXA NULLL
%token <text> ADD_MATH_OP MUL_MATH_OP INCR_MATH_OP BINARY_BOOL_OP UNARY_BOOL_OP COMPARE_OP AFFECT_OP REFERENCE
%token END_LINE VERROR STRUCT ENUM WHILE DO FOR IF THEN ELSE SWITCH CASE BREAK DEFAULT CONTINUE RETURN
%token EXTERN SHARED STATIC

%type <node> codes code enum enum_members enum_member struct struct_members struct_member
%type <node> function function_sign function_sign_params function_return exprs expr expr_or_null
%type <node> mult_variable_declaration simp_variable_declaration variable_declarationm variable_declarationsi
%type <node> variable_declaration variable_affectation declared_variable affected_variable
%type <node> while_loop do_loop for_loop for_param1 for_param2 for_param3 if_cond switch_cond
%type <node> case_blocks case_block defaul_block case_tests case_test
%type <node> math_expr bool_expr comp_expr add_expr mul_expr not_expr incr_expr_pre sign_expr incr_expr
%type <node> aff_incr_expr_pre aff_incr_expr operand number integer type
%type <node> array_static_declared array_index array_dims array_dim class_object_left_braket class_object
%type <node> class_members function_call function_params

/* The grammar has 4 shift/reduce conflicts (an empty struct or case list
 * before its first entry, a function against a declaration with arguments,
 * the dangling else) and 8 reduce/reduce ones (the increments that only
 * statements build); the build silences bison's notice of them. */

%%

program
    : codes { compiler->SetFunctions($1); }
    | %empty { compiler->SetFunctions(Make(compiler, ZSL_NODE_EMPTY)); }
    ;

codes
    : code { $$ = Make(compiler, ZSL_NODE_CODES, {$1}); }
    | codes code { $$ = Append($1, $2); }
    ;

code
    : function { $$ = $1; }
    | enum { compiler->AddToSection(ZSLCompiler::ENUMS, $1); $$ = nullptr; }
    | struct { compiler->AddToSection(ZSLCompiler::STRUCTS, $1); $$ = nullptr; }
    | mult_variable_declaration ';' { compiler->AddToSection(ZSLCompiler::GLOBALS, $1); $$ = nullptr; }
    | error { $$ = nullptr; }
    ;

enum
    : ENUM IDENT '{' enum_members '}' ';' { $$ = Make(compiler, ZSL_NODE_ENUM, {Ident(compiler, $2), $4}); }
    | ENUM IDENT '{' enum_members ',' '}' ';' { $$ = Make(compiler, ZSL_NODE_ENUM, {Ident(compiler, $2), $4}); }
    ;

enum_members
    : %empty { $$ = Make(compiler, ZSL_NODE_EMPTY); }
    | enum_member { $$ = Make(compiler, ZSL_NODE_ENUM_MEMBERS, {$1}); }
    | enum_members ',' enum_member { $$ = Append($1, $3); }
    ;

enum_member
    : IDENT { $$ = Make(compiler, ZSL_NODE_ENUM_MEMBER, {Ident(compiler, $1)}); }
    | IDENT AFFECT_OP integer { $$ = Make(compiler, ZSL_NODE_ENUM_MEMBER, {Ident(compiler, $1), $3}); }
    ;

struct
    : STRUCT IDENT '{' struct_members '}' ';' { $$ = Make(compiler, ZSL_NODE_STRUCT, {Ident(compiler, $2), $4}); }
    ;

struct_members
    : %empty { $$ = Make(compiler, ZSL_NODE_EMPTY); }
    | struct_member { $$ = Make(compiler, ZSL_NODE_STRUCT_MEMBERS, {$1}); }
    | struct_members struct_member { $$ = Append($1, $2); }
    ;

struct_member
    : IDENT IDENT ';' { $$ = Make(compiler, ZSL_NODE_STRUCT_MEMBER, {Ident(compiler, $1), Ident(compiler, $2)}); }
    | IDENT array_static_declared ';' { $$ = Make(compiler, ZSL_NODE_STRUCT_MEMBER, {Ident(compiler, $1), $2}); }
    ;

function
    : function_sign expr {
        $$ = Make(compiler, ZSL_NODE_FUNCTION, {$1, $2});
        compiler->AddToSection(ZSLCompiler::SIGNATURES, $1);
    }
    ;

function_sign
    : type IDENT '(' ')' { $$ = Make(compiler, ZSL_NODE_FUNCTION_SIGN, {$1, Ident(compiler, $2)}); }
    | type IDENT '(' function_sign_params ')' {
        $$ = Make(compiler, ZSL_NODE_FUNCTION_SIGN, {$1, Ident(compiler, $2), $4});
    }
    ;

function_sign_params
    : simp_variable_declaration { $$ = Make(compiler, ZSL_NODE_SIGN_PARAMS, {$1}); }
    | function_sign_params ',' simp_variable_declaration { $$ = Append($1, $3); }
    ;

function_return
    : RETURN { $$ = Make(compiler, ZSL_NODE_RETURN); }
    | RETURN math_expr { $$ = Make(compiler, ZSL_NODE_RETURN, {$2}); }
    ;

exprs
    : expr { $$ = Make(compiler, ZSL_NODE_EXPRS, {$1}); }
    | exprs expr { $$ = Append($1, $2); }
    ;

expr
    : '{' exprs '}' { $$ = $2; }
    | mult_variable_declaration ';' {
        /* Inside a function "extern", "static" and "shared" mean nothing. */
        $1->kind = ZSL_NODE_DECLARATION;
        $$ = $1;
    }
    | variable_affectation ';' { $$ = $1; }
    | function_call ';' { $$ = $1; }
    | function_return ';' { $$ = $1; }
    | class_members ';' { $$ = $1; }
    | CONTINUE ';' { $$ = Make(compiler, ZSL_NODE_CONTINUE); }
    | BREAK ';' { $$ = Make(compiler, ZSL_NODE_BREAK); }
    | while_loop { $$ = $1; }
    | do_loop { $$ = $1; }
    | for_loop { $$ = $1; }
    | if_cond { $$ = $1; }
    | switch_cond { $$ = $1; }
    | ';' { $$ = Make(compiler, ZSL_NODE_EMPTY); }
    | '{' '}' { $$ = Make(compiler, ZSL_NODE_EMPTY); }
    | error { $$ = nullptr; }
    ;

expr_or_null
    : exprs { $$ = $1; }
    | %empty { $$ = Make(compiler, ZSL_NODE_EMPTY); }
    ;

mult_variable_declaration
    : type variable_declarationm { $$ = Make(compiler, ZSL_NODE_DECLARATION, {$1, $2}); }
    | EXTERN type variable_declarationm { $$ = Make(compiler, ZSL_NODE_EXTERN_DECLARATION, {$2, $3}); }
    | STATIC type variable_declarationm { $$ = Make(compiler, ZSL_NODE_STATIC_DECLARATION, {$2, $3}); }
    | SHARED type variable_declarationm { $$ = Make(compiler, ZSL_NODE_SHARED_DECLARATION, {$2, $3}); }
    ;

simp_variable_declaration
    : type variable_declarationsi { $$ = Make(compiler, ZSL_NODE_DECLARATION, {$1, $2}); }
    ;

variable_declarationm
    : variable_declaration { $$ = Make(compiler, ZSL_NODE_DECLARATORS, {$1}); }
    | variable_declarationm ',' variable_declaration { $$ = Append($1, $3); }
    ;

variable_declarationsi
    : variable_declaration { $$ = Make(compiler, ZSL_NODE_DECLARATORS, {$1}); }
    ;

variable_declaration
    : declared_variable { $$ = Make(compiler, ZSL_NODE_DECLARATORS, {$1}); }
    | IDENT '(' function_params ')' { $$ = Make(compiler, ZSL_NODE_DECLARATORS, {Variable(compiler, $1), $3}); }
    | IDENT AFFECT_OP math_expr {
        /* An initialisation is the assignment that performs it. */
        ZSLNode *name = Variable(compiler, $1);
        ZSLNode *assignment = Make(compiler, ZSL_NODE_AFFECT_OP, $2, {compiler->CloneTree(name), $3});
        $$ = Make(compiler, ZSL_NODE_DECLARATORS, {name, Make(compiler, ZSL_NODE_AFFECTATION, {assignment})});
    }
    ;

variable_affectation
    : affected_variable AFFECT_OP math_expr {
        $$ = Make(compiler, ZSL_NODE_AFFECTATION, {Make(compiler, ZSL_NODE_AFFECT_OP, $2, {$1, $3})});
    }
    | aff_incr_expr_pre { $$ = Make(compiler, ZSL_NODE_AFFECTATION, {$1}); }
    ;

declared_variable
    : array_static_declared { $$ = $1; }
    | IDENT { $$ = Variable(compiler, $1); }
    ;

affected_variable
    : class_object {
        $1->kind = ZSL_NODE_VARIABLE;
        $$ = $1;
    }
    ;

while_loop
    : WHILE '(' math_expr ')' expr { $$ = Make(compiler, ZSL_NODE_WHILE, {$3, $5}); }
    ;

do_loop
    : DO expr WHILE '(' math_expr ')' ';' { $$ = Make(compiler, ZSL_NODE_DO, {$5, $2}); }
    ;

for_loop
    : FOR '(' for_param1 ';' for_param2 ';' for_param3 ')' expr {
        $$ = Make(compiler, ZSL_NODE_FOR, {$3, $5, $7, $9});
    }
    ;

for_param1
    : %empty { $$ = Make(compiler, ZSL_NODE_EMPTY); }
    | simp_variable_declaration { $$ = $1; }
    | variable_affectation { $$ = $1; }
    ;

for_param2
    : %empty { $$ = Make(compiler, ZSL_NODE_EMPTY); }
    | math_expr { $$ = $1; }
    ;

for_param3
    : %empty { $$ = Make(compiler, ZSL_NODE_EMPTY); }
    | variable_affectation { $$ = $1; }
    ;

if_cond
    : IF '(' math_expr ')' expr { $$ = Make(compiler, ZSL_NODE_IF, {$3, $5}); }
    | IF '(' math_expr ')' expr ELSE expr { $$ = Make(compiler, ZSL_NODE_IF, {$3, $5, $7}); }
    ;

switch_cond
    : SWITCH '(' math_expr ')' '{' '}' { $$ = Make(compiler, ZSL_NODE_SWITCH, {$3}); }
    | SWITCH '(' math_expr ')' '{' case_blocks '}' { $$ = Make(compiler, ZSL_NODE_SWITCH, {$3, $6}); }
    | SWITCH '(' math_expr ')' '{' defaul_block '}' { $$ = Make(compiler, ZSL_NODE_SWITCH, {$3, $6}); }
    | SWITCH '(' math_expr ')' '{' case_blocks defaul_block '}' {
        $$ = Make(compiler, ZSL_NODE_SWITCH, {$3, $6, $7});
    }
    ;

case_blocks
    : case_block { $$ = Make(compiler, ZSL_NODE_CASE_BLOCKS, {$1}); }
    | case_blocks case_block { $$ = Append($1, $2); }
    ;

case_block
    : case_tests expr_or_null { $$ = Make(compiler, ZSL_NODE_CASE_BLOCK, {$1, $2}); }
    ;

defaul_block
    : DEFAULT ':' expr_or_null { $$ = $3; }
    ;

case_tests
    : case_test { $$ = Make(compiler, ZSL_NODE_CASE_TESTS, {$1}); }
    | case_tests case_test { $$ = Append($1, $2); }
    ;

case_test
    : CASE integer ':' { $$ = $2; }
    ;

math_expr
    : bool_expr { $$ = Make(compiler, ZSL_NODE_MATH_EXPR, {$1}); }
    | variable_affectation { $$ = Make(compiler, ZSL_NODE_MATH_EXPR, {$1}); }
    ;

bool_expr
    : comp_expr { $$ = $1; }
    | bool_expr BINARY_BOOL_OP comp_expr { $$ = Make(compiler, ZSL_NODE_BOOL, $2, {$1, $3}); }
    ;

comp_expr
    : add_expr { $$ = $1; }
    | comp_expr COMPARE_OP add_expr { $$ = Make(compiler, ZSL_NODE_COMPARE, $2, {$1, $3}); }
    ;

add_expr
    : mul_expr { $$ = $1; }
    | add_expr ADD_MATH_OP mul_expr { $$ = Make(compiler, ZSL_NODE_ADD, $2, {$1, $3}); }
    ;

mul_expr
    : not_expr { $$ = $1; }
    | mul_expr MUL_MATH_OP not_expr { $$ = Make(compiler, ZSL_NODE_MUL, $2, {$1, $3}); }
    ;

not_expr
    : incr_expr_pre { $$ = $1; }
    | UNARY_BOOL_OP incr_expr_pre { $$ = Make(compiler, ZSL_NODE_NOT, $1, {$2}); }
    ;

incr_expr_pre
    : sign_expr { $$ = $1; }
    | INCR_MATH_OP sign_expr { $$ = Make(compiler, ZSL_NODE_PRE_INCR, $1, {AsPlace($2)}); }
    ;

sign_expr
    : incr_expr { $$ = $1; }
    | ADD_MATH_OP incr_expr { $$ = Make(compiler, ZSL_NODE_SIGN, $1, {$2}); }
    ;

incr_expr
    : operand { $$ = $1; }
    | operand INCR_MATH_OP { $$ = Make(compiler, ZSL_NODE_POST_INCR, $2, {AsPlace($1)}); }
    ;

aff_incr_expr_pre
    : aff_incr_expr { $$ = $1; }
    | INCR_MATH_OP incr_expr { $$ = Make(compiler, ZSL_NODE_PRE_INCR, $1, {AsPlace($2)}); }
    ;

aff_incr_expr
    : operand INCR_MATH_OP { $$ = Make(compiler, ZSL_NODE_POST_INCR, $2, {AsPlace($1)}); }
    ;

operand
    : VCHAR { $$ = Make(compiler, ZSL_NODE_CHAR, $1); }
    | VSTRING { $$ = Make(compiler, ZSL_NODE_STRING, $1); }
    | number { $$ = $1; }
    | class_object { $$ = $1; }
    | '(' math_expr ')' { $$ = $2; }
    ;

number
    : VINT { $$ = Make(compiler, ZSL_NODE_NUMBER, {Make(compiler, ZSL_NODE_INT, $1)}); }
    | VBOOL { $$ = Make(compiler, ZSL_NODE_NUMBER, {Make(compiler, ZSL_NODE_BOOL, $1)}); }
    | VFLOAT { $$ = Make(compiler, ZSL_NODE_NUMBER, {Make(compiler, ZSL_NODE_FLOAT, $1)}); }
    | VDOUBLE { $$ = Make(compiler, ZSL_NODE_NUMBER, {Make(compiler, ZSL_NODE_FLOAT, $1)}); }
    | VHEXA { $$ = Make(compiler, ZSL_NODE_NUMBER, {Make(compiler, ZSL_NODE_HEXA, $1)}); }
    /* The token carries no text of its own: the node keeps the last one read. */
    | NULLL { $$ = Make(compiler, ZSL_NODE_NUMBER, {Make(compiler, ZSL_NODE_EMPTY, $1)}); }
    ;

integer
    : VCHAR { $$ = Make(compiler, ZSL_NODE_CHAR, $1); }
    | VBOOL { $$ = Make(compiler, ZSL_NODE_BOOL, $1); }
    | VINT { $$ = Make(compiler, ZSL_NODE_INT, $1); }
    | ADD_MATH_OP VINT { $$ = compiler->MakeNode(ZSL_NODE_INT, (std::string($1->CStr()) + $2->CStr()).c_str()); }
    | VHEXA { $$ = Make(compiler, ZSL_NODE_HEXA, $1); }
    | IDENT { $$ = Ident(compiler, $1); }
    ;

type
    : IDENT { $$ = Make(compiler, ZSL_NODE_TYPE, {Ident(compiler, $1)}); }
    ;

array_static_declared
    : IDENT array_dims { $$ = Make(compiler, ZSL_NODE_ARRAY_DECLARED, $1, {$2}); }
    ;

array_index
    : class_object_left_braket array_dims { $$ = Make(compiler, ZSL_NODE_INDEX, compiler->Intern("[]"), {$1, $2}); }
    ;

array_dims
    : array_dim { $$ = Make(compiler, ZSL_NODE_ARRAY_DIMS, {$1}); }
    | array_dims array_dim { $$ = Append($1, $2); }
    ;

array_dim
    : '[' math_expr ']' { $$ = $2; }
    ;

class_object_left_braket
    : IDENT { $$ = Make(compiler, ZSL_NODE_OBJECT, {Ident(compiler, $1)}); }
    | function_call { $$ = Make(compiler, ZSL_NODE_OBJECT, {$1}); }
    | class_members { $$ = Make(compiler, ZSL_NODE_OBJECT, {$1}); }
    ;

class_object
    : class_object_left_braket { $$ = $1; }
    | array_index { $$ = Make(compiler, ZSL_NODE_OBJECT, {$1}); }
    ;

class_members
    : class_object '.' IDENT { $$ = Make(compiler, ZSL_NODE_MEMBER, {MemberBase($1), Ident(compiler, $3)}); }
    | class_object '.' function_call { $$ = Make(compiler, ZSL_NODE_METHOD_CALL, {MemberBase($1), $3}); }
    ;

function_call
    : IDENT '(' function_params ')' { $$ = Make(compiler, ZSL_NODE_CALL, {Ident(compiler, $1), $3}); }
    ;

function_params
    : %empty { $$ = Make(compiler, ZSL_NODE_PARAMS); }
    | math_expr { $$ = Make(compiler, ZSL_NODE_PARAMS, {$1}); }
    | function_params ',' math_expr { $$ = Append($1, $3); }
    ;

%%

namespace {

void AppendText(char *ioText, size_t iSize, const char *iMore) {
    strncat(ioText, iMore, iSize - strlen(ioText) - 1);
}

// The acceptable tokens are listed as parsers of the language always listed
// them: the error token counts among them, and from five on none is named.
// The text needs no memory of its own, so it is always there.
void SyntaxErrorText(int iState, char *oText, size_t iSize) {
    snprintf(oText, iSize, "parse error");
    const int base = yypact[iState];
    if (yypact_value_is_default(base))
        return;
    const int first = base < 0 ? -base : 0;
    const int end = YYLAST - base + 1 < YYNTOKENS ? YYLAST - base + 1 : YYNTOKENS;
    int count = 0;
    for (int token = first; token < end; ++token)
        count += yycheck[token + base] == token;
    if (count >= 5)
        return;
    count = 0;
    for (int token = first; token < end; ++token) {
        if (yycheck[token + base] != token)
            continue;
        AppendText(oText, iSize, count++ == 0 ? ", expecting `" : " or `");
        AppendText(oText, iSize, token == YYSYMBOL_YYEOF ? "$" : yysymbol_name(static_cast<yysymbol_kind_t>(token)));
        AppendText(oText, iSize, "'");
    }
}

} // namespace

static int yyreport_syntax_error(const yypcontext_t *iContext, ZSLCompiler *compiler, ZSLScanner *) {
    char text[160];
    SyntaxErrorText(*iContext->yyssp, text, sizeof(text));
    compiler->ReportError(compiler->GetLine(), "%s", text);
    return 0;
}

void ZSLCompiler::ParseSource() {
    zslparse(this, &m_Scanner);
}
