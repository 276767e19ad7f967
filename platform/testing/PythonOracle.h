#pragma once
// Test helper shared by every layer: runs a Python script (numpy available)
// under the interpreter the build found, feeding it a text on standard
// input, and gives back what it printed. Tests compute reference results
// this way with a library independent of the code under test.

#include "platform/testing/ScratchFolder.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

struct PythonOracleResult {
    // False when the interpreter could not run or the script failed.
    bool ok = false;
    std::string output;
};

inline PythonOracleResult RunPythonOracle(const std::string &iScript, const std::string &iInput) {
    PythonOracleResult result;
    ScratchFolder folder;
    if (folder.Path().empty())
        return result;
    const std::string script = folder.Write("oracle.py", iScript);
    const std::string input = folder.Write("input.txt", iInput);
    // Every path is the build's own or one made by mkdtemp: nothing to escape.
    const std::string command =
        std::string("'") + TUNDREL_PYTHON + "' '" + script + "' < '" + input + "' 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        result.output.append(buffer, read);
    result.ok = pclose(pipe) == 0;
    return result;
}

// The whitespace-separated numbers of an oracle's output.
inline std::vector<double> ParseOracleNumbers(const std::string &iOutput) {
    std::vector<double> numbers;
    std::istringstream stream(iOutput);
    double value;
    while (stream >> value)
        numbers.push_back(value);
    return numbers;
}
