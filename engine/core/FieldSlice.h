#pragma once

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Debug.h"
#include "engine/core/TypeInfo.h"

namespace ash {

// A plain struct that holds a part of a component's fields under the same names (what one
// subsystem takes from a shared registry), with the list of those names declared once beside it:
//
//   const FieldSlice<HumanAssets>& Fields() {
//       static const auto s = FieldSlice<HumanAssets>().Field("colaTemplate", &HumanAssets::colaTemplate);
//       return s;
//   }
//   Fields().CopyFrom(*assetsHolder, held);
//
// The values come through the component's field table, checked by name and C++ type, so a field
// renamed or retyped on one side logs a line instead of being silently skipped.
template <class S>
class FieldSlice {
public:
    template <class V>
    FieldSlice& Field(const char* name, V S::*member) {
        entries_.push_back(Entry{name, &typeid(V), [member](S& s, const void* v) { s.*member = *static_cast<const V*>(v); }});
        return *this;
    }

    // Takes every listed field from `from`. A name that `from`'s type lacks or holds with another
    // type is logged and returned, and the slice's member keeps its value.
    std::vector<std::string> CopyFrom(const Component& from, S& out) const {
        std::vector<std::string> missed;
        const TypeInfo& type = from.type();
        for (const Entry& e : entries_) {
            const FieldInfo* f = type.FindField(e.name);
            if (!f || !f->address || !f->valueType || *f->valueType != *e.type) {
                Debug::Log(type.name + (f ? " holds the field " : " has no field ") + e.name +
                           (f ? " as another type" : "") + "; the copy keeps its own value");
                missed.push_back(e.name);
                continue;
            }
            e.assign(out, f->address(from));
        }
        return missed;
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const Entry& e : entries_) out.push_back(e.name);
        return out;
    }

private:
    struct Entry {
        std::string name;
        const std::type_info* type;
        std::function<void(S&, const void*)> assign;
    };
    std::vector<Entry> entries_;
};

}  // namespace ash
