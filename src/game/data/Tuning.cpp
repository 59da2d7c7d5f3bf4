/*
 * Turns tuning given as JSON or as text assignments into checked values, and later writes those
 * values into component objects. Validate and Override look up a component's table in the registry
 * and try each value through Set with no object; what passes is kept as JSON in `values`, with its
 * source in `origins`. Apply then finds the table by C++ type and runs the same setters on a real
 * object. Validate replaces the whole Tuning it fills, so overrides have to be applied after it,
 * and both before Apply.
 */
#include "game/data/Tuning.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace beadline {

using nlohmann::json;

// Quotes a value in a message, at most 40 characters: longer text keeps its first 37 and ends in
// "...".
static std::string Describe(const json& v) {
    std::string s = v.dump();
    return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

bool TuningTable::Convert(const json& v, int& out, std::string& err) {
    if (v.is_number_integer()) {
        // Checked before the signed read below, where a huge unsigned value would wrap:
        // 18446744073709551615 would come out as -1 and pass the range test.
        if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)) {
            err = "expected a whole number from -2147483648 to 2147483647, got " + Describe(v);
            return false;
        }
        int64_t n = v.get<int64_t>();
        if (n < INT32_MIN || n > INT32_MAX) {
            err = "expected a whole number from -2147483648 to 2147483647, got " + Describe(v);
            return false;
        }
        out = static_cast<int>(n);
        return true;
    }
    // A number written with a fraction or exponent lands here too, so 3.0 is refused for a
    // whole-number field.
    err = "expected a whole number, got " + Describe(v);
    return false;
}

bool TuningTable::Convert(const json& v, float& out, std::string& err) {
    if (v.is_number()) {
        double d = v.get<double>();
        // The range is tested as a double because casting one beyond float's range is undefined;
        // 1e39 is refused here. Whole numbers are accepted as well.
        if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max()) {
            out = static_cast<float>(d);
            return true;
        }
    }
    err = "expected a number, got " + Describe(v);
    return false;
}

bool TuningTable::Convert(const json& v, bool& out, std::string& err) {
    if (v.is_boolean()) {
        out = v.get<bool>();
        return true;
    }
    err = "expected true or false, got " + Describe(v);
    return false;
}

bool TuningTable::Convert(const json& v, std::string& out, std::string& err) {
    if (v.is_string()) {
        out = v.get<std::string>();
        return true;
    }
    err = "expected a text in quotes, got " + Describe(v);
    return false;
}

bool TuningTable::Convert(const json& v, engine::Color& out, std::string& err) {
    // Parts are gathered in a local array because ConvertColor may fill some of them before it
    // fails; `out` changes only on success.
    float c[4];
    if (!ConvertColor(v, c, err)) return false;
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

bool TuningTable::Convert(const json& v, engine::Vector3& out, std::string& err) {
    if (v.is_array() && (v.size() == 2 || v.size() == 3)) {
        // Two elements leave z at 0. A bad element fails the whole vector with a message about
        // that element, and `out` stays as it was.
        float c[3] = {0, 0, 0};
        for (size_t i = 0; i < v.size(); ++i)
            if (!Convert(v[i], c[i], err)) return false;
        out = {c[0], c[1], c[2]};
        return true;
    }
    err = "expected [x, y] or [x, y, z], got " + Describe(v);
    return false;
}

// Gives 0 to 15, or -1 for a character that is no hex digit, which ConvertColor uses as its test.
static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool TuningTable::ConvertColor(const json& v, float rgba[4], std::string& err) {
    // Alpha starts opaque and is overwritten only when the input has a fourth part.
    rgba[3] = 1.0f;
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (s.size() == 7 || s.size() == 9) {
            bool ok = s[0] == '#';
            // All digits are tested before any is used, so -1 never enters the sum below.
            for (size_t i = 1; ok && i < s.size(); ++i)
                ok = HexDigit(s[i]) >= 0;
            if (ok) {
                // Each pair of digits is one channel: in "#FF8000" the pair "80" is 8 * 16 + 0 =
                // 128, giving about 0.502. Seven characters yield three channels, nine yield four.
                for (size_t i = 0; i * 2 + 1 < s.size(); ++i)
                    rgba[i] =
                        static_cast<float>(HexDigit(s[1 + 2 * i]) * 16 + HexDigit(s[2 + 2 * i])) /
                        255.0f;
                return true;
            }
        }
    } else if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        bool ok = true;
        for (size_t i = 0; ok && i < v.size(); ++i) {
            ok = v[i].is_number() && v[i].get<double>() >= 0.0 && v[i].get<double>() <= 1.0;
            if (ok) rgba[i] = v[i].get<float>();
        }
        if (ok) return true;
    }
    err = "expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)] from 0 to 1, got " +
          Describe(v);
    return false;
}

// Passes the value to the field's setter and prefixes any failure with "component.field: ", so
// callers add only the source.
bool TuningTable::Set(void* component, const std::string& field, const json& value,
                      std::string& error) const {
    auto it = setters_.find(field);
    if (it == setters_.end()) {
        error = component_ + "." + field + ": unknown field";
        return false;
    }
    std::string why;
    if (!it->second(component, value, why)) {
        error = component_ + "." + field + ": " + why;
        return false;
    }
    return true;
}

std::string TuningTable::RangeText(int min, int max) {
    return "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
}

std::string TuningTable::RangeText(float min, float max) {
    // %g keeps the limits short: 0.5 prints as "0.5", where std::to_string would give "0.500000".
    char buf[64];
    std::snprintf(buf, sizeof buf, "a number from %g to %g", static_cast<double>(min),
                  static_cast<double>(max));
    return buf;
}

const std::string& TuningTable::Range(const std::string& field) const {
    // Static, so the reference returned for a field with no range outlives the call.
    static const std::string none;
    auto it = ranges_.find(field);
    return it == ranges_.end() ? none : it->second;
}

const TuningTable* TuningRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const TuningTable* TuningRegistry::Find(const std::string& component) const {
    auto it = tables_.find(component);
    return it == tables_.end() ? nullptr : it->second.get();
}

std::vector<std::string> TuningRegistry::components() const {
    std::vector<std::string> out;
    for (const auto& [name, t] : tables_)
        out.push_back(name);
    return out;
}

TuningTable& TuningRegistry::AddTable(const std::string& component, std::type_index type) {
    auto& slot = tables_[component];
    // `tables_` owns the table and `byType_` only borrows it. The table sits on the heap, so its
    // address holds while the map grows. Adding a name again destroys its earlier table, and
    // references to that one with it.
    slot = std::make_unique<TuningTable>(component, type);
    byType_[type] = slot.get();
    return *slot;
}

static std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v)
        s += (s.empty() ? "" : ", ") + x;
    return s;
}

bool Tuning::Validate(const json& doc, const std::string& source, Tuning& out,
                      std::vector<std::string>& errors) {
    const TuningRegistry& reg = TuningRegistry::Get();
    // `errors` may already hold messages from earlier sources, so success is judged by whether
    // this call added any.
    size_t before = errors.size();
    if (!doc.is_object()) {
        errors.push_back(source + ": expected an object of components, got " + Describe(doc));
        return false;
    }
    // Collected apart from `out`, which stays untouched if anything fails; the loops carry on past
    // a fault so that one run reports them all.
    Tuning result;
    for (const auto& [component, fields] : doc.items()) {
        const TuningTable* table = reg.Find(component);
        if (!table) {
            errors.push_back(source + ": " + component +
                             ": unknown component (known: " + Join(reg.components()) + ")");
            continue;
        }
        if (!fields.is_object()) {
            errors.push_back(source + ": " + component + ": expected an object of fields, got " +
                             Describe(fields));
            continue;
        }
        for (const auto& [field, value] : fields.items()) {
            std::string err;
            if (!table->Has(field)) {
                errors.push_back(source + ": " + component + "." + field +
                                 ": unknown field (known: " + Join(table->fields()) + ")");
            } else if (!table->Set(nullptr, field, value, err)) {
                // Set has already named the component and field in `err`.
                errors.push_back(source + ": " + err);
            } else {
                result.values[component][field] = value;
                result.origins[component][field] = source;
            }
        }
    }
    if (errors.size() != before) return false;
    out = std::move(result);
    return true;
}

bool Tuning::Override(const std::string& assignment, std::string& error,
                      const std::string& origin) {
    const std::string who = origin == "--set" ? "--set " + assignment : origin + ": " + assignment;
    size_t eq = assignment.find('=');
    size_t dot = assignment.find('.');
    // The first dot must come before the first '=', with text on both sides of it: "speed=1.5" is
    // refused because its only dot belongs to the value. Later dots and equals signs in the value
    // do no harm.
    if (eq == std::string::npos || dot == std::string::npos || dot > eq || dot == 0 ||
        dot + 1 == eq) {
        error = (origin == "--set" ? "--set" : origin) + " expects COMPONENT.FIELD=VALUE, got '" +
                assignment + "'";
        return false;
    }
    std::string component = assignment.substr(0, dot);
    std::string field = assignment.substr(dot + 1, eq - dot - 1);
    std::string text = assignment.substr(eq + 1);
    // The text is read as JSON first, so 5 becomes a number and true a boolean; a text field that
    // should hold 5 needs it in quotes.
    json value = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) value = text;  // a bare word is a text value
    const TuningTable* table = TuningRegistry::Get().Find(component);
    if (!table) {
        error = who + ": unknown component '" + component + "'";
        return false;
    }
    std::string err;
    if (!table->Set(nullptr, field, value, err)) {
        error = who + ": " + err;
        return false;
    }
    values[component][field] = value;
    // Unlike Validate, which stores the bare source, this keeps the assignment too, so later
    // messages can quote it.
    origins[component][field] = who;
    overrides.insert(component + "." + field);
    return true;
}

// Reads a stored value without an object. The fallback also covers a value that is no whole
// number, such as 1.5.
int Tuning::IntOr(const std::string& component, const std::string& field, int fallback) const {
    auto c = values.find(component);
    if (c == values.end()) return fallback;
    auto f = c->second.find(field);
    int value = fallback;
    std::string ignored;
    if (f == c->second.end() || !TuningTable::Convert(f->second, value, ignored)) return fallback;
    return value;
}

std::string Tuning::Origin(const std::string& component, const std::string& field) const {
    auto c = origins.find(component);
    if (c != origins.end()) {
        auto f = c->second.find(field);
        if (f != c->second.end()) return f->second;
    }
    return "the defaults";
}

// `object` must really be of the type `type` names, since a void pointer carries no check. Fields
// without a stored value keep what the object already holds.
void Tuning::Apply(std::type_index type, void* object) const {
    const TuningTable* table = TuningRegistry::Get().Find(type);
    if (!table) return;
    auto it = values.find(table->component());
    if (it == values.end()) return;
    // Values stored by Validate and Override have already passed Set, so its message is not needed
    // here.
    std::string ignored;
    for (const auto& [field, value] : it->second)
        table->Set(object, field, value, ignored);
}

}  // namespace beadline
