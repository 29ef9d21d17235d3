#include "answer/schema.h"

#include <algorithm>
#include <iterator>

namespace varnolix {
namespace {

// One per Field, in its order.
constexpr FieldDeclaration Declarations[] = {
    {"input", "input", "输入"},
    {"status", "status", "2018 表中"},
    {"prefix", "prefix", "号牌前缀"},
    {"kind", "kind", "号牌种类"},
    {"energy", "energy", "动力类型"},
    {"province", "province", "省份（2018 表）"},
    {"region", "region", "地区（2018 表）"},
    {"lines", "lines", "2018 表原文"},
    {"area", "current.area", "今属地区"},
    {"code", "current.code", "区划代码"},
    {"area_status", "current.status", "今昔变化"},
    {"since", "current.since", "变化年份"},
    {"note", "note", "备注"},
    {"note_code", "note_code", "备注代码"},
    {"error", "error", "无法解析的原因"},
    {"error_code", "error_code", "原因代码"},
    {"province_name", "province_name", "省份"},
    {"province_code", "province_code", "省级区划代码"},
    {"colour", "colour", "号牌颜色"},
    {"seat", "current.seat", "驻地坐标"},
};
// What each field means, one line each, in Field's order: apart from the
// declarations, which every answer reads, as only --help and the schema
// read them.
constexpr std::string_view Meanings[] = {
    "the row as given",
    "found, not-found or invalid, in the 2018 table",
    "the province abbreviation and letter: 粤B",
    "the kind of plate its shape shows: regular, new-energy …",
    "what drives a new-energy vehicle: battery-electric, other",
    "the province the number names: 广东省",
    "the 2018 table's region for the prefix",
    "the 2018 table's lines for the prefix",
    "where the prefix issues plates today: 深圳市",
    "that area's six-digit division code: 440300",
    "that area against the 2018 text: renamed, added …",
    "the year of that change, or of an added prefix",
    "a note (the shape is no plate's), or why a row is invalid",
    "the note's code: not-a-plate-shape",
    "why a row is invalid",
    "that reason's code: no-province, invalid-utf8 …",
    "the province as the division list names it: 广西壮族自治区",
    "its six-digit division code: 450000",
    "the plate's colour as written after the number: yellow, blue …",
    R"(the point of that area's seat, degrees north and east: {"lat":22.55,"lon":114.05})",
};
static_assert(std::size(Declarations) == FieldCount && std::size(Meanings) == FieldCount);

}  // namespace

const FieldDeclaration& Declaration(Field field) noexcept {
    const auto index = static_cast<std::size_t>(field);
    return Declarations[std::min(index, FieldCount - 1)];
}

std::string_view MeaningOf(Field field) noexcept {
    const auto index = static_cast<std::size_t>(field);
    return Meanings[std::min(index, FieldCount - 1)];
}

void AppendFieldHelp(std::string& out, std::size_t indent) {
    std::size_t width = 0;
    for (const FieldDeclaration& declaration : Declarations) {
        width = std::max(width, declaration.name.size());
    }
    const auto in = [](auto& columns, Field field) {
        return std::find(columns.begin(), columns.end(), field) != columns.end();
    };
    for (std::size_t i = 0; i < FieldCount; ++i) {
        const auto field = static_cast<Field>(i);
        out.append(indent, ' ');
        out += Declarations[i].name;
        out.append(width + 2 - Declarations[i].name.size(), ' ');
        out += in(PlainColumns, field) ? 'P' : '-';
        out += in(TableColumns, field) ? 'T' : '-';
        out += in(JsonFields, field) ? 'J' : '-';
        out += "  ";
        out += Meanings[i];
        out += '\n';
    }
}

}  // namespace varnolix
