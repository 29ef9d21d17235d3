#include "cli/tool.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "answer/answer_book.h"
#include "answer/answer_cache.h"
#include "answer/codes.h"
#include "answer/listings.h"
#include "answer/rows.h"
#include "answer/schema.h"
#include "answer/summary.h"
#include "answer/utf8.h"
#include "cli/fast_rows.h"
#include "cli/files.h"
#include "lookup/plate_number.h"
#include "lookup/plate_query.h"
#include "lookup/search.h"
#include "lookup/version.h"
#include "tables/annotate.h"
#include "tables/encoding.h"
#include "tables/file_annotation.h"
#include "tables/sheets.h"
#include "tables/streams.h"
#include "ui/rules/window_rules.h"

namespace varnolix::cli {
namespace {

using tables::Encoding;
using tables::EncodingAvailable;
using tables::EncodingName;
using tables::EncodingNamed;
using tables::EncodingRule;
using tables::Gb18030Sink;
using tables::InputText;
using tables::IsWorkbookName;
using tables::TableAnnotator;
using tables::TableError;
using tables::TableEvents;
using tables::TableNotice;
using tables::TableOptions;
using tables::TableProblem;
using tables::Utf16Sink;
using tables::WorkbookError;
using tables::WorkbookErrorText;

constexpr std::string_view Program = "varnolix-lookup";
constexpr std::string_view Version = ProgramVersion;

// Returns `text` (ASCII, one paragraph) broken into lines of at most 79
// columns at its spaces, each with its line break.
std::string Wrapped(std::string_view text) {
    constexpr std::size_t Width = 79;
    std::string out;
    std::size_t line = 0;  // the length of the line being made
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        if (line > 0 && line + 1 + word.size() > Width) {
            out += '\n';
            line = 0;
        } else if (line > 0) {
            out += ' ';
            ++line;
        }
        out += word;
        line += word.size();
        text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
    }
    return out + '\n';
}

// The usage text, the answer's columns and fields taken from the schema.
std::string UsageText() {
    std::set<std::u16string_view> prefixes;
    for (const std::u16string_view line : PlateTable) {
        prefixes.insert(line.substr(0, 2));
    }
    std::string text =
        "Usage: varnolix-lookup [--json] PLATE...\n"
        "       varnolix-lookup [OPTION]... --input FILE...   (or - for standard input)\n"
        "       varnolix-lookup [OPTION]... --field N|NAME [--csv] [--header] --input FILE...\n"
        "       varnolix-lookup [--json] --plate ABBREVIATION [LETTER]\n"
        "       varnolix-lookup [--json] --region PLACE\n"
        "       varnolix-lookup [--json] --area PLACE|CODE\n"
        "       varnolix-lookup [--json] --search TEXT\n"
        "       varnolix-lookup [--json] --keys TEXT\n"
        "       varnolix-lookup [--json] --list [--current]\n"
        "       varnolix-lookup --help | --version\n"
        "\n"
        "Tells where Chinese vehicle licence plates come from, from a built-in table\n"
        "of ";
    text += std::to_string(prefixes.size()) + " plate prefixes in " + std::to_string(PlateTable.size()) + " lines.\n";
    text +=
        "\n"
        "  PLATE...          plate numbers or prefixes as written (粤B12345, 粤b,\n"
        "                    粤B·12345, 粤BA12345, 粤Ｂ１２３４５); one answer row each\n"
        "  -, --input FILE   read plate numbers from FILE (- for standard input), one\n"
        "                    per row; may be given more than once\n"
        "  --field N|NAME    FILE is a table (TSV, CSV, or a workbook: FILE.xlsx);\n"
        "                    the plate is in field N (from 1) or in the field the\n"
        "                    header names NAME, found within the first rows. Every\n"
        "                    row is written as read, with the columns T below\n"
        "                    appended; a row with fewer fields than the header (or\n"
        "                    than N) gets empty ones first, so that each answer\n"
        "                    stands under its name\n"
        "  --csv             where nothing else tells, the table is comma-separated\n"
        "  --delimiter C     the table's delimiter: , ; | or tab (else sep=, or the\n"
        "                    one with which the header names the field)\n"
        "  --header          the table's first row is a header (implied by a NAME)\n"
        "  --skip N          keep the first N rows as they are, above the header\n"
        "  --sheet NAME|N    the sheet of a workbook to read (the first without it)\n"
        "  --encoding ENC    the input's encoding: utf-8 (the default), gb18030\n"
        "                    (also cp936 or gbk), utf-16le, utf-16be, or auto for a\n"
        "                    table; a byte-order mark decides over it\n"
        "  --output-encoding ENC  the output's encoding: utf-8, gb18030, utf-16le or\n"
        "                    utf-16be (by default a table's own, else utf-8)\n"
        "  --bom             begin UTF-8 output with a byte-order mark, for\n"
        "                    spreadsheets on Windows (a table that has one keeps it)\n"
        "  --output FILE     write to FILE; FILE.xlsx is written as a workbook, every\n"
        "                    cell as it came, the header frozen\n"
        "  --summary         count the rows read by status, kind, province and area\n"
        "                    on standard error (done anyway when it is a terminal)\n"
        "  --summary-by province|area  the rows counted by province or area, with\n"
        "                    their codes, on standard output (or a workbook's sheet)\n"
        "  --plate A [L]     the table lines for abbreviation A and letter L, as the\n"
        "                    window's plate query shows them\n"
        "  --region PLACE    every table line that mentions PLACE, as the window's\n"
        "                    place query shows them\n"
        "  --area PLACE|CODE today's areas whose name or former name holds PLACE,\n"
        "                    or whose division code begins with CODE (襄阳, 420600),\n"
        "                    from open data, as --list --current shows them\n"
        "  --search TEXT     whatever TEXT is: a plate number or prefix gets its answer\n"
        "                    row; an abbreviation (粤), a place (沧州), today's name or\n"
        "                    a former one (襄阳, 襄樊), or a division code's digits\n"
        "                    get the prefixes that answer, as --area shows them\n"
        "  --keys TEXT       the keys of a plate keyboard that may come after TEXT,\n"
        "                    a number typed so far, one per line (粤B12345: D, F)\n"
        "  --json            answers as JSON Lines\n"
        "  --list            the table's lines\n"
        "  --list --current  where each prefix issues plates today, from open data:\n"
        "                    prefix, area, division code, status, year, table lines\n"
        "  --help            this text\n"
        "  --version         the version\n"
        "\n"
        "";
    text += Wrapped("An answer row (P) holds, tab-separated: " + ColumnNames(PlainColumns, ", ") +
                    ". A table (T) gains: " + ColumnNames(TableColumns, ", ") +
                    ". --json (J) writes the fields as keys; area, code, area_status (as status) and since are "
                    "those of the object \"current\". Kinds, energy, statuses, errors and notes are stable codes.");
    AppendFieldHelp(text, 2);
    text +=
        "\n"
        "The 2018 table is answered as it was; today's area comes from open data,\n"
        "with its status: current, renamed, merged, dissolved, corrected, unknown,\n"
        "or added (a prefix in use that the open data lack, from a reviewed\n"
        "addition). Separators (spaces, dots, hyphens) are ignored, and full-width\n"
        "letters and digits are read as ASCII. Arguments are UTF-8.\n"
        "\n"
        "The kinds: regular, new-energy, trailer, coach, police, hong-kong, macao,\n"
        "consulate, test, emergency; and the plates no table line answers\n"
        "(not-found): embassy (使189001), armed-police (WJ粤1006X), aviation\n"
        "(民航B9016), military (ZB00221). A new-energy plate is battery-electric\n"
        "with D, A, B, C or E first, or D last, and other with F, G, H, J or K\n"
        "first, or F last; the letters other than D and F are issued since 2022.\n"
        "\n"
        "Exit status: 0 when every plate was found, 1 when some plate was not found\n"
        "or invalid (its row says which), 2 for a usage error, 3 when an input could\n"
        "not be read or the output not written.\n";
    return text;
}

// Built once per process, when first needed, and only read after: runs on
// several threads share it.
const AnswerBook& Book() {
    static const AnswerBook book;
    return book;
}

int Worse(int a, int b) noexcept {
    return std::max(a, b);
}

int ExitFor(Status status) noexcept {
    return status == Status::Found ? ExitFound : ExitNotFound;
}

// What the tool is asked to do.
enum class Mode : std::uint8_t {
    Rows,     // answer plate numbers: arguments, and rows or tables of inputs
    List,     // --list
    Current,  // --list --current
    Plate,    // --plate
    Region,   // --region
    Area,     // --area
    Search,   // --search
    Keys,     // --keys
    Count,
};

struct Options {
    Mode mode = Mode::Rows;
    bool help = false;
    bool version = false;
    bool json = false;
    bool csv = false;
    bool header = false;
    bool bom = false;
    bool summary = false;
    std::optional<std::string_view> field;  // as given
    std::size_t fieldNumber = 0;            // from 1, when given by number; 0 for a name
    std::optional<char> delimiter;
    std::optional<std::size_t> skip;
    EncodingRule encodingRule = EncodingRule::Default;
    Encoding encoding = Encoding::Utf8;
    std::optional<Encoding> outputEncoding;  // by default a table's own, and UTF-8 for answer rows
    std::optional<SummaryBy> summaryBy;
    std::optional<std::string_view> output;  // a file's name
    std::optional<std::string_view> sheet;   // a workbook's sheet, by name or number
    // Plate numbers with their positions among the arguments, from 1.
    std::vector<std::pair<std::size_t, std::string_view>> plates;
    std::vector<std::string_view> inputs;       // "-" or a file's name, in order
    std::vector<std::u16string> operands;       // of --plate, --region or --area, decoded
    std::vector<std::string_view> rawOperands;  // and as given
};

// The options of `args`, or why they are no call of the tool.
struct Parsed {
    Options options;
    std::string problem;  // a usage error; empty when none
};

// Reads the value of an option given as --name VALUE or --name=VALUE; false
// when it has none.
bool OptionValue(std::span<const std::string_view> args, std::size_t& i, std::string_view name,
                 std::string_view& value) {
    const std::string_view arg = args[i];
    if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        value = arg.substr(name.size() + 1);
        return true;
    }
    if (i + 1 >= args.size()) {
        return false;
    }
    value = args[++i];
    return true;
}

// The options that take no value, and where each is noted.
constexpr std::pair<std::string_view, bool Options::*> Flags[] = {
    {"--json", &Options::json}, {"--csv", &Options::csv},         {"--header", &Options::header},
    {"--bom", &Options::bom},   {"--summary", &Options::summary},
};

// The modes an option names, and how many operands each takes.
struct ModeOption {
    std::string_view name;
    Mode mode;
    std::size_t operands;
    std::string_view needs;  // what a missing operand is, for the usage error
};
constexpr ModeOption ModeOptions[] = {
    {"--list", Mode::List, 0, ""},
    {"--plate", Mode::Plate, 2, "an abbreviation"},
    {"--region", Mode::Region, 1, "a place"},
    {"--area", Mode::Area, 1, "a place or a division code"},
    {"--search", Mode::Search, 1, "a text to search for"},
    {"--keys", Mode::Keys, 1, "a number typed so far"},
};

// The options that take a value, and what a missing value is.
struct ValuedOption {
    std::string_view name;
    std::string_view needs;
};
constexpr ValuedOption ValuedOptions[] = {
    {"--input", "a file name (or - for standard input)"},
    {"--field", "a field's number or name"},
    {"--encoding", "an encoding: utf-8, gb18030, utf-16le, utf-16be or auto"},
    {"--output-encoding", "an encoding: utf-8, gb18030, utf-16le or utf-16be"},
    {"--delimiter", "a character: , ; | or tab"},
    {"--skip", "a number of rows"},
    {"--summary-by", "province or area"},
    {"--output", "a file name (or - for standard output)"},
    {"--sheet", "a sheet's name or number"},
};

// Reads the values of the options that take one, `given` in ValuedOptions'
// order (--input's aside), into `options`; returns why one cannot be read,
// or nothing.
std::string ReadValues(std::span<const std::optional<std::string_view>> given, Options& options) {
    const auto value = [&](std::string_view name) {
        const auto at = std::find_if(std::begin(ValuedOptions), std::end(ValuedOptions),
                                     [&](const ValuedOption& v) { return v.name == name; });
        return given[static_cast<std::size_t>(at - std::begin(ValuedOptions))];
    };
    const auto shown = [](std::string_view text) { return "'" + ToUtf8(DecodeUtf8Lossy(text)) + "'"; };
    options.field = value("--field");
    if (const auto name = value("--encoding")) {
        if (*name == "auto") {
            options.encodingRule = EncodingRule::Auto;
        } else if (const std::optional<Encoding> encoding = EncodingNamed(*name)) {
            options.encodingRule = EncodingRule::Given;
            options.encoding = *encoding;
        } else {
            return "unknown encoding " + shown(*name) + " (utf-8, gb18030, utf-16le, utf-16be or auto)";
        }
    }
    if (const auto name = value("--output-encoding")) {
        options.outputEncoding = EncodingNamed(*name);
        if (!options.outputEncoding) {
            return "unknown encoding " + shown(*name) + " (utf-8, gb18030, utf-16le or utf-16be)";
        }
    }
    if (const auto delimiter = value("--delimiter")) {
        if (*delimiter == "tab" || *delimiter == "\\t") {
            options.delimiter = '\t';
        } else if (delimiter->size() == 1 && (*delimiter)[0] != '"' && (*delimiter)[0] != '\r' &&
                   (*delimiter)[0] != '\n' && static_cast<unsigned char>((*delimiter)[0]) < 0x80) {
            options.delimiter = (*delimiter)[0];
        } else {
            return "--delimiter: " + shown(*delimiter) + " is no delimiter (one ASCII character, or tab)";
        }
    }
    if (const auto skip = value("--skip")) {
        if (skip->size() > 9 || !std::all_of(skip->begin(), skip->end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return "--skip needs a number of rows, not " + shown(*skip);
        }
        options.skip = std::stoul(std::string(*skip));
    }
    if (const auto by = value("--summary-by")) {
        options.summaryBy = SummaryByNamed(*by);
        if (options.summaryBy == SummaryBy::Count) {
            return "--summary-by: " + shown(*by) + " is none of " + std::string(SummaryByNames());
        }
    }
    options.output = value("--output");
    options.sheet = value("--sheet");
    return {};
}

// Returns what `args` ask of the tool: pure, the arguments in, the options
// or the usage error out. --help and --version end the reading where they
// stand.
Parsed ParseOptions(std::span<const std::string_view> args) {
    Parsed parsed;
    Options& options = parsed.options;
    const auto fail = [&parsed](std::string problem) {
        parsed.problem = std::move(problem);
        return parsed;
    };
    std::optional<std::string_view> mode;
    bool current = false;
    std::array<std::optional<std::string_view>, std::size(ValuedOptions)> given{};
    bool optionsEnd = false;
    const auto named = [](std::string_view arg, std::string_view name) {
        return arg == name || (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=');
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        std::string_view value;
        const auto flag =
            std::find_if(std::begin(Flags), std::end(Flags), [&](const auto& f) { return f.first == arg; });
        const auto modeOption = std::find_if(std::begin(ModeOptions), std::end(ModeOptions),
                                             [&](const ModeOption& m) { return m.name == arg; });
        if (optionsEnd || !arg.starts_with('-')) {
            options.plates.emplace_back(i + 1, arg);
        } else if (arg == "-") {
            options.inputs.push_back(arg);
        } else if (arg == "--") {
            optionsEnd = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
            return parsed;
        } else if (arg == "--version") {
            options.version = true;
            return parsed;
        } else if (flag != std::end(Flags)) {
            options.*(flag->second) = true;
        } else if (arg == "--current") {
            current = true;
        } else if (const auto valued = std::find_if(std::begin(ValuedOptions), std::end(ValuedOptions),
                                                    [&](const ValuedOption& v) { return named(arg, v.name); });
                   valued != std::end(ValuedOptions)) {
            if (!OptionValue(args, i, valued->name, value) || value.empty()) {
                return fail(std::string(valued->name) + " needs " + std::string(valued->needs));
            }
            if (valued->name == "--input") {
                options.inputs.push_back(value);
                continue;
            }
            std::optional<std::string_view>& kept = given[valued - std::begin(ValuedOptions)];
            if (kept) {
                return fail(std::string(valued->name) + " is given twice");
            }
            kept = value;
        } else if (modeOption != std::end(ModeOptions)) {
            if (mode) {
                return fail(std::string(arg) + " cannot go with " + std::string(*mode));
            }
            mode = arg;
            options.mode = modeOption->mode;
            while (options.rawOperands.size() < modeOption->operands && i + 1 < args.size() &&
                   (options.mode != Mode::Plate || options.rawOperands.empty() || !args[i + 1].starts_with('-'))) {
                options.rawOperands.push_back(args[++i]);
            }
            if (modeOption->operands > 0 && options.rawOperands.empty()) {
                return fail(std::string(arg) + " needs " + std::string(modeOption->needs));
            }
        } else {
            return fail("unknown option '" + ToUtf8(DecodeUtf8Lossy(arg)) + "'");
        }
    }
    if (std::string problem = ReadValues(given, options); !problem.empty()) {
        return fail(std::move(problem));
    }
    if (mode && (!options.plates.empty() || !options.inputs.empty())) {
        return fail(std::string(options.plates.empty() ? "--input" : "plate numbers") + " cannot go with " +
                    std::string(*mode));
    }
    if (current && options.mode != Mode::List) {
        return fail("--current goes only with --list");
    }
    if (current) {
        options.mode = Mode::Current;
    }
    if (options.inputs.empty() &&
        (options.field || options.csv || options.header || options.encodingRule != EncodingRule::Default ||
         options.summary || options.summaryBy || options.delimiter || options.skip)) {
        return fail(
            "--field, --csv, --header, --delimiter, --skip, --encoding, --summary and --summary-by go with "
            "--input FILE or -");
    }
    if ((options.csv || options.header || options.delimiter || options.skip) && !options.field) {
        return fail("--csv, --header, --delimiter and --skip go with --field");
    }
    const auto utf16 = [](Encoding e) { return e == Encoding::Utf16Le || e == Encoding::Utf16Be; };
    if (!options.field && (options.encodingRule == EncodingRule::Auto ||
                           (options.encodingRule == EncodingRule::Given && utf16(options.encoding)))) {
        return fail("--encoding auto and UTF-16 go with --field: rows of plate numbers are UTF-8 or GB18030");
    }
    if (options.output && options.mode != Mode::Rows) {
        return fail("--output goes with plate numbers and --input");
    }
    if (options.output && *options.output != "-") {
        for (const std::string_view input : options.inputs) {
            if (input != "-" && SameFile(input, *options.output)) {
                return fail("--output " + ToUtf8(DecodeUtf8Lossy(*options.output)) +
                            " is an input too: it would be emptied before it is read");
            }
        }
    }
    if (options.field && (options.json || !options.plates.empty())) {
        return fail(options.json ? "--json cannot go with --field: the table keeps its own form"
                                 : "plate numbers cannot go with --field");
    }
    if (options.field &&
        std::all_of(options.field->begin(), options.field->end(), [](char c) { return c >= '0' && c <= '9'; })) {
        options.fieldNumber = options.field->size() > 9 ? 0 : std::stoul(std::string(*options.field));
        if (options.fieldNumber == 0) {
            return fail("--field: no field " + std::string(*options.field) + " (fields count from 1)");
        }
    }
    const bool workbookIn = std::any_of(options.inputs.begin(), options.inputs.end(),
                                        [](std::string_view input) { return IsWorkbookName(input); });
    const bool workbookOut = options.output && IsWorkbookName(*options.output);
    if ((workbookIn || workbookOut) && !options.field) {
        return fail("a workbook is read and written as a table: give --field N|NAME");
    }
    if (options.sheet && !workbookIn) {
        return fail("--sheet goes with a workbook input (.xlsx)");
    }
    if (workbookOut) {
        if (!IsWorkbookName(*options.output, true)) {
            return fail("--output: workbooks are written as .xlsx only");
        }
        if (options.outputEncoding || options.bom) {
            return fail("--output-encoding and --bom go with text output, not a workbook's");
        }
    }
    if (options.bom && options.outputEncoding.value_or(Encoding::Utf8) != Encoding::Utf8) {
        return fail("--bom goes with UTF-8 output only");
    }
    for (std::size_t i = 0; i < options.rawOperands.size(); ++i) {
        std::u16string& text = options.operands.emplace_back();
        if (!DecodeUtf8(options.rawOperands[i], text)) {
            return fail("the " + std::string(i == 0 ? "first" : "second") + " operand of " + std::string(*mode) +
                        " is not valid UTF-8");
        }
    }
    if (options.mode == Mode::Rows && options.plates.empty() && options.inputs.empty()) {
        return fail("no plate number given");
    }
    if (std::count(options.inputs.begin(), options.inputs.end(), "-") > 1) {
        return fail("standard input can be read only once");
    }
    return parsed;
}

// The error of a row whose byte `byte` (from 1) of `where` is not GB18030.
std::string NotGb18030(std::uint64_t byte, std::string_view where) {
    return "not valid GB18030 at byte " + std::to_string(byte) + " of " + std::string(where);
}

// A sink that keeps nothing: the rows of a run whose standard output
// carries its summary alone.
class NullSink final : public ByteSink {
public:
    bool Write(std::string_view /*bytes*/) override { return true; }
};

class Tool final : public TableEvents {
public:
    Tool(ByteSource& in, ByteSink& out, ByteSink& err, bool interactive, bool errIsTerminal)
        : in_(in), sink_(out), err_(err), interactive_(interactive), errIsTerminal_(errIsTerminal) {}

    int Run(std::span<const std::string_view> args);

    // One function per mode (ModeFunctions), each run by Run() once the
    // options are read and the output is set up.
    int Rows();
    int List();
    int Current();
    int Plate();
    int Region();
    int Area();
    int Search();
    int Keys();

    // TableEvents: a table's rows as they are answered, and what is noted
    // about it.
    void Answered(std::string_view name, std::uint64_t row, Status status, const ParsedPlate& plate,
                  std::string_view error) override {
        Counted(status, plate, name, row, error, tableStatus_);
    }
    void Noted(std::string_view name, TableNotice notice, std::uint64_t row, std::string_view detail) override;
    void Shaped(char delimiter, std::uint64_t aboveData) override;

private:
    int UsageError(std::string_view message) {
        Error(message);
        err_.Write("Try 'varnolix-lookup --help' for more information.\n");
        return ExitUsage;
    }
    void Say(std::string_view kind, std::string_view message) {
        std::string line(Program);
        line += ": ";
        line += kind;
        line += message;
        line += '\n';
        err_.Write(line);
    }
    void Error(std::string_view message) { Say("error: ", message); }
    void Warning(std::string_view message) { Say("warning: ", message); }
    int Finish(int status) { return out_->Flush() ? status : OutputFailed(); }
    // Says once why the output failed, unless its reader went away (a
    // closed pipe ends the run quietly), and returns the status for it.
    int OutputFailed() {
        const int error = rows_->Error();
        if (error != EPIPE && !std::exchange(outputFailureTold_, true)) {
            std::string why = error != 0 ? ErrorText(error) : std::string();
            if (sheet_ && sheet_->WriteError() != WorkbookError::None) {
                why = WorkbookErrorText(sheet_->WriteError());
            }
            Error("cannot write " +
                  (file_ || workbook_ ? ToUtf8(DecodeUtf8Lossy(*options_.output)) : std::string("output")) +
                  (why.empty() ? std::string() : ": " + why));
        }
        return ExitInputOutput;
    }
    // Says why `source` could not be read after `rows` rows.
    int ReadFailed(std::string_view source, std::uint64_t rows, int error) {
        Error("cannot read " + std::string(source.empty() ? "standard input" : source) + " after row " +
              std::to_string(rows) + (error != 0 ? ": " + ErrorText(error) : std::string()));
        return ExitInputOutput;
    }
    // Sets up where answer rows go: a file, nowhere (when standard output
    // carries a summary alone), or standard output; false when the file
    // cannot be made.
    bool StartRows();

    // Today's area of each of `areas`, as TSV with a header (or JSON Lines).
    int Areas(std::span<const CurrentArea* const> areas);
    // A window query's answer `lines` for `input`, as the window shows it.
    int Query(std::vector<std::u16string_view> lines, std::string_view input);
    // The rows of one input, one plate number each.
    int Batch(ByteSource& source, std::string_view name);
    // One input of tables, annotated by `tables` after those before it.
    int Table(TableAnnotator& tables, ByteSource& source, std::string_view name);
    // One workbook `input`, its sheet annotated by `tables` as a table.
    int Workbook(TableAnnotator& tables, ByteSource& file, std::string_view name);
    // Ends the workbook written (--output FILE.xlsx), with the summary's
    // sheet; returns the run's status for it.
    int CloseWorkbook();
    void Answer(std::string_view input, const RowAnswer& answer) {
        if (options_.json) {
            AppendJsonRow(out_->Text(), input, answer);
        } else {
            AppendPlainRow(out_->Text(), input, answer);
        }
        out_->EndRow();
    }
    // Notes the first invalid row of an input, and says it and how many
    // followed when the input ends.
    void Invalid(std::string_view name, std::uint64_t row, std::string_view error) {
        if (invalidRows_++ == 0) {
            firstProblem_ = Where(name, row) + ": " + std::string(error);
        }
        if (firstInvalid_.empty()) {
            firstInvalid_ = (name.empty() ? std::string() : std::string(name) + " ") + "row " + std::to_string(row);
        }
    }
    // "row 7" of standard input (whose name is empty), "fleet.csv: row 7" of a file.
    static std::string Where(std::string_view name, std::uint64_t row) {
        return (name.empty() ? std::string() : std::string(name) + ": ") + "row " + std::to_string(row);
    }
    void TellInvalid() {
        if (invalidRows_ > 0) {
            Error(firstProblem_ +
                  (invalidRows_ > 1 ? " (and " + std::to_string(invalidRows_ - 1) + " more invalid rows)" : ""));
        }
        invalidRows_ = 0;
    }
    // Says that row `number` of input `name` is not UTF-8 but reads as
    // GB18030, and what to give: for `row` as read, when it is given, only
    // where it does read so.
    void Hint(std::string_view name, std::uint64_t number, std::string_view row) {
        if (!row.empty()) {
            std::string decoded;
            if (!EncodingAvailable(Encoding::Gb18030) ||
                tables::Gb18030Decoder().Decode(row, decoded) != std::string_view::npos) {
                return;
            }
        }
        Warning(Where(name, number) + " " + std::string(WordsOf(TableNotice::MaybeGb18030).text) +
                ": give --encoding gb18030" + (options_.field ? " or --encoding auto" : ""));
    }
    // The counts on standard error (--summary), and the table by province
    // or area on standard output (--summary-by).
    void Summary();
    // Counts a row answered, written already, of which the grammar read
    // `plate`; `error` says why an invalid one is.
    void Counted(Status rowStatus, const ParsedPlate& plate, std::string_view name, std::uint64_t number,
                 std::string_view error, int& status) {
        if (tally_) {
            tally_->Count(rowStatus, plate);
        }
        status = Worse(status, ExitFor(rowStatus));
        if (rowStatus == Status::Invalid) {
            Invalid(name, number, error);
        }
    }

    ByteSource& in_;
    ByteSink& sink_;
    ByteSink& err_;
    bool interactive_;
    bool errIsTerminal_;
    std::unique_ptr<FileSink> file_;  // --output FILE
    // --output FILE.xlsx: the workbook, and the sink that writes the
    // annotated records as its rows; the cells of the one workbook read,
    // for them to be written as they were.
    std::optional<tables::WorkbookWriter> workbook_;
    std::unique_ptr<tables::WorkbookSink> sheet_;
    tables::SheetCells cells_;
    std::string sheetName_;          // the first workbook's sheet read
    std::optional<char> delimiter_;  // the first table's
    NullSink none_;
    ByteSink* rows_ = &sink_;            // where answer rows go
    std::unique_ptr<ByteSink> encoded_;  // the rows' encoder, when they are not UTF-8
    std::optional<RowWriter> out_;
    bool outputFailureTold_ = false;
    Options options_;
    const AnswerBook* book_ = nullptr;
    std::optional<Tally> tally_;  // when the rows are counted for a summary
    bool batched_ = false;        // some input was read
    int tableStatus_ = ExitFound;
    std::size_t invalidRows_ = 0;
    std::string firstProblem_;
    std::string firstInvalid_;  // of the whole run, for the summary
};

// What each mode runs, in Mode's order.
constexpr int (Tool::*ModeFunctions[])() = {&Tool::Rows,   &Tool::List, &Tool::Current, &Tool::Plate,
                                            &Tool::Region, &Tool::Area, &Tool::Search,  &Tool::Keys};
static_assert(std::size(ModeFunctions) == static_cast<std::size_t>(Mode::Count));

int Tool::Run(std::span<const std::string_view> args) {
    // Usage errors are said before any output, on the output as asked for.
    out_.emplace(sink_, interactive_);
    Parsed parsed = ParseOptions(args);
    if (!parsed.problem.empty()) {
        return UsageError(parsed.problem);
    }
    options_ = std::move(parsed.options);
    if (options_.help || options_.version) {
        out_->Text() += options_.help ? UsageText() : std::string(Program) + " " + std::string(Version) + "\n";
        if (options_.help) {
            out_->Text() += '\n';
        }
        AppendDataDatesText(out_->Text());
        return Finish(ExitFound);
    }
    if (!EncodingAvailable(options_.encoding) || !EncodingAvailable(options_.outputEncoding.value_or(Encoding::Utf8))) {
        Error(WordsOf(TableError::NoConverter).text);
        return ExitInputOutput;
    }
    if (options_.mode == Mode::Rows && !StartRows()) {
        return ExitInputOutput;
    }
    return (this->*ModeFunctions[static_cast<std::size_t>(options_.mode)])();
}

int Tool::List() {
    for (const std::u16string_view line : PlateTable) {
        if (options_.json) {
            AppendJsonString(out_->Text(), line);
        } else {
            AppendUtf8(out_->Text(), line);
        }
        out_->Text() += '\n';
    }
    return Finish(ExitFound);
}

int Tool::Current() {
    std::vector<const CurrentArea*> areas;
    for (const CurrentArea& area : CurrentAreas()) {
        areas.push_back(&area);
    }
    return Areas(areas);
}

int Tool::Plate() {
    const std::u16string letter = options_.operands.size() > 1 ? options_.operands[1] : std::u16string();
    std::string input(options_.rawOperands.front());
    input += options_.rawOperands.size() > 1 ? options_.rawOperands[1] : std::string_view();
    return Query(QueryByPlate(options_.operands[0], letter), input);
}

int Tool::Region() {
    return Query(QueryByRegion(options_.operands[0]), options_.rawOperands[0]);
}

int Tool::Area() {
    return Areas(SearchCurrentAreas(options_.operands[0]));
}

int Tool::Search() {
    const AnswerBook& book = Book();
    const QueryAnswer query = varnolix::Search(options_.operands[0], book.Index());
    const std::string_view input = options_.rawOperands[0];
    if (options_.json) {
        AppendSearchJson(out_->Text(), input, query, book);
    } else {
        AppendSearchPlain(out_->Text(), input, query, book);
    }
    out_->EndRow();
    if (query.kind == QueryKind::Number || query.kind == QueryKind::Prefix) {
        return Finish(ExitFor(AnswerRow(input, book).status));
    }
    return Finish(query.prefixes.empty() ? ExitNotFound : ExitFound);
}

int Tool::Keys() {
    const std::vector<std::u16string_view> keys = KeysThatMayFollow(options_.operands[0], Book().Index());
    std::string& out = out_->Text();
    if (options_.json) {
        AppendJsonStrings(out, keys);
        out += '\n';
    } else {
        for (const std::u16string_view key : keys) {
            AppendUtf8(out, key);
            out += '\n';
        }
    }
    out_->EndRow();
    return Finish(keys.empty() ? ExitNotFound : ExitFound);
}

int Tool::Areas(std::span<const CurrentArea* const> areas) {
    std::string& text = out_->Text();
    if (!options_.json) {
        text += CurrentAreaHeader;
    }
    for (const CurrentArea* current : areas) {
        if (options_.json) {
            AppendCurrentAreaJson(text, *current, Book());
        } else {
            AppendCurrentAreaPlain(text, *current, Book());
        }
        out_->EndRow();
    }
    return Finish(areas.empty() ? ExitNotFound : ExitFound);
}

int Tool::Query(std::vector<std::u16string_view> lines, std::string_view input) {
    const bool found = !lines.empty();
    lines = window::ResultLines(std::move(lines));
    std::string& text = out_->Text();
    if (options_.json) {
        AppendQueryJson(text, input, found, lines);
    } else {
        for (const std::u16string_view line : lines) {
            AppendUtf8(text, line);
            text += '\n';
        }
    }
    return Finish(found ? ExitFound : ExitNotFound);
}

bool Tool::StartRows() {
    if (options_.output && IsWorkbookName(*options_.output)) {
        workbook_.emplace();
        if (const WorkbookError error = workbook_->Open(std::string(*options_.output)); error != WorkbookError::None) {
            Error("cannot create " + ToUtf8(DecodeUtf8Lossy(*options_.output)) + ": " +
                  std::string(WorkbookErrorText(error)));
            return false;
        }
        // A number's cells are written back as numbers where one workbook
        // is all there is to read: its records are the rows written.
        const bool oneWorkbook = options_.inputs.size() == 1 && IsWorkbookName(options_.inputs.front());
        sheet_ = std::make_unique<tables::WorkbookSink>(*workbook_, oneWorkbook ? &cells_ : nullptr);
        rows_ = sheet_.get();
    } else if (options_.output && *options_.output != "-") {
        int error = 0;
        file_ = CreateFile(*options_.output, error);
        if (!file_) {
            Error("cannot create " + ToUtf8(DecodeUtf8Lossy(*options_.output)) + ": " + ErrorText(error));
            return false;
        }
        rows_ = file_.get();
    } else if (options_.summaryBy) {
        rows_ = &none_;
    }
    const bool watched = rows_ == &sink_ && interactive_;
    if (options_.field) {
        out_.emplace(*rows_, watched);  // a table writes its own rows, in its own encoding
        return true;
    }
    // Answer rows: UTF-8 unless asked otherwise.
    const Encoding encoding = options_.outputEncoding.value_or(Encoding::Utf8);
    if (encoding == Encoding::Gb18030) {
        encoded_ = std::make_unique<Gb18030Sink>(*rows_);
    } else if (encoding != Encoding::Utf8) {
        rows_->Write(tables::ByteOrderMark(encoding));
        encoded_ = std::make_unique<Utf16Sink>(*rows_, encoding == Encoding::Utf16Be);
    }
    out_.emplace(encoded_ ? *encoded_ : *rows_, watched);
    if (options_.bom) {
        out_->Text() += tables::ByteOrderMark(Encoding::Utf8);
    }
    return true;
}

int Tool::Rows() {
    book_ = &Book();
    if (options_.summary || options_.summaryBy || errIsTerminal_) {
        tally_.emplace(*book_);
    }
    int status = ExitFound;
    for (const auto& [position, plate] : options_.plates) {
        if (out_->Failed()) {
            break;
        }
        const RowAnswer answer = AnswerRow(plate, *book_);
        Answer(plate, answer);
        status = Worse(status, ExitFor(answer.status));
        if (answer.status == Status::Invalid) {
            std::string message = "argument " + std::to_string(position) + ": " + std::string(answer.errorText);
            if (IsFile(plate)) {
                message += " (to read the file, give --input " + ToUtf8(DecodeUtf8Lossy(plate)) + ")";
            }
            Error(message);
        }
    }
    std::optional<TableAnnotator> tables;
    if (options_.field) {
        TableOptions table;
        if (options_.fieldNumber > 0) {
            table.fieldNumber = options_.fieldNumber;
        } else {
            table.fieldName = std::string(*options_.field);
        }
        table.header = options_.header;
        table.skip = options_.skip;
        table.delimiter = options_.delimiter;
        if (!table.delimiter && !options_.inputs.empty() && IsWorkbookName(options_.inputs.front())) {
            table.delimiter = options_.csv ? ',' : '\t';  // how a sheet is read as text
        }
        if (workbook_) {
            table.outputEncoding = Encoding::Utf8;
        }
        table.defaultDelimiter = options_.csv ? ',' : '\t';
        table.encodingRule = options_.encodingRule;
        table.encoding = options_.encoding;
        table.outputEncoding = options_.outputEncoding;
        table.bom = options_.bom;
        table.flushEachRow = rows_ == &sink_ && interactive_;
        tables.emplace(*book_, std::move(table), *rows_, *this);
    }
    for (const std::string_view input : options_.inputs) {
        if (out_->Failed() || (tables && tables->Failed())) {
            break;
        }
        batched_ = true;
        const std::string name = input == "-" ? std::string() : ToUtf8(DecodeUtf8Lossy(input));
        std::unique_ptr<ByteSource> file;
        if (input != "-") {
            int error = 0;
            file = OpenFile(input, error);
            if (!file) {
                Error("cannot open " + name + ": " + ErrorText(error));
                status = Worse(status, ExitInputOutput);
                continue;
            }
        }
        ByteSource& source = file ? *file : in_;
        const int inputStatus = tables && IsWorkbookName(input) ? Workbook(*tables, source, name)
                                : tables                        ? Table(*tables, source, name)
                                                                : Batch(source, name);
        status = Worse(status, inputStatus);
        if (inputStatus == ExitUsage) {
            return status;
        }
    }
    if (tables && !tables->Flush()) {
        status = Worse(status, OutputFailed());
    }
    status = Worse(status, Finish(ExitFound));
    if (file_ && !file_->Close()) {
        status = Worse(status, OutputFailed());
    }
    if (sheet_ && !sheet_->Finish()) {
        status = Worse(status, OutputFailed());
    }
    if (batched_ && tally_) {
        Summary();
    }
    if (workbook_) {
        status = Worse(status, CloseWorkbook());
    }
    return status;
}

int Tool::Workbook(TableAnnotator& tables, ByteSource& file, std::string_view name) {
    std::string text;
    {
        std::string bytes;
        std::array<char, 1 << 16> chunk{};
        for (;;) {
            const std::ptrdiff_t got = file.Read(chunk.data(), chunk.size());
            if (got < 0) {
                return ReadFailed(name, 0, file.Error());
            }
            if (got == 0) {
                break;
            }
            bytes.append(chunk.data(), static_cast<std::size_t>(got));
        }
        tables::WorkbookReader reader;
        if (const WorkbookError error = reader.Open(bytes); error != WorkbookError::None) {
            Error(std::string(name) + ": " + std::string(WorkbookErrorText(error)));
            return ExitInputOutput;
        }
        const std::string_view wanted = options_.sheet.value_or("1");
        const std::optional<std::size_t> index = reader.FindSheet(wanted);
        if (!index) {
            std::string sheets;
            for (const std::string& sheet : reader.SheetNames()) {
                sheets += (sheets.empty() ? "" : ", ") + sheet;
            }
            return UsageError(std::string(name) + " has no sheet '" + ToUtf8(DecodeUtf8Lossy(wanted)) +
                              "' (its sheets: " + sheets + ")");
        }
        if (sheetName_.empty()) {
            sheetName_ = reader.SheetNames()[*index];
        }
        const char delimiter = delimiter_.value_or(options_.delimiter.value_or(options_.csv ? ',' : '\t'));
        if (const WorkbookError error = tables::SheetText(reader, *index, delimiter, text,
                                                          sheet_ && options_.inputs.size() == 1 ? &cells_ : nullptr);
            error != WorkbookError::None) {
            // What was read before it is annotated; the run says what stopped it.
            Error(std::string(name) + ": " + std::string(WorkbookErrorText(error)) +
                  "; only the rows before it are written");
            tables::StringSource sheet(std::move(text));
            Table(tables, sheet, name);
            return ExitInputOutput;
        }
    }
    tables::StringSource sheet(std::move(text));
    return Table(tables, sheet, name);
}

void Tool::Shaped(char delimiter, std::uint64_t aboveData) {
    delimiter_ = delimiter;
    if (sheet_) {
        const WorkbookError error = workbook_->AddSheet(sheetName_.empty() ? "Sheet1" : sheetName_);
        if (error != WorkbookError::None) {
            Error("cannot write " + ToUtf8(DecodeUtf8Lossy(*options_.output)) + ": " +
                  std::string(WorkbookErrorText(error)));
        }
        sheet_->Start(delimiter, static_cast<std::uint32_t>(std::min(aboveData, tables::MaxFrozenRows)));
    }
}

int Tool::CloseWorkbook() {
    if (const WorkbookError error = workbook_->Close(); error != WorkbookError::None) {
        Error("cannot write " + ToUtf8(DecodeUtf8Lossy(*options_.output)) + ": " +
              std::string(WorkbookErrorText(error)));
        return ExitInputOutput;
    }
    return ExitFound;
}

int Tool::Batch(ByteSource& source, std::string_view name) {
    // Made for batches only: a few plates on the command line do without.
    FastRows fast(*book_);
    FlushBeforeWait waiting(source, *out_);
    RowReader reader(source.NeverWaits() ? source : waiting, MaxRowBytes);
    InputText input(options_.encoding);
    std::string_view row;
    std::uint64_t number = 0;
    int status = ExitFound;
    bool hinted = false;
    while (!out_->Failed() && reader.Next(row)) {
        ++number;
        std::size_t bad = 0;
        const std::string_view read = row;
        row = input.Read(row, bad);
        // Most rows read as an earlier row did, and are answered from its
        // text. The reader keeps MaxRowBytes + 1 bytes of a longer row,
        // which both paths answer as too long.
        Status rowStatus = Status::Invalid;
        RowError rowError = RowError::None;
        if (bad != std::string_view::npos) {
            const std::string error = NotGb18030(bad + 1, "the row");
            RowAnswer answer;
            answer.Fail(RowError::NotGb18030, error);
            answer.decoded = true;  // shown as decoded, each bad byte as U+FFFD
            Answer(row, answer);
            Counted(Status::Invalid, ParsedPlate{}, name, number, error, status);
            continue;
        }
        if (fast.Append(*out_, row, options_.json, rowStatus, rowError)) {
            if (rowError == RowError::InvalidUtf8 && !std::exchange(hinted, true) &&
                options_.encodingRule == EncodingRule::Default) {
                Hint(name, number, read);
            }
            Counted(rowStatus, fast.Last(), name, number, WordsOf(rowError).text, status);
            continue;
        }
        const RowAnswer answer = AnswerRow(row, *book_);
        Answer(row, answer);
        Counted(answer.status, answer.plate, name, number, answer.errorText, status);
    }
    if (!out_->Flush()) {
        return OutputFailed();
    }
    TellInvalid();
    if (reader.Failed()) {
        return ReadFailed(name, number, source.Error());
    }
    return status;
}

int Tool::Table(TableAnnotator& tables, ByteSource& source, std::string_view name) {
    tableStatus_ = ExitFound;
    const TableProblem problem = tables.Add(source, name);
    const std::string shown = name.empty() ? std::string("standard input") : std::string(name);
    const auto where = [&] {
        return Where(name, problem.row) +
               (problem.line != problem.row ? " (line " + std::to_string(problem.line) + ")" : "");
    };
    int status = tableStatus_;
    switch (problem.error) {
        case TableError::None:
            break;
        case TableError::NoSuchField: {
            std::string message = shown + " has no field named '" + ToUtf8(DecodeUtf8Lossy(*options_.field)) + "'";
            if (problem.maybeGb18030) {
                message += " (it is not UTF-8, but reads as GB18030: give --encoding gb18030 or --encoding auto)";
            } else if (!problem.nearest.empty()) {
                message += " (did you mean '" + problem.nearest + "'?)";
            } else if (!problem.header.empty()) {
                std::string known;
                for (const std::string& column : problem.header) {
                    known += (known.empty() ? "" : ", ") + column;
                }
                message += " (its header" + (problem.row > 1 ? ", row " + std::to_string(problem.row) : std::string()) +
                           ": " + known + ")";
            }
            return UsageError(message);
        }
        case TableError::HeadersDiffer:
            return UsageError(shown + " has a header other than " +
                              (problem.nearest.empty() ? std::string("standard input's") : problem.nearest + "'s") +
                              ": give them one at a time");
        case TableError::UnclosedQuote:
        case TableError::RecordTooLong:
            tables.Flush();
            TellInvalid();
            Error(where() + " " + std::string(WordsOf(problem.error).text) + "; nothing after row " +
                  std::to_string(problem.row - 1) + " was written");
            return ExitInputOutput;
        case TableError::ReadFailed:
            tables.Flush();
            TellInvalid();
            return ReadFailed(name, problem.row, problem.systemError);
        case TableError::WriteFailed:
            return OutputFailed();
        case TableError::NoConverter:
        case TableError::NotWorkbook:
        case TableError::NoSuchSheet:
        case TableError::Count:
            Error(shown + ": " + std::string(WordsOf(problem.error).text));
            return ExitInputOutput;
    }
    if (!tables.Flush()) {
        return OutputFailed();
    }
    TellInvalid();
    return status;
}

void Tool::Noted(std::string_view name, TableNotice notice, std::uint64_t row, std::string_view detail) {
    const std::string shown = name.empty() ? std::string("standard input") : std::string(name);
    const std::string at = row > 0 ? Where(name, row) : shown;
    switch (notice) {
        case TableNotice::MarkDecides:
            Warning(shown + " begins with a " + std::string(detail) +
                    " byte-order mark, which decides its encoding: read as " + std::string(detail) +
                    ", not as --encoding says");
            break;
        case TableNotice::BadBytesShown:
            Warning(at + ": bytes that are not valid " + std::string(EncodingName(options_.encoding)) +
                    " are written as U+FFFD (here and in any later row); rows are answered from their plates");
            break;
        case TableNotice::MaybeGb18030:
            Hint(name, row, {});
            break;
        case TableNotice::None:
        case TableNotice::Count:
            break;
    }
}

void Tool::Summary() {
    const auto count = [](std::size_t n, std::string_view what) { return std::to_string(n) + " " + std::string(what); };
    const Tally& tally = *tally_;
    if (options_.summary || errIsTerminal_) {
        std::string text = std::string(Program) + ": " + count(tally.Rows(), tally.Rows() == 1 ? "row" : "rows") +
                           ": " + count(tally.Of(Status::Found), "found") + ", " +
                           count(tally.Of(Status::NotFound), "not found") + ", " +
                           count(tally.Of(Status::Invalid), "invalid");
        std::string kinds;
        for (std::size_t kind = 0; kind < PlateKindCount; ++kind) {
            const std::string_view name = CodeOf(static_cast<PlateKind>(kind));
            if (tally.Of(static_cast<PlateKind>(kind)) > 0 && !name.empty()) {
                kinds += (kinds.empty() ? "" : ", ") + count(tally.Of(static_cast<PlateKind>(kind)), name);
            }
        }
        if (!kinds.empty()) {
            text += "; by kind: " + kinds;
        }
        if (!firstInvalid_.empty()) {
            text += "; first invalid: " + firstInvalid_;
        }
        text += '\n';
        // Where the vehicles are from: every province, and the areas with
        // most rows.
        constexpr std::size_t AreasShown = 10;
        for (const SummaryBy by : {SummaryBy::Province, SummaryBy::Area}) {
            const std::vector<SummaryGroup> groups = tally.Groups(by);
            std::string line;
            for (std::size_t i = 0; i < groups.size() && (by == SummaryBy::Province || i < AreasShown); ++i) {
                const SummaryGroup& group = groups[i];
                line += (line.empty() ? "" : ", ") +
                        (group.code.empty() ? std::string("none")
                                            : std::string(group.name) + " " + std::string(group.code)) +
                        " " + std::to_string(group.rows);
            }
            if (by == SummaryBy::Area && groups.size() > AreasShown) {
                line += ", and " + std::to_string(groups.size() - AreasShown) + " more (--summary-by area lists all)";
            }
            if (!line.empty()) {
                text += std::string(Program) + ": by " + (by == SummaryBy::Province ? "province" : "area") + ": " +
                        line + "\n";
            }
        }
        err_.Write(text);
    }
    if (options_.summaryBy && workbook_) {
        // A sheet of its own, after the rows'.
        const SummaryBy by = *options_.summaryBy;
        std::vector<tables::Cell> cells;
        const auto row = [&](const auto& fields, bool counted) {
            cells.clear();
            for (const auto& field : fields) {
                cells.push_back(
                    {field.empty() ? tables::Cell::Type::Empty : tables::Cell::Type::Text, std::string(field), {}});
            }
            if (counted) {
                cells.back().type = tables::Cell::Type::Number;  // the rows
            }
            return workbook_->Row(cells) == WorkbookError::None;
        };
        bool written = workbook_->AddSheet("summary") == WorkbookError::None && row(SummaryColumns(by), false) &&
                       workbook_->FreezeRows(1) == WorkbookError::None;
        for (const SummaryGroup& group : tally.Groups(by)) {
            written = written && row(SummaryFields(group, by), true);
        }
        if (!written) {
            Error("cannot write the summary's sheet of " + ToUtf8(DecodeUtf8Lossy(*options_.output)));
        }
    } else if (options_.summaryBy) {
        std::string table;
        AppendSummaryTable(table, tally, *options_.summaryBy, options_.csv ? ',' : '\t');
        if (!sink_.Write(table)) {
            rows_ = &sink_;
            OutputFailed();
        }
    }
}

}  // namespace

int RunLookupTool(std::span<const std::string_view> args, ByteSource& in, ByteSink& out, ByteSink& err,
                  bool interactive, bool errIsTerminal) {
    Tool tool(in, out, err, interactive, errIsTerminal);
    return tool.Run(args);
}

}  // namespace varnolix::cli
