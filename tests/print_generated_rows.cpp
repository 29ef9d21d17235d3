// Prints the rows RowGroups() makes, one a line, group after group, as they
// are (a row that is not UTF-8 is written as its bytes).
#include <cstdio>
#include <string>
#include <vector>

#include "tests/generated_rows.h"

int main() {
    std::string out;
    for (const std::vector<std::string>& rows : varnolix::RowGroups()) {
        for (const std::string& row : rows) {
            out += row;
            out += '\n';
        }
    }
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
