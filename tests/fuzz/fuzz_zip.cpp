// libFuzzer entry: see fuzz_inputs.h.
#include "fuzz_inputs.h"

#include <cstddef>
#include <cstdint>

// A refused archive is a normal outcome: the returned error is dropped, and 0 reported.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)FuzzInputs::zip(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
