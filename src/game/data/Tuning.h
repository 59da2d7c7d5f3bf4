#pragma once
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace beadline {

// Named tuning fields of the game's components, so game data (and --set) can set them by
// name with type and range checks. Each table lists the public fields of one component type;
// the table is bound to that type, so a value is only ever written into an object of it.
class TuningTable {
  public:
    // Writes a checked value into `component` (an object of the table's type), or only checks
    // it when `component` is null.
    using Setter =
        std::function<bool(void* component, const nlohmann::json& value, std::string& error)>;

    // Texts longer than this are refused: no tuning text needs more, and a stray file pasted
    // into one must not reach the screen.
    static constexpr size_t kMaxTextLength = 2000;

    TuningTable(std::string component, std::type_index type)
        : component_(std::move(component)), type_(type) {}

    // A field without a numeric range: a flag, a text, a colour.
    template <class T, class M>
    requires(!std::is_arithmetic_v<M> ||
             std::is_same_v<M, bool>) TuningTable& Add(const std::string& name, M T::*member) {
        return Field<T>(
            name, KindOf<M>(), [member](T* obj, const nlohmann::json& v, std::string& err) {
                M value{};
                if (!Convert(v, value, err)) return false;
                if constexpr (std::is_same_v<M, std::string>) {
                    if (value.size() > kMaxTextLength) {
                        err = "expected a text of at most " + std::to_string(kMaxTextLength) +
                              " characters, got " + std::to_string(value.size());
                        return false;
                    }
                }
                if (obj) obj->*member = value;
                return true;
            });
    }
    // A number: every numeric field has the range of values the game can play with, so that
    // no value can stall a frame, starve a wait or overflow a count.
    template <class T, class M>
    requires(std::is_arithmetic_v<M> &&
             !std::is_same_v<M, bool>) TuningTable& Add(const std::string& name, M T::*member,
                                                        M min, M max) {
        const std::string range = RangeText(min, max);
        return Field<T>(
            name, range,
            [member, min, max, range](T* obj, const nlohmann::json& v, std::string& err) {
                M value{};
                if (!Convert(v, value, err)) return false;
                if (!(value >= min && value <= max)) {
                    err = "expected " + range + ", got " + v.dump();
                    return false;
                }
                if (obj) obj->*member = value;
                return true;
            });
    }
    // An enumeration field, given by name or by number; `names` in the enumeration's order.
    template <class T, class E>
    TuningTable& AddEnum(const std::string& name, E T::*member,
                         std::initializer_list<const char*> names) {
        std::vector<std::string> list(names.begin(), names.end());
        std::string range = "one of";
        for (size_t i = 0; i < list.size(); ++i)
            range += (i ? ", \"" : " \"") + list[i] + "\"";
        return Field<T>(
            name, range, [member, list, range](T* obj, const nlohmann::json& v, std::string& err) {
                for (size_t i = 0; i < list.size(); ++i) {
                    if (v == list[i] || (v.is_number_integer() && v == static_cast<int>(i))) {
                        if (obj) obj->*member = static_cast<E>(i);
                        return true;
                    }
                }
                err = "expected " + range + ", got " + v.dump();
                return false;
            });
    }
    // A field read through a converter of its own; `range` says what it accepts.
    template <class T>
    TuningTable& AddCustom(const std::string& name, const std::string& range,
                           std::function<bool(T*, const nlohmann::json&, std::string&)> setter) {
        return Field<T>(name, range, std::move(setter));
    }

    const std::string& component() const { return component_; }
    std::type_index type() const { return type_; }
    bool Has(const std::string& field) const { return setters_.count(field) != 0; }
    const std::vector<std::string>& fields() const { return order_; }
    // What a field accepts, as the data page states it ("0.01 to 200", "true or false").
    const std::string& Range(const std::string& field) const;
    // Applies one value; false with an error that names the field and what was expected.
    bool Set(void* component, const std::string& field, const nlohmann::json& value,
             std::string& error) const;

    static bool Convert(const nlohmann::json& v, int& out, std::string& err);
    static bool Convert(const nlohmann::json& v, float& out, std::string& err);
    static bool Convert(const nlohmann::json& v, bool& out, std::string& err);
    static bool Convert(const nlohmann::json& v, std::string& out, std::string& err);
    static bool Convert(const nlohmann::json& v, engine::Color& out, std::string& err);
    static bool Convert(const nlohmann::json& v, engine::Vector3& out, std::string& err);
    // "#RRGGBB", "#RRGGBBAA" or [r, g, b] / [r, g, b, a] with components from 0 to 1.
    static bool ConvertColor(const nlohmann::json& v, float rgba[4], std::string& err);

    static std::string RangeText(int min, int max);
    static std::string RangeText(float min, float max);

  private:
    template <class T>
    TuningTable& Field(const std::string& name, const std::string& range,
                       std::function<bool(T*, const nlohmann::json&, std::string&)> set) {
        // A table lists the fields of one type: a member of another type is a slip in the
        // registration, caught the first time the tables are built.
        if (std::type_index(typeid(T)) != type_) std::abort();
        setters_[name] = [set = std::move(set)](void* obj, const nlohmann::json& v,
                                                std::string& err) {
            return set(static_cast<T*>(obj), v, err);
        };
        ranges_[name] = range;
        order_.push_back(name);
        return *this;
    }
    template <class M>
    static std::string KindOf() {
        if constexpr (std::is_same_v<M, bool>) return "true or false";
        if constexpr (std::is_same_v<M, std::string>)
            return "a text of at most " + std::to_string(kMaxTextLength) + " characters";
        if constexpr (std::is_same_v<M, engine::Color>)
            return "a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)] from 0 to 1";
        return "";
    }

    std::string component_;
    std::type_index type_;
    std::map<std::string, Setter> setters_;
    std::map<std::string, std::string> ranges_;
    std::vector<std::string> order_;
};

// Every component's table, by component name.
class TuningRegistry {
  public:
    static const TuningRegistry& Get();
    const TuningTable* Find(const std::string& component) const;
    const TuningTable* Find(std::type_index type) const;
    std::vector<std::string> components() const;

    // The table of component type T, under the component's name in game data.
    template <class T>
    TuningTable& Add(const std::string& component) {
        return AddTable(component, typeid(T));
    }

  private:
    TuningTable& AddTable(const std::string& component, std::type_index type);
    std::map<std::string, std::unique_ptr<TuningTable>> tables_;
    std::map<std::type_index, const TuningTable*> byType_;
};

// The tuning values of one run: component name -> field -> value, already checked, with
// where each value came from (a file, "--set", a recording), for messages about it.
struct Tuning {
    std::map<std::string, std::map<std::string, nlohmann::json>> values;
    std::map<std::string, std::map<std::string, std::string>> origins;

    // Checks a parsed tuning object; false with one message per fault.
    static bool Validate(const nlohmann::json& doc, const std::string& source, Tuning& out,
                         std::vector<std::string>& errors);
    // Applies "Component.field=value" (the value read as JSON when it parses, else as text);
    // `origin` names who asked, for the message and for later checks ("--set", a recording).
    bool Override(const std::string& assignment, std::string& error,
                  const std::string& origin = "--set");
    // Sets the fields of `object` that the tuning names, by the table of its type; a type
    // without a table has no tuning fields.
    template <class T>
    void ApplyTo(T* object) const {
        if (object) Apply(typeid(T), object);
    }
    // Who set Component.field: the file, "--set ..." or the recording; "the defaults" when
    // nobody did.
    std::string Origin(const std::string& component, const std::string& field) const;
    // Whether Component.field was set for this run (--set or a recording) rather than by the
    // game data: such a value wins over a level's own.
    bool Overridden(const std::string& component, const std::string& field) const {
        return overrides.count(component + "." + field) != 0;
    }
    std::set<std::string> overrides;
    // A whole-number value of the tuning, or `fallback` when it sets none. (Read without
    // making the component: every object made takes an id, and ids are part of a run.)
    int IntOr(const std::string& component, const std::string& field, int fallback) const;

  private:
    void Apply(std::type_index type, void* object) const;
};

}  // namespace beadline
