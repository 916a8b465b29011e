/*
 * Builds animator controller descriptions and keeps them by name for the running engine. A name
 * the library does not hold is read as a Json document, which parseController turns into a
 * controller through the same builder methods that code uses. The readers check names, types and
 * ranges first and throw ControllerError with the path of the entry, because the builders only
 * assert; loadJson turns that error into a message. Parameters and states have to exist before the
 * transitions that name them, since transitions store indexes.
 */
#include "engine/anim/animator_controller.h"

#include <cassert>
#include <optional>
#include <utility>

#include "engine/content/asset_file.h"

namespace eng {
namespace {

// A problem in a controller file, with where it is ("states[2].length").
struct ControllerError {
    std::string where;
    std::string problem;
};

// Leaves by exception, and callers count on it: parseType and parseMode have no return after their
// last call to it, and the readers use a value straight after the check that guards it.
[[noreturn]] void fail(std::string where, std::string problem) {
    throw ControllerError{std::move(where), std::move(problem)};
}

// Refuses keys outside the allowed list, so a misspelt optional key is reported instead of quietly
// giving the default. With "lop" in the first state the error reads "states[0].lop: unknown key".
void checkKeys(const Json& item, const std::string& where, std::initializer_list<const char*> allowed) {
    if (!item.is_object()) fail(where, "expected an object, found " + jsonExcerpt(item));
    for (const auto& [key, value] : item.items()) {
        bool known = false;
        for (const char* a : allowed) known = known || key == a;
        if (!known) fail(where + "." + key, "unknown key");
    }
}

// Returns a reference into the document, not a copy. The contains test comes first because the
// const operator[] must be given a key that exists.
const Json& required(const Json& item, const std::string& where, const char* key) {
    if (!item.contains(key)) fail(where + "." + key, "missing");
    return item[key];
}

std::string readString(const Json& v, const std::string& where) {
    if (!v.is_string()) fail(where, "expected a string, found " + jsonExcerpt(v));
    return v.get<std::string>();
}

float readFloat(const Json& v, const std::string& where) {
    if (!v.is_number()) fail(where, "expected a number, found " + jsonExcerpt(v));
    return v.get<float>();
}

bool readBool(const Json& v, const std::string& where) {
    if (!v.is_boolean()) fail(where, "expected true or false, found " + jsonExcerpt(v));
    return v.get<bool>();
}

const Json& readArray(const Json& doc, const char* key, bool isRequired) {
    // Static so that the reference returned for an absent optional list outlives the call; the
    // caller's loop then runs zero times. A key that is present but null is not absent and fails
    // the list check below.
    static const Json kEmpty = Json::array();
    if (!doc.contains(key)) {
        if (isRequired) fail(key, "missing");
        return kEmpty;
    }
    const Json& v = doc[key];
    if (!v.is_array()) fail(key, "expected a list, found " + jsonExcerpt(v));
    return v;
}

// Matches the exact lower-case spelling, so "Float" is refused. The message lists the accepted
// words, which have to be kept in step with the tests here.
AnimatorParameterType parseType(const std::string& text, const std::string& where) {
    if (text == "float") return AnimatorParameterType::Float;
    if (text == "int") return AnimatorParameterType::Int;
    if (text == "bool") return AnimatorParameterType::Bool;
    if (text == "trigger") return AnimatorParameterType::Trigger;
    fail(where, "unknown parameter type '" + text + "' (float, int, bool, trigger)");
}

AnimatorConditionMode parseMode(const std::string& text, const std::string& where) {
    if (text == "if") return AnimatorConditionMode::If;
    if (text == "ifNot") return AnimatorConditionMode::IfNot;
    if (text == "greater") return AnimatorConditionMode::Greater;
    if (text == "less") return AnimatorConditionMode::Less;
    if (text == "equals") return AnimatorConditionMode::Equals;
    if (text == "notEqual") return AnimatorConditionMode::NotEqual;
    fail(where, "unknown condition mode '" + text + "' (if, ifNot, greater, less, equals, notEqual)");
}

// Whether a condition mode can test a parameter of the type.
bool modeFits(AnimatorConditionMode mode, AnimatorParameterType type) {
    // Both the file reader and the assert in resolve ask this, so a rule changed here holds for
    // files and for code-built controllers alike.
    switch (mode) {
        case AnimatorConditionMode::If:
            return type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
        case AnimatorConditionMode::IfNot:
            // A trigger can be tested for being set but not for being unset.
            return type == AnimatorParameterType::Bool;
        case AnimatorConditionMode::Greater:
        case AnimatorConditionMode::Less:
            return type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
        case AnimatorConditionMode::Equals:
        case AnimatorConditionMode::NotEqual:
            // Equality is for ints; a float parameter has only greater and less.
            return type == AnimatorParameterType::Int;
    }
    // Reached only when mode holds a value outside the enum.
    return false;
}

// Adds the parameters in list order, so the position in the file becomes the index that conditions
// store.
void readParameters(const Json& doc, AnimatorController& c) {
    const Json& list = readArray(doc, "parameters", false);
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string where = "parameters[" + std::to_string(i) + "]";
        const Json& item = list[i];
        checkKeys(item, where, {"name", "type", "default"});
        std::string name = readString(required(item, where, "name"), where + ".name");
        // Has to be caught here, with its place in the file, because addParameter only asserts on
        // a repeated name.
        if (c.findParameter(name) >= 0) fail(where + ".name", "parameter '" + name + "' is listed twice");
        AnimatorParameterType type =
            parseType(readString(required(item, where, "type"), where + ".type"), where + ".type");
        // Null when the key is absent, which lets each case below choose its own default: 0, 0 or
        // false.
        const Json* def = item.contains("default") ? &item["default"] : nullptr;
        std::string defWhere = where + ".default";
        switch (type) {
            case AnimatorParameterType::Float:
                c.addFloat(name, def ? readFloat(*def, defWhere) : 0.0f);
                break;
            case AnimatorParameterType::Int:
                // Looks at how the number is written, so 1.5 and also 1.0 are refused for an int
                // parameter.
                if (def && !def->is_number_integer())
                    fail(defWhere, "expected an integer, found " + def->dump());
                c.addInt(name, def ? def->get<int>() : 0);
                break;
            case AnimatorParameterType::Bool:
                c.addBool(name, def ? readBool(*def, defWhere) : false);
                break;
            case AnimatorParameterType::Trigger:
                if (def) fail(defWhere, "a trigger has no default");
                c.addTrigger(name);
                break;
        }
    }
}

// Adds every state before looking at "defaultState", so that key can name a state anywhere in the
// list. Without the key the index stays 0, the first state.
void readStates(const Json& doc, AnimatorController& c) {
    const Json& list = readArray(doc, "states", true);
    if (list.empty()) fail("states", "a controller needs at least one state");
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string where = "states[" + std::to_string(i) + "]";
        const Json& item = list[i];
        checkKeys(item, where, {"name", "length", "loop", "speed"});
        std::string name = readString(required(item, where, "name"), where + ".name");
        if (c.findState(name) >= 0) fail(where + ".name", "state '" + name + "' is listed twice");
        float length = readFloat(required(item, where, "length"), where + ".length");
        // Written as a negated comparison so that NaN, which compares false with everything, would
        // be refused along with 0 and negative lengths.
        if (!(length > 0)) fail(where + ".length", "must be above 0 seconds");
        bool loop = item.contains("loop") ? readBool(item["loop"], where + ".loop") : false;
        float speed = item.contains("speed") ? readFloat(item["speed"], where + ".speed") : 1.0f;
        c.addState(name, length, loop, speed);
    }
    if (doc.contains("defaultState")) {
        std::string name = readString(doc["defaultState"], "defaultState");
        if (c.findState(name) < 0) fail("defaultState", "no state is named '" + name + "'");
        c.setDefaultState(name);
    }
}

// Reads item[key] without testing that it is there. Callers make sure of that first, with required
// for "to" and with contains for "from".
int stateNamed(const AnimatorController& c, const Json& item, const std::string& where, const char* key) {
    std::string name = readString(item[key], where + "." + key);
    int index = c.findState(name);
    if (index < 0) fail(where + "." + key, "no state is named '" + name + "'");
    return index;
}

// Checks here what resolve later asserts: that the parameter exists and that the mode fits its
// type. Returns an empty list when the key is absent; readTransitions decides whether that is
// allowed.
std::vector<ConditionSpec> readConditions(const AnimatorController& c, const Json& item,
                                          const std::string& where) {
    std::vector<ConditionSpec> out;
    if (!item.contains("conditions")) return out;
    const Json& list = item["conditions"];
    if (!list.is_array()) fail(where + ".conditions", "expected a list, found " + jsonExcerpt(list));
    for (std::size_t k = 0; k < list.size(); ++k) {
        std::string cw = where + ".conditions[" + std::to_string(k) + "]";
        const Json& cond = list[k];
        checkKeys(cond, cw, {"parameter", "mode", "value"});
        std::string name = readString(required(cond, cw, "parameter"), cw + ".parameter");
        int p = c.findParameter(name);
        if (p < 0) fail(cw + ".parameter", "no parameter is named '" + name + "'");
        AnimatorConditionMode mode =
            parseMode(readString(required(cond, cw, "mode"), cw + ".mode"), cw + ".mode");
        AnimatorParameterType type = c.parameters()[p].type;
        if (!modeFits(mode, type)) {
            fail(cw + ".mode",
                 "cannot test a " + std::string(animatorParameterTypeName(type)) + " parameter");
        }
        // The two bool modes compare against nothing, while the other four need a threshold.
        bool needsValue = mode != AnimatorConditionMode::If && mode != AnimatorConditionMode::IfNot;
        float value = 0;
        if (needsValue) {
            const Json& v = required(cond, cw, "value");
            // The threshold is stored as a float even for an int parameter, so a fraction has to
            // be stopped before the conversion: 1.5 against an int is an error, not a condition
            // that could never be equal.
            if (type == AnimatorParameterType::Int && !v.is_number_integer()) {
                fail(cw + ".value", "expected an integer, found " + jsonExcerpt(v));
            }
            value = readFloat(v, cw + ".value");
        } else if (cond.contains("value")) {
            // Refused rather than ignored, so a file cannot suggest a comparison that is not made.
            fail(cw + ".value", "this mode takes no value");
        }
        // Keeps the name and not the index p, because the builder takes specs by name and looks
        // the index up again.
        out.push_back({name, mode, value});
    }
    return out;
}

void readTransitions(const Json& doc, AnimatorController& c) {
    const Json& list = readArray(doc, "transitions", false);
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string where = "transitions[" + std::to_string(i) + "]";
        const Json& item = list[i];
        checkKeys(item, where, {"from", "to", "conditions", "exitTime", "canTransitionToSelf"});
        // Called for its check alone; stateNamed needs the key to be present.
        required(item, where, "to");
        int to = stateNamed(c, item, where, "to");
        // Leaving "from" out is what makes an any-state transition; no state name stands for it.
        bool fromAny = !item.contains("from");
        int from = fromAny ? kAnyState : stateNamed(c, item, where, "from");
        TransitionOptions options;
        if (item.contains("exitTime")) {
            options.hasExitTime = true;
            options.exitTime = readFloat(item["exitTime"], where + ".exitTime");
            if (options.exitTime < 0) fail(where + ".exitTime", "must be 0 or more");
        }
        if (item.contains("canTransitionToSelf")) {
            // addTransition does not copy this option, so accepting it beside a "from" would drop
            // it without a word.
            if (!fromAny) fail(where + ".canTransitionToSelf", "only a transition from any state takes it");
            options.canTransitionToSelf =
                readBool(item["canTransitionToSelf"], where + ".canTransitionToSelf");
        }
        std::vector<ConditionSpec> conditions = readConditions(c, item, where);
        // With neither there would be nothing for the transition to wait for. An exit time alone
        // is enough, as for a one-shot state that returns to idle at its end.
        if (conditions.empty() && !options.hasExitTime) {
            fail(where, "a transition needs a condition or an exit time");
        }
        if (fromAny) {
            // The builders take names, so the indexes go back to names here. The views point into
            // the controller's states, which adding a transition does not change.
            c.addAnyStateTransition(c.states()[to].name, std::move(conditions), options);
        } else {
            c.addTransition(c.states()[from].name, c.states()[to].name, std::move(conditions), options);
        }
    }
}

// Works on a local controller, so an error thrown halfway discards it and the library never sees a
// partial one. Transitions come last because their names are looked up among the parameters and
// states already read.
AnimatorController parseController(const std::string& name, const Json& doc) {
    checkKeys(doc, "document", {"parameters", "states", "defaultState", "transitions"});
    AnimatorController c(name);
    readParameters(doc, c);
    readStates(doc, c);
    readTransitions(doc, c);
    return c;
}

}  // namespace

// Gives the same words parseType accepts, so messages use the spelling of the files.
const char* animatorParameterTypeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Float:
            return "float";
        case AnimatorParameterType::Int:
            return "int";
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Trigger:
            return "trigger";
    }
    return "?";
}

int animatorStringToHash(std::string_view name) {
    // FNV-1a: any stable hash serves, names are compared by hash only where the game does.
    std::uint32_t h = 2166136261u;
    for (char ch : name) {
        // The cast keeps bytes of 128 and up from being sign-extended where char is signed, which
        // would change the hash between platforms.
        h ^= static_cast<unsigned char>(ch);
        h *= 16777619u;
    }
    // The unsigned arithmetic wraps at 32 bits, and the upper half of its range comes out
    // negative: "a" hashes to 3826002220 and is returned as -468965076. The sign therefore says
    // nothing about whether a name is valid.
    return static_cast<int>(h);
}

// ---- AnimatorController -------------------------------------------------------------------

AnimatorController& AnimatorController::addParameter(AnimatorParameter p) {
    // Lookup by name stops at the first match, so a second parameter of the same name could not be
    // reached by it.
    assert(findParameter(p.name) < 0 && "parameter names are unique");
    p.nameHash = animatorStringToHash(p.name);
    // Parameters are only ever appended. Conditions hold indexes into this list, so inserting or
    // reordering would make them test another parameter.
    parameters_.push_back(std::move(p));
    return *this;
}

AnimatorController& AnimatorController::addFloat(std::string name, float defaultValue) {
    AnimatorParameter p;
    p.name = std::move(name);
    p.type = AnimatorParameterType::Float;
    p.defaultFloat = defaultValue;
    return addParameter(std::move(p));
}

AnimatorController& AnimatorController::addInt(std::string name, int defaultValue) {
    AnimatorParameter p;
    p.name = std::move(name);
    p.type = AnimatorParameterType::Int;
    p.defaultInt = defaultValue;
    return addParameter(std::move(p));
}

AnimatorController& AnimatorController::addBool(std::string name, bool defaultValue) {
    AnimatorParameter p;
    p.name = std::move(name);
    p.type = AnimatorParameterType::Bool;
    p.defaultBool = defaultValue;
    return addParameter(std::move(p));
}

AnimatorController& AnimatorController::addTrigger(std::string name) {
    AnimatorParameter p;
    p.name = std::move(name);
    p.type = AnimatorParameterType::Trigger;
    return addParameter(std::move(p));
}

AnimatorController& AnimatorController::addState(std::string name, float lengthSeconds, bool loop,
                                                 float speed) {
    assert(findState(name) < 0 && "state names are unique");
    assert(lengthSeconds > 0);
    AnimatorStateDesc s;
    // The hash is taken before the name is moved away on the next line; in the other order it
    // would read a moved-from string.
    s.nameHash = animatorStringToHash(name);
    s.name = std::move(name);
    s.lengthSeconds = lengthSeconds;
    s.loop = loop;
    s.speed = speed;
    states_.push_back(std::move(s));
    return *this;
}

AnimatorController& AnimatorController::setDefaultState(std::string_view name) {
    int index = findState(name);
    assert(index >= 0 && "no state of that name");
    // Kept as an index, so the state has to be added before it can be made the default.
    defaultState_ = index;
    return *this;
}

// Turns a parameter name into its index, so the parameter must be added before a transition that
// tests it. With parameters AnimState, Attack and Crouch, a trigger condition on Attack becomes
// index 1, mode If, threshold 0.
AnimatorCondition AnimatorController::resolve(const ConditionSpec& wanted) const {
    int p = findParameter(wanted.parameter);
    assert(p >= 0 && "a condition names a parameter of the controller");
    assert(modeFits(wanted.mode, parameters_[p].type) && "the condition mode fits the parameter's type");
    return {p, wanted.mode, wanted.threshold};
}

// Keeps the list in two groups, any-state transitions at the front and the states' own behind
// them, each in the order added. That order is the priority in which they are tried.
void AnimatorController::insertTransition(AnimatorTransition t) {
    if (t.from != kAnyState) {
        transitions_.push_back(std::move(t));
        return;
    }
    // Finds the end of the any-state group. If four own transitions were added before the first
    // any-state one, the new one goes to index 0 and the four move up by one.
    auto firstOwn = transitions_.begin();
    while (firstOwn != transitions_.end() && firstOwn->from == kAnyState) ++firstOwn;
    transitions_.insert(firstOwn, std::move(t));
}

AnimatorController& AnimatorController::addTransition(std::string_view from, std::string_view to,
                                                      std::vector<ConditionSpec> conditions,
                                                      TransitionOptions options) {
    AnimatorTransition t;
    t.from = findState(from);
    t.to = findState(to);
    // Must hold before the insertion: findState gives -1 for an unknown name, the same value as
    // kAnyState, so a wrong "from" would otherwise read as an any-state transition.
    assert(t.from >= 0 && t.to >= 0 && "a transition names states of the controller");
    for (const ConditionSpec& c : conditions) t.conditions.push_back(resolve(c));
    t.hasExitTime = options.hasExitTime;
    t.exitTime = options.exitTime;
    insertTransition(std::move(t));
    return *this;
}

AnimatorController& AnimatorController::addAnyStateTransition(std::string_view to,
                                                              std::vector<ConditionSpec> conditions,
                                                              TransitionOptions options) {
    AnimatorTransition t;
    t.from = kAnyState;
    t.to = findState(to);
    assert(t.to >= 0 && "a transition names states of the controller");
    for (const ConditionSpec& c : conditions) t.conditions.push_back(resolve(c));
    t.hasExitTime = options.hasExitTime;
    t.exitTime = options.exitTime;
    t.canTransitionToSelf = options.canTransitionToSelf;
    insertTransition(std::move(t));
    return *this;
}

int AnimatorController::findParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// Uniqueness is asserted for names, not hashes; should two names share a hash, the one added first
// is returned.
int AnimatorController::findParameter(int nameHash) const {
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].nameHash == nameHash) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::findState(std::string_view name) const {
    for (std::size_t i = 0; i < states_.size(); ++i) {
        if (states_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::findState(int nameHash) const {
    for (std::size_t i = 0; i < states_.size(); ++i) {
        if (states_[i].nameHash == nameHash) return static_cast<int>(i);
    }
    return -1;
}

// ---- AnimatorControllerLibrary ------------------------------------------------------------

AnimatorControllerLibrary& AnimatorControllerLibrary::current() {
    return Engine::current().system<AnimatorControllerLibrary>();
}

AnimatorController* AnimatorControllerLibrary::findAdded(std::string_view name) const {
    for (const auto& c : controllers_) {
        if (c->name() == name) return c.get();
    }
    return nullptr;
}

const AnimatorController& AnimatorControllerLibrary::add(AnimatorController controller) {
    assert(!controller.states().empty() && "a controller has at least one state");
    // The name has a controller from here on, so a failure remembered by find is dropped. This
    // reads the controller's name and has to run before the move below.
    std::erase_if(failed_, [&](const auto& f) { return f.first == controller.name(); });
    if (AnimatorController* existing = findAdded(controller.name())) {
        // Taken before the assignment, which overwrites the whole object including its revision.
        // Replacing a controller at revision 0 with a fresh one gives 1, and replacing it again
        // gives 2.
        std::uint32_t revision = existing->revision_ + 1;
        *existing = std::move(controller);
        existing->revision_ = revision;
        return *existing;
    }
    // Held by unique_ptr so that the address handed out stays the same when the vector grows.
    controllers_.push_back(std::make_unique<AnimatorController>(std::move(controller)));
    return *controllers_.back();
}

const AnimatorController* AnimatorControllerLibrary::loadJson(const std::string& name, const Json& document,
                                                              const std::string& source, std::string& error) {
    try {
        // The document is parsed in full before add runs, so a refused one leaves a controller
        // already held under this name as it was.
        return &add(parseController(name, document));
    } catch (const ControllerError& e) {
        // Joins source, place and problem, as in "a.json: states[0].length: missing".
        error = source + ": " + e.where + ": " + e.problem;
        return nullptr;
    }
}

const AnimatorController* AnimatorControllerLibrary::find(std::string_view name, std::string& error) {
    // Comes first, so a controller added in code wins over a file of the same name.
    if (AnimatorController* c = findAdded(name)) return c;
    // A name that failed is not read again: later calls get the stored message until add, directly
    // or through loadJson, supplies a controller for it.
    for (const auto& [failedName, why] : failed_) {
        if (failedName == name) {
            error = why;
            return nullptr;
        }
    }
    std::string shown;
    std::optional<Json> doc = readNamedAsset("animators", "animator controller", name, shown, error);
    // Here shown becomes the source at the start of any message about the document's contents.
    const AnimatorController* loaded = doc ? loadJson(std::string(name), *doc, shown, error) : nullptr;
    if (!loaded) failed_.emplace_back(std::string(name), error);
    return loaded;
}

const AnimatorController* AnimatorControllerLibrary::find(std::string_view name) {
    std::string ignored;
    // A failure is still remembered with its message, so a later call of the other overload can
    // report it.
    return find(name, ignored);
}

// ---- Codec ----------------------------------------------------------------------------------

void FieldCodec<const AnimatorController*>::read(const AnimatorController*& out, const Json& v,
                                                 const FieldContext&) {
    if (v.is_null()) {
        out = nullptr;
        return;
    }
    if (!v.is_string()) detail::wrongType(kName, v);
    std::string error;
    const AnimatorController* c = AnimatorControllerLibrary::current().find(v.get<std::string>(), error);
    // Thrown before out is assigned, so a name that cannot be found leaves the field's old value
    // in place.
    if (!c) throw FieldError(error);
    out = c;
}

Json FieldCodec<const AnimatorController*>::write(const AnimatorController* controller) {
    // A null pointer is written as Json null, which read turns back into a null pointer.
    return controller ? Json(controller->name()) : Json();
}

}  // namespace eng
