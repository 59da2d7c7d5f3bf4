#pragma once
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace beadline {

// Named tuning fields of the game's components, so game data (and --set) can set them by
// name with type checks. Each table lists one component's public fields.
class TuningTable {
  public:
    using Setter =
        std::function<bool(void* component, const nlohmann::json& value, std::string& error)>;

    explicit TuningTable(std::string component) : component_(std::move(component)) {}

    template <class T, class M>
    TuningTable& Add(const std::string& name, M T::*member) {
        // A null object only checks the value.
        setters_[name] = [member](void* obj, const nlohmann::json& v, std::string& err) {
            M value{};
            if (!Convert(v, value, err)) return false;
            if (obj) static_cast<T*>(obj)->*member = value;
            return true;
        };
        order_.push_back(name);
        return *this;
    }
    // An enumeration field, given by name or by number; `names` in the enumeration's order.
    template <class T, class E>
    TuningTable& AddEnum(const std::string& name, E T::*member,
                         std::initializer_list<const char*> names) {
        std::vector<std::string> list(names.begin(), names.end());
        return AddCustom(
            name, [member, list](void* obj, const nlohmann::json& v, std::string& err) {
                for (size_t i = 0; i < list.size(); ++i) {
                    if (v == list[i] || (v.is_number_integer() && v == static_cast<int>(i))) {
                        if (obj) static_cast<T*>(obj)->*member = static_cast<E>(i);
                        return true;
                    }
                }
                err = "expected one of";
                for (size_t i = 0; i < list.size(); ++i)
                    err += (i ? ", \"" : " \"") + list[i] + "\"";
                err += ", got " + v.dump();
                return false;
            });
    }
    // A field read through a custom converter.
    TuningTable& AddCustom(const std::string& name, Setter setter) {
        setters_[name] = std::move(setter);
        order_.push_back(name);
        return *this;
    }

    const std::string& component() const { return component_; }
    bool Has(const std::string& field) const { return setters_.count(field) != 0; }
    const std::vector<std::string>& fields() const { return order_; }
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

  private:
    std::string component_;
    std::map<std::string, Setter> setters_;
    std::vector<std::string> order_;
};

// Every component's table, by component name.
class TuningRegistry {
  public:
    static const TuningRegistry& Get();
    const TuningTable* Find(const std::string& component) const;
    std::vector<std::string> components() const;

    TuningTable& Add(const std::string& component);

  private:
    std::map<std::string, std::unique_ptr<TuningTable>> tables_;
};

// The tuning values of one run: component name -> field -> value, already checked.
struct Tuning {
    std::map<std::string, std::map<std::string, nlohmann::json>> values;

    // Checks a parsed tuning object; false with one message per fault.
    static bool Validate(const nlohmann::json& doc, const std::string& source, Tuning& out,
                         std::vector<std::string>& errors);
    // Applies "Component.field=value" (the value read as JSON when it parses, else as text).
    bool Override(const std::string& assignment, std::string& error);
    // Sets the given component's fields that the tuning names.
    void ApplyTo(const std::string& component, void* object) const;
};

}  // namespace beadline
