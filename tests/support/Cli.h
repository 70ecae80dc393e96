#pragma once

// The built orbitest-cli as a test runs it: its command lines, for ChildProcess and runProcess.
// ORBITEST_CLI_PATH comes from the build (orbitest_test_runs_cli in tests/support).

#include <string>
#include <vector>

#ifndef ORBITEST_CLI_PATH
#error ORBITEST_CLI_PATH must name the orbitest-cli program (orbitest_test_runs_cli)
#endif

namespace orbitest::test {

// orbitest-cli with the arguments args.
inline std::vector<std::string> cliCommand(const std::vector<std::string>& args)
{
    std::vector<std::string> argv { ORBITEST_CLI_PATH };
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

} // namespace orbitest::test
