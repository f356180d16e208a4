#pragma once

namespace hexlore {

// For the benchmarks only, and only when HEXLORE_FIRST_PAINT_PROBE is set:
// prints "first-paint <ns>" (steady clock) to standard error once a window
// has painted for the first time, and again after every later paint that
// follows a call to ArmFirstPaintProbe(). With the value "exit" the process
// then ends at once, so its peak memory can be read. Costs nothing otherwise.
void InstallFirstPaintProbe();

// Reports the next paint too (the viewer calls it when a forwarded request arrives).
void ArmFirstPaintProbe();

} // namespace hexlore
