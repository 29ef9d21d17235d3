#include "values.h"

#include <string>

#include "answer/codes.h"
#include "answer/utf8.h"
#include "texts.h"

namespace py = pybind11;

namespace varnolix::python {
namespace {

py::object Text(std::string_view text) {
    if (text.empty()) {
        return py::none();
    }
    return py::reinterpret_steal<py::object>(NewText(text));
}

py::object Lines(const PrefixEntry* entry) {
    const std::size_t count = entry != nullptr && entry->found ? entry->lines.size() : 0;
    py::tuple lines(count);
    for (std::size_t i = 0; i < count; ++i) {
        PyObject* line = NewText(entry->lines[i]);
        if (line == nullptr) {
            throw py::error_already_set();
        }
        PyTuple_SET_ITEM(lines.ptr(), static_cast<Py_ssize_t>(i), line);
    }
    return lines;
}

py::object Seat(const CurrentArea* current) {
    if (current == nullptr || (current->latitude == 0 && current->longitude == 0)) {
        return py::none();
    }
    // Hundredths of a degree, as the JSON row writes them with two decimals:
    // the nearest double to each.
    return py::make_tuple(static_cast<double>(current->latitude) / 100.0,
                          static_cast<double>(current->longitude) / 100.0);
}

py::object Since(const CurrentArea* current) {
    return current != nullptr && current->since != 0 ? py::object(py::int_(current->since)) : py::object(py::none());
}

}  // namespace

std::string_view PythonType(Field field) noexcept {
    switch (field) {
        case Field::Input:
        case Field::Status:
            return "str";
        case Field::Lines:
            return "tuple[str, ...]";
        case Field::Since:
            return "int | None";
        case Field::Seat:
            return "tuple[float, float] | None";
        default:
            return "str | None";
    }
}

bool HoldsCode(Field field) noexcept {
    switch (field) {
        case Field::Status:
        case Field::Kind:
        case Field::Energy:
        case Field::Colour:
        case Field::AreaStatus:
        case Field::NoteCode:
        case Field::ErrorCode:
            return true;
        default:
            return false;
    }
}

const AnswerBook& Book() {
    static const AnswerBook book;
    return book;
}

const CurrentArea* CurrentOf(const RowAnswer& answer) noexcept {
    if (answer.status == Status::Invalid || answer.texts == nullptr || answer.plate.prefix == nullptr) {
        return nullptr;
    }
    const std::u16string& prefix = answer.plate.prefix->prefix;
    return FindCurrentArea(prefix[0], prefix[1]);
}

py::object ValueOf(std::size_t column, const RowAnswer& answer) {
    if (column == TableNote) {
        return Text(NoteText(answer));
    }
    const auto field = static_cast<Field>(column);
    switch (field) {
        case Field::Lines:
            return Lines(answer.status != Status::Invalid && answer.texts != nullptr ? answer.plate.prefix : nullptr);
        case Field::Since:
            return Since(CurrentOf(answer));
        case Field::Seat:
            return Seat(CurrentOf(answer));
        case Field::Note:
            return Text(WordsOf(NoteOf(answer)).text);
        default:
            return Text(FieldText(field, answer));
    }
}

py::object AreaValueOf(Field field, const CurrentArea& current) {
    switch (field) {
        case Field::Prefix:
            return Text(ToUtf8(std::u16string{current.abbreviation, current.letter}));
        case Field::Lines:
            return Lines(Book().Index().Find(current.abbreviation, current.letter));
        case Field::Area:
            return Text(ToUtf8(current.area));
        case Field::Code:
            return current.code != 0 ? Text(std::to_string(current.code)) : py::none();
        case Field::AreaStatus:
            return Text(CodeOf(current.status));
        case Field::Since:
            return Since(&current);
        case Field::Seat:
            return Seat(&current);
        default:
            return py::none();
    }
}

}  // namespace varnolix::python
