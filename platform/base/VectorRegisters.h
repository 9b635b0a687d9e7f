#pragma once
// Library code built for wider vector units (the painting code among it) can return with the
// upper halves of the vector registers still in use. Until they are cleared, every vector
// instruction of this program's own code, built for the baseline instruction set, carries a
// dependency on those halves: after one repaint, a render on the interface thread ran up to
// twice as long. Long work clears them where it takes the thread back from such code.

#include <optional>

// Clears the upper halves on the calling thread; nothing on processors without them.
void ClearUpperVectorRegisters();

// Tests: whether the calling thread's upper halves are in use, or nothing where the processor
// cannot tell.
std::optional<bool> UpperVectorRegistersInUse();
