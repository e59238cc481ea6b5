// Method sets of the receiver kinds, private to the method dispatcher.
#pragma once

#include "qo/runtime/pymethods.h"

namespace qo::methods {

PyResult str_method(const PyValue& s, std::string_view name, std::span<const PyValue> args);
PyResult list_method(const PyValue& list, std::string_view name, std::span<const PyValue> args);
PyResult tuple_method(const PyValue& tuple, std::string_view name, std::span<const PyValue> args);
PyResult dict_method(const PyValue& dict, std::string_view name, std::span<const PyValue> args);
PyResult set_method(const PyValue& set, std::string_view name, std::span<const PyValue> args);

// Unsupported "method .{name}".
PyError missing_method(std::string_view name);

}  // namespace qo::methods
