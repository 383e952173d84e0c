#include "defines/condition.h"

#include "defines/identifier.h"

#include <climits>
#include <cstring>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}
bool isIdentifierCharacter(char c) { return isIdentifierStart(c) || isDigit(c); }

int digitValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// Whether the text is a suffix of an integer constant: u and l or ll, in
// either order and either case (not lL).
bool isIntegerSuffix(const char* text, size_t length) {
    char lowered[4] = {};
    if (length > 3) return false;
    for (size_t i = 0; i < length; ++i) lowered[i] = static_cast<char>(text[i] | 0x20);
    static const char* const kSuffixes[] = {"u", "l", "ul", "lu", "ll", "ull", "llu"};
    for (const char* suffix : kSuffixes) {
        if (std::strlen(suffix) != length || std::memcmp(lowered, suffix, length) != 0) continue;
        // ll must be written as one case: lL and Ll are no suffix.
        const char* const ll = std::strstr(lowered, "ll");
        return ll == nullptr || text[ll - lowered] == text[ll - lowered + 1];
    }
    return false;
}

// ---- Tokens ----

// The operators of a condition.
enum class Op : unsigned char {
    none,
    question,
    colon,
    logicalOr,
    logicalAnd,
    bitOr,
    bitXor,
    bitAnd,
    equal,
    notEqual,
    less,
    greater,
    lessEqual,
    greaterEqual,
    shiftLeft,
    shiftRight,
    plus,
    minus,
    times,
    divide,
    modulo,
    logicalNot,
    bitNot,
    open,
    close,
};

// How tightly a binary operator binds, as in C; 0 for any other.
int precedence(Op op) {
    switch (op) {
    case Op::logicalOr: return 1;
    case Op::logicalAnd: return 2;
    case Op::bitOr: return 3;
    case Op::bitXor: return 4;
    case Op::bitAnd: return 5;
    case Op::equal:
    case Op::notEqual: return 6;
    case Op::less:
    case Op::greater:
    case Op::lessEqual:
    case Op::greaterEqual: return 7;
    case Op::shiftLeft:
    case Op::shiftRight: return 8;
    case Op::plus:
    case Op::minus: return 9;
    case Op::times:
    case Op::divide:
    case Op::modulo: return 10;
    default: return 0;
    }
}

// The operator at p (before end) and its length; Op::none for anything else.
Op readOperator(const char* p, const char* end, size_t& length) {
    const char next = p + 1 < end ? p[1] : '\0';
    length = 2;
    switch (*p) {
    case '&': return next == '&' ? Op::logicalAnd : (length = 1, Op::bitAnd);
    case '|': return next == '|' ? Op::logicalOr : (length = 1, Op::bitOr);
    case '=': return next == '=' ? Op::equal : Op::none;
    case '!': return next == '=' ? Op::notEqual : (length = 1, Op::logicalNot);
    case '<':
        if (next == '<') return Op::shiftLeft;
        return next == '=' ? Op::lessEqual : (length = 1, Op::less);
    case '>':
        if (next == '>') return Op::shiftRight;
        return next == '=' ? Op::greaterEqual : (length = 1, Op::greater);
    default: break;
    }
    length = 1;
    switch (*p) {
    case '?': return Op::question;
    case ':': return Op::colon;
    case '^': return Op::bitXor;
    case '~': return Op::bitNot;
    // ++, -- and -> are tokens of their own, which no condition may hold.
    case '+': return next == '+' ? Op::none : Op::plus;
    case '-': return next == '-' || next == '>' ? Op::none : Op::minus;
    case '*': return Op::times;
    case '/': return Op::divide;
    case '%': return Op::modulo;
    case '(': return Op::open;
    case ')': return Op::close;
    default: return Op::none;
    }
}

enum class TokenKind { number, name, op, end };

// A value of the preprocessor's arithmetic: intmax_t or uintmax_t, here 64
// bits, as in GCC and Clang.
struct Value {
    bool decided;
    bool isUnsigned;
    unsigned long long bits;
};

const Value kUndecided = {false, false, 0};

Value signedValue(long long number) {
    return Value{true, false, static_cast<unsigned long long>(number)};
}

long long asSigned(const Value& value) { return static_cast<long long>(value.bits); }

struct Token {
    TokenKind kind;
    Op op;
    const char* text;
    size_t length;
    Value value;  // number
};

const size_t kMostTokens = 128;  // a longer condition is left undecided

// What the simple escape \c stands for; 0 for none.
char simpleEscape(char c) {
    switch (c) {
    case 'n': return '\n';
    case 't': return '\t';
    case 'r': return '\r';
    case 'a': return '\a';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'v': return '\v';
    case '\\':
    case '\'':
    case '"':
    case '?': return c;
    default: return '\0';
    }
}

// The value of the character constant of length characters at text ('a',
// '\n', '\x41'): undecided unless it is one character below 128, whose
// value as an int is the same whether char is signed or not.
Value characterConstant(const char* text, size_t length) {
    if (length < 3 || text[0] != '\'' || text[length - 1] != '\'') return kUndecided;
    const char* p = text + 1;
    const char* const end = text + length - 1;
    unsigned long long code = 0;
    if (*p != '\\') {
        code = static_cast<unsigned char>(*p++);
    } else if (++p < end) {
        if (*p == 'x') {
            const char* const digits = ++p;
            for (; p < end && digitValue(*p) < 16; ++p)
                code = code * 16 + static_cast<unsigned>(digitValue(*p));
            if (p == digits) return kUndecided;  // \x without a digit: an error
        } else if (*p >= '0' && *p <= '7') {
            for (int digits = 0; digits < 3 && p < end && *p >= '0' && *p <= '7'; ++digits, ++p)
                code = code * 8 + static_cast<unsigned>(*p - '0');
        } else {
            code = static_cast<unsigned char>(simpleEscape(*p++));
            if (code == 0) return kUndecided;
        }
    }
    if (p != end || code >= 0x80) return kUndecided;
    return signedValue(static_cast<long long>(code));
}

// Cuts text into tokens: false when it holds anything that no decided
// condition holds.
bool tokenize(const char* text, size_t length, Token* tokens, size_t& count) {
    const char* p = text;
    const char* const end = text + length;
    count = 0;
    while (p < end) {
        if (*p == ' ' || *p == '\t' || *p == '\f' || *p == '\v') {
            ++p;
            continue;
        }
        if (count + 1 >= kMostTokens) return false;
        Token& token = tokens[count++];
        token = Token{TokenKind::op, Op::none, p, 0, kUndecided};
        if (isDigit(*p)) {
            while (p < end && (isIdentifierCharacter(*p) || *p == '.')) ++p;
            bool hasSuffix = false;
            token.kind = TokenKind::number;
            token.length = static_cast<size_t>(p - token.text);
            token.value = Value{true, false, 0};
            if (!readIntegerBits(token.text, token.length, token.value.bits, hasSuffix)) return false;
            token.value.isUnsigned = hasSuffix && integerSuffixIsUnsigned(token.text, token.length);
            // Too large for a signed value: unsigned when written in octal or
            // hex; a decimal one the compilers warn about is left to them.
            if (token.value.bits > static_cast<unsigned long long>(LLONG_MAX) &&
                !token.value.isUnsigned) {
                if (token.text[0] != '0') return false;
                token.value.isUnsigned = true;
            }
        } else if (*p == '\'') {
            const char* close = p + 1;
            while (close < end && *close != '\'') close += *close == '\\' ? 2 : 1;
            if (close >= end) return false;
            token.kind = TokenKind::number;
            token.length = static_cast<size_t>(close + 1 - p);
            token.value = characterConstant(p, token.length);
            if (!token.value.decided) return false;
            p = close + 1;
        } else if (const size_t name = identifierLength(p, static_cast<size_t>(end - p))) {
            p += name;
            token.kind = TokenKind::name;
            token.length = name;
        } else {
            token.op = readOperator(p, end, token.length);
            if (token.op == Op::none) return false;
            p += token.length;
        }
    }
    tokens[count] = Token{TokenKind::end, Op::none, end, 0, kUndecided};
    return true;
}

// ---- Evaluation ----

struct Parser {
    const Token* tokens;
    size_t next;
    NameLookup lookup;
    void* context;
    bool malformed;  // the compiler would refuse it: not decided either
    // A name stands in it whose replacement is not known to be one number:
    // that text goes into the condition as it is, and with an operator in
    // it (0 ? 0 : 0) it changes how the whole condition is read, so no
    // part of it is decided, not even by a side of && or || alone.
    bool replacedUnknown;
};

Op peekOp(const Parser& parser) {
    const Token& token = parser.tokens[parser.next];
    return token.kind == TokenKind::op ? token.op : Op::none;
}

bool takeOp(Parser& parser, Op op) {
    if (peekOp(parser) != op) return false;
    ++parser.next;
    return true;
}

Value parseConditional(Parser& parser);

Value truthValue(bool truth) { return signedValue(truth ? 1 : 0); }

Value definedValue(const NameFacts& facts) {
    switch (facts.knowledge) {
    case NameKnowledge::constant:
    case NameKnowledge::definedOther: return truthValue(true);
    case NameKnowledge::undefined: return truthValue(false);
    case NameKnowledge::unknown:
    case NameKnowledge::undecided: break;
    }
    return kUndecided;
}

// defined NAME, defined ( NAME ), after "defined".
Value parseDefined(Parser& parser) {
    const bool parenthesised = takeOp(parser, Op::open);
    const Token& name = parser.tokens[parser.next];
    if (name.kind != TokenKind::name) {
        parser.malformed = true;
        return kUndecided;
    }
    ++parser.next;
    if (parenthesised && !takeOp(parser, Op::close)) {
        parser.malformed = true;
        return kUndecided;
    }
    return definedValue(parser.lookup(parser.context, name.text, name.length));
}

Value parsePrimary(Parser& parser) {
    const Token& token = parser.tokens[parser.next];
    if (token.kind == TokenKind::number) {
        ++parser.next;
        return token.value;
    }
    if (token.kind == TokenKind::name) {
        ++parser.next;
        if (token.length == 7 && std::memcmp(token.text, "defined", 7) == 0)
            return parseDefined(parser);
        // A name that is no macro reads as 0: surely so once the header has
        // forgotten it, whatever the build defined before.
        const NameFacts facts = parser.lookup(parser.context, token.text, token.length);
        if (facts.knowledge == NameKnowledge::undefined) return signedValue(0);
        if (facts.knowledge != NameKnowledge::constant) {
            parser.replacedUnknown = true;
            return kUndecided;
        }
        Value value = signedValue(facts.value);
        value.isUnsigned = facts.isUnsigned;
        return value;
    }
    if (takeOp(parser, Op::open)) {
        const Value inner = parseConditional(parser);
        if (!takeOp(parser, Op::close)) parser.malformed = true;
        return inner;
    }
    parser.malformed = true;
    return kUndecided;
}

Value parseUnary(Parser& parser) {
    const Op op = peekOp(parser);
    if (op != Op::logicalNot && op != Op::bitNot && op != Op::minus && op != Op::plus)
        return parsePrimary(parser);
    ++parser.next;
    Value operand = parseUnary(parser);
    if (!operand.decided) return kUndecided;
    switch (op) {
    case Op::logicalNot: return truthValue(operand.bits == 0);
    case Op::bitNot: operand.bits = ~operand.bits; return operand;
    case Op::minus:
        if (!operand.isUnsigned && asSigned(operand) == LLONG_MIN) return kUndecided;
        operand.bits = 0ULL - operand.bits;
        return operand;
    default: return operand;
    }
}

// Whether the signed result of a op b (+ - *) does not fit.
bool signedOverflows(Op op, long long a, long long b) {
    switch (op) {
    case Op::plus: return (b > 0 && a > LLONG_MAX - b) || (b < 0 && a < LLONG_MIN - b);
    case Op::minus: return (b < 0 && a > LLONG_MAX + b) || (b > 0 && a < LLONG_MIN + b);
    default: break;
    }
    if (a > 0) return b > 0 ? a > LLONG_MAX / b : b < LLONG_MIN / a;
    if (b > 0) return a < LLONG_MIN / b;
    return a != 0 && b < LLONG_MAX / a;
}

// An arithmetic or bitwise operator on two decided values, converted as C
// converts them: unsigned when either is.
Value arithmetic(Op op, Value left, Value right) {
    const bool isUnsigned = left.isUnsigned || right.isUnsigned;
    const unsigned long long a = left.bits;
    const unsigned long long b = right.bits;
    const long long sa = asSigned(left);
    const long long sb = asSigned(right);
    Value result{true, isUnsigned, 0};
    switch (op) {
    case Op::plus:
    case Op::minus:
    case Op::times:
        if (!isUnsigned && signedOverflows(op, sa, sb)) return kUndecided;
        result.bits = op == Op::plus ? a + b : op == Op::minus ? a - b : a * b;
        return result;
    case Op::divide:
    case Op::modulo:
        if (b == 0 || (!isUnsigned && sa == LLONG_MIN && sb == -1)) return kUndecided;
        if (isUnsigned)
            result.bits = op == Op::divide ? a / b : a % b;
        else
            result.bits = static_cast<unsigned long long>(op == Op::divide ? sa / sb : sa % sb);
        return result;
    case Op::bitAnd: result.bits = a & b; return result;
    case Op::bitXor: result.bits = a ^ b; return result;
    case Op::bitOr: result.bits = a | b; return result;
    default: return kUndecided;
    }
}

// << and >>: the type of the left operand; a shift by a negative count or by
// the width or more, or one that overflows a signed value, is left to the
// compiler.
Value shift(Op op, Value left, Value right) {
    const bool countNegative = !right.isUnsigned && asSigned(right) < 0;
    if (countNegative || right.bits >= 64) return kUndecided;
    const unsigned count = static_cast<unsigned>(right.bits);
    Value result = left;
    if (op == Op::shiftRight) {
        result.bits = left.isUnsigned ? left.bits >> count
                                      : static_cast<unsigned long long>(asSigned(left) >> count);
        return result;
    }
    if (!left.isUnsigned && (asSigned(left) < 0 || (count > 0 && left.bits >> (63 - count) != 0)))
        return kUndecided;
    result.bits = left.bits << count;
    return result;
}

Value compare(Op op, Value left, Value right) {
    const bool isUnsigned = left.isUnsigned || right.isUnsigned;
    const auto less = [&](const Value& a, const Value& b) {
        return isUnsigned ? a.bits < b.bits : asSigned(a) < asSigned(b);
    };
    switch (op) {
    case Op::equal: return truthValue(left.bits == right.bits);
    case Op::notEqual: return truthValue(left.bits != right.bits);
    case Op::less: return truthValue(less(left, right));
    case Op::greater: return truthValue(less(right, left));
    case Op::lessEqual: return truthValue(!less(right, left));
    default: return truthValue(!less(left, right));
    }
}

// Combines two values with a binary operator. && and || decide with one
// side alone where that side decides (0 && 1 / 0, 1 || defined X), as the
// compiler does not evaluate the other; a name on the other side leaves the
// whole condition undecided all the same (see Parser).
Value apply(Op op, Value left, Value right) {
    if (op == Op::logicalAnd || op == Op::logicalOr) {
        const bool decisive = op == Op::logicalOr;  // the side's truth that decides alone
        if ((left.decided && (left.bits != 0) == decisive) ||
            (right.decided && (right.bits != 0) == decisive))
            return truthValue(decisive);
        if (!left.decided || !right.decided) return kUndecided;
        return truthValue(!decisive);
    }
    if (!left.decided || !right.decided) return kUndecided;
    switch (op) {
    case Op::equal:
    case Op::notEqual:
    case Op::less:
    case Op::greater:
    case Op::lessEqual:
    case Op::greaterEqual: return compare(op, left, right);
    case Op::shiftLeft:
    case Op::shiftRight: return shift(op, left, right);
    default: return arithmetic(op, left, right);
    }
}

// The binary operators that bind at least as tightly as lowest, each level
// from the left.
Value parseBinary(Parser& parser, int lowest) {
    Value value = parseUnary(parser);
    for (;;) {
        const Op op = peekOp(parser);
        const int binds = precedence(op);
        if (binds == 0 || binds < lowest) return value;
        ++parser.next;
        value = apply(op, value, parseBinary(parser, binds + 1));
    }
}

// c ? a : b, from the right; the result is unsigned when either branch is.
Value parseConditional(Parser& parser) {
    const Value condition = parseBinary(parser, 1);
    if (!takeOp(parser, Op::question)) return condition;
    const Value taken = parseConditional(parser);
    if (!takeOp(parser, Op::colon)) {
        parser.malformed = true;
        return kUndecided;
    }
    const Value other = parseConditional(parser);
    // The type of the result is that of both branches together: not known
    // while either is not.
    if (!condition.decided || !taken.decided || !other.decided) return kUndecided;
    Value result = condition.bits != 0 ? taken : other;
    result.isUnsigned = taken.isUnsigned || other.isUnsigned;
    return result;
}

}  // namespace

bool readIntegerConstant(const char* text, size_t length, long long& value, bool& hasSuffix) {
    unsigned long long bits = 0;
    if (!readIntegerBits(text, length, bits, hasSuffix) || bits > static_cast<unsigned long long>(LLONG_MAX))
        return false;
    value = static_cast<long long>(bits);
    return true;
}

bool readIntegerBits(const char* text, size_t length, unsigned long long& value, bool& hasSuffix) {
    if (length == 0 || !isDigit(text[0])) return false;
    // Most constants are short decimal numbers.
    if (text[0] != '0' && length <= 18) {
        long long number = 0;
        size_t p = 0;
        for (; p < length && isDigit(text[p]); ++p) number = number * 10 + (text[p] - '0');
        if (p == length) {
            hasSuffix = false;
            value = static_cast<unsigned long long>(number);
            return true;
        }
    }
    int base = 10;
    size_t digitsStart = 0;
    if (text[0] == '0' && length > 1 && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        digitsStart = 2;
    } else if (text[0] == '0') {
        base = 8;
    }
    size_t p = digitsStart;
    unsigned long long number = 0;
    for (; p < length && digitValue(text[p]) < base; ++p) {
        if (number > (ULLONG_MAX - static_cast<unsigned>(digitValue(text[p]))) / base) return false;
        number = number * static_cast<unsigned>(base) + static_cast<unsigned>(digitValue(text[p]));
    }
    if (p == digitsStart && base == 16) return false;  // 0x alone
    hasSuffix = p < length;
    if (hasSuffix && !isIntegerSuffix(text + p, length - p)) return false;
    value = number;
    return true;
}

ConditionValue evaluateCondition(const char* text, size_t length, NameLookup lookup,
                                 void* context) {
    Token tokens[kMostTokens];
    size_t count = 0;
    if (!tokenize(text, length, tokens, count) || count == 0) return ConditionValue::undecided;
    Parser parser{tokens, 0, lookup, context, false, false};
    const Value value = parseConditional(parser);
    if (parser.malformed || parser.replacedUnknown || parser.next != count || !value.decided)
        return ConditionValue::undecided;
    return value.bits != 0 ? ConditionValue::isTrue : ConditionValue::isFalse;
}

namespace {

// Whether the tokens (count of them, no names among them) are one operand
// wherever they stand in an expression: unary operators before an integer
// or character constant, or before a parenthesis that closes at the end.
// 1 + 2 is not: X * 3 with X defined as 1 + 2 is 7, not 9.
bool isOneOperand(const Token* tokens, size_t count) {
    size_t at = 0;
    while (at < count && tokens[at].kind == TokenKind::op &&
           (tokens[at].op == Op::plus || tokens[at].op == Op::minus ||
            tokens[at].op == Op::bitNot || tokens[at].op == Op::logicalNot))
        ++at;
    if (at + 1 == count) return tokens[at].kind == TokenKind::number;
    if (at == count || tokens[at].op != Op::open) return false;
    size_t depth = 0;
    for (; at < count; ++at) {
        if (tokens[at].kind != TokenKind::op) continue;
        if (tokens[at].op == Op::open) ++depth;
        if (tokens[at].op == Op::close && --depth == 0) return at + 1 == count;
    }
    return false;
}

NameFacts noName(void*, const char*, size_t) { return NameFacts{NameKnowledge::unknown, 0}; }

}  // namespace

bool readMacroConstant(const char* text, size_t length, NameFacts& facts) {
    Token tokens[kMostTokens];
    size_t count = 0;
    if (!tokenize(text, length, tokens, count) || !isOneOperand(tokens, count)) return false;
    for (size_t at = 0; at < count; ++at)
        if (tokens[at].kind == TokenKind::name) return false;  // read where the macro is used
    Parser parser{tokens, 0, noName, nullptr, false, false};
    const Value value = parseConditional(parser);
    if (parser.malformed || parser.next != count || !value.decided) return false;
    facts = NameFacts{NameKnowledge::constant, asSigned(value), value.isUnsigned};
    return true;
}

bool integerSuffixIsUnsigned(const char* text, size_t length) {
    for (size_t at = length; at > 0 && !isDigit(text[at - 1]) && text[at - 1] != 'x' &&
                             text[at - 1] != 'X';
         --at)
        if (text[at - 1] == 'u' || text[at - 1] == 'U') return true;
    return false;
}
