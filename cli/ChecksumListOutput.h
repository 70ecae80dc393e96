#pragma once

#include "commands/content/ContentCommands.h"

#include <string>

namespace orbitest::cli {

// The list the hash command makes, written to standard output.
class StandardOutputListWriter final : public ChecksumListWriter {
public:
    [[nodiscard]] std::string write(const std::string& text) override;
};

} // namespace orbitest::cli
