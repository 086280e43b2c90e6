// The framework's global streams, built together on first use of any of them.
#include <cstdio>

#include "foundation/tb_cstream.h"
#include "foundation/tb_istream.h"
#include "foundation/tb_stream.h"
#include "foundation/tb_trace.h"

namespace {

// Members are constructed in the order declared and destroyed in reverse.
struct tbGlobalStreams {
    tbOStream ostrm;
    tbCStream cstrm;
    tbCStream qstrm;
    tbUStream ustrm;
    tbIStream istrm;
    tbTrace trace;
    i_stream in{stdin};
    o_stream out{stdout};
};

tbGlobalStreams& streams()
{
    // A function-local static is built on the first call, so a stream is ready even when another
    // source file's global constructor uses it. No member's constructor may call these accessors,
    // since re-entering the initialisation is undefined.
    static tbGlobalStreams s;
    return s;
}

}  // namespace

tbOStream& tbGlobalOStream() { return streams().ostrm; }
tbCStream& tbGlobalCStream() { return streams().cstrm; }
tbCStream& tbGlobalQStream() { return streams().qstrm; }
tbUStream& tbGlobalUStream() { return streams().ustrm; }
tbIStream& tbGlobalIStream() { return streams().istrm; }
tbTrace& tbGlobalTrace() { return streams().trace; }
i_stream& tbGlobalStdIn() { return streams().in; }
o_stream& tbGlobalStdOut() { return streams().out; }
