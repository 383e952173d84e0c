#pragma once
// The conversion: turns every signal-group and detector define of the header
// into the statements that fill the controller's conversion tables, appended
// to conv.c inside the function convFillTables:
//
//   convSGItoSGN[index] = sgn;   signal-group index -> signal group number
//   convDTItoSGN[index] = sgn;   detector index -> its signal group number
//   convDTItoDTN[index] = dtn;   detector index -> its detector number

#include "defines/kept_macros.h"
#include "defines/pass_result.h"
#include "io/messages.h"
#include "io/streams.h"

#include <cstddef>
#include <vector>

struct TextInput;
struct TextOutput;

// Reads input from its first line to its end and writes to output a header
// comment before the first statement of each kind, the statements in the
// order of the defines, and the closing line of convFillTables, also when a
// line or a write failed. Malformed defines, failed writes and a failed
// read are reported (inputName and outputLabel name the two files in
// messages) and counted. Returns passed, or the failure that ended the
// reading, with the count; conv.c is complete when the count is 0, and
// writeFailed when a write failed.
PassResult writeTableFill(TextInput& input, const OutputStream& output, const char* inputName,
                          const char* outputLabel);

// Writes to output the statements of kept, what the compiler keeps of a
// header in the order of its definitions (--preprocess), as writeTableFill
// writes those of the defines of a header: each kind under its header
// comment, then the closing line. errors, the macros that the tables could
// not hold (reported already), count as writeTableFill's malformed defines.
// Returns passed with the count of errors and failed writes.
PassResult writeKeptTables(const KeptMacros& kept, long long errors,
                           const OutputStream& output, const char* outputLabel);

// Closes conv.c (output) after writeTableFill, whose result fill is: what is
// still buffered is written out, and a failure there is reported and
// counted. When any write failed, also at closing, conv.c is cut back to
// its length before the run, all or nothing. Returns fill with the count and
// what became of conv.c.
PassResult finishTableFill(TextOutput& output, PassResult fill, const char* outputLabel);

// The messages about writing conv.c. The two header comments' messages name
// no file in the classic form; the others name it by outputLabel, the name
// that the call gave conv.c.
Diagnostic signalGroupHeaderNotWrittenDiagnostic(const char* outputLabel);  // TS301
Diagnostic detectorHeaderNotWrittenDiagnostic(const char* outputLabel);     // TS302
// TS303: the first length characters of line, a line without its line ends.
Diagnostic lineNotWrittenDiagnostic(const char* outputLabel, const char* line, size_t length);
Diagnostic convNotWrittenWholeDiagnostic(const char* outputLabel);  // TS304: at closing
