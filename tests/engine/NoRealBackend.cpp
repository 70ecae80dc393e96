/*
 * Defines makeRealBackend to return a null pointer, which callers must check.
 */
#include "Backend.h"

namespace orbitest::test {

std::unique_ptr<Backend> makeRealBackend()
{
    return nullptr;
}

} // namespace orbitest::test
