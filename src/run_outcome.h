// How a mode's run ended, for the front end to turn into messages and an exit status.
#pragma once

enum class RunOutcome {
    Completed,
    InputFailed,   // a read failed (errno tells why); not taken for the end of the input
    OutputFailed,  // a write failed (errno tells why)
    NoMemory,      // the working buffers could not be had; already reported
    NoTextMemory,  // mode D's text could not be held in memory; already reported
};
