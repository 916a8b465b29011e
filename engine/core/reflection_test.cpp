/*
 * Checks how component types describe themselves to the engine. Compile-time asserts pin which
 * per-frame moments a type counts as overriding. The run-time tests then look up fields and
 * methods registered by reflect and call the methods by name with JSON arguments. Each test builds
 * an Engine first, adds a component to a new object, and compares both the component's state and
 * the error text after good and bad calls. Counters inside the components show whether a rejected
 * call still reached the method.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"

namespace eng {
namespace {

// The engine calls only the per-frame moments a type overrides, whatever their access.
class ProtectedUpdate : public Component {
protected:
    void update() override {}
};
class PrivateLate : public Component {
private:
    void lateUpdate() override {}
};
class FinalFixed final : public Component {
public:
    void fixedUpdate() override {}
};
// start is not a per-frame moment, so overriding it alone must leave the mask at 0.
class StartOnly : public Component {
public:
    void start() override {}
};
// Declares nothing itself: the override sits in the base class and must still count.
class InheritsUpdate : public ProtectedUpdate {};

// These compare the whole mask instead of testing one bit, so reporting an extra moment fails the
// build just as missing one does.
static_assert(detail::frameMomentsOf<ProtectedUpdate>() == kUpdateMoment);
static_assert(detail::frameMomentsOf<PrivateLate>() == kLateUpdateMoment);
static_assert(detail::frameMomentsOf<FinalFixed>() == kFixedUpdateMoment);
static_assert(detail::frameMomentsOf<StartOnly>() == 0);
static_assert(detail::frameMomentsOf<InheritsUpdate>() == kUpdateMoment);

class Panel : public Component {
public:
    float delaySeconds = 1;
    std::string title;
    Ref<SceneObject> target;
    // Left out of reflect, like lastArg: the test reads both straight from the object to see what
    // a call did.
    int opened = 0;
    std::string lastArg;
    void Open() { ++opened; }
    void Rename(const std::string& name) { lastArg = name; }
    // Shares its counter with Open, so an out-of-range call that ran anyway would show up in
    // opened.
    void Resize(int) { ++opened; }
    static void reflect(Reflection<Panel>& r) {
        r.field("delaySeconds", &Panel::delaySeconds)
            .field("title", &Panel::title)
            .field("target", &Panel::target)
            .method("Open", &Panel::Open)
            .method("Rename", &Panel::Rename)
            .method("Resize", &Panel::Resize);
    }
};
ENGINE_COMPONENT(Panel);

class WidePanel : public Panel {
public:
    bool wide = true;
    // Without base<Panel>() the table would hold only wide, and looking up delaySeconds or Open
    // through a WidePanel would depend on nothing registered here.
    static void reflect(Reflection<WidePanel>& r) { r.base<Panel>().field("wide", &WidePanel::wide); }
};
ENGINE_COMPONENT(WidePanel);

TEST(ReflectionTest, OneTableServesFieldsMethodsAndBases) {
    Engine engine;
    WidePanel& panel = SceneObject::create("p").addComponent<WidePanel>();
    const TypeInfo* type = TypeRegistry::instance().find("WidePanel");
    // Compares addresses: the component and the registry must share one TypeInfo, not hold equal
    // copies.
    ASSERT_EQ(panel.type(), type);
    ASSERT_NE(type->findField("delaySeconds"), nullptr);
    ASSERT_NE(type->findField("wide"), nullptr);
    // Reads an inherited field through the derived object; the float default of 1 comes out as the
    // JSON number 1.0.
    EXPECT_EQ(type->findField("delaySeconds")->write(panel), Json(1.0));

    std::string error;
    // A null Json stands for no argument, which is what Open requires and what Rename refuses
    // below.
    EXPECT_TRUE(callMethod(panel, "Open", Json(), error));
    EXPECT_TRUE(callMethod(panel, "Rename", Json("menu"), error));
    EXPECT_EQ(panel.opened, 1);
    EXPECT_EQ(panel.lastArg, "menu");

    // Each case must fail with a message containing errorPart. The Resize values lie just outside
    // what a 32-bit int holds: 4294967296 is 2 to the 32nd and would become 0 if cut down to 32
    // bits, and -2147483649 is one below the minimum.
    struct Case {
        const char* method;
        Json argument;
        const char* errorPart;
    } bad[] = {
        {"Opne", Json(), "no method 'Opne'"},
        {"Open", Json(3), "takes no argument"},
        {"Rename", Json(), "needs a string argument"},
        {"Rename", Json(3), "expected string"},
        {"Resize", Json(4294967296u), "4294967296 is out of range (-2147483648 to 2147483647)"},
        {"Resize", Json(-2147483649LL), "-2147483649 is out of range"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.method);
        // Cleared so that a message left by the previous case cannot satisfy this one.
        error.clear();
        EXPECT_FALSE(callMethod(panel, c.method, c.argument, error));
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
    // Still 1 from the one good Open, so neither Open with an argument nor either Resize was run.
    EXPECT_EQ(panel.opened, 1);
}

// A hit as a runner's `call` deals it: several arguments of field types, a reference among them.
class Target : public Component {
public:
    float damage = 0;
    Vec3 from{0, 0, 0};
    SceneObject* attacker = nullptr;
    bool explosive = false;
    // Counts completed calls, which tells a refused call from one that ran with odd values.
    int hits = 0;
    void Hit(float amount, const Vec3& where, SceneObject* who, bool blast) {
        damage = amount;
        from = where;
        attacker = who;
        explosive = blast;
        ++hits;
    }
    static void reflect(Reflection<Target>& r) { r.method("Hit", &Target::Hit); }
};
ENGINE_COMPONENT(Target);

TEST(ReflectionTest, AMethodOfSeveralArgumentsReadsEachLikeAFieldAndCallsOnlyWhenAllFit) {
    Engine engine;
    Target& target = SceneObject::create("t").addComponent<Target>();
    SceneObject& shooter = SceneObject::create("Shooter");
    // Stands in for a scene lookup: it knows the single path "/Shooter" and answers nullptr for
    // others, which is how the "/Nobody" case below gets its error.
    struct ByName : FieldContext {
        SceneObject* named;
        explicit ByName(SceneObject& o) : named(&o) {}
        SceneObject* resolveObject(const std::string& path) const override {
            return path == "/Shooter" ? named : nullptr;
        }
    } context(shooter);
    const MethodInfo* hit = target.type()->findMethod("Hit");
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->arg, ArgKind::Several);
    EXPECT_EQ(hit->parameterTypes.size(), 4u);

    std::string error;
    // The array holds one entry per parameter, in order. 12.5 is exact in a float, so the equality
    // check below needs no tolerance.
    ASSERT_TRUE(callMethod(target, "Hit", Json::parse(R"([12.5, [1, 2, 3], "/Shooter", true])"), context, error))
        << error;
    EXPECT_EQ(target.damage, 12.5f);
    EXPECT_EQ(target.from, (Vec3{1, 2, 3}));
    EXPECT_EQ(target.attacker, &shooter);
    EXPECT_TRUE(target.explosive);
    // A null reference is a valid argument, unlike a path that names nothing. The attacker set by
    // the first call must be overwritten with nullptr.
    ASSERT_TRUE(callMethod(target, "Hit", Json::parse(R"([1, [0, 0, 0], null, false])"), context, error));
    EXPECT_EQ(target.attacker, nullptr);

    // The cases cover a missing list, a wrong count, a vector one number short, an unresolved
    // reference and a wrong type. Argument numbers in the messages count from 1.
    struct Case {
        const char* arguments;
        const char* errorPart;
    } bad[] = {
        {"null", "needs a list of arguments"},
        {R"([1, [0, 0, 0], null])", "expected 4 arguments"},
        {R"([1, [0, 0], null, false])", "argument 2"},
        {R"([1, [0, 0, 0], "/Nobody", false])", "argument 3: reference '/Nobody' names no object"},
        {R"(["x", [0, 0, 0], null, false])", "argument 1"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.arguments);
        error.clear();
        EXPECT_FALSE(callMethod(target, "Hit", Json::parse(c.arguments), context, error));
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
    // Two good calls and no more: a bad third argument stops the call even though the first two
    // were readable.
    EXPECT_EQ(target.hits, 2);
}

}  // namespace
}  // namespace eng
