#pragma once

#include "ScanRecord.h"

#include <string>

namespace orbitest {

// The run's figures in Prometheus's text format, for node_exporter's textfile collector, labelled
// by drive and command only (never by disc: a label's values must stay few). The series of other
// drives and commands that the file held are kept, so one file serves every run of a station; the
// file is replaced atomically (written beside it, then renamed), so a scrape never reads half of
// it. Returns the error, empty when it was written.
[[nodiscard]] std::string writeMetrics(const std::string& path, const ScanRecord& run, std::int64_t endedEpoch);

// The text of the series of run, as writeMetrics merges it in.
[[nodiscard]] std::string metricsText(const std::string& existing, const ScanRecord& run, std::int64_t endedEpoch);

} // namespace orbitest
