#include "batch.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "answer/answer_cache.h"
#include "answer/rows.h"
#include "texts.h"
#include "values.h"

namespace py = pybind11;

namespace varnolix::python {
namespace {

constexpr std::uint32_t NoKey = UINT32_MAX;

struct Free {
    void operator()(std::uint32_t* slots) const noexcept {
        std::free(slots);  // NOLINT(cppcoreguidelines-no-malloc): made by calloc
    }
};

// Batches smaller than this are answered on the calling thread alone.
constexpr std::size_t ThreadedRows = 1U << 15U;

bool IsMissing(PyObject* value, const py::tuple& missing) {
    if (value == Py_None) {
        return true;
    }
    if (PyFloat_Check(value)) {
        return std::isnan(PyFloat_AS_DOUBLE(value));
    }
    for (const py::handle sentinel : missing) {
        if (value == sentinel.ptr()) {
            return true;
        }
    }
    return false;
}

// The rows' texts: borrowed from the tuple the rows were copied into, or
// made from a cell that is no str.
struct RowTexts {
    py::str empty{""};
    py::tuple items;
    std::vector<PyObject*> texts;
    std::vector<py::object> made;
};

RowTexts TakeRows(py::handle rows, const py::tuple& missing, bool cells) {
    RowTexts taken;
    taken.items = py::reinterpret_steal<py::tuple>(PySequence_Tuple(rows.ptr()));
    if (!taken.items) {
        throw py::error_already_set();
    }
    const std::size_t count = taken.items.size();
    if (count >= NoKey) {
        throw py::value_error("too many rows for one batch");
    }
    taken.texts.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        PyObject* value = PyTuple_GET_ITEM(taken.items.ptr(), static_cast<Py_ssize_t>(i));
        if (PyUnicode_Check(value)) {
            if (PyUnicode_READY(value) != 0) {
                throw py::error_already_set();
            }
            taken.texts[i] = value;
        } else if (IsMissing(value, missing)) {
            taken.texts[i] = taken.empty.ptr();
        } else if (cells) {
            py::str text = py::str(py::reinterpret_borrow<py::object>(value));
            if (PyUnicode_READY(text.ptr()) != 0) {
                throw py::error_already_set();
            }
            taken.texts[i] = text.ptr();
            taken.made.push_back(std::move(text));
        } else {
            throw py::type_error("row " + std::to_string(i) + " is " + std::string(Py_TYPE(value)->tp_name) +
                                 ", not str (or None)");
        }
    }
    return taken;
}

// The key of each row's answer (AnswerKeys), NoKey for another issuer's
// plate, and whether its str held a lone surrogate; rows [begin, end).
void KeyRows(const std::vector<PyObject*>& texts, std::size_t begin, std::size_t end, const AnswerKeys& keys,
             std::uint32_t* rowKeys, std::uint8_t* escaped) {
    const AnswerBook& book = Book();
    std::string scratch;
    for (std::size_t i = begin; i < end; ++i) {
        bool surrogate = false;
        const std::string_view text = Utf8Of(texts[i], scratch, MaxRowBytes, surrogate);
        const RowAnswer answer = AnswerRow(text, book);
        const std::size_t key = answer.decoded ? keys.Of(answer.plate) : keys.Of(answer.error);
        rowKeys[i] = key == AnswerKeys::NoKey ? NoKey : static_cast<std::uint32_t>(key);
        escaped[i] = surrogate ? 1 : 0;
    }
}

// The answer's cells: a list per column, or one object array of
// (columns, rows) whose rows are the columns; None or nothing at first.
class Cells {
public:
    Cells(std::size_t columns, std::size_t rows, bool array) : rows_(rows) {
        if (array) {
            array_ =
                py::module_::import("numpy").attr("empty")(py::make_tuple(columns, rows), py::arg("dtype") = "object");
            data_ = static_cast<PyObject**>(py::cast<py::array>(array_).mutable_data());
            return;
        }
        for (std::size_t c = 0; c < columns; ++c) {
            auto list = py::reinterpret_steal<py::object>(PyList_New(static_cast<Py_ssize_t>(rows)));
            if (!list) {
                throw py::error_already_set();
            }
            lists_.append(list);
        }
    }

    // The cells of column `c`.
    PyObject** Column(std::size_t c) {
        if (data_ != nullptr) {
            return data_ + (c * rows_);
        }
        return reinterpret_cast<PyListObject*>(PyList_GET_ITEM(lists_.ptr(), static_cast<Py_ssize_t>(c)))->ob_item;
    }

    // Puts a new reference to `value` in `cell`.
    static void Set(PyObject*& cell, PyObject* value) noexcept {
        Py_INCREF(value);
        PyObject* old = cell;
        cell = value;
        Py_XDECREF(old);
    }

    py::object Take() { return data_ != nullptr ? std::move(array_) : py::object(std::move(lists_)); }

private:
    std::size_t rows_;
    py::object array_;
    PyObject** data_ = nullptr;
    py::list lists_;
};

}  // namespace

py::object AnswerColumns(py::handle rows, const std::vector<std::size_t>& columns, const py::tuple& missing,
                         const BatchOptions& options) {
    for (const std::size_t column : columns) {
        if (column >= ColumnCount) {
            throw py::value_error("no such column");
        }
    }
    const RowTexts taken = TakeRows(rows, missing, options.cells);
    const std::vector<PyObject*>& texts = taken.texts;
    const std::size_t count = texts.size();
    const AnswerBook& book = Book();
    const AnswerKeys keys(book);

    std::vector<std::uint32_t> rowKeys(count);
    std::vector<std::uint8_t> escaped(count);
    {
        std::size_t threads = options.threads != 0 ? options.threads : std::thread::hardware_concurrency();
        threads = count < ThreadedRows ? 1 : std::clamp<std::size_t>(threads, 1, 16);
        std::vector<std::exception_ptr> errors(threads);
        const py::gil_scoped_release released;
        std::vector<std::thread> others;
        const auto part = [&](std::size_t t) {
            try {
                KeyRows(texts, count * t / threads, count * (t + 1) / threads, keys, rowKeys.data(), escaped.data());
            } catch (...) {
                errors[t] = std::current_exception();
            }
        };
        try {
            for (std::size_t t = 1; t < threads; ++t) {
                others.emplace_back(part, t);
            }
        } catch (...) {
            errors[0] = std::current_exception();
        }
        if (!errors[0]) {
            part(0);
        }
        for (std::thread& thread : others) {
            thread.join();
        }
        for (const std::exception_ptr& error : errors) {
            if (error) {
                std::rethrow_exception(error);
            }
        }
    }

    // Each distinct answer once: its slot, and the first row that has it.
    // The slots by key are zeroed memory the system gives as untouched
    // pages: a batch meets few keys, and pays only for the pages of theirs.
    const std::unique_ptr<std::uint32_t[], Free> slotOfKey(static_cast<std::uint32_t*>(
        std::calloc(keys.Count(), sizeof(std::uint32_t))));  // NOLINT(cppcoreguidelines-no-malloc)
    if (!slotOfKey) {
        throw std::bad_alloc();
    }
    std::vector<std::uint32_t> slotOfRow(count);
    std::vector<std::size_t> firstRow;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t key = rowKeys[i];
        if (key == NoKey) {
            slotOfRow[i] = static_cast<std::uint32_t>(firstRow.size());
            firstRow.push_back(i);
            continue;
        }
        std::uint32_t& slot = slotOfKey[key];
        if (slot == 0) {
            firstRow.push_back(i);
            slot = static_cast<std::uint32_t>(firstRow.size());
        }
        slotOfRow[i] = slot - 1;
    }

    const std::size_t width = columns.size();
    std::vector<py::object> values(firstRow.size() * width);
    std::string scratch;
    for (std::size_t slot = 0; slot < firstRow.size(); ++slot) {
        bool surrogate = false;
        const RowAnswer answer = AnswerRow(Utf8Of(texts[firstRow[slot]], scratch, MaxRowBytes, surrogate), book);
        for (std::size_t c = 0; c < width; ++c) {
            if (columns[c] != static_cast<std::size_t>(Field::Input)) {
                values[(slot * width) + c] = ValueOf(columns[c], answer);
            }
        }
    }

    const std::uint32_t unread[] = {static_cast<std::uint32_t>(keys.Of(RowError::InvalidUtf8)),
                                    static_cast<std::uint32_t>(keys.Of(RowError::TooLong))};
    Cells cells(width, count, options.arrays);
    for (std::size_t c = 0; c < width; ++c) {
        PyObject** column = cells.Column(c);
        if (columns[c] != static_cast<std::size_t>(Field::Input)) {
            for (std::size_t i = 0; i < count; ++i) {
                Cells::Set(column[i], values[(slotOfRow[i] * width) + c].ptr());
            }
            continue;
        }
        for (std::size_t i = 0; i < count; ++i) {
            PyObject* text = texts[i];
            const bool read = rowKeys[i] != unread[0] && rowKeys[i] != unread[1];
            if (read && escaped[i] == 0 && PyUnicode_CheckExact(text)) {
                Cells::Set(column[i], text);
                continue;
            }
            bool surrogate = false;
            const std::string_view bytes = Utf8Of(text, scratch, MaxRowBytes, surrogate);
            const auto shown = py::reinterpret_steal<py::object>(read ? NewText(bytes) : NewText(ShownInput(bytes)));
            if (!shown) {
                throw py::error_already_set();
            }
            Cells::Set(column[i], shown.ptr());
        }
    }
    return cells.Take();
}

}  // namespace varnolix::python
