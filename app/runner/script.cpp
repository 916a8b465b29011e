/*
 * Turns script text into runnable steps. parseScript cuts the text into lines, tokenize cuts a
 * line into words, and Vocabulary finds the parser registered for the first word and hands it the
 * rest; that parser returns the function to run later. Parsers report a bad line by throwing
 * ScriptError, which parseScript catches line by line, so one pass gathers the errors of the whole
 * script. Commands and conditions must be registered before parsing, because names are looked up
 * then and not when a step runs.
 */
#include "app/runner/script.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/services/json_file.h"

namespace app {

// ---- Lines as words ---------------------------------------------------------------------

std::vector<Token> tokenize(std::string_view line) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    // '\r' is a blank, so a line from a file with CRLF endings leaves no carriage return on its
    // last word.
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (i < line.size()) {
        if (isBlank(line[i])) {
            ++i;
            continue;
        }
        // Tested only where a word would start: a#b keeps its '#', and so does a quoted "#1".
        if (line[i] == '#') break;
        Token token;
        token.begin = i;
        if (line[i] == '"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // \" \\ and \n: texts that hold quotes or several lines (a stored document).
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\'))
                    c = line[i++];
                else if (c == '\\' && i < line.size() && line[i] == 'n')
                    c = '\n', ++i;
                // A backslash before any other character is kept: \t inside quotes stays two
                // characters.
                token.text += c;
            }
            if (!closed) throw ScriptError("unclosed quote");
            // Without this check "a"b would silently become the two words a and b.
            if (i < line.size() && !isBlank(line[i])) throw ScriptError("a quoted word must end at a blank");
        } else {
            // A word may hold quotes (JSON such as {"a":1}); they end at the next blank.
            bool inQuotes = false;
            // Unlike a leading quote, quotes inside a word stay in its text: {"k":"a b"} is one
            // word, still valid JSON, because the blank falls between quotes.
            while (i < line.size() && (inQuotes || !isBlank(line[i]))) {
                if (line[i] == '"') inQuotes = !inQuotes;
                // Copies the backslash here and the escaped character below, so that an escaped \"
                // does not pass the toggle above and end the quoted part early.
                if (line[i] == '\\' && inQuotes && i + 1 < line.size()) token.text += line[i++];
                token.text += line[i++];
            }
            if (inQuotes) throw ScriptError("unclosed quote");
        }
        token.end = i;
        tokens.push_back(std::move(token));
    }
    return tokens;
}

Args Args::slice(std::size_t from, std::size_t to) const {
    // Both ends are clamped, so slice(1) of a single word gives empty Args instead of running past
    // the end. Token offsets still count from the start of the whole line, which is why line_ is
    // passed on uncut.
    to = std::min(to, tokens_.size());
    from = std::min(from, to);
    return Args(line_, std::vector<Token>(tokens_.begin() + from, tokens_.begin() + to));
}

std::string Args::rawFrom(std::size_t from) const {
    if (from >= tokens_.size()) return {};
    // Cut from the line, so the quotes and the blanks between words survive. It ends with the last
    // word, which leaves out a trailing comment.
    return std::string(line_.substr(tokens_[from].begin, tokens_.back().end - tokens_[from].begin));
}

void Args::expectCount(std::size_t count, std::string_view usage) const {
    expectCount(count, count, usage);
}

void Args::expectCount(std::size_t min, std::size_t max, std::string_view usage) const {
    if (size() >= min && size() <= max) return;
    throw ScriptError((size() < min ? "too few words; usage: " : "too many words; usage: ") +
                      std::string(usage));
}

// ---- Values -----------------------------------------------------------------------------

double parseNumber(const Token& token, std::string_view what) {
    const std::string& s = token.text;
    double value = 0;
    // from_chars ignores the locale and stops at the first character it cannot use, so ptr must
    // reach the end: "3x" is refused. It also reads "inf" and "nan", hence the isfinite test, and
    // a quoted "3" counts as text, not as a number.
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (token.quoted || s.empty() || ec != std::errc() || ptr != s.data() + s.size() ||
        !std::isfinite(value)) {
        throw ScriptError(std::string(what) + " must be a number, not '" + s + "'");
    }
    return value;
}

double parseSeconds(const Token& token) {
    double seconds = parseNumber(token, "seconds");
    // parseNumber has already refused NaN, which would pass both range tests here. The upper limit
    // itself is accepted: 86400 passes, 86401 does not.
    if (seconds < 0) throw ScriptError("seconds must not be negative, not '" + token.text + "'");
    // Frame by frame, a longer wait would run for hours of real time, or for ever.
    if (seconds > kMaxScriptSeconds) {
        throw ScriptError("seconds must be at most " + std::to_string(static_cast<int>(kMaxScriptSeconds)) +
                          " (a day), not '" + token.text + "'");
    }
    return seconds;
}

nlohmann::json parseValue(const std::string& raw) {
    // Through the engine's reader, so that a script's value is bounded as a file's is.
    std::string ignored;
    std::optional<nlohmann::json> value = eng::parseJson(raw, "value", ignored);
    // Failing to parse is no error here, so the reader's message is dropped and the raw text
    // becomes a JSON string: true gives a bool, Ann Lee a string.
    if (!value) return raw;
    return std::move(*value);
}

namespace {

struct OpName {
    const char* text;
    CompareOp op;
};
constexpr OpName kOps[] = {{"==", CompareOp::Equal},  {"!=", CompareOp::NotEqual},
                           {"<", CompareOp::Less},    {"<=", CompareOp::LessEqual},
                           {">", CompareOp::Greater}, {">=", CompareOp::GreaterEqual}};

}  // namespace

CompareOp parseCompareOp(const Token& token) {
    for (const OpName& o : kOps) {
        // A quoted "==" is text and never matches an operator.
        if (!token.quoted && token.text == o.text) return o.op;
    }
    throw ScriptError("'" + token.text + "' is not a comparison; use ==, !=, <, <=, > or >=");
}

bool compare(double left, CompareOp op, double right) {
    switch (op) {
        case CompareOp::Equal:
            // Exact, with no tolerance: 0.1 + 0.2 on the left does not equal 0.3.
            return left == right;
        case CompareOp::NotEqual:
            return left != right;
        case CompareOp::Less:
            return left < right;
        case CompareOp::LessEqual:
            return left <= right;
        case CompareOp::Greater:
            return left > right;
        case CompareOp::GreaterEqual:
            return left >= right;
    }
    return false;
}

CountTest parseCountTest(const Token& op, const Token& n) {
    // The braces evaluate left to right, so when both words are bad the message is about the
    // operator.
    CountTest test{parseCompareOp(op), parseNumber(n, "N")};
    // 3 and 3.0 pass; 2.5 has floor 2 and is refused.
    if (test.expected != std::floor(test.expected)) throw ScriptError("N must be an integer, not " + n.text);
    return test;
}

std::string inQuotes(const std::string& text) {
    // dump escapes quotes and line breaks, which keeps a message on one line. The text must be
    // valid UTF-8, or dump throws.
    return nlohmann::json(text).dump();
}

std::string formatNumber(double value) {
    char buffer[32];
    // Nine significant digits tell any two floats apart and hide the tail left by widening to
    // double: 0.5 prints as 0.5, and 0.1f as 0.100000001. The longest result fits the buffer with
    // room to spare.
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

std::filesystem::path ParseContext::resolve(const std::string& file) const {
    std::filesystem::path path(file);
    // For scripts/demo.scn, data.json becomes scripts/data.json. With no script file a relative
    // path is left as it is, so it counts from the working directory.
    if (path.is_absolute() || scriptFile.empty()) return path;
    return scriptFile.parent_path() / path;
}

// ---- Vocabulary -------------------------------------------------------------------------

Vocabulary& Vocabulary::instance() {
    // Built on first use, so that static registrars in other .cpp files can call it during
    // start-up, whatever order those files are initialized in.
    static Vocabulary vocabulary;
    return vocabulary;
}

void Vocabulary::addCommand(std::string name, std::string usage, std::string summary, CommandParser parser) {
    // emplace leaves an existing entry untouched: where asserts are compiled out, the first
    // registration of a name stays.
    bool added = commands_
                     .emplace(std::move(name),
                              Entry<CommandParser>{std::move(usage), std::move(summary), std::move(parser)})
                     .second;
    (void)added;
    assert(added && "script command registered twice");
}

void Vocabulary::addCondition(std::string name, std::string usage, std::string summary,
                              ConditionParser parser) {
    // Conditions have a map of their own, so a word may name both a command and a condition.
    bool added = conditions_
                     .emplace(std::move(name),
                              Entry<ConditionParser>{std::move(usage), std::move(summary), std::move(parser)})
                     .second;
    (void)added;
    assert(added && "script condition registered twice");
}

Condition Vocabulary::parseCondition(const Args& words, const ParseContext& context) const {
    // A caller may pass on an empty remainder, as from a bare "expect", so this is reported as a
    // script error before words[0] is read.
    if (words.empty()) throw ScriptError("missing condition");
    auto it = words[0].quoted ? conditions_.end() : conditions_.find(words.text(0));
    if (it == conditions_.end()) throw ScriptError("unknown condition '" + words.text(0) + "'");
    return it->second.parse(words.slice(1), context);
}

Step Vocabulary::parseCommand(const Args& words, const ParseContext& context) const {
    // Needs at least one word: words[0] on empty Args throws std::out_of_range, which parseScript
    // does not catch. parseScript skips blank lines before it calls this.
    auto it = words[0].quoted ? commands_.end() : commands_.find(words.text(0));
    if (it == commands_.end()) throw ScriptError("unknown command '" + words.text(0) + "'");
    return it->second.parse(words.slice(1), context);
}

namespace {

template <class Map>
void listEntries(std::ostringstream& out, const Map& entries) {
    // Summaries start in one column. A usage of 8 characters gets 32 blanks after it; one of 40 or
    // more has its summary on the next line, indented to that column.
    constexpr std::size_t kUsageColumn = 40;
    for (const auto& [name, entry] : entries) {
        out << "  " << entry.usage;
        if (entry.usage.size() < kUsageColumn)
            out << std::string(kUsageColumn - entry.usage.size(), ' ');
        else
            out << "\n  " << std::string(kUsageColumn, ' ');
        out << entry.summary << "\n";
    }
}

}  // namespace

std::string Vocabulary::helpText() const {
    std::ostringstream out;
    out << "Script commands (one a line, # comments; OBJECT is /Path/To/Object, \"/Path with spaces\",\n"
           "@Type or @Type.field; OP is one of == != < <= > >=):\n";
    listEntries(out, commands_);
    out << "Conditions (for expect and run-until; `not CONDITION` turns one around):\n";
    listEntries(out, conditions_);
    return out.str();
}

// ---- Scripts ----------------------------------------------------------------------------

std::optional<Script> parseScript(const std::filesystem::path& file, std::string_view text,
                                  std::vector<std::string>& errors) {
    Script script;
    script.file = file;
    // The caller's list may already hold messages, so failure is judged by growth and not by the
    // list being empty.
    std::size_t errorsBefore = errors.size();
    int lineNumber = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t newline = text.find('\n', at);
        std::string_view line =
            text.substr(at, newline == std::string_view::npos ? text.size() - at : newline - at);
        // Going one past the size ends the loop. Text that ends in a newline yields one more,
        // empty line, which adds no step.
        at = newline == std::string_view::npos ? text.size() + 1 : newline + 1;
        ++lineNumber;
        ParseContext context{file, lineNumber};
        try {
            // Must come before tokenize, which would drop the line as a comment. The mark counts
            // only in the first column; after a blank it is an ordinary comment.
            if (line.starts_with(kLaunchLineMark)) {
                for (Token& word : tokenize(line.substr(kLaunchLineMark.size())))
                    script.launchOptions.push_back(std::move(word.text));
                continue;
            }
            std::vector<Token> tokens = tokenize(line);
            if (tokens.empty()) continue;
            // Args keeps a view of the line, and loadScript's text is gone once it returns, so a
            // step must copy what it needs from the line.
            Args words(line, std::move(tokens));
            Step step = Vocabulary::instance().parseCommand(words, context);
            std::string shown(line.substr(words[0].begin, words[words.size() - 1].end - words[0].begin));
            script.steps.push_back({lineNumber, std::move(shown), std::move(step)});
        } catch (const ScriptError& e) {
            // Parsing goes on with the next line. Only ScriptError is caught, so a parser has to
            // report bad words with that type.
            errors.push_back(file.string() + ":" + std::to_string(lineNumber) + ": " + e.what());
        }
    }
    if (errors.size() != errorsBefore) return std::nullopt;
    return script;
}

std::optional<Script> loadScript(const std::filesystem::path& file, std::vector<std::string>& errors) {
    std::string error;
    std::optional<std::string> text = eng::readWholeFile(file, kMaxScriptBytes, error);
    if (!text) {
        // The file as a whole failed, so the message carries no line number.
        errors.push_back(error);
        return std::nullopt;
    }
    return parseScript(file, *text, errors);
}

}  // namespace app
