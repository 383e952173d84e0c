#include "defines/condition.h"

#include <climits>
#include <cstring>
#include <initializer_list>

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

enum class TokenKind { number, name, op, end };

struct Token {
    TokenKind kind;
    const char* text;
    size_t length;
    long long value;  // number
};

const size_t kMostTokens = 128;  // a longer condition is left undecided

// The operators of a decided condition, the longest first.
const char* const kOperators[] = {"&&", "||", "==", "!=", "<=", ">=", "!", "<", ">", "+",
                                  "-",  "(",  ")"};

// Cuts text into tokens: false when it holds anything that no decided
// condition holds.
bool tokenize(const char* text, size_t length, Token* tokens, size_t& count) {
    const char* p = text;
    const char* const end = text + length;
    count = 0;
    while (p < end) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        if (count + 1 >= kMostTokens) return false;
        Token& token = tokens[count++];
        token.text = p;
        if (isDigit(*p)) {
            while (p < end && (isIdentifierCharacter(*p) || *p == '.')) ++p;
            bool hasSuffix = false;
            token.kind = TokenKind::number;
            token.length = static_cast<size_t>(p - token.text);
            if (!readIntegerConstant(token.text, token.length, token.value, hasSuffix) ||
                hasSuffix)
                return false;
            continue;
        }
        if (isIdentifierStart(*p)) {
            while (p < end && isIdentifierCharacter(*p)) ++p;
            token.kind = TokenKind::name;
            token.length = static_cast<size_t>(p - token.text);
            continue;
        }
        token.kind = TokenKind::op;
        token.length = 0;
        for (const char* op : kOperators) {
            const size_t opLength = std::strlen(op);
            if (static_cast<size_t>(end - p) >= opLength && std::memcmp(p, op, opLength) == 0) {
                token.length = opLength;
                break;
            }
        }
        if (token.length == 0) return false;
        p += token.length;
    }
    tokens[count] = Token{TokenKind::end, end, 0, 0};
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

bool isOp(const Token& token, const char* op) {
    return token.kind == TokenKind::op && token.length == std::strlen(op) &&
           std::memcmp(token.text, op, token.length) == 0;
}

bool takeOp(Parser& parser, const char* op) {
    if (!isOp(parser.tokens[parser.next], op)) return false;
    ++parser.next;
    return true;
}

Value parseOr(Parser& parser);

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
    const bool parenthesised = takeOp(parser, "(");
    const Token& name = parser.tokens[parser.next];
    if (name.kind != TokenKind::name || (parenthesised && !isOp(parser.tokens[parser.next + 1], ")"))) {
        parser.malformed = true;
        return kUndecided;
    }
    parser.next += parenthesised ? 2 : 1;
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
        const NameFacts facts = parser.lookup(parser.context, token.text, token.length);
        return facts.knowledge == NameKnowledge::constant ? decided(facts.value) : kUndecided;
    }
    if (takeOp(parser, "(")) {
        const Value inner = parseOr(parser);
        if (!takeOp(parser, ")")) parser.malformed = true;
        return inner;
    }
    parser.malformed = true;
    return kUndecided;
}

Value parseUnary(Parser& parser) {
    if (takeOp(parser, "!")) {
        const Value operand = parseUnary(parser);
        return operand.decided ? decided(operand.number == 0) : kUndecided;
    }
    if (takeOp(parser, "-")) {
        const Value operand = parseUnary(parser);
        if (!operand.decided || operand.number == LLONG_MIN) return kUndecided;
        return decided(-operand.number);
    }
    if (takeOp(parser, "+")) return parseUnary(parser);
    return parsePrimary(parser);
}

// Combines two values with a binary operator; overflow leaves it undecided.
Value apply(const char* op, Value left, Value right) {
    if (!left.decided || !right.decided) return kUndecided;
    const long long a = left.number;
    const long long b = right.number;
    if (std::strcmp(op, "+") == 0) {
        if ((b > 0 && a > LLONG_MAX - b) || (b < 0 && a < LLONG_MIN - b)) return kUndecided;
        return decided(a + b);
    }
    if (std::strcmp(op, "-") == 0) {
        if ((b < 0 && a > LLONG_MAX + b) || (b > 0 && a < LLONG_MIN + b)) return kUndecided;
        return decided(a - b);
    }
    if (std::strcmp(op, "<") == 0) return decided(a < b);
    if (std::strcmp(op, ">") == 0) return decided(a > b);
    if (std::strcmp(op, "<=") == 0) return decided(a <= b);
    if (std::strcmp(op, ">=") == 0) return decided(a >= b);
    if (std::strcmp(op, "==") == 0) return decided(a == b);
    if (std::strcmp(op, "!=") == 0) return decided(a != b);
    if (std::strcmp(op, "&&") == 0) return decided(a != 0 && b != 0);
    return decided(a != 0 || b != 0);  // ||
}

// One level of left-associative binary operators.
template <typename Operand>
Value parseLevel(Parser& parser, std::initializer_list<const char*> ops, Operand operand) {
    Value value = operand(parser);
    for (;;) {
        const char* taken = nullptr;
        for (const char* op : ops)
            if (takeOp(parser, op)) {
                taken = op;
                break;
            }
        if (taken == nullptr) return value;
        value = apply(taken, value, operand(parser));
    }
}

Value parseAdditive(Parser& parser) { return parseLevel(parser, {"+", "-"}, parseUnary); }
Value parseRelational(Parser& parser) {
    return parseLevel(parser, {"<=", ">=", "<", ">"}, parseAdditive);
}
Value parseEquality(Parser& parser) { return parseLevel(parser, {"==", "!="}, parseRelational); }
Value parseAnd(Parser& parser) { return parseLevel(parser, {"&&"}, parseEquality); }
Value parseOr(Parser& parser) { return parseLevel(parser, {"||"}, parseAnd); }

}  // namespace

bool readIntegerConstant(const char* text, size_t length, long long& value, bool& hasSuffix) {
    if (length == 0 || !isDigit(text[0])) return false;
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
        if (number > (ULLONG_MAX - static_cast<unsigned>(digitValue(text[p]))) / base)
            return false;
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
    const Value value = parseOr(parser);
    if (parser.malformed || parser.next != count || !value.decided)
        return ConditionValue::undecided;
    return value.number != 0 ? ConditionValue::isTrue : ConditionValue::isFalse;
}
