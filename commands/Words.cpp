/*
 * Writes numbers as text, plain or with grouped digits, and joins a grouped count to its noun.
 */
#include "Words.h"

namespace orbitest {

std::string summaryNumber(std::int64_t n)
{
    return std::to_string(n);
}

std::string groupedNumber(std::int64_t n)
{
    const bool negative = n < 0;
    // Adding 1 before negating keeps the lowest 64-bit value from overflowing; the 1 returns once
    // unsigned.
    std::string digits = std::to_string(
        negative ? static_cast<unsigned long long>(-(n + 1)) + 1ULL : static_cast<unsigned long long>(n));
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    return negative ? '-' + digits : digits;
}

std::string counted(std::int64_t n, const char* one, const char* many)
{
    return groupedNumber(n) + ' ' + (n == 1 ? one : many);
}

} // namespace orbitest
