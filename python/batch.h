// Many rows answered at once, for Python: the rows' texts are taken while
// the GIL is held, answered with it released (on several threads for a
// large batch), and each distinct answer's values made once and shared by
// every row that has that answer, so that a column of a million rows holds
// a million references to a few hundred objects.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <vector>

namespace varnolix::python {

struct BatchOptions {
    // Whether any value is answered, as a spreadsheet's cell: a missing
    // one as an empty cell and any other as its str(). Otherwise a row must
    // be a str or a missing value, and anything else is a TypeError.
    bool cells = false;
    // Whether the columns are the rows of one numpy array of objects, of
    // shape (columns, rows), rather than lists.
    bool arrays = false;
    // How many threads answer a large batch; 0 for as many as the machine
    // has cores.
    std::size_t threads = 0;
};

// Returns, for the rows of the iterable `rows`, one column per entry of
// `columns` (numbered as values.h numbers them), as long as the rows: a
// list of lists, or the array. Input holds each row as its answer shows it (the str
// itself where it is shown as it is). A missing value is None, a float NaN,
// or one of the objects in the tuple `missing` (pandas' NA and NaT), and is
// answered as an empty row.
pybind11::object AnswerColumns(pybind11::handle rows, const std::vector<std::size_t>& columns,
                               const pybind11::tuple& missing, const BatchOptions& options);

}  // namespace varnolix::python
