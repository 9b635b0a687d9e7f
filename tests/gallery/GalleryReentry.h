#pragma once
// --bench-reentry: the table of long work against what a user does meanwhile, offscreen on a
// picture it makes, and the rows of input held during renders. One line per case, then
// "cases=N failures=M"; exits 1 on any failure.

int BenchReentry();
