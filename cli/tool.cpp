#include "cli/tool.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "answer/answer_book.h"
#include "answer/listings.h"
#include "answer/rows.h"
#include "answer/utf8.h"
#include "cli/fast_rows.h"
#include "lookup/plate_query.h"
#include "lookup/version.h"

namespace varnolix::cli {
namespace {

constexpr std::string_view Program = "varnolix-lookup";
constexpr std::string_view Version = ProgramVersion;

constexpr std::string_view Usage =
    "Usage: varnolix-lookup [--json] PLATE...\n"
    "       varnolix-lookup [--json] -\n"
    "       varnolix-lookup [--json] --plate ABBREVIATION [LETTER]\n"
    "       varnolix-lookup [--json] --region PLACE\n"
    "       varnolix-lookup [--json] --area PLACE|CODE\n"
    "       varnolix-lookup [--json] --list [--current]\n"
    "       varnolix-lookup --help | --version\n"
    "\n"
    "Tells where Chinese vehicle licence plates come from, from a built-in table\n"
    "of 395 plate prefixes.\n"
    "\n"
    "  PLATE...          plate numbers or prefixes as written (粤B12345, 粤b,\n"
    "                    粤B·12345, 粤BA12345, 粤Ｂ１２３４５); one answer row each\n"
    "  -                 read plate numbers from standard input, one per line\n"
    "  --plate A [L]     the table lines for abbreviation A and letter L, as the\n"
    "                    window's plate query shows them\n"
    "  --region PLACE    every table line that mentions PLACE, as the window's\n"
    "                    place query shows them\n"
    "  --area PLACE|CODE today's areas whose name or former name holds PLACE,\n"
    "                    or whose division code begins with CODE (襄阳, 420600),\n"
    "                    from open data, as --list --current shows them\n"
    "  --json            answers as JSON Lines; a new-energy plate's also says\n"
    "                    what drives it: \"energy\":\"battery-electric\" or \"other\"\n"
    "  --list            the 395 table lines\n"
    "  --list --current  where each prefix issues plates today, from open data:\n"
    "                    prefix, area, division code, status, year, table lines\n"
    "  --help            this text\n"
    "  --version         the version\n"
    "\n"
    "An answer row holds the input, its status (found, not-found or invalid), the\n"
    "plate's kind where its shape shows one, the table lines, a note, and where\n"
    "the prefix issues plates today with its division code, tab-separated. The\n"
    "2018 table is answered as it was; today's area comes from open data, with\n"
    "its status: current, renamed, merged, dissolved, corrected or unknown.\n"
    "Separators (spaces, dots, hyphens) are ignored, and full-width letters and\n"
    "digits are read as ASCII. Input and output are UTF-8.\n"
    "\n"
    "The kinds: regular, new-energy, trailer, coach, police, hong-kong, macao,\n"
    "consulate, test, emergency; and the plates no table line answers\n"
    "(not-found): embassy (使189001), armed-police (WJ粤1006X), aviation\n"
    "(民航B9016), military (ZB00221). A new-energy plate is battery-electric\n"
    "with D, A, B, C or E first, or D last, and other with F, G, H, J or K\n"
    "first, or F last; the letters other than D and F are issued since 2022.\n"
    "\n"
    "Exit status: 0 when everything was found, 1 when something was not found,\n"
    "2 for a usage error or an invalid input, 3 when the output failed.\n";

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
    switch (status) {
        case Status::Found:
            return ExitFound;
        case Status::NotFound:
            return ExitNotFound;
        case Status::Invalid:
            break;
    }
    return ExitInvalid;
}

class Tool {
public:
    Tool(ByteSource& in, ByteSink& out, ByteSink& err, bool interactive)
        : in_(in), sink_(out), out_(out, interactive), err_(err) {}

    int Run(std::span<const std::string_view> args);

private:
    int UsageError(std::string_view message) {
        Error(message);
        err_.Write("Try 'varnolix-lookup --help' for more information.\n");
        return ExitInvalid;
    }
    void Error(std::string_view message) {
        std::string line(Program);
        line += ": error: ";
        line += message;
        line += '\n';
        err_.Write(line);
    }
    int Finish(int status) { return out_.Flush() ? status : OutputFailed(); }
    // Says once why the output failed, unless its reader went away (a
    // closed pipe ends the run quietly), and returns the status for it.
    int OutputFailed() {
        const int error = sink_.Error();
        if (error != EPIPE && !std::exchange(outputFailureTold_, true)) {
            Error("cannot write output" + (error != 0 ? ": " + ErrorText(error) : std::string()));
        }
        return ExitOutputFailed;
    }

    int List();
    // Today's area of each of `areas`, as TSV with a header (or JSON Lines).
    int Areas(std::span<const CurrentArea* const> areas);
    int Query(const std::vector<std::u16string_view>& lines, std::string_view input);
    // Plate numbers with their positions on the command line.
    int Plates(const std::vector<std::pair<std::size_t, std::string_view>>& plates);
    int Batch(int status);
    void Answer(std::string_view input, const RowAnswer& answer) {
        if (json_) {
            AppendJsonRow(out_.Text(), input, answer);
        } else {
            AppendPlainRow(out_.Text(), input, answer);
        }
        out_.EndRow();
    }

    ByteSource& in_;
    ByteSink& sink_;
    RowWriter out_;
    ByteSink& err_;
    bool outputFailureTold_ = false;
    bool json_ = false;
    const AnswerBook* book_ = nullptr;
};

int Tool::Run(std::span<const std::string_view> args) {
    std::vector<std::pair<std::size_t, std::string_view>> plates;
    std::optional<std::string_view> mode;
    bool current = false;
    std::vector<std::string_view> operands;  // of --plate or --region
    bool options = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!options || arg == "-" || !arg.starts_with('-')) {
            plates.emplace_back(i + 1, arg);
        } else if (arg == "--") {
            options = false;
        } else if (arg == "--help" || arg == "-h") {
            out_.Text() += Usage;
            return Finish(ExitFound);
        } else if (arg == "--version") {
            out_.Text() += std::string(Program) + " " + std::string(Version) + "\n";
            return Finish(ExitFound);
        } else if (arg == "--json") {
            json_ = true;
        } else if (arg == "--current") {
            current = true;
        } else if (arg == "--list" || arg == "--plate" || arg == "--region" || arg == "--area") {
            if (mode) {
                return UsageError(std::string(arg) + " cannot go with " + std::string(*mode));
            }
            mode = arg;
            const std::size_t wanted = arg == "--list" ? 0 : arg == "--plate" ? 2 : 1;
            while (operands.size() < wanted && i + 1 < args.size() &&
                   (arg != "--plate" || operands.empty() || !args[i + 1].starts_with('-'))) {
                operands.push_back(args[++i]);
            }
            if (arg != "--list" && operands.empty()) {
                return UsageError(std::string(arg) + " needs " +
                                  (arg == "--plate"  ? "an abbreviation"
                                   : arg == "--area" ? "a place or a division code"
                                                     : "a place"));
            }
        } else {
            return UsageError("unknown option '" + ToUtf8(DecodeUtf8Lossy(arg)) + "'");
        }
    }
    if (mode && !plates.empty()) {
        return UsageError("plate numbers cannot go with " + std::string(*mode));
    }
    if (current && mode != "--list") {
        return UsageError("--current goes only with --list");
    }
    if (mode == "--list" && current) {
        std::vector<const CurrentArea*> areas;
        for (const CurrentArea& area : CurrentAreas()) {
            areas.push_back(&area);
        }
        return Areas(areas);
    }
    if (mode == "--list") {
        return List();
    }
    if (mode) {
        std::vector<std::u16string> texts(operands.size());
        for (std::size_t i = 0; i < operands.size(); ++i) {
            if (!DecodeUtf8(operands[i], texts[i])) {
                return UsageError("the " + std::string(i == 0 ? "first" : "second") + " operand of " +
                                  std::string(*mode) + " is not valid UTF-8");
            }
        }
        std::string input(operands.front());
        if (mode == "--area") {
            return Areas(SearchCurrentAreas(texts[0]));
        }
        if (mode == "--region") {
            return Query(QueryByRegion(texts[0]), input);
        }
        const std::u16string letter = texts.size() > 1 ? texts[1] : std::u16string();
        input += operands.size() > 1 ? operands[1] : std::string_view();
        return Query(QueryByPlate(texts[0], letter), input);
    }
    if (plates.empty()) {
        return UsageError("no plate number given");
    }
    return Plates(plates);
}

int Tool::List() {
    for (const std::u16string_view line : PlateTable) {
        if (json_) {
            AppendJsonString(out_.Text(), line);
            out_.Text() += '\n';
        } else {
            AppendUtf8(out_.Text(), line);
            out_.Text() += '\n';
        }
    }
    return Finish(ExitFound);
}

int Tool::Areas(std::span<const CurrentArea* const> areas) {
    std::string& text = out_.Text();
    if (!json_) {
        text += CurrentAreaHeader;
    }
    for (const CurrentArea* current : areas) {
        if (json_) {
            AppendCurrentAreaJson(text, *current, Book());
        } else {
            AppendCurrentAreaPlain(text, *current, Book());
        }
        out_.EndRow();
    }
    return Finish(areas.empty() ? ExitNotFound : ExitFound);
}

int Tool::Query(const std::vector<std::u16string_view>& lines, std::string_view input) {
    std::string& text = out_.Text();
    if (json_) {
        AppendQueryJson(text, input, lines);
    } else {
        for (const std::u16string_view line : lines) {
            AppendUtf8(text, line);
            text += '\n';
        }
    }
    return Finish(QueryFound(lines) ? ExitFound : ExitNotFound);
}

int Tool::Plates(const std::vector<std::pair<std::size_t, std::string_view>>& plates) {
    book_ = &Book();
    int status = ExitFound;
    bool batched = false;
    for (const auto& [position, plate] : plates) {
        if (out_.Failed()) {
            break;
        }
        if (plate == "-") {
            if (batched) {
                return Finish(UsageError("standard input can be read only once"));
            }
            batched = true;
            status = Batch(status);
            continue;
        }
        const RowAnswer answer = AnswerRow(plate, *book_);
        Answer(plate, answer);
        status = Worse(status, ExitFor(answer.status));
        if (answer.status == Status::Invalid) {
            Error("argument " + std::to_string(position) + ": " + std::string(answer.error));
        }
    }
    return Finish(status);
}

int Tool::Batch(int status) {
    // Made for batches only: a few plates on the command line do without.
    FastRows fast(*book_);
    RowReader reader(in_, MaxRowBytes);
    std::string_view row;
    std::size_t number = 0;
    std::size_t invalid = 0;
    std::string firstProblem;
    while (!out_.Failed() && reader.Next(row)) {
        ++number;
        // Most rows read as an earlier row did, and are answered from its
        // text. The reader keeps MaxRowBytes + 1 bytes of a longer row,
        // which both paths answer as too long.
        Status rowStatus = Status::Invalid;
        std::string_view error;
        if (!fast.Append(out_, row, json_, rowStatus, error)) {
            const RowAnswer answer = AnswerRow(row, *book_);
            Answer(row, answer);
            rowStatus = answer.status;
            error = answer.error;
        }
        status = Worse(status, ExitFor(rowStatus));
        if (rowStatus == Status::Invalid && invalid++ == 0) {
            firstProblem = "row " + std::to_string(number) + ": " + std::string(error);
        }
    }
    if (!out_.Flush()) {
        return OutputFailed();
    }
    if (invalid > 0) {
        Error(firstProblem + (invalid > 1 ? " (and " + std::to_string(invalid - 1) + " more invalid rows)" : ""));
    }
    if (reader.Failed()) {
        const int error = in_.Error();
        Error("cannot read standard input after row " + std::to_string(number) +
              (error != 0 ? ": " + ErrorText(error) : std::string()));
        return ExitInvalid;
    }
    return status;
}

}  // namespace

int RunLookupTool(std::span<const std::string_view> args, ByteSource& in, ByteSink& out, ByteSink& err,
                  bool interactive) {
    Tool tool(in, out, err, interactive);
    return tool.Run(args);
}

}  // namespace varnolix::cli
