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

// The operators of a decided condition.
enum class Op : unsigned char {
    none,
    logicalOr,
    logicalAnd,
    equal,
    notEqual,
    less,
    greater,
    lessEqual,
    greaterEqual,
    plus,
    minus,
    logicalNot,
    open,
    close,
};

// How tightly a binary operator binds; 0 for any other.
int precedence(Op op) {
    switch (op) {
    case Op::logicalOr: return 1;
    case Op::logicalAnd: return 2;
    case Op::equal:
    case Op::notEqual: return 3;
    case Op::less:
    case Op::greater:
    case Op::lessEqual:
    case Op::greaterEqual: return 4;
    case Op::plus:
    case Op::minus: return 5;
    default: return 0;
    }
}

// The operator at p (before end) and its length; Op::none for anything else.
Op readOperator(const char* p, const char* end, size_t& length) {
    const char next = p + 1 < end ? p[1] : '\0';
    length = 2;
    switch (*p) {
    case '&': return next == '&' ? Op::logicalAnd : Op::none;
    case '|': return next == '|' ? Op::logicalOr : Op::none;
    case '=': return next == '=' ? Op::equal : Op::none;
    case '!': return next == '=' ? Op::notEqual : (length = 1, Op::logicalNot);
    case '<': return next == '=' ? Op::lessEqual : (length = 1, Op::less);
    case '>': return next == '=' ? Op::greaterEqual : (length = 1, Op::greater);
    default: break;
    }
    length = 1;
    switch (*p) {
    case '+': return Op::plus;
    case '-': return Op::minus;
    case '(': return Op::open;
    case ')': return Op::close;
    default: return Op::none;
    }
}

enum class TokenKind { number, name, op, end };

struct Token {
    TokenKind kind;
    Op op;
    const char* text;
    size_t length;
    long long value;  // number
};

const size_t kMostTokens = 128;  // a longer condition is left undecided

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
        token = Token{TokenKind::op, Op::none, p, 0, 0};
        if (isDigit(*p)) {
            while (p < end && (isIdentifierCharacter(*p) || *p == '.')) ++p;
            bool hasSuffix = false;
            token.kind = TokenKind::number;
            token.length = static_cast<size_t>(p - token.text);
            if (!readIntegerConstant(token.text, token.length, token.value, hasSuffix) || hasSuffix)
                return false;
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
    tokens[count] = Token{TokenKind::end, Op::none, end, 0, 0};
    return true;
}

// ---- Evaluation ----

// A value, or none when it is not decided.
struct Value {
    bool decided;
    long long number;
};

const Value kUndecided = {false, 0};

Value decided(long long number) { return Value{true, number}; }

struct Parser {
    const Token* tokens;
    size_t next;
    NameLookup lookup;
    void* context;
    bool malformed;  // the compiler would refuse it: not decided either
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

Value parseBinary(Parser& parser, int lowest);

Value definedValue(const NameFacts& facts) {
    switch (facts.knowledge) {
    case NameKnowledge::constant:
    case NameKnowledge::definedOther: return decided(1);
    case NameKnowledge::undefined: return decided(0);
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
        return decided(token.value);
    }
    if (token.kind == TokenKind::name) {
        ++parser.next;
        if (token.length == 7 && std::memcmp(token.text, "defined", 7) == 0)
            return parseDefined(parser);
        // A name that is no macro reads as 0: surely so once the header has
        // forgotten it, whatever the build defined before.
        const NameFacts facts = parser.lookup(parser.context, token.text, token.length);
        if (facts.knowledge == NameKnowledge::undefined) return decided(0);
        return facts.knowledge == NameKnowledge::constant ? decided(facts.value) : kUndecided;
    }
    if (takeOp(parser, Op::open)) {
        const Value inner = parseBinary(parser, 1);
        if (!takeOp(parser, Op::close)) parser.malformed = true;
        return inner;
    }
    parser.malformed = true;
    return kUndecided;
}

Value parseUnary(Parser& parser) {
    if (takeOp(parser, Op::logicalNot)) {
        const Value operand = parseUnary(parser);
        return operand.decided ? decided(operand.number == 0) : kUndecided;
    }
    if (takeOp(parser, Op::minus)) {
        const Value operand = parseUnary(parser);
        if (!operand.decided || operand.number == LLONG_MIN) return kUndecided;
        return decided(-operand.number);
    }
    if (takeOp(parser, Op::plus)) return parseUnary(parser);
    return parsePrimary(parser);
}

// Combines two values with a binary operator; overflow leaves it undecided.
Value apply(Op op, Value left, Value right) {
    if (!left.decided || !right.decided) return kUndecided;
    const long long a = left.number;
    const long long b = right.number;
    switch (op) {
    case Op::plus:
        if ((b > 0 && a > LLONG_MAX - b) || (b < 0 && a < LLONG_MIN - b)) return kUndecided;
        return decided(a + b);
    case Op::minus:
        if ((b < 0 && a > LLONG_MAX + b) || (b > 0 && a < LLONG_MIN + b)) return kUndecided;
        return decided(a - b);
    case Op::less: return decided(a < b);
    case Op::greater: return decided(a > b);
    case Op::lessEqual: return decided(a <= b);
    case Op::greaterEqual: return decided(a >= b);
    case Op::equal: return decided(a == b);
    case Op::notEqual: return decided(a != b);
    case Op::logicalAnd: return decided(a != 0 && b != 0);
    case Op::logicalOr: return decided(a != 0 || b != 0);
    default: return kUndecided;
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

}  // namespace

bool readIntegerConstant(const char* text, size_t length, long long& value, bool& hasSuffix) {
    if (length == 0 || !isDigit(text[0])) return false;
    // Most constants are short decimal numbers.
    if (text[0] != '0' && length <= 18) {
        long long number = 0;
        size_t p = 0;
        for (; p < length && isDigit(text[p]); ++p) number = number * 10 + (text[p] - '0');
        if (p == length) {
            hasSuffix = false;
            value = number;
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
    if (number > static_cast<unsigned long long>(LLONG_MAX)) return false;
    value = static_cast<long long>(number);
    return true;
}

ConditionValue evaluateCondition(const char* text, size_t length, NameLookup lookup,
                                 void* context) {
    Token tokens[kMostTokens];
    size_t count = 0;
    if (!tokenize(text, length, tokens, count) || count == 0) return ConditionValue::undecided;
    Parser parser{tokens, 0, lookup, context, false};
    const Value value = parseBinary(parser, 1);
    if (parser.malformed || parser.next != count || !value.decided)
        return ConditionValue::undecided;
    return value.number != 0 ? ConditionValue::isTrue : ConditionValue::isFalse;
}
