#!/usr/bin/env python3
"""Plants deliberate faults in the code of --check, one at a time, and tells
which test catches each: a measure of how well the tests pin its rules.

Each fault is a small edit that a developer could make by mistake (a
comparison off by one, a flag not reset, a condition inverted, a call left
out, the wrong one of two similar functions). For each one the script
applies it, builds, runs the test stages in order and stops at the first
that fails, then puts the file back with `git checkout`.

  faults/plant.py list                  the faults
  faults/plant.py apply ID              plant one fault (and leave it planted)
  faults/plant.py revert ID             put its file back
  faults/plant.py run [ID...]           plant, build, test and revert each (all by default);
                                        results go to faults/results.json
  faults/plant.py table                 faults/README.md's table, from faults/results-before.json
                                        (the first run) and faults/results.json (the latest)

Run from the worktree after `cmake --preset default -DTABELSMID_WERROR=ON`.
The stages, cheapest first:
  unit          build/tests/tabelsmid_tests
  cases         ctest -R '^case\\.' -j2
  fuzz-replay   ctest -R fuzz-replay
  differential  ctest -R differential -j2
"""

import json
import os
import re
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RESULTS = os.path.join(ROOT, "faults", "results.json")
README = os.path.join(ROOT, "faults", "README.md")

READING = "src/defines/compiler_reading.cpp"
DIRECTIVES = "src/defines/compiler_directives.cpp"
DIRECTIVES_H = "src/defines/compiler_directives.h"
CHECK = "src/defines/header_check.cpp"
IDENTIFIER = "src/defines/identifier.cpp"
CONDITION = "src/defines/condition.cpp"
SPELLING = "src/defines/spelling_table.cpp"
REGISTER = "src/defines/define_register.cpp"
FINDINGS = "src/defines/check_findings.cpp"

# (id, file, what was changed, old text, new text): old must stand exactly
# once in the file.
FAULTS = [
    # ---- compiler_reading.cpp: bytes, comments, literals, lines ----
    ("R01", READING, "a '*' in a block comment stays pending over later characters, so a later '/' ends it",
     "    lexer.pending = c == '*' ? Pending::star : Pending::none;\n}",
     "    if (c == '*') lexer.pending = Pending::star;\n}"),
    ("R02", READING, "a plain comment line looks for '*/' from the '*' of its '/*': '/*/' opens and closes",
     "findCommentEnd(first + 2, end)",
     "findCommentEnd(first + 1, end)"),
    ("R03", READING, "a raw string's terminator match restarts at 0 after a ')' that fails it: the end after '))' is missed",
     "    raw.matched = c == ')' ? 1 : 0;",
     "    raw.matched = 0;"),
    ("R04", READING, "U+3000 dropped from the Unicode blanks",
     "point == 0x205f || point == 0x3000;",
     "point == 0x205f;"),
    ("R05", READING, "the range U+2000..U+200A of Unicode blanks ends one early (< instead of <=)",
     "(point >= 0x2000 && point <= 0x200a)",
     "(point >= 0x2000 && point < 0x200a)"),
    ("R06", READING, "the lead byte 0xE3 dropped from the bytes that make a line not plain",
     r'const char kNotPlain[] = "\\\"' + "'" + r'\r\n\x1a\xc2\xe1\xe2\xe3";',
     r'const char kNotPlain[] = "\\\"' + "'" + r'\r\n\x1a\xc2\xe1\xe2";'),
    ("R07", READING, "why a directive is missed: past the kept characters by '>' instead of '>=' (65535)",
     "static_cast<long long>(kKeptLineLength))\n        return MissedBecause::pastKeptCharacters;",
     "static_cast<long long>(kKeptLineLength) + 1)\n        return MissedBecause::pastKeptCharacters;"),
    ("R08", READING, "the conversion's '#' taken one character past the kept line length (65535)",
     "static_cast<long long>(kKeptLineLength))\n        return false;",
     "static_cast<long long>(kKeptLineLength) + 1)\n        return false;"),
    ("R09", READING, "a reused slot of line events keeps its hasOtherwise flag (not reset)",
     "        events.hasOtherwise = false;\n",
     ""),
    ("R10", READING, "a '#' in a comment names the '#''s own line instead of where the comment began",
     "        facts.contextLine = r.lexer.commentLine;",
     "        facts.contextLine = line;"),
    ("R11", READING, "a '*' at a line's end in a block comment stays pending into the next line",
     "        lexer.pending = Pending::none;  // a '*' at a line's end and a '/' after it end nothing\n",
     ""),
    ("R12", READING, "the lone-CR-after-hash flag is not reset at the next line",
     "    conversion.loneCrAfterHash = false;\n}",
     "}"),
    ("R13", READING, "raw-string prefixes of three characters (u8R) not taken: '< 3' instead of '<= 3'",
     "identifier.length <= 3 &&",
     "identifier.length < 3 &&"),
    ("R14", READING, "a line splice's early return dropped: the logical line ends at the splice",
     "        if (r.splices.nulInBlanks) noteOtherwise(r, r.conversion.line, \"\\\\\", 1);\n        return;\n",
     "        if (r.splices.nulInBlanks) noteOtherwise(r, r.conversion.line, \"\\\\\", 1);\n"),
    ("R15", READING, "a NUL among the blanks between a backslash and the line end is not noted",
     "        if (r.splices.nulInBlanks) noteOtherwise(r, r.conversion.line, \"\\\\\", 1);\n",
     ""),
    ("R16", READING, "why a directive is missed: the lone-CR condition inverted",
     "return conversion.loneCrAfterHash ? MissedBecause::loneCarriageReturn",
     "return !conversion.loneCrAfterHash ? MissedBecause::loneCarriageReturn"),
    ("R17", READING, "a digraph's directive (%:) gets a reason why the conversion missed it",
     "directive.missed = atHash || digraph ? MissedBecause::nothing : missedBecause(r);",
     "directive.missed = atHash ? MissedBecause::nothing : missedBecause(r);"),
    ("R18", READING, "a directive being read settles its own line (off by one)",
     "settled = std::min(settled, r.directive.line - 1);",
     "settled = std::min(settled, r.directive.line);"),
    ("R19", READING, "an escaped character in a literal is also judged (early return dropped): \\\" ends it",
     "        lexer.pending = Pending::none;\n        return;\n    }\n    if (c == '\\\\')",
     "        lexer.pending = Pending::none;\n    }\n    if (c == '\\\\')"),
    ("R20", DIRECTIVES_H, "a plain line's body is searched for '#' only: a %:%: paste is missed on that path",
     "    body.pastes = (std::memchr(begin, '#', count) != nullptr ||\n"
     "                   std::memchr(begin, '%', count) != nullptr) &&\n",
     "    body.pastes = std::memchr(begin, '#', count) != nullptr &&\n"),
    ("R21", DIRECTIVES_H, "a plain line's body is cut by its kept length (never more than 256): a cut value is decided on that path",
     "    body.cut = count > kBodyKept;",
     "    body.cut = body.length > kBodyKept;"),
    # ---- compiler_directives.cpp: conditionals, names, push/pop ----
    ("D01", DIRECTIVES, "the nesting budget off by one: 255 groups decided instead of 256",
     "if (conditionals.depth == kDeepestNesting || conditionals.excessDepth > 0)",
     "if (conditionals.depth + 1 == kDeepestNesting || conditionals.excessDepth > 0)"),
    ("D02", DIRECTIVES, "#elifdef judged as #elifndef",
     "kind == DirectiveKind::ifdef || kind == DirectiveKind::elifdef;",
     "kind == DirectiveKind::ifdef || kind == DirectiveKind::elifndef;"),
    ("D03", DIRECTIVES, "an #undef in a group left out still forgets the name",
     "        if (region != Region::skipped) finishUndef(r, region);",
     "        finishUndef(r, region);"),
    ("D04", DIRECTIVES, "a branch after an undecided one names the #elif's line, not the first undecided condition",
     "        c.regionLine = c.undecidedLine;",
     "        c.regionLine = r.directive.line;"),
    ("D05", DIRECTIVES, "include guard loosened: only names with '__' count as the compiler's own, not _X",
     "name[0] == '_' && (name[1] == '_' || (name[1] >= 'A' && name[1] <= 'Z'));",
     "name[0] == '_' && name[1] == '_';"),
    ("D06", DIRECTIVES, "include guard loosened: an #ifndef need not be the first directive",
     "if (r.conditionals.directiveCount != 1 || r.conditionals.depth != 0) return false;",
     "if (r.conditionals.depth != 0) return false;"),
    ("D07", DIRECTIVES, "include guard loosened: the #define's name compared as a prefix of the guard's",
     "        nameLength == guard.guardNameLength && std::memcmp(name, guard.guardName, nameLength) == 0)",
     "        std::memcmp(name, guard.guardName, nameLength) == 0)"),
    ("D08", DIRECTIVES, "pop_macro restores the latest push of any name, not the latest of its own",
     "    const PushedMacro saved = pushed.stack[at - 1];",
     "    const PushedMacro saved = pushed.stack[pushed.depth - 1];"),
    ("D09", DIRECTIVES, "isPushed misses the latest push (loop off by one)",
     "for (std::size_t at = 0; at < r.pushed.depth; ++at)\n        if (isPushOf(r.pushed.stack[at], name, length)) return true;",
     "for (std::size_t at = 0; at + 1 < r.pushed.depth; ++at)\n        if (isPushOf(r.pushed.stack[at], name, length)) return true;"),
    ("D10", DIRECTIVES, "a new conditional takes the region around its parent (parentRegion) instead of the current one",
     "    ConditionalState& conditionals = r.conditionals;\n    const RegionAt parent = currentRegion(r);",
     "    ConditionalState& conditionals = r.conditionals;\n    const RegionAt parent = parentRegion(r);"),
    ("D11", DIRECTIVES, "a branch after a taken one names its own line, not the taken condition's",
     "        c.region = Region::skipped;\n        c.regionLine = c.takenLine;",
     "        c.region = Region::skipped;\n        c.regionLine = r.directive.line;"),
    ("D12", DIRECTIVES, "#endif no longer judged as a branch directive (missing call): its tail is not seen",
     "    readsBranchDirective(r, DirectiveKind::endif);\n",
     ""),
    ("D13", DIRECTIVES, "text after #undef's operand ignored",
     "    if (name.tail) noteTailOf(r);\n    const DirectiveState& directive = r.directive;",
     "    const DirectiveState& directive = r.directive;"),
    ("D14", DIRECTIVES, "text after #ifndef's (and #elif...'s) operand ignored: only #ifdef checked on opening",
     "if (parent.region != Region::skipped && isNamedCondition(kind)) {",
     "if (parent.region != Region::skipped && kind == DirectiveKind::ifdef) {"),
    ("D15", DIRECTIVES, "text after push_macro/pop_macro's operand ignored",
     "    if (name.tail) noteTailOf(r, push ? \"push_macro\" : \"pop_macro\");\n",
     ""),
    ("D16", DIRECTIVES, "text after #else ignored",
     "if (!read || kind == DirectiveKind::elif) return read;",
     "if (!read || kind == DirectiveKind::elif || kind == DirectiveKind::elseBranch) return read;"),
    ("D17", DIRECTIVES, "an SG name the header undefined looks up as unknown (up to the build)",
     "        case CompilerState::undefined: return NameFacts{NameKnowledge::undefined, 0};",
     "        case CompilerState::undefined: return never;"),
    ("D18", DIRECTIVES, "a redefinition of an SG name keeps its plain-integer flag",
     "~(kNumberInRange | kPlainInteger | kIntegerValue | kFunctionLike)",
     "~(kNumberInRange | kIntegerValue | kFunctionLike)"),
    ("D19", DIRECTIVES, "a paste in a group left out is noted (check moved above the skipped return)",
     "    if (region == Region::skipped) return;\n"
     "    // Pasting can make any name, _Pragma among them, out of pieces.\n"
     "    if (body.pastes) noteOtherwise(r, directive.line, \"##\", 2);\n",
     "    // Pasting can make any name, _Pragma among them, out of pieces.\n"
     "    if (body.pastes) noteOtherwise(r, directive.line, \"##\", 2);\n"
     "    if (region == Region::skipped) return;\n"),
    ("D20", DIRECTIVES, "a name defined under an undecided condition remembered as defined (wrong region compared)",
     "    if (region == Region::undecided)\n        facts.knowledge = NameKnowledge::undecided;",
     "    if (region == Region::skipped)\n        facts.knowledge = NameKnowledge::undecided;"),
    ("D21", DIRECTIVES, "the remembered-names budget compared with '>' (one name more kept)",
     "names.used >= kRememberedNames / 4 * 3",
     "names.used > kRememberedNames / 4 * 3"),
    # ---- condition.cpp ----
    ("C01", CONDITION, "== and != given the precedence of + and - (9 for 6): tighter than < > <= >=",
     "    case Op::notEqual: return 6;",
     "    case Op::notEqual: return 9;"),
    ("C02", CONDITION, "binary operators associate to the right (binds instead of binds + 1)",
     "value = apply(op, value, parseBinary(parser, binds + 1));",
     "value = apply(op, value, parseBinary(parser, binds));"),
    ("C03", CONDITION, "a forgotten name no longer reads as 0",
     "        if (facts.knowledge == NameKnowledge::undefined) return signedValue(0);\n",
     ""),
    ("C04", CONDITION, "'0x' without digits taken as 0 (check dropped)",
     "    if (p == digitsStart && base == 16) return false;  // 0x alone\n",
     ""),
    ("C05", CONDITION, "defined( NAME without ')' is not malformed",
     "    if (parenthesised && !takeOp(parser, Op::close)) {\n        parser.malformed = true;\n        return kUndecided;\n    }\n    return definedValue",
     "    if (parenthesised) takeOp(parser, Op::close);\n    return definedValue"),
    ("C06", CONDITION, "the ll suffix compared in its lowered form: lL accepted",
     "return ll == nullptr || text[ll - lowered] == text[ll - lowered + 1];",
     "return ll == nullptr || ll[0] == ll[1];"),
    ("C07", CONDITION, "an octal digit compared with '<=' base: 08 read as 8",
     "for (; p < length && digitValue(text[p]) < base; ++p) {",
     "for (; p < length && digitValue(text[p]) <= base; ++p) {"),
    ("C08", CONDITION, "a side of && or || decides alone also beside a name whose text is not known",
     "if (parser.malformed || parser.replacedUnknown || parser.next != count",
     "if (parser.malformed || parser.next != count"),
    ("C09", CONDITION, "'\\x' without a hex digit read as 0",
     "            if (p == digits) return kUndecided;",
     "            (void)digits;"),
    ("D22", DIRECTIVES, "push_macro's string taken as any identifier (N$, NÀ, N\\u00C0), as one compiler takes it",
     "    if (!isPlainAsciiName(name.text, name.length) ||",
     "    if ((!isPlainAsciiName(name.text, name.length) && identifierLength(name.text, name.length) != name.length) ||"),
    ("D23", DIRECTIVES, "#include passed over by --preprocess, as by the check",
     "            noteUndecidable(r, directive.line, spelled);",
     "            (void)spelled;"),
    ("D24", DIRECTIVES, "an SG macro's value past the characters kept converted as no integer by --preprocess",
     "    if (body.cut && sgName && !functionLike)\n",
     "    if (body.cut && sgName && functionLike)\n"),
    ("R22", READING, "a comment never closed not refused by --preprocess",
     "if (r.mode == ReadingMode::preprocess && r.lexer.within == Within::blockComment)",
     "if (r.mode == ReadingMode::preprocess && r.lexer.within == Within::lineComment)"),
    ("K01", REGISTER, "the bookkeeping of signal groups takes line 0, a -D option's, for 'not given'",
     "    defines.signalGroupLines.assign(kSignalGroupNumbers, kNotGiven);",
     "    defines.signalGroupLines.assign(kSignalGroupNumbers, 0);"),
    ("D25", DIRECTIVES, "a -D value taken as written: a comment in it is not a blank",
     "const std::string asRead = optionValueAsRead(option.value, option.valueLength);",
     "const std::string asRead = true ? std::string(option.value, option.valueLength) : optionValueAsRead(option.value, 0);"),
    ("D26", DIRECTIVES, "an include guard closed before the header's end kept as a guard",
     "    if (r.conditionals.guardClosedLine != 0) dropIncludeGuard(r);",
     "    if (r.conditionals.guardClosedLine != 0 && r.directive.line < 0) dropIncludeGuard(r);"),
    ("D27", DIRECTIVES, "a -D or -U of a name the compilers define again after the options followed",
     "        if (isDefinedAfterOptions(option.name, option.nameLength)) continue;",
     "        if (isDefinedAfterOptions(option.name, option.nameLength) && !option.define) continue;"),
    ("D28", DIRECTIVES, "a -D value not cut at a line end",
     "    text = text.substr(0, text.find_first_of(\"\\r\\n\"));",
     "    text = text.substr(0, text.find_first_of(\"\\n\"));"),
    ("D29", DIRECTIVES, "a push_macro under a condition the header does not decide taken as sure",
     "    saved.uncertain = uncertain;",
     "    saved.uncertain = false && uncertain;"),
    ("D30", DIRECTIVES, "a pop_macro under an undecided condition leaves the name's other pushes sure",
     "        // The name is what a push saved or what it is now: up to the build.\n        markPushesUncertain(r, name, length);",
     "        // The name is what a push saved or what it is now: up to the build.\n        if (!uncertain) markPushesUncertain(r, name, length);"),
    ("D31", DIRECTIVES, "the pushes in the group of a dropped include guard stay sure",
     "        if (inGroup(r.pushed.stack[at].line)) r.pushed.stack[at].uncertain = true;",
     "        if (inGroup(r.pushed.stack[at].line)) r.pushed.stack[at].uncertain = false;"),
    ("D32", DIRECTIVES, "an SG macro's number taken in a condition also where the table does not hold it whole",
     "        const std::uint8_t known = kPlainInteger | kNumberInRange;",
     "        const std::uint8_t known = kPlainInteger;"),
    ("R23", READING, "no header name: <...> after NAME( read as tokens, its quote or /* a literal or a comment",
     "    if (c == '<' && inDirective(r) && tryBeginHeaderName(r)) {",
     "    if (c == '<' && inDirective(r) && false && tryBeginHeaderName(r)) {"),
    ("R24", READING, "a header name's // not taken for what tokens read otherwise",
     "(name.afterSlash && (c == '*' || c == '/'))",
     "(name.afterSlash && c == '*')"),
    ("R25", READING, "a header name without its '>' on the line kept as one token, without a finding",
     "    if (lexer.within == Within::headerName && lexer.headerName.differs)\n        noteHeaderNameReadOtherwise(r);\n",
     "\n"),
    ("R26", READING, "a comment going on past a #warning line not flagged",
     "        if (inDirective(r)) noteCommentInMessage(r);",
     "        if (inDirective(r) && false) noteCommentInMessage(r);"),
    ("R27", READING, "the plain-line path cuts a header name at its //",
     "    if (bodyEnd != end && *skipBlanks(hash + 1, bodyEnd) != 'd' &&",
     "    if (false && *skipBlanks(hash + 1, bodyEnd) != 'd' &&"),
    ("R28", READING, "a backslash in a header name <...> not taken for what GCC and Clang read differently",
     "    if (c == '\"' || c == '\\'' || c == '\\\\' || (name.afterSlash",
     "    if (c == '\"' || c == '\\'' || (name.afterSlash"),
    ("R29", READING, "a backslash in a header name \"...\" passed over",
     "        if (lexer.headerName.quoted) noteHeaderNameReadOtherwise(r);",
     "        if (false && lexer.headerName.quoted) noteHeaderNameReadOtherwise(r);"),
    ("R30", READING, "a comment past a #warning line noted again at every line end it goes on over",
     "    if (directive.commentPastMessage || directive.region == Region::skipped ||",
     "    if (directive.region == Region::skipped ||"),
    ("R31", READING, "only a name spelled __has_include taken to begin a header name, not one a macro gives",
     "        r.lexer.headerNameAt = identifier.length == 7 && read == \"defined\" ? HeaderNameAt::nowhere",
     "        r.lexer.headerNameAt = identifier.length < 13 || read != \"__has_in\" ? HeaderNameAt::nowhere"),
    ("D33", DIRECTIVES, "#pragma GCC poison passed over",
     "    if (poisonsSgName(text)) return noteOtherwise(r, r.directive.line, \"#pragma\", 7);",
     "    if (poisonsSgName(text) && false) return noteOtherwise(r, r.directive.line, \"#pragma\", 7);"),
    ("D34", DIRECTIVES, "an #elif after a branch taken read as a condition: its header name whole",
     "        return !c.taken && !c.parentSkipped",
     "        return !c.parentSkipped"),
    ("D35", DIRECTIVES, "the header name of an #include read as tokens, as Clang reads one in a group left out, without a finding",
     "    case DirectiveKind::include: return !afterParenthesis;",
     "    case DirectiveKind::include: return false;"),
    ("D36", DIRECTIVES, "#pragma GCC poison of any name flagged, also of one no table holds",
     "        if (startsWithSg(text.data() + at, length)) return true;",
     "        if (length > 0) return true;"),
    ("D37", DIRECTIVES, "an #if in a group left out taken to read a header name",
     "    case DirectiveKind::ifAny: return afterParenthesis && r.directive.region != Region::skipped;",
     "    case DirectiveKind::ifAny: return afterParenthesis;"),
    # ---- header_check.cpp: pairing and findings ----
    ("H13", CHECK, "a -D of an SG name of neither form passed by --check",
     "        if (name.line == 0 && isDefinedOtherSgName(name)) options.push_back(&name);",
     "        if (name.line == 0 && isDefinedOtherSgName(name) && name.facts.knowledge == NameKnowledge::constant) options.push_back(&name);"),
    ("H01", CHECK, "the budget of waiting lines (kLinesWaiting) off by one",
     "last - static_cast<long long>(kLinesWaiting));",
     "last - static_cast<long long>(kLinesWaiting - 1));"),
    ("H02", CHECK, "an octal index's digit compared with '>=' '7'",
     "if (line.index[i] > '7') return true;",
     "if (line.index[i] >= '7') return true;"),
    ("H03", CHECK, "text after the index: value length compared with '>=' instead of '>'",
     "if (valueLength > line.indexLength &&",
     "if (valueLength >= line.indexLength &&"),
    ("H04", CHECK, "an #undef on the very line of the converted define also counts as after it",
     "spelling->convLine >= at) return false;",
     "spelling->convLine > at) return false;"),
    ("H05", CHECK, "the final comparison names the conversion's line before the compiler's",
     "const long long line = spelling.compilerState != CompilerState::none ? spelling.compilerLine\n"
     "                                                                             : spelling.convLine;",
     "const long long line = spelling.convLine != 0 ? spelling.convLine\n"
     "                                                    : spelling.compilerLine;"),
    ("H06", CHECK, "a missed define is not marked reported (missing call): the final comparison repeats it",
     "        markReported(state, found.missedName.text, found.missedName.length);\n",
     ""),
    ("H07", CHECK, "open conditionals at the end: the innermost not reported (loop off by one)",
     "for (std::size_t level = 0; level < conditionals.depth; ++level) {",
     "for (std::size_t level = 0; level + 1 < conditionals.depth; ++level) {"),
    ("H08", CHECK, "lines passed over together also when the next line has events ('<=' for '<')",
     "if (state.waiting.empty() && lastEventLine(reading) < state.nextLine) {",
     "if (state.waiting.empty() && lastEventLine(reading) <= state.nextLine) {"),
    ("H09", CHECK, "a define in a group left out falls into the undecided case of the switch",
     "    case HashContext::skipped:\n"
     "        report(state, defineLeftOutFinding(state.inputName, at, hash->contextLine));\n"
     "        return true;\n",
     "    case HashContext::skipped:\n"),
    ("H10", CHECK, "a define the conversion does not read is reported only where the compiler surely reads it",
     "    const bool compilerMayRead = hash == nullptr || hash->context == HashContext::directive ||\n"
     "                                 hash->context == HashContext::undecided;",
     "    const bool compilerMayRead = hash == nullptr || hash->context == HashContext::directive;"),
    ("H11", FINDINGS, "a wrong code: #if without #endif given 512",
     "return lineDiagnostic(inputName, line, 513,",
     "return lineDiagnostic(inputName, line, 512,"),
    ("H12", CHECK, "names compared by the conversion's length only: SG1000 taken for SG100",
     "return read.length == length && std::memcmp(read.text, name, length) == 0;",
     "return std::memcmp(read.text, name, length) == 0;"),
    # ---- identifier.cpp ----
    ("I01", IDENTIFIER, "a universal character name kept as written, not as its code point",
     "            put(character, encodeUtf8(point, character));",
     "            put(text + n, spelled);\n            (void)character;\n            (void)encodeUtf8;"),
    ("I02", IDENTIFIER, "lower-case hex digits dropped from universal character names",
     "    if (c >= 'a' && c <= 'f') return c - 'a' + 10;\n    if (c >= 'A' && c <= 'F') return c - 'A' + 10;\n    return -1;",
     "    if (c >= 'A' && c <= 'F') return c - 'A' + 10;\n    return -1;"),
    ("I03", IDENTIFIER, "a combining mark written in UTF-8 accepted as a name's first character",
     "if (size == 0 || !isAgreedCharacter(point, n == 0)) return NameSpelling::doubtful;",
     "if (size == 0 || !isAgreedCharacter(point, false)) return NameSpelling::doubtful;"),
    ("I04", IDENTIFIER, "overlong UTF-8 accepted: the smallest point looked up one size too low",
     "if (point < smallest[size] ||",
     "if (point < smallest[size - 1] ||"),
    ("I05", IDENTIFIER, "U+0800 encoded in two bytes ('<=' for '<' at 0x800)",
     "std::size_t size = point < 0x800 ? 2 : point < 0x10000 ? 3 : 4;",
     "std::size_t size = point <= 0x800 ? 2 : point < 0x10000 ? 3 : 4;"),
    ("I06", IDENTIFIER, "a plain name of exactly the room's length counted too long",
     "return length <= room ? NameSpelling::kept : NameSpelling::tooLong;",
     "return length < room ? NameSpelling::kept : NameSpelling::tooLong;"),
    # ---- spelling_table.cpp, define_register.cpp ----
    ("S01", SPELLING, "a three-digit group below 100 spelled with two digits in the final comparison (SG000 as SG00)",
     "if (key.group >= 100) *out++",
     "if (key.group > 100) *out++"),
    ("S02", SPELLING, "a two-digit detector 00 spelled with one digit (SG01_00 as SG01_0)",
     "if (key.detector >= 10) *out++",
     "if (key.detector > 10) *out++"),
    ("G01", REGISTER, "an index's owner replaced by every later define that takes it",
     "    if (first.line == kNotGiven) owner = FirstDefine{line, entry.sgn, entry.dtn};",
     "    owner = FirstDefine{line, entry.sgn, entry.dtn};"),
]

FAULT_BY_ID = {f[0]: f for f in FAULTS}


def sh(command, timeout=None):
    """Runs a shell command in the worktree: (exit status, output)."""
    try:
        done = subprocess.run(command, shell=True, cwd=ROOT, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=timeout)
        return done.returncode, done.stdout.decode("utf-8", "replace")
    except subprocess.TimeoutExpired as expired:
        out = expired.stdout.decode("utf-8", "replace") if expired.stdout else ""
        return -1, out + "\n(timed out)"


def apply(fault_id):
    _, path, _, old, new = FAULT_BY_ID[fault_id]
    full = os.path.join(ROOT, path)
    with open(full, encoding="utf-8", errors="surrogateescape") as f:
        text = f.read()
    count = text.count(old)
    if count != 1:
        sys.exit(f"{fault_id}: the text to change stands {count} times in {path}")
    with open(full, "w", encoding="utf-8", errors="surrogateescape") as f:
        f.write(text.replace(old, new))


def revert(fault_id):
    path = FAULT_BY_ID[fault_id][1]
    code, out = sh(f"git checkout -- {path}")
    if code != 0:
        sys.exit(out)


LAYOUT = re.compile(r", (in one block|in blocks of \d+ bytes?|across the end of a block|chunks of \d+)$")


def unit_failure(out):
    """The tests that failed, and each failing case once (its SCOPED_TRACE
    without the layout it was read in)."""
    failed = sorted(set(re.findall(r"^\[  FAILED  \] (\S+\.\S+)", out, re.M)))
    cases = []
    for trace in re.findall(r"Google Test trace:\n[^:]+:\d+: (.*)", out):
        case = LAYOUT.sub("", trace)
        if case not in cases:
            cases.append(case)
    return " ".join(failed) + (" -- " + "; ".join(f"'{c}'" for c in cases) if cases else "")


def ctest_failure(out):
    failed = re.findall(r"^\s*\d+ - (\S+) \(", out, re.M)
    return " ".join(failed)


def differential_failure(out):
    failed = ctest_failure(out)
    classes = re.findall(r"^  ((?:violation|missing|unexpected|false alarm|status)[^\n]*)", out, re.M)
    return failed + (f" -- {'; '.join(classes[:3])}" if classes else "")


STAGES = [
    ("unit", "build/tests/tabelsmid_tests --gtest_brief=1", 600, unit_failure),
    ("cases", "ctest --test-dir build -R '^case\\.' -j2 --timeout 120", 900, ctest_failure),
    ("fuzz-replay", "ctest --test-dir build -R fuzz-replay --timeout 300", 600, ctest_failure),
    ("differential", "ctest --test-dir build -R differential -j2 --output-on-failure --timeout 1200",
     2400, differential_failure),
]


def run_one(fault_id):
    result = {"id": fault_id, "file": FAULT_BY_ID[fault_id][1], "what": FAULT_BY_ID[fault_id][2]}
    apply(fault_id)
    try:
        code, out = sh("cmake --build build -j2", timeout=1800)
        if code != 0:
            result.update(caught_by="build", detail=out[-2000:])
            return result
        for name, command, timeout, describe in STAGES:
            started = time.monotonic()
            code, out = sh(command, timeout=timeout)
            result.setdefault("seconds", {})[name] = round(time.monotonic() - started, 1)
            if code != 0:
                result.update(caught_by=name, detail=describe(out) or out[-500:])
                return result
        result.update(caught_by=None, detail="")
        return result
    finally:
        revert(fault_id)


def load():
    if os.path.exists(RESULTS):
        with open(RESULTS) as f:
            return json.load(f)
    return {}


def save(results):
    ordered = {f[0]: results[f[0]] for f in FAULTS if f[0] in results}
    with open(RESULTS, "w") as f:
        json.dump(ordered, f, indent=1, ensure_ascii=False)
        f.write("\n")


BEFORE = os.path.join(ROOT, "faults", "results-before.json")


def caught_text(r):
    if r is None:
        return "not run"
    if r["caught_by"] is None:
        return "**survived**"
    return f"{r['caught_by']}: {r['detail']}".replace("|", "\\|")


def table():
    """The table of faults: caught by which stage and case, before the tests
    written for the survivors (results-before.json) and after (results.json)."""
    after = load()
    before = {}
    if os.path.exists(BEFORE):
        with open(BEFORE) as f:
            before = json.load(f)
    rows = ["| fault | file | what was changed | caught before the new tests | after |",
            "|---|---|---|---|---|"]
    counts = [0, 0]
    for fault_id, path, what, _, _ in FAULTS:
        b, a = before.get(fault_id, after.get(fault_id)), after.get(fault_id)
        counts[0] += b is not None and b["caught_by"] is not None
        counts[1] += a is not None and a["caught_by"] is not None
        after_text = "the same" if a == b else caught_text(a)
        rows.append(f"| {fault_id} | {os.path.basename(path)} | {what.replace('|', chr(92) + '|')} "
                    f"| {caught_text(b)} | {after_text} |")
    rows.append("")
    rows.append(f"Caught before the new tests: {counts[0]} of {len(FAULTS)}; after: {counts[1]} of {len(FAULTS)}.")
    return "\n".join(rows)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    command, ids = sys.argv[1], sys.argv[2:]
    if command == "list":
        for fault_id, path, what, _, _ in FAULTS:
            print(f"{fault_id}  {os.path.basename(path):24} {what}")
    elif command == "apply":
        for fault_id in ids:
            apply(fault_id)
    elif command == "revert":
        for fault_id in ids:
            revert(fault_id)
    elif command == "run":
        code, out = sh("git status --porcelain src")
        if out.strip():
            sys.exit("src/ has changes: commit or revert them first\n" + out)
        results = load()
        for fault_id in ids or [f[0] for f in FAULTS]:
            result = run_one(fault_id)
            results[fault_id] = result
            save(results)
            print(f"{fault_id}: {result['caught_by'] or 'SURVIVED'}  {result['detail'][:200]}", flush=True)
        sh("cmake --build build -j2", timeout=1800)  # back to the code as it is
    elif command == "table":
        print(table())
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
