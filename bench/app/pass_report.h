#pragma once
// `vexa_frame_bench --passes`: the cost of each pass of one frame per scene, at several
// sizes, waited for pass by pass, with the whole frame (no waits inside) and the first frame
// after the start-up build beside them.
namespace vexa::bench {

// Reads the options after --passes; prints the report. Returns the exit code.
int runPassReport(int argc, char** argv);

}  // namespace vexa::bench
