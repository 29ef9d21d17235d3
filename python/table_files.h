// Files' tables for Python, read and annotated by the table engine as
// varnolix-lookup --field reads them: CSV, TSV and other delimited text in
// UTF-8, UTF-16 or GB18030, and workbooks (.xlsx). The caller gives the
// file's bytes and its name (a workbook is known by its name, as the tool
// knows it); the work is done with the GIL released.
#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "answer/codes.h"
#include "tables/annotate.h"
#include "tables/table_codes.h"
#include "tables/workbook/workbook.h"

namespace varnolix::python {

// What a file's annotation came to, beside its output.
struct TableRun {
    tables::TableProblem problem;
    tables::WorkbookError workbookError = tables::WorkbookError::None;
    std::vector<std::string> sheets;                  // the workbook's, when the sheet asked for is none of them
    std::array<std::uint64_t, StatusCount> counts{};  // data rows by status
    struct Notice {
        tables::TableNotice notice;
        std::uint64_t row;
        std::string detail;
    };
    std::vector<Notice> notices;
    char delimiter = '\t';        // of the output's records
    std::uint64_t aboveData = 0;  // title rows and the header
    std::string output;
};

// Annotates the file `bytes` named `name` into its own form, as
// varnolix-lookup --field … --input NAME --output FILE writes it: text in
// its encoding, a workbook as a workbook (`sheet` its sheet, by name or
// number; the first when empty).
TableRun AnnotateFileBytes(std::string_view bytes, std::string_view name, tables::TableOptions options,
                           std::string_view sheet);

// Annotates the same into UTF-8 delimited text, a workbook's sheet read as
// text (dates as ISO 8601), for its records to be read back.
TableRun AnnotateFileText(std::string_view bytes, std::string_view name, tables::TableOptions options,
                          std::string_view sheet);

// Raises varnolix.TableError, of class `error`, for what stopped `run` of the
// file `name`; returns when nothing did.
void RaiseProblem(const TableRun& run, std::string_view name, pybind11::handle error);

// Returns the records of `run`'s output, each a list of its fields (str).
pybind11::list Records(const TableRun& run);

}  // namespace varnolix::python
