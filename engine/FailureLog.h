#pragma once

#include "FailureRecord.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orbitest {

// A passing entry worth a warning (FailureKind::SlowArea, LinkNotFollowed, NotOpened). Warnings
// are few, so each keeps its entry's path.
struct Warning {
    std::string entry;
    Failure details;
};

// The failure records of the fail list, kept beside it: one record for each failed entry that
// a layer gave a reason (the compare marker line has none), in fail-list order. A record names
// its entry by position, never by a copy of the path; error texts, of which a run meets only a
// handful, are kept once each. Also the run's warnings, in the order they were found.
class FailureLog {
public:
    // The record of the fail list's entry at position entry. Records come in fail-list order;
    // a second record for the same position replaces the first.
    void add(std::size_t entry, const Failure& failure);
    void warn(std::string entry, Failure warning);
    // Forgets every record and warning; with the fail list.
    void clear();

    [[nodiscard]] const std::vector<FailureRecord>& records() const { return m_records; }
    [[nodiscard]] const std::vector<Warning>& warnings() const { return m_warnings; }
    // The record of the fail list's entry at position entry; nullptr when it has none.
    [[nodiscard]] const FailureRecord* find(std::size_t entry) const;
    // The record's error text; empty when it has none.
    [[nodiscard]] std::string_view errorText(const FailureRecord& record) const;
    // The record as the layer made it (its error text copied).
    [[nodiscard]] Failure details(const FailureRecord& record) const;

private:
    std::uint32_t textNumber(const std::string& text);

    std::vector<FailureRecord> m_records;
    std::vector<std::string> m_texts;
    std::unordered_map<std::string, std::uint32_t> m_textNumbers;
    std::vector<Warning> m_warnings;
};

} // namespace orbitest
