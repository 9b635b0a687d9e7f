#pragma once
// How idle worker threads wait for the next parallel section. By default the OpenMP runtime
// spins for milliseconds first; beside other busy programs the spinning threads take the cores
// that the working threads need, and a second of work takes minutes. The program's own choice:
// idle threads spin for a fraction of a millisecond, then sleep.
//
// The runtime reads its wait settings once, before main runs, so main calls this first: when
// the environment does not hold the program's settings, it sets them and starts the program
// again in place (same process, same arguments). It returns when the settings hold, or when
// the restart is not possible (the program then runs with what it was given), and leaves the
// runtime alone when HALVORA_KEEP_RUNTIME_WAITING is set (benchmarks that compare settings).
void EnsureOwnWorkerWaiting(char** argv);

