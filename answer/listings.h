// The printed forms of the answers that are lists: the window's two queries
// and today's areas; and the dates of the data they come from. Pure functions of their arguments: safe from any
// number of threads.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "answer/answer_book.h"
#include "lookup/current_areas.h"
#include "lookup/search.h"

namespace varnolix {

// Appends a query's answer as one JSON object and a line break:
// {"input":…,"status":"found" or "not-found","lines":[…]}, `found` saying
// whether any table line matched, and `lines` the lines as the window shows
// them (its not-found message alone when nothing matched). `input` is UTF-8;
// what is not is shown as U+FFFD.
void AppendQueryJson(std::string& out, std::string_view input, bool found, std::span<const std::u16string_view> lines);

// The header of AppendCurrentAreaPlain's rows, with its line break.
inline constexpr std::string_view CurrentAreaHeader = "prefix\tarea\tcode\tstatus\tsince\ttable\n";

// Appends today's area of one prefix as a tab-separated row and a line
// break: prefix, area, code, status, year of the change, and the 2018 table's
// lines for the prefix (" | " between; empty when the table lacks it).
void AppendCurrentAreaPlain(std::string& out, const CurrentArea& current, const AnswerBook& book);

// Appends the same as one JSON object and a line break: {"prefix":…,
// "current":{…} as AppendCurrentJson writes it, "table":[…]}.
void AppendCurrentAreaJson(std::string& out, const CurrentArea& current, const AnswerBook& book);

// Appends the dates of DatesOfData() as one English sentence in lines of
// under 80 columns, as varnolix-lookup --version and --help end: "Data: the
// 2018 table of 2018-01-15; today's areas from the open prefix list of
// 2023-07-29, the division list of 2024-12-31 and reviewed additions in use
// by 2020-09-16." (the additions' part left out when there are none).
void AppendDataDatesText(std::string& out);

// Appends the same in Chinese, in UTF-8, without a line break, for people:
// "数据日期：2018 号牌表 2018-01-15；今日地区依据号牌代码表（2023-07-29）、
// 行政区划（2024-12-31）和经核实的新增号段（启用至 2020-09-16）。"
void AppendDataDatesTextZh(std::string& out);

// Appends the dates as one JSON object: {"table":…,"prefixList":…,
// "divisionList":…,"newestAddition":…}, newestAddition left out when there
// is none.
void AppendDataDatesJson(std::string& out);

// Appends the answer to a search box's text `input` (UTF-8; what is not is
// shown as U+FFFD), which Search read as `query`, as one JSON object and a
// line break: {"query":…,"kind":…,"answer":{…},"people":{…},"areas":[…],
// "lines":[…]}. "kind" is the QueryKind's code; "answer" is the answer row
// AppendJsonRow writes, for a plate number or prefix only; "people" the
// answer in plain Chinese, {"headline":…,"sentences":[…]} as
// ForPeople(input, query, book) gives it, for every kind but "nothing";
// "areas" the prefixes that answer, each as AppendCurrentAreaJson writes it,
// and where more than one answers, each with its own "people"; "lines" the
// 2018 table's lines as the window's query gives them. Empty lists are
// written as [].
void AppendSearchJson(std::string& out, std::string_view input, const QueryAnswer& query, const AnswerBook& book);

// Appends the same for people reading a terminal: for a plate number or
// prefix, its answer row as AppendPlainRow writes it; otherwise the
// prefixes that answer under CurrentAreaHeader, as AppendCurrentAreaPlain
// writes them (the header alone when none does).
void AppendSearchPlain(std::string& out, std::string_view input, const QueryAnswer& query, const AnswerBook& book);

}  // namespace varnolix
