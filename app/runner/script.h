// Scenario scripts: one command a line, parsed and checked whole before any of it runs.
// Commands and conditions come from a vocabulary that each subsystem extends with its own
// words (CommandRegistrar, ConditionRegistrar), so adding one edits no central switch.
// Running the parsed steps is scenario.h's job; this file only turns text into steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace app {

class Session;

// ---- Lines as words ---------------------------------------------------------------------

struct Token {
    std::string text;  // without quotes, escapes resolved
    bool quoted = false;
    std::size_t begin = 0;  // offsets of the raw token in the line (quotes included)
    std::size_t end = 0;
};

// Thrown by parsers for a malformed line; the script parser adds the file and line.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Splits at blanks; "..." holds blanks, with \" and \\ inside. '#' at the start of a word
// begins a comment. Throws ScriptError on an unclosed quote.
std::vector<Token> tokenize(std::string_view line);

// The words of one command or condition after its own name.
class Args {
public:
    Args(std::string_view line, std::vector<Token> tokens) : line_(line), tokens_(std::move(tokens)) {}

    std::size_t size() const { return tokens_.size(); }
    bool empty() const { return tokens_.empty(); }
    const Token& operator[](std::size_t i) const { return tokens_.at(i); }
    const std::string& text(std::size_t i) const { return tokens_.at(i).text; }
    // Words [from, to).
    Args slice(std::size_t from, std::size_t to = std::string::npos) const;
    // The raw text of words [from, end), as written: for values that hold blanks (JSON).
    std::string rawFrom(std::size_t from) const;

    // Checks the count of words; `usage` goes into the message.
    void expectCount(std::size_t count, std::string_view usage) const;
    void expectCount(std::size_t min, std::size_t max, std::string_view usage) const;

private:
    std::string_view line_;
    std::vector<Token> tokens_;
};

// ---- Values -----------------------------------------------------------------------------

// The longest wait a script may ask for, in seconds of game or real time: a day.
inline constexpr double kMaxScriptSeconds = 24 * 60 * 60;

double parseNumber(const Token& token, std::string_view what);
// 0 to kMaxScriptSeconds.
double parseSeconds(const Token& token);
// JSON when it parses as JSON, else the text itself as a string ("on" -> "on").
nlohmann::json parseValue(const std::string& raw);

enum class CompareOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };
CompareOp parseCompareOp(const Token& token);
bool compare(double left, CompareOp op, double right);

// "OP N" of a condition that counts (events, sounds, log lines): N an integer.
struct CountTest {
    CompareOp op = CompareOp::Equal;
    double expected = 0;
    bool holds(int count) const { return compare(count, op, expected); }
};
CountTest parseCountTest(const Token& op, const Token& n);

// For messages: a text in JSON quotes, a number in its shortest exact form.
std::string inQuotes(const std::string& text);
std::string formatNumber(double value);

// ---- Steps and conditions ---------------------------------------------------------------

// What one script line did when it ran.
struct StepResult {
    // Relaunch quits as on the player's exit first; RelaunchCrashed leaves as a killed
    // process does, without quit handling or flushing.
    enum class Kind { Done, Failed, Relaunch, RelaunchCrashed };
    Kind kind = Kind::Done;
    std::string message;  // for Failed: what was expected and what was found

    static StepResult done() { return {}; }
    static StepResult failed(std::string message) { return {Kind::Failed, std::move(message)}; }
    static StepResult relaunch() { return {Kind::Relaunch, {}}; }
    static StepResult relaunchCrashed() { return {Kind::RelaunchCrashed, {}}; }
};

using Step = std::function<StepResult(Session&)>;

// A condition's verdict, with what was seen, for the failure message.
struct Check {
    bool held = false;
    std::string found;
};

using Condition = std::function<Check(Session&)>;

// What a parser knows of the line it reads.
struct ParseContext {
    std::filesystem::path scriptFile;
    int line = 0;
    // Files a script names are relative to the script's folder.
    std::filesystem::path resolve(const std::string& file) const;
};

using CommandParser = std::function<Step(const Args& args, const ParseContext& context)>;
using ConditionParser = std::function<Condition(const Args& args, const ParseContext& context)>;

class Vocabulary {
public:
    static Vocabulary& instance();

    // `usage` and `summary` make one line of --help: "click OBJECT", "click the Button".
    // A name registered twice is a bug.
    void addCommand(std::string name, std::string usage, std::string summary, CommandParser parser);
    void addCondition(std::string name, std::string usage, std::string summary, ConditionParser parser);

    // Reads "WORD ARGS..." as a condition; throws ScriptError when it is not one.
    Condition parseCondition(const Args& words, const ParseContext& context) const;
    Step parseCommand(const Args& words, const ParseContext& context) const;

    std::string helpText() const;

private:
    template <class Parser>
    struct Entry {
        std::string usage;
        std::string summary;
        Parser parse;
    };
    std::map<std::string, Entry<CommandParser>> commands_;
    std::map<std::string, Entry<ConditionParser>> conditions_;
};

// Static registrars for a subsystem's own commands and conditions, in its .cpp file.
//   const CommandRegistrar kFill("ad-fill", "ad-fill on|off", "let the ad network fill or fail",
//                                [](const Args& args, const ParseContext& context) -> Step { ... });
struct CommandRegistrar {
    CommandRegistrar(std::string name, std::string usage, std::string summary, CommandParser parser) {
        Vocabulary::instance().addCommand(std::move(name), std::move(usage), std::move(summary),
                                          std::move(parser));
    }
};
struct ConditionRegistrar {
    ConditionRegistrar(std::string name, std::string usage, std::string summary, ConditionParser parser) {
        Vocabulary::instance().addCondition(std::move(name), std::move(usage), std::move(summary),
                                            std::move(parser));
    }
};

// ---- Scripts ----------------------------------------------------------------------------

struct ScriptStep {
    int line = 0;
    std::string text;
    Step run;
};

// A "#!" line gives the launch options, for what must hold from the first frame (an ad
// configuration, a device): "#! --ads consent-required". The runner adds them to its own.
inline constexpr std::string_view kLaunchLineMark = "#!";

struct Script {
    std::filesystem::path file;
    std::vector<ScriptStep> steps;
    // The words of every "#!" line, in order; checked by the runner (parseOptions).
    std::vector<std::string> launchOptions;
};

// Far beyond any real scenario; a larger file (or no regular file at all, such as a
// folder or /dev/zero) is refused unread.
inline constexpr std::uintmax_t kMaxScriptBytes = std::uintmax_t(1) << 20;

// Parses every line; on any malformed line returns nullopt with one message a line,
// each "FILE:LINE: why".
std::optional<Script> parseScript(const std::filesystem::path& file, std::string_view text,
                                  std::vector<std::string>& errors);
std::optional<Script> loadScript(const std::filesystem::path& file, std::vector<std::string>& errors);

}  // namespace app
