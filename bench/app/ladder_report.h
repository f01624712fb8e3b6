#pragma once
// `vexa_frame_bench --ladder`: each step of the player's quality ladder (app/resolution_governor.h)
// at one size: the median frame per scene, wall and CPU, and how far each step's picture is
// from full quality's (mean and largest difference in levels over the picture's channels).
namespace vexa::bench {

// Reads the options after --ladder; prints the report. Returns the exit code.
int runLadderReport(int argc, char** argv);

}  // namespace vexa::bench
