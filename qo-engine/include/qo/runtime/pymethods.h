// Methods called by name on runtime values: value.name(arguments) as one
// runtime operation.
//
// The receiver's kind selects the method set and the name is compared with
// the fixed names of that kind; a name the kind lacks is an Unsupported error
// naming the method. Arguments are positional and borrowed; surplus arguments
// are ignored, never an error. Text positions, widths and counts are in
// characters (code points), never in bytes.
//
// Item comparisons inside container methods follow py_equal, but a container
// that holds itself (directly or through other containers) gives an error
// value instead of an endless comparison.
#pragma once

#include "qo/runtime/py.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace qo {

// The only entry point: receiver, method name, arguments. Never returns the
// not-applicable mark.
PyResult py_call_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args);

// The first argument (a new reference); without one, Type "{name}() missing
// an argument".
PyResult method_first_arg(std::span<const PyValue> args, std::string_view name);

// The text of argument i: Type "missing argument" when there is none, Type
// "a str is required" when it is not a Str (None included).
PyRes<std::string> method_arg_text(std::span<const PyValue> args, std::size_t i);

// Largest text (in bytes) that a padding or joining method builds; beyond it
// the method fails with Unsupported instead of exhausting memory.
inline constexpr std::size_t kMaxMethodTextBytes = std::size_t(1) << 31;

// Python "==" as the container methods use it: py_equal, except that a
// comparison that runs into a container holding itself, or nests deeper
// than kMaxCompareDepth containers, fails with comparison_depth_error()
// (qo/pybridge.h) instead of recursing without end.
PyRes<bool> method_equal(const PyValue& a, const PyValue& b);

}  // namespace qo
