#pragma once
// Work split across the machine's cores, for the few jobs large enough to pay for threads (reading a large
// project, copying its entries).

#include <cstddef>
#include <functional>

namespace foundation {

// Runs `work(0)` .. `work(iterations - 1)`, each once, across up to as many threads as the machine has cores, at
// most eight (the calling thread among them), and returns when all ran. An iteration that throws stops nothing else; the
// exception of the lowest such iteration is rethrown here.
void concurrentPerform(std::size_t iterations, const std::function<void(std::size_t)>& work);

}  // namespace foundation
