// Decoding a list of inputs as one stream, on several cores: the inputs are
// cut into pieces (a plain file into fixed-size pieces, a compressed file
// whole), each decoded on its own from the idle state; where the piece
// before ends in another state, the start of the piece is decoded again from
// the true state until the two decoders agree, and the outputs are joined
// there. The
// output is the same as one decoder's over the whole stream.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "dorvdecode.h"

struct DECODE_RUN {
    unsigned jobs = 1;  // threads that decode; 1 decodes in order on this one
    bool timed = false; // --stats: tell throughput and speed-up
};

// Decodes the inputs in order into out. Messages (one line each, naming the
// input) are added to errors. Returns 0; 1 when an input could not be read
// whole (what came before the failure is decoded, and so are the inputs
// after it); -1 when writing out failed (errno kept).
int decode_files(const DECODE_OPTIONS& opt, const std::vector<std::string>& files,
                 const DECODE_RUN& run, FILE* out, std::vector<std::string>& errors);
