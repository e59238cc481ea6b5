// The dynamically typed runtime value with Python semantics.
//
// A PyValue is one tag byte and a payload of at most two machine words. None,
// Bool, Int, Float and Complex live inline; every other kind points at a
// shared payload (a PyObj) with a plain, non-atomic reference count. Copying a
// value is a count increment, destroying it a decrement; values never cross
// threads.
//
// Failures are values: operations return PyRes<T> (a value, a PyError, or the
// "not applicable" mark with which an operand handler declines), and PY_TRY
// propagates a failure out of the enclosing function.
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace qo {

// ---------------------------------------------------------------------------
// Kinds

enum class PyKind : std::uint8_t {
  None = 0,
  Bool = 1,
  Int = 2,
  BigInt = 3,
  Float = 4,
  Complex = 5,
  Fraction = 6,
  Str = 7,
  List = 8,
  Tuple = 9,
  Dict = 10,
  Set = 11,
  Function = 12,
  Pattern = 13,
  Match = 14,
  Expr = 15,
  Poly = 16,
  Mpf = 17,
};

// The type name that messages print ("int" for both integer kinds).
const char* py_type_name(PyKind kind);

// ---------------------------------------------------------------------------
// Errors

enum class PyErrorKind : std::uint8_t {
  Value = 0,
  ZeroDivision = 1,
  Overflow = 2,
  Type = 3,
  Key = 4,
  Index = 5,
  Unsupported = 6,
  Other = 7,
};

struct PyError {
  PyErrorKind kind = PyErrorKind::Other;
  std::string text;  // empty for ZeroDivision, Overflow and Index

  PyError() = default;
  PyError(PyErrorKind k, std::string t = {}) : kind(k), text(std::move(t)) {}

  bool operator==(const PyError&) const = default;

  // Debug form: `Index`, `Type("a number is required")`.
  std::string debug_text() const;
  // Multi-line debug form: `Type(\n    "a number is required",\n)`.
  std::string debug_text_pretty() const;
};

// A double-quoted literal with the common backslash escapes (\" \\ \t \n \r \0,
// other control characters as \u{hex}), as error debug texts show a text.
std::string debug_literal(std::string_view s);

const char* py_error_kind_name(PyErrorKind kind);

inline PyError value_error(std::string text) { return {PyErrorKind::Value, std::move(text)}; }
inline PyError zero_division_error() { return {PyErrorKind::ZeroDivision}; }
inline PyError overflow_error() { return {PyErrorKind::Overflow}; }
inline PyError type_error(std::string text) { return {PyErrorKind::Type, std::move(text)}; }
inline PyError key_error(std::string text) { return {PyErrorKind::Key, std::move(text)}; }
inline PyError index_error() { return {PyErrorKind::Index}; }
inline PyError unsupported_error(std::string text) { return {PyErrorKind::Unsupported, std::move(text)}; }
inline PyError other_error(std::string text) { return {PyErrorKind::Other, std::move(text)}; }

// ---------------------------------------------------------------------------
// Three-state results

struct NotApplicable {
  bool operator==(const NotApplicable&) const = default;
};
inline constexpr NotApplicable not_applicable{};

// The failure part of a result (an error, or not applicable), detached from
// its value type so that it can leave a function of another result type.
struct PyFailure {
  std::optional<PyError> error;  // empty: not applicable
};

template <class T>
class PyRes {
 public:
  PyRes(T v) : v_(std::in_place_index<0>, std::move(v)) {}
  PyRes(PyError e) : v_(std::in_place_index<1>, std::move(e)) {}
  PyRes(NotApplicable) : v_(std::in_place_index<2>) {}
  PyRes(PyFailure f) {
    if (f.error)
      v_.template emplace<1>(std::move(*f.error));
    else
      v_.template emplace<2>();
  }
  // A value of a type that converts to T (an int64_t for PyRes<double>...).
  template <class U>
    requires(std::is_constructible_v<T, U> && !std::is_same_v<std::decay_t<U>, T> &&
             !std::is_same_v<std::decay_t<U>, PyError> && !std::is_same_v<std::decay_t<U>, NotApplicable> &&
             !std::is_same_v<std::decay_t<U>, PyFailure>)
  PyRes(U&& u) : v_(std::in_place_index<0>, T(std::forward<U>(u))) {}

  bool ok() const { return v_.index() == 0; }
  bool is_error() const { return v_.index() == 1; }
  bool is_na() const { return v_.index() == 2; }
  explicit operator bool() const { return ok(); }

  T& value() & { return *std::get_if<0>(&v_); }
  const T& value() const& { return *std::get_if<0>(&v_); }
  T&& value() && { return std::move(*std::get_if<0>(&v_)); }
  const PyError& error() const { return *std::get_if<1>(&v_); }
  PyError& error() { return *std::get_if<1>(&v_); }

  PyFailure failure() && {
    if (is_error()) return {std::move(*std::get_if<1>(&v_))};
    return {};
  }

 private:
  std::variant<T, PyError, NotApplicable> v_;
};

struct PyUnit {
  bool operator==(const PyUnit&) const = default;
};
using PyStatus = PyRes<PyUnit>;
inline PyStatus py_ok() { return PyUnit{}; }

#define QO_PY_CAT2(a, b) a##b
#define QO_PY_CAT(a, b) QO_PY_CAT2(a, b)

// PY_TRY(auto x, expr);  PY_TRY(double f, py_to_float(v));
// Evaluates expr (a PyRes); on an error or not applicable returns it from the
// enclosing function (whose return type is any PyRes); otherwise declares
// `decl` initialised with the value.
#define PY_TRY(decl, expr)                                              \
  auto QO_PY_CAT(qo_py_try_, __LINE__) = (expr);                        \
  if (!QO_PY_CAT(qo_py_try_, __LINE__).ok()) [[unlikely]]               \
    return std::move(QO_PY_CAT(qo_py_try_, __LINE__)).failure();        \
  decl = std::move(QO_PY_CAT(qo_py_try_, __LINE__)).value()

// PY_CHECK(expr): as PY_TRY, discarding the value.
#define PY_CHECK(expr)                                                  \
  do {                                                                  \
    auto qo_py_check_ = (expr);                                         \
    if (!qo_py_check_.ok()) [[unlikely]]                                \
      return std::move(qo_py_check_).failure();                         \
  } while (0)

// Ordering of two values.
enum class PyOrdering : std::int8_t { Less = -1, Equal = 0, Greater = 1 };

// ---------------------------------------------------------------------------
// Shared payloads

[[noreturn]] void py_fatal(const char* what);

struct PyObj {
  std::uint64_t refs = 1;
  PyObj() = default;
  PyObj(const PyObj&) = delete;
  PyObj& operator=(const PyObj&) = delete;
  virtual ~PyObj() = default;

  void inc_ref() {
    if (refs == UINT64_MAX) [[unlikely]]
      py_fatal("reference count overflow");
    ++refs;
  }
  void dec_ref() {
    if (--refs == 0) delete this;
  }
};

// Intrusive, non-atomic shared pointer to a PyObj-derived payload, for parts
// shared inside payloads (symbolic expressions...).
template <class T>
class Rc {
 public:
  Rc() = default;
  explicit Rc(T* adopt) : p_(adopt) {}  // takes over one reference
  Rc(const Rc& o) : p_(o.p_) {
    if (p_) p_->inc_ref();
  }
  Rc(Rc&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Rc& operator=(Rc o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~Rc() {
    if (p_) p_->dec_ref();
  }
  template <class... A>
  static Rc make(A&&... a) {
    return Rc(new T(std::forward<A>(a)...));
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const Rc& o) const { return p_ == o.p_; }

 private:
  T* p_ = nullptr;
};

class PyValue;
using PyPair = std::pair<PyValue, PyValue>;

// Borrow flag of a mutable container: 0 free, n > 0 readers, -1 one writer.
// A conflicting access is a broken invariant of the runtime and stops it.
struct BorrowFlag {
  std::int64_t count = 0;
};

class ReadAccess {
 public:
  explicit ReadAccess(BorrowFlag& f) : f_(&f) {
    if (f.count < 0 || f.count > INT64_MAX - 1) [[unlikely]]
      py_fatal("container read while it is being written");
    ++f.count;
  }
  ~ReadAccess() { --f_->count; }
  ReadAccess(const ReadAccess&) = delete;
  ReadAccess& operator=(const ReadAccess&) = delete;

 private:
  BorrowFlag* f_;
};

class WriteAccess {
 public:
  explicit WriteAccess(BorrowFlag& f) : f_(&f) {
    if (f.count != 0) [[unlikely]]
      py_fatal("container written while it is being accessed");
    f.count = -1;
  }
  ~WriteAccess() { f_->count = 0; }
  WriteAccess(const WriteAccess&) = delete;
  WriteAccess& operator=(const WriteAccess&) = delete;

 private:
  BorrowFlag* f_;
};

// ---------------------------------------------------------------------------
// The value

class PyValue {
 public:
  PyValue() noexcept : tag_(PyKind::None) { u_.w[0] = 0, u_.w[1] = 0; }
  PyValue(const PyValue& o) noexcept : tag_(o.tag_), u_(o.u_) {
    if (o.is_shared()) u_.obj->inc_ref();
  }
  PyValue(PyValue&& o) noexcept : tag_(o.tag_), u_(o.u_) { o.tag_ = PyKind::None; }
  PyValue& operator=(const PyValue& o) noexcept {
    PyValue tmp(o);
    swap(tmp);
    return *this;
  }
  PyValue& operator=(PyValue&& o) noexcept {
    PyValue tmp(std::move(o));
    swap(tmp);
    return *this;
  }
  ~PyValue() {
    if (is_shared()) u_.obj->dec_ref();
  }
  void swap(PyValue& o) noexcept {
    std::swap(tag_, o.tag_);
    std::swap(u_, o.u_);
  }

  // Inline kinds.
  static PyValue from_bool(bool b) {
    PyValue v(PyKind::Bool);
    v.u_.b = b;
    return v;
  }
  static PyValue from_int(std::int64_t i) {
    PyValue v(PyKind::Int);
    v.u_.i = i;
    return v;
  }
  static PyValue from_float(double f) {
    PyValue v(PyKind::Float);
    v.u_.f = f;
    return v;
  }
  static PyValue from_complex(double re, double im) {
    PyValue v(PyKind::Complex);
    v.u_.c[0] = re;
    v.u_.c[1] = im;
    return v;
  }
  // Shared kinds: adopts one reference to `obj`, whose dynamic type must be
  // the payload type of `kind`.
  static PyValue adopt(PyKind kind, PyObj* obj, std::size_t second_word = 0) {
    PyValue v(kind);
    v.u_.obj = obj;
    v.u_.w[1] = second_word;
    return v;
  }

  PyKind kind() const { return tag_; }
  bool is(PyKind k) const { return tag_ == k; }
  bool is_none() const { return tag_ == PyKind::None; }
  bool is_bool() const { return tag_ == PyKind::Bool; }
  bool is_int() const { return tag_ == PyKind::Int; }
  bool is_bigint() const { return tag_ == PyKind::BigInt; }
  bool is_float() const { return tag_ == PyKind::Float; }
  bool is_complex() const { return tag_ == PyKind::Complex; }
  bool is_fraction() const { return tag_ == PyKind::Fraction; }
  bool is_str() const { return tag_ == PyKind::Str; }
  bool is_list() const { return tag_ == PyKind::List; }
  bool is_tuple() const { return tag_ == PyKind::Tuple; }
  bool is_dict() const { return tag_ == PyKind::Dict; }
  bool is_set() const { return tag_ == PyKind::Set; }
  // Bool or Int.
  bool is_small_int() const { return tag_ == PyKind::Bool || tag_ == PyKind::Int; }
  // Bool, Int or BigInt.
  bool is_integer() const { return is_small_int() || tag_ == PyKind::BigInt; }
  // Bool, Int, BigInt, Float or Mpf: the kinds that arithmetic and sum take
  // through float when they meet.
  bool is_float_operand() const { return is_integer() || tag_ == PyKind::Float || tag_ == PyKind::Mpf; }
  bool is_shared() const { return static_cast<std::uint8_t>(tag_) >= static_cast<std::uint8_t>(PyKind::BigInt) &&
                                  tag_ != PyKind::Float && tag_ != PyKind::Complex; }

  const char* type_name() const { return py_type_name(tag_); }

  // Accessors: the caller has checked the kind.
  bool as_bool() const { return u_.b; }
  std::int64_t as_int() const { return u_.i; }
  // Bool or Int as a 64-bit integer.
  std::int64_t as_small_int() const { return tag_ == PyKind::Bool ? std::int64_t(u_.b) : u_.i; }
  double as_float() const { return u_.f; }
  double real() const { return u_.c[0]; }
  double imag() const { return u_.c[1]; }
  PyObj* obj() const { return u_.obj; }
  std::size_t second_word() const { return u_.w[1]; }
  template <class T>
  T& payload() const {
    return *static_cast<T*>(u_.obj);
  }
  inline const mpz_class& as_bigint() const;
  inline const mpq_class& as_fraction() const;
  inline std::string_view as_str() const;

 private:
  explicit PyValue(PyKind k) noexcept : tag_(k) { u_.w[0] = 0, u_.w[1] = 0; }

  PyKind tag_;
  union U {
    bool b;
    std::int64_t i;
    double f;
    double c[2];
    PyObj* obj;
    std::size_t w[2];
  } u_;
};

static_assert(sizeof(PyValue) == 24);

// Payloads of the shared kinds.

// The magnitude's limbs follow the header in the same allocation, so a big
// integer costs one allocation. `v` is a read-only GMP view of those limbs:
// its allocated size is 0, so GMP never grows or frees them.
struct PyBigIntObj final : PyObj {
  mpz_class v;
  mp_limb_t* limbs() { return reinterpret_cast<mp_limb_t*>(this + 1); }
  // An object with room for `n` limbs; write them, then seal.
  static PyBigIntObj* make(std::size_t n);
  // Points the view at the first `n` limbs, the highest of them nonzero
  // (the fields of GMP's documented layout, as mpz_roinit_n sets them).
  void seal(std::size_t n, bool negative) {
    mpz_ptr z = v.get_mpz_t();
    z->_mp_alloc = 0;
    z->_mp_size = negative ? -static_cast<int>(n) : static_cast<int>(n);
    z->_mp_d = limbs();
  }
  static void operator delete(void* p) { ::operator delete(p); }

 private:
  PyBigIntObj() = default;
};

struct PyFractionObj final : PyObj {
  mpq_class v;
  explicit PyFractionObj(mpq_class x) : v(std::move(x)) {}
};

// The bytes follow the header in the same allocation; the value's second word
// is the byte length. A NUL byte follows the text.
struct PyStrObj final : PyObj {
  std::size_t len = 0;
  char* data() { return reinterpret_cast<char*>(this + 1); }
  const char* data() const { return reinterpret_cast<const char*>(this + 1); }
  static void operator delete(void* p) { ::operator delete(p); }
};

// List and Set (Set: pairwise unequal items, insertion order).
struct PyListObj final : PyObj {
  BorrowFlag borrow;
  std::vector<PyValue> items;
  explicit PyListObj(std::vector<PyValue> v) : items(std::move(v)) {}
};

struct PyTupleObj final : PyObj {
  std::vector<PyValue> items;
  explicit PyTupleObj(std::vector<PyValue> v) : items(std::move(v)) {}
};

// Insertion-ordered pairs; keys compared by py_equal, never hashed.
struct PyDictObj final : PyObj {
  BorrowFlag borrow;
  std::vector<PyPair> items;
  explicit PyDictObj(std::vector<PyPair> v) : items(std::move(v)) {}
};

// A callable value.
struct PyFunctionObj : PyObj {
  virtual PyRes<PyValue> call(std::span<const PyValue> args) = 0;
};

// Base of the compiled-pattern payload (the regular-expression module derives
// its compiled form from it).
struct PyPatternObj : PyObj {
  std::string source;  // the pattern's source text
};

// One match: the searched text and the byte span of each group (-1, -1 for a
// group that did not take part); group 0 is the whole match.
struct PyMatchObj : PyObj {
  PyValue text;     // the searched Str
  PyValue pattern;  // the Pattern that matched
  std::vector<std::pair<std::int64_t, std::int64_t>> spans;
};

// Arbitrary-precision binary float: NaN, a signed infinity, or
// (-1)^neg * man * 2^exp with man >= 0 (man == 0 is zero).
struct PyMpfObj final : PyObj {
  enum class Class : std::uint8_t { Finite, Nan, Inf };
  Class cls = Class::Finite;
  bool neg = false;
  std::int64_t exp = 0;
  mpz_class man;
};

inline const mpz_class& PyValue::as_bigint() const { return static_cast<PyBigIntObj*>(u_.obj)->v; }
inline const mpq_class& PyValue::as_fraction() const { return static_cast<PyFractionObj*>(u_.obj)->v; }
inline std::string_view PyValue::as_str() const {
  return {static_cast<PyStrObj*>(u_.obj)->data(), u_.w[1]};
}

using PyResult = PyRes<PyValue>;

// ---------------------------------------------------------------------------
// Constructors

inline PyValue py_none() { return PyValue(); }
inline PyValue py_bool(bool b) { return PyValue::from_bool(b); }
inline PyValue py_int(std::int64_t i) { return PyValue::from_int(i); }
inline PyValue py_float(double f) { return PyValue::from_float(f); }
inline PyValue py_complex(double re, double im) { return PyValue::from_complex(re, im); }

PyValue py_new_str(std::string_view text);
inline PyValue py_new_str(const char* bytes, std::size_t len) { return py_new_str(std::string_view(bytes, len)); }
PyValue py_new_list(std::vector<PyValue> items);
PyValue py_new_float_list(std::span<const double> xs);
PyValue py_new_tuple(std::vector<PyValue> items);
// Pairs adopted in order, without a check for equal keys.
PyValue py_new_dict(std::vector<PyPair> pairs);
// Adopts items that the caller knows to be pairwise unequal.
PyValue py_new_set_unchecked(std::vector<PyValue> items);
// Wraps a callable.
PyValue py_new_function(PyFunctionObj* adopt);

// An integer result: an Int when it fits in 64 bits, else a BigInt.
PyValue bigint_to_value(const mpz_class& n);
// The same from a magnitude of `n` limbs (high zero limbs allowed) and a
// sign; the limbs are copied.
PyValue bigint_from_limbs(const mp_limb_t* limbs, std::size_t n, bool negative);
// A Fraction from a ratio in lowest terms with a positive denominator.
PyValue py_new_fraction(mpq_class q);
// A new mpf value from a payload.
PyValue py_new_mpf(PyMpfObj* adopt);

// Copy and release under their runtime names (C++ copy and destruction do the
// same).
inline PyValue py_clone(const PyValue& v) { return v; }
inline void drop_value(PyValue& v) { PyValue().swap(v); }
// Releases pairs that never became a Dict (key, then value, in order).
inline void drop_dict_items(std::vector<PyPair>& pairs) {
  for (auto& [k, v] : pairs) {
    drop_value(k);
    drop_value(v);
  }
  std::vector<PyPair>().swap(pairs);
}
inline void drop_engine_error(PyError& e) { std::string().swap(e.text); }

// A Dict with text keys, in the given order (keys must be distinct).
PyValue py_dict_of(std::initializer_list<std::pair<std::string_view, PyValue>> pairs);
// A List or Tuple of the given values.
inline PyValue py_list_of(std::initializer_list<PyValue> items) { return py_new_list(std::vector<PyValue>(items)); }
inline PyValue py_tuple_of(std::initializer_list<PyValue> items) { return py_new_tuple(std::vector<PyValue>(items)); }

// ---------------------------------------------------------------------------
// Access to container items (the caller holds a ReadAccess or WriteAccess
// where the container is mutable).

inline PyListObj& list_obj(const PyValue& v) { return v.payload<PyListObj>(); }  // List or Set
inline PyTupleObj& tuple_obj(const PyValue& v) { return v.payload<PyTupleObj>(); }
inline PyDictObj& dict_obj(const PyValue& v) { return v.payload<PyDictObj>(); }

// Number of items of a List, Tuple, Dict or Set (a read access); 0 otherwise.
std::size_t py_len_raw(const PyValue& v);

// Clones of the items of a List, Tuple or Set (read access), in order.
std::vector<PyValue> py_items_copy(const PyValue& v);

// Appends to a List (write access).
void py_list_append(const PyValue& list, PyValue item);

// ---------------------------------------------------------------------------
// Truth value and machine integer

bool py_truthy(const PyValue& v);
PyRes<std::int64_t> py_to_i64(const PyValue& v);

// ---------------------------------------------------------------------------
// Equality, ordering and numeric conversions

struct ComplexPair {
  double re = 0.0;
  double im = 0.0;
};

// Python "==": numeric across kinds, recursive over containers; never fails.
bool py_equal(const PyValue& a, const PyValue& b);
// Three-way order behind < and <=.
PyRes<PyOrdering> py_compare(const PyValue& a, const PyValue& b);
// Numeric order of two values at least one of which is an mpf; empty when
// unordered (NaN, or a side that does not convert).
std::optional<PyOrdering> mpf_compare(const PyValue& a, const PyValue& b);
// Exact order when a side is a BigInt or Fraction; empty when unordered.
PyRes<std::optional<PyOrdering>> exact_compare(const PyValue& a, const PyValue& b);
// Both sides Bool or Int.
std::optional<std::pair<std::int64_t, std::int64_t>> int_pair(const PyValue& a, const PyValue& b);

PyRes<double> py_to_float(const PyValue& v);
std::optional<ComplexPair> py_to_complex(const PyValue& v);
// Bool, Int, BigInt as n/1, Fraction itself; not applicable otherwise.
PyRes<mpq_class> py_to_ratio(const PyValue& v);

// One Str per character (code point) of a Str; items of List, Set and Tuple;
// keys of a Dict; else Type "object is not iterable".
PyRes<std::vector<PyValue>> py_iter_list(const PyValue& v);
// The UTF-8 character starting at byte `pos` of `s`: its byte length (1 for a
// byte that does not start a valid sequence).
std::size_t str_next_char(std::string_view s, std::size_t pos);
// Characters of `s`, stepping by str_next_char.
std::size_t str_char_count(std::string_view s);

// Dict lookup by py_equal (read access); empty when absent.
std::optional<PyValue> py_dict_lookup(const PyValue& dict, const PyValue& key);
// Dict lookup by a text key; empty when absent.
std::optional<PyValue> py_dict_lookup_str(const PyValue& dict, std::string_view key);
// Replaces the value of an equal key, or appends the pair (write access).
void py_dict_put(const PyValue& dict, PyValue key, PyValue value);

// ---------------------------------------------------------------------------
// Text forms

// What str() gives.
std::string py_str(const PyValue& v);
// What repr() gives; never fails (a BigInt beyond 4300 digits prints as
// "<int of {} bits>").
std::string py_repr(const PyValue& v);
// Shortest text of a double that reads back to the same double ("0.1",
// "1e+16", "1234.0", "nan", "-inf").
std::string float_repr(double x);
// A quoted text with escapes, as repr() of a str.
std::string str_repr(std::string_view s);
std::string i64_to_text(std::int64_t n);
// Decimal text of a big integer, refused beyond 4300 digits with CPython's
// Value error.
PyRes<std::string> int_text_limited(const mpz_class& n);
// Appends the decimal text of a big integer (no digit limit).
void fmt_bigint(std::string& out, const mpz_class& n);
// The text of one part of a complex number: float_repr without a final ".0".
std::string complex_part_text(double x);
// py_repr of each item.
std::vector<std::string> repr_each(std::span<const PyValue> items);
inline constexpr std::size_t kMaxIntStrDigits = 4300;

// ---------------------------------------------------------------------------
// Arithmetic: + - * / (one work step each), ** and unary minus (none)

PyResult py_add(const PyValue& a, const PyValue& b);
PyResult py_sub(const PyValue& a, const PyValue& b);
PyResult py_mul(const PyValue& a, const PyValue& b);
PyResult py_truediv(const PyValue& a, const PyValue& b);
PyResult py_pow(const PyValue& a, const PyValue& b);
PyResult py_neg(const PyValue& a);

// A Set of the items, keeping the first of each group of py_equal items.
PyValue set_from_values(std::vector<PyValue> items);

// ---------------------------------------------------------------------------
// Per-thread work limit: advanced by + - * / < <=.

struct WorkLimit {
  std::uint64_t steps;  // steps taken on this thread (wrapping)
  std::uint64_t limit;  // highest allowed value of steps; UINT64_MAX: none
  bool limit_hit;       // set by every step past the limit
};

inline thread_local WorkLimit tls_work_limit = {0, UINT64_MAX, false};

// One work step; false (and limit_hit set) when past the limit.
inline bool work_step() {
  WorkLimit& w = tls_work_limit;
  if (++w.steps > w.limit) [[unlikely]] {
    w.limit_hit = true;
    return false;
  }
  return true;
}
inline PyError work_limit_error() { return unsupported_error("work limit"); }

inline std::uint64_t work_limit_steps() { return tls_work_limit.steps; }
inline void work_limit_set(std::uint64_t absolute_limit) { tls_work_limit.limit = absolute_limit; }
inline void work_limit_reset() { tls_work_limit.limit = UINT64_MAX; }
inline bool work_limit_hit() { return tls_work_limit.limit_hit; }
inline void work_limit_clear_hit() { tls_work_limit.limit_hit = false; }

}  // namespace qo
