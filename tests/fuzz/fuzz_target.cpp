// libFuzzer entry of one target: TARVIK_FUZZ_INPUT names its reader in FuzzInputs
// (see fuzz_inputs.h and CMakeLists.txt).
#include "fuzz_inputs.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)FuzzInputs::TARVIK_FUZZ_INPUT(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
