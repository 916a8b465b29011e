/*
 * Turns scene and template descriptions into objects in two passes. addScene and addTemplate
 * create objects and components and queue the described fields in pending_; setFields then reads
 * the queued values, resolving reference paths through a PathResolver. Each scene or template use
 * gets its own Scope, so a path is looked up among the names of the file that wrote it. Queued
 * entries point into the descriptions, which must therefore stay alive and unmoved until setFields
 * has run.
 */
#include "engine/content/content_builder.h"

#include <string_view>

namespace eng {
namespace {

// Empty steps are kept, so "A//B" gives "A", "", "B" and "A/" ends in an empty step, which
// checkStep can then refuse. The views point into the caller's text.
std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> steps;
    while (true) {
        std::size_t slash = path.find('/');
        steps.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) return steps;
        path.remove_prefix(slash + 1);
    }
}

bool isDots(std::string_view step) {
    return step == "." || step == "..";
}

}  // namespace

// Paths as the file format describes them: "/Root/Child" or "Root/Child" from the file's
// roots; "./Child", "." and "../Sibling" from the object holding the component. A step
// through a name shared by siblings is refused rather than guessed: such paths, and
// malformed ones, throw FieldError with the reason, which the codecs pass on; a path that
// simply names nothing gives null, as FieldContext asks.
class ContentBuilder::PathResolver final : public FieldContext {
public:
    PathResolver(const Scope& scope, SceneObject& holder) : scope_(scope), holder_(holder) {}

    SceneObject* resolveObject(const std::string& path) const override {
        std::string_view rest = path;
        bool fromRoot = !rest.empty() && rest.front() == '/';
        if (fromRoot) rest.remove_prefix(1);
        // Both "" and "/" end here: they name nothing, which is null and not an error.
        if (rest.empty()) return nullptr;
        std::vector<std::string_view> steps = splitPath(rest);
        std::size_t i = 0;
        SceneObject* current = nullptr;
        if (!fromRoot && isDots(steps[0])) {
            current = &holder_;
            // From /Root/Arm/Hand, "../../Lamp" climbs to Arm, then to Root, and leaves i at 2, so
            // the loop below looks for Lamp among Root's children. A "." step stays where it is.
            for (; i < steps.size() && isDots(steps[i]); ++i) {
                if (steps[i] == "..") current = &climb(*current, path);
            }
            if (i == steps.size()) return current;
        } else {
            current = pick(scope_.roots, steps[i++], path);
            if (!current) return nullptr;
        }
        for (; i < steps.size() && current; ++i) current = child(*current, steps[i], path);
        return current;
    }

private:
    SceneObject& climb(SceneObject& from, const std::string& path) const {
        // Tested before the parent, because the root of a nested template does have one: an object
        // of the enclosing file, which this template's paths may not reach.
        if (&from == scope_.templateRoot)
            throw FieldError("reference '" + path + "' leads out of its template");
        Transform* parent = from.transform().parent();
        if (!parent) throw FieldError("reference '" + path + "' climbs above the file's roots");
        return parent->gameObject();
    }

    static void checkStep(std::string_view step, const std::string& path) {
        if (step.empty()) throw FieldError("reference '" + path + "' has an empty step");
        if (isDots(step)) throw FieldError("reference '" + path + "': '.' and '..' may only begin a path");
    }

    // Matches the names recorded in the scope, not the objects' present names. The scan goes on
    // after a match so that a second one is noticed.
    static SceneObject* pick(const std::vector<std::pair<std::string, SceneObject*>>& roots,
                             std::string_view step, const std::string& path) {
        checkStep(step, path);
        SceneObject* found = nullptr;
        for (const auto& [name, object] : roots) {
            if (name != step) continue;
            if (found) throw ambiguous(step, path);
            found = object;
        }
        return found;
    }

    static SceneObject* child(const SceneObject& parent, std::string_view step, const std::string& path) {
        checkStep(step, path);
        SceneObject* found = nullptr;
        for (Transform* t : parent.transform().children()) {
            if (t->gameObject().name() != step) continue;
            if (found) throw ambiguous(step, path);
            found = &t->gameObject();
        }
        return found;
    }

    static FieldError ambiguous(std::string_view step, const std::string& path) {
        return FieldError("reference '" + path + "' is ambiguous: more than one object there is named '" +
                          std::string(step) + "'");
    }

    const Scope& scope_;
    SceneObject& holder_;
};

void ContentBuilder::addScene(const SceneDesc& scene) {
    // The reference must survive the nested build, which may append further scopes for templates;
    // appending to a deque leaves references to its elements valid.
    Scope& scope = scopes_.emplace_back(Scope{scene.file, {}, nullptr});
    for (const ObjectDesc& root : scene.roots)
        scope.roots.emplace_back(root.name, &build(root, nullptr, scope));
}

SceneObject& ContentBuilder::addTemplate(const ObjectTemplate& objectTemplate) {
    return buildTemplate(objectTemplate, nullptr);
}

SceneObject& ContentBuilder::buildTemplate(const ObjectTemplate& t, Transform* parent) {
    Scope& scope = scopes_.emplace_back(Scope{t.file, {}, nullptr});
    SceneObject& root = build(t.root, parent, scope);
    // Recorded under the template's own root name, because build() renames the instance afterwards
    // and paths inside the template still use the old name.
    scope.roots.emplace_back(t.root.name, &root);
    scope.templateRoot = &root;
    return root;
}

SceneObject& ContentBuilder::build(const ObjectDesc& d, Transform* parent, const Scope& scope) {
    SceneObject* made;
    // The template is built first with its own values; whatever this description sets is then laid
    // over it. Options left unset below keep the template's value, or the new object's default.
    if (d.instanceOf) {
        made = &buildTemplate(*d.instanceOf, parent);
        made->setName(d.name);
    } else {
        made = &into_.createObject(d.name);
        if (parent) made->transform().setParent(parent, false);
    }
    SceneObject& o = *made;
    Transform& t = o.transform();
    if (d.tag) o.setTag(*d.tag);
    if (d.layer) o.setLayer(*d.layer);
    if (d.position) t.setLocalPosition(*d.position);
    if (d.rotationDegrees) t.setLocalEulerAngles(*d.rotationDegrees);
    if (d.scale) t.setLocalScale(*d.scale);
    if (d.active) o.setActive(*d.active);
    addComponents(o, d, scope);
    // Children listed on an instance belong to the outer file, so they get its scope and not the
    // template's.
    for (const ObjectDesc& child : d.children) build(child, &t, scope);
    return o;
}

void ContentBuilder::addComponents(SceneObject& object, const ObjectDesc& d, const Scope& scope) {
    for (const ComponentDesc& c : d.components) {
        Component* target = nullptr;
        // On a template instance an entry amends the root's first component of its type.
        if (d.instanceOf) {
            // Two entries of one type on an instance both amend the same component. If the root
            // has none of that type, one is added.
            for (const auto& existing : object.components()) {
                if (existing->type() == c.type) {
                    target = existing.get();
                    break;
                }
            }
        }
        if (!target) target = &object.addComponent(*c.type);
        if (c.enabled) target->setEnabled(*c.enabled);
        // Order matters: a template's fields were queued before those of its instance, so the
        // instance's are read later and win. With intensity 2 in the template and 5 on the
        // instance, 2 is set first, then 5.
        for (const FieldDesc& f : c.fields) pending_.push_back({target, &f, &object, &scope, &d.path});
    }
}

// Stops at the first field that fails and reports it as "file: object path: Type.field: problem".
// Fields set before it keep their values, so the caller has to discard the objects.
void ContentBuilder::setFields() {
    for (const PendingField& p : pending_) {
        PathResolver context(*p.scope, *p.holder);
        std::string problem;
        try {
            p.field->info->read(*p.component, p.field->value, context);
            continue;
        } catch (const FieldError& e) {
            problem = e.what();
        } catch (const Json::exception& e) {
            problem = e.what();
        }
        throw LoadError(p.scope->file + ": " + *p.objectPath + ": " + p.component->type()->name + "." +
                        p.field->info->name + ": " + problem);
    }
}

}  // namespace eng
