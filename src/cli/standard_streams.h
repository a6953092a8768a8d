#pragma once
// A program started with standard input, output or error closed would give that number to
// the first file it opens: the console's records or the diagnostics would then be written
// into the table or the report. Each closed one is held by /dev/null, opened for reading
// only, so that writing to it still fails as writing to a closed stream does.
namespace batchrect {

void hold_closed_standard_streams();

// Standard output fully buffered, also on a terminal, in a buffer larger than the records an
// interval of the run leaves waiting: the console shows an interval only when the run writes
// it through, after the report, so a process killed outright never leaves an interval on the
// console that the report lacks. Called before anything is written.
void buffer_standard_output();

}  // namespace batchrect
